// The range statistics' texts.
#include <gtest/gtest.h>

#include "chartdialogs/range_stats.h"

namespace {

// Formats records with RangeStats_Format and compares the texts with literals. Sample() supplies a
// consistent five-bar range, and the later tests override only the fields they are about, so
// changing a figure here shifts expectations in several tests.
SelRectStat Sample() {
  SelRectStat s;
  s.nDot = 0;
  s.startTime = 1767229200;  // 2026-01-01 09:00:00 exchange time
  s.endTime = 1767243600;    // 13:00:00
  s.barCount = 5;
  s.risingCount = 3;
  s.fallingCount = 1;
  s.flatCount = 1;
  s.firstOpen = 3500;
  s.lastClose = 3535;
  s.highest = 3560;
  s.lowest = 3490;
  s.volumeSum = 12345.0;
  s.firstInterest = 100000;
  s.lastInterest = 98000;
  s.averageClose = 3521.4;
  return s;
}

TEST(RangeStats, RowsOfAWholeRange) {
  const RangeStatsText t = RangeStats_Format(Sample());
  const std::array<std::string, 11> boxes = {"2026-01-01 09:00:00", "2026-01-01 13:00:00", "3500", "3560", "3490",
                                             "3535", "12345", "-2000 / -2.00%", "3521", "35 / 1.00%", "70 / 2.00%"};
  EXPECT_EQ(t.boxes, boxes);
  EXPECT_EQ(t.counts, (std::array<std::string, 4>{"周期 5个", "阳线 3个", "阴线 1个", "平盘 1个"}));
}

TEST(RangeStats, DecimalsAndZeroBases) {
  SelRectStat s = Sample();
  s.nDot = 2;
  // The first open is the base of both price percentages and the first interest that of the
  // interest change. With zero bases the differences still print, 3535 - 0 = 3535, but the
  // percentages become "--".
  s.firstOpen = 0;
  s.firstInterest = 0;
  // Volume is cut, not rounded, and ignores nDot: 987.9 gives 987.
  s.volumeSum = 987.9;
  const RangeStatsText t = RangeStats_Format(s);
  EXPECT_EQ(t.boxes[2], "0.00");
  EXPECT_EQ(t.boxes[3], "3560.00");
  EXPECT_EQ(t.boxes[8], "3521.40");
  EXPECT_EQ(t.boxes[6], "987");
  EXPECT_EQ(t.boxes[7], "98000 / --");
  EXPECT_EQ(t.boxes[9], "3535 / --");
  EXPECT_EQ(t.boxes[10], "70 / --");
  // A negative number of decimals prints like zero decimals.
  s.nDot = -3;
  EXPECT_EQ(RangeStats_Format(s).boxes[3], "3560");
}

TEST(RangeStats, OneBar) {
  SelRectStat s = Sample();
  s.barCount = 1;
  s.risingCount = 0;
  s.fallingCount = 1;
  s.flatCount = 0;
  const RangeStatsText t = RangeStats_Format(s);
  EXPECT_EQ(t.counts[0], "周期 1个");
  EXPECT_EQ(t.counts[1], "阳线 0个");
  EXPECT_EQ(t.counts[2], "阴线 1个");
  EXPECT_EQ(t.counts[3], "平盘 0个");
}

}  // namespace
