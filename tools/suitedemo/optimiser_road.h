#pragma once

#include "road_log.h"

// The optimiser's road: the real paramtuner for the demo user's MaCross over
// the sample week that a suitesrv of its own serves (history beside the quote
// host of the launch argument, the tick server's port written as
// "TickServerPort" into the installation's config/sysset.json for the run and
// the file put back as it was), the user's last inputs (rb2505, 1 分钟,
// 20250303-20250307) in its ParamtunerSetting.json, every step through a drive
// file (mode 0600): the ranges Fast 3:7:2 and Slow 10:30:10 typed into the
// parameter grid, K线优化, 按评分, the best row clicked, the window pictured
// (build/screenshots/demo/optimiser_road.png) and the best row's parameters
// saved through its menu. The outcome's figures are the optimiser's own
// completion line (combinations, those that traded, the best row, its score
// and final equity) and the picture's path; not ok, said why, when a step failed.
RoadOutcome RunOptimiserRoad();
