// The trades a CTP account's connections have delivered in the current
// trading day, by (ExchangeID, TradeID): a trade the front sends again (a
// resend, a replay after a reconnection, a new connection or gateway object
// of the same account) is known and not delivered twice.
//
//   CTPDeliveredTrades trades;
//   trades.BeginDay("9999|u1", "20250516");   // each login: another account or day starts empty
//   if (!trades.Insert("SHFE", "12345")) ...  // a repeat: log it and drop it
//
// One object belongs to one account's flow (`CTPAccountFlow`) and is shared
// by the call-back objects of the account's connections, one after the
// other; its lock makes each call safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

class CTPDeliveredTrades {
 public:
  // The login of `account` (broker and investor) on trading day `tradingDay`:
  // when either differs from the last one, the pairs kept so far are forgotten.
  // Runs on the broker library's thread; no errors.
  void BeginDay(const std::string& account, const std::string& tradingDay);
  // Keep the pair; false when it is kept already (the trade was delivered
  // before). One hash look-up. Runs on the broker library's thread.
  bool Insert(std::string_view exchangeId, std::string_view tradeId);
  // Forget one pair again (a trade refused after it was kept). Runs on the
  // broker library's thread.
  void Erase(std::string_view exchangeId, std::string_view tradeId);
  // How many pairs are kept.
  std::size_t Size() const;

 private:
  static std::string Key(std::string_view exchangeId, std::string_view tradeId);

  mutable std::mutex m_lock;
  std::string m_account;
  std::string m_tradingDay;
  std::unordered_set<std::string> m_pairs;
};
