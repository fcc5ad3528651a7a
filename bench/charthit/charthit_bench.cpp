// The hit tests of one mouse move: splitter, indicator curves, signal
// arrows, one-, two- and three-point items, over a K-line chart with 500
// drawn items, 100 signals and 10 indicators, the items laid out by one
// paint first. The cursor sweeps the chart; every test runs on each move
// (the mouse handling stops at the first hit, so this is the upper bound).
// Target: at most 50 us a move, with no allocation ("allocs" must be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "chart/stock_graph.h"
#include "canvas/recording_canvas.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Every allocation of the process is counted (this program only). GCC takes
// the malloc and free inside the replaced operators for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kBars = 2000;
constexpr int kVisible = 200;

struct Chart {
  Chart() {
    for (int i = 0; i < kBars; ++i) {
      TickValue b;
      b.tradeTime = 1'700'000'000 + 60.0 * i;
      b.open = 4000 + 40 * std::sin(i * 0.05);
      b.close = b.open + 3;
      b.high = b.close + 2;
      b.low = b.open - 2;
      bars.push_back(b);
    }
    IndicatorProperty k;
    k.targetStyle = DRAW_K_LINE;
    k.KBarTypeVecPtr = &bars;
    chief.arryTarget_push_back(k);
    graph.m_instr.arryIndicator.push_back(&chief);
    // Ten indicators of one curve each: six over the bars, four in the sub-window.
    for (int n = 0; n < 10; ++n) {
      for (int i = 0; i < kBars; ++i) {
        curves[n].emplace_back(bars[i].tradeTime, n < 6 ? bars[i].close + 5 * n : std::sin(i * 0.1 + n), 0);
      }
      IndicatorProperty t;
      t.targetStyle = DRAW_CURVE;
      t.CurveTypeVecPtr = &curves[n];
      indicators[n].arryTarget_push_back(t);
      indicators[n].numShowRect = n < 6 ? 0 : 1;
      graph.m_instr.arryIndicator.push_back(&indicators[n]);
    }
    graph.m_instr.arryIndicator.push_back(&chief);  // the bars' series is the last K-line target
    graph.m_rcGraph = {0, 0, 30 + kVisible * 6, 600};
    graph.m_rcMain = {0, 0, 30 + kVisible * 6, 450};
    graph.m_arrSubRect = {{0, 450, 30 + kVisible * 6, 600}};
    graph.m_dBarSpace = 6;
    graph.m_nRightBlank = 30;
    graph.m_nLastIndex = kBars - 1;
    graph.m_nFirstIndex = kBars - kVisible;
    graph.m_nBarCount = kBars;
    graph.m_arryKbar = {ChartValueRange{4080, 3920}, ChartValueRange{1.2, -1.2}};
    graph.m_dFirstBarTime = bars.front().tradeTime;

    // Items spread over the visible bars and prices.
    std::srand(7);
    const auto point = [&] {
      const int bar = kBars - kVisible + std::rand() % kVisible;
      return ToolPoint{bars[bar].tradeTime, 3930.0 + std::rand() % 140};
    };
    for (int n = 0; n < 100; ++n) {
      ToolSignalItem s;
      const ToolPoint p = point();
      s.time = p.time;
      s.price = p.price;
      s.kind = 100 + n % 6;
      set.arrySignal.push_back(s);
    }
    for (int n = 0; n < 150; ++n) {
      ToolPointItem item;
      item.anchor = point();
      item.kind = n % 3;
      item.text = "label";
      set.arryPoint.push_back(item);
    }
    for (int n = 0; n < 250; ++n) {
      ToolTwoPointItem item;
      item.points = {point(), point()};
      item.kind = 3 + n % 12;  // segments first among them, no unbounded line
      set.arryLine.push_back(item);
    }
    for (int n = 0; n < 100; ++n) {
      ToolThreePointItem item;
      item.points = {point(), point(), point()};
      item.kind = n % 3;
      set.arryTra.push_back(item);
    }
    graph.m_pToolData = &set;
    gdi::NullCanvas dc;
    graph.DrawToolItems(dc);
  }
  std::vector<TickValue> bars;
  std::vector<CurveType> curves[10];
  IndicatorInfo chief;
  IndicatorInfo indicators[10];
  ToolDataSet set;
  CStockGraph graph;
};

void BM_HitTestsOfOneMouseMove(benchmark::State& state) {
  Chart chart;
  CStockGraph& g = chart.graph;
  // A sweep of cursor points over the chart.
  std::vector<gdi::POINT> moves;
  for (int n = 0; n < 257; ++n) moves.push_back({(n * 37) % g.m_rcGraph.right, (n * 53) % g.m_rcGraph.bottom});
  std::size_t next = 0;
  long long hits = 0;
  const long long before = g_allocations.load();
  for (auto _ : state) {
    const gdi::POINT p = moves[next];
    next = next + 1 == moves.size() ? 0 : next + 1;
    g.m_ptCursor = p;
    hits += g.HitSplitter(p.x, p.y);
    hits += g.HitIndicatorCurve(p.x, p.y);
    hits += g.HitArrowMark(p.x, p.y);
    hits += g.HitOnePointTool(p.x, p.y);
    hits += g.HitTwoPointTool(p.x, p.y);
    hits += g.HitTestThreePointTools(p.x, p.y);
  }
  const long long allocations = g_allocations.load() - before;
  benchmark::DoNotOptimize(hits);
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["hits/move"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
  if (allocations != 0) state.SkipWithError("the hit tests allocated");
}
BENCHMARK(BM_HitTestsOfOneMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
