// The combination search: all 184,756 ten-member combinations of twenty
// strategies of 500 trades each (250 round trips), with 1, 2 and all cores.
// The counters give the peak resident memory of the process and whether the
// best 1000 rows equal those of the first run (1 = identical).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <thread>

#include "foundation/timeutil.h"
#include "reports/contract_facts.h"
#include "scorecard/combinationsearch.h"

namespace {

const EvaluationSettings& Settings() {
  static const EvaluationSettings settings = [] {
    EvaluationSettings s;
    s.capital = 100000;
    s.start = Time_StringToTime("2025-01-02 00:00:00", 0);
    s.end = Time_StringToTime("2025-12-31 00:00:00", 0);
    s.runStartTime = "2026-01-05 08:00:00";
    return s;
  }();
  return settings;
}

// Strategy r: 250 round trips, one every working hour, its result a pattern
// of r so that the strategies differ.
const std::vector<StrategyResult>& Results() {
  static const std::vector<StrategyResult> results = [] {
    ContractFactsTable facts;
    facts.Add("rb2505", {10, 0, 1, 0.1}, {2, 0, 3, 0});
    std::vector<StrategyResult> out;
    const double start = static_cast<double>(Settings().start) + 9 * 3600;
    for (int r = 1; r <= 20; ++r) {
      EvaluationStrategy s{"S" + std::to_string(r), "rb2505", 1, 60, {}};
      for (int i = 0; i < 250; ++i) {
        const double at = start + i * 86400.0 + (r % 4) * 600;
        const double open = 3500 + (i * 7 % 50);
        const double close = open + ((i * r) % 23) - 10;
        s.trades.push_back({"rb2505", LONG_BUY, open, 1, at, 0});
        s.trades.push_back({"rb2505", LONG_SELL, close, 1, at + 1800, 0});
      }
      out.push_back(CalStrategyResult(s, Settings(), facts));
    }
    return out;
  }();
  return results;
}

std::vector<CombinationRow>& FirstRows() {
  static std::vector<CombinationRow> rows;
  return rows;
}

void BM_CombineTwentyChooseTen(benchmark::State& state) {
  GroupEvaluator evaluator(Results(), Settings());
  const int workers = static_cast<int>(state.range(0));
  bool same = true;
  for (auto _ : state) {
    CombinationSearch search(evaluator, workers);
    search.Start(20, 10);
    search.Wait();
    if (FirstRows().empty()) FirstRows() = search.Rows();
    same = same && search.Rows() == FirstRows();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["rows_identical"] = same ? 1 : 0;
}

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

BENCHMARK(BM_CombineTwentyChooseTen)->Arg(1)->Arg(2)->Arg(AllCores())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
