// The whole back-test process, as a user starts it, over 1,000,155 one-minute
// bars of rb2505 (2,899 trading days, 345 bars a day) from a throw-away
// installation alone: the day files, the trade-date index, the contract's
// period file and the fee schedule are in the installation, and the three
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
//   program's trades (count and price sum), else 0.
// The module is built from the installation's sample script by scriptc,
// outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../common/history_road.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDays = 2899;
constexpr std::size_t kBarsPerDay = 345;

std::string DayText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

std::time_t DayStart(int y, int m, int d) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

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
    const std::string suite = SUITE_BUILT_DIR;
    std::error_code ec;
    for (const char* folder : {"update", "config"})
      fs::copy(suite + "/" + folder, install / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy the sample installation: " + ec.message();
      return;
    }
    // The trading days: weekdays that the installation's holiday list leaves,
    // counted back from 2025-03-07.
    std::set<std::time_t> holidays;
    {
      const std::string text = install.read("update/holiday.json");
      for (std::size_t at = text.find("\"utime\""); at != std::string::npos; at = text.find("\"utime\"", at + 1))
        holidays.insert(static_cast<std::time_t>(std::atoll(text.c_str() + text.find(':', at) + 1)));
    }
    std::vector<std::time_t> days;
    for (int back = 0; days.size() < kDays + 1; ++back) {
      std::time_t t = DayStart(2025, 3, 7);
      std::tm tm{};
      localtime_r(&t, &tm);
      tm.tm_mday -= back;
      tm.tm_isdst = -1;
      t = std::mktime(&tm);
      localtime_r(&t, &tm);
      if (tm.tm_wday == 0 || tm.tm_wday == 6 || holidays.count(t) != 0) continue;
      days.insert(days.begin(), t);
    }
    // days[0] only gives the first day its evening before.
    const std::vector<TickValue> series = benchroad::WanderingBars(kDays * kBarsPerDay);
    std::string csvText = "time,open,high,low,close,volume\n";
    std::string index = R"({"dataCode":[)", indexDates;
    char line[160];
    for (std::size_t k = 0; k < kDays; ++k) {
      const std::time_t day = days[k + 1], evening = days[k];
      // 21:01-23:00 of the trading evening before, then 09:01-10:15,
      // 10:31-11:30, 13:31-15:00.
      std::vector<double> times;
      for (int m = 1; m <= 120; ++m) times.push_back(static_cast<double>(evening + 21 * 3600 + 60 * m));
      for (int m = 1; m <= 75; ++m) times.push_back(static_cast<double>(day + 9 * 3600 + 60 * m));
      for (int m = 1; m <= 60; ++m) times.push_back(static_cast<double>(day + 10 * 3600 + 30 * 60 + 60 * m));
      for (int m = 1; m <= 90; ++m) times.push_back(static_cast<double>(day + 13 * 3600 + 30 * 60 + 60 * m));
      std::string bytes;
      for (std::size_t i = 0; i < kBarsPerDay; ++i) {
        TickValue bar = series[k * kBarsPerDay + i];
        bar.tradeTime = times[i];
        bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
        const int n = std::snprintf(line, sizeof line, "%.0f,%.15g,%.15g,%.15g,%.15g,%.15g\n", bar.tradeTime, bar.open,
                                    bar.high, bar.low, bar.close, bar.volume);
        csvText.append(line, static_cast<std::size_t>(n));
      }
      const std::string date = DayText(day);
      install.write("hisdata/f/rb2505-f-" + date + ".dat", bytes);
      index += std::string(k ? "," : "") + "\"rb2505\"";
      indexDates += std::string(k ? "," : "") + "\"" + date + "\"";
      bars += kBarsPerDay;
    }
    install.write("hisdata/index/rb2505.json", index + R"(],"dataTime":[)" + indexDates + "]}");
    install.write("update/code/rb2505.json",
                  R"({"alldata":[{"data":[{"endtime":1747238400,"hy":"rb2505","starttime":)" +
                      std::to_string(days.front()) + R"(}],"prefix":"rb2505"}]})");
    csv = work.path() + "/bars.csv";
    if (!plat::WriteFileAtomic(csv, csvText)) error = "cannot write " + csv;
    from = DayText(days[1]);
    to = DayText(days.back());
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
  bool same = true;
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
