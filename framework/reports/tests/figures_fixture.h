// Contracts and trade builders shared by the back-test figure tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/timeutil.h"
#include "reports/contract_facts.h"

namespace figtest {

// "Z": 10 per point, no fees.  "P": 1 per point, no fees.
// "A": 10 per point, 2 per lot to open, 3 per lot to close, tick 1, margin 10 %.
// "F": 10 per point, 8 per lot both ways.
// "T": 5 per point, fees a rate of the turnover (1/4096 to open, 1/2048 to
//      close: exact in binary), tick 0.5, 2 decimals, margin 12.5 %.
inline ContractFactsTable Contracts() {
  ContractFactsTable t;
  t.Add("Z", {10, 0, 1, 0.1}, {});
  t.Add("P", {1, 0, 1, 0.1}, {});
  t.Add("A", {10, 0, 1, 0.1}, {2, 0, 3, 0});
  t.Add("F", {10, 0, 1, 0.1}, {8, 0, 8, 0});
  t.Add("T", {5, 2, 0.5, 0.125}, {0, 1.0 / 4096, 0, 1.0 / 2048});
  return t;
}

inline std::int64_t At(int day, int hour, int minute, int second = 0) {
  return Time_MakeLocal(2025, 3, day, hour, minute, second);
}

inline TradeType Trade(const std::string& code, int kind, double price, int lots, std::int64_t time) {
  TradeType t;
  t.strCode = code;
  t.direction = static_cast<SIGNAL_KIND>(kind);
  t.price = price;
  t.vol = lots;
  t.tradeTime = static_cast<double>(time);
  t.fee = 77;  // the bar index the strategy host leaves here
  return t;
}

// Kinds.
constexpr int kOpenShort = SHORT_BUY;
constexpr int kCloseShort = SHORT_SELL;
constexpr int kOpenLong = LONG_BUY;
constexpr int kCloseLong = LONG_SELL;

}  // namespace figtest
