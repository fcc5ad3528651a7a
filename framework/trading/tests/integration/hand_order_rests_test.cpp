// The automatic cancel against simfront: with the order-control settings on
// (cancel after kCancelTime seconds, re-send, 4 times) a limit placed by hand
// far from the market stays at the front, while a strategy's limit placed
// the same way is cancelled and chased. The core's wall clock is moved on by
// three cancel times once the order works (the re-send worker and the test's
// own passes see it), so no test waits for the seconds to pass.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "broker_road.h"
#include "foundation/timeutil.h"
#include "rb2505_core.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"

namespace {

// The market at the front and in the core.
QuoteRecord Market() { return brokerroad::Rb2505Quote(3500, 3499, 3501); }

constexpr int kCancelTime = 2;
constexpr int kStrategy = 73;

Json::Value Parse(const std::string& line) {
  Json::Value v;
  std::istringstream(line) >> v;
  return v;
}

class AutoCancelAtFront : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::Rb2505Core("q1001", install, server, Market());
    brokerroad::RegisterStrategy(kStrategy, "q1001");
    PolicyControlConfig control;
    control.nCancelTime = kCancelTime;
    control.bAfterCancelReSend = true;
    control.nReSendNum = 4;
    ASSERT_TRUE(Trade_GetPolicyTrade().SavePolicyControlSetting(control));
    ASSERT_NO_FATAL_FAILURE(brokerroad::Rb2505LogInAtFront(front, Market()));
  }
  void TearDown() override {
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.SetWallClock(nullptr);
    PolicyControlConfig off;
    off.nCancelTime = 0;
    trade.SavePolicyControlSetting(off);
    brokerroad::Rb2505CoreEnd();
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  // A buy of one lot at 3300 (the market: 3499 / 3501) as order entry takes
  // it, of strategy `policyId` (0: by hand); it works at the front and in the
  // core's working orders. Its order reference.
  std::int32_t PlaceFarLimit(std::int32_t policyId) {
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = 3300;
    tv.policyId = policyId;
    const std::int32_t ref = trade.GetNextOrderRef();
    EXPECT_EQ(TradeOrder(tv), kOrderAccepted) << tv.strMemo;
    EXPECT_TRUE(suitetest::WaitUntil([&] { return !WorkingNumber(ref).empty(); }, std::chrono::seconds(30)))
        << Log();
    return ref;
  }
  // The front's order number of the working order of a reference ("" none).
  static std::string WorkingNumber(std::int32_t ref) {
    std::vector<EntrustData> orders;
    Trade_GetPolicyTrade().GetEntrustClass().GetAllEntrusts(orders);
    for (const EntrustData& e : orders)
      if (e.orderRef == ref) return e.strReportNo;
    return {};
  }
  // Three cancel times later for the core; the automatic cancel's passes.
  static void ThreeCancelTimesLater() {
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    trade.SetWallClock([] { return Time_GetNow() + 3 * kCancelTime + 1; });
    for (int i = 0; i < 3; ++i) trade.AutoCancelEntrust();
  }
  // Everything the core sent before now has reached the front: an order
  // query asked now is in the front's log.
  void FrontHasAllBeforeNow() {
    const std::size_t asked = front->Requests("ReqQryOrder").size();
    Trade_PushQryCommand(COMMAND_QRY_ORDER);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return front->Requests("ReqQryOrder").size() > asked; },
                                     std::chrono::seconds(30)));
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::unique_ptr<suitetest::SimFront> front;
};

}  // namespace

TEST_F(AutoCancelAtFront, AHandPlacedLimitStillWorksAfterThreeCancelTimes) {
  const std::int32_t ref = PlaceFarLimit(0);
  const std::string number = WorkingNumber(ref);
  ASSERT_FALSE(number.empty());
  ThreeCancelTimesLater();
  FrontHasAllBeforeNow();
  // The re-send worker has had its passes meanwhile too (every 50 ms).
  EXPECT_EQ(front->Requests("ReqOrderInsert").size(), 1u);
  EXPECT_TRUE(front->Requests("ReqOrderAction").empty());
  EXPECT_EQ(Log().find("开始撤单"), std::string::npos);
  EXPECT_EQ(WorkingNumber(ref), number) << "still the core's working order after its order answer";
  // Still working at the front: the exchange can fill it at its limit.
  EXPECT_NE(front->Control(R"({"cmd":"fill","orderSysID":")" + number + R"("})").find("\"ok\":true"),
            std::string::npos);
}

TEST_F(AutoCancelAtFront, AStrategysLimitIsCancelledAndChasedAsBefore) {
  const std::int32_t ref = PlaceFarLimit(kStrategy);
  ASSERT_FALSE(WorkingNumber(ref).empty());
  ThreeCancelTimesLater();
  // Cancelled once, then re-sent at the ask chased by 3 ticks (it fills).
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front->Requests("ReqOrderInsert").size() == 2; },
                                   std::chrono::seconds(30)))
      << Log();
  FrontHasAllBeforeNow();
  EXPECT_EQ(front->Requests("ReqOrderAction").size(), 1u);
  const Json::Value resent = Parse(front->Requests("ReqOrderInsert")[1]);
  EXPECT_DOUBLE_EQ(resent["f"]["LimitPrice"].asDouble(), 3501 + 3);
  EXPECT_EQ(resent["f"]["VolumeTotalOriginal"].asInt(), 1);
  EXPECT_NE(Log().find("开始撤单"), std::string::npos);
  const std::int32_t resentRef = std::stoi(resent["f"]["OrderRef"].asString());
  EXPECT_EQ(Trade_GetPolicyTrade().GetOrderPolicyId(resentRef), kStrategy);
  EXPECT_EQ(Trade_GetPolicyTrade().GetOrderMemo(resentRef), "撤单重发追单(量化版)");
}
