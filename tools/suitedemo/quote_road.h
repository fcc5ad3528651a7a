#pragma once

#include <string>

#include "road_log.h"

// Start the embedded quote service (mosquitto on a loopback port), replay
// the sample week's ticks on it (suitesrv's quote service) and receive them
// through the quote adapter library quotefeed.so, loaded by name as the
// terminal loads it; the bar builder turns them into one-minute bars.
// With a listed strategy the trading road runs on the same quotes: a model
// of `strategy` (parameter values `params`) trades them on simfront's broker
// account; `trading` tells how that went. The outcome's figures are the
// quotes received of each contract; not ok when a step of the quote road
// failed (it says which).
RoadOutcome RunQuoteRoad(const std::string& strategy, const std::string& params, RoadOutcome& trading);
