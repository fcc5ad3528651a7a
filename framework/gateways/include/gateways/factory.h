// The gateway factory: the one place where the gateway plug-ins are composed.
// The trading core and the programs see the gateways through this header and
// gateways/tradebase.h only; the plug-ins (ctp/, sp/, cloud/) stay inside
// the gateways folder.
#pragma once

#include <memory>

#include "gateways/tradebase.h"
#include "tradeapi/model_notice.h"

// A new gateway of a type (TradeGatewayType); none for a type without a
// gateway in this build.
std::unique_ptr<TradeBaseClass> Gateway_Create(int type);

// The model-notice port over the cloud gateway's strategy-model notice client
// (the process's MqttTradeServer), for Trade_SetModelNoticePort.
ModelNoticePort Gateway_ModelNoticePort();
