// What the optimise command plugs together (compose.cpp).
#pragma once

// The stop signals: Ctrl-C and SIGTERM call onInterrupt (every time); the run
// stops at the next combination and the results so far are written.
void ComposeOptimise(void (*onInterrupt)(int));
