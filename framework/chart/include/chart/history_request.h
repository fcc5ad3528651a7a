// When a chart asks its owner for earlier history ("ADDTIME"): the K-line
// and close-line charts once the user scrolled past the oldest bar, the
// minute chart while its oldest bar lies after the first session shown.
// Each chart keeps its own two trackers (K-line/close-line and minute), so
// charts never reset each other's counts.
//
// The terminal asks again while the oldest bar moves; when it stays the same
// over four requests the fifth paint records the contract as having no more
// history (one entry per contract), and from then on an unchanged oldest bar
// asks nothing. The replay program asks once per contract, oldest bar and
// period.
#pragma once

#include <string>
#include <vector>

#include "chart/chart_variant.h"

class CStockGraph;

struct NoMoreHistory {
  std::string contractCode;
  double firstBarTime = 0;
};

class ChartHistoryRequests {
 public:
  explicit ChartHistoryRequests(ChartVariant variant) : m_variant(variant) {}

  // Whether the chart of `graphType` (0..3), after a paint, asks for earlier
  // history now; updates the trackers. `autoLoad` is the chart's switch for
  // the K-line and close-line charts.
  bool Check(const CStockGraph& graph, int graphType, bool autoLoad);

  const std::vector<NoMoreHistory>& NoMore() const { return m_arryNoMoreHistory; }

 private:
  struct Tracker {
    double lastTime = 0;
    std::string lastCode;
    int tries = 0;
    long long lastPeriod = 0;
    bool asked = false;
  };
  bool CheckTerminal(Tracker& t, double firstTime, const std::string& code);
  static bool CheckOnce(Tracker& t, double firstTime, const std::string& code, long long period);

  ChartVariant m_variant;
  Tracker m_kline;
  Tracker m_minute;
  std::vector<NoMoreHistory> m_arryNoMoreHistory;
};
