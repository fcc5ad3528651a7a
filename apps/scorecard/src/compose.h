// What the back-test command plugs together (compose.cpp).
#pragma once

// The stop signals: Ctrl-C and SIGTERM call onInterrupt once; a second one
// ends the program at once. Installed once the request is checked, so a stop
// during the preparation also ends through the session.
void ComposeBacktest(void (*onInterrupt)(int));
