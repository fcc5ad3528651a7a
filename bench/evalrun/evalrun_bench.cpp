// Evaluation runs of the sample MaCross strategy over 1,000,000 one-minute
// bars read from history files (25 files of 40,000 bars):
//   Runner/cold: a new runner's history-bar run (files read into the K-line
//     store, then the strategy over every bar in its own book), as a
//     back-test command's only run; the runner is made and released outside
//     the timing; bars/s.
//   Runner/bars: the same runner's next runs (as the evaluation program and
//     the editor run again), after one run outside the timing; bars/s.
//   Module/alone: the same module fed the same bars from memory as the host
//     feeds a shared history (one more bar seen in place, new-bar flag,
//     Execute); bars/s, the ceiling.
//   Runner/four: four runners of the strategy started at once, again after
//     one run outside the timing; bars/s of all.
// The module is built from the installation's sample script by scriptc.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/history_road.h"
#include "formula/loader.h"
#include "platform/fileio.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

constexpr int kFiles = 25;
constexpr int kBarsPerFile = 40000;
constexpr double kBars = static_cast<double>(kFiles) * kBarsPerFile;

// The throw-away installation with the module and the bar files, made once.
struct Road {
  suitetest::TempInstallDir install;
  std::vector<std::string> files;  // oldest first
  std::vector<TickValue> bars;
  std::string module;
  std::string error;

  Road() {
    module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    std::filesystem::copy_file(module, install / "demo_C_indicator.so");
    bars = benchroad::WanderingBars(static_cast<size_t>(kBars));
    files = benchroad::WriteHistoryFiles(install, bars, kBarsPerFile);
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = files; });
  }
  ~Road() {
    Evaluation_Release();
    Pm_SetHistorySource(nullptr);
    Pm_Release();
  }
};

Road& TheRoad() {
  static Road road;
  return road;
}

// Creates `count` runners of the strategy; false (the state told why) when one fails.
bool CreateRunners(benchmark::State& state, int count) {
  Evaluation_Release();
  for (int i = 0; i < count; ++i)
    if (Evaluation_CreatModal(benchroad::MaCrossRunSettings()) < 0) {
      state.SkipWithError(Evaluation_GetLastError().c_str());
      return false;
    }
  return true;
}

void RunAll() {
  Evaluation_StartAll("20150101", "20161231", 1000000, true);
  Evaluation_WaitAll();
}

// `cold`: every timed run on runners made for it; else on the same runners,
// their first run untimed.
void RunRunners(benchmark::State& state, int count, bool cold) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  if (!cold) {
    if (!CreateRunners(state, count)) return;
    RunAll();
  }
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      const bool made = CreateRunners(state, count);
      state.ResumeTiming();
      if (!made) return;
    }
    RunAll();
  }
  std::string why;
  for (int i = 0; i < count; ++i)
    if (Evaluation_GetRunState(i, why) != EvaluationRunState::Complete) {
      state.SkipWithError(("a run did not complete: " + why).c_str());
      return;
    }
  PolicyIndicatorInfo info;
  Evaluation_GetIndicatorInfo(info);
  state.counters["trades"] = info.tradeList != nullptr ? static_cast<double>(info.tradeList->size()) : 0;
  state.counters["bars_per_s"] =
      benchmark::Counter(kBars * count * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Evaluation_Release();
}

void BM_RunnerCold(benchmark::State& state) { RunRunners(state, 1, true); }
void BM_RunnerBars(benchmark::State& state) { RunRunners(state, 1, false); }
void BM_RunnerFour(benchmark::State& state) { RunRunners(state, 4, false); }

double NoIndicator(const char*, int, int) { return 0; }
Bool NoOrder(const char*, SIGNAL_KIND, int, double, int) { return 1; }
double NoHandle(int, const void*) { return 1; }
double NoQuery(const char*, int, int) { return 0; }
const ExternFunTable kTable{NoIndicator, NoOrder, NoHandle, NoQuery};

void BM_ModuleAlone(benchmark::State& state) {
  Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  std::string error;
  formula::FormulaModule::Options options;
  options.privateCopy = false;
  std::shared_ptr<formula::FormulaModule> module = formula::FormulaModule::Load(road.module, options, error);
  SysFunction sys;
  sys.SetExternFun(&kTable);
  std::unique_ptr<formula::FormulaInstance> instance;
  if (module) instance = formula::FormulaInstance::Create(module, &sys, error);
  if (!instance) {
    state.SkipWithError(error.c_str());
    return;
  }
  instance->Formula()->m_hrType = HIS_DATA;
  instance->Formula()->m_handleDatahrType = HIS_DATA;
  instance->Formula()->SetInitMoney(1000000);
  instance->SetParams(instance->ParamValues());
  FormulaDataFunClass descriptor;
  descriptor.SetInfo("rb2505", 60, NOW_PRICE, nullptr);
  FormulaDataFunClass* data = instance->Bind(descriptor);
  for (auto _ : state) {
    instance->Clear();
    data->KBarData.Share({}, road.bars.data(), road.bars.size());
    for (const TickValue& bar : road.bars) {
      data->KBarData.SeeNext();
      data->m_IsInsertOneBar = true;
      data->m_tv = bar;
      instance->Execute();
    }
  }
  state.counters["trades"] = static_cast<double>(instance->Formula()->m_tradeDataVec.size());
  state.counters["bars_per_s"] =
      benchmark::Counter(kBars * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RunnerCold)->Name("Runner/cold")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerBars)->Name("Runner/bars")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModuleAlone)->Name("Module/alone")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerFour)->Name("Runner/four")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
