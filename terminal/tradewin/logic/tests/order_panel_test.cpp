// The order panel's orders: direction, counter price, money mode, the
// limit road and its run-status guard, the kind switch and playback.
#include <gtest/gtest.h>

#include "logic/order_base.h"
#include "logic/order_fakes.h"
#include "logic/order_route.h"

namespace {

// Opening is preselected in a default PanelInputs, so an order built from this helper opens a
// position unless the test changes it.
PanelInputs Rb(const char* volume = "2") {
  PanelInputs in;
  in.contract = ContractPair{"rb2505", "螺纹钢2505"};
  in.volumeText = volume;
  in.slippageText = "1";
  return in;
}

// Open with side 1 gives 3 and with side 2 gives 1; close gives 2 and 4. When both boxes are set,
// open wins.
TEST(OrderPanel, DirectionFollowsOpenCloseAndSide) {
  struct Row {
    bool open, close;
    int side;
    int direction;
  };
  const Row rows[] = {{true, false, 1, 3}, {true, false, 2, 1}, {false, true, 1, 2}, {false, true, 2, 4},
                      {true, true, 1, 3}};  // open is tested first
  for (const Row& r : rows) {
    PanelInputs in = Rb();
    in.open = r.open;
    in.close = r.close;
    // No instrument details are needed while the volume is typed in hands, hence the nullptr.
    const auto order = PanelOrderBuilder::Build(in, r.side, 3712, false, nullptr);
    ASSERT_EQ(order.kind, PanelOrderBuilder::Kind::Plain);
    EXPECT_EQ(order.tv.tradeDirection, r.direction);
    EXPECT_EQ(order.tv.price, 3712);
    EXPECT_EQ(order.tv.vol, 2);
  }
  PanelInputs neither = Rb();
  // Clearing open is enough to leave neither box chosen, since close is off by default.
  neither.open = false;
  EXPECT_EQ(PanelOrderBuilder::Build(neither, 1, 3712, false, nullptr).refusal, "请选择开仓或平仓！");
  // A zero price is refused even when the flag says that the cache had no quote.
  EXPECT_EQ(PanelOrderBuilder::Build(Rb(), 1, 0, true, nullptr).refusal, "交易价格为0，不能交易！");
  EXPECT_EQ(PanelOrderBuilder::Build(Rb("0"), 1, 3712, false, nullptr).refusal, "请输入合约手数！");
}

// The volume is the amount divided by the margin of one hand, rounded down. At 3700 a hand takes
// 3700 * 10 * 0.1 = 3700, so 12950 buys 3 (3.5 rounded down), and 100, too little for one hand, is
// raised to 1.
TEST(OrderPanel, MoneyModeBuysWholeHandsOfMarginAndAtLeastOne) {
  InstrumentDetailInfo info;
  info.dMargin = 0.1;
  info.dOnePriceMoney = 10;  // one hand at 3700: 3700 of margin
  struct Row {
    const char* amount;
    int vol;
  };
  for (const Row& r : {Row{"12950", 3}, Row{"100", 1}, Row{"3700", 1}, Row{"7400", 2}}) {
    PanelInputs in = Rb("1");
    // Mode 2 takes the volume from the amount; the typed volume of 1 no longer decides it.
    in.volumeMode = 2;
    in.amountText = r.amount;
    const auto order = PanelOrderBuilder::Build(in, 1, 3700, false, &info);
    ASSERT_EQ(order.kind, PanelOrderBuilder::Kind::Plain) << r.amount;
    EXPECT_EQ(order.tv.vol, r.vol) << r.amount;
  }
  PanelInputs in = Rb("1");
  in.volumeMode = 2;
  in.amountText = "10000";
  InstrumentDetailInfo unknown;
  // A zero here would make the margin of one hand 0 and leave nothing to divide by, so the order
  // is refused with a message. Missing details are refused as well.
  unknown.dOnePriceMoney = 0;
  EXPECT_EQ(PanelOrderBuilder::Build(in, 1, 3700, false, &unknown).kind, PanelOrderBuilder::Kind::Refused);
  EXPECT_FALSE(PanelOrderBuilder::Build(in, 1, 3700, false, &unknown).refusal.empty());
  EXPECT_EQ(PanelOrderBuilder::Build(in, 1, 3700, false, nullptr).kind, PanelOrderBuilder::Kind::Refused);
}

TEST(OrderPanel, TheLimitRoadFilesAKindZeroConditionOrder) {
  // Text that does not parse counts as 0, so all three inputs end in the same refusal.
  for (const char* limit : {"", "0", "abc"}) {
    PanelInputs in = Rb();
    in.limitEnabled = true;
    in.limitText = limit;
    EXPECT_EQ(PanelOrderBuilder::Build(in, 1, 3712, false, nullptr).refusal, "请输入限价！") << limit;
  }
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  PanelInputs in = Rb();
  in.limitEnabled = true;
  in.limitText = "3712";
  // The limit equals the counter price passed in, which brings a warning but does not stop the
  // order: it is still filed as a condition.
  const PanelClickResult equal = OrderPanel_PlaceOrder(route, trade, in, 1, 3712, false);
  ASSERT_EQ(equal.messages.size(), 1u);
  EXPECT_EQ(equal.messages[0], "你输入的限价和现价相等，会立即触发！");
  ASSERT_EQ(trade.conditions.size(), 1u);
  EXPECT_TRUE(trade.orders.empty());
  EXPECT_EQ(trade.conditions[0].conditionType, 0);
  EXPECT_EQ(trade.conditions[0].strMemo, "单向限价开平 限价=3712 追价=1跳 开多");
  // The limit itself travels in dVar1; the memo is only its description.
  EXPECT_EQ(trade.conditions[0].dVar1, 3712);
  EXPECT_FALSE(equal.refreshLists);
  // From the data server's price there is no warning.
  EXPECT_TRUE(OrderPanel_PlaceOrder(route, trade, in, 1, 3712, true).messages.empty());
  in.limitText = "3700";
  EXPECT_TRUE(OrderPanel_PlaceOrder(route, trade, in, 1, 3712, false).messages.empty());
  // All three clicks were filed, with or without a warning.
  EXPECT_EQ(trade.conditions.size(), 3u);
}

// A limit order is checked when it is filed, so under status 2 or 3 no condition is stored that
// could fire later.
TEST(OrderPanel, TheLimitRoadPassesTheRunStatusGuard) {
  for (int status : {2, 3}) {
    FakeOrderTradePort trade;
    FakeOrderClockPort clock;
    trade.env = 2;
    trade.runStatus = status;
    OrderRoute route(trade, clock);
    PanelInputs in = Rb();
    in.limitEnabled = true;
    in.limitText = "3700";
    const PanelClickResult r = OrderPanel_PlaceOrder(route, trade, in, 1, 3712, false);
    EXPECT_FALSE(r.sent);
    EXPECT_TRUE(trade.conditions.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], status == 2 ? "已禁止开仓，请和管理员联系" : "已禁止交易，请和管理员联系");
  }
}

// An opening order on side 2 becomes SHORT_BUY at the given bid. Type 14 marks it as a plain
// order, and the route writes one log line for it.
TEST(OrderPanel, APlainClickGoesThroughTheRouteWithTheHedgeFlag) {
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  PanelInputs in = Rb();
  in.hedge = true;
  const PanelClickResult r = OrderPanel_PlaceOrder(route, trade, in, 2, 3711, false);
  EXPECT_TRUE(r.sent);
  ASSERT_EQ(trade.orders.size(), 1u);
  EXPECT_EQ(trade.orders[0].tradeDirection, SHORT_BUY);
  EXPECT_EQ(trade.orders[0].price, 3711);
  EXPECT_EQ(trade.orders[0].nHedgeFlag, 1);
  EXPECT_EQ(trade.orders[0].conditionType, 14);
  EXPECT_EQ(trade.logLines.size(), 1u);
}

TEST(OrderPanel, KindSwitchAndPlaybackOpening) {
  // Kind 0 is the panel itself and -1 is no selection, so neither leads to another window. The
  // mode windows differ: for them kind 0 is a switch.
  EXPECT_FALSE(OrderPanel_SwitchesKind(0));
  EXPECT_FALSE(OrderPanel_SwitchesKind(-1));
  EXPECT_TRUE(OrderPanel_SwitchesKind(2));
  EXPECT_TRUE(OrderPanel_SwitchesKind(7));

  // Live, the contract handed over is used and can be changed.
  const PanelOpening live = OrderPanel_Opening(false, ContractPair{"m2509", "豆粕2509"}, "rb2505", "螺纹钢");
  EXPECT_EQ(live.contract.code, "m2509");
  EXPECT_TRUE(live.chooserEnabled);
  EXPECT_FALSE(live.contractLocked);
  // In playback the played contract replaces the one handed over. It is locked, the chooser is off
  // and no quotes are subscribed.
  const PanelOpening played = OrderPanel_Opening(true, ContractPair{"m2509", "豆粕2509"}, "rb2505", "螺纹钢");
  EXPECT_EQ(played.contract.code, "rb2505");
  EXPECT_EQ(played.contract.name, "螺纹钢");
  EXPECT_TRUE(played.contractLocked);
  EXPECT_FALSE(played.chooserEnabled);
  EXPECT_EQ(played.lockBitmap, kBitmapLockClosed);
  EXPECT_FALSE(played.subscribe);
  EXPECT_FALSE(OrderWindow_ContractInput(true).chooserEnabled);
  // The shared contract input shows the grey lock here, not the closed lock of the panel's
  // playback opening.
  EXPECT_EQ(OrderWindow_ContractInput(true).lockBitmap, kBitmapLockGrey);
}

}  // namespace
