#pragma once

#include "road_log.h"

// The copy-trading road: the real mirrordesk for user "demo" in a throw-away
// installation on the local servers (mosquitto, suitesrv with the sample
// data, simfront with the demo broker account as the main account and a
// followed account "demof1" beside it, its password made for the run), every
// step through a drive file (mode 0600): 启动跟单 logs the main account in,
// 添加用户 adds the followed account (as a new account starts: 反跟, one lot),
// 全启动 runs it. With the market held still, the followed account buys one
// lot rb2505 from its own software at simfront (its control port); the fill
// shows in 跟单账号成交纪录, the follow order in 跟单纪录, the window is
// pictured (build/screenshots/demo/copytrade_road.png). The figures: the
// followed fills the program took (its log), the follow orders simfront
// received from the main account (its request log) and the main account's
// fills at simfront (asked through a gateway), and the picture; not ok, said
// why, when one is missing.
RoadOutcome RunCopyTradingRoad();
