// The back-test road of the demo: the strategy the script road entered in the
// demo user's list, back-tested by the `backtest` command over the sample
// week's history and fee schedules that a suitesrv of its own serves; the
// command's table is printed as it comes, with its warnings.
#include "backtest_road.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/installdir.h"
#include "platform/process.h"
#include "strategy_road.h"
#include "localsuite/wait.h"

namespace fs = std::filesystem;

SampleWeekServer::SampleWeekServer(bool tickOnHistoryPort) {
  const std::string dir = plat::ProgramDir();
  ready = (fs::temp_directory_path() / ("suitedemo-ready-" + std::to_string(::getpid()))).string();
  std::error_code ec;
  plat::SpawnResult server;
  // A port picked free can be taken by another program before suitesrv
  // listens on it (suitesrv then ends at once): then other ones.
  for (int attempt = 0; attempt < 5 && !up; ++attempt) {
    history = plat::FreeLoopbackPort();
    tick = tickOnHistoryPort ? history : plat::FreeLoopbackPort();
    web = plat::FreeLoopbackPort();
    files = plat::FreeLoopbackPort();
    fs::remove(ready, ec);
    server = plat::StartProcess(
        dir + "/suitesrv", {"--web-port", std::to_string(web), "--history-port", std::to_string(history),
                            "--tick-port", std::to_string(tick), "--static-port", std::to_string(files), "--today",
                            "20250307", "--log", "/dev/null", "--ready", ready});
    if (!server.ok()) break;
    bool ended = false;
    WaitFor(
        [&] {
          ended = plat::WaitProcess(server.pid, std::chrono::milliseconds(0)).has_value();
          return ended || fs::exists(ready);
        },
        std::chrono::seconds(30));
    up = !ended && fs::exists(ready);
    if (!up && !ended) {
      ::kill(server.pid, SIGTERM);
      plat::WaitProcess(server.pid);
    }
  }
  if (up) pid = server.pid;
}

SampleWeekServer::~SampleWeekServer() {
  if (up) {
    ::kill(pid, SIGTERM);
    plat::WaitProcess(pid);
  }
  std::error_code ec;
  fs::remove(ready, ec);
}

RoadOutcome RunBacktestRoad(const std::string& name) {
  const std::string dir = plat::ProgramDir();
  std::printf("back-test road: %s on rb2505 1f over 2025-03-03 to 03-07 with backtest\n", name.c_str());
  SampleWeekServer server;
  if (!server.up) {
    std::printf("  suitesrv did not start\n");
    return {};
  }
  const auto run = plat::RunProgramCaptured(
      dir + "/backtest",
      {"--server", "127.0.0.1:" + std::to_string(server.history), "--tick-server", "127.0.0.1:" + std::to_string(server.tick),
       "--web-server", "127.0.0.1:" + std::to_string(server.web), "--user", kDemoUserId, "--strategy", name, "--code",
       "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"});
  RoadOutcome outcome;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::printf("    %s\n", line.c_str());
    // The table's own figures for the one line: "<label>  <value>".
    for (const std::string label : {"最终净值", "手续费", "交易次数"}) {
      if (line.rfind(label, 0) != 0) continue;
      const auto value = line.find_first_not_of(" \t", label.size());
      if (value == std::string::npos || value == label.size()) continue;
      outcome.figures += (outcome.figures.empty() ? "" : ", ") + label + " " + line.substr(value);
    }
  }
  // Warnings (a contract without a fee schedule counts no commissions) show
  // with the table they concern.
  std::istringstream errors(run.err);
  for (std::string line; std::getline(errors, line);)
    if (line.find("warning: ") != std::string::npos) std::printf("  %s\n", line.c_str());
  if (run.status != 0) {
    std::printf("  backtest failed (exit status %d): %s", run.status, run.err.c_str());
    outcome.why = "backtest failed (exit status " + std::to_string(run.status) + ")";
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}
