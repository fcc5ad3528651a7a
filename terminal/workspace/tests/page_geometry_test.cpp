// The page layout without a window: split, close, drag, one pane alone,
// resize and the choice buttons, on a 1000 x 600 client area.
#include <gtest/gtest.h>

#include <vector>

#include "workspace/page_geometry.h"

namespace {

using Side = PageGeometry::Side;

struct Page {
  std::vector<LinePoint> lines;
  std::vector<PaneRect> panes;
  PageGeometry geometry;

  explicit Page(int width = 1000, int height = 600) {
    panes.emplace_back();
    geometry.SetClient(gdi::RECT{0, 0, width, height});
    geometry.ComputePaneRects(lines, panes);
  }
  PageGeometry::SplitResult Split(gdi::POINT at, Side side) { return geometry.SplitPane(lines, panes, at, side); }
  bool Close(gdi::POINT at) {
    auto merge = geometry.FindCloseMerge(lines, panes, at);
    if (!merge) return false;
    PageGeometry::ApplyClose(lines, panes, *merge);
    geometry.ComputePaneRects(lines, panes);
    return true;
  }
  const std::vector<gdi::RECT>& Rects() { return geometry.ComputePaneRects(lines, panes); }
};

void ExpectLine(const LinePoint& l, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(l.x1, x1);
  EXPECT_EQ(l.y1, y1);
  EXPECT_EQ(l.x2, x2);
  EXPECT_EQ(l.y2, y2);
}

TEST(PageGeometry, SplittingTheOnlyPaneToTheRight) {
  Page page;
  ASSERT_EQ(page.Split({10, 10}, Side::Right), PageGeometry::SplitResult::Split);
  ASSERT_EQ(page.lines.size(), 1u);
  ExpectLine(page.lines[0], 500, 0, 500, 600);
  ASSERT_EQ(page.panes.size(), 2u);
  EXPECT_EQ(page.panes[0].nLeft, -1);
  EXPECT_EQ(page.panes[0].nRight, 0);
  EXPECT_EQ(page.panes[1].nLeft, 0);
  EXPECT_EQ(page.panes[1].nRight, -1);
  EXPECT_EQ(page.panes[1].nTop, -1);
  EXPECT_EQ(page.panes[1].nBottom, -1);
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 500, 600}));
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{500, 0, 1000, 600}));
  const auto buttons = PageGeometry::EmptyPaneButtons(page.Rects()[1]);
  EXPECT_EQ(buttons.chart, (gdi::RECT{690, 240, 810, 290}));
  EXPECT_EQ(buttons.list, (gdi::RECT{690, 310, 810, 360}));
}

TEST(PageGeometry, SplitSidesTable) {
  struct Case {
    Side side;
    LinePoint line;
    int oldIndex[4];  // the old pane's left, right, top, bottom afterwards
    int newIndex[4];
  };
  const Case cases[] = {
      {Side::Left, {500, 0, 500, 600}, {0, -1, -1, -1}, {-1, 0, -1, -1}},
      {Side::Right, {500, 0, 500, 600}, {-1, 0, -1, -1}, {0, -1, -1, -1}},
      {Side::Top, {0, 300, 1000, 300}, {-1, -1, 0, -1}, {-1, -1, -1, 0}},
      {Side::Bottom, {0, 300, 1000, 300}, {-1, -1, -1, 0}, {-1, -1, 0, -1}},
  };
  for (const Case& c : cases) {
    Page page;
    ASSERT_EQ(page.Split({999, 599}, c.side), PageGeometry::SplitResult::Split);
    ExpectLine(page.lines.at(0), c.line.x1, c.line.y1, c.line.x2, c.line.y2);
    const PaneRect& o = page.panes.at(0);
    const PaneRect& n = page.panes.at(1);
    EXPECT_EQ((std::vector<int>{o.nLeft, o.nRight, o.nTop, o.nBottom}),
              (std::vector<int>(std::begin(c.oldIndex), std::end(c.oldIndex))));
    EXPECT_EQ((std::vector<int>{n.nLeft, n.nRight, n.nTop, n.nBottom}),
              (std::vector<int>(std::begin(c.newIndex), std::end(c.newIndex))));
  }
}

TEST(PageGeometry, ChoiceButtonsTable) {
  struct Case {
    gdi::RECT pane;
    gdi::RECT chart;
    gdi::RECT list;
  };
  const Case cases[] = {
      // 500 x 600: 120 x 50, gap 20.
      {{500, 0, 1000, 600}, {690, 240, 810, 290}, {690, 310, 810, 360}},
      // 100 high: (100 - 30) / 2 = 35 high, gap 10, y = (100 - 70 - 10) / 2 = 10.
      {{0, 0, 400, 100}, {140, 10, 260, 45}, {140, 55, 260, 90}},
      // 139 wide: 139 - 20 = 119 wide, x = (139 - 119) / 2 = 10.
      {{0, 0, 139, 600}, {10, 240, 129, 290}, {10, 310, 129, 360}},
      // 140 wide and 140 high: the full size, y = (140 - 120) / 2 = 10.
      {{10, 20, 150, 160}, {20, 30, 140, 80}, {20, 100, 140, 150}},
  };
  for (const Case& c : cases) {
    const auto b = PageGeometry::EmptyPaneButtons(c.pane);
    EXPECT_EQ(b.chart, c.chart) << c.pane.left << "," << c.pane.top << "," << c.pane.right << "," << c.pane.bottom;
    EXPECT_EQ(b.list, c.list) << c.pane.left << "," << c.pane.top << "," << c.pane.right << "," << c.pane.bottom;
  }
}

TEST(PageGeometry, SixteenPanesRefuseASplitFifteenTakeOne) {
  Page page(1600, 600);
  // Split the largest pane across its longer side until there are 15.
  while (page.panes.size() < 15) {
    gdi::RECT big{};
    for (const gdi::RECT& r : page.Rects())
      if (r.Width() * r.Height() > big.Width() * big.Height()) big = r;
    const gdi::POINT centre{(big.left + big.right) / 2, (big.top + big.bottom) / 2};
    ASSERT_EQ(page.Split(centre, big.Width() > big.Height() ? Side::Right : Side::Bottom),
              PageGeometry::SplitResult::Split);
  }
  ASSERT_EQ(page.panes.size(), 15u);
  ASSERT_EQ(page.Split({1, 1}, Side::Right), PageGeometry::SplitResult::Split);
  ASSERT_EQ(page.panes.size(), 16u);
  const std::size_t lines = page.lines.size();
  EXPECT_EQ(page.Split({1, 1}, Side::Right), PageGeometry::SplitResult::Limit);
  EXPECT_EQ(page.panes.size(), 16u);
  EXPECT_EQ(page.lines.size(), lines);
  EXPECT_STREQ(PageGeometry::kSplitLimitText, "拆分窗口达到上限！");
}

TEST(PageGeometry, ClosingTheRightOfTwoLeavesOnePaneAndNoLine) {
  Page page;
  page.Split({10, 10}, Side::Right);
  ASSERT_TRUE(page.Close({700, 300}));
  EXPECT_TRUE(page.lines.empty());
  ASSERT_EQ(page.panes.size(), 1u);
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 1000, 600}));
  // The only pane stays.
  EXPECT_FALSE(page.Close({700, 300}));
  EXPECT_EQ(page.panes.size(), 1u);
  // A click outside every pane closes nothing.
  page.Split({10, 10}, Side::Right);
  EXPECT_FALSE(page.Close({1000, 600}));
  EXPECT_EQ(page.panes.size(), 2u);
}

TEST(PageGeometry, ClosingTheFirstOfThreeInARowMergesItIntoTheMiddle) {
  Page page(900, 600);
  // A | rest, then rest split into B | C: A (0..450), B (450..675), C (675..900).
  page.Split({10, 10}, Side::Right);  // pane 1 is the right half
  page.Split({800, 10}, Side::Right);  // pane 2 is the right half of pane 1
  ASSERT_EQ(page.panes.size(), 3u);
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 450, 600}));
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{450, 0, 675, 600}));
  EXPECT_EQ(page.Rects()[2], (gdi::RECT{675, 0, 900, 600}));
  ASSERT_TRUE(page.Close({100, 300}));
  ASSERT_EQ(page.panes.size(), 2u);
  ASSERT_EQ(page.lines.size(), 1u);
  // B grew over A; C kept its place; the remaining line is C's left, renumbered to 0.
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 675, 600}));
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{675, 0, 900, 600}));
  EXPECT_EQ(page.panes[0].nLeft, -1);
  EXPECT_EQ(page.panes[0].nRight, 0);
  EXPECT_EQ(page.panes[1].nLeft, 0);
}

TEST(PageGeometry, TheMiddleOfThreeClosesIntoTheLastCandidateFirst) {
  // B shares a whole side with A and with C; the candidates run from the last pane down, so C grows.
  Page page(900, 600);
  page.Split({10, 10}, Side::Right);
  page.Split({800, 10}, Side::Right);
  ASSERT_TRUE(page.Close({500, 300}));
  ASSERT_EQ(page.panes.size(), 2u);
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 450, 600}));
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{450, 0, 900, 600}));
}

TEST(PageGeometry, APaneWhoseSidesAreEachSharedWithSeveralStays) {
  // Left half, right half split top and bottom: the left pane's right side
  // meets two panes, its other sides are the window's edge.
  Page page;
  page.Split({10, 10}, Side::Right);
  page.Split({700, 10}, Side::Bottom);
  ASSERT_EQ(page.panes.size(), 3u);
  EXPECT_FALSE(page.Close({100, 300}));
  EXPECT_EQ(page.panes.size(), 3u);
  // The lower right pane closes upwards into the upper right one.
  ASSERT_TRUE(page.Close({700, 500}));
  ASSERT_EQ(page.panes.size(), 2u);
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{500, 0, 1000, 600}));
}

TEST(PageGeometry, DragStaysFiveInsideItsBounds) {
  struct Case {
    int pointerX;
    int landsAt;
  };
  const Case cases[] = {{2, 5}, {998, 995}, {700, 700}, {4, 5}, {5, 5}, {996, 995}, {995, 995}};
  for (const Case& c : cases) {
    Page page;
    page.Split({10, 10}, Side::Right);
    EXPECT_EQ(page.geometry.MouseMove(page.lines, page.panes, {502, 300}), PageGeometry::kCursorSizeWE);
    EXPECT_EQ(page.geometry.LineBounds(page.lines, page.panes, 0), (std::pair<int, int>{0, 1000}));
    ASSERT_TRUE(page.geometry.ButtonDown());
    page.geometry.MouseMove(page.lines, page.panes, {c.pointerX, 300});
    ExpectLine(page.lines[0], 500, 0, 500, 600);  // nothing moves before the release
    const auto release = page.geometry.ButtonUp(page.lines);
    EXPECT_TRUE(release.moved);
    EXPECT_TRUE(release.endedDrag);
    ExpectLine(page.lines[0], c.landsAt, 0, c.landsAt, 600);
    EXPECT_EQ(page.Rects()[0].right, c.landsAt) << c.pointerX;
  }
}

TEST(PageGeometry, LineHitAndBoundsOfAnInnerLine) {
  // Top and bottom halves; the bottom half split left and right: the short
  // vertical line (500, 300, 500, 600) is found only over its own length.
  Page page;
  page.Split({10, 10}, Side::Bottom);
  page.Split({10, 500}, Side::Right);
  ExpectLine(page.lines[1], 500, 300, 500, 600);
  EXPECT_EQ(page.geometry.MouseMove(page.lines, page.panes, {503, 200}), PageGeometry::kCursorArrow);
  EXPECT_EQ(page.geometry.MouseMove(page.lines, page.panes, {504, 400}), PageGeometry::kCursorArrow);
  EXPECT_EQ(page.geometry.MouseMove(page.lines, page.panes, {497, 400}), PageGeometry::kCursorSizeWE);
  EXPECT_EQ(page.geometry.DragLine(), 1);
  EXPECT_EQ(page.geometry.MouseMove(page.lines, page.panes, {800, 297}), PageGeometry::kCursorSizeNS);
  EXPECT_EQ(page.geometry.DragLine(), 0);
  // The horizontal line: above it the top pane (top 0), below it the two bottom panes (bottom 600).
  EXPECT_EQ(page.geometry.LineBounds(page.lines, page.panes, 0), (std::pair<int, int>{0, 600}));
  // Dragging it carries the vertical line's upper end along.
  ASSERT_TRUE(page.geometry.ButtonDown());
  page.geometry.MouseMove(page.lines, page.panes, {800, 200});
  page.geometry.ButtonUp(page.lines);
  ExpectLine(page.lines[0], 0, 200, 1000, 200);
  ExpectLine(page.lines[1], 500, 200, 500, 600);
}

TEST(PageGeometry, PressAndReleaseWithoutMovingChangesNothing) {
  Page page;
  page.Split({10, 10}, Side::Right);
  page.geometry.MouseMove(page.lines, page.panes, {500, 300});
  ASSERT_TRUE(page.geometry.ButtonDown());
  EXPECT_TRUE(page.geometry.Dragging());
  const auto release = page.geometry.ButtonUp(page.lines);
  EXPECT_FALSE(release.moved);
  EXPECT_TRUE(release.endedDrag);  // the pane windows are enabled again
  EXPECT_FALSE(page.geometry.Dragging());
  ExpectLine(page.lines[0], 500, 0, 500, 600);
  // A press away from every line starts no drag.
  page.geometry.MouseMove(page.lines, page.panes, {100, 300});
  EXPECT_FALSE(page.geometry.ButtonDown());
  EXPECT_FALSE(page.geometry.ButtonUp(page.lines).endedDrag);
}

TEST(PageGeometry, ResizeKeepsEdgeEndsOnTheEdgeAndInnerEndsInPlace) {
  Page page;
  page.Split({10, 10}, Side::Bottom);  // (0, 300, 1000, 300)
  page.Split({10, 500}, Side::Right);  // (500, 300, 500, 600)
  page.geometry.SetClient({0, 0, 1200, 800});
  const auto& rects = page.Rects();
  ExpectLine(page.lines[0], 0, 300, 1200, 300);
  ExpectLine(page.lines[1], 500, 300, 500, 800);
  EXPECT_EQ(rects[0], (gdi::RECT{0, 0, 1200, 300}));
  EXPECT_EQ(rects[1], (gdi::RECT{0, 300, 500, 800}));
  EXPECT_EQ(rects[2], (gdi::RECT{500, 300, 1200, 800}));
  // A zero-wide client keeps the rectangles.
  page.geometry.SetClient({0, 0, 0, 800});
  EXPECT_EQ(page.Rects()[2], (gdi::RECT{500, 300, 1200, 800}));
}

TEST(PageGeometry, DoubleClickShowsThePaneAloneAndAgainAllASplitEndsIt) {
  Page page;
  page.Split({10, 10}, Side::Right);
  ASSERT_TRUE(page.geometry.ToggleMaximize(page.lines, page.panes, {700, 300}));
  EXPECT_TRUE(page.geometry.Maximized());
  EXPECT_EQ(page.geometry.MaxPane(), 1);
  EXPECT_EQ(page.Rects()[0], gdi::RECT{});
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{0, 0, 1000, 600}));
  // A double click anywhere in the pane shown alone shows all again.
  ASSERT_TRUE(page.geometry.ToggleMaximize(page.lines, page.panes, {100, 300}));
  EXPECT_FALSE(page.geometry.Maximized());
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 500, 600}));
  EXPECT_EQ(page.Rects()[1], (gdi::RECT{500, 0, 1000, 600}));
  // A split ends it: the click is in the pane shown alone (all the client area).
  page.geometry.ToggleMaximize(page.lines, page.panes, {100, 300});
  ASSERT_TRUE(page.geometry.Maximized());
  ASSERT_EQ(page.Split({100, 100}, Side::Bottom), PageGeometry::SplitResult::Split);
  EXPECT_FALSE(page.geometry.Maximized());
  EXPECT_EQ(page.Rects()[0], (gdi::RECT{0, 0, 500, 300}));
  EXPECT_EQ(page.Rects()[2], (gdi::RECT{0, 300, 500, 600}));
}

TEST(PageGeometry, DeleteLineRenumbersTheIndicesAboveIt) {
  std::vector<LinePoint> lines{{1, 0, 1, 9}, {2, 0, 2, 9}, {3, 0, 3, 9}, {0, 4, 9, 4}};
  std::vector<PaneRect> panes(2);
  panes[0].nLeft = 0;
  panes[0].nRight = 2;
  panes[0].nTop = 3;
  panes[0].nBottom = -1;
  panes[1].nLeft = 1;
  panes[1].nRight = 3;
  panes[1].nTop = -1;
  panes[1].nBottom = 1;
  PageGeometry::DeleteLine(lines, panes, 1);
  ASSERT_EQ(lines.size(), 3u);
  ExpectLine(lines[1], 3, 0, 3, 9);
  EXPECT_EQ((std::vector<int>{panes[0].nLeft, panes[0].nRight, panes[0].nTop, panes[0].nBottom}),
            (std::vector<int>{0, 1, 2, -1}));
  // Indices equal to the deleted line stay (the caller merged them away first).
  EXPECT_EQ((std::vector<int>{panes[1].nLeft, panes[1].nRight, panes[1].nTop, panes[1].nBottom}),
            (std::vector<int>{1, 2, -1, 1}));
}

}  // namespace
