// The countdown of the current bar, the minute chart's upcoming trading day
// and the list stepping of cycles and contracts.
#include <gtest/gtest.h>

#include <ctime>

#include "workspace/bar_clock.h"
#include "workspace/list_step.h"

namespace {

// Seconds of an exchange-time clock reading on 2025-03-03 (TZ is pinned).
std::int64_t At(int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = 125;
  tm.tm_mon = 2;
  tm.tm_mday = 3;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST(Countdown, FiveMinuteBarCountsDownToItsEnd) {
  const double bar = static_cast<double>(At(10, 5, 0));
  EXPECT_EQ(BarCountdownText(5, 60, bar, At(10, 7, 30)), "2分30秒");
  EXPECT_EQ(BarCountdownText(5, 60, bar, At(10, 9, 58)), "2秒");
  EXPECT_EQ(BarCountdownText(5, 60, bar, At(10, 10, 0)), "0秒");
  EXPECT_EQ(BarCountdownText(5, 60, bar, At(10, 10, 3)), "");
  // The fraction of a second is dropped, not rounded.
  EXPECT_EQ(BarCountdownText(5, 60, bar, At(10, 7, 30) + 0.9), "2分29秒");
}

TEST(Countdown, HoursAndLongCycles) {
  const double bar = static_cast<double>(At(9, 0, 0));
  // 4 hours with 3:10:05 left: the quote at 4h - 3:10:05 = 0:49:55 past the start.
  EXPECT_EQ(BarCountdownText(4, 3600, bar, bar + 49 * 60 + 55), "3时10分5秒");
  EXPECT_EQ(BarCountdownText(1, 3600, bar, bar + 3600 - 60), "1分0秒");
  EXPECT_EQ(BarCountdownText(1, 86400, bar, bar + 10), "");
  EXPECT_EQ(BarCountdownText(1, 432000, bar, bar + 10), "");
  // Hours beyond 23 show nothing: 24:59:50 left of a 25-hour bar, 23:59:50 of a 24-hour one.
  EXPECT_EQ(BarCountdownText(25, 3600, bar, bar + 10), "");
  EXPECT_EQ(BarCountdownText(24, 3600, bar, bar + 10), "23时59分50秒");
}

TEST(MinuteRanges, UpcomingNightDayShownFrom40MinutesBeforeItOpens) {
  // Two trading days of two ranges each; the last day opens at 21:00.
  const MinuteRanges computed{{{At(9, 0, 0), At(11, 30, 0)}, {At(13, 30, 0), At(15, 0, 0)},
                               {At(21, 0, 0), At(23, 0, 0)}, {At(23, 0, 0) + 3600, At(23, 0, 0) + 7200}},
                              2, 3500.0};
  MinuteRanges at2019 = computed;
  MinuteRanges_DropUpcomingDay(at2019, At(20, 19, 59));
  EXPECT_EQ(at2019.dayCount, 1);
  ASSERT_EQ(at2019.ranges.size(), 2u);
  EXPECT_EQ(at2019.ranges.back().second, At(15, 0, 0));
  EXPECT_EQ(at2019.refPrice, 3500.0);

  MinuteRanges at2020 = computed;
  MinuteRanges_DropUpcomingDay(at2020, At(20, 20, 0));
  EXPECT_EQ(at2020.dayCount, 2);
  EXPECT_EQ(at2020.ranges.size(), 4u);

  MinuteRanges none{{}, 0, 0};
  MinuteRanges_DropUpcomingDay(none, At(8, 0, 0));
  EXPECT_EQ(none.dayCount, 0);
}

TEST(ListStep, NextAndPreviousWrapAndRefuseStrangers) {
  const std::vector<std::string> abc{"a", "b", "c"};
  struct Row {
    std::vector<std::string> list;
    std::string text, next, prev;
  };
  const Row rows[] = {
      {abc, "c", "a", "b"},  {abc, "b", "c", "a"},  {abc, "a", "b", "c"}, {abc, "x", "", ""},
      {{"a"}, "a", "a", "a"}, {{"a"}, "b", "", ""}, {{}, "a", "", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Str_NextInList(r.list, r.text), r.next) << r.text << " in " << r.list.size();
    EXPECT_EQ(Str_PrevInList(r.list, r.text), r.prev) << r.text << " in " << r.list.size();
  }
}

TEST(ListStep, ProductStepsStayInTheProduct) {
  // Two exchanges; rb and hc of SHFE, m of DCE; "rb2505" also listed under hc (the first one decides).
  const auto product = [](const char* name, std::vector<std::string> codes) {
    HqProductGroup p;
    p.productName = name;
    for (const std::string& c : codes) p.rows.push_back({"", name, c, c, "", ""});
    return p;
  };
  std::vector<HqExchangeGroup> tree(2);
  tree[0].products = {product("rb", {"rb2505", "rb2510", "rb2601"}), product("hc", {"hc2505", "rb2505", "hc2510"})};
  tree[1].products = {product("m", {"m2505"})};
  struct Row {
    const char* code;
    int step;
    const char* expected;
  };
  const Row rows[] = {
      {"rb2505", 1, "rb2510"}, {"rb2510", 1, "rb2601"}, {"rb2601", 1, ""},  // the last has no next
      {"rb2510", -1, "rb2505"}, {"rb2505", -1, ""},                         // the first no previous
      {"hc2505", 1, "rb2505"}, {"hc2510", -1, "rb2505"}, {"m2505", 1, ""}, {"m2505", -1, ""},
      {"ag2505", 1, ""}, {"", 1, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(HqList_StepContract(tree, r.code, r.step), r.expected) << r.code << " " << r.step;
  EXPECT_EQ(HqList_StepContract({}, "rb2505", 1), "");
}

}  // namespace
