// The trading manager: gateway slots, the gateway factory, the books of one
// trading environment.
#include "trading/policy_trade.h"

#include <ctime>

#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "trading/compose.h"
#include "trading/trade_record.h"

namespace {
std::atomic<std::uint64_t> g_rateSerials{0};
}  // namespace

// The references of one run start from the clock in seconds, so they do not
// repeat those of an earlier run.
CPolicyTradeClass::CPolicyTradeClass()
    : m_factory(Trade_DefaultGatewayFactory()),
      m_nextOrderRef(static_cast<std::int32_t>(std::time(nullptr))),
      m_wallClock([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      m_rateSerial(g_rateSerials.fetch_add(1, std::memory_order_relaxed) + 1) {}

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

void CPolicyTradeClass::DelTradeObj() {
  std::array<std::unique_ptr<TradeBaseClass>, kGatewayTypeCount> gone;
  {
    std::lock_guard lock(m_gatewayLock);
    gone.swap(m_tradeObjs);
  }
  m_loginFlag = 0;
}

int CPolicyTradeClass::SendToGateway(TradeCommand& command) {
  command.strExchangeId = Trade_ExchangeOf(command.strCode);
  // The lines this thread gathered are written (after the queued ones), and
  // every order this thread queued for another thread to send has left.
  Log_FlushBatch();
  Log_PassBatchBarrier();
  return HandOver(command);
}

int CPolicyTradeClass::HandOver(TradeCommand& command) {
  TradeBaseClass* gateway = GetTradeObj();
  if (!gateway) {
    Log_Default("Trade_SendCancelCommand", "没有交易通道, 命令未发送 commandType=%d strCode=%s orderRef=%d",
                command.commandType, command.strCode.c_str(), command.orderRef);
    return kGatewayOrderFailed;
  }
  return gateway->SendCommand(command);
}

void CPolicyTradeClass::ClearTradeData(bool keepOrderRefs) {
  {
    std::lock_guard lock(m_positionLock);
    m_positionMap.clear();
    m_frozenCloses.clear();
  }
  if (!keepOrderRefs) {
    std::lock_guard lock(m_orderRefLock);
    m_reversalOrders.clear();
    m_orderNotes.Clear();
  }
  if (!keepOrderRefs) {
    std::lock_guard lock(m_controlLock);
    m_autoCancelled.clear();
  }
  m_entrust.Clear();
  m_qryQueue.Clear();
  Trade_GetTradeRecord().ClearFills();
}

CPolicyTradeClass& Trade_GetPolicyTrade() {
  static CPolicyTradeClass manager;
  return manager;
}

void Trade_SendCancelCommand(TradeCommand command) { Trade_GetPolicyTrade().SendToGateway(command); }

void CPolicyTradeClass::ClearPositions() {
  std::lock_guard lock(m_positionLock);
  m_positionMap.clear();
}

void CPolicyTradeClass::ClearOptionPositions() {
  std::lock_guard lock(m_positionLock);
  m_optionPositionMap.clear();
}

TradeAccountInfo CPolicyTradeClass::GetAccount() const {
  std::lock_guard lock(m_accountLock);
  return m_account;
}

void CPolicyTradeClass::SetAccount(const TradeAccountInfo& account) {
  std::lock_guard lock(m_accountLock);
  m_account = account;
}
