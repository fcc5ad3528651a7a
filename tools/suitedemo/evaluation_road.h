#pragma once

#include "road_log.h"

// The evaluation road: the real scorecard for the demo user in a throw-away
// installation of the built suite (the demo user's strategies copied in, the
// business, history and tick servers a suitesrv of its own serving the sample
// week, the last range 20250303-20250307 and 1,000,000 in the user's
// EvaluationConfig.json), every step through a drive file (mode 0600):
// MaCross added twice through 智能加载 and the dialog library's pickers (rb2505,
// 1 分钟 and 5 分钟), the list saved as configuration "双均线", emptied and
// loaded again, K线评测, the window pictured (build/screenshots/demo/
// evaluation_road.png), 保存评测记录, the record browser, 组合优化 on the two
// records, MaCross published to suitesrv. The outcome's figures are what the
// program showed and logged: the strategies listed, the first one's 最终净值
// and 交易次数, the records stored and skipped, the best combination's 综合评分,
// the publication's confirmation and the picture's path; not ok, said why,
// when a step failed.
RoadOutcome RunEvaluationRoad();
