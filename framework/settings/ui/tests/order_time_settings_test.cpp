// The automatic order time settings: the ten checks of 确定 as one table of
// cases on an injected clock, and the record a passing case keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "shanghai_clock.h"
#include "settings/ui/order_time_check.h"

namespace {

using settingstest::At;
using settingstest::kNow;
using settingstest::kToday;
constexpr TimeValue kDay = 86400;

// Every period unused, fixed lots 1, the test today.
OrderTimeInputs Clean() {
  // Each table row changes a fresh copy of these inputs, so they have to pass every check
  // themselves; otherwise a row could fail for a reason it doesn't name.
  OrderTimeInputs in;
  in.testStart = kNow;
  in.testEnd = kNow;
  // Midnight at both ends marks a period as unused. An equal pair at any other time, such as
  // 09:00:00 twice, is an error.
  for (auto* p : {&in.trade, &in.filter1, &in.filter2, &in.filter3, &in.cleanOut}) *p = {kToday, kToday};
  in.lotsText = "1";
  in.ratioText = "0";
  return in;
}

TEST(OrderTimeSettings, TheChecksInOrder) {
  struct Row {
    const char* what;
    // Changes only what the case is about, on inputs that would otherwise pass.
    std::function<void(OrderTimeInputs&)> set;
    const char* message;  // "" passes
  };
  // The rows follow the order of the checks: test dates, trading period, filters 1 to 3,
  // clean-out, then lots or ratio. Several periods share one message, so a filter row shows that
  // some filter check failed but not which one.
  const Row rows[] = {
      {"all unused", [](OrderTimeInputs&) {}, ""},
      {"test start today at another hour", [](OrderTimeInputs& in) { in.testStart = in.testEnd = At(0, 0, 1); }, ""},
      {"test start yesterday", [](OrderTimeInputs& in) { in.testStart = kNow - 86400; }, "测试日期输入有误！"},
      {"end the day before the start",
       [](OrderTimeInputs& in) {
         // The start is tomorrow, which is allowed by itself, so only the end lying before it can
         // cause the error.
         in.testStart = kNow + 86400;
         in.testEnd = kNow;
       },
       "测试日期输入有误！"},
      {"end = start tomorrow", [](OrderTimeInputs& in) { in.testStart = in.testEnd = kNow + 86400; }, ""},
      {"trading 09:00:00-09:00:00", [](OrderTimeInputs& in) { in.trade = {At(9, 0, 0), At(9, 0, 0)}; },
       "交易时段输入有误！"},
      {"trading 00:00:00-10:00:00", [](OrderTimeInputs& in) { in.trade = {At(0, 0, 0), At(10, 0, 0)}; }, ""},
      {"trading 10:00:00-00:00:00", [](OrderTimeInputs& in) { in.trade = {At(10, 0, 0), At(0, 0, 0)}; },
       "交易时段输入有误！"},
      {"filter 1 09:00:00-09:00:00", [](OrderTimeInputs& in) { in.filter1 = {At(9, 0, 0), At(9, 0, 0)}; },
       "过滤时段输入有误！"},
      {"filter 2 without filter 1", [](OrderTimeInputs& in) { in.filter2 = {At(13, 0, 0), At(14, 0, 0)}; },
       "过滤时段输入有误！"},
      {"filter 2 from filter 1's end",
       [](OrderTimeInputs& in) {
         // Touching periods are accepted: filter 2 may start at 11:30:00, the second at which
         // filter 1 ends.
         in.filter1 = {At(11, 0, 0), At(11, 30, 0)};
         in.filter2 = {At(11, 30, 0), At(13, 30, 0)};
       },
       ""},
      {"filter 2 before filter 1's end",
       [](OrderTimeInputs& in) {
         // Filter 2 is a proper period of its own here, but it starts at 11:00:00, before filter 1
         // ends at 11:30:00.
         in.filter1 = {At(11, 0, 0), At(11, 30, 0)};
         in.filter2 = {At(11, 0, 0), At(13, 30, 0)};
       },
       "过滤时段输入有误！"},
      {"filter 2 00:00:00-10:00:00", [](OrderTimeInputs& in) { in.filter2 = {At(0, 0, 0), At(10, 0, 0)}; },
       "过滤时段输入有误！"},
      {"filter 2 ending at its start",
       [](OrderTimeInputs& in) {
         // Filter 2 starts after filter 1 ends, so the order is right and only its zero length is
         // wrong.
         in.filter1 = {At(9, 0, 0), At(10, 0, 0)};
         in.filter2 = {At(11, 0, 0), At(11, 0, 0)};
       },
       "过滤时段输入有误！"},
      {"filter 3 without filter 2",
       [](OrderTimeInputs& in) {
         // Filters must be filled without a gap. Filter 3 is refused although it lies after filter
         // 1, because filter 2 is unused.
         in.filter1 = {At(9, 0, 0), At(10, 0, 0)};
         in.filter3 = {At(13, 0, 0), At(14, 0, 0)};
       },
       "过滤时段输入有误！"},
      {"filter 3 after filter 2",
       [](OrderTimeInputs& in) {
         in.filter1 = {At(9, 0, 0), At(10, 0, 0)};
         in.filter2 = {At(10, 30, 0), At(11, 0, 0)};
         in.filter3 = {At(13, 0, 0), At(14, 0, 0)};
       },
       ""},
      {"clean-out 14:50:00-14:50:00", [](OrderTimeInputs& in) { in.cleanOut = {At(14, 50, 0), At(14, 50, 0)}; },
       "清仓时间输入有误！"},
      {"clean-out 14:50:00-00:00:00", [](OrderTimeInputs& in) { in.cleanOut = {At(14, 50, 0), At(0, 0, 0)}; },
       "清仓时间输入有误！"},
      {"clean-out 14:50:00-15:00:00", [](OrderTimeInputs& in) { in.cleanOut = {At(14, 50, 0), At(15, 0, 0)}; }, ""},
      {"fixed lots 0", [](OrderTimeInputs& in) { in.lotsText = "0"; }, "开仓手数不能为0！"},
      {"fixed lots not a number", [](OrderTimeInputs& in) { in.lotsText = "x"; }, "开仓手数不能为0！"},
      {"fixed lots -2", [](OrderTimeInputs& in) { in.lotsText = "-2"; }, ""},
      {"ratio 0",
       [](OrderTimeInputs& in) {
         // With fixed lots off, the 5 in the lots text doesn't count; the ratio text is still "0"
         // and is refused.
         in.fixedLots = false;
         in.lotsText = "5";
       },
       "开仓比例不能为0！"},
      // the first failing check names itself
      {"date and lots both wrong",
       [](OrderTimeInputs& in) {
         in.testStart = kNow - 86400;
         in.lotsText = "0";
       },
       "测试日期输入有误！"},
  };
  for (const Row& r : rows) {
    OrderTimeInputs in = Clean();
    r.set(in);
    OrderAutoSetting out;
    // A marker that shows whether a failing check wrote to the record. A caller may pass its live
    // record, which must stay as it was on any error.
    out.positionMode = "untouched";
    EXPECT_EQ(OrderTimeCheck::Check(in, kNow, out), r.message) << r.what;
    // Passing rows stop here, since a pass does write the mode and replaces the marker.
    if (*r.message == '\0') continue;
    EXPECT_EQ(out.positionMode, "untouched") << r.what;
  }
}

TEST(OrderTimeSettings, OnlyTheChosenModesFieldIsSetAndTheTextsAreFormatted) {
  OrderTimeInputs in = Clean();
  in.trade = {At(9, 0, 0), At(15, 0, 0)};
  in.filter1 = {At(11, 30, 0), At(13, 30, 0)};
  in.cleanOut = {At(14, 55, 0), At(14, 59, 30)};
  // A negative count is accepted; only zero, or a text that reads as zero, is refused.
  in.lotsText = "-2";
  // Filled in although fixed lots is the chosen mode, so that the zero ratio expected below proves
  // the text was ignored.
  in.ratioText = "30";
  OrderAutoSetting out;
  ASSERT_EQ(OrderTimeCheck::Check(in, kNow, out), "");
  EXPECT_EQ(out.testStart, "2026-12-28");
  EXPECT_EQ(out.testEnd, "2026-12-28");
  EXPECT_EQ(out.tradeStart, "09:00:00");
  EXPECT_EQ(out.tradeEnd, "15:00:00");
  EXPECT_EQ(out.filter1, (std::array<std::string, 2>{"11:30:00", "13:30:00"}));
  // An unused period is stored as two midnights, not as empty texts.
  EXPECT_EQ(out.filter2, (std::array<std::string, 2>{"00:00:00", "00:00:00"}));
  EXPECT_EQ(out.cleanOut, (std::array<std::string, 2>{"14:55:00", "14:59:30"}));
  EXPECT_EQ(out.positionMode, "固定手数");
  EXPECT_EQ(out.lots, -2);
  EXPECT_EQ(out.ratio, 0);

  // The same record is used again on purpose. It still holds -2 lots from the first pass, so the
  // zero expected below shows that a pass also resets the field of the mode not chosen.
  in.fixedLots = false;
  ASSERT_EQ(OrderTimeCheck::Check(in, kNow, out), "");
  EXPECT_EQ(out.positionMode, "自动加减");
  EXPECT_EQ(out.ratio, 30);
  EXPECT_EQ(out.lots, 0);
  // The picker's hour has no leading zero, unlike the record's texts: 09:05:07 shows as 9:05:07,
  // while minutes and seconds keep two digits.
  EXPECT_EQ(OrderTimeCheck::PickerText(kToday), "0:00:00");
  EXPECT_EQ(OrderTimeCheck::PickerText(At(9, 5, 7)), "9:05:07");
}

}  // namespace
