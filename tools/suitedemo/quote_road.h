#pragma once

#include <string>

// Start the embedded quote service (mosquitto on a loopback port), replay
// sample ticks on it and receive them through the quote adapter library.
// With a listed strategy the trading road runs on the same quotes: a model
// of `strategy` (parameter values `params`) trades them on simfront's broker
// account; `tradingOk` tells how that went. False when a step of the quote
// road failed (it says which).
bool RunQuoteRoad(const std::string& strategy, const std::string& params, bool& tradingOk);
