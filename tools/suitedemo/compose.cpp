// The demo's wiring, in one list. The trading core's own defaults come with
// Trade_Init (framework/trading/src/compose.cpp); the strategy and back-test
// roads run programs (scriptc, formularun, backtest) and install nothing; the
// quote road loads quotefeed.so by name and gives it its call-backs with
// Hq_Init.
#include "compose.h"

#include <utility>

#include "gateways/factory.h"
#include "strategyhost/modallist.h"
#include "trading/compose.h"
#include "trading/policy_trade.h"

void ComposeTradingRoad(GatewayWatch watch) {
  // Gateways: the build's own, each wrapped by the demo's watch.
  Trade_GetPolicyTrade().SetGatewayFactory([watch = std::move(watch)](int type) -> std::unique_ptr<TradeBaseClass> {
    std::unique_ptr<TradeBaseClass> gateway = Gateway_Create(type);
    if (!gateway) return gateway;
    return watch(std::move(gateway));
  });
  // Models: no business web server runs in the demo, so the first model's
  // notice stays here.
  Modal_SetFirstModelNotice([](int, const std::string&) {});
}

void ReleaseTradingRoad() { Trade_GetPolicyTrade().SetGatewayFactory(Trade_DefaultGatewayFactory()); }
