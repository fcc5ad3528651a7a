// What the run-information panel decides, without a window: where its two
// lists and the splitter go, how a resize moves the splitter, which text a
// cell shows and what a press in a list records.
//
// Rows are lists of three texts (number, time, text); row 0 of a list is its
// header. Plain functions, any thread.
#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"

using RunInfoRow = std::vector<std::string>;

// The three rectangles, in the panel's client coordinates.
struct RunInfoLayout {
  gdi::RECT left;
  gdi::RECT splitter;
  gdi::RECT right;
};

// The left list's starting width for a client area `clientWidth` wide.
int RunInfo_StartLeftWidth(int clientWidth);
// Left list 10, 40 .. L + 10, B − 10; splitter L + 10 .. L + 15; right list
// L + 15 .. W − 10 (L the left width, W the client width, B its bottom).
RunInfoLayout RunInfo_Layout(int leftWidth, int clientWidth, int clientBottom);
// The left width after the client width changed: half the change added,
// truncated toward zero (narrower by 101 moves the splitter 50 left).
int RunInfo_LeftWidthAfterResize(int leftWidth, int oldClientWidth, int newClientWidth);
// The text column's width for a list with that client width: the width less
// 192 when it is wider than 390, else -1 (the column keeps its width).
int RunInfo_TextColumnWidth(int listClientWidth);
// The cell's text: the header's "序号", "时间", "策略信息" in row 0, the
// texts of row r − 1 below; "" beyond the rows or a row's texts.
std::string RunInfo_CellText(const std::vector<RunInfoRow>& rows, int row, int column);
// The clicked-row member after a press: the row of a cell of the left list
// (0 the header) when row and column are both 0 or more, else unchanged.
int RunInfo_ClickedRowAfterPress(int clickedRow, bool inLeftList, int row, int column);
