// The whole back-test process, as a user starts it, over 1,000,155 one-minute
// bars of rb2505 (2,899 trading days, 345 bars a day) from a throw-away
// installation alone: the day files, the trade-date index, the contract's
// period file and rb's fee schedule (kept as a run keeps it; a run that finds
// none ends the benchmark) are in the installation, and the three
// servers named on the command line refuse every connection. Beside it the
// plain program plain_macross_csv reads the same bars from a CSV file and
// runs the same MA cross in plain C++, and the plain loop plain_macross_days
// maps the installation's own day files (hisdata/f), copies their closes and
// runs the same cross walk. One iteration runs, in turn:
//   the plain program, the plain loop, `backtest` without --out, `backtest`
//   with --out;
// counters (milliseconds of wall time, the mean of the iterations):
//   plain_ms, days_ms, run_ms, files_run_ms;
//   best_plain_ms, best_run_ms, best_files_run_ms: the fastest iteration of
//   each, and best_speed_vs_plain, best_files_over_run their ratios;
//   median_speed_vs_plain, median_files_over_run: the median of the ratios
//   taken within each iteration (its three programs run seconds apart, so a
//   slow minute moves all three), the figure the targets are read from;
//   speed_vs_plain = plain_ms / run_ms (target >= 1.0: not slower),
//   files_over_run = files_run_ms / run_ms (target <= 1.0);
//   median_run_over_days, median_cpu_over_days: the median of the run's
//   wall and CPU time (user + system) over the plain loop's within each
//   iteration (target: wall <= 1.25);
//   run_peak_mib, days_peak_mib: the peak resident memory of the run and of
//   the plain loop (the largest of the iterations), joined_mib the size of
//   the kept joined history the run maps, run_peak_over_joined their ratio;
//   same_trades = 1 when the back-test's trades.csv holds the plain
//   program's trades (count and price sum) and the plain loop found the
//   same, else 0;
//   same_files (with BACKTESTPROCESS_REFERENCE=DIR, the files of another
//   build kept by BACKTESTPROCESS_OUT) = 1 when every --out run wrote DIR's
//   files byte for byte and no others, else 0.
// The module is built from the installation's sample script by scriptc,
// outside the timing; two untimed runs first leave the installation as a
// user's is after its first runs (the joined history kept, the day folder's
// stamps noted).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../framework/marketdata/tests/day_files_install.h"
#include "../common/history_road.h"
#include "marketdata/joinedhistory.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDays = 2899;
// The plain loop reads the records at these places.
static_assert(sizeof(TickValue) == 120 && offsetof(TickValue, tradeTime) == 32 && offsetof(TickValue, close) == 48);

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

  // The plain loop's arguments: the installation's one-minute folder, the
  // contract and the range.
  std::vector<std::string> DaysArgs() const { return {install.path() + "/hisdata/f", "rb2505", from, to}; }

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

// One run of a program as a child: its status, wall and CPU time, peak
// memory, and its two output streams.
struct MeasuredRun {
  int status = -1;
  double wallMs = 0, cpuMs = 0, peakMiB = 0;
  std::string out, err;
};

MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
  MeasuredRun run;
  const std::string outFile = scratch + "/child.out", errFile = scratch + "/child.err",
                    usageFile = scratch + "/child.usage";
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  plat::ProcessOptions options;
  options.stdoutFd = out;
  options.stderrFd = err;
  std::vector<std::string> wrapped{usageFile, program};
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  std::remove(usageFile.c_str());
  // Through child_usage: its own peak memory, not this process's.
  const auto start = std::chrono::steady_clock::now();
  const plat::SpawnResult child = plat::StartProcess(CHILD_USAGE, wrapped, options);
  if (child.ok()) {
    run.status = plat::WaitProcess(child.pid).value_or(-1);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  if (out >= 0) ::close(out);
  if (err >= 0) ::close(err);
  double kib = 0, user = 0, system = 0;
  std::istringstream(plat::ReadWholeFile(usageFile).value_or("")) >> kib >> user >> system;
  run.cpuMs = user + system;
  run.peakMiB = kib / 1024.0;
  run.out = plat::ReadWholeFile(outFile).value_or("");
  run.err = plat::ReadWholeFile(errFile).value_or("");
  return run;
}

// The size of the largest kept joined history of the installation's
// one-minute folder (the one the run maps), MiB; 0 when none is kept.
double JoinedMiB(const std::string& install) {
  std::error_code ec;
  std::uintmax_t largest = 0;
  for (const auto& entry : fs::directory_iterator(install + "/hisdata/f/joined", ec))
    if (entry.path().extension() == ".bars") largest = std::max(largest, entry.file_size(ec));
  return static_cast<double>(largest) / (1024.0 * 1024.0);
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
  double plainMs = 0, runMs = 0, filesMs = 0, daysMs = 0;
  double bestPlain = 1e300, bestRun = 1e300, bestFiles = 1e300, bestDays = 1e300;  // the fastest iteration of each
  std::vector<double> speeds, filesOver, overDays, cpuOverDays;  // each iteration's own ratios
  double runPeak = 0, daysPeak = 0;
  bool same = true, sameFiles = true;
  int iteration = 0;
  // As a user's installation is after its first runs: one run keeps the
  // joined history (making its folder changes the day folder), and one run
  // once the day folder settled notes its files' stamps; neither is timed.
  for (int warm = 0; warm < 2; ++warm) {
    if (warm == 1) std::this_thread::sleep_for(std::chrono::seconds(kSettledSeconds) + std::chrono::milliseconds(300));
    const plat::ProgramRun run = plat::RunProgramCaptured(backtest, road.Args(""));
    if (run.status != 0) {
      state.SkipWithError(("backtest: " + run.err).c_str());
      return;
    }
  }
  for (auto _ : state) {
    std::string plainOut;
    const double plain = WallMs([&] { plat::RunProgram(PLAIN_MACROSS_CSV, {road.csv}, plainOut); });
    const MeasuredRun days = RunMeasured(PLAIN_MACROSS_DAYS, road.DaysArgs(), road.work.path());
    const MeasuredRun measured = RunMeasured(backtest, road.Args(""), road.work.path());
    plat::ProgramRun run{measured.status, measured.out, measured.err};
    const double alone = measured.wallMs;
    if (run.status != 0 || days.status != 0) {
      state.SkipWithError((run.status != 0 ? "backtest: " + run.err : "plain_macross_days: " + days.err).c_str());
      return;
    }
    same = same && days.out == plainOut;
    daysMs += days.wallMs;
    bestDays = std::min(bestDays, days.wallMs);
    overDays.push_back(alone / days.wallMs);
    cpuOverDays.push_back(measured.cpuMs / days.cpuMs);
    runPeak = std::max(runPeak, measured.peakMiB);
    daysPeak = std::max(daysPeak, days.peakMiB);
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
  state.counters["days_ms"] = daysMs / static_cast<double>(state.iterations());
  state.counters["best_days_ms"] = bestDays;
  state.counters["median_run_over_days"] = Median(overDays);
  state.counters["median_cpu_over_days"] = Median(cpuOverDays);
  state.counters["run_peak_mib"] = runPeak;
  state.counters["days_peak_mib"] = daysPeak;
  const double joined = JoinedMiB(road.install.path());
  state.counters["joined_mib"] = joined;
  state.counters["run_peak_over_joined"] = joined > 0 ? runPeak / joined : 0;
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
