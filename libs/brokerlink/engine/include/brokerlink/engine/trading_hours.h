// The trading-hours test of the order entry and of the periodic account
// query: periods of the time of day as six-digit texts hhmmss, both ends in,
// compared as texts (so "0930" lies below "093000"). Instead of the periods
// an order may be asked of a service that knows each contract's sessions
// (night sessions and weekends among them): the trading-time rules.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TradingTimeRule;

namespace brokerlink {

class TradingHours {
 public:
  using Period = std::pair<std::string, std::string>;
  // The built-in table: "093000"-"113000" and "130000"-"151500".
  TradingHours();
  explicit TradingHours(std::vector<Period> periods) : m_periods(std::move(periods)) {}
  // True when `hhmmss` lies in one of the periods.
  bool Contains(const std::string& hhmmss) const;
  const std::vector<Period>& Periods() const { return m_periods; }

  // Orders asked of `service` (exchange, code, the time) instead of the
  // periods; the account query keeps the periods.
  using Service = std::function<bool(const std::string& exchange, const std::string& code, std::time_t now)>;
  void UseService(Service service) { m_service = std::move(service); }
  bool UsesService() const { return static_cast<bool>(m_service); }
  // An order of `code` at `now` (its time of day `hhmmss`): the service's
  // answer when one is set, else the periods'.
  bool AllowsOrder(const std::string& exchange, const std::string& code, const std::string& hhmmss,
                   std::time_t now) const;

 private:
  std::vector<Period> m_periods;
  Service m_service;
};

// The test with the built-in table.
bool Trade_IsTradingTime(const std::string& hhmmss);

// True when `now` lies in a session (both ends in) of the contract's rules on
// a trading day around it (a night session belongs to the next trading day,
// Friday's to Monday); false for a contract without a rule.
bool Trade_InContractSession(const std::vector<TradingTimeRule>& rules, const std::string& exchange,
                             const std::string& code, std::time_t now);
// The service over the program's trading-time rules (config/tradingtimerule.json
// of its folder, loaded at the first call).
TradingHours::Service Trade_RulesService();

}  // namespace brokerlink
