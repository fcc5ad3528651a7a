// The first whole road: a strategy module's signal becomes a simulated order,
// a later quote fills it, and the fill is booked everywhere: the fill list,
// the position book, the model position and the simulated account. Once in
// history playback (the quote replayed into the matcher), once in the local
// simulated account (the quote through the data thread's step).
#include <filesystem>

#include "foundation/install.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"
#include "strategyhost/policyids.h"
#include "strategyhost/runpolicy.h"
#include "trading/data_step.h"
#include "trading/trade_record.h"
#include "trading/trade_sim.h"
#include "trading_fixture.h"

namespace {

constexpr double kCapital = 500000;
// rb2505 of the fixture's contract table.
constexpr double kMultiple = 10;
constexpr double kLongRatio = 0.07;

QuoteRecord Q(double time, double last, double bid, double ask) { return MakeQuote("rb2505", time, last, bid, ask); }

class SimSlice : public StrategyHostTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    StartHost(SLICE_TEST_MODULE);
    Trade_InstallLocalMatcher();
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Trade_GetTradeSim().Reset(kCapital);
    Trade_GetTradeRecord().ClearFills();
  }
  void TearDown() override {
    policy.reset();
    Trade_GetTradeSim().Reset(0);
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Pm_SetPlaybackTick(TickValue{});
    StrategyHostTest::TearDown();
  }
  // The strategy on rb2505, its worker running; its policy id.
  int StartStrategy() {
    policy = std::make_unique<RunPolicyClass>();
    AutoTradeParam param;
    param.strCode = "rb2505";
    param.strPolicyModel = "切片";
    param.hrType = REAL_DATA;
    param.emTradeMode = 1;
    const int id = StrategyHostTest::StartStrategy(*policy, param);
    EXPECT_GT(id, 0);
    return id;
  }
  static bool OrderWaiting() { return Trade_GetTradeSim().HasWaitingOrders("rb2505"); }
  // What both environments must show after the fill at 3499.
  void ExpectFilledAt3499(const AutoTradeParam& model) {
    TradeTable table;
    ASSERT_EQ(Trade_GetTradeTable(table), 2) << "one trade row under the header";
    EXPECT_EQ(table[1][1], "rb2505");
    EXPECT_EQ(table[1][3], "开多");
    EXPECT_EQ(table[1][4], "3499.00");
    EXPECT_EQ(table[1][5], "2");
    PositionData line;
    Manager().GetPosition("rb2505", 3, line);
    EXPECT_EQ(line.vol, 2);
    EXPECT_DOUBLE_EQ(line.dPositionAvgPrice, 3499);
    EXPECT_EQ(model.nModalLongPosition, 2);
    EXPECT_DOUBLE_EQ(model.dModalLongPositionAvgPrice, 3499);
    const TradeAccountInfo account = Trade_GetTradeSim().GetAccount();
    const double margin = 2 * 3499 * kMultiple * kLongRatio;
    EXPECT_NEAR(account.CurrMargin, margin, 1e-6);
    EXPECT_NEAR(account.Available, kCapital - account.Commission - margin, 1e-6);
    EXPECT_DOUBLE_EQ(account.FrozenMargin, 0);
    EXPECT_NEAR(Manager().GetAccount().Available, account.Available, 1e-9) << "the manager has the account";
  }

  std::unique_ptr<RunPolicyClass> policy;
};

}  // namespace

TEST_F(SimSlice, HistoryPlaybackSignalFilledByTheReplayedQuote) {
  TradeSetEnv(ENV_HIS_SIM);
  playbackAutoTrade = 2;
  playbackModelMarker = -1;
  StartStrategy();
  // The signal's quote does not reach 3500 (last 3501, ask 3502).
  const QuoteRecord signal = Q(1717380060, 3501, 3500, 3502);
  TickValue tick;
  Data_QuoteToTick(signal, tick);
  Pm_SetPlaybackTick(tick);
  policy->PushData(signal);
  ASSERT_TRUE(suitetest::WaitUntil(OrderWaiting));
  const std::vector<TradeVar> waiting = Trade_GetTradeSim().GetWaitingOrders("rb2505");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].vol, 2);
  EXPECT_DOUBLE_EQ(waiting[0].price, 3500);
  policy->StopPolicy();

  const QuoteRecord fill = Q(1717380061, 3499, 3498, 3499);
  Data_QuoteToTick(fill, tick);
  Pm_SetPlaybackTick(tick);
  Trade_GetTradeSim().PushTick(fill);

  ExpectFilledAt3499(Modal_GetAutoTradeParam(-1));
  TradeTable table;
  Trade_GetTradeTable(table);
  EXPECT_EQ(table[1][8], "策略自动开仓");
}

TEST_F(SimSlice, SimulatedAccountSignalFilledThroughTheDataStep) {
  TradeSetEnv(ENV_REAL_SIM);
  const int id = StartStrategy();
  RunPolicyClass* strategy = policy.get();
  const int feed = Logic_AddStrategyFeed([strategy](const QuoteRecord& q) { strategy->PushData(q); });
  // The signal's quote does not reach 3500 (last 3501, ask 3502), whenever the
  // worker places the order.
  Logic_HandleQuote(Q(1717380060, 3501, 3500, 3502));
  ASSERT_TRUE(suitetest::WaitUntil(OrderWaiting));
  EXPECT_EQ(Trade_GetTradeSim().GetWaitingOrders("rb2505")[0].policyId, id);

  Logic_HandleQuote(Q(1717380061, 3499, 3498, 3499));
  EXPECT_FALSE(OrderWaiting());
  Logic_RemoveStrategyFeed(feed);
  policy->StopPolicy();
  ExpectFilledAt3499(Modal_GetAutoTradeParam(id));
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nModalLongPosition, 0);
  Modal_SetAutoTradeParam(id, AutoTradeParam{});
}
