// The generator's composition: every step of its start-up and every service
// of its window is installed; the tick server follows field 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compose.h"
#include "foundation/install.h"
#include "testing/suite_test.h"

namespace {

// Checks the wiring in two halves. The first test composes the start-up steps and the window
// services and asks of each listed callable only whether it is set; readArgument is the one it
// also calls. The second runs setTickServer inside a temporary installation and reads the address
// back through File_GetSeverValue, so the writing step and the reader are tested together.
TEST(StratforgeCompose, EveryStartUpStepAndServiceIsInstalled) {
  std::shared_ptr<StratforgeComposition> state;
  bool screenshotFailed = false;
  const CStratforgeApp::Steps s = Stratforge_ComposeStartup({"u1", ""}, state, screenshotFailed);
  EXPECT_TRUE(state);
  // Nothing enumerates the members of Steps, so a new step is covered only once it has a row here.
  // The name is printed when the expectation fails.
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},     {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},       {"fileSettingInit", bool(s.fileSettingInit)},
               {"singleInstance", bool(s.singleInstance)}, {"resetLog", bool(s.resetLog)},
               {"setLogPath", bool(s.setLogPath)},         {"setUserId", bool(s.setUserId)},
               {"setTickServer", bool(s.setTickServer)},   {"setServers", bool(s.setServers)},
               {"tellServerProblem", bool(s.tellServerProblem)}, {"klineInit", bool(s.klineInit)},
               {"pmInit", bool(s.pmInit)},                 {"tradeInit", bool(s.tradeInit)},
               {"startDataWorker", bool(s.startDataWorker)}, {"initBranding", bool(s.initBranding)},
               {"runWindow", bool(s.runWindow)},           {"joinDataWorker", bool(s.joinDataWorker)},
               {"pmRelease", bool(s.pmRelease)},           {"klineRelease", bool(s.klineRelease)}};
  for (const auto& step : steps) EXPECT_TRUE(step.set) << step.name;
  // The argument comes back as the first string of the pair given to Stratforge_ComposeStartup.
  EXPECT_EQ(s.readArgument(), "u1");
  const CStratforgeDlg::Services w = Stratforge_WindowServices("u1");
  const struct {
    const char* name;
    bool set;
  } services[] = {{"catalogue", bool(w.catalogue)},
                  {"readAccount", bool(w.readAccount)},
                  {"icon", bool(w.icon)},
                  {"log", bool(w.log)},
                  {"raiseProgram", bool(w.raiseProgram)},
                  {"startProgram", bool(w.startProgram)},
                  {"showEvaluationRecords", bool(w.showEvaluationRecords)},
                  {"showPreview", bool(w.showPreview)},
                  {"scriptLog", bool(w.scriptLog)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
}

TEST(StratforgeCompose, TheTickServerIsFieldOneOnPort9018) {
  // Declared first, so it is destroyed last, after the steps and the shared state.
  suitetest::TempInstallDir dir;
  std::shared_ptr<StratforgeComposition> state;
  bool failed = false;
  const CStratforgeApp::Steps s = Stratforge_ComposeStartup({"u1", ""}, state, failed);
  s.setTickServer("10.9.8.7", kGeneratorTickServerPort);
  std::string host;
  int port = 0;
  ASSERT_TRUE(File_GetSeverValue(host, port, 3));
  // The port is spelled out here, so a changed kGeneratorTickServerPort fails the test.
  EXPECT_EQ(host + ":" + std::to_string(port), "10.9.8.7:9018");
}

}  // namespace
