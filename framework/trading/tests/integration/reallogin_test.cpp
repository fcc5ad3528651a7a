// A broker login through the trading core, end to end: the trading
// manager's gateway against a simfront of its own, the call-back, the
// message thread's paced queries and the readiness test.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "broker_road.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "strategyhost/policyids.h"
#include "trading/callback.h"
#include "trading/fill_upload.h"
#include "trading/login.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/risk_monitor.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"
#include "trading/compose.h"

namespace fs = std::filesystem;

namespace {

// rb2505 and m2509 of the front's contracts.
const char* const kLocalContracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n"
    "m2509,DCE,豆粕2509,m,10,1,20240915,20240915,20250914,20250915,20250919,0.08,0.09,0\n";

// The shipped account u1 and u3, whose password only the override file knows.
suitetest::SimFront::Options FrontAccounts() {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = R"({"accounts":[
    {"broker":"9999","user":"u1","password":"x","preBalance":1000000,
     "positions":[{"code":"rb2505","direction":"long","volume":2,"openPrice":3480},
                  {"code":"m2509","direction":"long","volume":1,"openPrice":2880}]},
    {"broker":"9999","user":"u3","password":"Pw-override-91","preBalance":500000}]})";
  return o;
}

class RealLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::FreshCore("q1001");
  }
  void TearDown() override { brokerroad::CloseCore(); }
  void LogIn(const std::string& password = "x") {
    Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", password));
  }
  // Positions of the front's request lines, in log order.
  std::vector<std::string> QueryOrder() const {
    std::vector<std::string> out;
    for (const std::string& line : front.LogLines()) {
      Json::Value v;
      std::istringstream(line) >> v;
      const std::string name = v.get("req", "").asString();
      if (name.rfind("ReqQry", 0) == 0 && name != "ReqQrySettlementInfo" && name != "ReqQrySettlementInfoConfirm")
        out.push_back(name);
    }
    return out;
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Every file below a folder that holds `text`.
  static std::vector<std::string> FilesHolding(const std::string& dir, const std::string& text) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find(text) != std::string::npos) out.push_back(it->path().string());
    }
    return out;
  }

  suitetest::TempInstallDir install;
  suitetest::SimFront front{FrontAccounts()};
};

TEST_F(RealLogin, TheRiskMonitorRunsFromTheModuleStartAndWatchesTheLoginsAccount) {
  install.write("config/InstrumentConfigSim.json", kLocalContracts);
  // The suite user's settings: a warning line above the account's money (1,000,000).
  install.write("config/q1001Info.json", R"({"风控用户":1,"警告线":2000000})");
  Trade_ComposeDefaults();
  Trade_Init();
  RiskControlMonitor& monitor = Trade_GetRiskMonitor();
  EXPECT_TRUE(monitor.IsRunning()) << "before any broker login";
  EXPECT_EQ(monitor.Control().UserCode(), "q1001");
  LogIn();
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return monitor.GetLastRiskText() == "风控信息:低于警告线"; },
                                   std::chrono::seconds(30)));
  Trade_CloseTrade();
  EXPECT_TRUE(monitor.IsRunning()) << "a broker close leaves it running";
  Trade_Exit();
  EXPECT_FALSE(monitor.IsRunning());
}

TEST_F(RealLogin, QueriesFollowTheLoginAndReadinessWaitsForBothAnswers) {
  install.write("config/InstrumentConfigSim.json", kLocalContracts);
  LogIn();
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30)));
  const std::string log = Log();
  // Readiness came only after both marks.
  const auto mark4 = log.find("计算后m_loginFlag=4 ");
  const auto mark5 = log.find("计算后m_loginFlag=5 ");
  const auto ready = log.find("登录成功了!");
  ASSERT_NE(mark5, std::string::npos);
  EXPECT_LT(mark4, mark5);
  EXPECT_LT(mark5, ready);
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_GetPolicyTrade().GetAccount().Balance > 0; }));
  const auto queries = QueryOrder();
  ASSERT_GE(queries.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(queries.begin(), queries.begin() + 3),
            (std::vector<std::string>{"ReqQryOrder", "ReqQryInvestorPosition", "ReqQryTradingAccount"}));
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllPositions(lines);
  int held = 0;
  for (const PositionData& l : lines) held += l.strCode == "rb2505" ? l.vol : 0;
  EXPECT_EQ(held, 2);
  EXPECT_EQ(Trade_GetLoginAccount(), "u1");
  EXPECT_TRUE(FilesHolding(install.path(), "\"x\"").empty());
}

TEST_F(RealLogin, EmptyContractTableAsksForInstrumentsFirst) {
  LogIn();
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30)));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_GetPolicyTrade().GetAccount().Balance > 0; }));
  const auto queries = QueryOrder();
  ASSERT_GE(queries.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(queries.begin(), queries.begin() + 4),
            (std::vector<std::string>{"ReqQryInstrument", "ReqQryOrder", "ReqQryInvestorPosition",
                                      "ReqQryTradingAccount"}));
  const std::string table = install.read("config/InstrumentConfigSim.json");
  EXPECT_NE(table.find("rb2505,"), std::string::npos);
  EXPECT_NE(table.find("IF2506,"), std::string::npos);
  EXPECT_TRUE(g_pInstrumentClass->HasInstruments());
}

TEST_F(RealLogin, OverrideFilePasswordReachesNoFile) {
  install.write("config/InstrumentConfigSim.json", kLocalContracts);
  const TradeLoginInfo o = brokerroad::FrontLogin(front, "u3", "Pw-override-91");
  ASSERT_TRUE(LocalUserConfig_Write(install.path() + "/config/ LocalUserConfig.json", o));
  LogIn("typed-wrong");
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
  EXPECT_EQ(Trade_GetLoginAccount(), "u3");
  Trade_CloseTrade();
  const std::string frontLog = ReadFile(front.logFile());
  for (const char* secret : {"Pw-override-91", "typed-wrong"}) {
    for (const std::string& file : FilesHolding(install.path(), secret)) ADD_FAILURE() << secret << " in " << file;
    EXPECT_EQ(frontLog.find(secret), std::string::npos) << secret;
  }
}



TEST_F(RealLogin, FillsOfOwnOrdersAreUploadedAndFiledOthersOnlyRecorded) {
  suitetest::SuiteServer server;
  install.write("config/sysset.json", server.userDataSettings());
  install.write("config/InstrumentConfigSim.json", kLocalContracts);
  const int policyId = 71;
  brokerroad::RegisterStrategy(policyId, "q1001");
  Trade_GetTradeRecord().InitRecord();
  LogIn();
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30)));
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  trade.EnsureRates("rb2505");
  ASSERT_TRUE(suitetest::WaitUntil([&trade] { return trade.HasCommisionRate("rb2505"); }, std::chrono::seconds(30)));

  // Close 1 of the 2 earlier lots at the bid.
  TradeVar tv;
  tv.strCode = "rb2505";
  tv.tradeDirection = 4;
  tv.vol = 1;
  tv.price = 3499;
  tv.policyId = policyId;
  tv.strMemo = "策略平仓";
  ASSERT_EQ(trade.TradeVarToCommand(tv), kOrderAccepted);
  auto bodies = [&server] {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(server.captureDir(), ec))
      if (e.path().extension() == ".body") out.push_back(ReadFile(e.path().string()));
    return out;
  };
  // Posted and answered (the captured body is whole once the answer left).
  ASSERT_TRUE(suitetest::WaitUntil([&] { return bodies().size() == 1 && Trade_PendingFillUploads() == 0; },
                                   std::chrono::seconds(30)))
      << Log();
  Json::Value posted;
  std::istringstream(bodies()[0]) >> posted;
  EXPECT_EQ(posted["strDirect"].asString(), "平多(昨)");
  // simfront's rate: 0.0001 of the turnover, 3499 x 10 x 1.
  EXPECT_EQ(posted["dCommision"].asString(), "3.50");
  EXPECT_EQ(posted["strOp"].asString(), "策略平仓(量化版)");
  EXPECT_EQ(posted["strCtpAccount"].asString(), "u1");
  EXPECT_EQ(posted["strQrxAccount"].asString(), "q1001");
  const std::string file = "system/user/q1001/policyTrade/" + Trade_GetPolicyName(policyId) + ".txt";
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !install.read(file).empty(); })) << file;
  const std::string line = install.read(file);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 12);
  std::vector<std::string> fields;
  std::stringstream in(line.substr(0, line.size() - 1));
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 13u) << line;
  // code, (name), direction, reserved, label, price, price, lots, lots, (time), commission
  const std::vector<std::pair<std::size_t, std::string>> expected = {
      {0, "rb2505"}, {2, "4"}, {3, ""}, {4, "平多"}, {5, "3499.00"}, {6, "3499.00"}, {7, "1"}, {8, "1"}, {10, "3.50"}};
  for (const auto& [index, value] : expected) EXPECT_EQ(fields[index], value) << index << ": " << line;

  // An order of other software on the same account: recorded, not posted.
  TradeCommand outside;
  outside.commandType = 4;
  outside.strCode = "rb2505";
  outside.vol = 1;
  outside.price = 3499;
  outside.orderRef = trade.NewOrderRef();
  Trade_SendCancelCommand(outside);
  ASSERT_TRUE(suitetest::WaitUntil([this] { return Log().find("外部软件操作") != std::string::npos; },
                                   std::chrono::seconds(30)));
  // Every post answered: its body and its log line are both written.
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_PendingFillUploads() == 0; }));
  EXPECT_EQ(bodies().size(), 1u);
  EXPECT_EQ(server.countRequests("/post_add_user_datak"), 1);
  EXPECT_NE(Trade_GetLastTradeData().find("\"strOp\":\"\""), std::string::npos);
  const std::string after = install.read(file);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1);
}

}  // namespace
