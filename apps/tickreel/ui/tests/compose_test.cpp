// The replay program's composition: every step of its start-up is installed,
// and the data-server step points the three entries at the tick-data server
// setting on the port it is given.
#include <gtest/gtest.h>

#include "chart/chart_control.h"

#include <memory>
#include <string>

#include "compose.h"
#include "tickreel/logic/replay_lists.h"
#include "tickreel/handletick.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "testing/suite_test.h"

namespace {

// Builds the program's start-up steps and window services through the same functions the program
// calls, then checks that their callbacks are set and runs a few to see the effect.
// Tickreel_ComposeStartup returns the steps and fills the state passed by reference; no step runs
// until a test calls it. The log path, the settings and the charts' shared switches belong to the
// whole process, so a test that changes them works in a temporary installation or puts the value
// back.
TEST(TickreelCompose, EveryStartUpStepIsInstalled) {
  std::shared_ptr<TickreelComposition> state;
  bool screenshotFailed = false;
  const CTickreelApp::Steps s = Tickreel_ComposeStartup({"u1", ""}, state, screenshotFailed);
  // The pointer starts out null, so a true here shows that composing handed its state back through
  // the reference.
  EXPECT_TRUE(state);
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},
               {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},
               {"singleInstance", bool(s.singleInstance)},
               {"setUserId", bool(s.setUserId)},
               {"fileSettingInit", bool(s.fileSettingInit)},
               {"needToUpdateFile", bool(s.needToUpdateFile)},
               {"setDataServers", bool(s.setDataServers)},
               {"goodsDataInit", bool(s.goodsDataInit)},
               {"klineInit", bool(s.klineInit)},
               {"readAccountInfoInit", bool(s.readAccountInfoInit)},
               {"resetLog", bool(s.resetLog)},
               {"setLogPath", bool(s.setLogPath)},
               {"tradeInit", bool(s.tradeInit)},
               {"pmInit", bool(s.pmInit)},
               {"modalLock", bool(s.modalLock)},
               {"runWindow", bool(s.runWindow)}};
  // EXPECT in a loop, not ASSERT, so one run names each missing step. A step added to Steps goes
  // unchecked until it gets a row in the table above.
  for (const auto& step : steps) EXPECT_TRUE(step.set) << step.name;
  // Runs a step for real: it must hand back the user id given first in the pair passed to the
  // composition.
  EXPECT_EQ(s.readArgument(), "u1");
}

// The window's services and every source its panes read are installed.
TEST(TickreelCompose, EveryWindowServiceAndPaneSourceIsInstalled) {
  const CTickreelDlg::Services w = Tickreel_WindowServices(CHandleTickClass::Instance());
  EXPECT_TRUE(w.replayRunning);
  EXPECT_TRUE(w.makePane);
  EXPECT_TRUE(w.makePicker);
  EXPECT_TRUE(w.dispatchTick);
  EXPECT_TRUE(w.openRunWindow);
  // Trading by hand and the run controls' chart services.
  const struct {
    const char* name;
    // Most rows convert a callback to bool; engine is tested as a pointer and settingsFile as text
    // that must not be empty, so one flag serves the three sorts.
    bool set;
  } services[] = {{"chartPanes", bool(w.chartPanes)},               {"focusedChartCode", bool(w.focusedChartCode)},
                  {"contractName", bool(w.contractName)},           {"clearFocusedDrawings", bool(w.clearFocusedDrawings)},
                  {"setFocusedCycle", bool(w.setFocusedCycle)},     {"selectDrawTool", bool(w.selectDrawTool)},
                  {"prepareCharts", bool(w.prepareCharts)},         {"chartTick", bool(w.chartTick)},
                  {"resetTrading", bool(w.resetTrading)},           {"setStrategiesRunMode", bool(w.setStrategiesRunMode)},
                  {"saveStrategies", bool(w.saveStrategies)},       {"savePages", bool(w.savePages)},
                  {"restoreStrategies", bool(w.restoreStrategies)}, {"engine", w.engine != nullptr},
                  {"settingsFile", !w.settingsFile.empty()},
                  {"armEraseOne", bool(w.armEraseOne)},
                  {"tradePort", bool(w.tradePort)},               {"tradePanel", bool(w.tradePanel)},
                  {"openProfitWindow", bool(w.openProfitWindow)}, {"setFocusedContract", bool(w.setFocusedContract)},
                  {"lineOrders", bool(w.lineOrders)},             {"lineWorker", bool(w.lineWorker)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
  // Erase one arms the switch every chart shares: the next press on a drawn item deletes it.
  Graph_ControlShared().deleteToolItem = false;
  // The flag was cleared just before, so the true read next can only come from this call. It is
  // cleared again afterwards because later tests in the process see the same shared control.
  w.armEraseOne();
  EXPECT_TRUE(Graph_ControlShared().deleteToolItem);
  Graph_ControlShared().deleteToolItem = false;
  // tradePort being set only proves that a port can be made. The port it returns has callbacks of
  // its own, so it is built here and looked into; the trade panel and the line orders below are
  // treated alike.
  const ReplayTradePort trade = w.tradePort();
  EXPECT_TRUE(trade.lastTick && trade.contract && trade.tradeOrder && trade.workingOrders && trade.cancelOrder &&
              trade.conditionIds && trade.deleteCondition);
  const CTradeOrderDlg::Services panel = w.tradePanel();
  EXPECT_TRUE(panel.port.lastTick && panel.port.latestQuote && panel.port.contract && panel.port.isTradeTime &&
              panel.port.tradeOrder && panel.port.openOrderCount && panel.port.positions);
  const ReplayLineOrders::Services words = w.lineOrders();
  EXPECT_TRUE(words.words.registerCondition && words.words.queueLine && words.words.enterDrawOrderMode &&
              words.words.resolveKind && words.words.deleteFocusedLineOrders && words.openTemplatePage);
  EXPECT_FALSE(words.words.mayTrade) << "a replay's own simulation has no contract limits";
  // The list and contract callbacks sit in nested groups, so each is tested by its own member.
  const ReplayPaneSources p = ReplayPaneSources::TradingCore();
  const struct {
    const char* name;
    bool set;
  } sources[] = {{"account", bool(p.account)},
                 {"moneyCurve", bool(p.moneyCurve)},
                 {"curveChanges", bool(p.curveChanges)},
                 {"entrusts", bool(p.lists.entrusts)},
                 {"conditions", bool(p.lists.conditions)},
                 {"models", bool(p.lists.models)},
                 {"positions", bool(p.lists.positions)},
                 {"trades", bool(p.lists.trades)},
                 {"fills", bool(p.fills)},
                 {"fillsVersion", bool(p.fillsVersion)},
                 {"margin", bool(p.contracts.margin)},
                 {"valueByUnit", bool(p.contracts.valueByUnit)}};
  for (const auto& source : sources) EXPECT_TRUE(source.set) << source.name;
}

// What the start logs before its log's path is set reaches standard error;
// from the log-path step on it goes to the log file.
TEST(TickreelCompose, EarlyLogLinesGoToStandardErrorUntilTheLogPathStep) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("");
  std::shared_ptr<TickreelComposition> state;
  bool screenshotFailed = false;
  const CTickreelApp::Steps s = Tickreel_ComposeStartup({"u1", ""}, state, screenshotFailed);
  // Capturing starts after the composition, so nothing written while composing can be mistaken for
  // the early line.
  testing::internal::CaptureStderr();
  Log_Default("CFuturesInstrumentInfo::SetUserId", "early %d\n", 1);
  const std::string early = testing::internal::GetCapturedStderr();
  // The source name stands in angle brackets, then a colon and the formatted text: "early %d\n"
  // with 1 gives "early 1\n". Searching instead of comparing leaves room for other text around it.
  EXPECT_NE(early.find("<CFuturesInstrumentInfo::SetUserId>:early 1\n"), std::string::npos) << early;
  s.setLogPath(kReplayLogFile);
  // A second capture, expected to stay empty: together with the file check below it shows that the
  // line moved to the file and was not written to both places.
  testing::internal::CaptureStderr();
  Log_Default("CTickreelApp::InitInstance", "late\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(dir.read(kReplayLogFile).find("<CTickreelApp::InitInstance>:late"), std::string::npos);
  // Both log settings outlive the test, so they are set back for the tests that follow in this
  // process.
  Log_SetUnsetDefaultToStderr(false);
  File_SetLogFilePath("");
}

TEST(TickreelCompose, TheDataServersAreTheTickServerSettingOnTheGivenPort) {
  suitetest::TempInstallDir dir;
  dir.write("config/sysset.json", R"({"TickServerHost":"10.1.1.7"})");
  // Loads the file just written, so it must come after the write and before setDataServers uses
  // the host.
  File_InitSysSet();
  std::shared_ptr<TickreelComposition> state;
  bool screenshotFailed = false;
  const CTickreelApp::Steps s = Tickreel_ComposeStartup({"u1", ""}, state, screenshotFailed);
  // The port arrives as text and is read back below as the number 9018, while the host comes from
  // the settings file.
  s.setDataServers("9018");
  for (const int kind : {SERVER_TICK, SERVER_MQTT, SERVER_HISDATA}) {
    std::string host;
    int port = 0;
    // Host and port are declared anew for each kind, so a value cannot carry over from the
    // previous entry; a failed lookup ends the test before they are compared.
    ASSERT_TRUE(File_GetSeverValue(host, port, kind)) << kind;
    EXPECT_EQ(host, "10.1.1.7") << kind;
    EXPECT_EQ(port, 9018) << kind;
  }
  File_InitSysSet();
}

}  // namespace
