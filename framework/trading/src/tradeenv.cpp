/*
 * Defines the process-wide atomic trading environment, which starts as ENV_NONE.
 */
#include "trading/tradeenv.h"

std::atomic<int> tradeEnv{ENV_NONE};
