// The replay road of the demo: the strategy the script road entered in the
// demo user's list replayed tick by tick over the sample week by the
// `replay` command, against the ticks a suitesrv of its own serves.
#include "replay_road.h"

#include <cstdio>
#include <sstream>

#include "backtest_road.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "strategy_road.h"

RoadOutcome RunReplayRoad(const std::string& name) {
  std::printf("replay road: %s on rb2505 1f over 2025-03-03 to 03-07 at speed 100 with replay\n", name.c_str());
  SampleWeekServer server;
  if (!server.up) {
    std::printf("  suitesrv did not start\n");
    return {};
  }
  const auto run = plat::RunProgramCaptured(
      plat::ProgramDir() + "/replay",
      {"--server", "127.0.0.1:" + std::to_string(server.history), "--tick-server",
       "127.0.0.1:" + std::to_string(server.tick), "--user", kDemoUserId, "--codes", "rb2505", "--from", "20250303",
       "--to", "20250307", "--speed", "100", "--strategy", name, "--cycle", "1f"});
  RoadOutcome outcome;
  std::string fills, account;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::printf("    %s\n", line.c_str());
    // "<strategy> on rb2505 1f: N fills" and "account: balance ...": the command's own figures.
    if (const auto at = line.find(": "); line.find(" fills") != std::string::npos && at != std::string::npos &&
                                         line.rfind("  ", 0) != 0)
      fills = line.substr(at + 2);
    if (line.rfind("account: ", 0) == 0) account = line;
  }
  std::istringstream errors(run.err);
  for (std::string line; std::getline(errors, line);)
    if (line.find("warning: ") != std::string::npos) std::printf("  %s\n", line.c_str());
  if (run.status != 0) {
    std::printf("  replay failed (exit status %d): %s", run.status, run.err.c_str());
    outcome.why = "replay failed (exit status " + std::to_string(run.status) + ")";
    return outcome;
  }
  if (fills.empty() || account.empty()) {
    outcome.why = "the replay printed no fills or no account line";
    return outcome;
  }
  outcome.ok = true;
  outcome.figures = fills + ", " + account;
  return outcome;
}
