// The replay command's wiring, in one list. The strategy host and the trading
// core run without Trade_Init: only what history playback needs is installed.
#include "compose.h"

#include "platform/process.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "tickreel/handletick.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

void ComposeReplay(CHandleTickClass& engine) {
  // Orders: a strategy's signals (host call-back entry 1) go to order entry.
  Trade_InstallOrderEntry();
  // Broker: the local matcher fills them on the replayed ticks.
  Trade_InstallLocalMatcher();
  // Prices: order entry prices each contract at the replay's last tick of it.
  engine.SetLastTickFun();
}

void ComposeReplayStops(void (*onInterrupt)(int)) {
  // Stops: Ctrl-C or SIGTERM stops the replay; what was replayed is printed.
  plat::InstallStopHandler(onInterrupt, false);
}

void ReplayResetTrading(double capital) {
  TradeSetEnv(ENV_HIS_SIM);
  Trade_ResetPlaybackTrading(capital);
  Modal_InitAllModalForTickreel();
}

void ReleaseReplay() {
  Pm_SetTradeOrderFun(nullptr);
  Trade_SetLocalMatcher(nullptr);
  Trade_SetLastTickFun(nullptr);
}
