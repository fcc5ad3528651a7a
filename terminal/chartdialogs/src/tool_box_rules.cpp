/*
 * Holds the tool box's rules apart from its widgets: the button table, the placing of the window,
 * the icon paths and the pen. The DrawingPen_With functions take a pen by value and return the
 * changed copy. Nothing reaches the charts' shared default style until DrawingPen_Store writes it
 * there.
 */
#include "chartdialogs/tool_box_rules.h"

#include <algorithm>

#include <charconv>
#include <cstdio>

#include "chart/chart_control.h"
#include "foundation/install.h"

// Entries are in grid order, row by row. Codes do not follow the ids (10402 has 27, 10502 has 26),
// so look them up rather than compute them; -1 marks an empty slot.
const std::array<ToolButtonSpec, kToolBoxRows * kToolBoxColumns> kToolBoxButtons = {{
    {10000, "趋势线", 0},       {10001, "射线", 1},     {10002, "水平线", 2},       {10003, "竖线", 3},
    {10004, "线段", 4},         {10100, "通道线", 5},   {10101, "弧线", 6},         {10102, "矩形", 7},
    {10103, "椭圆", 8},         {10104, "三角形", 9},   {10200, "甘氏线", 10},      {10201, "阻速线", 11},
    {10202, "黄金率", 12},      {10203, "百分比线", 13}, {10204, "波浪尺", 14},      {10300, "周期线", 15},
    {10301, "斐波那契时间序列", 16}, {10302, "统计线", 17}, {10303, "指引线", 18}, {10304, "标注", 19},
    {10400, "平多信号", 24},    {10401, "做空信号", 25}, {10402, "平多做空信号", 27}, {10403, "删除", 20},
    {10404, "", -1},            {10500, "做多信号", 22}, {10501, "平空信号", 23},    {10502, "平空做多信号", 26},
    {10503, "全删", 21},        {10504, "", -1},
}};

std::optional<int> ToolBox_CodeOf(int buttonId) {
  // An empty slot such as 10404 gives the same nullopt as an unknown id.
  for (const ToolButtonSpec& b : kToolBoxButtons)
    if (b.id == buttonId) return b.code < 0 ? std::nullopt : std::optional<int>(b.code);
  return std::nullopt;
}

gdi::POINT ToolBox_PlaceBeside(const gdi::RECT& chart, gdi::SIZE box, const gdi::RECT& screen) {
  int x = 0;
  // Right of the chart first, then left, else overlapping it. With chart 200 to 800 and a box 120
  // wide, a screen ending at 1000 gives x = 800; one from 0 to 900 gives 80.
  if (chart.right + box.cx <= screen.right) {
    x = chart.right;
  } else if (chart.left - box.cx >= screen.left) {
    x = chart.left - box.cx;
  } else {
    x = std::min(chart.left, screen.right - box.cx);
  }
  // The inner max keeps the upper bound from dropping below the lower, which std::clamp does not
  // allow. A box taller than the screen sits at its top.
  const int y = std::clamp(chart.top + 48, screen.top, std::max(screen.top, screen.bottom - box.cy));
  return {std::max(x, screen.left), y};
}

std::string ToolBox_BitmapPath(int row, int column) {
  char name[64];
  // File names count from 1: row 0, column 2 is tool_1_3.bmp.
  std::snprintf(name, sizeof name, "resource/ToolBmp/tool_%d_%d.bmp", row + 1, column + 1);
  std::string dir = File_GetInstallDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

DrawingPen DrawingPen_WithWidth(DrawingPen pen, std::string_view text) {
  int width = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  // The whole text must be a number of at least 1: "3" is taken, while "3px", "0" and "" keep the
  // old width.
  if (ec == std::errc() && end == text.data() + text.size() && width >= 1) pen.width = width;
  return pen;
}

DrawingPen DrawingPen_WithStyle(DrawingPen pen, std::string_view text) {
  // Any text but the dashed one, even an empty one, gives a solid line.
  pen.style = text == "虚线" ? gdi::PS_DOT : gdi::PS_SOLID;
  return pen;
}

void DrawingPen_Store(const DrawingPen& pen) {
  ToolStyle& style = Graph_ControlShared().defaultStyle;
  style.color = pen.color;
  style.width = pen.width;
  style.penStyle = pen.style;
}

DrawingPen DrawingPen_Current() {
  const ToolStyle& style = Graph_ControlShared().defaultStyle;
  return {style.color, style.width, style.penStyle};
}
