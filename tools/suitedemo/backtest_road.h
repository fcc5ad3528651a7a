#pragma once

#include <string>

#include "road_log.h"

// Back-tests the listed strategy `name` on rb2505 1f over the sample week
// (2025-03-03 to 03-07) with the `backtest` command against a suitesrv of its
// own (--today 20250307: history, trade dates and the fee schedules, so the
// commissions are real) and prints the command's table as it comes, with its
// warnings; the demo computes no figure itself. The outcome's figures are the
// table's final value, commission and trade count; not ok, said why, when a step
// failed.
RoadOutcome RunBacktestRoad(const std::string& name);
