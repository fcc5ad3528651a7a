// The release: its steps in order with their log lines, every worker and the
// data thread ended before what they use goes.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "foundation/log.h"
#include "logic_fixture.h"
#include "marketdata/dataclass.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"

using shelltest::Quote;
using shelltest::RecordingStep;
using shelltest::RecordingWindow;

namespace {

// Replaces the release services with ones that write a line to the same log as
// Logic_Local_Release, so a single file shows how the two interleave. Some services also sample
// which threads are running at the moment they are called, since after the release everything has
// stopped and the order could no longer be seen.
class Release : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path lies inside the temporary installation, which as a member already exists when SetUp
    // runs.
    File_SetLogFilePath("system/error/formula.txt");
    LogicServices s = LogicServices::Defaults();
    const auto step = [](const char* name) {
      return [name] { Log_Default("test", "step %s", name); };
    };
    s.setClosing = [this](bool closing) {
      // Sampled before the log line, while the workers should still be running.
      workersAtClosing = AnyWorker();
      Log_Default("test", "step setClosing %d", closing ? 1 : 0);
    };
    s.stopPlayback = [this] {
      workersAtPlayback = AnyWorker();
      dataThreadAtPlayback = logic.DataThreadRunning();
      Log_Default("test", "step stopPlayback");
    };
    s.notifyModelsEnded = [this] {
      dataThreadAtModels = logic.DataThreadRunning();
      Log_Default("test", "step notifyModelsEnded");
    };
    s.releaseModels = step("releaseModels");
    s.releaseHost = [this] {
      // The decisive sample: true would mean that a strategy update was still running when its
      // host was about to be freed.
      updateRunningAtHostRelease = inUpdate.load();
      Log_Default("test", "step releaseHost");
    };
    s.releaseFiles = step("releaseFiles");
    s.releaseTrade = step("releaseTrade");
    s.releaseKline = step("releaseKline");
    s.releaseData = step("releaseData");
    s.closeReplayDb = step("closeReplayDb");
    s.stopAlertEngine = step("stopAlertEngine");
    s.reportLoginStatus = [](int, const std::string&, const std::string&) { return -1; };
    s.askErrorReport = [](const std::string&) { return std::string(); };
    logic.SetServices(s);
    logic.SetMainWindow(&window);
    // SUB_POLICY is what carries a pushed rl1 quote as far as updatePolicy, where the onUpdate
    // hook runs.
    DataClass_Instance().AddSubType("rl1", SUB_POLICY);
  }
  void TearDown() override {
    DataClass_Instance().RemoveSubType("rl1", SUB_POLICY);
    File_SetLogFilePath("");
  }
  // The names are lookup keys and must match the logic's own texts exactly. A name it does not
  // know gives null and counts as not running.
  bool AnyWorker() {
    for (const char* name : {"SendDataToGraphThread等", "HandleListDataCallback处理列表数据等",
                             "SendDataToServerThread处理发送数据数据等", "GuangZhuThread处理发送数据数据等",
                             "HandleDrawLineOrderThread处理画线下单等"})
      if (LoopThreadClass* t = logic.Worker(name); t != nullptr && t->HasThread()) return true;
    return false;
  }
  // The messages of the log's lines ("<tid> <date> <time> <origin>:<message>").
  std::vector<std::string> Messages(const std::string& origin) const {
    std::vector<std::string> out;
    std::istringstream in(install.read("system/error/formula.txt"));
    std::string line;
    // The origin is matched with its brackets and colon, so the same word inside a message does
    // not count.
    const std::string tag = "<" + origin + ">:";
    while (std::getline(in, line)) {
      const size_t at = line.find(tag);
      if (at != std::string::npos) out.push_back(origin + ": " + line.substr(at + tag.size()));
    }
    return out;
  }

  suitetest::TempInstallDir install;
  RecordingStep step;
  RecordingWindow window;
  // Comes after install, step and window, and so is destroyed before them; it holds a pointer to
  // the window and services that use this fixture.
  LogicClass logic;
  std::atomic<bool> inUpdate{false};
  // The starting values are the opposite of what the tests expect, so a service that is never
  // called fails the check instead of passing by default.
  bool workersAtClosing = false, workersAtPlayback = true, dataThreadAtPlayback = false, dataThreadAtModels = true;
  bool updateRunningAtHostRelease = true;
};

TEST_F(Release, TheStepsRunInOrderWithTheirLogLines) {
  logic.StartDataThread();
  logic.StartWorkers();
  logic.Logic_Local_Release();
  std::vector<std::string> got;
  std::istringstream in(install.read("system/error/formula.txt"));
  std::string line;
  while (std::getline(in, line)) {
    for (const char* origin : {"<test>:", "<Logic_Local_Release>:"}) {
      const size_t at = line.find(origin);
      // Cuts off the thread id, date and time, which differ from run to run.
      if (at != std::string::npos) got.push_back(line.substr(at));
    }
  }
  // The comparison is exact, so a repeated or additional step fails as well as a misplaced one. In
  // this list the release's own line comes just before the step it announces, as with Pm_Release
  // and releaseHost.
  const std::vector<std::string> want = {
      "<test>:step setClosing 1",
      "<test>:step stopPlayback",
      "<Logic_Local_Release>:OnClose  g_policyFunQuit=0",
      "<test>:step notifyModelsEnded",
      "<test>:step releaseModels",
      "<Logic_Local_Release>:Sleep",
      "<Logic_Local_Release>:CloseHandle(g_hThreadData);",
      "<Logic_Local_Release>:Pm_Release",
      "<test>:step releaseHost",
      "<Logic_Local_Release>:UI_FileSettingRelease",
      "<test>:step releaseFiles",
      "<Logic_Local_Release>:TradeRelease",
      "<test>:step releaseTrade",
      "<Logic_Local_Release>:Kline_Release",
      "<test>:step releaseKline",
      "<Logic_Local_Release>:DataRelease",
      "<test>:step releaseData",
      "<Logic_Local_Release>:HqAdapter_Release",
      "<test>:step closeReplayDb",
      "<test>:step stopAlertEngine",
  };
  EXPECT_EQ(got, want);
  EXPECT_TRUE(workersAtClosing) << "the workers ran until the release began";
  EXPECT_FALSE(workersAtPlayback) << "every worker ended before the data thread stops";
  EXPECT_TRUE(dataThreadAtPlayback);
  EXPECT_FALSE(dataThreadAtModels) << "the data thread ended before the models go";
  EXPECT_EQ(logic.PolicyFunQuit(), 0);
}

TEST_F(Release, AStrategyBusyInItsUpdateIsNeverFreedWhileItRuns) {
  // The hook runs once per owner, so one quote keeps the step busy for up to about 2 x 300 = 600
  // ms. That is long enough for the release to begin in the middle of an update.
  step.onUpdate = [this] {
    inUpdate = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    inUpdate = false;
  };
  // With pusher steps on, this thread could run the update itself inside PushAdapterQuote, and it
  // would be over before the wait below began.
  logic.AdapterQueue().SetPusherSteps(false);  // the data thread runs the update
  logic.StartDataThread();
  logic.PushAdapterQuote(Quote("rl1", 1));
  // The release must start while the update is in progress, or the test would prove nothing.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return inUpdate.load(); }));
  logic.Logic_Local_Release();
  EXPECT_FALSE(updateRunningAtHostRelease) << "the strategy host was released while an update ran";
  EXPECT_FALSE(inUpdate.load());
}

TEST_F(Release, AnUpdateTheAdaptersThreadRunsEndsBeforeAnythingIsFreed) {
  step.onUpdate = [this] {
    inUpdate = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    inUpdate = false;
  };
  logic.StartDataThread();
  // The data thread sleeps: the pushing thread (the adapter's) runs the step itself.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return logic.AdapterQueue().DataThreadSleeps(); }));
  // The push returns after the step it runs, so it needs a thread of its own to leave this one
  // free to start the release.
  std::thread adapter([this] { logic.PushAdapterQuote(Quote("rl1", 1)); });
  ASSERT_TRUE(suitetest::WaitUntil([&] { return inUpdate.load(); }));
  logic.Logic_Local_Release();
  EXPECT_FALSE(updateRunningAtHostRelease) << "the strategy host was released while an update ran";
  EXPECT_FALSE(inUpdate.load());
  adapter.join();
  // Confirms that the pushing thread really ran the step; an update on the data thread would have
  // met the other checks too.
  EXPECT_GE(logic.AdapterQueue().GetCounts().pusherSteps, 1u);
}

// The release must also work when neither the data thread nor the workers were started. The
// OnClose line belongs to stopping the data thread, so it has to be absent.
TEST_F(Release, WithoutAStartNoThreadIsStopped) {
  logic.Logic_Local_Release();
  const std::vector<std::string> lines = Messages("Logic_Local_Release");
  for (const std::string& l : lines) EXPECT_EQ(l.find("OnClose"), std::string::npos) << "no data thread to stop";
  EXPECT_FALSE(AnyWorker());
}

}  // namespace

// A file is taken as a whole or not at all. The port must be entirely digits and lie between 1 and
// 65535, so 65536, 0 and 18x3 fail; a host with a slash, a missing IP or another section fails
// too.
TEST(LogicQuoteServer, TheGatewayLoginFileMayNameTheAdaptersServer) {
  const struct {
    const char* file;  // Hq_Config.ini beside the program (nullptr: none)
    bool taken;
    const char* host;
    int port;
  } cases[] = {
      {"[HQ MQTT]\nIP=127.0.0.1\nPort=41883\n", true, "127.0.0.1", 41883},
      {"[HQ MQTT]\nIP=quotes.example\nPort=1\n", true, "quotes.example", 1},
      {"[HQ MQTT]\nIP=127.0.0.1\nPort=65535\n", true, "127.0.0.1", 65535},
      {"[HQ MQTT]\nIP=127.0.0.1\nPort=65536\n", false, "keep", 7},
      {"[HQ MQTT]\nIP=127.0.0.1\nPort=0\n", false, "keep", 7},
      {"[HQ MQTT]\nIP=127.0.0.1\nPort=18x3\n", false, "keep", 7},
      {"[HQ MQTT]\nIP=a/b\nPort=1883\n", false, "keep", 7},
      {"[HQ MQTT]\nPort=1883\n", false, "keep", 7},
      {"[CTP TRADE]\nUser=8001\nIP=tcp://127.0.0.1:1\nPort=9999\n", false, "keep", 7},
      {nullptr, false, "keep", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // A new folder for each case, so the case without a file does not find the one written before
    // it.
    suitetest::TempInstallDir install;
    if (c.file) install.write("Hq_Config.ini", c.file);
    // Marker values: a refused file must leave both outputs untouched, even when just one of its
    // two entries is bad.
    std::string host = "keep";
    int port = 7;
    EXPECT_EQ(Logic_QuoteServerFromLoginFile(host, port), c.taken);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}
