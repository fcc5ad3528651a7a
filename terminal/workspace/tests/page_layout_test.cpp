// Layout records and the page templates: line lengths, pane windows going
// with their panes, and the geometry every template and special page gives.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "workspace/page_layout.h"
#include "workspace/workspace_manager.h"

namespace {

using Line = std::array<int, 4>;  // x1, y1, x2, y2
using Pane = std::array<int, 4>;  // left, right, top, bottom

// Turns the record's lines into plain arrays, so that one EXPECT_EQ compares them all and gtest
// prints the numbers when it fails. The order is kept on purpose: panes refer to lines by index,
// so the same lines in another order would be another layout.
std::vector<Line> LinesOf(const PageLayoutRecord& r) {
  std::vector<Line> out;
  for (const LinePoint& l : r.lines) out.push_back({l.x1, l.y1, l.x2, l.y2});
  return out;
}

// Gives each pane's borders as left, right, top, bottom. Kind, focus and window are left out, so a
// comparison speaks of geometry alone; tests that care about the rest read the record itself.
std::vector<Pane> PanesOf(const PageLayoutRecord& r) {
  std::vector<Pane> out;
  for (const PaneRect& p : r.panes) out.push_back({p.nLeft, p.nRight, p.nTop, p.nBottom});
  return out;
}

// Lays the template out with its origin at 0,0, so expected x values run from 0 to w and y values
// from 0 to h. It needs no store or window, just the record.
PageLayoutRecord Layout(int type, int w, int h) {
  PageLayoutRecord record;
  WorkSpace_FillLayout(record, type, 0, 0, w, h);
  return record;
}

// Counts its own destruction.
class CountedWindow : public PaneWindow {
 public:
  // Keeps a reference to the caller's counter, so the counter has to outlive the window, also when
  // a pane frees the window late.
  CountedWindow(int kind, int& gone) : m_kind(kind), m_gone(gone) {}
  ~CountedWindow() override { ++m_gone; }
  int Kind() const override { return m_kind; }
  int ControlId() const override { return 0; }
  Json::Value PaneObject() override { return {}; }

 private:
  int m_kind;
  int& m_gone;
};

}  // namespace

TEST(PageLayout, LineLength) {
  // Both coordinates differ, so the segment is neither vertical nor horizontal and gives -1
  // instead of a slanted length.
  EXPECT_EQ((LinePoint{10, 20, 30, 40}.Length()), -1);
  EXPECT_EQ((LinePoint{5, 0, 5, 600}.Length()), 600);
  // Drawn from right to left: 100 - 700 is -600, yet the length is 600, so the direction must not
  // matter.
  EXPECT_EQ((LinePoint{700, 300, 100, 300}.Length()), 600);
}

TEST(PageLayout, TwoSidePanesIn1000By600) {
  const PageLayoutRecord r = Layout(0, 1000, 600);
  EXPECT_EQ(LinesOf(r), (std::vector<Line>{{500, 0, 500, 600}}));
  EXPECT_EQ(PanesOf(r), (std::vector<Pane>{{-1, 0, -1, -1}, {0, -1, -1, -1}}));
}

TEST(PageLayout, DestroyPaneWindowByKind) {
  // The rows cover each known kind, a chart pane whose window was not made yet, and kind 3, which
  // is unknown: there the call returns false and must leave the window alone.
  const struct {
    int kind;
    bool withWindow;
    bool result;
    int destroyed;
  } cases[] = {{PANE_EMPTY, false, true, 0}, {PANE_GRAPH, true, true, 1}, {PANE_LIST, true, true, 1},
               {PANE_GRAPH, false, true, 0}, {3, true, false, 0}};
  for (const auto& c : cases) {
    // Declared outside the inner block because a window that survives the call still counts itself
    // when the pane goes out of scope.
    int gone = 0;
    {
      PaneRect pane;
      pane.nKind = c.kind;
      if (c.withWindow) pane.pWnd = std::make_unique<CountedWindow>(c.kind, gone);
      EXPECT_EQ(pane.DestroyPaneWindow(), c.result) << "kind " << c.kind;
      // Read while the pane is still alive. After the block the kind 3 window would have been
      // counted too, and the row could not expect 0.
      EXPECT_EQ(gone, c.destroyed) << "kind " << c.kind;
      if (c.destroyed) {
        EXPECT_EQ(pane.pWnd, nullptr);
      }
    }
  }
}

TEST(PageTemplates, PaneCountOfEveryType) {
  // Indexed by template type. Different types may share a count: 1 and 2 both have three panes, 10
  // and 11 twelve, 18 and 19 twenty-four.
  const int counts[20] = {2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14, 15, 16, 18, 20, 21, 24, 24};
  for (int type = 0; type < 20; ++type) {
    const PageLayoutRecord r = Layout(type, 1200, 800);
    EXPECT_EQ(r.panes.size(), static_cast<std::size_t>(counts[type])) << "type " << type;
    for (const PaneRect& p : r.panes) {
      EXPECT_FALSE(p.bFocus) << "type " << type;
      EXPECT_EQ(p.nKind, PANE_EMPTY);
      // Every border must be -1 or a valid index into the lines of the same record; anything else
      // would make a reader of the layout go outside the vector.
      for (int index : {p.nLeft, p.nRight, p.nTop, p.nBottom}) {
        EXPECT_TRUE(index >= -1 && index < static_cast<int>(r.lines.size())) << "type " << type;
      }
    }
  }
}

// A grid of C columns and R rows in W x H, by the rule: verticals at k*W/C,
// then per row boundary one segment a column; panes row by row.
void ExpectGrid(int type, int cols, int rows, int w, int h) {
  const PageLayoutRecord r = Layout(type, w, h);
  std::vector<Line> lines;
  // Multiplies before dividing, so the remainder is lost once. With w = 1001 and three columns the
  // second vertical is 2002 / 3 = 667, where 2 * (1001 / 3) would give 666.
  for (int k = 1; k < cols; ++k) lines.push_back({k * w / cols, 0, k * w / cols, h});
  // Segments come after all the verticals, so column i of boundary j has index (cols - 1) + (j -
  // 1) * cols + i. In a 4 x 3 grid the second boundary starts at 3 + 4 = 7.
  for (int j = 1; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) lines.push_back({i * w / cols, j * h / rows, (i + 1) * w / cols, j * h / rows});
  }
  EXPECT_EQ(LinesOf(r), lines) << "type " << type;
  // A pane's bounds, found by coordinates instead of by index.
  const auto vertical = [&](int x) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      // A vertical has the same x at both ends and starts at the top, which no row segment does.
      if (lines[n][0] == x && lines[n][2] == x && lines[n][1] == 0) return static_cast<int>(n);
    }
    return -1;
  };
  const auto segment = [&](int xa, int y) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      // The left end and the height identify a segment, because each column has its own piece of
      // the boundary.
      if (lines[n][0] == xa && lines[n][1] == y && lines[n][3] == y && lines[n][2] != xa) return static_cast<int>(n);
    }
    return -1;
  };
  std::vector<Pane> panes;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int xa = col * w / cols;
      panes.push_back({col == 0 ? -1 : vertical(xa), col == cols - 1 ? -1 : vertical((col + 1) * w / cols),
                       row == 0 ? -1 : segment(xa, row * h / rows),
                       row == rows - 1 ? -1 : segment(xa, (row + 1) * h / rows)});
    }
  }
  EXPECT_EQ(PanesOf(r), panes) << "type " << type;
}

TEST(PageTemplates, GridsByTheirRule) {
  // Types 2, 4, 5 and 6 are absent: their columns are split unevenly, so they follow no grid rule
  // and are spelled out in a test of their own.
  const struct {
    int type, cols, rows;
  } grids[] = {{0, 2, 1},  {1, 3, 1},  {3, 2, 2},  {7, 4, 2},  {8, 3, 3},  {9, 5, 2},  {10, 6, 2},
               {11, 4, 3}, {12, 7, 2}, {13, 5, 3}, {14, 8, 2}, {15, 6, 3}, {16, 5, 4}, {17, 7, 3},
               {18, 6, 4}, {19, 8, 3}};
  for (const auto& g : grids) ExpectGrid(g.type, g.cols, g.rows, 1001, 601);
}

TEST(PageTemplates, OddClientAreaTruncates) {
  EXPECT_EQ(LinesOf(Layout(0, 1001, 601)), (std::vector<Line>{{500, 0, 500, 601}}));
  // The last segment ends at 2 * 1001 / 2 = 1001, the real right edge, and not at twice the
  // truncated middle, 1000. The right column is therefore one pixel wider than the left.
  EXPECT_EQ(LinesOf(Layout(3, 1001, 601)),
            (std::vector<Line>{{500, 0, 500, 601}, {0, 300, 500, 300}, {500, 300, 1001, 300}}));
}

TEST(PageTemplates, TwelvePanesRowByRow) {
  // 4 x 3 in 800 x 600: line 0..2 verticals, 3..6 the first row boundary, 7..10 the second.
  EXPECT_EQ(PanesOf(Layout(11, 800, 600)),
            (std::vector<Pane>{{-1, 0, -1, 3}, {0, 1, -1, 4}, {1, 2, -1, 5}, {2, -1, -1, 6},
                               {-1, 0, 3, 7}, {0, 1, 4, 8}, {1, 2, 5, 9}, {2, -1, 6, 10},
                               {-1, 0, 7, -1}, {0, 1, 8, -1}, {1, 2, 9, -1}, {2, -1, 10, -1}}));
}

TEST(PageTemplates, SpecialLayoutsLineByLineAndPaneByPane) {
  const int w = 1200, h = 601;  // thirds 400 and 800, quarters 300, 600, 900, half height 300
  const struct {
    int type;
    std::vector<Line> lines;
    std::vector<Pane> panes;
  } cases[] = {
      {2, {{400, 0, 400, h}, {400, 300, w, 300}}, {{-1, 0, -1, -1}, {0, -1, -1, 1}, {0, -1, 1, -1}}},
      {4,
       {{400, 0, 400, h}, {800, 0, 800, h}, {400, 300, 800, 300}, {800, 300, w, 300}},
       {{-1, 0, -1, -1}, {0, 1, -1, 2}, {1, -1, -1, 3}, {0, 1, 2, -1}, {1, -1, 3, -1}}},
      // Left column top and bottom, then the middle and right tops, then their bottoms.
      {5,
       {{400, 0, 400, h}, {800, 0, 800, h}, {400, 300, 800, 300}, {800, 300, w, 300}, {0, 300, 400, 300}},
       {{-1, 0, -1, 4}, {-1, 0, 4, -1}, {0, 1, -1, 2}, {1, -1, -1, 3}, {0, 1, 2, -1}, {1, -1, 3, -1}}},
      {6,
       {{300, 0, 300, h}, {600, 0, 600, h}, {900, 0, 900, h}, {300, 300, 600, 300}, {600, 300, 900, 300},
        {900, 300, w, 300}},
       {{-1, 0, -1, -1}, {0, 1, -1, 3}, {1, 2, -1, 4}, {2, -1, -1, 5}, {0, 1, 3, -1}, {1, 2, 4, -1},
        {2, -1, 5, -1}}},
  };
  // Line order counts as much as position here. Type 5 lists its left column's panes first,
  // although the line that splits them comes last, as index 4.
  for (const auto& c : cases) {
    const PageLayoutRecord r = Layout(c.type, w, h);
    EXPECT_EQ(LinesOf(r), c.lines) << "type " << c.type;
    EXPECT_EQ(PanesOf(r), c.panes) << "type " << c.type;
  }
}

TEST(PageTemplates, FocusedSinglePaneAndEmptyTypes) {
  // Both types give one pane without borders, which has the focus, even in a client area of 0 x 0.
  for (int type : {-1, -2}) {
    const PageLayoutRecord r = Layout(type, 0, 0);
    EXPECT_TRUE(r.lines.empty());
    ASSERT_EQ(PanesOf(r), (std::vector<Pane>{{-1, -1, -1, -1}})) << "type " << type;
    EXPECT_TRUE(r.panes[0].bFocus);
  }
  // 20 is one past the last template and -3 one below the single-pane types. Unknown types leave
  // the record empty, without a fallback pane.
  for (int type : {20, -3, 100}) {
    const PageLayoutRecord r = Layout(type, 1000, 600);
    EXPECT_TRUE(r.lines.empty() && r.panes.empty()) << "type " << type;
  }
}
