// The terminal road of the demo (run last): the terminal dedizirez against the
// local stand-ins, driven through its login as the demo user.
#pragma once

// Starts mosquitto, suitesrv (web, history, tick, static, the quote replay)
// and simfront on free ports with a copy of the sample data that knows the
// demo user, lays out a throw-away installation of the terminal with the demo
// user's strategies and saved model and a gateway login file naming simfront's
// account and the quote broker, and runs `dedizirez -dontupdate --drive
// FILE`: the login, the disclaimer, the chart's first quotes, the model's
// first fill (or 30 s), the main window's picture
// (build/screenshots/demo/terminal.png) and, off screen, the close; on a
// desktop the terminal stays until the user closes it. Prints the login, the
// picture's path, the log-out report suitesrv received, the chart's first
// quote, the real account's login and the model's reload, simfront's orders
// and the model's fills, the markers gone and then simfront's account of the
// demo broker account, asked through a CTP gateway of the demo's own. True
// when all but the orders and fills are there (a reloaded model runs paused
// until the trader starts it).
bool RunTerminalRoad();
