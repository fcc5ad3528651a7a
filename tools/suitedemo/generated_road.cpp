// The generated strategy's road of the demo: a strategy description built
// into the demo user's module by the strategy generator's headless road, and
// back-tested by the `backtest` command over the sample week.
#include "generated_road.h"

#include <cstdio>
#include <sstream>

#include "backtest_road.h"
#include "foundation/userdata.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "strategy_road.h"

namespace {

constexpr const char* kGeneratedName = "均线测试";
constexpr const char* kBuiltMark = "策略编译成功! ";

void PrintIndented(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) std::printf("  %s\n", line.c_str());
}

}  // namespace

RoadOutcome RunGeneratedRoad() {
  const std::string dir = plat::ProgramDir();
  std::printf("generated strategy road: share/gen/macd.json built as %s for user %s by stratforge --build\n",
              kGeneratedName, kDemoUserId);
  RoadOutcome outcome;
  // The generator's store of the user, as the terminal's log-in lays it out.
  if (!File_RefreshUserDatabase("resource/Template/", Path_GetUserSettingDir(kDemoUserId), "AutoFormula.db")) {
    outcome.why = "the demo user's AutoFormula.db could not be laid out";
    return outcome;
  }
  const auto run = plat::RunProgramCaptured(dir + "/stratforge", {kDemoUserId, "--dir", dir, "--build",
                                                                  dir + "/share/gen/macd.json", "--name", kGeneratedName});
  PrintIndented(run.out);
  PrintIndented(run.err);
  // "策略编译成功! <funcname> <module>"
  const auto at = run.out.find(kBuiltMark);
  std::string funcname;
  if (at != std::string::npos) {
    std::istringstream built(run.out.substr(at + std::string(kBuiltMark).size()));
    built >> funcname;
  }
  if (run.status != 0 || funcname.empty()) {
    outcome.why = "stratforge --build failed (exit status " + std::to_string(run.status) + ")";
    return outcome;
  }
  // The user's list names the strategy by its display name (the funcname is its module's).
  const RoadOutcome backtest = RunBacktestRoad(kGeneratedName);
  outcome.ok = backtest.ok;
  outcome.why = backtest.why;
  outcome.figures = std::string(kGeneratedName) + " built as " + funcname + ", back-tested: " + backtest.figures;
  return outcome;
}
