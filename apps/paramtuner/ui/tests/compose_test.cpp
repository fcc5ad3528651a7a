// The optimiser's composition: every step of its start-up and every service
// of its window is installed.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "compose.h"
#include "foundation/install.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_db.h"

namespace {

// Three tests cover the program's start-up wiring. The first only asks whether the listed start-up
// steps and window services hold a function, and calls none of them. The second runs the real
// tradeInit step against a local suite server and judges it by the requests counted there and the
// files left behind. The third drives the contract wait through an atomic flag, set once by
// another thread and once not at all. The server address and the trade database are process-wide,
// so the second test closes and resets them before it ends.
TEST(ParamtunerCompose, EveryStartUpStepAndServiceIsInstalled) {
  std::shared_ptr<ParamtunerComposition> state;
  bool failed = false;
  const CParamtunerApp::Steps s = Paramtuner_ComposeStartup({"u1", ""}, state, failed);
  EXPECT_TRUE(state);
  // Each step is paired with its name so that a failure prints which one is unset. The table is
  // kept by hand: a step added to Steps is checked only once it is listed here.
  const struct {
    const char* name;
    bool set;
  } steps[] = {{"readArgument", bool(s.readArgument)},     {"showLoginBox", bool(s.showLoginBox)},
               {"displayName", bool(s.displayName)},       {"singleInstance", bool(s.singleInstance)},
               {"resetLog", bool(s.resetLog)},             {"setLogPath", bool(s.setLogPath)},
               {"fileSettingInitFor", bool(s.fileSettingInitFor)}, {"log", bool(s.log)},
               {"setUserId", bool(s.setUserId)},           {"tellServerProblem", bool(s.tellServerProblem)},
               {"setTickServer", bool(s.setTickServer)},   {"setServers", bool(s.setServers)},
               {"klineInit", bool(s.klineInit)},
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

// The bookkeeping layer's start against suitesrv: the trade database and the
// user's order list, no broker auth codes (the optimiser never trades).
TEST(ParamtunerCompose, TheBookkeepingLayerStartsWithoutAuthCodes) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  // The template database has to lie in the temporary installation before tradeInit runs.
  std::filesystem::create_directories(install / "resource/Template");
  std::filesystem::copy_file(std::filesystem::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                             install / "resource/Template/tradeData.db");
  // Both addresses must point at the suite server before tradeInit, or its requests would not be
  // counted below.
  Data_SetStaticFileServer("127.0.0.1", server.port("static"));
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  CFuturesInstrumentInfo::SetUserId("u1", "", "1.88", 0, "");
  std::shared_ptr<ParamtunerComposition> state;
  bool failed = false;
  const CParamtunerApp::Steps s = Paramtuner_ComposeStartup({"u1", ""}, state, failed);
  s.tradeInit();
  EXPECT_EQ(server.countRequests("/Trade/GetOrderB.ashx", "web"), 1);
  EXPECT_EQ(server.countRequests("/staticfile/update/authcode.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(install / "config/testcode.bin"));
  EXPECT_TRUE(Trade_GetTradeDb().IsOpen());
  // The database outlives this test, while the installation directory goes with it, so it is
  // closed first.
  Trade_GetTradeDb().Close();
  Data_SetStaticFileServer("", 1316);
}

// The contract picker waits for the loader: it goes on once the data is
// there, and gives up after its limit without it.
TEST(ParamtunerCompose, ThePickerWaitsForTheContractData) {
  // QApplication keeps references to argc and argv, so they are declared before it and outlive it.
  // A process can hold only one, hence the check for an existing instance.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  const bool ownApp = QApplication::instance() == nullptr;
  std::unique_ptr<QApplication> app;
  if (ownApp) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
  }
  std::atomic<bool> ready{false};
  // The flag is set after 150 ms against a limit of 30000 ms, so a true result comes from the flag
  // and not from the time running out.
  std::thread loader([&ready] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ready = true;
  });
  EXPECT_TRUE(Paramtuner_WaitForContracts(nullptr, ready, 30000));
  EXPECT_TRUE(ready);
  // A std::thread destroyed while still joinable ends the process.
  loader.join();
  std::atomic<bool> never{false};
  EXPECT_FALSE(Paramtuner_WaitForContracts(nullptr, never, 100));
}

}  // namespace
