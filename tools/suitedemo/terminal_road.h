// The terminal road of the demo (run last): the terminal dedizirez against the
// local stand-ins, driven through its login as the demo user.
#pragma once

// Starts mosquitto and suitesrv (web, history, tick, static) on free ports
// with a copy of the sample data that knows the demo user, lays out a
// throw-away installation of the terminal, and runs `dedizirez -dontupdate
// --drive FILE`: the login, the disclaimer, the main window's picture
// (build/screenshots/demo/terminal.png) and, off screen, the close; on a
// desktop the terminal stays until the user closes it. Prints the login, the
// picture's path, the log-out report suitesrv received and the markers gone.
// True when all of them are there.
bool RunTerminalRoad();
