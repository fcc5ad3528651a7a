// The logic module against a real quote adapter: quotefeed.so of the program
// folder on a mosquitto broker, quotes of rb2505 published by the quote
// publisher, through the data thread into the latest tick, the K-line store
// and a running model's feed; a missing or incomplete adapter starts
// nothing. LoginPreInit on a throw-away installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/install.h"
#include "foundation/log.h"
#include "../logic_fixture.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/tick_csv.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "quotefeed/mosquitto_broker.h"
#include "quotepub/quote_publisher.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/branding.h"
#include "trading/data_step.h"
#include "trading/trade_window.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/compose.h"

namespace fs = std::filesystem;
using shelltest::RecordingWindow;

namespace {

// Twenty quotes, one second apart from 1734400000.5, with last prices from 3510 to 3529 and a
// total volume rising from 10 to 200. The price is put together as text, "35" and two digits,
// which holds only while 10 + i has two digits.
std::string TickFile() {
  std::string csv = "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume,"
                    "preClose,dayOpen,preSettlement,lowerLimit,upperLimit,preInterest,open,high,low\n";
  for (int i = 0; i < 20; ++i)
    csv += "rb2505,SHFE," + std::to_string(1734400000 + i) + ".5,35" + std::to_string(10 + i) + "," +
           std::to_string(10 * (i + 1)) + ",2000,3520,5,3522,7,3500,3510,3505,3300,3700,1990,3508,3530,3490\n";
  return csv;
}

class LogicRoad : public ::testing::Test {
 protected:
  // The installation's files are written before the instrument data is resolved, and the user id
  // comes last. The id q2001 is also the name of the user folders that the PreInit tests look
  // into.
  void SetUp() override {
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/formula.txt");
    install.write("config/config.ini", "[HQ Module]\nQRX=1\n");
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetUserId("q2001", "", "1.0", 0, "");
  }
  void TearDown() override {
    // The environment is shared by the whole process. Left at ENV_REAL_SIM, it would make the
    // missing-adapter test fail, which checks that this value was not set.
    tradeEnv = ENV_NONE;
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    File_Release();
  }
  // The adapter's release steps that would stop services this test did not start.
  static LogicServices QuietRelease() {
    // Starts from the real services and replaces only some, so everything not named here runs as
    // in the terminal. The two reports are answered on the spot with fixed values.
    LogicServices s = LogicServices::Defaults();
    s.releaseModels = s.releaseHost = s.releaseFiles = s.releaseTrade = s.releaseData = s.closeReplayDb = nullptr;
    s.reportLoginStatus = [](int, const std::string&, const std::string&) { return -1; };
    s.askErrorReport = [](const std::string&) { return std::string(); };
    return s;
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  // Must stay below install, whose path it takes: members are built in this order and destroyed in
  // reverse, so the variable is also put back while the installation still exists.
  suitetest::ScopedEnv programDir{"QUOTEFEED_PROGRAM_DIR", install.path().c_str()};
  RecordingWindow window;
};

// The order matters: broker, adapter file and server address first, then the recorders, then
// Logic_Init, then the subscription, and the quotes only once a probe has come through.
TEST_F(LogicRoad, QuotesReachTheKlineStoreAndARunningModel) {
  mqtttest::MosquittoBroker broker;
  fs::copy_file(QUOTEFEED_LIBRARY, install / "quotefeed.so");
  File_SetMqttAndHisServer(broker.host(), std::to_string(broker.port()), "127.0.0.1", "1");
  // The K-line store's entry (Kline_AddData) with a count of what reached it;
  // how the store builds bars from them is market data's own matter.
  std::atomic<int> klineQuotes{0};
  LogicStepTargets targets = Logic_DefaultStepTargets();
  // The capture copies the old target before the new one is assigned, so the wrapper passes the
  // quote on to the real store and does not call itself.
  targets.addKline = [&klineQuotes, real = targets.addKline](const QuoteRecord& q) {
    // Probes carry the time -1 and are left out, so the count can be compared with the number of
    // published quotes.
    if (q.tradeTime > 0) ++klineQuotes;
    real(q);
  };
  LogicStepTargets previous = Logic_SetStepTargets(std::move(targets));
  std::mutex lock;
  std::vector<double> modelTimes;
  int probes = 0;
  // Called for the quotes of the data thread, hence the lock around both recorders. Probes and
  // real quotes are told apart by the sign of the time. The returned number is needed to remove
  // the feed again.
  const int feed = Logic_AddStrategyFeed([&](const QuoteRecord& q) {
    std::lock_guard guard(lock);
    if (quotefeed::InstrumentCode(q) != "rb2505") return;
    if (q.tradeTime < 0)
      ++probes;
    else
      modelTimes.push_back(double{q.tradeTime});  // a copy: the record is packed
  });

  LogicClass logic;
  logic.SetServices(QuietRelease());
  // An empty text means success; a failure comes back as the text to show.
  ASSERT_EQ(logic.Logic_Init(&window), "");
  EXPECT_EQ(tradeEnv.load(), ENV_REAL_SIM) << "Logic_Init sets environment 1";
  EXPECT_TRUE(logic.DataThreadRunning());
  EXPECT_NE(Log().find("<LogicClass::Logic_Init>:qzj  " + broker.host() + ":" + std::to_string(broker.port())),
            std::string::npos);
  // A running model subscribes its contract (kind 0x80) through the adapter.
  DataClass_Instance().SubInstrument(1, SUB_MODAL, "rb2505", "LogicRoad");

  quotepub::QuotePublisher pub;
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  // Probes (time -1) until the subscription carries one through.
  QuoteRecord probe = quotefeed::EmptyQuote();
  std::snprintf(probe.instrumentCode, sizeof probe.instrumentCode, "%s", "rb2505");
  std::snprintf(probe.exchangeCode, sizeof probe.exchangeCode, "%s", "SHFE");
  probe.tradeTime = -1;
  probe.close = 1;
  // A broker does not keep an ordinary message for a subscriber that comes later, so quotes sent
  // too early would be lost. A probe is therefore sent again in each round until one arrives. The
  // lock is taken only after the pause, so that the feed can record meanwhile.
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    pub.Publish(probe);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard guard(lock);
    return probes > 0;
  }));
  const auto ticks = quotepub::ParseTickCsv(TickFile());
  EXPECT_EQ(pub.Replay(ticks, {.speed = 0}), ticks.size());
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    // Waits for at least the expected number; the exact comparison below then also catches quotes
    // delivered twice by that time.
    return modelTimes.size() >= ticks.size();
  }));
  {
    std::lock_guard guard(lock);
    ASSERT_EQ(modelTimes.size(), ticks.size());
    // Compares by position, so a lost, repeated or swapped quote shows up. The half second is
    // exact in a double.
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(modelTimes[i], 1734400000.5 + i);
  }
  // The price of the last row: 3510 + 19.
  EXPECT_DOUBLE_EQ(DataClass_Instance().GetTick("rb2505").close, 3529) << "the latest quote";
  EXPECT_EQ(klineQuotes.load(), static_cast<int>(ticks.size())) << "every quote reached the K-line store";

  logic.Logic_Local_Release();
  EXPECT_FALSE(logic.DataThreadRunning());
  EXPECT_FALSE(logic.HqAdapterLoaded());
  // The data thread is stopped by the release above, so no quote can still be on its way to the
  // recorders of this test when the feed and the step targets are taken back.
  Logic_RemoveStrategyFeed(feed);
  Logic_SetStepTargets(std::move(previous));
  DataClass_Instance().UnSubInstrument(1, SUB_MODAL, "rb2505", "LogicRoad");
}

TEST_F(LogicRoad, AMissingAdapterStartsNothing) {
  LogicClass logic;
  logic.SetServices(QuietRelease());
  // This folder is never created, so there is no library to load.
  logic.SetAdapterFolder(install / "nolib");
  EXPECT_EQ(logic.Logic_Init(&window), kHqAdapterFailText);
  EXPECT_FALSE(logic.DataThreadRunning());
  EXPECT_FALSE(logic.HqAdapterLoaded());
  EXPECT_FALSE(logic.Worker("SendDataToGraphThread等")->HasThread());
  EXPECT_NE(tradeEnv.load(), ENV_REAL_SIM) << "nothing after the adapter ran";
  // Releasing must also work after a failed start, when there is no thread to stop.
  logic.Logic_Local_Release();
  EXPECT_EQ(Log().find("OnClose"), std::string::npos) << "no data thread was stopped";
}

TEST_F(LogicRoad, ALibraryWithoutHqSubCodeIsRefusedAndClosed) {
  // The benchmark modules are libraries without the adapter's functions.
  LogicClass logic;
  logic.SetServices(QuietRelease());
  const std::string folder = install / "other";
  fs::create_directories(folder);
  // The foreign library is copied under the adapter's name, so the file is found and the refusal
  // comes from its missing functions. A refused library must not count as loaded afterwards.
  fs::copy_file(OTHER_LIBRARY, folder + "/quotefeed.so");
  logic.SetAdapterFolder(folder);
  EXPECT_FALSE(logic.HqAdapter_Load("127.0.0.1", 1));
  EXPECT_FALSE(logic.HqAdapterLoaded());
  EXPECT_EQ(logic.Logic_Init(&window), kHqAdapterFailText);
  EXPECT_FALSE(logic.DataThreadRunning());
}

// The login-state report's application name: the brand's short name only
// with a custom brand (its file on the static-file server), else "量化".
TEST(LogicBrand, TheApplicationNameIsTheBrandsShortNameOnlyWithACustomBrand) {
  struct Case {
    const char* sysdata;  // config/sysdata.json; null: none
    const char* want;
  };
  // The brand file is on the server in all three cases, so the first two show that it is not
  // enough by itself: the short name is used only when bShowQuarrixPic is false.
  for (const Case c : {Case{nullptr, "量化"},
                       Case{R"({"strJianCheng": "星河", "bShowQuarrixPic": true})", "量化"},
                       Case{R"({"strJianCheng": "星河", "bShowQuarrixPic": false})", "星河"}}) {
    suitetest::TempInstallDir install;
    suitetest::SuiteServer server;
    const fs::path brand = fs::path(server.dataDir()) / "www/staticfile/update/custom/星河.json";
    fs::create_directories(brand.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before anything asks the server for it. It does not create folders, hence the call above.
    std::ofstream(brand) << R"({"strJianCheng": "星河", "strSoftName": "星河量化"})";
    Data_SetStaticFileServer("127.0.0.1", server.port("static"));
    if (c.sysdata != nullptr) install.write("config/sysdata.json", c.sysdata);
    // The system data outlives one round, so it is dropped before the new sysdata.json is to be
    // read. After the check it is dropped again, and branding and server address are put back, so
    // that the next case and later tests start clean.
    Trade_ResetSysData();
    EXPECT_EQ(LogicServices::Defaults().appName(), c.want) << (c.sysdata ? c.sysdata : "no file");
    Trade_ResetSysData();
    Trade_SetBranding(TradeBranding());
    Data_SetStaticFileServer("", 1316);
  }
}

// LoginPreInit on an installation with the template databases.
class PreInit : public LogicRoad {
 protected:
  void SetUp() override {
    // The base comes first: it sets up the installation's files and the user before the templates
    // are added.
    LogicRoad::SetUp();
    for (const char* name : {"userformula.db", "evaluationdb.db", "downloadformula", "AutoFormula.db",
                             "documentary.db", "reback.db", "tradeData.db"}) {
      const fs::path from = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template" / name;
      // A template that the build does not have is passed over, since copy_file would throw for a
      // missing source.
      if (!fs::exists(from)) continue;
      fs::create_directories(install / "resource/Template");
      fs::copy_file(from, install / ("resource/Template/" + std::string(name)));
    }
  }
};

// Both flag files must end up empty, with their former content in a .bak beside them.
TEST_F(PreInit, TheServicesAreMadeReadyAndTheFlagFilesReset) {
  install.write("system/user/q2001/UpdatePolicy", "1");
  install.write("system/user/q2001/RunPolicy", "run");
  Trade_ComposeDefaults();
  ASSERT_TRUE(LoginPreInit());
  EXPECT_TRUE(install.exists("system/user/q2001/userformula.db"));
  EXPECT_TRUE(install.exists("user/q2001/AutoFormula.db"));
  EXPECT_TRUE(Trade_GetTradeDb().IsOpen()) << "Trade_Init ran";
  EXPECT_NE(TradingTimeRule_Rules(), nullptr) << "Kline_Init ran";
  EXPECT_EQ(install.read("system/user/q2001/UpdatePolicy"), "");
  EXPECT_EQ(install.read("system/user/q2001/UpdatePolicy.bak"), "1");
  EXPECT_EQ(install.read("system/user/q2001/RunPolicy"), "");
  EXPECT_EQ(install.read("system/user/q2001/RunPolicy.bak"), "run");
  const std::string log = Log();
  const size_t begin = log.find("<LoginPreInit>:LogicInit 调试开始");
  const size_t end = log.find("<LoginPreInit>:云服务初始化完毕");
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  // The start and end texts must both be in the log and in this order, which shows that the run
  // went from its first step to its last.
  EXPECT_LT(begin, end);
  // The services opened by LoginPreInit are closed here, as the fixture's TearDown does not do it,
  // and before the files under them are released.
  Trade_Exit();
  Kline_Release();
  Pm_Release();
}

// Replaces the three steps with recorders of which one fails. With failing = 1 the databases
// succeed and trading returns false, so two steps have run and the K-line step must not be
// reached.
TEST_F(PreInit, AFailingStepMakesItFalse) {
  struct Case {
    const char* what;
    int failing;  // 0 databases, 1 trading, 2 K-line
  };
  for (const Case c : {Case{"user databases", 0}, Case{"trading module", 1}, Case{"K-line store", 2}}) {
    std::vector<std::string> ran;
    LoginPreInitSteps steps;
    steps.userDatabases = [&](const std::string&) {
      ran.push_back("databases");
      return c.failing != 0;
    };
    steps.tradeInit = [&] {
      ran.push_back("trade");
      return c.failing != 1;
    };
    steps.klineInit = [&] {
      ran.push_back("kline");
      return c.failing != 2;
    };
    EXPECT_FALSE(LoginPreInit(steps)) << c.what;
    EXPECT_EQ(ran.size(), static_cast<size_t>(c.failing + 1)) << c.what << ": stops at the failing step";
  }
  // The closing text must not appear after any of the three failed runs, which all write to the
  // same log.
  EXPECT_EQ(Log().find("云服务初始化完毕"), std::string::npos);
}

TEST_F(PreInit, TheUserDatabasesFailWithoutTemplates) {
  fs::remove_all(install / "resource/Template");
  // Calls the default database step alone, so the false result cannot come from the trading or
  // K-line step.
  EXPECT_FALSE(LoginPreInitSteps::Defaults().userDatabases("q2001"));
}

}  // namespace
