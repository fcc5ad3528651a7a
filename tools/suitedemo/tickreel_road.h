#pragma once

#include <string>

#include "road_log.h"

// The replay window's road: the real tickreel for user "demo" in a throw-away
// installation (mdgen's contract files, the installation's resources, the
// demo user's strategy list as the script road left it, copied; nothing of
// the installation's own user files is written) against a suitesrv of its
// own serving the sample week (--today 20250307, the ticks on the history
// port, which config/sysset.json names). The demo user's page there holds an
// rb2505 one-minute K-line pane with the listed strategy `name` on it,
// High_Policy_Cfg.json its record and Tickreel_Cfg.json the sample week at
// speed 100, so the strategy comes back as the replay's model. Every step
// goes through a drive file (mode 0600): 开始, the end awaited, 资金信息 and
// 成交记录 read from the drive's layout files, the window pictured
// (build/screenshots/demo/tickreel_road.png), closed. The figures are checked
// against the trading core's own run: the `replay` command over the same
// week with the same strategy, whose every fill (side, price, lots, fee) and
// 资金信息 line the window's must equal; not ok, said why, when a part is
// missing or a figure differs.
RoadOutcome RunReplayWindowRoad(const std::string& name);
