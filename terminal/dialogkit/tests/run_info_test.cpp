// The run-information panel's and the splitter edge's rules (RunInfoPanel,
// UdEdge): lay-out, resize, cells, presses, styles and drag limits.
#include <gtest/gtest.h>

#include "dialogkit/run_info.h"
#include "dialogkit/ud_edge.h"

namespace {

bool SameRect(const gdi::RECT& r, int l, int t, int rr, int b) {
  return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

TEST(RunInfoPanel, ListsAndSplitterSplitTheClientArea) {
  // 752 wide: (752 - 25) / 2 = 363; bottom 387.
  EXPECT_EQ(RunInfo_StartLeftWidth(752), 363);
  const RunInfoLayout l = RunInfo_Layout(363, 752, 387);
  EXPECT_TRUE(SameRect(l.left, 10, 40, 373, 377));
  EXPECT_TRUE(SameRect(l.splitter, 373, 40, 378, 377));
  EXPECT_TRUE(SameRect(l.right, 378, 40, 742, 377));
}

TEST(RunInfoPanel, AResizeMovesTheSplitterByHalfTheChangeTruncatedTowardZero) {
  struct Case {
    int left, before, after, expected;
  };
  const Case cases[] = {
      {363, 752, 651, 313},  // narrower by 101: 50 to the left
      {363, 752, 853, 413},  // wider by 101: 50 to the right
      {200, 600, 599, 200},  // -1 / 2 is 0
      {200, 600, 602, 201},
      {200, 600, 600, 200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunInfo_LeftWidthAfterResize(c.left, c.before, c.after), c.expected) << c.before << "->" << c.after;
}

TEST(RunInfoPanel, TheTextColumnFollowsListsWiderThan390) {
  EXPECT_EQ(RunInfo_TextColumnWidth(391), 199);
  EXPECT_EQ(RunInfo_TextColumnWidth(600), 408);
  EXPECT_EQ(RunInfo_TextColumnWidth(390), -1);
}

TEST(RunInfoPanel, CellsShowTheHeaderAndTheRowsTexts) {
  const std::vector<RunInfoRow> rows = {{"1", "2025-03-03 09:01:00", "开仓"}, {"2", "09:02"}};
  EXPECT_EQ(RunInfo_CellText({}, 0, 0), "序号");
  EXPECT_EQ(RunInfo_CellText({}, 0, 1), "时间");
  EXPECT_EQ(RunInfo_CellText({}, 0, 2), "策略信息");
  EXPECT_EQ(RunInfo_CellText({}, 1, 0), "");
  EXPECT_EQ(RunInfo_CellText(rows, 1, 2), "开仓");
  EXPECT_EQ(RunInfo_CellText(rows, 2, 1), "09:02");
  EXPECT_EQ(RunInfo_CellText(rows, 2, 2), "") << "a short row gives empty cells";
  EXPECT_EQ(RunInfo_CellText(rows, 3, 0), "") << "beyond the rows";
}

TEST(RunInfoPanel, APressInTheLeftListRecordsItsRow) {
  struct Case {
    bool left;
    int row, column, expected;
  };
  const Case cases[] = {
      {true, 0, 1, 0},    // the header row
      {true, 4, 2, 4},
      {true, -1, -1, 7},  // outside any cell: unchanged
      {true, 3, -1, 7},
      {false, 2, 1, 7},   // the right list changes nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunInfo_ClickedRowAfterPress(7, c.left, c.row, c.column), c.expected) << c.row << "," << c.column;
}

TEST(UdEdge, OnlyTheThreeStylesReactAndEachKeepsItsDistance) {
  EXPECT_EQ(UdEdge_StyleOf("LcdEdge"), UdEdgeStyle::Lcd);
  EXPECT_EQ(UdEdge_StyleOf("DtaryUdEdge"), UdEdgeStyle::Dtary);
  EXPECT_EQ(UdEdge_StyleOf("AccUdEdge"), UdEdgeStyle::Acc);
  EXPECT_EQ(UdEdge_StyleOf("lcdEdge"), UdEdgeStyle::None);
  EXPECT_EQ(UdEdge_StyleOf("ClientEdge"), UdEdgeStyle::None);
  const gdi::RECT parent{100, 50, 1100, 650};
  struct Case {
    UdEdgeStyle style;
    int x, y;
    bool within;
  };
  const Case cases[] = {
      {UdEdgeStyle::Lcd, 250, 60, true},   {UdEdgeStyle::Lcd, 249, 300, false},
      {UdEdgeStyle::Lcd, 950, 300, true},  {UdEdgeStyle::Lcd, 951, 300, false},
      {UdEdgeStyle::Dtary, 105, 220, true}, {UdEdgeStyle::Dtary, 500, 219, false},
      {UdEdgeStyle::Acc, 500, 480, true},  {UdEdgeStyle::Acc, 500, 481, false},
      {UdEdgeStyle::None, 500, 300, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UdEdge_CursorWithinLimits(c.style, parent, {c.x, c.y}), c.within) << c.x << "," << c.y;
}

}  // namespace
