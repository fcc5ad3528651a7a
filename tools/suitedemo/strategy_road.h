#pragma once

// Run the hand-written trading probe over the sample bars and print its trades.
void RunStrategyRoad();
// Compile the sample strategy script, build it into a module, run it over the
// sample bars and print its trades. False when a step failed (it says which).
bool RunScriptRoad();
