// The strategy host on a throw-away installation against suitesrv serving
// mdgen's sample week (2025-03-03 to 03-07, the server's "today" 03-07):
// contracts, trading-time rules, strategy ids from 0 and private module
// copies in a folder of the test.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "../../../marketdata/tests/md_fixture.h"
#include "marketdata/tradingtime.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "platform/process.h"
#include "testing/suite_test.h"

// A script built once for a test suite into a folder of its own (in
// SetUpTestSuite; `Release` in TearDownTestSuite): the module, or the error.
struct BuiltScript {
  std::unique_ptr<suitetest::TempDir> folder;
  std::string error;
  void Build(const std::string& scriptc, const std::string& script, const std::string& className) {
    folder = std::make_unique<suitetest::TempDir>();
    std::string output;
    if (plat::RunProgram(scriptc, {script, "--class", className, "--out", folder->path(), "--build"}, output, true) != 0)
      error = output.empty() ? "scriptc failed" : output;
  }
  void Release() { folder.reset(); }
  std::string Path() const { return folder->path(); }
};

class HostServerTest : public MdTest {
 protected:
  // The exchange time the test runs at (a Friday of the sample week).
  explicit HostServerTest(std::time_t now) : m_now(now) {}

  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(server.port("history")));
    File_SetTickServer("127.0.0.1", std::to_string(server.port("tick")));
    const std::time_t now = m_now;
    Md_SetClock([now] { return now; });
    CFuturesInstrumentInfo::Goods_Data_Init();
    TradingTimeRule_Init();
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path());
    Pm_Init("main", nullptr);
  }
  void TearDown() override {
    Pm_Release();
    Pm_SetModuleCopyFolder("");
    TradingTimeRule_Release();
    MdTest::TearDown();
  }

  static suitetest::SuiteServer::Options ServerOptions() {
    suitetest::SuiteServer::Options options;
    options.extraArgs = {"--today", "20250307"};
    return options;
  }
  suitetest::SuiteServer server{ServerOptions()};
  suitetest::TempDir copies;

 private:
  std::time_t m_now;
};
