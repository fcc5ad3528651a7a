// The chart's range computation of every paint: the visible bars and the
// value ranges of a chart with bars, five curves and a strategy's candle and
// stick records, 200 bars visible, as the loaded history grows. The cost
// stays that of the visible bars (compare the 1k and 100k cases).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "chart/stock_graph.h"

namespace {

struct Chart {
  explicit Chart(int loaded) {
    for (int i = 0; i < loaded; ++i) {
      TickValue b;
      b.tradeTime = 1'700'000'000 + 60.0 * i;
      b.open = 4000 + 20 * std::sin(i * 0.01);
      b.close = b.open + 3;
      b.high = b.close + 2;
      b.low = b.open - 2;
      bars.push_back(b);
      for (int c = 0; c < 5; ++c) curves[c].emplace_back(b.tradeTime, b.close + c, 0);
      candles.push_back({b.tradeTime, 255, b.high + 1, b.low - 1, b.open, b.close, false, 1, 0, ""});
      sticks.push_back({b.tradeTime, 255, b.high + 3, b.low - 3, 0, 0, false, 1, 0, ""});
    }
    IndicatorProperty k;
    k.targetStyle = DRAW_K_LINE;
    k.KBarTypeVecPtr = &bars;
    chief.arryTarget_push_back(k);
    for (int c = 0; c < 5; ++c) {
      IndicatorProperty t;
      t.targetStyle = DRAW_CURVE;
      t.CurveTypeVecPtr = &curves[c];
      (c < 3 ? chief : lines).arryTarget_push_back(t);
    }
    lines.numShowRect = 1;
    IndicatorProperty d;
    d.targetStyle = DRAW_IMAGE;
    d.colourBarVecPtr = &candles;
    d.lineDrawVecPtr = &sticks;
    strategy.arryTarget_push_back(d);
    // 200 slots of 11 pixels beside the 30-pixel blank.
    graph.m_rcMain = {0, 0, 30 + 200 * 11, 400};
    graph.m_arrSubRect = {{0, 400, 30 + 200 * 11, 500}};
    graph.m_instr.arryIndicator = {&chief, &lines, &strategy};
  }
  std::vector<TickValue> bars;
  std::vector<CurveType> curves[5];
  std::vector<DrawingRecord> candles;
  std::vector<DrawingRecord> sticks;
  IndicatorInfo chief;
  IndicatorInfo lines;
  IndicatorInfo strategy;
  CStockGraph graph;
};

void BM_VisibleBarsAndRanges(benchmark::State& state) {
  Chart chart(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    chart.graph.CalVisibleBars();
    chart.graph.CalMinMaxPrice(false);
    benchmark::DoNotOptimize(chart.graph.m_arryKbar.data());
  }
  state.counters["visible"] = chart.graph.m_nLastIndex - chart.graph.m_nFirstIndex + 1;
}
BENCHMARK(BM_VisibleBarsAndRanges)->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace
