// The whole back-test of the evaluation program without its file output:
//   Backtest/whole: the sample MaCross strategy through one evaluation runner
//     over 1,000,000 one-minute bars read from history files (25 files of
//     40,000 bars), its trades read back by index and turned into the
//     results (statistics, 35 rows, curves) and the printed table; bars/s.
//   Backtest/results: the results part alone on the same trades; trades/s.
// The module is built from the installation's sample script by scriptc.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "scorecard/backtestoutput.h"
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
  ContractFactsTable facts;
  std::string error;

  EvaluationRoad() {
    const std::string suite = SUITE_BUILT_DIR;
    const std::string out = install / "build";
    std::filesystem::create_directories(out);
    std::string output;
    if (plat::RunProgram(suite + "/scriptc",
                         {suite + "/system/formula/sample/MaCross.txt", "--class", "MaCross", "--out", out, "--build"},
                         output, true) != 0) {
      error = "MaCross did not build: " + output;
      return;
    }
    // A price wandering around 3,500 in steps of 1.
    std::vector<TickValue> bars(kBarsPerFile);
    long price = 3500;
    unsigned seed = 2024;
    for (int f = 0; f < kFiles; ++f) {
      for (int i = 0; i < kBarsPerFile; ++i) {
        seed = seed * 1103515245u + 12345u;
        const long open = price;
        price += static_cast<long>((seed >> 16) % 9) - 4 - (price - 3500) / 400;
        TickValue& b = bars[static_cast<size_t>(i)];
        std::strncpy(b.instrumentCode, "rb2505", sizeof b.instrumentCode - 1);
        b.tradeTime = 1.42e9 + 60.0 * (static_cast<double>(f) * kBarsPerFile + i);
        b.open = static_cast<double>(open);
        b.close = static_cast<double>(price);
        b.high = static_cast<double>(std::max(open, price) + 1);
        b.low = static_cast<double>(std::min(open, price) - 1);
        b.volume = 10;
      }
      const std::string name = "hisdata/f/bench/" + std::to_string(f) + ".dat";
      install.write(name, std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(TickValue)));
      files.push_back(name);
    }
    facts.Add("rb2505", {10, 0, 1, 0.1}, {3, 0, 3, 0});
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("eval", nullptr);
    Pm_RegisterRunModule("MaCross@bench", out + "/MaCross.so");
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

BacktestOutput Outcome(const std::vector<TradeType>& trades) {
  BacktestOutput output;
  output.settings.capital = 1000000;
  output.settings.start = 1420000000;
  output.settings.end = 1480000000;
  BacktestStrategyOutput s;
  s.strategy = {"MaCross", "rb2505", 1, 60, trades};
  output.strategies.push_back(std::move(s));
  return output;
}

void BM_Whole(benchmark::State& state) {
  EvaluationRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  Evaluation_Release();
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strPolicyModel = "MaCross@bench";
  p.hrType = HIS_DATA;
  p.emCycleType = 60;
  p.nCycle = 1;
  p.emTradeMode = 1;
  if (Evaluation_CreatModal(p) < 0) {
    state.SkipWithError(Evaluation_GetLastError().c_str());
    return;
  }
  Evaluation_SetChartBars(0, false);  // as the back-test command: no chart draws them
  std::size_t trades = 0;
  std::size_t printed = 0;
  for (auto _ : state) {
    Evaluation_StartAll("20150101", "20161231", 1000000, true);
    Evaluation_WaitAll();
    BacktestOutput output = Outcome(Evaluation_GetModalResult(0).trades);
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

BENCHMARK(BM_Whole)->Name("Backtest/whole")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Results)->Name("Backtest/results")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
