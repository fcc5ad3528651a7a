#pragma once

#include "road_log.h"

// The editor's road: the real scriptstudio in a throw-away installation laid
// out as the terminal's, told where the local servers are (suitesrv with the
// sample week's history up to its last day), with user "demo"'s catalogue
// and MaCross's script in the container the editor keeps (the sample script)
// and the preview's last inputs (rb2505, 1 分钟, 2025-03-03 to 03-07,
// 1000000). A drive file (mode 0600) opens MaCross from the launch argument,
// builds it with F5 (compile, then module), opens 预览评估, runs K线回测
// over the sample week, records the window's widgets (the summary grid's rows
// as it shows them), pictures it (build/screenshots/demo/editor.png), exports
// the strategy with its source through the tab's menu and closes the editor
// (on a desktop it stays open until the user closes it). Then `backtest`
// runs the editor's module and the script road's listed MaCross over the same
// week, contract and capital: their tables must be equal. The details: the
// summary rows, the package's entries, both tables; the figures: the
// summary's final equity and trade count, the package's entry count and the
// picture; not ok, said why, when a step failed.
RoadOutcome RunEditorRoad();
