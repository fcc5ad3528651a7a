// The trading manager: gateway slots, the gateway factory, order references.
#include "trading/policytrade.h"

#include "gateways/factory.h"

CPolicyTradeClass::CPolicyTradeClass() : m_factory(Gateway_Create) {}

CPolicyTradeClass::~CPolicyTradeClass() = default;

TradeBaseClass* CPolicyTradeClass::GetTradeObj() {
  // Read once, so the range check and the index below use the same value.
  const int type = m_tradeType;
  if (type < 0 || type >= kGatewayTypeCount) return nullptr;
  std::lock_guard lock(m_gatewayLock);
  auto& slot = m_tradeObjs[static_cast<std::size_t>(type)];
  // A gateway is built on first request and kept. If the factory yields nothing, the caller gets
  // null and the next call tries again.
  if (!slot && m_factory) slot = m_factory(type);
  return slot.get();
}

// Affects only slots still empty; gateways already built stay.
void CPolicyTradeClass::SetGatewayFactory(TradeGatewayFactory factory) {
  std::lock_guard lock(m_gatewayLock);
  m_factory = std::move(factory);
}

// The order-to-policy map is not cleared, so earlier references still resolve after an environment
// switch.
void CPolicyTradeClass::ClearTradeData() {
  {
    std::lock_guard lock(m_positionLock);
    m_positionMap.clear();
  }
  m_entrust.Clear();
  m_qryQueue.Clear();
}

std::int32_t CPolicyTradeClass::GetOrderPolicyId(std::int32_t orderRef) const {
  std::lock_guard lock(m_orderRefLock);
  const auto it = m_orderPolicyIds.find(orderRef);
  // An unknown reference gives 0, the same as a stored 0.
  return it == m_orderPolicyIds.end() ? 0 : it->second;
}

void CPolicyTradeClass::SetOrderPolicyId(std::int32_t orderRef, std::int32_t policyId) {
  std::lock_guard lock(m_orderRefLock);
  m_orderPolicyIds[orderRef] = policyId;
}

CPolicyTradeClass& Trade_GetPolicyTrade() {
  static CPolicyTradeClass manager;
  return manager;
}
