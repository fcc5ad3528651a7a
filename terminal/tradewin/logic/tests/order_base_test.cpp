// The order windows' shared rules: stepping by ticks, the input checks, the
// condition descriptions, the run-status guard and the refresh rule, the
// contract-follow rule and the price buttons.
#include <gtest/gtest.h>

#include "marketdata/instrumentconfig.h"
#include "logic/live_order_ports.h"
#include "logic/order_base.h"
#include "logic/order_fakes.h"
#include "logic/order_kinds.h"
#include "logic/order_route.h"
#include "testing/suite_test.h"

namespace {

// The step snaps to the tick grid rather than adding a tick to the typed price. With tick 5, 3712
// goes up to 3715 or down to 3710, while 3715, already on the grid, moves a whole tick to 3720 or
// 3710.
TEST(OrderBase, StepPriceMovesToTheNextGridPointInTheClicksDirection) {
  struct Row {
    double tick;
    int digits;
    const char* text;
    int delta;
    // Set in one row only: a down step from 0 normally stays at 0, but with this flag it yields
    // the first tick, 5.
    bool ladder;
    const char* expected;
  };
  const Row rows[] = {
      {5, 0, "3712", +1, false, "3715"}, {5, 0, "3712", -1, false, "3710"},
      {5, 0, "3715", +1, false, "3720"}, {5, 0, "3715", -1, false, "3710"},
      {5, 0, "0", -1, false, "0"},       {5, 0, "0", -1, true, "5"},
      {5, 0, "3712", 0, false, "3712"},  // no notification, no change
      {0.02, 2, "0.29", +1, false, "0.30"},  // 28.999… units would give 0.31
      {0.02, 2, "0.29", -1, false, "0.28"},
      {0.02, 2, "0.30", +1, false, "0.32"},
      {0.2, 1, "4.1", +1, false, "4.2"},
      // a tick finer than the shown decimals moves unsnapped
      {0.001, 2, "1.23", +1, false, "1.23"},  // 1.231 shown with 2 decimals
      {0.004, 2, "1.23", +1, false, "1.23"},
      {0.006, 2, "1.23", +1, false, "1.24"},
      {0.006, 2, "0.00", -1, false, "0.00"},
  };
  for (const Row& r : rows) {
    // The result is compared as text, so the shown decimals count: 0.30 must keep its trailing
    // zero.
    EXPECT_EQ(PriceStepper(r.tick, r.digits).StepPrice(r.text, r.delta, r.ladder), r.expected)
        << r.text << " tick " << r.tick << " delta " << r.delta;
  }
}

// The amount's up-down moves by one tick from the amount itself (no grid),
// the up arrow up, and stops at 0.
TEST(OrderBase, StepAmountAddsOrTakesOffOneTickAndStopsAtZero) {
  // An amount keeps its offset from the grid: 3711.1 with tick 0.2 becomes 3711.3 or 3710.9. A
  // step below zero is clamped, so 3 minus 5 gives 0, and text that is no number counts as 0, so
  // "abc" stepped up by 1 gives 1.
  const struct {
    double tick;
    int digits;
    const char* text;
    bool up;
    const char* expected;
  } rows[] = {
      {1, 0, "3711", true, "3712"},       {1, 0, "3711", false, "3710"},   {0.2, 1, "3711.1", true, "3711.3"},
      {0.2, 1, "3711.1", false, "3710.9"}, {5, 0, "3", false, "0"},         {5, 0, "0", false, "0"},
      {0.5, 2, "1000", true, "1000.50"},   {1, 0, "abc", true, "1"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(PriceStepper(r.tick, r.digits).StepAmount(r.text, r.up), r.expected)
        << r.text << (r.up ? " up" : " down") << " by " << r.tick;
}

// The second argument is the cached last price and the third the fallback used when the cache
// holds 0. A price the user typed is never overwritten.
TEST(OrderBase, FillLastPriceOnlyFillsAnEmptyOrMarketEdit) {
  const PriceStepper s(1, 1);
  // The "-" stands in for a missing result, so an unexpected nullopt shows up as a plain text
  // mismatch.
  EXPECT_EQ(s.FillLastPrice("", 3701, 3600).value_or("-"), "3701.0");
  EXPECT_EQ(s.FillLastPrice("市价", 0, 3600).value_or("-"), "3600.0");  // the cache has none
  EXPECT_FALSE(s.FillLastPrice("3650", 3701, 3600).has_value());
}

// Check returns the refusal text, empty when the input passes, and on success copies the parsed
// input into the TradeVar.
TEST(OrderBase, VolumeAndContractAreChecked) {
  const ContractPair rb{"rb2505", "螺纹钢2505"};
  for (const char* volume : {"0", "-3", "abc", ""}) {
    TradeVar tv;
    EXPECT_EQ(OrderInputCheck::Check(tv, rb, volume, "1"), "请输入合约手数！") << volume;
  }
  // The volume is valid here, so the refusal can only come from the empty contract.
  TradeVar tv;
  EXPECT_EQ(OrderInputCheck::Check(tv, ContractPair{}, "2", "1"), "请选择交易合约！");
  TradeVar ok;
  EXPECT_EQ(OrderInputCheck::Check(ok, rb, "2", "3"), "");
  EXPECT_EQ(ok.strCode, "rb2505");
  EXPECT_EQ(ok.strCodeChName, "螺纹钢2505");
  EXPECT_EQ(ok.vol, 2);
  // The slippage text ends up in addPrice as a number of ticks.
  EXPECT_EQ(ok.addPrice, 3);
}

// Without a contract both captions are reset to 0.0, whatever they held. With a contract, a side
// whose price is 0 is left alone while the other side is still updated.
TEST(OrderBase, ButtonsWithoutContractOrPriceKeepTheirTexts) {
  const PriceStepper s(1, 0);
  std::string buy = "x", sell = "y";
  s.ButtonTexts(false, 3712, 3711, buy, sell);
  EXPECT_EQ(buy, "0.0 买入");
  EXPECT_EQ(sell, "0.0 卖出");
  buy = "3712 买入";
  s.ButtonTexts(true, 0, 3709, buy, sell);  // a zero ask keeps the buy text
  EXPECT_EQ(buy, "3712 买入");
  EXPECT_EQ(sell, "3709 卖出");
}

// The letters a to e show which input lands in which slot. The number of slots differs by kind:
// kind 2 uses three texts and ignores the rest, kind 5 uses all five.
TEST(OrderBase, DescribeConditionUsesEachKindsFormat) {
  const std::array<std::string, 5> t = {"a", "b", "c", "d", "e"};
  const char* expected[] = {
      "单向限价开平 限价=a 追价=b跳 c",
      "单向限价反手 反手价=a 追价=b跳 c",
      "突破顺势开仓 开多价=a 开空价=b 追价=c跳",
      "突破反向开仓 开空价=a 开多价=b 追价=c跳",
      "双向限制盈损 止盈价=a 止损价=b 追价=c跳 d",
      "开仓自带盈损 止盈跳数=a 止损跳数=b 开仓=c 追价=d跳 e",
      "梯级自动盈损 目标价=a 止损价=b 追价=c跳 梯级=d e",
      "预定时间发送 时间日期=a 追价=b跳 c",
      "跟踪自动盈损 策略=a 叠加=b 价格=c 追价=d跳 e",
      "",
      "",
  };
  // Kinds 9 and 10 have no format, so their memo stays empty, yet the condition type is still
  // stored.
  for (int kind = 0; kind <= 10; ++kind) {
    TradeVar tv;
    DescribeCondition(tv, kind, kind, t);
    EXPECT_EQ(tv.strMemo, expected[kind]) << kind;
    EXPECT_EQ(tv.conditionType, kind);
  }
  // With no selection the type becomes 14, the value a plain order carries, even though 0 is
  // passed as the third argument.
  TradeVar none;
  DescribeCondition(none, OrderKinds::kNoSelection, 0, t);
  EXPECT_EQ(none.strMemo, "");
  EXPECT_EQ(none.conditionType, 14);
  EXPECT_EQ(OrderKinds::ListText(4), "  双向限价盈损");
  // The list offers kinds 0 to 7 only. Kind 8 still has a description format above but no list
  // text.
  EXPECT_EQ(OrderKinds::ListTexts().size(), 8u);
  EXPECT_EQ(OrderKinds::ListText(8), "");
}

// The guard applies in environment 2 only. Status 2 refuses LONG_SELL as well as LONG_BUY with the
// same message, status 3 has its own message, and status 1 lets the order through.
TEST(OrderBase, TheBrokerAccountsRunStatusRefusesEveryOrder) {
  struct Row {
    int env;
    int status;
    int direction;
    const char* refusal;
  };
  const Row rows[] = {
      {2, 2, LONG_BUY, "已禁止开仓，请和管理员联系"}, {2, 2, LONG_SELL, "已禁止开仓，请和管理员联系"},
      {2, 3, SHORT_SELL, "已禁止交易，请和管理员联系"}, {2, 1, LONG_BUY, ""},
      {1, 3, LONG_BUY, ""}, {0, 2, LONG_BUY, ""},
  };
  for (const Row& r : rows) {
    // Fresh fakes for each row keep the order count below at 0 or 1.
    FakeOrderTradePort trade;
    FakeOrderClockPort clock;
    trade.env = r.env;
    trade.runStatus = r.status;
    OrderRoute route(trade, clock);
    TradeVar tv;
    tv.tradeDirection = r.direction;
    const OrderRoute::Result result = route._TradeOrder(tv);
    EXPECT_EQ(result.message, r.refusal) << r.env << "/" << r.status;
    // A refused order must not reach the port at all; checking the message alone would miss one
    // that was sent anyway.
    EXPECT_EQ(trade.orders.size(), std::string(r.refusal).empty() ? 1u : 0u);
    EXPECT_EQ(result.accepted, std::string(r.refusal).empty());
  }
}

TEST(OrderBase, TheLogLineNamesTheDirectionAndOnlyConditionKindsRefresh) {
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  OrderRoute route(trade, clock);
  TradeVar plain;
  plain.tradeDirection = SHORT_SELL;
  EXPECT_FALSE(route._TradeOrder(plain).refreshLists);
  ASSERT_EQ(trade.logLines.size(), 1u);
  EXPECT_EQ(trade.logLines[0], "77 2026-12-27 09:30:00 <COrderBaseDlg::_TradeOrder>:下单面板操作，交易方向=平空\r\n");
  // Same call and same success as before; only the condition type differs, and that alone turns
  // the list refresh on.
  TradeVar kind6;
  kind6.conditionType = 6;
  EXPECT_TRUE(route._TradeOrder(kind6).refreshLists);
  const char* names[] = {"无信号", "开空", "平空", "开多", "平多", "警告线", "无信号"};
  // Values outside 1 to 5 fall back to the text for no signal, here 0 and 6.
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(OrderRoute_DirectionName(d), names[d]);

  // A nonzero result from the port means refusal. Its memo becomes the message, and the lists are
  // not refreshed even though kind 6 would otherwise ask for it.
  trade.orderResult = 7;
  trade.refusalMemo = "保证金不足";
  TradeVar refused;
  refused.conditionType = 6;
  const OrderRoute::Result r = route._TradeOrder(refused);
  EXPECT_FALSE(r.accepted);
  EXPECT_FALSE(r.refreshLists);
  EXPECT_EQ(r.message, "保证金不足");
}

TEST(OrderBase, ALockedWindowOrTheSameCodeIgnoresAChosenContract) {
  // Stands in for the lookup that turns a continuous code such as rb888 into a real contract.
  auto original = [](const std::string& code) { return code == "rb888" ? std::string("rb2505") : code; };
  EXPECT_FALSE(ContractFollow::Follow(true, "m2509", "rb2505", false, original));
  // The codes are compared as given. Mapping first would compare rb2505 with rb888 and switch the
  // contract for nothing.
  EXPECT_FALSE(ContractFollow::Follow(false, "rb888", "rb888", false, original));  // before any mapping
  EXPECT_EQ(ContractFollow::Follow(false, "m2509", "rb888", false, original).value_or(""), "rb2505");
  // With the fourth argument true the chosen code is kept unmapped.
  EXPECT_EQ(ContractFollow::Follow(false, "m2509", "rb888", true, original).value_or(""), "rb888");
}

// Side 1 buys at the ask (sellPrice), side 2 sells at the bid (buyPrice). The flag tells the
// caller that the cache had no price, which later suppresses the limit warning.
TEST(OrderBase, TheCounterPriceFallsBackToTheDataServersAnswer) {
  TickValue cache;
  cache.sellPrice = 3712;
  cache.buyPrice = 3711;
  // Starts as true so the test proves that a cached price clears it.
  bool without = true;
  EXPECT_EQ(OrderPanel_CounterPrice(cache, std::nullopt, 1, without), 3712);
  EXPECT_FALSE(without);
  EXPECT_EQ(OrderPanel_CounterPrice(cache, std::nullopt, 2, without), 3711);
  QuoteRecord server{};
  server.askPrice[0] = 3720;
  server.bidPrice[0] = 3719;
  EXPECT_EQ(OrderPanel_CounterPrice(TickValue{}, server, 1, without), 3720);
  EXPECT_TRUE(without);
  EXPECT_EQ(OrderPanel_CounterPrice(TickValue{}, server, 2, without), 3719);
  // With neither source the price is 0, which the order builder refuses.
  EXPECT_EQ(OrderPanel_CounterPrice(TickValue{}, std::nullopt, 1, without), 0);
}

}  // namespace

// The terminal's port reads the largest order volume from the local contract
// table: a contract's own line, never another month's of its product.
TEST(OrderBase, TheLivePortsLargestOrderVolumeIsTheContractsOwnLine) {
  suitetest::TempInstallDir install;
  // The last field of the rb2505 line is its largest order volume, 500. The ag2506 line ends
  // before that field, so its volume reads as 0.
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹钢2505,rb,10,1.00,,,,,,0.07,0.07,0,500\n"
                "ag2506,SHFE,白银2506,ag,15,1.00,,,,,,0.08,0.08");
  // The instrument table is global: it is cleared before reading so that only these two lines
  // count, and again at the end so that later tests do not find them.
  g_pInstrumentClass->Clear();
  g_pInstrumentClass->ReadInstrumentConfigSim();
  LiveOrderTradePort port;
  EXPECT_EQ(port.MaxOrderVolume("rb2505"), 500);
  EXPECT_EQ(port.MaxOrderVolume("ag2506"), 0);  // the broker gave none
  EXPECT_EQ(port.MaxOrderVolume("rb2510"), 0);  // only the product's other month is listed
  EXPECT_EQ(port.MaxOrderVolume(""), 0);
  g_pInstrumentClass->Clear();
}
