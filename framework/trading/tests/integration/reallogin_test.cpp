// A broker login through the trading core, end to end: the trading
// manager's gateway against a simfront of its own, the call-back, the
// message thread's paced queries and the readiness test.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/login.h"
#include "trading/orderentry.h"
#include "trading/policytrade.h"
#include "trading/tradeenv.h"
#include "trading/tradeinit.h"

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
    CFuturesInstrumentInfo::Reset();
    g_pInstrumentClass->Clear();
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/formula.txt");
    CFuturesInstrumentInfo::SetUserId("q1001", "", "1.0", 0, "");
    tradeEnv = ENV_NONE;
  }
  void TearDown() override {
    Trade_CloseTrade();
    TradeSetEnv(ENV_REAL_SIM);
    tradeEnv = ENV_NONE;
    Trade_GetPolicyTrade().SetTradeType(GATEWAY_CTP);
    g_pInstrumentClass->Clear();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
  }
  void LogIn(const std::string& password = "x") {
    TradeLoginInfo login;
    login.strFrontAddress = front.front();
    login.strBrokerId = "9999";
    login.strUserId = "u1";
    login.strPassword = password;
    login.strBrokerName = "模拟期货";
    Trade_StartRealTrade(login);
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
  TradeLoginInfo o;
  o.strFrontAddress = front.front();
  o.strBrokerId = "9999";
  o.strUserId = "u3";
  o.strPassword = "Pw-override-91";
  o.strBrokerName = "模拟期货";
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

}  // namespace
