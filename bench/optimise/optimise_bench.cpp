// The parameter optimiser over the sample MaCross and one-minute bars read
// from history files of 10,000 bars (200,000 bars or 1,000,000):
//   Optimise/grid/bars:B/workers:N: a 15 x 15 grid of Fast and Slow (225
//     combinations; 10 x 10 over 1,000,000 bars) through the engine with N
//     runners over B bars, the statistics of
//     each result computed on the runners (the result hook) and the rows
//     ranked at the end; wall time of the whole run, combinations and bars per
//     second. OPTIMISE_BENCH_GRID=k makes the grid k x k for a quick look.
//     On a shared machine: the workers' mean wait for a CPU (`cpu_wait_ms`,
//     from the kernel's account of each worker thread), the cores they had
//     on average (`cores_had`), the time the start took (`start_ms`: the
//     runners are made one after the other), the speed-up over the 1-worker row
//     (`x_of_1`) and the same with each wall time less its workers' mean
//     wait (`x_of_1_unwaited`: what the cores, had they been free, allow);
//     beside it the same grid in plain C++ (the means summed afresh, the
//     crossings) on as many threads, its speed-up over one thread
//     (`plain_x_of_1`): the ceiling the machine's cores set for the work, and
//     the engine's speed-up as a share of it (`x_of_plain_x`, the target).
//   Optimise/speedup/bars:B: the target's figure in rounds after an
//     uncounted first engine run (`cold_15_ms`)
//     (OPTIMISE_BENCH_ROUNDS, default 3), each running the engine on 1 and 15
//     runners and the plain grid on 1 and 15 threads back to back; the
//     fastest of each (`engine_1_ms`, `engine_15_ms`, `plain_1_ms`,
//     `plain_15_ms`), their speed-ups and `x_of_plain_x`, beside the median
//     of the rounds' own ratios (`round_x_of_plain_x`). The grid rows above
//     take their 1-runner row from another minute; these do not.
//   Combination/rebind: one runner's parameter change (values set, strategy
//     bound afresh); Combination/run: one evaluation over the bars.
//   ResultStep/add: results per second of the result step (statistics and
//     row of a 100-trade list) on one thread.
//   WholeProcess/bars:B: the program `optimise` as a user starts it, a child
//     process over the last B one-minute bars of a throw-away installation
//     of 2,899 day files (345 bars a day; 200,100 or 1,000,155 bars) whose
//     servers refuse, the same grid as Optimise/grid (15 x 15, 10 x 10 over
//     1,000,000), with 1 and 15 workers, beside the plain program
//     plain_macross_grid (the same grid in plain C++ over the same day
//     files) on 1 and 15 threads: after an uncounted first run of each
//     (`cold_15_ms`: the kept joined history written, the files in the
//     kernel's cache), OPTIMISE_BENCH_ROUNDS rounds of the four back to back
//     (the order turned round every other round); the fastest of each
//     (`suite_1_ms`, `suite_15_ms`, `plain_1_ms`, `plain_15_ms`), the
//     speed-ups `x_of_1` and `plain_x_of_1`, their ratio `x_of_plain_x` (the
//     target) and the median of the rounds' own ratios
//     (`round_x_of_plain_x`); `same_rows` 1 when every run's results.csv is
//     the first one's.
// The module is built from the installation's sample script by scriptc;
// OPTIMISE_BENCH_RINGS=1 builds it with its bounded series as rings
// (scriptc --bound-series), the build to compare with in the same minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../framework/marketdata/tests/day_files_install.h"
#include "../common/history_road.h"
#include "../common/plain_macross.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suitesrv.h"
#include "paramtuner/engine.h"
#include "paramtuner/resultstep.h"
#include "paramtuner/runnerpool.h"
#include "reports/contract_facts.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBarsPerFile = 10000;
constexpr int kMostBars = 1000000;
// The bars of the single-combination benchmarks.
constexpr int kOneRunBars = 250000;

struct Road {
  suitetest::TempInstallDir install;
  std::vector<std::string> files;  // oldest first
  std::vector<TickValue> bars;
  std::string error;
  // The files the history source hands out: the first `served` (the bars of
  // the benchmark being run).
  std::atomic<std::size_t> served{0};

  Road() {
    const std::string module = benchroad::BuildSampleMaCross(install, error, std::getenv("OPTIMISE_BENCH_RINGS") != nullptr);
    if (module.empty()) return;
    std::filesystem::copy_file(module, install / (std::string(kDemoIndicatorName) + ".so"));
    bars = benchroad::WanderingBars(static_cast<std::size_t>(kMostBars));
    files = benchroad::WriteHistoryFiles(install, bars, kBarsPerFile);
    Serve(kOneRunBars);
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    // Every runner loads its own copy of the module.
    std::filesystem::create_directories(install / "copies");
    Pm_SetModuleCopyFolder(install / "copies");
    Pm_Init("Optimize", nullptr);
    Pm_SetHistorySource([this](const PolicyHistoryRequest&, std::vector<std::string>& out) {
      out.assign(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(served.load()));
    });
  }
  // The runs from now on read the first `count` bars (whole files).
  void Serve(int count) {
    served = std::min(files.size(), static_cast<std::size_t>(count / kBarsPerFile));
  }
  ~Road() {
    Pm_SetHistorySource(nullptr);
    Pm_Release();
  }
};

Road& TheRoad() {
  static Road road;
  return road;
}

// 15, or 10 over more than 250,000 bars; OPTIMISE_BENCH_GRID=k for k.
int GridSide(int bars) {
  const int standard = bars > 250000 ? 10 : 15;
  const char* text = std::getenv("OPTIMISE_BENCH_GRID");
  const int side = text != nullptr ? std::atoi(text) : standard;
  return side > 0 ? side : standard;
}

ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("rb2505", ContractTerms{10, 0, 1, 0.1}, {0, 0.0001, 0, 0.0001});
  return facts;
}

// The time the calling thread has been on a CPU and waiting for one (in a
// run queue) since it began, in nanoseconds; zeros where the kernel keeps no
// such account.
std::pair<double, double> ThreadCpuTimes() {
  std::ifstream in("/proc/thread-self/schedstat");
  double onCpu = 0, waiting = 0;
  in >> onCpu >> waiting;
  return {onCpu, waiting};
}

// Wall time and the workers' mean wait for a CPU of the 1-runner grid, for
// the speed-up of the others.
struct OneRunner {
  double wallMs = 0;
  double waitMs = 0;
  double plainMs = 0;  // the plain C++ grid on one thread
};
// The 1-runner row of each bar count.
OneRunner& TheOneRunner(int bars) {
  static std::map<int, OneRunner> ones;
  return ones[bars];
}

// The sample strategy in plain C++ over the bench's bars with one Fast and
// Slow; the number of trades.
std::size_t PlainMaCrossTrades(const std::vector<TickValue>& bars, std::size_t count, int fast, int slow) {
  benchroad::PlainMaCross cross(static_cast<std::size_t>(fast), static_cast<std::size_t>(slow));
  for (std::size_t i = 0; i < count; ++i) cross.Bar(bars[i].tradeTime, bars[i].close);
  return cross.Trades().size();
}

// The grid's combinations through PlainMaCrossTrades on `threads` threads, each
// taking the next combination as it is free; wall milliseconds.
double PlainGridMs(const std::vector<TickValue>& bars, std::size_t count, int side, int threads) {
  std::atomic<int> next{0};
  std::atomic<std::size_t> trades{0};
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int k; (k = next.fetch_add(1)) < side * side;)
        trades += PlainMaCrossTrades(bars, count, 2 + k / side, 20 + 2 * (k % side));
    });
  for (std::thread& t : pool) t.join();
  benchmark::DoNotOptimize(trades.load());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

const RunContext kContext{1000000, 1420000000, 1420000000 + 86400 * 180, "MaCross", "rb2505", "1 分钟"};

// The road, or null with the benchmark skipped for the reason it could not be made.
Road* ReadyRoad(benchmark::State& state) {
  Road& road = TheRoad();
  if (road.error.empty()) return &road;
  state.SkipWithError(road.error.c_str());
  return nullptr;
}

// One run of the grid through the engine with `workers` runners over the
// first `barCount` bars: its wall time, the time its start took, the
// workers' mean wait for a CPU and their time on one.
struct EngineRun {
  double wallMs = 0, waitMs = 0, onCpuMs = 0, startMs = 0;
  std::size_t rows = 0;
  std::string error;  // set when the run could not be made
};

EngineRun EngineGrid(int barCount, int workers, int side) {
  Road& road = TheRoad();
  EngineRun run;
  road.Serve(barCount);
  const ContractFactsTable facts = Facts();
  const auto began = std::chrono::steady_clock::now();
  std::mutex timesLock;
  std::map<std::thread::id, std::pair<double, double>> times;  // the latest of each worker thread
  Paramtuner::LocalRunnerPool pool;
  Paramtuner::ParamtunerClass engine(pool);
  Paramtuner::ResultStep step(facts);
  engine.SetProcessorCount(workers);
  const std::uint32_t n = engine.SetCombination(
      {5, 20, 1}, {{0, {2, 1 + side, 1}}, {1, {20, 20 + 2 * (side - 1), 2}}}, true, false);
  if (n != static_cast<std::uint32_t>(side * side)) {
    run.error = "unexpected grid";
    return run;
  }
  step.Reset(kContext, engine.Run() + 1);
  engine.SetResultHook([&](const Paramtuner::OptimizeResult& r) {
    step.Add(r);
    const auto now = ThreadCpuTimes();
    std::lock_guard guard(timesLock);
    times[std::this_thread::get_id()] = now;
  });
  const auto starting = std::chrono::steady_clock::now();
  if (!engine.StartOptimize(benchroad::MaCrossRunSettings(), "20150101", "20161231", 1000000, true)) {
    run.error = engine.LastError();
    return run;
  }
  run.startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - starting).count();
  Paramtuner::OptimizeResult result;
  while (engine.WaitTradeDataLocal(result)) {
  }
  run.rows = step.Ranked(1000).size();
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  double waited = 0, ran = 0;
  for (const auto& [thread, t] : times) {
    ran += t.first / 1e6;
    waited += t.second / 1e6;
  }
  run.waitMs = waited / workers;
  run.onCpuMs = ran;
  road.Serve(kOneRunBars);
  return run;
}

void BM_Grid(benchmark::State& state) {
  Road* const ready = ReadyRoad(state);
  if (ready == nullptr) return;
  Road& road = *ready;
  const int barCount = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  const int side = GridSide(barCount);
  EngineRun run;
  for (auto _ : state) {
    run = EngineGrid(barCount, workers, side);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
  }
  const double wallMs = run.wallMs, waitMs = run.waitMs;
  const double combos = static_cast<double>(side * side);
  state.counters["rows"] = static_cast<double>(run.rows);
  // The start: the runners made before any runs.
  state.counters["start_ms"] = run.startMs;
  // The machine's other work shows here: the mean time a worker waited for
  // a CPU, and how many cores the workers had on average.
  state.counters["cpu_wait_ms"] = waitMs;
  state.counters["cores_had"] = wallMs > 0 ? run.onCpuMs / wallMs : 0;
  // The same grid in plain C++ on as many threads, in the same minute: what
  // the machine's cores give the same work without the engine (a virtual
  // machine's cores may share their physical cores' units).
  const double plainMs = PlainGridMs(road.bars, static_cast<std::size_t>(barCount), side, workers);
  if (workers == 1) TheOneRunner(barCount) = {wallMs, waitMs, plainMs};
  const OneRunner& one = TheOneRunner(barCount);
  const double plainX = one.plainMs > 0 && plainMs > 0 ? one.plainMs / plainMs : 0;
  if (plainX > 0) state.counters["plain_x_of_1"] = plainX;
  if (one.wallMs > 0 && wallMs > 0) {
    state.counters["x_of_1"] = one.wallMs / wallMs;
    // The engine's speed-up over the plain grid's, from this row and the
    // 1-runner row run minutes apart (Optimise/speedup measures it in rounds).
    if (plainX > 0) state.counters["x_of_plain_x"] = one.wallMs / wallMs / plainX;
    // As if no worker had waited for a CPU: each wall time less its workers'
    // mean wait (the speed-up of a machine with the cores free).
    state.counters["x_of_1_unwaited"] = (one.wallMs - one.waitMs) / (wallMs - waitMs);
  }
  state.counters["combos_per_s"] =
      benchmark::Counter(combos * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bars_per_s"] =
      benchmark::Counter(combos * barCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Rounds of four runs back to back: the road on 1 and 15 workers, the plain
// grid on 1 and 15 threads, the order turned round every other round (a slow
// minute falls on both sides alike). The fastest run of each is the least the
// machine let it take; the ratio of the speed-ups of those is the target's
// figure, beside the median of the rounds' own ratios.
struct FourRounds {
  static constexpr int kWorkers = 15;
  double road1 = 1e300, roadN = 1e300, plain1 = 1e300, plainN = 1e300;
  std::vector<double> ratios;  // each round's, sorted
  int rounds = 0;

  // `run(road, workers)`: one run's wall milliseconds, negative when it
  // failed (then false, and no more runs).
  bool Run(int count, const std::function<double(bool road, int workers)>& run) {
    for (int r = 0; r < count; ++r) {
      const bool turned = r % 2 != 0;
      double ms[4] = {};  // road 1, plain 1, road 15, plain 15 (backwards when turned)
      for (int i = 0; i < 4; ++i) {
        const int k = turned ? 3 - i : i;
        ms[k] = run(k % 2 == 0, k < 2 ? 1 : kWorkers);
        if (ms[k] < 0) return false;
      }
      road1 = std::min(road1, ms[0]);
      plain1 = std::min(plain1, ms[1]);
      roadN = std::min(roadN, ms[2]);
      plainN = std::min(plainN, ms[3]);
      ratios.push_back((ms[0] / ms[2]) / (ms[1] / ms[3]));
      ++rounds;
    }
    std::sort(ratios.begin(), ratios.end());
    return true;
  }
  // The counters: <road>_1_ms, <road>_15_ms, plain_1_ms, plain_15_ms,
  // x_of_1, plain_x_of_1, x_of_plain_x, round_x_of_plain_x, rounds.
  void Report(benchmark::State& state, const std::string& road) const {
    state.counters["rounds"] = rounds;
    state.counters[road + "_1_ms"] = road1;
    state.counters[road + "_15_ms"] = roadN;
    state.counters["plain_1_ms"] = plain1;
    state.counters["plain_15_ms"] = plainN;
    state.counters["x_of_1"] = road1 / roadN;
    state.counters["plain_x_of_1"] = plain1 / plainN;
    state.counters["x_of_plain_x"] = (road1 / roadN) / (plain1 / plainN);
    if (!ratios.empty()) state.counters["round_x_of_plain_x"] = ratios[ratios.size() / 2];
  }
};

// The target's figure, measured so that the machine's swings fall on both
// sides alike: after a first engine run that is not counted (`cold_15_ms`:
// the history read from its files and the runners' heaps backed, which the
// plain grid, its bars in memory, never pays), OPTIMISE_BENCH_ROUNDS rounds
// (default 3), each running the
// engine on 1 and on 15 runners and the plain grid on 1 and on 15 threads
// back to back (the order turned round every other round). The fastest run of
// each of the four is the least the machine let it take; `x_of_1` and
// `plain_x_of_1` are the speed-ups of those, `x_of_plain_x` their ratio (the
// target), `round_x_of_plain_x` the median of the rounds' own ratios.
void BM_Speedup(benchmark::State& state) {
  Road* const ready = ReadyRoad(state);
  if (ready == nullptr) return;
  Road& road = *ready;
  const int barCount = static_cast<int>(state.range(0));
  const int side = GridSide(barCount);
  const char* text = std::getenv("OPTIMISE_BENCH_ROUNDS");
  const int rounds = std::max(1, text != nullptr ? std::atoi(text) : 3);
  const auto count = static_cast<std::size_t>(barCount);
  double startN = 1e300, coldMs = 0;
  FourRounds four;
  for (auto _ : state) {
    // A first run on 15 runners, not counted: it reads the history files into
    // the process's share (the plain grid's bars are in memory from the
    // start) and backs the runners' heaps, which later runs find made.
    const EngineRun cold = EngineGrid(barCount, FourRounds::kWorkers, side);
    if (!cold.error.empty()) {
      state.SkipWithError(cold.error.c_str());
      return;
    }
    coldMs = cold.wallMs;
    std::string error;
    const bool ran = four.Run(rounds, [&](bool engine, int workers) {
      if (!engine) return PlainGridMs(road.bars, count, side, workers);
      const EngineRun run = EngineGrid(barCount, workers, side);
      error = run.error;
      if (workers == FourRounds::kWorkers) startN = std::min(startN, run.startMs);
      return error.empty() ? run.wallMs : -1.0;
    });
    if (!ran) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  four.Report(state, "engine");
  state.counters["start_ms"] = startN;
  state.counters["cold_15_ms"] = coldMs;
}

// One runner of the sample strategy in `pool`; false (the benchmark skipped
// with the reason) when the road or the runner could not be made.
bool MakeOneRunner(benchmark::State& state, Paramtuner::LocalRunnerPool& pool) {
  Road& road = TheRoad();
  std::string why;
  if (!road.error.empty() || !pool.Create(benchroad::MaCrossRunSettings(), why)) {
    state.SkipWithError((road.error + why).c_str());
    return false;
  }
  return true;
}

void BM_Rebind(benchmark::State& state) {
  Paramtuner::LocalRunnerPool pool;
  if (!MakeOneRunner(state, pool)) return;
  std::int32_t fast = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pool.SetVar(0, {fast, 20, 1}));
    fast = fast == 16 ? 2 : fast + 1;
  }
}

void BM_RunOne(benchmark::State& state) {
  Paramtuner::LocalRunnerPool pool;
  if (!MakeOneRunner(state, pool)) return;
  pool.SetVar(0, {5, 20, 1});
  std::size_t trades = 0;
  for (auto _ : state) {
    pool.Run(0, "20150101", "20161231", 1000000, true);
    trades = pool.Outcome(0).trades.size();
  }
  state.counters["trades"] = static_cast<double>(trades);
  state.counters["bars_per_s"] =
      benchmark::Counter(kOneRunBars * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ResultStep(benchmark::State& state) {
  const ContractFactsTable facts = Facts();
  Paramtuner::OptimizeResult result;
  result.run = 1;
  double time = 1420000000;
  for (int i = 0; i < 50; ++i) {
    TradeType open, close;
    open.strCode = close.strCode = "rb2505";
    open.direction = LONG_BUY;
    close.direction = LONG_SELL;
    open.vol = close.vol = 1;
    open.price = 3500 + i % 7;
    close.price = 3500 + (i * 5) % 11;
    open.tradeTime = time;
    close.tradeTime = time + 3600;
    time += 7200;
    result.trades.push_back(open);
    result.trades.push_back(close);
  }
  Paramtuner::ResultStep step(facts);
  step.Reset(kContext, 1);
  int k = 0;
  for (auto _ : state) {
    result.paramText = std::to_string(k++) + ",20,1";
    step.Add(result);
  }
  state.counters["results_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The window's completion: 200,000 results ranked to the best 1,000
// (ResultStep::Ranked over the rows' kept keys) beside a plain
// std::partial_sort of 200,000 doubles in the same run; `x_of_plain` is
// their ratio (target: at most 2).
void BM_Completion(benchmark::State& state) {
  const ContractFactsTable facts = Facts();
  Paramtuner::ResultStep step(facts, 1000);
  step.Reset(kContext, 1);
  std::vector<double> plain;
  for (int k = 0; k < 200000; ++k) {
    Paramtuner::OptimizeResult result;
    result.run = 1;
    TradeType open, close;
    open.strCode = close.strCode = "rb2505";
    open.direction = LONG_BUY;
    close.direction = LONG_SELL;
    open.vol = close.vol = 1;
    open.price = 3500;
    close.price = 3500 + (k * 7919) % 1000 - 500;
    open.tradeTime = 1420000000;
    close.tradeTime = 1420003600;
    result.trades = {open, close};
    result.paramText = std::to_string(k) + ",20";
    step.Add(result);
    plain.push_back(close.price);
  }
  double rankedMs = 0, plainMs = 0;
  for (auto _ : state) {
    auto began = std::chrono::steady_clock::now();
    const auto rows = step.Ranked(1000);
    benchmark::DoNotOptimize(rows.data());
    rankedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    began = std::chrono::steady_clock::now();
    std::vector<double> copy = plain;
    std::partial_sort(copy.begin(), copy.begin() + 1000, copy.end(), std::greater<>());
    benchmark::DoNotOptimize(copy.data());
    plainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  }
  state.counters["ranked_ms"] = rankedMs / static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plainMs / static_cast<double>(state.iterations());
  state.counters["x_of_plain"] = plainMs > 0 ? rankedMs / plainMs : 0;
}

// The installation of the whole-process runs: 2,899 day files, the sample
// MaCross built into it, the servers refusing.
struct ProcessRoad {
  static constexpr std::size_t kDays = 2899;
  suitetest::TempInstallDir install;
  suitetest::TempDir work;
  suitetest::RefusingLoopbackPort refusing;
  mdtest::DayFileHistory history;
  std::string module, error;

  ProcessRoad() {
    module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    history = mdtest::WriteDayFileHistory(install, benchroad::WanderingBars(kDays * mdtest::kBarsPerDay));
    error = history.error;
    install.write("config/config.ini", "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(refusing.port()) + "\n");
  }
  // OPTIMISE_BENCH_KEEP=DIR copies the installation to DIR/install (its
  // servers at port 1, refusing) and writes the arguments of a 15-worker run
  // (one a line, its --out folder OUT) to DIR/args-<bars>.txt and the plain
  // program's to DIR/plain-<bars>.txt (its list of day files DIR/days-<bars>.txt),
  // to run them by hand.
  void Keep(const std::vector<std::string>& suiteArgs, const std::vector<std::string>& plainArgs,
            const std::string& bars) const {
    const char* keep = std::getenv("OPTIMISE_BENCH_KEEP");
    if (keep == nullptr || *keep == '\0' || !error.empty()) return;
    const std::string copy = std::string(keep) + "/install";
    std::error_code ec;
    if (!fs::exists(copy)) {
      fs::create_directories(keep, ec);
      fs::copy(install.path(), copy, fs::copy_options::recursive, ec);
      plat::WriteFileAtomic(copy + "/config/config.ini", "[BusinessServer]\nIP=127.0.0.1\nPort=1\n");
    }
    const auto lines = [&](std::vector<std::string> args) {
      std::string text;
      for (std::string& arg : args) {
        if (arg.rfind(install.path(), 0) == 0) arg = copy + arg.substr(install.path().size());
        if (arg.rfind("127.0.0.1:", 0) == 0) arg = "127.0.0.1:1";
        text += arg + "\n";
      }
      return text;
    };
    plat::WriteFileAtomic(std::string(keep) + "/args-" + bars + ".txt", lines(suiteArgs));
    // The plain program's first argument, the list of day files, named again in the copy.
    std::vector<std::string> plain = plainArgs;
    std::string days;
    std::ifstream list(plain.front());
    for (std::string path; std::getline(list, path);) days += lines({path});
    plain.front() = std::string(keep) + "/days-" + bars + ".txt";
    plat::WriteFileAtomic(plain.front(), days);
    plat::WriteFileAtomic(std::string(keep) + "/plain-" + bars + ".txt", lines(plain));
  }
  // The first of the last `days` trading days, and the list of their files for the plain program.
  std::string From(std::size_t days) const {
    const std::string& file = history.files[history.files.size() - days];
    return file.substr(file.size() - 12, 8);  // rb2505-f-YYYYMMDD.dat
  }
  std::string DayList(std::size_t days) const {
    const std::string list = work.path() + "/days-" + std::to_string(days) + ".txt";
    std::string text;
    for (std::size_t i = history.files.size() - days; i < history.files.size(); ++i) text += install / history.files[i] + "\n";
    plat::WriteFileAtomic(list, text);
    return list;
  }
};

ProcessRoad& TheProcessRoad() {
  static ProcessRoad road;
  return road;
}

double WallMs(const std::function<bool()>& work, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = work() && ok;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WholeProcess(benchmark::State& state) {
  ProcessRoad& road = TheProcessRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  const std::size_t days = (static_cast<std::size_t>(state.range(0)) + mdtest::kBarsPerDay - 1) / mdtest::kBarsPerDay;
  const int side = GridSide(static_cast<int>(state.range(0)));
  const char* text = std::getenv("OPTIMISE_BENCH_ROUNDS");
  const int rounds = std::max(1, text != nullptr ? std::atoi(text) : 3);
  const std::string refused = "127.0.0.1:" + std::to_string(road.refusing.port());
  const std::string list = road.DayList(days);
  std::string firstRows, problem;
  bool same = true;
  int runs = 0;
  const auto arguments = [&](int workers, const std::string& out) -> std::vector<std::string> {
    return {"--dir", road.install.path(), "--server", refused, "--tick-server", refused, "--strategy", road.module,
            "--code", "rb2505", "--cycle", "1f", "--from", road.From(days), "--to", road.history.to, "--range",
            "Fast=2:" + std::to_string(1 + side) + ":1", "--range", "Slow=20:" + std::to_string(20 + 2 * (side - 1)) + ":2",
            "--workers", std::to_string(workers), "--out", out};
  };
  road.Keep(arguments(FourRounds::kWorkers, "OUT"), {list, std::to_string(side), std::to_string(FourRounds::kWorkers)},
            std::to_string(state.range(0)));
  // OPTIMISE_BENCH_PROGRAM=FILE times another build's optimise (two builds
  // run alternately in the same minutes).
  const char* other = std::getenv("OPTIMISE_BENCH_PROGRAM");
  const std::string program = other != nullptr && *other != '\0' ? other : suitetest::BuiltProgram("optimise");
  // One `optimise` run with `workers` runners; false (the problem noted) when it failed.
  const auto suite = [&](int workers) {
    const std::string out = road.work.path() + "/out" + std::to_string(runs++);
    const plat::ProgramRun run = plat::RunProgramCaptured(program, arguments(workers, out));
    if (run.status != 0) {
      problem = "optimise: " + run.err;
      return false;
    }
    const std::string rows = plat::ReadWholeFile(out + "/results.csv").value_or("");
    if (firstRows.empty()) firstRows = rows;
    same = same && rows == firstRows && !rows.empty();
    std::error_code ec;
    fs::remove_all(out, ec);
    return true;
  };
  const auto plain = [&](int threads) {
    std::string output;
    if (plat::RunProgram(PLAIN_MACROSS_GRID, {list, std::to_string(side), std::to_string(threads)}, output) == 0)
      return true;
    problem = "plain_macross_grid: " + output;
    return false;
  };
  double coldMs = 0;
  FourRounds four;
  for (auto _ : state) {
    bool ok = true;
    coldMs = WallMs([&] { return suite(FourRounds::kWorkers); }, ok);
    WallMs([&] { return plain(FourRounds::kWorkers); }, ok);
    if (!ok || !four.Run(rounds, [&](bool ofSuite, int workers) {
          bool done = true;
          const double ms = WallMs([&] { return ofSuite ? suite(workers) : plain(workers); }, done);
          return done ? ms : -1.0;
        })) {
      state.SkipWithError(problem.c_str());
      return;
    }
  }
  four.Report(state, "suite");
  state.counters["bars"] = static_cast<double>(days * mdtest::kBarsPerDay);
  state.counters["combinations"] = side * side;
  state.counters["cold_15_ms"] = coldMs;
  state.counters["same_rows"] = same ? 1 : 0;
}

BENCHMARK(BM_Grid)->Name("Optimise/grid")->ArgNames({"bars", "workers"})
    ->ArgsProduct({{200000, 1000000}, {1, 2, 4, 8, 15}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Speedup)->Name("Optimise/speedup")->ArgNames({"bars"})->Args({200000})->Args({1000000})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rebind)->Name("Combination/rebind")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RunOne)->Name("Combination/run")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultStep)->Name("ResultStep/add")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Completion)->Name("Completion/rank200000")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeProcess)->Name("WholeProcess")->ArgNames({"bars"})->Args({200000})->Args({1000000})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
