// What tradetool plugs together for each road (compose.cpp).
#pragma once

#include <cstdint>

struct CloudServerSettings;

// The slice road: the trading core without Trade_Init, the local matcher as
// the broker; ReleaseSlice unsets both again.
void ComposeSlice();
void ReleaseSlice();
// The login road: every gateway of the run from the factory, the cloud
// gateways talking to the given servers on the given steady clock.
void ComposeLogin(const CloudServerSettings& servers, std::int64_t (*steadyClockMs)());
