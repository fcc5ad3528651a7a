#pragma once

#include "road_log.h"

// The generator's road through its windows: the real stratforge in a
// throw-away installation laid out from the built suite, logged in as
// "demo" by its launch argument, a suitesrv of its own serving the sample
// week, driven by localsuite's generator drive file (a new strategy
// "均线测试" of two MACD conditions, a no-trade period and a fixed stop, saved
// and compiled, previewed on rb2505 up to 2025-03-07, its settings saved, the
// back-test command starting a stand-in of the evaluation program). Then
// `backtest` runs the built module over the bars the preview computed on.
// The figures: the module built, the preview's bars and trade signals, that
// they are backtest's, the curve's points, the evaluation program started
// for the user and the preview's picture (build/screenshots/demo/
// generator_road.png); not ok, said why, when a part is missing.
RoadOutcome RunGeneratorRoad();
