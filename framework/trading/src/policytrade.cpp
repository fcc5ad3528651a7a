// The trading manager: gateway slots and the gateway factory.
#include "trading/policytrade.h"

#include "gateways/factory.h"

CPolicyTradeClass::CPolicyTradeClass() : m_factory(Gateway_Create) {}

CPolicyTradeClass::~CPolicyTradeClass() = default;

TradeBaseClass* CPolicyTradeClass::GetTradeObj() {
  const int type = m_tradeType;
  if (type < 0 || type >= kGatewayTypeCount) return nullptr;
  std::lock_guard lock(m_gatewayLock);
  auto& slot = m_tradeObjs[static_cast<std::size_t>(type)];
  if (!slot && m_factory) slot = m_factory(type);
  return slot.get();
}

void CPolicyTradeClass::SetGatewayFactory(TradeGatewayFactory factory) {
  std::lock_guard lock(m_gatewayLock);
  m_factory = std::move(factory);
}

CPolicyTradeClass& Trade_GetPolicyTrade() {
  static CPolicyTradeClass manager;
  return manager;
}
