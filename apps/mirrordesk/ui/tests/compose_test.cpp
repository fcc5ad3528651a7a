// The copy-trading program's composition: every step of its start-up and
// every service of its window is installed; the end waits for the contract
// thread at most five seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "compose.h"

namespace {

// Only the presence of each callable is checked; none of them is run. The tables are kept by hand,
// so a step or service added to the structs goes unchecked until it gets a row here.
TEST(MirrordeskCompose, EveryStartUpStepAndServiceIsInstalled) {
  std::shared_ptr<MirrordeskComposition> state;
  bool failed = false;
  const CMirrordeskApp::Steps s = Mirrordesk_ComposeStartup({"u1", ""}, state, failed);
  // Fatal on purpose: the window services below are built from this state, so going on without it
  // would make no sense.
  ASSERT_TRUE(state);
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},     {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},       {"singleInstance", bool(s.singleInstance)},
               {"resetLog", bool(s.resetLog)},             {"setLogPath", bool(s.setLogPath)},
               {"fileSettingInitFor", bool(s.fileSettingInitFor)}, {"setUserId", bool(s.setUserId)},
               {"setProgramUserId", bool(s.setProgramUserId)}, {"tellServerProblem", bool(s.tellServerProblem)},
               {"setServers", bool(s.setServers)},         {"tradeInit", bool(s.tradeInit)},
               {"startDataWorker", bool(s.startDataWorker)}, {"runWindow", bool(s.runWindow)},
               {"stopDataWorker", bool(s.stopDataWorker)}};
  // A non-fatal check, so one run names every missing step instead of stopping at the first.
  for (const auto& step : steps) EXPECT_TRUE(step.set) << step.name;
  const CMirrordeskDlg::Services w = Mirrordesk_WindowServices(state, "u1");
  // Looks for the text anywhere in the title, so a product name in front of it does not matter.
  EXPECT_NE(w.productTitle.find("跟单系统"), std::string::npos) << w.productTitle;
  EXPECT_TRUE(w.flags);
  const struct {
    const char* name;
    bool set;
  } services[] = {{"now", bool(w.now)},
                  {"log", bool(w.log)},
                  {"init", bool(w.init)},
                  {"exit", bool(w.exit)},
                  {"userLists", bool(w.userLists)},
                  {"mainLoggedIn", bool(w.mainLoggedIn)},
                  {"setPause", bool(w.setPause)},
                  {"setPauseAll", bool(w.setPauseAll)},
                  {"delUser", bool(w.delUser)},
                  {"relogin", bool(w.relogin)},
                  {"addAccount", bool(w.addAccount)},
                  {"changeAccount", bool(w.changeAccount)},
                  {"followSettings", bool(w.followSettings)},
                  {"mainLogin", bool(w.mainLogin)},
                  {"selected", bool(w.selected)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
}

TEST(MirrordeskCompose, TheContractThreadIsWaitedForAtMostFiveSeconds) {
  for (bool ready : {true, false}) {
    // Declared inside the loop so that each pass composes afresh and a worker abandoned in one
    // cannot affect the other.
    std::shared_ptr<MirrordeskComposition> state;
    bool failed = false;
    const CMirrordeskApp::Steps s = Mirrordesk_ComposeStartup({"u1", ""}, state, failed);
    // A loader that never ends (its server does not answer) stands for the thread here: only the flag counts.
    Mirrordesk_WindowServices(state, "u1").flags->contractReady = ready;
    // The steady clock keeps the measured wait unaffected by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    s.stopDataWorker();
    const auto waited = std::chrono::steady_clock::now() - started;
    // Abandoned exactly when the flag was not set: ready true expects false, ready false expects
    // true.
    EXPECT_EQ(Mirrordesk_DataWorkerAbandoned(*state), !ready);
    if (ready) {
      EXPECT_LT(waited, std::chrono::seconds(1));
    } else {
      // The 100 ms below five seconds allows for timer inaccuracy while still catching a wait that
      // gives up early.
      EXPECT_GE(waited, std::chrono::milliseconds(4900));
    }
    // Matters for the pass that is not ready, whose wait must thus fall between 4.9 and 7 seconds.
    EXPECT_LT(waited, std::chrono::seconds(7));
  }
}

}  // namespace
