// A strategy object's order on the whole road: a quote pushed to the object
// runs its formula on the worker thread, the formula's buy goes through host
// call-back entry 1 into order entry and leaves as a broker command in the
// real account, or reaches the local matcher in the simulated one.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runpolicy.h"
#include "trading_fixture.h"

namespace {

class StrategyOrders : public StrategyHostTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    StartHost(SIGNAL_MODULE);
    Quote("rb2505", 3500, 3499, 3501);
    param.strCode = "rb2505";
    param.strPolicyModel = "突破";
    param.hrType = REAL_DATA;
    param.emTradeMode = 1;
  }

  // A started strategy with one stored bar of rb2505; its policy id.
  int Start(RunPolicyClass& policy) { return StartStrategy(policy, param); }
  static QuoteRecord Tick(const char* code, double price) {
    QuoteRecord q = quotefeed::EmptyQuote();
    std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code);
    q.tradeTime = 1717380001;
    q.close = price;
    q.bidPrice[0] = price - 1;
    q.askPrice[0] = price + 1;
    return q;
  }

  AutoTradeParam param;
};

TEST_F(StrategyOrders, InTheRealAccountTheWorkersOrderReachesTheBrokerGateway) {
  std::atomic<int> commands{0};
  std::thread::id sender;
  std::string logAtSend;
  ASSERT_NE(Manager().GetTradeObj(), nullptr);
  gatewayObj->onSend = [&](const TradeCommand&) {
    sender = std::this_thread::get_id();
    logAtSend = Log();
    commands.fetch_add(1);
  };
  tradeEnv = ENV_REAL;
  RunPolicyClass policy;
  const int id = Start(policy);
  ASSERT_GT(id, 0);

  EXPECT_TRUE(policy.PushData(Tick("m2509", 3000)));  // not its contract: never queued
  EXPECT_TRUE(policy.PushData(Tick("rb2505", 3500)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return commands.load() >= 1; }));
  policy.StopPolicy();  // the worker is gone: `sent` is ours to read

  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].strCode, "rb2505");
  EXPECT_EQ(orders[0].commandType, LONG_BUY);
  EXPECT_EQ(orders[0].vol, 1);
  EXPECT_EQ(orders[0].price, 3500);
  EXPECT_EQ(Manager().GetOrderPolicyId(orders[0].orderRef), id);
  EXPECT_NE(sender, std::this_thread::get_id());
  // The order's lines are in the log before its command leaves.
  for (const char* line : {"<Trade_TradeOrder>:Trade_TradeOrder策略发单 strCode=rb2505", "<TradeOrder>:>>>>>>>>>发单",
                           "<CPolicyTradeClass::TradeVarToCommand>:正常开仓 tradeVar.strCode=rb2505"})
    EXPECT_NE(logAtSend.find(line), std::string::npos) << line;
}

TEST_F(StrategyOrders, InTheSimulatedAccountTheWorkersOrderGoesToTheLocalMatcher) {
  std::mutex lock;
  std::vector<TradeVar> matched;
  Trade_SetLocalMatcher([&](TradeVar& order, bool) {
    std::lock_guard guard(lock);
    matched.push_back(order);
    return true;
  });
  tradeEnv = ENV_REAL_SIM;
  RunPolicyClass policy;
  const int id = Start(policy);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(policy.PushData(Tick("rb2505", 3500)));
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return !matched.empty();
  }));
  policy.StopPolicy();
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0].strCode, "rb2505");
  EXPECT_EQ(matched[0].tradeDirection, LONG_BUY);
  EXPECT_EQ(matched[0].vol, 1);
  EXPECT_EQ(matched[0].policyId, id);
  EXPECT_TRUE(Orders().empty());
}

}  // namespace
