// The semi-automatic and automatic windows' rules: the limit's checks and
// warning, the selector, the captions, the two roads (a plain order through
// the guard at the market, kind 0 at a limit) and the state a kind switch
// hands over and gets back.
#include <gtest/gtest.h>

#include "logic/condition_builders.h"
#include "logic/mode_window_order.h"
#include "logic/order_fakes.h"

namespace {

ModeWindowInputs Rb(bool market, const char* limit = "") {
  ModeWindowInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = "2";
  in.slippageText = "1";
  in.market = market;
  in.limitText = limit;
  return in;
}

TEST(ModeWindows, TheLimitsChecksAndWarning) {
  struct Row {
    const char* limit;
    bool withoutPrice;
    const char* refusal;
    const char* warning;
  };
  const Row rows[] = {
      {"-5", false, "", ""},  // only 0 is refused
      {"0", false, "请输入限价！", ""},
      {"abc", false, "请输入限价！", ""},
      {"", false, "请输入限价！", ""},
      {"3500", false, "", "你输入的限价和现价相等，会立即触发！"},
      {"3500", true, "", ""},  // no quote: the counter price came from the data server
      {"3490", false, "", ""},
  };
  for (const Row& r : rows) {
    const ModeWindowOrder::Order order = ModeWindowOrder::Build(Rb(false, r.limit), 1, 3501, r.withoutPrice, 3500);
    EXPECT_EQ(order.refusal, r.refusal) << r.limit;
    EXPECT_EQ(order.warning, r.warning) << r.limit;
    if (*r.refusal != '\0') continue;
    EXPECT_EQ(order.kind, PanelOrderBuilder::Kind::Condition);
    EXPECT_EQ(order.tv.conditionType, 0);
    EXPECT_EQ(order.tv.price, 3500);
    EXPECT_EQ(order.tv.dVar1, OrderText_ToDouble(r.limit));
  }
}

TEST(ModeWindows, DirectionsAndTheTwoRoads) {
  struct Row {
    bool open;
    int side;
    int direction;
    const char* word;
  };
  for (const Row& r : {Row{true, 1, 3, "开多"}, Row{true, 2, 1, "开空"}, Row{false, 1, 2, "平空"},
                       Row{false, 2, 4, "平多"}}) {
    FakeOrderTradePort trade;
    FakeOrderClockPort clock;
    OrderRoute route(trade, clock);
    ModeWindowInputs market = Rb(true, "3490");
    market.open = r.open;
    market.close = !r.open;
    const double counter = r.side == 1 ? 3501 : 3499;
    // At the market: one plain order at the counter price, no refresh of the lists.
    const PanelClickResult plain = ModeWindowOrder::Place(route, market, r.side, counter, false, 3500);
    EXPECT_TRUE(plain.sent);
    EXPECT_FALSE(plain.refreshLists);
    ASSERT_EQ(trade.orders.size(), 1u);
    EXPECT_TRUE(trade.conditions.empty());
    EXPECT_EQ(trade.orders[0].tradeDirection, r.direction);
    EXPECT_EQ(trade.orders[0].price, counter);
    EXPECT_EQ(trade.orders[0].conditionType, 14);
    EXPECT_EQ(trade.orders[0].vol, 2);
    // At a limit: kind 0 with the panel's description.
    ModeWindowInputs limit = market;
    limit.market = false;
    const PanelClickResult filed = ModeWindowOrder::Place(route, limit, r.side, counter, false, 3500);
    EXPECT_TRUE(filed.sent);
    ASSERT_EQ(trade.conditions.size(), 1u);
    EXPECT_EQ(trade.orders.size(), 1u);
    EXPECT_EQ(trade.conditions[0].conditionType, 0);
    EXPECT_EQ(trade.conditions[0].tradeDirection, r.direction);
    EXPECT_EQ(trade.conditions[0].strMemo, std::string("单向限价开平 限价=3490 追价=1跳 ") + r.word);
  }
  // Both roads pass the run-status guard.
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  trade.env = 2;
  trade.runStatus = 3;
  OrderRoute route(trade, clock);
  for (bool market : {true, false}) {
    const PanelClickResult r = ModeWindowOrder::Place(route, Rb(market, "3490"), 1, 3501, false, 3500);
    EXPECT_FALSE(r.sent);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "已禁止交易，请和管理员联系");
  }
  EXPECT_TRUE(trade.orders.empty());
  EXPECT_TRUE(trade.conditions.empty());
  EXPECT_EQ(ModeWindowOrder::Build(Rb(true), 1, 3501, false, 3500).refusal, "");
  ModeWindowInputs none = Rb(true);
  none.contract = ContractPair{};
  EXPECT_EQ(ModeWindowOrder::Build(none, 1, 3501, false, 3500).refusal, "请选择交易合约！");
}

TEST(ModeWindows, SelectorMarketBoxAndCaptions) {
  ModeWindowOrder window(9);
  EXPECT_TRUE(window.Open());
  window.ToggleSide();  // a click on the selected 开仓 switches to close
  EXPECT_TRUE(window.Close());
  window.ToggleSide();
  EXPECT_TRUE(window.Open());
  EXPECT_TRUE(window.Market());
  EXPECT_FALSE(window.LimitEnabled());
  window.SetMarket(false);
  EXPECT_TRUE(window.LimitEnabled());

  std::string buy = "old 买入", sell = "old 卖出";
  PriceStepper(1, 0).ButtonTexts(false, 3501, 3499, buy, sell);
  EXPECT_EQ(buy, "0.0 买入");
  EXPECT_EQ(sell, "0.0 卖出");
  PriceStepper(1, 0).ButtonTexts(true, 0, 3499, buy, sell);
  EXPECT_EQ(buy, "0.0 买入");  // a zero ask keeps the caption
  EXPECT_EQ(sell, "3499 卖出");
}

TEST(ModeWindows, AKindSwitchReturnsWithTheTPlusOneSelection) {
  for (int kind : {9, 10}) {
    ModeWindowOrder window(kind);
    OrderDlgState state;
    window.SaveState(state, ContractPair{"rb2505", "螺纹钢2505"}, true, false, "3", "2", 0);
    EXPECT_EQ(state.returnKind, kind);
    EXPECT_EQ(state.automaticSelection, 0);
    EXPECT_EQ(state.volume, 3);
    // The condition window keeps the return kind and the selection for its close.
    ConditionWindow_SaveState(state, ContractPair{"m2509", "豆粕2509"}, false, true, "4", "0");
    EXPECT_EQ(state.returnKind, kind);
    EXPECT_EQ(state.automaticSelection, 0);
    EXPECT_EQ(state.code, "m2509");
  }
  EXPECT_TRUE(ModeWindowOrder::SwitchesKind(0));  // kind 0 opens the order panel
  EXPECT_TRUE(ModeWindowOrder::SwitchesKind(7));
  EXPECT_FALSE(ModeWindowOrder::SwitchesKind(-1));
}

}  // namespace
