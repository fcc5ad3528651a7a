// Cost per bar of each shipped module: a history of 10k or 100k bars fed
// bar by bar (one new-bar pass each) from a cleared formula object. The
// counter "ns_per_bar" is the mean time of one pass; a module whose cost grows
// with the history shows a larger per_bar at 100k than at 10k.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formula/loader.h"
#include "formula/shipped_modules.h"

namespace {

// The fixed seed gives each module the same bars, so their costs can be compared. Each bar opens
// at the previous close, and high and low are widened from the open/close pair, so low <= open,
// close <= high holds.
std::vector<TickValue> Walk(int count) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> step(-5, 5), wick(0, 4), vol(50, 500);
  std::vector<TickValue> bars(static_cast<size_t>(count));
  double price = 3500;
  for (int i = 0; i < count; ++i) {
    TickValue& b = bars[static_cast<size_t>(i)];
    b.tradeTime = 1709514000.0 + 60.0 * i;
    b.open = price;
    // The sine adds a slow swing of at most 2 either way to the random step; at i = 0 it is 0, so
    // the first close lies within 3495 to 3505.
    b.close = price + step(rng) + 2 * std::sin(i / 25.0);
    b.high = std::max(b.open, b.close) + wick(rng);
    b.low = std::min(b.open, b.close) - wick(rng);
    b.volume = vol(rng);
    price = b.close;
  }
  return bars;
}

double NoIndicator(const char*, int, int) { return std::nan(""); }
Bool NoOrder(const char*, SIGNAL_KIND, int, double, int) { return 1; }
double NoHandle(int, const void*) { return 1; }
double NoQuery(const char*, int, int) { return kNoHostValue; }
const ExternFunTable kTable{NoIndicator, NoOrder, NoHandle, NoQuery};

void RunModule(benchmark::State& state, const formula::ShippedModule& m) {
  const int count = static_cast<int>(state.range(0));
  // Built once and shared by all runs. Its 100000 bars must cover the largest Arg registered
  // below, because the feed loop indexes it without a check.
  static const std::vector<TickValue> all = Walk(100000);
  std::string error;
  std::shared_ptr<formula::FormulaModule> module =
      formula::FormulaModule::Load(std::string(SHIPPED_SUITE_DIR) + "/" + formula::ShippedModulePath(m.className), error);
  if (!module) {
    state.SkipWithError(error.c_str());
    return;
  }
  SysFunction sys;
  sys.SetExternFun(&kTable);
  auto instance = formula::FormulaInstance::Create(module, &sys, error);
  if (!instance) {
    state.SkipWithError(error.c_str());
    return;
  }
  FormulaDataFunClass descriptor;
  descriptor.SetInfo("BENCH", 60, NOW_PRICE, nullptr);
  FormulaDataFunClass* data = instance->Bind(descriptor);
  double ns = 0;
  double passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts from an empty history; reserving here keeps regrowth of KBarData out
    // of the timed loop.
    instance->Clear();
    data->KBarData.clear();
    data->KBarData.reserve(static_cast<size_t>(count));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      data->KBarData.push_back(all[static_cast<size_t>(i)]);
      data->m_IsInsertOneBar = true;
      data->m_tv = all[static_cast<size_t>(i)];
      instance->Execute();
    }
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    passes += count;
  }
  // For example, 10000 bars fed in 5 ms give 500 ns per bar.
  state.counters["ns_per_bar"] = passes > 0 ? ns / passes : 0;
}

// Initialising this constant registers one benchmark per table entry during static initialisation,
// before main runs them.
const int kRegistered = [] {
  for (const formula::ShippedModule& m : formula::kShippedModules) {
    benchmark::RegisterBenchmark(m.className, RunModule, m)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(1);
  }
  return 0;
}();

}  // namespace
