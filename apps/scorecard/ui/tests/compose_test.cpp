// The evaluation program's composition: every step of its start-up is
// installed, and the server steps set the table as the argument's fields
// ask: the tick server at field 1 on 9018, a configured "192" address kept,
// empty fields leaving their servers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compose.h"
#include "foundation/install.h"
#include "testing/suite_test.h"

namespace {

// Tests each callable for being set through its bool conversion and calls just two of them,
// readArgument and nameProblem. No server is contacted and no window opens, so the test shows that
// the steps are wired, not that they work.
TEST(ScorecardCompose, EveryStartUpStepIsInstalled) {
  std::shared_ptr<ScorecardComposition> state;
  bool screenshotFailed = false;
  // The composition comes back through `state`, and the test holds that pointer for as long as it
  // uses the steps.
  const CScorecardApp::Steps s = Scorecard_ComposeStartup({"u1", ""}, state, screenshotFailed);
  EXPECT_TRUE(state);
  // Pairs each step with its name so that a failure says which one is empty, and EXPECT lets one
  // run report every gap. The table is kept by hand: a step added to Steps goes unchecked until it
  // gets a row here.
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},       {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},         {"fileSettingInit", bool(s.fileSettingInit)},
               {"singleInstance", bool(s.singleInstance)},   {"resetLog", bool(s.resetLog)},
               {"setLogPath", bool(s.setLogPath)},           {"setUserId", bool(s.setUserId)},
               {"setTickServer", bool(s.setTickServer)},     {"setServers", bool(s.setServers)},
               {"tellServerProblem", bool(s.tellServerProblem)}, {"klineInit", bool(s.klineInit)},
               {"pmInit", bool(s.pmInit)},                   {"tradeInit", bool(s.tradeInit)},
               {"startDataWorker", bool(s.startDataWorker)}, {"runWindow", bool(s.runWindow)}};
  for (const auto& step : steps) EXPECT_TRUE(step.set) << step.name;
  EXPECT_EQ(s.readArgument(), "u1");
  const CScorecardDlg::Services w = Scorecard_WindowServices("u1");
  const struct {
    const char* name;
    bool set;
  } services[] = {{"makeChart", bool(w.makeChart)},
                  {"setupDialog", bool(w.setupDialog)},
                  {"deleteStrategy", bool(w.deleteStrategy)},
                  {"releaseAll", bool(w.releaseAll)},
                  {"modalTrades", bool(w.modalTrades)},
                  {"contractFacts", bool(w.contractFacts)},
                  {"showOnChart", bool(w.showOnChart)},
                  {"resetChart", bool(w.resetChart)},
                  {"moveChartTo", bool(w.moveChartTo)},
                  {"configModified", bool(w.configModified)},
                  {"log", bool(w.log)},
                  {"runners.createModal", bool(w.runners.createModal)},
                  {"runners.allParams", bool(w.runners.allParams)},
                  {"runners.startAll", bool(w.runners.startAll)},
                  {"runners.progress", bool(w.runners.progress)},
                  {"runners.isAllStopped", bool(w.runners.isAllStopped)},
                  {"runners.stopAll", bool(w.runners.stopAll)},
                  {"runners.changeRunMode", bool(w.runners.changeRunMode)},
                  {"runners.hasTradeDay", bool(w.runners.hasTradeDay)},
                  {"runners.isMultiPeriod", bool(w.runners.isMultiPeriod)},
                  {"runners.endNote", bool(w.runners.endNote)},
                  {"runners.now", bool(w.runners.now)},
                  {"saveConfig", bool(w.saveConfig)},
                  {"configNames", bool(w.configNames)},
                  {"deleteConfig", bool(w.deleteConfig)},
                  {"readConfig", bool(w.readConfig)},
                  {"settingsFile", bool(w.settingsFile)},
                  {"records.addRecord", bool(w.records.addRecord)},
                  {"records.addTrades", bool(w.records.addTrades)},
                  {"records.addCurve", bool(w.records.addCurve)},
                  {"openRecords", bool(w.openRecords)},
                  {"chooseContract", bool(w.chooseContract)},
                  {"publish", bool(w.publish)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
  const CDlgPolicyPubEditor::Services p = Scorecard_PublishServices("u1");
  const struct {
    const char* name;
    bool set;
  } publishing[] = {{"pickStrategy", bool(p.pickStrategy)}, {"pickContracts", bool(p.pickContracts)},
                    {"nameProblem", bool(p.nameProblem)},   {"findStrategy", bool(p.findStrategy)},
                    {"upload", bool(p.upload)},             {"ask", bool(p.ask)},
                    {"log", bool(p.log)}};
  for (const auto& service : publishing) EXPECT_TRUE(service.set) << service.name;
  EXPECT_EQ(p.userId, "u1");
  EXPECT_EQ(p.words.md5, "md5");
  EXPECT_EQ(p.words.pwd, "pwd");
  EXPECT_EQ(p.words.user, "user");
  // nameProblem answers with the text of the problem, and an empty text means the name is
  // accepted. A name that climbs out of its folder must give some text, while a Chinese name must
  // pass.
  EXPECT_EQ(p.nameProblem("../x").empty(), false);
  EXPECT_EQ(p.nameProblem("双均线"), "");
  // Looks for the tail of the path, since what comes before it is not fixed here. The user id is a
  // folder in the path, which keeps one user's settings apart from another's.
  EXPECT_NE(w.configFile.find("user/u1/EvaluationConfig.json"), std::string::npos) << w.configFile;
}

// Gives one server entry as "host:port", or "none" when the table has no such kind, so a missing
// entry fails a comparison with a readable text.
std::string Server(int kind) {
  std::string host;
  int port = 0;
  if (!File_GetSeverValue(host, port, kind)) return "none";
  return host + ":" + std::to_string(port);
}

// The argument's fields through the composed steps, as CScorecardApp hands them.
void Apply(const CScorecardApp::Steps& s, const std::string& argument) {
  const ScorecardLaunch launch = Scorecard_ReadLaunchArgument(argument);
  if (!launch.mqttHost.empty()) s.setTickServer(launch.mqttHost, kScorecardTickServerPort);
  // Called even when fields are empty, so keeping the old entries in that case is not Apply's
  // doing.
  s.setServers(launch.mqttHost, launch.mqttPort, launch.hisHost, launch.hisPort);
}

// The cases run on one server table and build on each other, so their order matters: a later check
// may expect an entry that an earlier Apply left.
TEST(ScorecardCompose, ServerTableFromTheArgument) {
  suitetest::TempInstallDir dir;
  std::shared_ptr<ScorecardComposition> state;
  bool screenshotFailed = false;
  const CScorecardApp::Steps s = Scorecard_ComposeStartup({"u1", ""}, state, screenshotFailed);
  // The table is reached through free functions and outlives a test, so it is emptied before the
  // first case.
  File_ClearServers();
  Apply(s, "u1|10.0.0.5|1883|10.0.0.6|9010");
  EXPECT_EQ(Server(SERVER_TICK), "10.0.0.5:9018");
  EXPECT_EQ(Server(SERVER_MQTT), "10.0.0.5:1883");
  EXPECT_EQ(Server(SERVER_HISDATA), "10.0.0.6:9010");
  // Empty fields: the servers as they were.
  Apply(s, "u1||||");
  EXPECT_EQ(Server(SERVER_MQTT), "10.0.0.5:1883");
  EXPECT_EQ(Server(SERVER_HISDATA), "10.0.0.6:9010");
  // A configured local-network address stays.
  File_ClearServers();
  File_SetMqttAndHisServer("192.168.1.9", "1883", "10.0.0.6", "9010");
  Apply(s, "u1|10.0.0.7|1884|10.0.0.8|9011");
  EXPECT_EQ(Server(SERVER_MQTT), "192.168.1.9:1883");
  EXPECT_EQ(Server(SERVER_HISDATA), "10.0.0.8:9011");
  // A field that is no address never reaches the table.
  Apply(s, "u1|host:abc|1883|10.0.0.9|0");
  EXPECT_EQ(Server(SERVER_TICK), "10.0.0.7:9018");
  EXPECT_EQ(Server(SERVER_HISDATA), "10.0.0.8:9011");
  // Leaves no entries behind for tests that follow in the same process.
  File_ClearServers();
}

}  // namespace
