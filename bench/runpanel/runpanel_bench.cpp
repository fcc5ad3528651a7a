// The run panel's 2-second refresh over one strategy's 10,000 fills:
//   BM_Refresh/1  the fill count moved: the fills taken, the profit curve,
//                 the running profit and the 10,000 grid rows built again
//   BM_Refresh/0  the count stayed: the fills taken, nothing recomputed
//   BM_PlainCopy  the plain baseline: the fills copied (what every refresh
//                 does at least) and the rows' texts formatted in one loop
// Read the times (ms) beside the baseline's; the target is a refresh of at
// most 16 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panels/run_panel_model.h"

namespace {

constexpr int kFills = 10000;

std::vector<TradeFillRecord> Fills(int count) {
  std::vector<TradeFillRecord> fills;
  for (int i = count - 1; i >= 0; --i) {  // newest first
    TradeFillRecord r;
    r.strCode = "rb2505";
    r.strCodeCh = "螺纹钢2505";
    r.nDirection = i % 2 == 0 ? 3 : 4;
    r.strDirect = i % 2 == 0 ? "开多" : "平多";
    r.dTradePrice = 3500 + i % 37;
    r.price = std::to_string(r.dTradePrice);
    r.nTradedVol = 1;
    r.realTradedVol = "1";
    r.dCommision = "1.75";
    r.dTradeTime = 1740963600 + 60.0 * i;
    r.strTime = "2025-03-03 09:00:00";
    r.strReportNo = "R" + std::to_string(i);
    r.strTradeNo = "T" + std::to_string(i);
    fills.push_back(std::move(r));
  }
  return fills;
}

void BM_Refresh(benchmark::State& state) {
  const bool changed = state.range(0) != 0;
  const std::vector<TradeFillRecord> a = Fills(kFills), b = Fills(kFills + 1);
  RunPanelModel model([](const std::string&, double p) { return p * 10; }, [](const std::string&) { return 2; });
  model.RefreshTradeList(RunPanelModel::kTradeList, a);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    std::vector<TradeFillRecord> taken = changed && flip ? b : a;  // the store's copy
    benchmark::DoNotOptimize(model.RefreshTradeList(RunPanelModel::kTradeList, std::move(taken)));
  }
  state.counters["rebuilds"] = model.Rebuilds();
}
BENCHMARK(BM_Refresh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  const std::vector<TradeFillRecord> a = Fills(kFills);
  for (auto _ : state) {
    std::vector<TradeFillRecord> taken = a;
    std::vector<std::string> texts;
    texts.reserve(taken.size());
    char buf[32];
    for (const TradeFillRecord& f : taken) {
      std::snprintf(buf, sizeof buf, "%.2f", f.dTradePrice);
      texts.emplace_back(buf);
    }
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
