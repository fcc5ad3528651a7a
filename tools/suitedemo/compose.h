// What the demo plugs together (compose.cpp).
#pragma once

#include <functional>
#include <memory>

class TradeBaseClass;

// Wraps each gateway the trading manager makes (the demo watches them).
using GatewayWatch = std::function<std::unique_ptr<TradeBaseClass>(std::unique_ptr<TradeBaseClass>)>;

// The trading road, once the trading core has started (Trade_Init composes
// the core's defaults): the gateways watched, the first model's notice kept.
void ComposeTradingRoad(GatewayWatch watch);
// The trading manager's own gateways again (after Trade_Exit).
void ReleaseTradingRoad();
