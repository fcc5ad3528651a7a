// What the back-test command plugs together (compose.cpp).
#pragma once

#include "foundation/http.h"

// The stop signals: Ctrl-C and SIGTERM call onInterrupt once; a second one
// ends the program at once. Installed once the request is checked, so a stop
// during the preparation also ends through the session.
void ComposeBacktest(void (*onInterrupt)(int));

// The run's memory of the data servers that refused or could not be found,
// installed for every request while it lives: such a server is tried once per
// run, later requests to it fail at once (no connection, no pause). main makes
// one before the session opens the servers.
struct BacktestServerMemory {
  HttpRefusedServers refused;
  HttpRefusalScope installed{refused};
};
