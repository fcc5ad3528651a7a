// The terminal's start as a user makes it, on a throw-away installation
// against suitesrv (the login page and service, serving the build's sample
// market data) and a mosquitto quote broker: `dedizirez -dontupdate
// --drive FILE`, the drive file typing the login at once (login, disclaimer,
// the main window's picture, the close). Beside it the plain program
// plain_window opens and paints one window of the same size. One iteration
// runs, in turn, plain_window and dedizirez; each is timed from exec until
// its picture file exists (the first paint). Counters (medians over the
// iterations, milliseconds):
//   plain_ms, start_ms (exec to the main window's first paint; target <= 1500),
//   start_over_plain = start_ms / plain_ms,
//   phase_<label>_<step>: the step-timing lines the program logs
//   ("OnInitDialog_3 use 12 tick": the set-up's step 3 took 12 ms).
// Run with --benchmark_repetitions=1 --benchmark_min_time=10x for the median of 10.
// TERMINALSTART_KEEP=DIR copies the last start's logs (system/error/) and its
// picture (terminal.png) into DIR.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "quotefeed/mosquitto_broker.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds from exec until `picture` exists; -1 when the program ended
// without it or 60 s passed.
double TimeToPicture(const std::string& program, const std::vector<std::string>& args, const std::string& picture) {
  std::error_code ec;
  fs::remove(picture, ec);
  const auto start = std::chrono::steady_clock::now();
  const plat::SpawnResult child = plat::StartProcess(program, args);
  if (!child.ok()) return -1;
  double ms = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    if (fs::exists(picture) && fs::file_size(picture, ec) > 0) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  plat::WaitProcess(child.pid);
  return ms;
}

void BM_TerminalStart(benchmark::State& state) {
  const fs::path built = SUITE_BUILT_DIR;
  // The stand-in serves the build's sample market data (the contract table,
  // holidays, server list, ...), as a deployed business server does: a first
  // start downloads them, and no request ends on a missing page.
  suitetest::TempDir serverData;
  std::error_code ec;
  // TERMINALSTART_BARE=1: bare stand-ins (suitesrv without data, every page but
  // the login missing; no quote broker named), the start's road when its
  // servers answer nothing useful.
  const char* bareSetting = std::getenv("TERMINALSTART_BARE");
  const bool bare = bareSetting != nullptr && std::string(bareSetting) == "1";
  if (!bare) fs::copy(built / "serverdata", serverData.path(), fs::copy_options::recursive, ec);
  suitetest::SuiteServer::Options options;
  options.dataDir = serverData.path();
  suitetest::SuiteServer server(options);
  // The quote broker the quote adapter connects to at the main window's set-up.
  mqtttest::MosquittoBroker broker;
  const std::string secret = "Bench-pw1";
  fs::create_directories(server.dataDir() + "/cloud");
  plat::WriteFileAtomic(server.dataDir() + "/cloud/accounts.json", "{\"demo\":\"" + secret + "\"}");
  // The installation is laid out once and copied afresh for every start
  // (outside the timing): each start is a new user's first.
  suitetest::TempDir dir;
  const fs::path install = fs::path(dir.path()) / "template";
  fs::create_directories(install, ec);
  for (const char* file : {"dedizirez", "thosttraderapi_se.so", "quotefeed.so"})
    fs::copy_file(built / file, install / file, ec);
  for (const char* folder : {"config", "res", "resource"})
    fs::copy(built / folder, install / folder, fs::copy_options::recursive, ec);
  {
    const std::string settings = plat::ReadWholeFile(built / "config/config.ini").value_or("");
    plat::WriteFileAtomic(install / "config/config.ini",
                          settings + "\n[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.port("web")) + "\n");
    if (!bare)
      plat::WriteFileAtomic(install / "Hq_Config.ini",
                            "[HQ MQTT]\nIP=" + broker.host() + "\nPort=" + std::to_string(broker.port()) + "\n");
  }
  const fs::path run = fs::path(dir.path()) / "run";
  const std::string shot = (run / "terminal.png").string(), plainShot = (dir.path() + "/plain.png");
  const std::string drive = dir.path() + "/start.drive";
  plat::WriteFileAtomic(drive, "password " + secret +
                                   "\nwait-window CQRXLoaderDlg 30000\ntype account demo\ntype-password password\n"
                                   "press login\nwait-window CDlgDisclaimer 30000\npress agree\npress ok\n"
                                   "wait-window CDedizirezDlg 60000\nscreenshot " + shot +
                                   " CDedizirezDlg\nclose CDedizirezDlg\n");
  ::chmod(drive.c_str(), 0600);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("DISPLAY");

  std::vector<double> plain, start;
  std::map<std::string, std::vector<double>> phases;
  const std::regex phase(R"(<Data_CountTime>: (\S+) use (\d+) tick)");
  for (auto _ : state) {
    plain.push_back(TimeToPicture(PLAIN_WINDOW, {plainShot}, plainShot));
    state.PauseTiming();
    fs::remove_all(run, ec);
    fs::copy(install, run, fs::copy_options::recursive, ec);
    state.ResumeTiming();
    start.push_back(TimeToPicture((run / "dedizirez").string(), {"-dontupdate", "--drive", drive}, shot));
    const std::string log = plat::ReadWholeFile(run / "system/error/formula.txt").value_or("");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), phase); it != std::sregex_iterator(); ++it)
      phases[(*it)[1]].push_back(std::stod((*it)[2]));
  }
  if (const char* keep = std::getenv("TERMINALSTART_KEEP"); keep != nullptr && *keep != '\0') {
    fs::create_directories(keep, ec);
    fs::copy(run / "system/error", keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    fs::copy_file(shot, fs::path(keep) / "terminal.png", fs::copy_options::overwrite_existing, ec);
  }
  state.counters["plain_ms"] = Median(plain);
  state.counters["start_ms"] = Median(start);
  state.counters["start_over_plain"] = Median(plain) > 0 ? Median(start) / Median(plain) : 0;
  state.counters["failed_starts"] = static_cast<double>(std::count(start.begin(), start.end(), -1.0));
  for (const auto& [name, values] : phases) state.counters["phase_" + name] = Median(values);
}
BENCHMARK(BM_TerminalStart)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
