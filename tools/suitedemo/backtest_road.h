#pragma once

#include <string>

// Back-tests the listed strategy `name` over the sample week with the
// `backtest` command against a suitesrv of its own and prints the command's
// table. False, said why, when a step failed.
bool RunBacktestRoad(const std::string& name);
