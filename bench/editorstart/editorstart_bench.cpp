// The editor's start with a strategy named in its launch argument: the real
// scriptstudio exec'd ten times in a throw-away installation, each time from
// the exec to the first paint of the strategy's tab with its text coloured,
// as the editor logs it ("首次着色显示 ... 时刻 <ms>"), and the program's own
// figure since its exec ("启动后 N ms"). The plain baseline in the same run:
// the same program exec'd for its version alone (the loader and the
// libraries, no window). The start-up phases' timing lines ("... 消耗时间为：")
// are reported by their medians, and `loader_after_paint` counts the starts
// whose loader thread ended after the first paint (it does not hold the window).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>

#include "documents/strategy_container.h"
#include "foundation/pathutil.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long long WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A throw-away installation with MaCross of user "bench", removed at the end.
struct Installation {
  std::string root, install, error;
  Installation() {
    std::string pattern = Path_GetUserTempDir() + "/bench-editorstart-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error = "no temporary folder";
      return;
    }
    root = pattern;
    install = root + "/suite";
    if (!localsuite::LayOutTerminal(SUITE_BUILT_DIR, install, &error)) return;
    const std::string user = install + "/system/user/bench";
    std::error_code ec;
    fs::create_directories(user, ec);
    fs::copy_file(install + "/resource/Template/userformula.db", user + "/userformula.db", ec);
    sqlite3* db = nullptr;
    const bool registered =
        sqlite3_open((user + "/userformula.db").c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "insert into Function values('MaCross',4,'MaCross.qrx',0,'','',4,'MaCross','','','',5,0,'')",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const std::string script =
        plat::ReadWholeFile(std::string(SUITE_BUILT_DIR) + "/system/formula/sample/MaCross.txt").value_or("");
    if (!registered || script.empty() || StrategyContainer::Write(user + "/MaCross.qrx", script, "") != kContainerOk)
      error = "MaCross cannot be registered";
    const std::string runtime = root + "/runtime";
    fs::create_directories(runtime, ec);
    ::chmod(runtime.c_str(), 0700);
  }
  ~Installation() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

void BM_ExecToFirstColouredPaint(benchmark::State& state) {
  constexpr int kRuns = 10;
  Installation inst;
  if (!inst.error.empty()) {
    state.SkipWithError(inst.error.c_str());
    return;
  }
  const std::string drive = inst.root + "/start.drive";
  if (!plat::WriteFileAtomic(drive, "wait-log 首次着色显示 60000\nclose CMainFrame\n") ||
      ::chmod(drive.c_str(), 0600) != 0) {
    state.SkipWithError("no drive file");
    return;
  }
  // The editor's lock and notice socket are this run's own.
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", (inst.root + "/runtime").c_str(), 1);
  const std::string program = inst.install + "/scriptstudio";
  const std::regex paint("首次着色显示 MaCross 启动后 (-?[0-9]+) ms 时刻 ([0-9]+)");
  const std::regex phase("<([^>]+)>:\\s*([^\\n]*?) ?消耗时间为：([0-9]+)ms");
  std::string error;
  for (auto _ : state) {
    std::vector<double> paintMs, ownMs, versionMs;
    std::map<std::string, std::vector<double>> phases;
    int loaderAfterPaint = 0;
    for (int i = 0; i < kRuns && error.empty(); ++i) {
      const auto before = std::chrono::steady_clock::now();
      const plat::ProgramRun version = plat::RunProgramCaptured(program, {"--version"});
      versionMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
      if (version.status != 0) error = "scriptstudio --version ended with " + std::to_string(version.status);
      const long long start = WallMs();
      const plat::ProgramRun run =
          plat::RunProgramCaptured(program, {"--drive", drive, "bench|127.0.0.1|1883|127.0.0.1|9010|MaCross"});
      if (run.status != 0) {
        error = "scriptstudio ended with " + std::to_string(run.status) + ": " + run.err;
        break;
      }
      const std::string log = plat::ReadWholeFile(inst.install + "/system/error/script.txt").value_or("");
      std::smatch m;
      if (!std::regex_search(log, m, paint)) {
        error = "the editor logged no first paint";
        break;
      }
      ownMs.push_back(std::stod(m[1]));
      paintMs.push_back(static_cast<double>(std::stoll(m[2]) - start));
      const auto paintAt = static_cast<std::size_t>(m.position(0));
      const auto loaderEnd = log.find("脚本编辑器初始化数据结束");
      if (loaderEnd != std::string::npos && loaderEnd > paintAt) ++loaderAfterPaint;
      for (std::sregex_iterator it(log.begin(), log.end(), phase), end; it != end; ++it)
        phases[(*it)[2].length() > 0 ? (*it)[2].str() : (*it)[1].str()].push_back(std::stod((*it)[3]));
    }
    if (!error.empty()) break;
    state.SetIterationTime(Median(paintMs) / 1000);
    state.counters["first_paint_median_ms"] = Median(paintMs);
    state.counters["own_since_exec_median_ms"] = Median(ownMs);
    state.counters["version_exec_median_ms"] = Median(versionMs);
    state.counters["ratio_to_version_exec"] = Median(paintMs) / std::max(1.0, Median(versionMs));
    state.counters["loader_after_paint"] = loaderAfterPaint;
    for (const auto& [label, ms] : phases) state.counters["phase " + label + " ms"] = Median(ms);
  }
  if (oldRuntime)
    ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_ExecToFirstColouredPaint)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
