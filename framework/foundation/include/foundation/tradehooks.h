// What the foundation asks of the trading core, which sits above it: the
// trading environment and the brand's short name. The trading core installs
// its answers when it starts; until then the environment is 0 (none) and the
// brand name empty. Any thread may ask.
#pragma once

#include <functional>
#include <string>

// The trading environment in which the run status restricts orders.
inline constexpr int kTradeEnvReal = 2;

void Foundation_SetTradeEnvSource(std::function<int()> source);
void Foundation_SetBrandShortNameSource(std::function<std::string()> source);

// The trading environment (kTradeEnvReal: real accounts).
int Foundation_GetTradeEnv();
// The brand short name of the branding data ("strJianCheng").
std::string Foundation_GetBrandShortName();
