// An installation folder with a small contract table, the default log, and a
// trading manager of its own with a gateway that records the commands it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cstring>

#include "ctpapi/trader_fields.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "foundation/tradehooks.h"
#include "gateways/tradebase.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/dataserver.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runpolicy.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "tradeapi/records.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

// Every command the trading manager hands over, with the test clock's time.
struct SentCommand {
  TradeCommand command;
  std::int64_t atMs = 0;
};

class RecordingGateway : public TradeBaseClass {
 public:
  RecordingGateway(std::vector<SentCommand>& sent, const std::int64_t& now) : m_sent(sent), m_now(now) {}
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand& command) override {
    if (busy) return kGatewayQueryBusy;
    m_sent.push_back({command, m_now});
    if (onSend) onSend(command);
    return 1;
  }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return loggedIn; }
  void Relogin() override {}

  bool busy = false;  // answer every query with "busy"
  std::function<void(const TradeCommand&)> onSend;  // runs after each command is recorded
  bool loggedIn = true;

 private:
  std::vector<SentCommand>& m_sent;
  const std::int64_t& m_now;
};

// One row of the formula catalogue: its module (funcname), display name,
// category (sub_type: 3 an indicator, 4 and 5 strategies) and main-chart flag.
struct CatalogueRow {
  std::string module, name;
  int category = 4;
  int mainChart = 1;
};

// Lists `rows` in the installation's system catalogue (the user's empty) and
// builds the indicator list for `user`.
inline void ListInCatalogue(const std::vector<CatalogueRow>& rows, const std::string& user) {
  File_ReleaseIndicators();
  std::filesystem::create_directories(File_GetFullPath("system/formula/lib"));
  std::filesystem::create_directories(File_GetFullPath("system/user/" + user));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/user/" + user + "/userformula.db"));
  {
    SQLite db;
    ASSERT_EQ(db.Open("system/formula/lib/formula.db"), 1);
    for (const CatalogueRow& r : rows)
      ASSERT_EQ(db.ExecuteDML("insert into Function values(?,?,'',?,'','',4,?,'','','',?,?,?)",
                              {r.module, 3, 1, r.name, r.category, r.mainChart, "a|||b|||c"}),
                1);
  }
  std::vector<IndicatorEntry> catalogue;
  ASSERT_TRUE(File_GetAllIndicators(catalogue, user));
}

// Lists `name` as a strategy (catalogue category 4, module `module`) in the
// installation's catalogue for `user`, so that its policy ids take labels.
inline void ListStrategyInCatalogue(const std::string& module, const std::string& name, const std::string& user) {
  ListInCatalogue({{module, name}}, user);
}

// Contracts: rb2505 (SHFE), sc2506 (INE), m2509 (DCE), an option of m2509.
// Long and short margin ratios differ so a test sees which side's is used.
inline const char* const kContractTable =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n"
    "sc2506,INE,原油2506,sc,1000,0.1,20240601,20240601,20250530,20250603,20250610,0.15,0.16,0\n"
    "m2509,DCE,豆粕2509,m,10,1,20240915,20240915,20250914,20250915,20250919,0.08,0.09,0\n"
    "m2509-C-3000,DCE,豆粕期权,m,10,0.5,20240915,20240915,20250807,20250807,20250807,0,0,0\n";

// A fill of `lots` lots at `price`.
inline TradeRspMsg Fill(const std::string& code, const std::string& exchange, int direction, int lots, double price,
                 bool closeToday = false) {
  TradeRspMsg f;
  f.rspMsgType = MSG_TRADER;
  f.strCode = code;
  f.strExchangeId = exchange;
  f.direction = direction;
  f.isCloseToday = closeToday;
  f.tradePrice = price;
  f.orderVolume = f.tradedVolume = f.realTradeVolume = lots;
  return f;
}

// One position record of the broker: `yd` lots held since before today and
// `today` opened today, with the cost of all of them.
inline CThostFtdcInvestorPositionField Record(const std::string& code, bool isLong, int yd, int today,
                                              double cost = 0, char positionDate = '2') {
  CThostFtdcInvestorPositionField r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.InstrumentID, code.c_str(), sizeof r.InstrumentID - 1);
  r.PosiDirection = isLong ? '2' : '3';
  r.PositionDate = positionDate;
  r.YdPosition = yd;
  r.Position = yd + today;
  r.TodayPosition = today;
  r.PositionCost = cost;
  r.OpenCost = cost;
  return r;
}

// A quote of `code` at `time`: its last price and best bid and ask, one lot on each.
inline QuoteRecord MakeQuote(const std::string& code, double time, double last, double bid, double ask) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code.c_str());
  q.tradeTime = time;
  q.close = last;
  q.bidPrice[0] = bid;
  q.askPrice[0] = ask;
  q.bidVolume[0] = q.askVolume[0] = 1;
  return q;
}

class TradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("system/error/formula.txt");
    g_pInstrumentClass->Clear();
    install.write("config/InstrumentConfigSim.json", kContractTable);
    g_pInstrumentClass->ReadInstrumentConfigSim();
    trade.SetSteadyClock([this] { return now; });
    trade.SetGatewayFactory([this](int) {
      auto gateway = std::make_unique<RecordingGateway>(sent, now);
      gatewayObj = gateway.get();
      return gateway;
    });
  }
  void TearDown() override {
    g_pInstrumentClass->Clear();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    tradeEnv = ENV_NONE;
  }

  std::string Log() const { return install.read("system/error/formula.txt"); }
  static int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }
  // Types and codes of the queries waiting.
  std::vector<std::pair<int, std::string>> Waiting() const {
    std::vector<std::pair<int, std::string>> out;
    for (const TradeCommand& c : trade.GetQryCommands()) out.emplace_back(c.commandType, c.strCode);
    return out;
  }

  suitetest::TempInstallDir install;
  std::int64_t now = 0;
  std::vector<SentCommand> sent;
  RecordingGateway* gatewayObj = nullptr;
  CPolicyTradeClass trade;
};

// The contract list of the quote side: the same contracts with their main
// contract aliases ("rbZL" is rb2505) and a minimum price change of 1 for rb.
inline const char* const kGoodsFile = R"json({
  "SHFE": {"name": "上海商品", "instrument": {
    "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
           "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}},
  "INE": {"name": "上海能源", "instrument": {
    "sc": {"othername": "原油", "ZL": "sc2506", "valid_instrument": ["sc2506"], "minchange": "0.1",
           "unitworth": "1000", "starttime": "21:00", "endtime": "15:00"}}},
  "DCE": {"name": "大连商品", "instrument": {
    "m": {"othername": "豆粕", "ZL": "m2509", "valid_instrument": ["m2509"], "minchange": "1",
          "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}
})json";

// The process-wide trading manager (the one order entry uses) with the
// recording gateway, the contract list with its aliases, and a latest-tick
// server that refuses at once (a contract without a quote has none). The
// refusing ports stay bound for the whole test, so no server another test
// starts can take one and answer.
class OrderTest : public TradingTest {
 protected:
  void SetUp() override {
    TradingTest::SetUp();
    File_Init(&File_TerminalDataFiles());
    File_SetSystemType(0);
    File_SetBusinessServer("127.0.0.1", std::to_string(noWebServer.port()));
    install.write("update/Instrument.json", kGoodsFile);
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    Data_SetLatestTickServer("127.0.0.1", noLatestServer.port());
    CPolicyTradeClass& m = Manager();
    m.DelTradeObj();
    m.ClearTradeData();
    m.SetTradeType(GATEWAY_CTP);
    m.SetSteadyClock([this] { return now; });
    m.SetGatewayFactory([this](int) {
      auto gateway = std::make_unique<RecordingGateway>(sent, now);
      gatewayObj = gateway.get();
      return gateway;
    });
    ResetTradingState();
    tradeEnv = ENV_REAL;
  }
  void TearDown() override {
    CPolicyTradeClass& m = Manager();
    m.DelTradeObj();
    m.SetGatewayFactory(nullptr);
    m.ClearTradeData();
    ResetTradingState();
    Data_SetLatestTickServer("", 9010);
    TradingTest::TearDown();
  }
  // The process-wide flags, queues and hooks as a fresh start has them.
  static void ResetTradingState() {
    tradeEnv = ENV_NONE;
    playbackAutoTrade = 0;
    playbackModelMarker = 0;
    bHighSpeedPlayback = false;
    bRefreshTradeList = bRefreshPositionDetail = bRefreshMoneyCurve = false;
    Trade_SetCanTrade(true);
    Trade_SetLocalMatcher(nullptr);
    // The local matcher's account no longer feeds the curve, and the curve
    // holds nothing an earlier test left (points, a marked close, uploads).
    Trade_GetTradeSim().SetAccountRecorder(nullptr);
    Manager().Money().Reset();
    // ClearTradeData keeps the option lines for the next position answer.
    Manager().ClearOptionPositions();
    Trade_GetOrderLineQueue().Clear();
    Trade_GetSoundPlayer().SetEnabled(true);
    Trade_GetSoundPlayer().Queue().Clear();
  }
  static CPolicyTradeClass& Manager() { return Trade_GetPolicyTrade(); }
  // The broker's position answer for the process-wide manager.
  static void Hold(const std::vector<CThostFtdcInvestorPositionField>& records) {
    ASSERT_TRUE(Manager().PositionDataToPositionStatistics(records));
  }
  // The latest quote of a contract in the quote cache.
  static void Quote(const std::string& code, double last, double bid, double ask) {
    DataClass_Instance().SetTick(MakeQuote(code, 1717380000, last, bid, ask));
  }
  // The orders the gateway got: commands 1-4 only.
  std::vector<TradeCommand> Orders() const {
    std::vector<TradeCommand> out;
    for (const SentCommand& s : sent)
      if (s.command.commandType >= 1 && s.command.commandType <= 4) out.push_back(s.command);
    return out;
  }

  suitetest::RefusingLoopbackPort noWebServer, noLatestServer;
};

// The strategy host started on the installation, a test module installed
// under the strategy name that needs no catalogue entry, and call-back entry
// 1 pointing at order entry.
class StrategyHostTest : public OrderTest {
 protected:
  void StartHost(const std::string& module) {
    PolicyIdTable& ids = Pm_GetPolicyIdTable();
    ids.strPath = install / "config/policyid.dat";
    ids.nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    // The modules' own logs go to the installation too, not to the program's folder.
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
    Trade_InstallOrderEntry();
    std::filesystem::copy_file(module, install / "demo_C_indicator.so",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    Pm_SetTradeOrderFun(nullptr);
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    OrderTest::TearDown();
  }
  // A started strategy on `param`'s contract with one stored bar at 3500 and
  // empty model settings; its policy id (-1 when it did not start).
  static int StartStrategy(RunPolicyClass& policy, const AutoTradeParam& param) {
    policy.SetAutoTradeParam(param);
    const int id = policy.CreateFormula(kDemoIndicatorName, 60, false);
    if (id <= 0) return id;
    Modal_SetAutoTradeParam(id, AutoTradeParam{});
    TickValue bar;
    std::snprintf(bar.instrumentCode, sizeof bar.instrumentCode, "%s", param.strCode.c_str());
    bar.tradeTime = 1717380000;
    bar.open = bar.high = bar.low = bar.close = 3500;
    Kline_AppendKbar(policy.KlineKey(), bar);
    return policy.StartPolicyByTime(0, 0, false) ? id : -1;
  }

  suitetest::TempDir copies;
};

#ifdef SIGNAL_MODULE
// The strategy host with the test module and the trade database made from
// the built template, in the simulated account, the model layer pointed at
// the database.
class ModelDbTest : public StrategyHostTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    StartHost(SIGNAL_MODULE);  // buys one lot at the close on every run
    std::filesystem::create_directories(install / "resource/Template");
    std::filesystem::copy_file(std::filesystem::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                               install / "resource/Template/tradeData.db");
    Trade_GetTradeDb().Close();
    tradeEnv = ENV_REAL_SIM;
    Foundation_SetTradeEnvSource([] { return tradeEnv.load(); });
    ASSERT_TRUE(Trade_GetTradeDb().DbInit());
    Trade_InstallModalServices();
  }
  // A live one-minute model of the test module on rb2505.
  static AutoTradeParam DemoModel() {
    AutoTradeParam model;
    model.strPolicyModel = kDemoIndicatorName;
    model.strCode = "rb2505";
    model.nCycle = 1;
    model.emCycleType = 60;
    model.hrType = REAL_DATA;
    model.startTime = 1717380000;
    return model;
  }
  void TearDown() override {
    Modal_Release();
    Modal_SetServices({});
    Trade_SetLocalMatcher(nullptr);
    Trade_GetTradeDb().Close();
    Foundation_SetTradeEnvSource(nullptr);
    StrategyHostTest::TearDown();
  }
};
#endif  // SIGNAL_MODULE
