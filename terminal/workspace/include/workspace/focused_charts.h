// The rules behind the page window's operations on its focused chart panes
// (CQRXWnd::ChangeFocusedGraphCycle ... ResolveLineOrderKind, defined in
// focused_charts.cpp) that need no window: the side a generic draw-line
// close or reverse takes from a position, and the chart type F5 switches to.
// All functions are plain and may run on any thread.
#pragma once

#include <functional>

// Draw-line order kinds of a close (10: 平仓) and a reverse (13: 反手), and
// the sides they become: 11 平多, 12 平空, 14 平多做空, 15 平空做多.
enum LineOrderGenericKind : int { kLineOrderClose = 10, kLineOrderReverse = 13 };

// The kind a generic close or reverse becomes for a position of `longVolume`
// and `shortVolume` lots: the one side held decides; with both, `pickSide`
// is asked (mode 1 for a close, 2 for a reverse) and its answer 1 or 2
// decides, anything else leaves the kind; with none, or any other kind, the
// kind stays.
int LineOrder_ResolveKind(int kind, int longVolume, int shortVolume, const std::function<int(int mode)>& pickSide);

// F5: the minute chart (1) from any chart but the minute chart, which goes
// back to the K-line chart (0).
inline int FocusedCharts_F5Type(int currentType) { return currentType == 1 ? 0 : 1; }
