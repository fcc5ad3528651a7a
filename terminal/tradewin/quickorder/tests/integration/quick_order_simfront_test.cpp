// The quick order box's road at the broker account: the trading core in
// ENV_REAL logged in to simfront, suitesrv behind it. 买多 of 2 lots fills at
// the ask, 平仓 closes them at the bid, and the position is flat again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "broker_road.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "logic/live_order_ports.h"
#include "logic/order_fakes.h"
#include "quickorder/live_quick_order_port.h"
#include "rb2505_core.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/data_step.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_window.h"

namespace {

// The live position lines and quotes; the terminal's contract is rb2505 and
// no subscription is asked (no window here).
class RoadPort : public LiveQuickOrderPort {
 public:
  RoadPort() : LiveQuickOrderPort(nullptr) {}
  ContractPair CurrentContract() override { return {"rb2505", "螺纹钢2505"}; }
  ContractPair Resolve(const std::string& code) override { return {code, "螺纹钢2505"}; }
  void Subscribe(const std::string&) override {}
  void Unsubscribe(const std::string&) override {}
};

class RecordingPrompt : public QuickOrderPrompt {
 public:
  void Notice(const std::string& text) override { notices.push_back(text); }
  bool Ask(const std::string& text) override {
    notices.push_back(text);
    return true;
  }
  std::vector<std::string> notices;
};

// The held lots of rb2505 long, from the trading core's position lines.
int LongLots(QuickOrderPort& port) {
  for (const PositionStatistics& line : port.PositionLines())
    if (line.strCode == "rb2505" && line.strDirection == "多") return std::stoi(line.strCanUseVol);
  return 0;
}

class QuickOrderSimFront : public ::testing::Test {
 protected:
  void SetUp() override { brokerroad::Rb2505Core("q1001", install, server, brokerroad::Rb2505Quote(3500, 3499, 3501)); }
  void TearDown() override {
    brokerroad::Rb2505CoreEnd();
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};

}  // namespace

TEST_F(QuickOrderSimFront, BuyTwoLotsThenCloseThemFlat) {
  suitetest::SimFront::Options options;
  options.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  suitetest::SimFront front(options);
  Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
  Logic_HandleQuote(brokerroad::Rb2505Quote(3500, 3499, 3501));
  front.Control(R"({"cmd":"quote","code":"rb2505","last":3500,"bid":3499,"ask":3501})");

  LiveOrderTradePort trade;
  FakeOrderClockPort clock;
  RoadPort port;
  RecordingPrompt prompt;
  QuickOrderModel box(trade, clock, port, prompt, install / "user/u1/ThreeKeyCfg.json");
  box.DefaultSet();
  ASSERT_EQ(box.BuyKey().PriceText(), "3501") << "对手价: the ask";
  box.SetVolumeText("2");
  box.OnOrderKey(17051);
  ASSERT_TRUE(prompt.notices.empty()) << prompt.notices[0];
  ASSERT_TRUE(suitetest::WaitUntil([&] { return LongLots(port) == 2; }, std::chrono::seconds(30))) << Log();

  box.OnOrderKey(17053);
  ASSERT_TRUE(prompt.notices.empty()) << prompt.notices[0];
  ASSERT_TRUE(suitetest::WaitUntil([&] { return port.PositionLines().empty(); }, std::chrono::seconds(30))) << Log();
  const std::vector<std::string> inserts = front.Requests("ReqOrderInsert");
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_NE(inserts[0].find("\"Direction\":\"0\""), std::string::npos) << inserts[0];  // the buy
  EXPECT_NE(inserts[0].find("\"VolumeTotalOriginal\":2"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[1].find("\"Direction\":\"1\""), std::string::npos) << inserts[1];  // the close sells
  EXPECT_NE(inserts[1].find("\"VolumeTotalOriginal\":2"), std::string::npos) << inserts[1];
  // 对手价 with the box's one tick of slippage: the ask + 1 for the buy, the bid - 1 for the close.
  EXPECT_NE(inserts[0].find("\"LimitPrice\":3502.0"), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[1].find("\"LimitPrice\":3498.0"), std::string::npos) << inserts[1];
}
