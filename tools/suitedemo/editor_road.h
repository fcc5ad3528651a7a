#pragma once

#include "road_log.h"

// The editor's road: the real scriptstudio in a throw-away installation laid
// out as the terminal's, told where a suitesrv of the road's own is (the
// sample week with --today 20250307, history and trade dates on its one data
// port as the editor asks them, the business web site for the contracts' fee
// schedules), with user "demo"'s catalogue as the script road left it, the
// sample script in the container the editor opens and the preview's last
// inputs (rb2505, 1 分钟, 2025-03-03 to 03-07, 1000000). A drive file (mode
// 0600) opens MaCross from the launch argument, builds it with F5, opens
// 预览评估, runs K线回测, records the window's widgets (the summary grid's
// rows as it shows them), pictures it (build/screenshots/demo/editor.png),
// exports the strategy with its source through the tab's menu and closes the
// editor (on a desktop it stays open until the user closes it; off screen it
// runs on a 1920 x 1080 screen). Then `backtest` runs the editor's module and
// the script road's listed MaCross over the same week, contract and capital:
// their tables must be equal. The details: the summary rows, the package's
// entries, the editor's module's table; the figures: the summary's final
// equity and trade count, the package's entry count and the picture; not ok,
// said why (with the end of the editor's log), when a step failed.
RoadOutcome RunEditorRoad();
