// A strategy model on the trading road: created and started through the
// model layer, fed by the data step, its order carries the model's policy id
// to the local matcher, and the fill's position reaches the model's row in
// the trade database.
#include <mutex>

#include "foundation/tradehooks.h"
#include "marketdata/kline.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "trading/data_step.h"
#include "trading/trade_db.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"

namespace {

class ModelRoad : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    Quote("rb2505", 3500, 3499, 3501);
    feed = Logic_AddStrategyFeed([](const QuoteRecord& quote) { Modal_PushData(quote); });
  }
  void TearDown() override {
    Logic_RemoveStrategyFeed(feed);
    ModelDbTest::TearDown();
  }
  int feed = -1;
};

TEST_F(ModelRoad, TheModelsOrderAndFillReachItsStoredRow) {
  std::mutex lock;
  std::vector<TradeVar> matched;
  Trade_SetLocalMatcher([&](TradeVar& order, bool) {
    std::lock_guard guard(lock);
    matched.push_back(order);
    return true;
  });
  Modal_SetFirstModelNotice([](int, const std::string&) {});
  AutoTradeParam model = DemoModel();
  ASSERT_EQ(Modal_CreatModal(model), 0);
  ASSERT_GT(model.nPolicyId, 0);
  ASSERT_TRUE(Trade_SaveModalOption(Modal_GetAutoTradeParam(model.nPolicyId)));
  Modal_StartModal(0);
  // No history server here: the model's bar store gets one bar by hand.
  const PolicyIndicatorInfo info = Modal_GetPolicyIndicatorInfo(0);
  ASSERT_NE(info.indicatorInfo, nullptr);
  const PolicyInstanceInfo* instance = Pm_GetPolicyInfo(info.indicatorInfo->ownerKey, 0);
  ASSERT_NE(instance, nullptr);
  TickValue bar;
  std::snprintf(bar.instrumentCode, sizeof bar.instrumentCode, "%s", "rb2505");
  bar.tradeTime = 1717380000;
  bar.open = bar.high = bar.low = bar.close = 3500;
  Kline_AppendKbar(instance->formulaDataVec[0]->m_kDataHandle, bar);

  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", "rb2505");
  q.tradeTime = 1717380001;
  q.close = 3500;
  q.bidPrice[0] = 3499;
  q.askPrice[0] = 3501;
  Logic_HandleQuote(q);
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return !matched.empty();
  })) << Log().substr(Log().size() > 4000 ? Log().size() - 4000 : 0);
  TradeVar order;
  {
    std::lock_guard guard(lock);
    order = matched.front();
  }
  EXPECT_EQ(order.policyId, model.nPolicyId);
  EXPECT_EQ(order.tradeDirection, LONG_BUY);

  // The fill of that order, as the matcher reports it.
  EXPECT_EQ(Modal_SetModalPosition(order.policyId, LONG_BUY, order.vol, 3500, "2024-06-03 10:00:01"),
            kDemoIndicatorName);
  // The fill logs the last entry of the strategy's signal list: its buy of one lot at the close.
  EXPECT_NE(Log().find("最后的交易数据信息 strCode=rb2505  方向=3 价格=3500.00 量=1 交易时间="), std::string::npos)
      << Log().substr(Log().size() > 4000 ? Log().size() - 4000 : 0);
  std::vector<AutoTradeParam> rows;
  Trade_GetTradeDb().ReadAllModalOption(ENV_REAL_SIM, "", rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].strPolicyModel, kDemoIndicatorName);
  EXPECT_EQ(rows[0].nModalLongPosition, order.vol);
  EXPECT_EQ(rows[0].nModalTotalPosition, order.vol);
  EXPECT_DOUBLE_EQ(rows[0].dModalLongPositionAvgPrice, 3500);

  // Deleting the model removes its row.
  Modal_DelModal(0);
  rows.clear();
  Trade_GetTradeDb().ReadAllModalOption(ENV_REAL_SIM, "", rows);
  EXPECT_TRUE(rows.empty());
}

// The run panels and the fills know a model by its strategy name: the label
// of the policy id the strategy host gave the model; an index the host does
// not hold has policy id -1, the automatic opening's label.
TEST_F(ModelRoad, AModelIndexAndAPolicyIdNameTheirStrategy) {
  Modal_SetFirstModelNotice([](int, const std::string&) {});
  AutoTradeParam model = DemoModel();
  ASSERT_EQ(Modal_CreatModal(model), 0);
  ASSERT_GT(model.nPolicyId, 0);
  // The test module is an indicator, which has no label of its own: the
  // model's id gets a strategy's.
  ListStrategyInCatalogue("Trend", "甲策略", "q1001");
  Pm_GetPolicyIdTable().Register(model.nPolicyId, "甲策略", "rb2505", 60);
  const std::string label = Pm_GetPolicyIdTable().Label(model.nPolicyId);
  ASSERT_EQ(label.rfind("甲策略_rb2505_", 0), 0u) << label;
  EXPECT_EQ(Trade_GetModalPolicyName(0), label);
  EXPECT_EQ(Trade_GetPolicyNameText(model.nPolicyId), label);
  EXPECT_EQ(Trade_GetModalPolicyName(1), "策略自动开仓");
  EXPECT_EQ(Trade_GetModalPolicyName(-1), "策略自动开仓");
  EXPECT_EQ(Trade_GetPolicyNameText(-1), "策略自动开仓");
  EXPECT_EQ(Trade_GetPolicyNameText(model.nPolicyId + 1000), "");
  Modal_DelModal(0);
  EXPECT_EQ(Trade_GetModalPolicyName(0), "策略自动开仓");
  Pm_GetPolicyIdTable().Unregister(model.nPolicyId);
  File_ReleaseIndicators();
}

}  // namespace
