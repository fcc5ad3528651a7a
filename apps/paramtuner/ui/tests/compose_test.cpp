// The optimiser's composition: every step of its start-up and every service
// of its window is installed.
#include <gtest/gtest.h>

#include <memory>

#include "compose.h"

namespace {

TEST(ParamtunerCompose, EveryStartUpStepAndServiceIsInstalled) {
  std::shared_ptr<ParamtunerComposition> state;
  bool failed = false;
  const CParamtunerApp::Steps s = Paramtuner_ComposeStartup({"u1", ""}, state, failed);
  EXPECT_TRUE(state);
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},     {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},       {"singleInstance", bool(s.singleInstance)},
               {"resetLog", bool(s.resetLog)},             {"setLogPath", bool(s.setLogPath)},
               {"fileSettingInitFor", bool(s.fileSettingInitFor)}, {"log", bool(s.log)},
               {"setUserId", bool(s.setUserId)},           {"tellServerProblem", bool(s.tellServerProblem)},
               {"setServers", bool(s.setServers)},         {"klineInit", bool(s.klineInit)},
               {"pmInit", bool(s.pmInit)},                 {"tradeInit", bool(s.tradeInit)},
               {"startDataWorker", bool(s.startDataWorker)}, {"runWindow", bool(s.runWindow)},
               {"joinDataWorker", bool(s.joinDataWorker)}};
  for (const auto& step : steps) EXPECT_TRUE(step.set) << step.name;
  const CParamtunerDlg::Services w = Paramtuner_WindowServices();
  EXPECT_TRUE(w.loadStrategy);
  EXPECT_TRUE(w.params);
  EXPECT_TRUE(w.loadSettings);
  EXPECT_TRUE(w.now);
  EXPECT_TRUE(w.log);
  EXPECT_TRUE(w.makePool);
  EXPECT_TRUE(w.facts);
  EXPECT_TRUE(w.saveSettings);
  EXPECT_TRUE(w.propertyFile);
  EXPECT_TRUE(w.pickContract);
  EXPECT_TRUE(w.timeSettings);
}

}  // namespace
