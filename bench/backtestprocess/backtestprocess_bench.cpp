// The whole back-test process, as a user starts it, over 1,000,155 one-minute
// bars of rb2505 (2,899 trading days, 345 bars a day) from a throw-away
// installation alone: the day files, the trade-date index, the contract's
// period file and rb's fee schedule (kept as a run keeps it; a run that finds
// none ends the benchmark) are in the installation, and the three
// servers named on the command line refuse every connection. Beside it the
// plain program plain_macross_csv reads the same bars from a CSV file and
// runs the same MA cross in plain C++. One iteration runs, in turn:
//   the plain program, `backtest` without --out, `backtest` with --out;
// counters (milliseconds of wall time, the mean of the iterations):
//   plain_ms, run_ms, files_run_ms;
//   best_plain_ms, best_run_ms, best_files_run_ms: the fastest iteration of
//   each, and best_speed_vs_plain, best_files_over_run their ratios;
//   median_speed_vs_plain, median_files_over_run: the median of the ratios
//   taken within each iteration (its three programs run seconds apart, so a
//   slow minute moves all three), the figure the targets are read from;
//   speed_vs_plain = plain_ms / run_ms (target >= 1.0: not slower),
//   files_over_run = files_run_ms / run_ms (target <= 1.0);
//   same_trades = 1 when the back-test's trades.csv holds the plain
//   program's trades (count and price sum), else 0;
//   same_files (with BACKTESTPROCESS_REFERENCE=DIR, the files of another
//   build kept by BACKTESTPROCESS_OUT) = 1 when every --out run wrote DIR's
//   files byte for byte and no others, else 0.
// The module is built from the installation's sample script by scriptc,
// outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../framework/marketdata/tests/day_files_install.h"
#include "../common/history_road.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDays = 2899;

struct ProcessRoad {
  suitetest::TempInstallDir install;
  suitetest::TempDir work;
  suitetest::RefusingLoopbackPort refusing;
  std::string module, csv, from, to, error;
  std::size_t bars = 0;
  std::string expected;  // the plain program's answer

  ProcessRoad() {
    module = benchroad::BuildSampleMaCross(install, error);
    if (module.empty()) return;
    const mdtest::DayFileHistory history =
        mdtest::WriteDayFileHistory(install, benchroad::WanderingBars(kDays * mdtest::kBarsPerDay));
    if (!history.error.empty()) {
      error = history.error;
      return;
    }
    std::string csvText = "time,open,high,low,close,volume\n";
    char line[160];
    for (const TickValue& bar : history.bars) {
      const int n = std::snprintf(line, sizeof line, "%.0f,%.15g,%.15g,%.15g,%.15g,%.15g\n", bar.tradeTime, bar.open,
                                  bar.high, bar.low, bar.close, bar.volume);
      csvText.append(line, static_cast<std::size_t>(n));
    }
    bars = history.bars.size();
    csv = work.path() + "/bars.csv";
    if (!plat::WriteFileAtomic(csv, csvText)) error = "cannot write " + csv;
    from = history.from;
    to = history.to;
    Keep();
  }

  // BACKTESTPROCESS_KEEP=DIR copies the installation to DIR/install and
  // writes the run's arguments (one a line, the installation's path as
  // DIR/install, port 1 refusing) to DIR/args.txt, to run the process by hand
  // (under callgrind, with a phase breakdown).
  void Keep() const {
    const char* keep = std::getenv("BACKTESTPROCESS_KEEP");
    if (keep == nullptr || *keep == '\0' || !error.empty()) return;
    const std::string copy = std::string(keep) + "/install";
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::create_directories(keep, ec);
    fs::copy(install.path(), copy, fs::copy_options::recursive, ec);
    std::string lines;
    for (std::string arg : Args("")) {
      if (arg.rfind(install.path(), 0) == 0) arg = copy + arg.substr(install.path().size());
      if (arg.rfind("127.0.0.1:", 0) == 0) arg = "127.0.0.1:1";
      lines += arg + "\n";
    }
    plat::WriteFileAtomic(std::string(keep) + "/args.txt", lines);
  }

  std::vector<std::string> Args(const std::string& out) const {
    const std::string refused = "127.0.0.1:" + std::to_string(refusing.port());
    std::vector<std::string> args = {"--dir",     install.path(), "--server", refused,  "--tick-server", refused,
                                     "--web-server", refused,     "--strategy", module, "--code",        "rb2505",
                                     "--cycle",   "1f",           "--from",   from,     "--to",          to};
    if (!out.empty()) {
      args.push_back("--out");
      args.push_back(out);
    }
    return args;
  }
};

ProcessRoad& TheRoad() {
  static ProcessRoad road;
  return road;
}

double WallMs(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The trades of trades.csv as the plain program prints them: count, price sum.
std::string TradesOf(const std::string& file) {
  const std::string text = plat::ReadWholeFile(file).value_or("");
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  std::size_t count = 0;
  double sum = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');) fields.push_back(f);
    if (fields.size() < 6) continue;
    ++count;
    sum += std::atof(fields[5].c_str());
  }
  char answer[64];
  std::snprintf(answer, sizeof answer, "%zu %.2f\n", count, sum);
  return answer;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  if (values.size() % 2 != 0) return *mid;
  return (*mid + *std::max_element(values.begin(), mid)) / 2;
}

// True when the folder `out` holds the files of `reference`, byte for byte,
// and no others.
bool SameFiles(const std::string& reference, const std::string& out) {
  std::error_code ec;
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(reference, ec)) {
    const std::string name = entry.path().filename().string();
    const auto want = plat::ReadWholeFile(entry.path().string());
    const auto got = plat::ReadWholeFile(out + "/" + name);
    if (!want || !got || *want != *got) return false;
    ++count;
  }
  std::size_t made = 0;
  for (const auto& entry : fs::directory_iterator(out, ec)) made += entry.is_regular_file() ? 1 : 0;
  return !ec && count > 0 && made == count;
}

void BM_Process(benchmark::State& state) {
  ProcessRoad& road = TheRoad();
  if (!road.error.empty()) {
    state.SkipWithError(road.error.c_str());
    return;
  }
  // BACKTESTPROCESS_PROGRAM=FILE times another build's backtest (two builds
  // run alternately in the same minutes).
  const char* other = std::getenv("BACKTESTPROCESS_PROGRAM");
  const std::string backtest = other != nullptr && *other != '\0' ? other : suitetest::BuiltProgram("backtest");
  double plainMs = 0, runMs = 0, filesMs = 0;
  double bestPlain = 1e300, bestRun = 1e300, bestFiles = 1e300;  // the fastest iteration of each
  std::vector<double> speeds, filesOver;  // each iteration's own ratios
  bool same = true, sameFiles = true;
  int iteration = 0;
  for (auto _ : state) {
    std::string plainOut;
    const double plain = WallMs([&] { plat::RunProgram(PLAIN_MACROSS_CSV, {road.csv}, plainOut); });
    plat::ProgramRun run;
    const double alone = WallMs([&] { run = plat::RunProgramCaptured(backtest, road.Args("")); });
    if (run.status != 0) {
      state.SkipWithError(("backtest: " + run.err).c_str());
      return;
    }
    // Every run prices its trades with the installation's kept schedule: a
    // run without one would count its commissions as 0, and its files would
    // be another build's files in no byte of their figures.
    if (run.err.find("no fee schedule") != std::string::npos) {
      state.SkipWithError(("backtest: " + run.err).c_str());
      return;
    }
    const std::string out = road.work.path() + "/out" + std::to_string(iteration++);
    const double withFiles = WallMs([&] { run = plat::RunProgramCaptured(backtest, road.Args(out)); });
    plainMs += plain;
    runMs += alone;
    filesMs += withFiles;
    bestPlain = std::min(bestPlain, plain);
    bestRun = std::min(bestRun, alone);
    bestFiles = std::min(bestFiles, withFiles);
    speeds.push_back(plain / alone);
    filesOver.push_back(withFiles / alone);
    if (run.status != 0) {
      state.SkipWithError(("backtest --out: " + run.err).c_str());
      return;
    }
    same = same && TradesOf(out + "/trades.csv") == plainOut;
    // BACKTESTPROCESS_REFERENCE=DIR: the files against another build's (its BACKTESTPROCESS_OUT).
    if (const char* reference = std::getenv("BACKTESTPROCESS_REFERENCE"); reference != nullptr && *reference != '\0')
      sameFiles = sameFiles && SameFiles(reference, out);
    std::error_code ec;
    // BACKTESTPROCESS_OUT=DIR keeps the last run's files there (to compare two builds' files).
    if (const char* keep = std::getenv("BACKTESTPROCESS_OUT"); keep != nullptr && *keep != '\0') {
      fs::remove_all(keep, ec);
      fs::rename(out, keep, ec);
      if (ec) fs::copy(out, keep, fs::copy_options::recursive, ec);
    }
    fs::remove_all(out, ec);
  }
  state.counters["bars"] = static_cast<double>(road.bars);
  state.counters["plain_ms"] = plainMs / static_cast<double>(state.iterations());
  state.counters["run_ms"] = runMs / static_cast<double>(state.iterations());
  state.counters["files_run_ms"] = filesMs / static_cast<double>(state.iterations());
  state.counters["speed_vs_plain"] = plainMs / runMs;
  state.counters["files_over_run"] = filesMs / runMs;
  state.counters["same_trades"] = same ? 1 : 0;
  if (const char* reference = std::getenv("BACKTESTPROCESS_REFERENCE"); reference != nullptr && *reference != '\0')
    state.counters["same_files"] = sameFiles ? 1 : 0;
  // The fastest iteration of each program: steadier on a noisy machine,
  // where one slow iteration moves a mean.
  state.counters["best_plain_ms"] = bestPlain;
  state.counters["best_run_ms"] = bestRun;
  state.counters["best_files_run_ms"] = bestFiles;
  state.counters["best_speed_vs_plain"] = bestPlain / bestRun;
  state.counters["best_files_over_run"] = bestFiles / bestRun;
  state.counters["median_speed_vs_plain"] = Median(speeds);
  state.counters["median_files_over_run"] = Median(filesOver);
}

}  // namespace

BENCHMARK(BM_Process)->Name("Process/macross_1M")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
