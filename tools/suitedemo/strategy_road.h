#pragma once

#include <string>

#include "road_log.h"

// The user the demo works as: the strategies it builds are entered in this
// user's indicator list, its models' rows go to this user's trade database.
inline constexpr const char* kDemoUserId = "demo";

// Run the hand-written trading probe over the sample bars and print its
// trades; the outcome's figures are the run's bars and trades.
RoadOutcome RunStrategyRoad();
// Compile the sample strategy script, build it into a module, run it over the
// sample bars, print its trades and enter the module in the demo user's
// indicator list. The listed name ("" when a step failed; it says which);
// `outcome` gets the module's name, bars and trades.
std::string RunScriptRoad(RoadOutcome& outcome);
// Enters a built strategy module in the demo user's indicator list under
// `name` (a self-written strategy: the module in the user's formula folder,
// a row of the user's catalogue, replacing an earlier one of that name).
// False, said why, when a step failed.
bool EnterStrategyInList(const std::string& module, const std::string& name);
