/*
 * Keeps the process-wide trading environment, playback and refresh flags that order entry and risk
 * control share, and hands out the order-line queue and the sound player, each built on first use.
 */
#include "trading/trade_env.h"

std::atomic<int> tradeEnv{ENV_NONE};
std::atomic<int> playbackAutoTrade{0};
std::atomic<int> playbackModelMarker{0};
std::atomic<bool> bHighSpeedPlayback{false};
std::atomic<bool> bRefreshTradeList{false};
std::atomic<bool> bRefreshPositionDetail{false};
ChangeMark bRefreshMoneyCurve;
std::atomic<bool> bReloadNoteList{false};
std::atomic<bool> bReloadMoneyCurve{false};

namespace {
// Opening starts out allowed; EnterOrder reads this flag for real orders.
std::atomic<bool> g_canTrade{true};
}  // namespace

void Trade_SetCanTrade(bool allowed) { g_canTrade = allowed; }
bool Trade_GetCanTrade() { return g_canTrade; }

TwoLevelQueue<TradeVar>& Trade_GetOrderLineQueue() {
  static TwoLevelQueue<TradeVar> queue;
  return queue;
}

OrderSoundPlayer& Trade_GetSoundPlayer() {
  static OrderSoundPlayer player;
  return player;
}
