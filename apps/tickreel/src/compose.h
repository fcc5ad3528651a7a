// What the replay command plugs together (compose.cpp).
#pragma once

class CHandleTickClass;

// The trading core in history playback, before the run is prepared.
void ComposeReplay(CHandleTickClass& engine);
// The stop signals, once the run is prepared: Ctrl-C and SIGTERM call
// onInterrupt, which stops the replay (a stop during the preparation ends the
// program at once).
void ComposeReplayStops(void (*onInterrupt)(int));
// A replay's start in the trading core and the strategy models: history
// simulation, the account reset to `capital` (positions, trades and the money
// curve gone), every model readied for the replay. The window's 开始 and the
// command alike.
void ReplayResetTrading(double capital);
// Everything ComposeReplay installed, unset again (after the run).
void ReleaseReplay();
