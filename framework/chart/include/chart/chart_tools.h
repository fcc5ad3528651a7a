// Drawing helpers of the chart's drawn items: the signal arrow, texts of
// several lines, the arrowhead of arrow-style tools and the point-in-outline
// test of the signal hit test.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "chart/tool_items.h"
#include "canvas/canvas.h"

// What a drawing tool creates (tool = the tool box's code + 1, 1..20): an
// item of one, two or three points and its kind; none for other numbers.
struct ToolShape {
  int points = 0;
  int kind = 0;
};
std::optional<ToolShape> ToolShapeOf(int tool);

// The signal's arrow with its point at (x, y): up arrows hang below the
// point, down arrows stand above it; filled in the kind's colour of the
// chart style. The outline is stored in the item (read by the hit test).
void DrawSignalArrow(gdi::Canvas& dc, ToolSignalItem& item, int x, int y);

// The outline of a signal arrow of `kind` with its point at (x, y).
std::array<gdi::POINT, 7> SignalArrowOutline(int kind, int x, int y);

// Text of lines separated by line feeds, each line's top left at
// (x, y + n × (font height + gap)), in the canvas's font and text colour;
// returns the widest line's width and the height of all lines with their
// gaps. MeasureMultiLineText gives the same size without drawing.
gdi::SIZE DrawMultiLineText(gdi::Canvas& dc, int x, int y, std::string_view text, int gap);
gdi::SIZE MeasureMultiLineText(gdi::Canvas& dc, std::string_view text, int gap);

// A right-angled arrowhead at (x2, y2) of the segment from (x1, y1), with
// the selected pen: two barbs of about 14 pixels; nothing for a segment of
// length 0.
void DrawArrowHead(gdi::Canvas& dc, int x1, int y1, int x2, int y2);

// Whether point (x, y) lies inside the closed outline, by the alternate
// (even-odd) rule with each pixel taken at its centre, as a filled polygon
// covers it. Allocates nothing.
bool OutlineContains(const gdi::POINT* points, int count, int x, int y);
