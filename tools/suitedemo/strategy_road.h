// The strategy road of the demo.
#pragma once

// Run the shipped trading probe over the sample bars and print its trades.
void RunStrategyRoad();
