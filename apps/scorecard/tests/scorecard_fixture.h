// Two small strategies on one contract with round fees, for the result tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "reports/contract_facts.h"
#include "scorecard/evaluationresults.h"

namespace scorecardtest {

inline double At(const char* text) { return static_cast<double>(Time_StringToTime(text, 0)); }

inline TradeType Fill(SIGNAL_KIND kind, double price, int lots, const char* time) {
  TradeType t;
  t.strCode = "rb2505";
  t.direction = kind;
  t.price = price;
  t.vol = lots;
  t.tradeTime = At(time);
  return t;
}

// 10 yuan a point, whole-yuan prices, tick 1, margin 10 %; 2 yuan a lot to
// open, 3 to close.
inline ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("rb2505", {10, 0, 1, 0.1}, {2, 0, 3, 0});
  return facts;
}

inline EvaluationSettings Settings() {
  EvaluationSettings s;
  s.capital = 100000;
  s.start = Time_StringToTime("2025-03-03 00:00:00", 0);
  s.end = Time_StringToTime("2025-03-07 00:00:00", 0);
  s.runStartTime = "2025-03-10 08:00:00";
  return s;
}

// A: +10 points on 1 lot (net 95), then -10 points on 2 lots short (net -210).
inline EvaluationStrategy StrategyA() {
  return {"A", "rb2505", 1, 60,
          {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"), Fill(LONG_SELL, 3510, 1, "2025-03-03 10:00:00"),
           Fill(SHORT_BUY, 3520, 2, "2025-03-04 09:30:00"), Fill(SHORT_SELL, 3530, 2, "2025-03-04 10:00:00")}};
}

// B: +50 points closing at A's second close time (net 495), then -9 (net -95).
inline EvaluationStrategy StrategyB() {
  return {"B", "rb2505", 5, 60,
          {Fill(LONG_BUY, 3000, 1, "2025-03-04 09:00:00"), Fill(LONG_SELL, 3050, 1, "2025-03-04 10:00:00"),
           Fill(LONG_BUY, 3050, 1, "2025-03-05 09:00:00"), Fill(LONG_SELL, 3041, 1, "2025-03-05 10:00:00")}};
}

}  // namespace scorecardtest
