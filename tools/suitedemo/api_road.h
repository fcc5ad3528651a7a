#pragma once

#include "road_log.h"

// The trading API library's road: brokerlink-cli, a host program of
// libbrokerlink.so, logs the demo broker account in at a simfront of the
// road's own (no quotes, so a buy far below the settlement price rests),
// places 1 lot of rb2505, reads it back among the working orders, cancels it
// by its report number, reads the account and logs out. The program runs as
// a process of its own (the CTP layer keeps one flow per account and
// process, and the trading road has logged the same account in here), its
// commands written to its standard input one at a time as a user types them.
// The outcome's figures: the report number, the cancel as simfront logged it
// and the account line; not ok at the first step that did not come.
RoadOutcome RunApiRoad();
