#pragma once

#include "road_log.h"

// The trading API library's market road, through brokerlink-cli alone:
// quotes of rb2505 from simfront's market-data front (the road gives simfront
// its quotes), the demo account's buy at the last ask filled at simfront, the
// position's profit after the next quote beside simfront's own, then a cloud
// account logged in at suitesrv's cloud trade server behind a mosquitto broker
// and its positions read. The outcome's figures: the ticks, the fill, the
// two profits and the cloud login; not ok at the first step that did not come.
RoadOutcome RunApiMarketRoad();
