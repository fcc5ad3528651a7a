/*
 * Decides whether a chart should request earlier bars now, without repeating a fruitless request
 * forever. Check picks the k-line or minute tracker by graph type and tests the need, then hands
 * over to CheckOnce for the Replay variant or CheckTerminal otherwise. Each tracker remembers its
 * last request, while both share the list of exhausted contracts. A true result is already
 * recorded as a request.
 */
#include "chart/history_request.h"

#include <cmath>

#include "chart/stock_graph.h"

namespace {

constexpr int kMostBars = 100000;     // a chart this long never asks
constexpr int kTriesBeforeGivingUp = 3;
constexpr double kOneDay = 86400;

}  // namespace

bool ChartHistoryRequests::Check(const CStockGraph& g, int graphType, bool autoLoad) {
  const double T = g.m_dFirstBarTime;
  const std::string& C = g.m_instr.contractCode;
  if (graphType == 0 || graphType == 2) {
    const bool need = autoLoad && g.m_nFirstIndex < 0 && g.m_nBarCount < kMostBars;
    if (!need) {
      m_kline.tries = 0;
      return false;
    }
    if (m_variant == ChartVariant::Replay) {
      if (C.empty()) return false;
      return CheckOnce(m_kline, T, C, static_cast<long long>(g.m_nCycleValue) * g.m_nCycleUnit);
    }
    return CheckTerminal(m_kline, T, C);
  }
  if (graphType == 1) {
    // A first bar time of about zero also counts as a need, whatever the segment start is.
    const bool need = T > g.GetFirstMinuteSegStart() || std::fabs(T) < 0.1;
    if (!need) {
      m_minute.tries = 0;
      return false;
    }
    if (m_variant == ChartVariant::Replay) return CheckOnce(m_minute, T, C, 0);
    return CheckTerminal(m_minute, T, C);
  }
  return false;
}

bool ChartHistoryRequests::CheckTerminal(Tracker& t, double T, const std::string& C) {
  if (std::fabs(t.lastTime - T) < 1 && t.lastCode == C) {
    // The last request brought no earlier bar.
    for (const NoMoreHistory& e : m_arryNoMoreHistory) {
      // An entry at 1000000 blocks repeats for first bars up to 1086400.
      if (e.contractCode == C && e.firstBarTime + kOneDay >= t.lastTime) return false;
    }
    // With tries at zero, the first request and three repeats return true; the fourth repeat
    // records the contract and returns false.
    if (t.tries >= kTriesBeforeGivingUp) {
      bool found = false;
      for (NoMoreHistory& e : m_arryNoMoreHistory) {
        if (e.contractCode == C) {
          e.firstBarTime = t.lastTime;
          found = true;
        }
      }
      if (!found) m_arryNoMoreHistory.push_back({C, t.lastTime});
      t.tries = 0;
      return false;
    }
    ++t.tries;
  }
  t.lastTime = T;
  t.lastCode = C;
  return true;
}

bool ChartHistoryRequests::CheckOnce(Tracker& t, double T, const std::string& C, long long period) {
  if (t.asked && t.lastCode == C && std::fabs(t.lastTime - T) < 1 && t.lastPeriod == period) return false;
  t.asked = true;
  t.lastCode = C;
  t.lastTime = T;
  t.lastPeriod = period;
  return true;
}
