// The trading manager `CPolicyTradeClass`: the trading core's process-wide
// object. So far it holds the gateways: one slot per gateway type, filled on
// first use by the gateway factory, and the gateway type of the current login.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "gateways/tradebase.h"

// Makes the gateway of a type (none for an unknown type).
using TradeGatewayFactory = std::function<std::unique_ptr<TradeBaseClass>(int type)>;

class CPolicyTradeClass {
 public:
  CPolicyTradeClass();
  ~CPolicyTradeClass();
  CPolicyTradeClass(const CPolicyTradeClass&) = delete;
  CPolicyTradeClass& operator=(const CPolicyTradeClass&) = delete;

  // The gateway of the current gateway type, created on the first call and
  // returned again until the gateways are deleted; none for a type outside
  // 0-5 or one without a gateway in this build.
  TradeBaseClass* GetTradeObj();

  // Gateway type of the current login (TradeGatewayType; CTP until a login chooses).
  int GetTradeType() const { return m_tradeType; }
  void SetTradeType(int type) { m_tradeType = type; }

  // Replace the factory (the default makes the gateways of this build);
  // gateways created before stay in their slots.
  void SetGatewayFactory(TradeGatewayFactory factory);

 private:
  std::atomic<int> m_tradeType{GATEWAY_CTP};
  std::mutex m_gatewayLock;  // the slots and the factory
  TradeGatewayFactory m_factory;
  std::array<std::unique_ptr<TradeBaseClass>, kGatewayTypeCount> m_tradeObjs;
};

// The process-wide trading manager.
CPolicyTradeClass& Trade_GetPolicyTrade();
