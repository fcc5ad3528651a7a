/*
 * Decides whether an order may go at a given moment. A set service answers from the session rules
 * of the exchange and contract; without one, fixed periods of the day are compared as text.
 * Trade_RulesService makes such a service, while Trade_IsTradingTime uses the fixed periods alone.
 */
#include "brokerlink/engine/trading_hours.h"

#include <cstdio>

#include "marketdata/tradingtime.h"

namespace brokerlink {

TradingHours::TradingHours() : m_periods{{"093000", "113000"}, {"130000", "151500"}} {}

bool TradingHours::Contains(const std::string& hhmmss) const {
  // std::string compares byte by byte, a prefix below the longer text.
  for (const Period& period : m_periods) {
    // Both ends count: "113000" is inside the first period and "113001" is not. The short "0930"
    // sorts below "093000" and falls outside.
    if (!(hhmmss < period.first) && !(hhmmss > period.second)) return true;
  }
  return false;
}

bool TradingHours::AllowsOrder(const std::string& exchange, const std::string& code, const std::string& hhmmss,
                               std::time_t now) const {
  return m_service ? m_service(exchange, code, now) : Contains(hhmmss);
}

bool Trade_InContractSession(const std::vector<TradingTimeRule>& rules, const std::string& exchange,
                             const std::string& code, std::time_t now) {
  // The trading day of a moment lies at most three days after it (Friday
  // night) and never before the day itself.
  for (int day = 0; day <= 3; ++day) {
    // Only the date looked up moves forward; the sessions are still tested against now itself.
    const std::time_t at = now + static_cast<std::time_t>(day) * 86400;
    std::tm tm{};
    localtime_r(&at, &tm);
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    SessionTimes sessions;
    TradingTimeRule_GetDaySessions(rules, exchange, code, date, sessions);
    for (const auto& [start, end] : sessions) {
      if (now >= start && now <= end) return true;
    }
  }
  return false;
}

TradingHours::Service Trade_RulesService() {
  TradingTimeRule_Init();
  return [](const std::string& exchange, const std::string& code, std::time_t now) {
    // Asked for on each call, so the service keeps no rules of its own; a null result refuses the
    // order.
    const auto rules = TradingTimeRule_Rules();
    return rules && Trade_InContractSession(*rules, exchange, code, now);
  };
}

bool Trade_IsTradingTime(const std::string& hhmmss) {
  static const TradingHours kBuiltIn;
  return kBuiltIn.Contains(hhmmss);
}

}  // namespace brokerlink
