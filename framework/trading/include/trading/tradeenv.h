// The trading environment of the process: history playback with local
// matching, live quotes with local matching, or the broker account.
#pragma once

#include <atomic>

enum TradeEnvType {
  ENV_HIS_SIM = 0,   // history playback, local matching
  ENV_REAL_SIM = 1,  // live quotes, local simulated matching
  ENV_REAL = 2,      // broker account
  ENV_NONE = 3,      // none chosen yet (start and exit)
};

// The current environment (a TradeEnvType); order entry's TradeSetEnv is the
// one that changes it.
extern std::atomic<int> tradeEnv;
