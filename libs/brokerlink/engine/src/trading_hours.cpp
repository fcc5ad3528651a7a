#include "brokerlink/engine/trading_hours.h"

namespace brokerlink {

TradingHours::TradingHours() : m_periods{{"093000", "113000"}, {"130000", "151500"}} {}

bool TradingHours::Contains(const std::string& hhmmss) const {
  // std::string compares byte by byte, a prefix below the longer text.
  for (const Period& period : m_periods) {
    if (!(hhmmss < period.first) && !(hhmmss > period.second)) return true;
  }
  return false;
}

bool Trade_IsTradingTime(const std::string& hhmmss) {
  static const TradingHours kBuiltIn;
  return kBuiltIn.Contains(hhmmss);
}

}  // namespace brokerlink
