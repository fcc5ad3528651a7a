// The regions of the strategy preview window: charts, results, the two edge
// bars, the parameter pane and the strategy-data pane, from the client
// rectangle, the bottom pane's height and the right column's width; the split
// of the chart region among its charts; where the busy prompt goes.
#pragma once

#include <vector>

#include "canvas/canvas.h"

struct PreviewLayout {
  static constexpr int kBottomHeight = 240;
  static constexpr int kRightWidth = 220;
  enum Region { kCharts = 0, kResults, kUpDownBar, kParams, kStrategyData, kLrBar, kRegionCount };

  int m_nBottomHeight = kBottomHeight;
  int m_nRightWidth = kRightWidth;
  gdi::RECT m_rc[kRegionCount] = {};

  // The six regions of the client rectangle.
  void Compute(const gdi::RECT& client);
  // The chart region split on its height for `count` charts (1..3); the
  // pixels the integer division leaves go to the last.
  std::vector<gdi::RECT> ChartRects(int count) const;
  // Inside the parameter region: the grid.
  gdi::RECT ParamGridRect() const;
  // Inside the strategy-data region: the time line, the grid, the grid's value width.
  gdi::RECT TimeLineRect() const;
  gdi::RECT InfoGridRect() const;
  int InfoValueWidth() const;
};

// A window larger than the screen opens at the screen's size, same top-left.
gdi::RECT PreviewLayout_FitToScreen(const gdi::RECT& window, int screenWidth, int screenHeight);
// The busy prompt of `width` x `height` centred across the chart region, below
// its middle; `shown` only when the chart region is more than 100 higher and
// 120 wider than the prompt.
struct PreviewCuePlace {
  gdi::RECT rc;
  bool shown = false;
};
PreviewCuePlace PreviewLayout_CuePlace(const gdi::RECT& charts, int width, int height);
