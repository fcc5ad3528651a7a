// CTPDeliveredTrades: the (ExchangeID, TradeID) pairs of the trading day.
#include "gateways/ctp/ctp_delivered_trades.h"

std::string CTPDeliveredTrades::Key(std::string_view exchangeId, std::string_view tradeId) {
  std::string key;
  key.reserve(exchangeId.size() + 1 + tradeId.size());
  key.append(exchangeId).append(1, '|').append(tradeId);
  return key;
}

void CTPDeliveredTrades::BeginDay(const std::string& account, const std::string& tradingDay) {
  std::lock_guard lock(m_lock);
  if (account == m_account && tradingDay == m_tradingDay) return;
  m_account = account;
  m_tradingDay = tradingDay;
  m_pairs.clear();
}

bool CTPDeliveredTrades::Insert(std::string_view exchangeId, std::string_view tradeId) {
  std::string key = Key(exchangeId, tradeId);
  std::lock_guard lock(m_lock);
  return m_pairs.insert(std::move(key)).second;
}

void CTPDeliveredTrades::Erase(std::string_view exchangeId, std::string_view tradeId) {
  const std::string key = Key(exchangeId, tradeId);
  std::lock_guard lock(m_lock);
  m_pairs.erase(key);
}

std::size_t CTPDeliveredTrades::Size() const {
  std::lock_guard lock(m_lock);
  return m_pairs.size();
}
