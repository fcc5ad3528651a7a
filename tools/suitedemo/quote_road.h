#pragma once

// Start the embedded quote service (mosquitto on a loopback port), replay
// sample ticks on it and receive them through the quote adapter library.
// False when a step failed (it says which).
bool RunQuoteRoad();
