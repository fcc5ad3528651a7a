// The account questions of the message thread (see trading/account_schedule.h)
// and the trading manager's side of them.
#include "trading/account_schedule.h"

#include "trading/policy_trade.h"

TradeAccountSchedule::Reason TradeAccountSchedule::Pass(std::int64_t nowMs, bool loggedIn,
                                                        const std::function<bool()>& inTradingHours,
                                                        const std::function<bool()>& holdsOpen) {
  if (m_sessionTickMs < 0) m_sessionTickMs = m_openFromMs = nowMs;
  bool sessionDue = false;
  if (nowMs - m_sessionTickMs > kSessionIntervalMs) {
    sessionDue = loggedIn && inTradingHours && inTradingHours();
    m_sessionTickMs = nowMs;
  }
  if (!loggedIn) return Reason::kNone;
  if (m_lastAskMs >= 0 && nowMs - m_lastAskMs < kLeastGapMs) return Reason::kNone;
  Reason reason = Reason::kNone;
  if (m_changed.exchange(false)) {
    reason = Reason::kChange;
  } else if (sessionDue) {
    reason = Reason::kSession;
  } else if (nowMs - m_openFromMs >= kOpenIntervalMs) {
    if (holdsOpen && holdsOpen())
      reason = Reason::kOpen;
    else
      m_openFromMs = nowMs;  // looked again 5 s later
  }
  if (reason != Reason::kNone) m_lastAskMs = m_openFromMs = nowMs;
  return reason;
}

void TradeAccountSchedule::Reset() {
  m_changed = false;
  m_sessionTickMs = m_openFromMs = m_lastAskMs = -1;
}

bool CPolicyTradeClass::HoldsPositionOrOrder() const {
  if (!m_entrust.IsEmpty()) return true;
  std::lock_guard lock(m_positionLock);
  for (const PositionMap* book : {&m_positionMap, &m_optionPositionMap})
    for (const auto& [code, lines] : *book)
      for (const PositionData& line : lines)
        if (line.vol > 0) return true;
  return false;
}

void CPolicyTradeClass::PushAccountQuery(bool urgent) {
  TradeCommand command;
  command.commandType = COMMAND_QRY_ACCOUNT;
  const auto same = [](const TradeCommand& queued, const TradeCommand&) {
    return queued.commandType == COMMAND_QRY_ACCOUNT;
  };
  if (urgent)
    m_qryQueue.PushUrgentUnless(std::move(command), same);
  else
    m_qryQueue.PushUnless(std::move(command), same);
}
