// Cost per bar of the indicator function classes: the plain variants rescan
// their window on every bar, the running (FC) variants update a running
// result, so both cost the same per bar whatever the number of bars.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "common.h"
#include "standardFun.h"
#include "userformula.h"

namespace {

class Owner : public FormulaTemplate {
 public:
  void SetFormulaName() override {}
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  void SetFormlaVar(Numeric) override {}
  Numeric Calculate() override { return 0; }
};

constexpr double kLength = 20;

std::vector<double> Prices(size_t n) {
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0, 2);
  std::vector<double> out(n);
  double p = 3000;
  for (double& x : out) {
    p += step(rng);
    x = p;
  }
  return out;
}

// Runs `bars` bars through a fresh function object per iteration.
template <typename Fn, typename Call>
void RunBars(benchmark::State& state, Call call) {
  const auto bars = static_cast<size_t>(state.range(0));
  const std::vector<double> prices = Prices(bars);
  for (auto _ : state) {
    state.PauseTiming();
    Owner owner;
    owner.Init(nullptr);
    auto* data = new FormulaDataFunClass();
    data->m_dlt = 60;
    data->KBarData.reserve(bars);
    owner.KDataBind(data);
    Fn fn;
    fn.SetMap(&owner.m_CommentaryMap, &owner.string_type_map, &owner.time_Value_type_map, &owner.kbar_type_map,
              &owner.formula_data_fun_class_Vec, &owner.m_isUpdate, nullptr, &owner.m_iconTypeVec);
    state.ResumeTiming();
    for (size_t i = 0; i < bars; ++i) {
      TickValue t;
      t.tradeTime = 1.7e9 + 60.0 * static_cast<double>(i);
      t.open = t.high = t.low = t.close = prices[i];
      data->KBarData.push_back(t);
      owner.m_isUpdate = true;
      benchmark::DoNotOptimize(call(fn, prices[i]));
    }
  }
  state.counters["ns_per_bar"] =
      benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Summation(benchmark::State& s) {
  RunBars<Summation>(s, [](Summation& f, double x) { return f.Calculate(x, kLength); });
}
void BM_SummationFC(benchmark::State& s) {
  RunBars<SummationFC>(s, [](SummationFC& f, double x) { return f.Calculate(x, kLength); });
}
void BM_Average(benchmark::State& s) {
  RunBars<Average>(s, [](Average& f, double x) { return f.Calculate(x, kLength); });
}
void BM_AverageFC(benchmark::State& s) {
  RunBars<AverageFC>(s, [](AverageFC& f, double x) { return f.Calculate(x, kLength); });
}
void BM_Highest(benchmark::State& s) {
  RunBars<Highest>(s, [](Highest& f, double x) { return f.Calculate(x, kLength); });
}
void BM_HighestFC(benchmark::State& s) {
  RunBars<HighestFC>(s, [](HighestFC& f, double x) { return f.Calculate(x, kLength); });
}
void BM_Lowest(benchmark::State& s) {
  RunBars<Lowest>(s, [](Lowest& f, double x) { return f.Calculate(x, kLength); });
}
void BM_LowestFC(benchmark::State& s) {
  RunBars<LowestFC>(s, [](LowestFC& f, double x) { return f.Calculate(x, kLength); });
}
void BM_XAverage(benchmark::State& s) {
  RunBars<XAverage>(s, [](XAverage& f, double x) { return f.Calculate(x, kLength); });
}

}  // namespace

#define BARS Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Summation)->BARS;
BENCHMARK(BM_SummationFC)->BARS;
BENCHMARK(BM_Average)->BARS;
BENCHMARK(BM_AverageFC)->BARS;
BENCHMARK(BM_Highest)->BARS;
BENCHMARK(BM_HighestFC)->BARS;
BENCHMARK(BM_Lowest)->BARS;
BENCHMARK(BM_LowestFC)->BARS;
BENCHMARK(BM_XAverage)->BARS;

