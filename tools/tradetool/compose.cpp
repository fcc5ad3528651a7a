// tradetool's wiring, one function a road. The login road starts the broker
// road with Trade_StartRealTrade and needs only its gateways chosen here; the
// slice road runs the strategy host and the local matcher as history
// playback and the local simulated account do.
#include "compose.h"

#include <memory>

#include "gateways/cloud/simnew_trader.h"
#include "gateways/factory.h"
#include "strategyhost/host.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_sim.h"

void ComposeSlice() {
  // Orders: the strategy's signals (host call-back entry 1) go to order entry.
  Trade_InstallOrderEntry();
  // Broker: the local matcher fills them on the file's ticks.
  Trade_InstallLocalMatcher();
}

void ReleaseSlice() {
  Pm_SetTradeOrderFun(nullptr);
  Trade_SetLocalMatcher(nullptr);
}

void ComposeLogin(const CloudServerSettings& servers, std::int64_t (*steadyClockMs)()) {
  // Gateways: the build's factory; a cloud gateway gets the run's servers and
  // its clock (the road moves the clock on to send a keep-alive at once).
  Trade_GetPolicyTrade().SetGatewayFactory([servers, steadyClockMs](int type) {
    std::unique_ptr<TradeBaseClass> gateway = Gateway_Create(type);
    if (auto* cloud = dynamic_cast<SimNewTrader*>(gateway.get())) {
      cloud->SetServerSettings(servers);
      cloud->SetSteadyClock(steadyClockMs);
    }
    return gateway;
  });
}
