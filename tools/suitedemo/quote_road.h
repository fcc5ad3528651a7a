#pragma once

#include <string>

// Start the embedded quote service (mosquitto on a loopback port), replay
// the sample week's ticks on it (suitesrv's quote service) and receive them
// through the quote adapter library quotefeed.so, loaded by name as the
// terminal loads it; the bar builder turns them into one-minute bars.
// With a listed strategy the trading road runs on the same quotes: a model
// of `strategy` (parameter values `params`) trades them on simfront's broker
// account; `tradingOk` tells how that went. False when a step of the quote
// road failed (it says which).
bool RunQuoteRoad(const std::string& strategy, const std::string& params, bool& tradingOk);
