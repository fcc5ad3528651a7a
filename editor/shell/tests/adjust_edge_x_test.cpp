// The code-template window's splitter bar decided on rectangles: the limits
// of the first neighbours in both modes, an empty list, a drag of zero.
#include <gtest/gtest.h>

#include "editor/shell/adjust_edge_x.h"

namespace {

// A bar at y 100-101 between a window 20-99 above and 102-299 below.
const QRect kBar(0, 100, 400, 2);
const QRect kAbove(0, 20, 400, 80);
const QRect kBelow(0, 102, 400, 198);

TEST(AdjustEdgeXDrag, UpAndDownWithinTheFirstNeighbours) {
  AdjustEdgeX edge;
  struct Row {
    int dy;
    bool moved;
    const char* debug;
  };
  // The bar's top may come no nearer than 10 pixels to the first window's top:
  // 100 + dy - 20 > 10, so dy > -70; its bottom not within 10 of the last's:
  // 299 - (101 + dy) > 10, so dy < 188.
  const Row rows[] = {{-70, false, "CAdjustEdgeCtrlX:向上拖动已超过边界"},
                      {-69, true, ""},
                      {0, true, ""},
                      {187, true, ""},
                      {188, false, "CAdjustEdgeCtrlX:向下拖动已超过边界"}};
  for (const Row& row : rows) {
    const AdjustEdgeX::Result r = edge.Drag(5, row.dy, kBar, {kAbove, QRect(400, 20, 50, 80)}, {kBelow});
    EXPECT_EQ(r.moved, row.moved) << row.dy;
    EXPECT_EQ(r.debugText, row.debug) << row.dy;
    if (!r.moved) {
      EXPECT_EQ(r.bar, kBar);
      EXPECT_EQ(r.before[0], kAbove);
      continue;
    }
    EXPECT_EQ(r.bar, kBar.translated(0, row.dy)) << "the bar moves only along its mode";
    // Before-windows keep their top and grow; after-windows keep their bottom.
    EXPECT_EQ(r.before[0], QRect(0, 20, 400, 80 + row.dy));
    EXPECT_EQ(r.before[1], QRect(400, 20, 50, 80 + row.dy));
    EXPECT_EQ(r.after[0], QRect(0, 102 + row.dy, 400, 198 - row.dy));
  }
}

TEST(AdjustEdgeXDrag, AFirstWindowOfTenPixelsCanOnlyGrow) {
  AdjustEdgeX edge;
  const QRect above(0, 90, 400, 10), bar(0, 100, 400, 2);
  EXPECT_FALSE(edge.Drag(0, 0, bar, {above}, {kBelow}).moved) << "10 pixels is not more than the minimum";
  const AdjustEdgeX::Result down = edge.Drag(0, 1, bar, {above}, {kBelow});
  ASSERT_TRUE(down.moved);
  EXPECT_EQ(down.before[0].height(), 11);
  edge.m_nMinSize = 5;
  EXPECT_TRUE(edge.Drag(0, -4, bar, {above}, {kBelow}).moved) << "a smaller minimum";
}

TEST(AdjustEdgeXDrag, LeftAndRightInModeOne) {
  AdjustEdgeX edge;
  edge.m_nMode = 1;
  const QRect left(10, 0, 190, 300), bar(200, 0, 2, 300), right(202, 0, 298, 300);
  // 200 + dx - 10 > 10: dx > -180; 499 - (201 + dx) > 10: dx < 288.
  EXPECT_EQ(edge.Drag(-180, 50, bar, {left}, {right}).debugText, "CAdjustEdgeCtrlX:向左拖动已超过边界");
  EXPECT_EQ(edge.Drag(288, 0, bar, {left}, {right}).debugText, "CAdjustEdgeCtrlX:向右拖动已超过边界");
  const AdjustEdgeX::Result r = edge.Drag(-179, 50, bar, {left}, {right});
  ASSERT_TRUE(r.moved);
  EXPECT_EQ(r.bar, QRect(21, 0, 2, 300));
  EXPECT_EQ(r.before[0], QRect(10, 0, 11, 300));
  EXPECT_EQ(r.after[0], QRect(23, 0, 477, 300));
}

TEST(AdjustEdgeXDrag, AnEmptyListMovesNothing) {
  AdjustEdgeX edge;
  for (const auto& [before, after] : {std::pair<std::vector<QRect>, std::vector<QRect>>{{kAbove}, {}},
                                      {{}, {kBelow}}}) {
    const AdjustEdgeX::Result r = edge.Drag(0, 20, kBar, before, after);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(r.debugText, "AdjustEdgeCtrl未初始化");
    EXPECT_EQ(r.bar, kBar);
  }
}

}  // namespace
