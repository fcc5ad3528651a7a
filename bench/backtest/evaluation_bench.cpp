// The whole back-test of the evaluation program without its file output:
//   Backtest/whole: the sample MaCross strategy through one new evaluation
//     runner (made outside the timing, as the command makes its runner
//     before the run) over 1,000,000 one-minute bars read from history files
//     (25 files of 40,000 bars), its trades read back by index and turned
//     into the results (statistics, 35 rows, curves) and the printed table;
//     bars/s.
//   Backtest/rerun: the same on one runner run again (its first run outside
//     the timing), as the evaluation program runs again.
//   Backtest/results: the results part alone on the same trades; trades/s.
//   Backtest/tradelist: the evaluation window's trade list over a strategy of
//     100,000 trades: shown (ResultViews::ShowPolicyResult, nothing copied)
//     and scrolled through a page of 40 rows at 100 places, every cell of a
//     page read with its colours as the list draws it; show_ms a show and
//     its first page (the target: at most 200 ms), scroll_ms the 100 pages.
//   Backtest/files: Backtest/rerun followed by the files of --out (trades.csv,
//     paired.csv, equity.csv, report.html, report.json) made and written
//     into a throw-away folder; counters run_ms and files_ms per run and
//     files_over_run, their ratio.
// The results of every case mark the equity to the run's 1M bars, as the
// command's results do (the outcome reads the bars in place, no copy).
// The module is built from the installation's sample script by scriptc.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/history_road.h"
#include "scorecard/backtestoutput.h"
#include "scorecard/logic/result_views.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

constexpr int kFiles = 25;
constexpr int kBarsPerFile = 40000;
constexpr double kBars = static_cast<double>(kFiles) * kBarsPerFile;

struct EvaluationRoad {
  suitetest::TempInstallDir install;
  std::vector<std::string> files;
  std::vector<TickValue> bars;  // the files' bars, lent to each outcome
  ContractFactsTable facts;
  std::string error;

  EvaluationRoad() {
    const std::string module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    bars = benchroad::WanderingBars(static_cast<size_t>(kBars));
    files = benchroad::WriteHistoryFiles(install, bars, kBarsPerFile);
    facts.Add("rb2505", {10, 0, 1, 0.1}, {3, 0, 3, 0});
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("eval", nullptr);
    Pm_RegisterRunModule("MaCross@bench", module);
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& list) { list = files; });
  }
  ~EvaluationRoad() {
    Evaluation_Release();
    Pm_SetHistorySource(nullptr);
    Pm_RegisterRunModule("MaCross@bench", "");
    Pm_Release();
  }
};

EvaluationRoad& TheRoad() {
  static EvaluationRoad road;
  return road;
}

BacktestOutput Outcome(const std::vector<TradeType>& trades, BarList bars = {}) {
  BacktestOutput output;
  output.settings.capital = 1000000;
  output.settings.start = 1420000000;
  output.settings.end = 1480000000;
  BacktestStrategyOutput s;
  s.strategy = {"MaCross", "rb2505", 1, 60, trades};
  s.bars = std::move(bars);
  output.strategies.push_back(std::move(s));
  return output;
}

bool CreateRunner(benchmark::State& state) {
  Evaluation_Release();
  if (Evaluation_CreatModal(benchroad::MaCrossRunSettings("MaCross@bench")) < 0) {
    state.SkipWithError(Evaluation_GetLastError().c_str());
    return false;
  }
  // As the back-test command: no chart draws the bars or lines.
  Evaluation_SetChartBars(0, false);
  Evaluation_SetPlotLines(0, false);
  return true;
}

// `fresh`: every timed run on a runner made for it.
void Whole(benchmark::State& state, bool fresh) {
  EvaluationRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  if (!fresh) {
    if (!CreateRunner(state)) return;
    Evaluation_StartAll("20150101", "20161231", 1000000, true);
    Evaluation_WaitAll();
  }
  std::size_t trades = 0;
  std::size_t printed = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      const bool made = CreateRunner(state);
      state.ResumeTiming();
      if (!made) return;
    }
    Evaluation_StartAll("20150101", "20161231", 1000000, true);
    Evaluation_WaitAll();
    BacktestOutput output = Outcome(Evaluation_GetModalResult(0).trades, BarList(nullptr, road.bars));
    CalBacktestResults(output, road.facts);
    printed += FormatGridTable(output).size();
    trades = output.strategies[0].result.trades.size();
  }
  std::string why;
  if (Evaluation_GetRunState(0, why) != EvaluationRunState::Complete) state.SkipWithError(why.c_str());
  benchmark::DoNotOptimize(printed);
  state.counters["trades"] = static_cast<double>(trades);
  state.counters["bars_per_s"] =
      benchmark::Counter(kBars * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Evaluation_Release();
}

void BM_Whole(benchmark::State& state) { Whole(state, true); }
void BM_Rerun(benchmark::State& state) { Whole(state, false); }

void BM_Results(benchmark::State& state) {
  EvaluationRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  // A long list of alternating round trips.
  std::vector<TradeType> trades;
  for (int i = 0; i < 20000; ++i) {
    TradeType t;
    t.strCode = "rb2505";
    t.direction = i % 2 == 0 ? LONG_BUY : LONG_SELL;
    t.price = 3500 + (i * 37 % 41) - 20;
    t.vol = 1;
    t.tradeTime = 1.42e9 + 600.0 * i;
    trades.push_back(t);
  }
  for (auto _ : state) {
    BacktestOutput output = Outcome(trades);
    CalBacktestResults(output, road.facts);
    benchmark::DoNotOptimize(output.strategies[0].result.gridTexts.data());
  }
  state.counters["trades_per_s"] = benchmark::Counter(static_cast<double>(trades.size() * state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_Files(benchmark::State& state) {
  EvaluationRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  if (!CreateRunner(state)) return;
  Evaluation_StartAll("20150101", "20161231", 1000000, true);
  Evaluation_WaitAll();
  const suitetest::TempDir out;
  using Clock = std::chrono::steady_clock;
  Clock::duration run{}, files{};
  std::size_t written = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    Evaluation_StartAll("20150101", "20161231", 1000000, true);
    Evaluation_WaitAll();
    BacktestOutput output = Outcome(Evaluation_GetModalResult(0).trades, BarList(nullptr, road.bars));
    CalBacktestResults(output, road.facts);
    written += FormatGridTable(output).size();
    const Clock::time_point t1 = Clock::now();
    std::string error;
    // As the command writes them: each file as it is made.
    if (!WriteBacktestFiles(out.path(), output, road.facts, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (const auto& f : std::filesystem::directory_iterator(out.path())) written += f.file_size();
    files += Clock::now() - t1;
    run += t1 - t0;
  }
  benchmark::DoNotOptimize(written);
  const double n = static_cast<double>(state.iterations());
  const double runMs = std::chrono::duration<double, std::milli>(run).count() / n;
  const double filesMs = std::chrono::duration<double, std::milli>(files).count() / n;
  state.counters["run_ms"] = runMs;
  state.counters["files_ms"] = filesMs;
  state.counters["files_over_run"] = runMs > 0 ? filesMs / runMs : 0;
  state.counters["MB"] = static_cast<double>(written) / n / 1e6;
  Evaluation_Release();
}

void BM_TradeList(benchmark::State& state) {
  EvaluationRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  constexpr std::size_t kTrades = 100000;
  constexpr std::size_t kPage = 40;
  std::vector<TradeType> trades;
  for (std::size_t i = 0; i < kTrades; ++i) {
    TradeType t;
    t.strCode = "rb2505";
    t.direction = i % 2 == 0 ? LONG_BUY : LONG_SELL;
    t.price = 3500 + static_cast<double>(i * 37 % 41) - 20;
    t.vol = 1;
    t.tradeTime = 1.42e9 + 600.0 * static_cast<double>(i);
    trades.push_back(t);
  }
  EvaluationSettings settings;
  settings.capital = 1000000;
  settings.start = 1420000000;
  settings.end = 1420000000 + 600 * static_cast<std::int64_t>(kTrades);
  ResultViews views;
  views.CalAllResults({{"MaCross", "rb2505", 1, 60, trades}}, settings, road.facts);
  const auto readPage = [&views](std::size_t first) {
    std::size_t bytes = 0;
    for (std::size_t r = first; r < first + kPage && r < views.TradeRowCount(); ++r)
      for (int c = 0; c < 10; ++c) {
        const TradeCellView cell = views.TradeCell(r, c);
        bytes += cell.text.size() + (cell.colour & 1) + (cell.background & 1);
      }
    return bytes;
  };
  using Clock = std::chrono::steady_clock;
  Clock::duration show{}, scroll{};
  std::size_t read = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    views.ShowPolicyResult(1);
    read += readPage(0);
    const Clock::time_point t1 = Clock::now();
    for (std::size_t step = 1; step <= 100; ++step) read += readPage(step * (kTrades - kPage) / 100);
    scroll += Clock::now() - t1;
    show += t1 - t0;
  }
  benchmark::DoNotOptimize(read);
  const double n = static_cast<double>(state.iterations());
  state.counters["show_ms"] = std::chrono::duration<double, std::milli>(show).count() / n;
  state.counters["scroll_ms"] = std::chrono::duration<double, std::milli>(scroll).count() / n;
  state.counters["rows"] = static_cast<double>(views.TradeRowCount());
}

BENCHMARK(BM_Whole)->Name("Backtest/whole")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rerun)->Name("Backtest/rerun")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Results)->Name("Backtest/results")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradeList)->Name("Backtest/tradelist")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Files)->Name("Backtest/files")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
