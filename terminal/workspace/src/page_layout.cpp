// The layout records' two operations and the geometry of the page templates.
#include "workspace/page_layout.h"

#include <cstdlib>

#include "workspace/workspace_manager.h"

int LinePoint::Length() const {
  if (x1 == x2) return std::abs(y2 - y1);
  if (y1 == y2) return std::abs(x2 - x1);
  return -1;
}

bool PaneRect::DestroyPaneWindow() {
  if (nKind != PANE_EMPTY && nKind != PANE_GRAPH && nKind != PANE_LIST) return false;
  if (nKind != PANE_EMPTY) pWnd.reset();
  return true;
}

namespace {

struct Pane4 {
  int left, right, top, bottom;
};

void AddPane(PageLayoutRecord& record, const Pane4& p) {
  PaneRect pane;
  pane.nLeft = p.left;
  pane.nRight = p.right;
  pane.nTop = p.top;
  pane.nBottom = p.bottom;
  record.panes.push_back(std::move(pane));
}

// k/n of a length, truncated.
int Part(int length, int k, int n) { return static_cast<int>(static_cast<long long>(k) * length / n); }

void Vertical(PageLayoutRecord& record, int x, int h) { record.lines.push_back({x, 0, x, h}); }
void Segment(PageLayoutRecord& record, int xa, int xb, int y) { record.lines.push_back({xa, y, xb, y}); }

// C columns and R rows: the C - 1 verticals, then per row boundary one
// segment a column; panes row by row, left to right.
void Grid(PageLayoutRecord& record, int cols, int rows, int w, int h) {
  for (int k = 1; k < cols; ++k) Vertical(record, Part(w, k, cols), h);
  for (int j = 1; j < rows; ++j) {
    for (int i = 1; i <= cols; ++i) Segment(record, Part(w, i - 1, cols), Part(w, i, cols), Part(h, j, rows));
  }
  const auto segment = [cols](int boundary, int column) { return (cols - 1) + (boundary - 1) * cols + (column - 1); };
  for (int r = 1; r <= rows; ++r) {
    for (int i = 1; i <= cols; ++i) {
      AddPane(record, {i == 1 ? -1 : i - 2, i == cols ? -1 : i - 1, r == 1 ? -1 : segment(r - 1, i),
                       r == rows ? -1 : segment(r, i)});
    }
  }
}

}  // namespace

void WorkSpace_FillLayout(PageLayoutRecord& record, int type, int /*left*/, int /*top*/, int right, int bottom) {
  const int w = right;
  const int h = bottom;
  if (type == -1 || type == -2) {
    AddPane(record, {-1, -1, -1, -1});
    record.panes.back().bFocus = true;
    return;
  }
  struct GridSize {
    int cols, rows;
  };
  // Types 0..19; {0, 0} marks a special layout.
  static constexpr GridSize kGrids[20] = {{2, 1}, {3, 1}, {0, 0}, {2, 2}, {0, 0}, {0, 0}, {0, 0},
                                          {4, 2}, {3, 3}, {5, 2}, {6, 2}, {4, 3}, {7, 2}, {5, 3},
                                          {8, 2}, {6, 3}, {5, 4}, {7, 3}, {6, 4}, {8, 3}};
  if (type < 0 || type > 19) return;
  if (kGrids[type].cols > 0) {
    Grid(record, kGrids[type].cols, kGrids[type].rows, w, h);
    return;
  }
  const int third = Part(w, 1, 3), twoThirds = Part(w, 2, 3), half = Part(h, 1, 2);
  switch (type) {
    case 2:  // the left third full height, the right two thirds in two rows
      Vertical(record, third, h);
      Segment(record, third, w, half);
      for (const Pane4& p : {Pane4{-1, 0, -1, -1}, Pane4{0, -1, -1, 1}, Pane4{0, -1, 1, -1}}) AddPane(record, p);
      break;
    case 4:  // the left third full height, two columns of two rows
      Vertical(record, third, h);
      Vertical(record, twoThirds, h);
      Segment(record, third, twoThirds, half);
      Segment(record, twoThirds, w, half);
      for (const Pane4& p : {Pane4{-1, 0, -1, -1}, Pane4{0, 1, -1, 2}, Pane4{1, -1, -1, 3}, Pane4{0, 1, 2, -1},
                             Pane4{1, -1, 3, -1}}) {
        AddPane(record, p);
      }
      break;
    case 5:  // three columns of two rows, the left column first
      Vertical(record, third, h);
      Vertical(record, twoThirds, h);
      Segment(record, third, twoThirds, half);
      Segment(record, twoThirds, w, half);
      Segment(record, 0, third, half);
      for (const Pane4& p : {Pane4{-1, 0, -1, 4}, Pane4{-1, 0, 4, -1}, Pane4{0, 1, -1, 2}, Pane4{1, -1, -1, 3},
                             Pane4{0, 1, 2, -1}, Pane4{1, -1, 3, -1}}) {
        AddPane(record, p);
      }
      break;
    case 6:  // the left quarter full height, three columns of two rows
      for (int k = 1; k <= 3; ++k) Vertical(record, Part(w, k, 4), h);
      for (int k = 1; k <= 3; ++k) Segment(record, Part(w, k, 4), Part(w, k + 1, 4), half);
      for (const Pane4& p : {Pane4{-1, 0, -1, -1}, Pane4{0, 1, -1, 3}, Pane4{1, 2, -1, 4}, Pane4{2, -1, -1, 5},
                             Pane4{0, 1, 3, -1}, Pane4{1, 2, 4, -1}, Pane4{2, -1, 5, -1}}) {
        AddPane(record, p);
      }
      break;
    default:
      break;
  }
}
