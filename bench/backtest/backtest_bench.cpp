// The back-test road at the speed of the machine. Each benchmark runs the
// project's road and a plain C++ loop doing the same work in the same
// iteration, so their ratio holds even on a loaded machine:
//   Formularun/plots, Formularun/no_plots: formularun over a file of 2,000,000
//     one-minute bars with the sample MaCross script (standard output to
//     /dev/null), beside a loop that reads the same file and computes the same
//     cross; bars per second of both, and the peak memory of formularun per bar.
//   Formularun/reading: the same file through formularun's bar reader alone
//     (reading thread and hand-off, no formula), beside the same plain loop.
//   Module/MaCross, Module/SMA ...: the built module fed 200,000 bars from
//     memory as a strategy host feeds a shared history (one more bar seen in
//     place, new-bar flag, latest tick, Execute), beside
//     the same computation in plain C++; nanoseconds per bar of both, and for
//     the indicators called from a script their own cost per value (the time
//     of the empty script taken off); after one run outside the timing.
// The modules are built from scripts by scriptc --build once per run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formula/loader.h"
#include "formula/bars.h"
#include "plain_loops.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using backtest_bench::PlainMaCross;

namespace {

constexpr size_t kFileBars = 2000000;
constexpr size_t kMemoryBars = 200000;

const char* const kScripts[][2] = {
    {"MaCross", nullptr},  // the installation's sample
    {"Baseline", "Vars\n  Numeric v(0);\nBegin\n  v = Close;\nEnd\n"},
    {"SMA", "Vars\n  Numeric v(0);\nBegin\n  v = SMA(Close, 12, 1);\nEnd\n"},
    {"EMA", "Vars\n  Numeric v(0);\nBegin\n  v = EMA(Close, 12);\nEnd\n"},
    {"RSI", "Vars\n  Numeric v(0);\n  Numeric rsi(0);\nBegin\n  v = RsiFun(14, rsi);\nEnd\n"},
    {"MACD",
     "Vars\n  Numeric v(0);\n  Numeric dif(0);\n  Numeric dea(0);\n  Numeric bar(0);\nBegin\n"
     "  v = MacdFun(12, 26, 9, dif, dea, bar);\nEnd\n"},
};

// One-minute bars of a price that wanders around 3,500 in steps of 0.2.
std::string BarText(size_t count) {
  std::string text = "time,open,high,low,close,volume,openinterest\n";
  text.reserve(count * 60);
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> step(-4, 4), wick(0, 3), volume(1, 500);
  struct tm start {};
  start.tm_year = 2015 - 1900;
  start.tm_mon = 0;
  start.tm_mday = 5;
  start.tm_hour = 9;
  start.tm_isdst = -1;
  const time_t t0 = mktime(&start);
  long ticks = 17500;  // price / 0.2
  char stamp[32] = {};
  char line[128];
  for (size_t i = 0; i < count; ++i) {
    const time_t t = t0 + static_cast<time_t>(60 * i);
    if (i % 60 == 0) {
      struct tm tmv {};
      localtime_r(&t, &tmv);
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:", &tmv);
    }
    const long open = ticks;
    ticks += step(rng) - (ticks - 17500) / 400;
    const long high = std::max(open, ticks) + wick(rng), low = std::min(open, ticks) - wick(rng);
    const int len = std::snprintf(line, sizeof line, "%s%02d:00,%.1f,%.1f,%.1f,%.1f,%d,%d\n", stamp,
                                  static_cast<int>(i % 60), open * 0.2, high * 0.2, low * 0.2, ticks * 0.2,
                                  volume(rng), 20000 + static_cast<int>(i % 97));
    text.append(line, static_cast<size_t>(len));
  }
  return text;
}

struct Road {
  ~Road() {
    std::error_code ec;
    // BACKTEST_KEEP=1 leaves the modules and the bar file for a profiler's report.
    const char* keep = std::getenv("BACKTEST_KEEP");
    if (keep != nullptr && std::string(keep) == "1") return;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
  std::string folder;
  std::string barsFile;
  std::vector<TickValue> memoryBars;
  std::map<std::string, std::string> modules;
  std::string error;
};

void Build(Road& r) {
  std::error_code ec;
  r.folder = (fs::temp_directory_path() / ("backtest-bench-" + std::to_string(::getpid()))).string();
  fs::create_directories(r.folder, ec);
  const std::string suite = SUITE_BUILT_DIR;
  for (const auto& [name, text] : kScripts) {
    const std::string script =
        text == nullptr ? suite + "/system/formula/sample/MaCross.txt" : r.folder + "/" + name + ".txt";
    if (text != nullptr) plat::WriteFileAtomic(script, text);
    std::string output;
    // Class names of their own: the run-time has classes named SMA, EMA, ...
    const std::string className = text == nullptr ? std::string(name) : "Bench" + std::string(name);
    if (plat::RunProgram(suite + "/scriptc", {script, "--class", className, "--out", r.folder, "--build"}, output,
                         true) != 0) {
      r.error = std::string(name) + " did not build: " + output;
      return;
    }
    r.modules[name] = r.folder + "/" + className + ".so";
  }
  const std::string all = BarText(kFileBars);
  r.barsFile = r.folder + "/bars.csv";
  plat::WriteFileAtomic(r.barsFile, all);
  // The header and the first kMemoryBars bars.
  size_t end = 0;
  for (size_t line = 0; line <= kMemoryBars; ++line) end = all.find('\n', end) + 1;
  std::string error;
  if (!formula_host::ParseBars(all.substr(0, end), r.memoryBars, error)) r.error = error;
}

// Built on first use, removed at exit.
const Road& TheRoad() {
  static Road road;
  static const bool built = (Build(road), true);
  (void)built;
  return road;
}

double NoIndicator(const char*, int, int) { return std::nan(""); }
Bool NoOrder(const char*, SIGNAL_KIND, int, double, int) { return 1; }
double NoHandle(int, const void*) { return 1; }
double NoQuery(const char*, int, int) { return kNoHostValue; }
const ExternFunTable kTable{NoIndicator, NoOrder, NoHandle, NoQuery};

// A module fed bars from memory as a strategy host feeds a history.
class ModuleRun {
 public:
  // `plotLines` false runs the module as the back-test command and the
  // optimiser's runners do: no plot lines kept (the formula's line map off).
  bool Load(const std::string& path, std::string& error, bool plotLines = true) {
    // Loaded from its own file (one object at a time), so profilers find its symbols.
    formula::FormulaModule::Options options;
    options.privateCopy = false;
    std::shared_ptr<formula::FormulaModule> module = formula::FormulaModule::Load(path, options, error);
    if (!module) return false;
    m_sys.SetExternFun(&kTable);
    m_instance = formula::FormulaInstance::Create(module, &m_sys, error);
    if (!m_instance) return false;
    m_instance->Formula()->m_hrType = HIS_DATA;
    m_instance->Formula()->m_handleDatahrType = HIS_DATA;
    m_instance->Formula()->SetInitMoney(1000000);
    m_instance->Clear();
    m_instance->SetParams(m_instance->ParamValues());
    FormulaDataFunClass descriptor;
    descriptor.SetInfo("BENCH", 60, NOW_PRICE, nullptr);
    m_data = m_instance->Bind(descriptor);
    m_data->m_instrumentDetailInfo.dOnePriceMoney = 10;
    m_data->m_instrumentDetailInfo.dMargin = 0.1;
    if (!plotLines) m_instance->Formula()->SetPlotLineMap(nullptr);
    return true;
  }

  // One run over the bars from a cleared object; nanoseconds. The series
  // walks the bars in place, one more seen a pass, as a runner's series
  // walks the shared history of its period.
  double Run(const std::vector<TickValue>& bars) {
    m_instance->Clear();
    m_data->KBarData.Share({}, bars.data(), bars.size());
    const auto start = std::chrono::steady_clock::now();
    for (const TickValue& bar : bars) {
      m_data->KBarData.SeeNext();
      m_data->m_IsInsertOneBar = true;
      m_data->m_tv = bar;
      m_instance->Execute();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }

  size_t Trades() const { return m_instance->Formula()->m_tradeDataVec.size(); }

 private:
  SysFunction m_sys;
  std::unique_ptr<formula::FormulaInstance> m_instance;
  FormulaDataFunClass* m_data = nullptr;
};

template <typename Plain>
void RunModuleBeside(benchmark::State& state, const std::string& name, Plain plain, bool plotLines = true) {
  const Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  ModuleRun run;
  std::string error;
  if (!run.Load(road.modules.at(name), error, plotLines)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // An indicator's own cost per value: its script's time less that of the
  // empty script (the host's feed and the run cycle), measured alike.
  const bool indicator = name != "MaCross" && name != "Baseline";
  ModuleRun baseline;
  if (indicator && !baseline.Load(road.modules.at("Baseline"), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto& bars = road.memoryBars;
  // One run each outside the timing: the first takes the process's fresh
  // memory for the bars and the series (page faults), which a module's
  // steady cost a bar does not hold.
  run.Run(bars);
  if (indicator) baseline.Run(bars);
  double roadNs = 0, plainNs = 0, baselineNs = 0;
  // The fastest run of each beside the means: this machine's speed swings
  // from run to run (up to twice), the fastest shows the code's own cost.
  double bestRoadNs = 0, bestPlainNs = 0, bestBaselineNs = 0;
  for (auto _ : state) {
    const double ns = run.Run(bars);
    roadNs += ns;
    state.SetIterationTime(ns / 1e9);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain(bars));
    const double plainRunNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    plainNs += plainRunNs;
    bestRoadNs = bestRoadNs == 0 ? ns : std::min(bestRoadNs, ns);
    bestPlainNs = bestPlainNs == 0 ? plainRunNs : std::min(bestPlainNs, plainRunNs);
    if (indicator) {
      const double base = baseline.Run(bars);
      baselineNs += base;
      bestBaselineNs = bestBaselineNs == 0 ? base : std::min(bestBaselineNs, base);
    }
  }
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(bars.size());
  state.counters["road_ns_per_bar"] = roadNs / n;
  state.counters["plain_ns_per_bar"] = plainNs / n;
  state.counters["road_best_ns_per_bar"] = bestRoadNs / static_cast<double>(bars.size());
  state.counters["plain_best_ns_per_bar"] = bestPlainNs / static_cast<double>(bars.size());
  state.counters["speed_vs_plain"] = plainNs / roadNs;
  if (indicator) {
    state.counters["ns_per_value"] = (roadNs - baselineNs) / n;
    // The same from the fastest run of each.
    state.counters["best_ns_per_value"] = (bestRoadNs - bestBaselineNs) / static_cast<double>(bars.size());
  }
  if (name == "MaCross") {
    PlainMaCross cross;
    for (const TickValue& b : bars) cross.Bar(b.tradeTime, b.close);
    if (cross.Trades().size() != run.Trades()) state.SkipWithError("the plain loop trades otherwise");
    state.counters["trades"] = static_cast<double>(run.Trades());
  }
}

void BM_Module(benchmark::State& state, const std::string& name, bool plotLines) {
  using namespace backtest_bench;
  if (name == "MaCross") {
    RunModuleBeside(
        state, name,
        [](const std::vector<TickValue>& bars) {
          PlainMaCross cross;
          for (const TickValue& b : bars) cross.Bar(b.tradeTime, b.close);
          return cross.Trades().size();
        },
        plotLines);
  } else if (name == "Baseline") {
    RunModuleBeside(state, name, [](const std::vector<TickValue>& bars) {
      double total = 0;
      for (const TickValue& b : bars) total += b.close;
      return total;
    });
  } else if (name == "SMA") {
    RunModuleBeside(state, name, [](const std::vector<TickValue>& bars) { return PlainSma(bars, 12, 1); });
  } else if (name == "EMA") {
    RunModuleBeside(state, name, [](const std::vector<TickValue>& bars) { return PlainEma(bars, 12); });
  } else if (name == "RSI") {
    RunModuleBeside(state, name, [](const std::vector<TickValue>& bars) { return PlainRsi(bars, 14); });
  } else if (name == "MACD") {
    RunModuleBeside(state, name, [](const std::vector<TickValue>& bars) { return PlainMacd(bars, 12, 26, 9); });
  }
}

// formularun over the bar file: wall time and peak memory of the process.
bool RunFormularun(const std::vector<std::string>& args, double& seconds, long& maxRssKb, std::string& error) {
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  plat::ProcessOptions options;
  options.stdoutFd = devnull;
  const auto start = std::chrono::steady_clock::now();
  const auto child = plat::StartProcess(std::string(SUITE_BUILT_DIR) + "/formularun", args, options);
  ::close(devnull);
  if (!child.ok()) {
    error = "formularun did not start";
    return false;
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  maxRssKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "formularun failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

void BM_Formularun(benchmark::State& state, bool plots) {
  const Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  std::vector<std::string> args = {road.modules.at("MaCross"), road.barsFile};
  if (!plots) args.push_back("--no-plots");
  double roadSeconds = 0, plainSeconds = 0;
  long maxRss = 0;
  for (auto _ : state) {
    double seconds = 0;
    long rss = 0;
    std::string error;
    if (!RunFormularun(args, seconds, rss, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    roadSeconds += seconds;
    maxRss = std::max(maxRss, rss);
    const auto start = std::chrono::steady_clock::now();
    std::string trades;
    benchmark::DoNotOptimize(backtest_bench::PlainMaCrossOverFile(road.barsFile, trades));
    plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double bars = static_cast<double>(state.iterations()) * static_cast<double>(kFileBars);
  state.counters["road_bars_per_s"] = bars / roadSeconds;
  state.counters["plain_bars_per_s"] = bars / plainSeconds;
  state.counters["speed_vs_plain"] = plainSeconds / roadSeconds;
  state.counters["peak_bytes_per_bar"] = static_cast<double>(maxRss) * 1024 / static_cast<double>(kFileBars);
}

// The bar file through formularun's reader alone (read and parsed on its
// own thread, a few blocks ahead of a caller that only sums the closes): the
// most bars a second formularun can take once the formula is faster.
void BM_ReadAhead(benchmark::State& state) {
  const Road& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  double roadSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    formula_host::BarFile file;
    std::string error;
    double sum = 0;
    if (!file.Open(road.barsFile, error) ||
        !file.ForEachBlockAhead([&sum](const TickValue* bars, size_t count) {
          for (size_t i = 0; i < count; ++i) sum += bars[i].close;
        }, error, 1024)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(sum);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    roadSeconds += seconds;
    const auto plainStart = std::chrono::steady_clock::now();
    std::string trades;
    benchmark::DoNotOptimize(backtest_bench::PlainMaCrossOverFile(road.barsFile, trades));
    plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count();
  }
  const double bars = static_cast<double>(state.iterations()) * static_cast<double>(kFileBars);
  state.counters["road_bars_per_s"] = bars / roadSeconds;
  state.counters["plain_bars_per_s"] = bars / plainSeconds;
  state.counters["speed_vs_plain"] = plainSeconds / roadSeconds;
}

const int kRegistered = [] {
  benchmark::RegisterBenchmark("Formularun/reading", BM_ReadAhead)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Formularun/plots", BM_Formularun, true)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Formularun/no_plots", BM_Formularun, false)
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  for (const auto& [name, text] : kScripts) {
    const std::string title = std::string("Module/") + name;
    if (std::string_view(name) == "MaCross") {
      // The strategy as the back-test command and the optimiser run it (its
      // two plot lines not kept), and with its lines kept in memory.
      benchmark::RegisterBenchmark((title + "/no_lines").c_str(), BM_Module, std::string(name), false)
          ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
      benchmark::RegisterBenchmark((title + "/lines").c_str(), BM_Module, std::string(name), true)
          ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
      continue;
    }
    // The other scripts plot nothing: their line map stays as the host sets it.
    benchmark::RegisterBenchmark(title.c_str(), BM_Module, std::string(name), true)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
  }
  return 0;
}();

}  // namespace
