// Cycle texts, the custom cycles' checks, their stored text and the layout.
#include <gtest/gtest.h>

#include "chartdialogs/cycle_rules.h"

namespace {

// The unit is in seconds, but the longer ones are not calendar lengths: a week is 5 x 86400 =
// 432000, a month 30 days and a year 300 days. An unknown unit word such as 刻 counts as 1. The
// refused texts lack the space or the count, or have a count that is zero or not a number.
TEST(CycleRules, TextsGiveTheirPairs) {
  const struct { const char* text; int count, unit; } rows[] = {
      {"1 分钟", 1, 60}, {"4 小时", 4, 3600}, {"15 秒", 15, 1}, {"1 日", 1, 86400},
      {"1 周", 1, 432000}, {"1 月", 1, 2592000}, {"2 年", 2, 25920000}, {"7 刻", 7, 1},
  };
  for (const auto& r : rows) EXPECT_EQ(Cycle_Parse(r.text), (CycleChoice{r.count, r.unit})) << r.text;
  for (const char* bad : {"", "5分钟", "分钟", " 分钟", "0 分钟", "x 分钟"}) EXPECT_FALSE(Cycle_Parse(bad)) << bad;
}

// Units are indexes here, not seconds: 0 seconds, 1 minutes, 2 hours, 3 days. Seconds alone start
// at 5 and step by 5.
TEST(CycleRules, CountRangesByUnit) {
  const struct { int unit, min, max, step, start; } rows[] = {{0, 5, 1000, 5, 5}, {1, 1, 1440, 1, 1}, {2, 1, 24, 1, 1}, {3, 1, 30, 1, 1}};
  for (const auto& r : rows) {
    const CycleCountRange got = Cycle_CountRange(r.unit);
    EXPECT_EQ(got.minimum, r.min);
    EXPECT_EQ(got.maximum, r.max);
    EXPECT_EQ(got.step, r.step);
    EXPECT_EQ(got.start, r.start);
  }
}

// An empty text in a row stands for a refusal, after which the list must still be empty. For
// seconds, 7 is in range but no multiple of 5, while 1005 is a multiple but out of range, so each
// row trips a different half of the check.
TEST(CycleRules, AddChecksTheCountByUnit) {
  const struct { int unit, count; const char* message; const char* text; } rows[] = {
      {0, 7, "请输入1到1000之间5的倍数", ""},    {0, 1005, "请输入1到1000之间5的倍数", ""},
      {0, 5, "", "5 秒"},                       {0, 1000, "", "1000 秒"},
      {1, 1441, "请输入1到1440之间的整数值", ""}, {1, 0, "请输入1到1440之间的整数值", ""},
      {1, 1440, "", "1440 分钟"},               {2, 25, "请输入1到24之间的整数值", ""},
      {2, 24, "", "24 小时"},                    {3, 31, "请输入1到30之间的整数值", ""},
      {3, 30, "", "30 日"},
  };
  for (const auto& r : rows) {
    std::vector<std::string> custom;
    const CycleAddResult result = Cycle_AddCustom(custom, r.unit, r.count);
    EXPECT_EQ(result.message, r.message) << r.unit << " " << r.count;
    EXPECT_EQ(custom, std::string(r.text).empty() ? std::vector<std::string>{} : std::vector<std::string>{r.text});
  }
}

// The standard 3 minutes is refused although it is not in the custom list. The loop then adds 19
// cycles to the one present, so the twentieth still goes in and the next is refused with the list
// unchanged.
TEST(CycleRules, DuplicatesAndTheTwentiethAreRefused) {
  std::vector<std::string> custom{"4 小时"};
  EXPECT_EQ(Cycle_AddCustom(custom, 1, 3).kind, CycleAddResult::kDuplicate);  // a standard cycle
  EXPECT_EQ(Cycle_AddCustom(custom, 2, 4).kind, CycleAddResult::kDuplicate);
  EXPECT_EQ(custom.size(), 1u);
  for (int i = 2; i <= 20; ++i) ASSERT_EQ(Cycle_AddCustom(custom, 1, 100 + i).kind, CycleAddResult::kAdded);
  ASSERT_EQ(custom.size(), 20u);
  const CycleAddResult full = Cycle_AddCustom(custom, 1, 999);
  EXPECT_EQ(full.kind, CycleAddResult::kFull);
  EXPECT_EQ(full.message, "最多可添加周期 20 个");
  EXPECT_EQ(custom.size(), 20u);
}

// Joining ends each piece with a slash, the last one too, so splitting must ignore the empty piece
// after it as well as the one between double slashes.
TEST(CycleRules, StoredTextRoundTrips) {
  EXPECT_EQ(Cycle_SplitStored("2 分钟//15 秒/"), (std::vector<std::string>{"2 分钟", "15 秒"}));
  EXPECT_EQ(Cycle_SplitStored("10 秒/2 小时/"), (std::vector<std::string>{"10 秒", "2 小时"}));
  // A piece without a unit word is dropped.
  EXPECT_EQ(Cycle_SplitStored("3/7 日/abc/"), (std::vector<std::string>{"7 日"}));
  EXPECT_TRUE(Cycle_SplitStored("").empty());
  EXPECT_EQ(Cycle_JoinStored({"10 秒", "2 小时"}), "10 秒/2 小时/");
  EXPECT_EQ(Cycle_JoinStored({}), "");
}

TEST(CycleRules, SlotsAndHeight) {
  // Scale 1: slots 71 x 23, 81 apart across, rows 33 apart, 10 more from row 3.
  const struct { int slot, left, top; } rows[] = {{0, 10, 44}, {3, 253, 44}, {4, 10, 77}, {11, 253, 110}, {12, 10, 153}, {17, 91, 186}};
  for (const auto& r : rows) {
    const CycleSlotRect got = Cycle_SlotRect(r.slot, 10, 34, 1.0);
    EXPECT_EQ(got.left, r.left) << r.slot;
    EXPECT_EQ(got.top, r.top) << r.slot;
    EXPECT_EQ(got.width, 71);
    EXPECT_EQ(got.height, 23);
  }
  // Each distance is scaled and cut to a whole number before it is multiplied: 33 x 1.5 = 49.5
  // becomes 49, so three rows make 147, not 148.
  EXPECT_EQ(Cycle_SlotRect(12, 0, 0, 1.5).top, 15 + 3 * 49 + 15);
  // Rows are counted by fours, rounded up, and the extra 8 is added once: 5 cycles need two rows,
  // 66 + 8. With no custom cycle nothing is added, not even the 8.
  const struct { int count; double scale; int height; } heights[] = {
      {0, 1.0, 151}, {1, 1.0, 151 + 33 + 8}, {4, 1.0, 151 + 41}, {5, 1.0, 151 + 66 + 8}, {20, 1.0, 151 + 165 + 8},
      {4, 1.5, 151 + 49 + 12},
  };
  for (const auto& h : heights) EXPECT_EQ(Cycle_DialogHeight(151, h.count, h.scale), h.height) << h.count;
}

}  // namespace
