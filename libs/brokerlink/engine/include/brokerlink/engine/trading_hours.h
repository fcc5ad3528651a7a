// The trading-hours test of the order entry and of the periodic account
// query: periods of the time of day as six-digit texts hhmmss, both ends in,
// compared as texts (so "0930" lies below "093000").
#pragma once

#include <string>
#include <utility>
#include <vector>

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

 private:
  std::vector<Period> m_periods;
};

// The test with the built-in table.
bool Trade_IsTradingTime(const std::string& hhmmss);

}  // namespace brokerlink
