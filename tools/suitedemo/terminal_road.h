// The terminal road of the demo (run last): the terminal dedizirez against the
// local stand-ins, driven through its login as the demo user.
#pragma once

#include "road_log.h"

// Starts mosquitto, suitesrv (web, history, tick, static, user data, client
// address, the quote replay) and simfront on free ports with a copy of the
// sample data that knows the demo user, lays out a throw-away installation of
// the terminal with the demo user's strategies and saved model, the user-data
// servers in its settings and a gateway login file naming simfront's account
// and the quote broker, and runs `dedizirez -dontupdate --drive FILE`: the
// login, the disclaimer, the chart's first quotes and the strip's first
// account; then the quote replay ends (the market holds still) and the drive
// opens 下单板 from the chart's menu and buys 1 lot of rb2505, which simfront
// fills; 委托单 and 成交记录 are shown, the strip takes the account after the
// fill, the main window is pictured (build/screenshots/demo/terminal.png)
// and, off screen, closed; on a desktop the terminal stays until the user
// closes it. Prints the login, the picture's path, the log-out report suitesrv
// received, the chart's first quote, the real account's login and the model's
// reload (paused), simfront's orders, the markers gone, simfront's account of
// the demo broker account and its fill (asked through a CTP gateway of the
// demo's own after the close), and whether the strip's figures equal
// simfront's; the fill and each figure beside simfront's go to `details`
// (build/demo/roads.log). True when all of it is there and equal.
bool RunTerminalRoad(RoadLog& details);
