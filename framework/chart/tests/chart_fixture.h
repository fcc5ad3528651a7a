// Indicators with results for the chart tests: the series are owned here,
// the chart only points at them (as it points at the strategy host's).
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "chart/chart_style.h"
#include "formula/public.h"

namespace charttest {

// Keeps the process's chart style and puts it back at the end of a test.
class StyleGuard {
 public:
  StyleGuard() : m_saved(Graph_Style()) {}
  ~StyleGuard() { Graph_Style() = m_saved; }
  StyleGuard(const StyleGuard&) = delete;
  StyleGuard& operator=(const StyleGuard&) = delete;

 private:
  ChartStyle m_saved;
};

// A whole-second time inside the trading week the tests use.
inline constexpr double kT0 = 1'700'000'000;

inline TickValue Bar(double time, double open, double high, double low, double close) {
  TickValue b;
  b.tradeTime = time;
  b.open = open;
  b.high = high;
  b.low = low;
  b.close = close;
  return b;
}

// n bars one minute apart from `start`, all at `price`.
inline std::vector<TickValue> FlatBars(int n, double price, double start = kT0) {
  std::vector<TickValue> bars;
  for (int i = 0; i < n; ++i) bars.push_back(Bar(start + 60.0 * i, price, price, price, price));
  return bars;
}

// An indicator instance and the result vectors its targets point at.
struct TestIndicator {
  explicit TestIndicator(unsigned window = 0) { info.numShowRect = window; }
  TestIndicator(const TestIndicator&) = delete;

  IndicatorProperty& AddTarget(DRAW_TYPE style) {
    IndicatorProperty t;
    t.targetStyle = style;
    info.arryTarget_push_back(t);
    return info.arryTarget[info.nArryTargetSize - 1];
  }
  std::vector<TickValue>& AddBars(std::vector<TickValue> v) {
    bars.push_back(std::make_unique<std::vector<TickValue>>(std::move(v)));
    AddTarget(DRAW_K_LINE).KBarTypeVecPtr = bars.back().get();
    return *bars.back();
  }
  std::vector<CurveType>& AddCurve(std::vector<CurveType> v, DRAW_TYPE style = DRAW_CURVE) {
    curves.push_back(std::make_unique<std::vector<CurveType>>(std::move(v)));
    AddTarget(style).CurveTypeVecPtr = curves.back().get();
    return *curves.back();
  }
  // The same, giving the target (to set its colour, line type, shown flag).
  IndicatorProperty& AddCurveTarget(std::vector<CurveType> v) {
    AddCurve(std::move(v));
    return info.arryTarget[info.nArryTargetSize - 1];
  }
  // A drawing target with candle and stick records.
  void AddDrawings(std::vector<DrawingRecord> candleRecords, std::vector<DrawingRecord> stickRecords) {
    candles = std::move(candleRecords);
    sticks = std::move(stickRecords);
    IndicatorProperty& t = AddTarget(DRAW_IMAGE);
    t.colourBarVecPtr = &candles;
    t.lineDrawVecPtr = &sticks;
  }

  IndicatorInfo info;
  std::vector<std::unique_ptr<std::vector<TickValue>>> bars;
  std::vector<std::unique_ptr<std::vector<CurveType>>> curves;
  std::vector<DrawingRecord> candles;
  std::vector<DrawingRecord> sticks;
};

}  // namespace charttest
