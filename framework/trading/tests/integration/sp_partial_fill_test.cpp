// A partly traded order through the trading core on the Sharp Point gateway,
// end to end: the core's gateway and our Sharp-Point-shaped library against
// simfront's Sharp Point port. A 2-lot buy, one lot filled by the front's
// hand, then the order deleted: the core gets one fill of one lot and its
// book keeps that lot.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "broker_road.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/policyids.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "gateways/factory.h"
#include "trading/compose.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace fs = std::filesystem;

namespace {

const char* const kLocalContracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n";

// An account without earlier lots; the front fills only by the test's hand.
suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  o.scenarios = {"autoMatch=false"};
  o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  o.files["quotes.json"] = R"({"quotes":[{"code":"rb2505","last":3500,"bid":3499,"ask":3501}]})";
  return o;
}

Json::Value Parse(const std::string& text) {
  Json::Value v;
  std::istringstream(text) >> v;
  return v;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// The lots of the book's line of a contract and direction.
int BookLots(const std::string& code, int direction) {
  PositionData line;
  Trade_GetPolicyTrade().GetPosition(code, direction, line);
  return line.vol;
}

class SpPartialFill : public ::testing::Test {
 protected:
  void SetUp() override {
    // The gateway loads the library from the installation folder.
    fs::copy_file(suitetest::BuiltSuiteDir() + "/spapidllm32.so", install.path() + "/spapidllm32.so");
    CFuturesInstrumentInfo::Reset();
    g_pInstrumentClass->Clear();
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/formula.txt");
    CFuturesInstrumentInfo::SetUserId("q1001", "", "1.0", 0, "");
    tradeEnv = ENV_NONE;
    Trade_GetPolicyTrade().SetAccount(TradeAccountInfo());
    // The core picks its gateway by the broker; here every slot gets the
    // Sharp Point gateway.
    Trade_GetPolicyTrade().SetGatewayFactory([](int) { return Gateway_Create(GATEWAY_SP); });
  }
  void TearDown() override { brokerroad::CloseCore(); }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  suitetest::SimFront front{Front()};
};

TEST_F(SpPartialFill, OneLotFilledThenDeletedIsOneFillAndTheBookKeepsIt) {
  suitetest::SuiteServer server;
  install.write("config/sysset.json", server.userDataSettings());
  install.write("config/InstrumentConfigSim.json", kLocalContracts);
  const int policyId = 72;
  brokerroad::RegisterStrategy(policyId, "q1001");
  Trade_GetTradeRecord().InitRecord();

  TradeLoginInfo login;
  login.strFrontAddress = "127.0.0.1:" + std::to_string(front.spPort());
  login.strBrokerId = "LIC APP";  // the licence text: licence, application id
  login.strUserId = "u1";
  login.strPassword = "x";
  login.strBrokerName = "模拟期货";
  Trade_StartRealTrade(login);
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  ASSERT_TRUE(suitetest::WaitUntil([&trade] { return trade.GetTradeObj() && trade.GetTradeObj()->IsLogin(); },
                                   std::chrono::seconds(30)))
      << Log();

  // Buy 2 at 3500; the front numbers its first order 5001.
  TradeVar tv;
  tv.strCode = "rb2505";
  tv.tradeDirection = 3;
  tv.vol = 2;
  tv.price = 3500;
  tv.policyId = policyId;
  tv.strMemo = "策略开仓";
  ASSERT_EQ(trade.TradeVarToCommand(tv), kOrderAccepted);
  const std::string orderNo = "5001";
  ASSERT_TRUE(suitetest::WaitUntil([&] { return trade.GetEntrustClass().HasEntrust(orderNo); })) << Log();

  // One lot filled: one fill of one lot, and the order still works.
  const Json::Value reply = Parse(front.Control(R"({"cmd":"spFill","orderNo":5001,"volume":1,"price":3500})"));
  ASSERT_TRUE(reply["ok"].asBool()) << reply;
  ASSERT_TRUE(suitetest::WaitUntil([] { return BookLots("rb2505", 3) == 1; })) << Log();
  EXPECT_TRUE(trade.GetEntrustClass().HasEntrust(orderNo));

  // The rest deleted through the core.
  TradeCommand cancel;
  cancel.commandType = COMMAND_CANCEL_ORDER;
  cancel.strCode = "rb2505";
  cancel.strOrderSysID = orderNo;
  cancel.orderRef = std::stoi(Parse(front.Requests("addOrder").at(0))["f"]["ClOrderId"].asString());
  Trade_SendCancelCommand(cancel);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !trade.GetEntrustClass().HasEntrust(orderNo); })) << Log();
  EXPECT_EQ(front.Requests("deleteOrder").size(), 1u);
  EXPECT_EQ(BookLots("rb2505", 3), 1);

  // The fill, once: uploaded and filed as the strategy's with one lot.
  auto bodies = [&server] {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(server.captureDir(), ec))
      if (e.path().extension() == ".body") out.push_back(ReadFile(e.path().string()));
    return out;
  };
  ASSERT_TRUE(suitetest::WaitUntil([&] { return bodies().size() == 1 && Trade_PendingFillUploads() == 0; },
                                   std::chrono::seconds(30)))
      << Log();
  const Json::Value posted = Parse(bodies()[0]);
  EXPECT_EQ(posted["realTradedVol"].asString(), "1");
  EXPECT_EQ(posted["tradedVol"].asString(), "1");
  EXPECT_EQ(posted["vol"].asString(), "2");
  EXPECT_EQ(posted["strTradeId"].asString(), "5A17C0DE:00000001");
  const std::string file = "system/user/q1001/policyTrade/" + Trade_GetPolicyName(policyId) + ".txt";
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !install.read(file).empty(); })) << file;
  const std::string lines = install.read(file);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_EQ(server.countRequests("/post_add_user_datak"), 1);
}

}  // namespace
