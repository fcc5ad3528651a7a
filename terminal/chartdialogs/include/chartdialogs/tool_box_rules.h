// The drawing tool box without a window: its thirty buttons (id, name, place,
// the tool code a button posts to the main window), where their bitmaps lie,
// and the pen for new drawn items with the edits the tool box makes to it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "foundation/window_message.h"

// The command id of the tool box's colour button.
inline constexpr int kToolBoxColorButtonId = 20001;

// One button of the tool box; `code` is -1 for the two spare buttons.
struct ToolButtonSpec {
  int id;            // 10000 + 100 x row + column
  const char* name;  // tooltip text ("" for the spares)
  int code;
};
inline constexpr int kToolBoxRows = 6;
inline constexpr int kToolBoxColumns = 5;
// Row by row, as the buttons stand.
extern const std::array<ToolButtonSpec, kToolBoxRows * kToolBoxColumns> kToolBoxButtons;

// The tool code a button id posts; nullopt for an id without a code (the
// spares, ids outside the table). Any thread.
std::optional<int> ToolBox_CodeOf(int buttonId);

// Where the tool box (its frame `box` wide and high) opens beside a chart
// (`chart`, screen coordinates), so it does not cover the bars: just right of
// the chart's right edge when the screen (`screen`) has room there, else just
// left of its left edge, else inside against the chart's left edge (over the
// oldest bars, never the newest and the latest price at the right); its top
// 48 pixels below the chart's top (under the title lines), kept on the
// screen. Returns the frame's top-left corner. Any thread.
gdi::POINT ToolBox_PlaceBeside(const gdi::RECT& chart, gdi::SIZE box, const gdi::RECT& screen);
// "<installation folder>/resource/ToolBmp/tool_<row + 1>_<column + 1>.bmp" of a
// button (row and column from 0). Any thread.
std::string ToolBox_BitmapPath(int row, int column);

// The pen copied into every new drawn item: colour (Windows byte order),
// width in pixels, style (0 solid, 2 dotted).
struct DrawingPen {
  gdi::COLORREF color = 0xFFFFFF;
  int width = 1;
  int style = 0;
  bool operator==(const DrawingPen&) const = default;
};
// The pen with the width the width box's text names; a text that is not a
// whole number from 1 up leaves the pen as it is. Any thread.
DrawingPen DrawingPen_WithWidth(DrawingPen pen, std::string_view text);
// The pen with the style of the style box's text: "虚线" dotted (2), any other
// text solid (0). Any thread.
DrawingPen DrawingPen_WithStyle(DrawingPen pen, std::string_view text);
// Writes the pen into the style the chart controls copy into new items
// (Graph_ControlShared().defaultStyle: colour, width, pen style), and reads it
// back. Window thread.
void DrawingPen_Store(const DrawingPen& pen);
DrawingPen DrawingPen_Current();
