// libFuzzer target of the trading-time rule file: any bytes give rules or
// nothing, never a crash; the sessions of each rule's first day are worked
// out without an overflow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "marketdata/tradingtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto rules = TradingTimeRule_Parse(text);
  if (!rules) return 0;
  size_t asked = 0;
  for (const TradingTimeRule& rule : *rules) {
    if (++asked > 8) break;
    SessionTimes times;
    TradingTimeRule_GetDaySessions(*rules, "SHFE", rule.m_strProduct + "2505", rule.m_strFromDate, times);
    for (int weekday = 0; weekday < 7; ++weekday) TradingTimeRule_FindWeekdayGroup(rule, weekday);
  }
  return 0;
}
