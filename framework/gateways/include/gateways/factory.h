// The gateway factory: the one place where the gateway plug-ins are composed.
#pragma once

#include <memory>

#include "gateways/tradebase.h"

// A new gateway of a type (TradeGatewayType); none for a type without a
// gateway in this build.
std::unique_ptr<TradeBaseClass> Gateway_Create(int type);
