// What the painters of the drawn items share (chart_tools.cpp paints the
// signals and one-point items, chart_patterns.cpp the two- and three-point
// figures).
#pragma once

#include <string_view>
#include <vector>

#include "chart/stock_graph.h"

namespace toolpaint {

// The mouse handling's hit kinds and drag modes of each list: an item is
// marked while it is the item found with its hit kind, or while one of its
// drag modes moves it.
struct MarkRule {
  int hitKind;
  int firstDragMode;
  int lastDragMode;
};
inline constexpr MarkRule kPointMarks{4, 5, 7};
inline constexpr MarkRule kTwoPointMarks{5, 8, 10};
inline constexpr MarkRule kThreePointMarks{6, 11, 14};

// How far off the window a screen point of an item is kept: an item at an
// absurd price (a damaged file) lies there, and the painters and hit tests
// can add and subtract such points without leaving the int range.
inline constexpr int kFarPixels = 1 << 24;
gdi::POINT WithinReach(gdi::POINT p);

// A stored point on this paint: the index of its bar and the centre of that
// bar's slot at its price (within kFarPixels).
struct Located {
  int index = 0;
  gdi::POINT pt;
};
Located Locate(const CStockGraph& g, const std::vector<TickValue>& bars, const ToolPoint& p);

// The value at height y on the main window's scale, also beyond its edges.
double MainValueAtY(const CStockGraph& g, int y);

bool IsMarked(const CStockGraph& g, int index, const MarkRule& rule);
// The 14 x 14 selection square around a point.
void DrawMark(gdi::Canvas& dc, gdi::POINT p);
gdi::Pen PenOf(const ToolStyle& style);
// A text with its right edge at `right` and its top at `top`.
void TextRightAt(gdi::Canvas& dc, int right, int top, std::string_view text);
// A price as the items' texts show it.
void FormatPrice(char (&out)[32], double price);

void DrawTwoPointItems(CStockGraph& g, gdi::Canvas& dc, const std::vector<TickValue>& bars);
void DrawThreePointItems(CStockGraph& g, gdi::Canvas& dc, const std::vector<TickValue>& bars);

}  // namespace toolpaint
