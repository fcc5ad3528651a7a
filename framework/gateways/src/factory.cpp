// The gateway factory: every gateway family of this build, by type.
#include "gateways/factory.h"

#include "gateways/ctp/ctptrader.h"

std::unique_ptr<TradeBaseClass> Gateway_Create(int type) {
  switch (type) {
    case GATEWAY_CTP:
      return std::make_unique<CTPTrader>();
    default:
      // Types 0 and 2 to 5 join with their gateways; any other type has none.
      return nullptr;
  }
}
