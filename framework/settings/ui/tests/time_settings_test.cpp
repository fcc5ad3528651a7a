// The evaluation time settings: the pickers' start values from the record
// texts, and the checks of 确定 as a table of cases on an injected clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shanghai_clock.h"
#include "settings/ui/time_settings_check.h"

namespace {

using settingstest::At;
using settingstest::kNow;
using settingstest::kToday;
constexpr TimeValue kDay = 86400;

// The dialog opened on an empty record: today twice, every period 0:00:00.
TimeSettingsInputs Fresh() {
  TimeSettingsInputs in;
  in.testStart = kToday;
  in.testEnd = kToday;
  // Five periods: trading at 0, the three filters at 1 to 3, and the clear-position period at 4.
  for (auto& p : in.periods) p = {kToday, kToday};
  return in;
}

TEST(TimeSettings, PickersStartFromTheRecordTexts) {
  // An empty text gives the midnight of today, not the current moment, which is 10:00:00 on the
  // test clock.
  EXPECT_EQ(TimeSettingsCheck::PickerValue("", 1, kNow), kToday);
  EXPECT_EQ(TimeSettingsCheck::PickerValue("", 2, kNow), kToday) << "a time picker then reads 0:00:00";
  // The 28th less 27 days is the 1st, at midnight.
  EXPECT_EQ(TimeSettingsCheck::PickerValue("2026-12-01", 1, kNow), kToday - 27 * kDay);
  EXPECT_EQ(TimeSettingsCheck::PickerValue("2026-12-01", 11, kNow), 0) << "a format above 10";
  const TimeValue nine = TimeSettingsCheck::PickerValue("09:05:30", 2, kNow);
  // Only the time of day is compared, 32730 seconds for 09:05:30; the test leaves open which date
  // the value carries.
  EXPECT_EQ(Time_GetSecondsOfDay(nine), 9 * 3600 + 5 * 60 + 30);
}

TEST(TimeSettings, AFreshRecordPassesAtOnceWithTodayAndMidnights) {
  TimeSettingsRecord out;
  ASSERT_EQ(TimeSettingsCheck::Check(Fresh(), kNow, out), "");
  EXPECT_EQ(out[0], "2026-12-28");
  EXPECT_EQ(out[1], "2026-12-28");
  // Entries 0 and 1 are the dates; 2 to 11 are the starts and ends of the five periods.
  for (std::size_t i = 2; i < 12; ++i) EXPECT_EQ(out[i], "00:00:00") << i;
}

TEST(TimeSettings, TheChecksInOrder) {
  const std::string dates = kTimeSettingsDateError;
  struct Row {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(TimeSettingsInputs&);
    std::string message;
  };
  // The date limits are exact to the second: an end equal to now passes and one second later
  // fails. A past start is fine here, unlike in the order time settings. A period counts as unused
  // as soon as its start is midnight, whatever its end; any other start must lie before the end.
  const Row rows[] = {
      {"start after end", [](TimeSettingsInputs& in) { in.testStart = kToday + 1; }, dates},
      {"end after now", [](TimeSettingsInputs& in) { in.testEnd = kNow + 1; }, dates},
      {"end at now", [](TimeSettingsInputs& in) { in.testEnd = kNow; }, ""},
      {"end tomorrow", [](TimeSettingsInputs& in) { in.testEnd = kToday + kDay; }, dates},
      {"start yesterday", [](TimeSettingsInputs& in) { in.testStart = kToday - kDay; }, ""},
      {"a date error hides a period error",
       [](TimeSettingsInputs& in) {
         // Both the end date and the trading period are wrong, and only the date message may come
         // back.
         in.testEnd = kNow + kDay;
         in.periods[0] = {At(9, 0, 0), At(9, 0, 0)};
       },
       dates},
      {"trade equal", [](TimeSettingsInputs& in) { in.periods[0] = {At(9, 0, 0), At(9, 0, 0)}; },
       "交易时段有误！开始时段必须小于结束时段"},
      {"trade reversed", [](TimeSettingsInputs& in) { in.periods[0] = {At(15, 0, 0), At(9, 0, 0)}; },
       "交易时段有误！开始时段必须小于结束时段"},
      {"trade one second", [](TimeSettingsInputs& in) { in.periods[0] = {At(9, 0, 0), At(9, 0, 1)}; }, ""},
      {"midnight start always passes", [](TimeSettingsInputs& in) { in.periods[1] = {At(0, 0, 0), At(0, 0, 0)}; },
       ""},
      {"one second past midnight is set", [](TimeSettingsInputs& in) { in.periods[1] = {At(0, 0, 1), At(0, 0, 0)}; },
       "过滤时段1有误！开始时段必须小于结束时段"},
      {"filter 2", [](TimeSettingsInputs& in) { in.periods[2] = {At(11, 0, 0), At(10, 0, 0)}; },
       "过滤时段2有误！开始时段必须小于结束时段"},
      {"filter 3", [](TimeSettingsInputs& in) { in.periods[3] = {At(14, 0, 0), At(14, 0, 0)}; },
       "过滤时段3有误！开始时段必须小于结束时段"},
      {"clear position", [](TimeSettingsInputs& in) { in.periods[4] = {At(14, 59, 0), At(14, 50, 0)}; },
       "清仓时段有误！开始时段必须小于结束时段"},
      {"the first failing period hides the later ones",
       [](TimeSettingsInputs& in) {
         // Filter 2 is checked before the clear-position period, so its message is the one
         // returned.
         in.periods[2] = {At(11, 0, 0), At(10, 0, 0)};
         in.periods[4] = {At(14, 59, 0), At(14, 50, 0)};
       },
       "过滤时段2有误！开始时段必须小于结束时段"},
  };
  for (const Row& row : rows) {
    TimeSettingsInputs in = Fresh();
    row.change(in);
    TimeSettingsRecord out;
    // Entry 5 is the end of filter 1 (2 + 2 * 1 + 1). A failing check must not write it, even when
    // an earlier period was already found good.
    out[5] = "kept";
    EXPECT_EQ(TimeSettingsCheck::Check(in, kNow, out), row.message) << row.what;
    if (!row.message.empty()) EXPECT_EQ(out[5], "kept") << row.what << ": a failure leaves the record";
  }
}

TEST(TimeSettings, APassingRecordHoldsTheFormattedTexts) {
  TimeSettingsInputs in = Fresh();
  in.testStart = kToday - 27 * kDay + 3600;  // the clock time of a date picker is not kept
  in.periods[0] = {At(9, 0, 0), At(15, 0, 0)};
  in.periods[1] = {At(10, 15, 0), At(10, 30, 0)};
  in.periods[4] = {At(14, 55, 0), At(14, 59, 59)};
  TimeSettingsRecord out;
  ASSERT_EQ(TimeSettingsCheck::Check(in, kNow, out), "");
  // Period p fills entries 2 + 2p and 3 + 2p, so the clear-position period lands at 10 and 11.
  // Filters 2 and 3 were not set and appear as midnights.
  const TimeSettingsRecord expected = {"2026-12-01", "2026-12-28", "09:00:00", "15:00:00", "10:15:00", "10:30:00",
                                       "00:00:00",   "00:00:00",   "00:00:00", "00:00:00", "14:55:00", "14:59:59"};
  EXPECT_EQ(out, expected);
}

TEST(TimeSettings, TheOptimisersFormChecksAndKeepsOnlyTheDates) {
  TimeSettingsInputs in = Fresh();
  in.periods[0] = {At(15, 0, 0), At(9, 0, 0)};  // not looked at
  TimeSettingsRecord out;
  ASSERT_EQ(TimeSettingsCheck::CheckDates(in, kNow, out), "");
  // The ten entries not listed are empty strings, so this also proves that no period was written,
  // not even as 00:00:00.
  EXPECT_EQ(out, (TimeSettingsRecord{"2026-12-28", "2026-12-28"}));
  in.testEnd = kToday + kDay;
  EXPECT_EQ(TimeSettingsCheck::CheckDates(in, kNow, out), "测试日期输入有误！");
}

}  // namespace
