#pragma once

#include <string>

#include "road_log.h"

// The strategy generator's road: share/gen/macd.json built for the demo user
// as "均线测试" by `stratforge ... --build` (its store laid out as the log-in
// does), then that strategy (by its name in the user's list) back-tested over the sample week as the back-test
// road does, the command's table printed. The outcome's figures are the
// generated funcname and the table's final value, commission and trade count;
// not ok, said why, when a step failed.
RoadOutcome RunGeneratedRoad();
