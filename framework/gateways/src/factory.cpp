// The gateway factory: every gateway family of this build, by type.
#include "gateways/factory.h"

#include "gateways/cloud/fencang_trader.h"
#include "gateways/cloud/model_notice.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_vendor.h"
#include "gateways/sp/sp_trader.h"

std::unique_ptr<TradeBaseClass> Gateway_Create(int type) {
  switch (type) {
    case GATEWAY_SIM_NEW:
      return std::make_unique<SimNewTrader>();
    case GATEWAY_CTP:
      return std::make_unique<CTPTrader>();
    case GATEWAY_FEN_CANG:
      return std::make_unique<FenCangTrader>();
    case GATEWAY_SP:
      return std::make_unique<SPTrader>();
    case GATEWAY_RONG_HANG:
      return std::make_unique<RongHangTrader>();
    case GATEWAY_JIN_NIU:
      return std::make_unique<JinNiuTrader>();
    default:
      // Any other type has no gateway.
      return nullptr;
  }
}

ModelNoticePort Gateway_ModelNoticePort() {
  ModelNoticePort port;
  port.publishCodeList = [](const std::string& settings, int key) {
    return Trade_GetModelNotice().PublishCodeList(settings, key);
  };
  port.publishOne = [](int key) { return Trade_GetModelNotice().PublishOne(key); };
  return port;
}
