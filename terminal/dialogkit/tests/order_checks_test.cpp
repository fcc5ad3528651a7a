// The order dialogs' checks (ConditionOrderDialog, ProfitLossDialog): the
// user's input, the last quote and the contract's facts to a request or a
// message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "dialogkit/order_dialogs.h"

namespace {

// Builds a quote with only the last price and the first bid and ask level set. Bid and ask may
// stay 0 where a test does not look at the reference price.
QuoteRecord Quote(double last, double bid = 0, double ask = 0) {
  QuoteRecord q;
  std::memset(&q, 0, sizeof(q));
  q.close = last;
  q.bidPrice[0] = bid;
  q.askPrice[0] = ask;
  return q;
}

// A contract with a price step of 1, no decimals in prices and 10 of money for one point per lot.
// The expected texts and amounts below follow from these three values.
InstrumentDetailInfo Rebar() {
  InstrumentDetailInfo info;
  info.dMinChange = 1;
  info.nReserveNum = 0;
  info.dOnePriceMoney = 10;
  return info;
}

// A null bandOp means a single trigger: the band stays off and bandCondition keeps its default.
// The null test also matters because a std::string must not be assigned from a null pointer.
ConditionOrderInput Band(const char* op, double price, const char* bandOp, double bandPrice) {
  ConditionOrderInput in;
  in.condition = op;
  in.conditionPrice = price;
  in.band = bandOp != nullptr;
  if (bandOp) in.bandCondition = bandOp;
  in.bandPrice = bandPrice;
  return in;
}

constexpr const char* kReached = "价格已经达到触发条件，请重新设置";
// Has its own text, so the table can tell a band without any price in it from a condition that
// already holds.
constexpr const char* kBadBand = "价格区间设置不合理，请重新设置";

// A single trigger must still lie ahead of the last price, and equality counts as reached. A band
// is first checked for sense (">=" 3520 with "<=" 3510 holds no price), then refused if the last
// price is inside it. From outside, the bound the price meets first becomes the main price: from
// 3530 the band 3510 to 3520 gives main 3520 and second 3510, from 3500 the reverse.
TEST(ConditionOrderDialog, TriggersAndBandsAgainstTheLastPrice) {
  struct Case {
    double last;
    ConditionOrderInput input;
    const char* message;  // nullptr: accepted
    double main, second;
  };
  // Bands appear with either operator first, because the result depends on where the last price
  // stands and not on which bound was entered first.
  const Case cases[] = {
      {3500, Band(">=", 3500, nullptr, 0), kReached, 0, 0},
      {3500, Band(">=", 3501, nullptr, 0), nullptr, 3501, 0},
      {3500, Band("<=", 3500, nullptr, 0), kReached, 0, 0},
      {3500, Band("<=", 3499, nullptr, 0), nullptr, 3499, 0},
      {3500, Band("x", 3501, nullptr, 0), kReached, 0, 0},  // anything else counts as "<="
      {3500, Band(">=", 3520, "<=", 3510), kBadBand, 0, 0},
      {3500, Band(">=", 3490, "<=", 3510), kReached, 0, 0},
      {3500, Band(">=", 3510, "<=", 3520), nullptr, 3510, 3520},
      {3530, Band(">=", 3510, "<=", 3520), nullptr, 3520, 3510},  // beyond the band: exchanged
      {3500, Band("<=", 3490, ">=", 3480), nullptr, 3490, 3480},
      {3470, Band("<=", 3490, ">=", 3480), nullptr, 3480, 3490},
      {3485, Band("<=", 3490, ">=", 3480), kReached, 0, 0},
      {3500, Band("<=", 3480, ">=", 3490), kBadBand, 0, 0},
  };
  for (const Case& c : cases) {
    const OrderCheckResult r = ConditionOrderCheck(c.input, "rb2505", Quote(c.last), Rebar());
    if (c.message) {
      EXPECT_FALSE(r.ok) << c.input.conditionPrice;
      EXPECT_EQ(r.message, c.message) << c.input.conditionPrice << " at " << c.last;
    } else {
      // Stops the whole test on a refusal, since the prices of a refused request mean nothing.
      ASSERT_TRUE(r.ok) << r.message << " " << c.input.conditionPrice << " at " << c.last;
      EXPECT_EQ(r.request.dMainPrice, c.main);
      EXPECT_EQ(r.request.dSecondPrice, c.second);
    }
  }
}

// One input is changed step by step, so each part inherits what the earlier ones set: the volume
// of 2 lasts until it is set to 0, and the band stays on once added.
TEST(ConditionOrderDialog, OrderPriceVolumeAndTheRequest) {
  ConditionOrderInput in = Band(">=", 3510, nullptr, 0);
  in.orderPrice = "对手价";
  in.volume = 2;
  OrderCheckResult r = ConditionOrderCheck(in, "rb2505", Quote(3500, 3499, 3501), Rebar());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.request.strCode, "rb2505");
  EXPECT_EQ(r.request.nPriceType, 1);
  // A price given as a word travels as the price type alone, and the order price stays 0. Only a
  // typed number, such as 3512 below, fills it, with type 4.
  EXPECT_EQ(r.request.dOrderPrice, 0);
  EXPECT_EQ(r.request.nDirection, 3);
  // Kind 2 is a single trigger; the same order with a band becomes kind 3 below.
  EXPECT_EQ(r.request.nOrderKind, 2);
  EXPECT_EQ(r.request.nVolume, 2);
  EXPECT_EQ(r.request.dRefPrice, 3499) << "the bid while the dialog has the focus";
  EXPECT_EQ(r.request.strConditionText, "条件价格 >=3510 对手价 开多 2手");
  // Without the focus the reference price is the ask, 3501, instead of the bid, 3499.
  in.focusInDialog = false;
  EXPECT_EQ(ConditionOrderCheck(in, "rb2505", Quote(3500, 3499, 3501), Rebar()).request.dRefPrice, 3501);

  in.orderPrice = "涨跌停价";
  EXPECT_EQ(ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar()).request.nPriceType, 3);
  in.orderPrice = "3512";
  in.band = true;
  in.bandCondition = "<=";
  in.bandPrice = 3530;
  in.direction = "卖出";
  in.offset = "反手";
  r = ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.request.nPriceType, 4);
  EXPECT_EQ(r.request.dOrderPrice, 3512);
  EXPECT_EQ(r.request.nDirection, 4);
  EXPECT_EQ(r.request.nOrderKind, 3);
  EXPECT_EQ(r.request.strConditionText, "条件价格 >=3510 <=3530 3512 反空 2手");
  // Three spellings, one refusal: an empty text counts as zero, and "0.0" is judged by its value.
  for (const char* empty : {"", "0", "0.0"}) {
    in.orderPrice = empty;
    EXPECT_EQ(ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar()).message, "下单价格不能为0") << empty;
  }
  // A valid price is put back first, so that the volume is the only thing wrong.
  in.orderPrice = "对手价";
  in.volume = 0;
  EXPECT_EQ(ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar()).message, "下单手数不能为0");
}

// Opening has its own codes, 3 for a buy and 1 for a sell. A reversal shares the closing codes, 2
// for a buy and 4 for a sell, and differs only in the action word. An offset text that is neither
// opening nor closing is treated as a reversal, as the last case shows.
TEST(ConditionOrderDialog, DirectionsAndActionWords) {
  struct Case {
    const char* direction;
    const char* offset;
    int request;
    const char* action;
  };
  const Case cases[] = {{"买入", "开仓", 3, "开多"}, {"卖出", "开仓", 1, "开空"}, {"买入", "平仓", 2, "平空"},
                        {"卖出", "平仓", 4, "平多"}, {"买入", "反手", 2, "反多"}, {"卖出", "其他", 4, "反空"}};
  for (const Case& c : cases) {
    // The trigger of 3510 is above the last price, so each case passes the check and the request
    // is filled in.
    ConditionOrderInput in = Band(">=", 3510, nullptr, 0);
    in.direction = c.direction;
    in.offset = c.offset;
    const OrderCheckResult r = ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar());
    EXPECT_EQ(r.request.nDirection, c.request) << c.direction << c.offset;
    EXPECT_NE(r.request.strConditionText.find(c.action), std::string::npos) << r.request.strConditionText;
  }
}

TEST(ConditionOrderDialog, SpinsStopSectionAndTheSubmissionText) {
  const InstrumentDetailInfo info = Rebar();
  // The volume does not go below 1, and the price further down not below 0, however often the user
  // steps down.
  EXPECT_EQ(ConditionOrder_SpinVolume(1, -1), 1);
  EXPECT_EQ(ConditionOrder_SpinVolume(1, 1), 2);
  EXPECT_EQ(ConditionOrder_SpinPrice(0, -1, info), 0);
  EXPECT_EQ(ConditionOrder_SpinPrice(3500, 1, info), 3501);
  // A word cannot be stepped, so the first step replaces it with the last price as it is: 3488,
  // not 3489. A number steps from its own value and ignores the last price: 3500 - 1 = 3499.
  EXPECT_EQ(ConditionOrder_SpinOrderPrice("涨跌停价", 1, 3488, info), "3488");
  EXPECT_EQ(ConditionOrder_SpinOrderPrice("3500", -1, 3488, info), "3499");
  InstrumentDetailInfo gold = info;
  gold.dMinChange = 0.02;
  gold.nReserveNum = 2;
  // The step is the contract's smallest price change and the text keeps its decimals: 560.10 +
  // 0.02 is written as 560.12.
  EXPECT_EQ(ConditionOrder_SpinOrderPrice("560.10", 1, 0, gold), "560.12");
  EXPECT_FALSE(ConditionOrder_StopSectionEnabled("平仓"));
  EXPECT_TRUE(ConditionOrder_StopSectionEnabled("开仓"));
  EXPECT_FALSE(ConditionOrder_StopSectionEnabled("反手"));
  EXPECT_EQ(ConditionOrder_SubmitText(false, false), "条件单失败");
  EXPECT_EQ(ConditionOrder_SubmitText(true, true), "修改条件单成功");
}

// The two flags get opposite values, so mixing them up on the way to the request would fail.
TEST(ConditionOrderDialog, TheLocalChoiceReachesTheRequest) {
  ConditionOrderInput in = Band(">=", 3510, nullptr, 0);
  in.local = false;
  in.dayOnly = true;
  const OrderCheckResult r = ConditionOrderCheck(in, "rb2505", Quote(3500), Rebar());
  EXPECT_FALSE(r.request.bLocal);
  EXPECT_TRUE(r.request.bDayOnly);
}

// A long position; a test turns it into a short one by changing the side to 开空. The available lots
// are the upper limit for an order's volume.
ProfitLossOrderParam LongAt3500(int available = 3) {
  ProfitLossOrderParam p;
  p.strCode = "rb2505";
  p.strPositionSide = "开多";
  p.nAvailable = available;
  p.dRefPrice = 3500;
  return p;
}

// Tab 0 is the stop-loss, 1 the take-profit and 2 the break-even. The price stays text because an
// empty field and a zero get different messages, and on tab 2 it holds a spread and not a price.
ProfitLossInput On(int tab, const char* price, int volume) {
  ProfitLossInput in;
  in.tab = tab;
  in.priceText = price;
  in.volume = volume;
  return in;
}

// The trigger is compared with the last price, not with the position's 3500. A long stop must be
// below it: at 3480 a stop of 3490 would fire at once, 3470 is accepted. For a short position the
// stop must be above, so the same two prices change roles. The direction closes the position: 4
// sells a long one, 2 buys back a short one.
TEST(ProfitLossDialog, AStopLossAlreadyBeyondTheLastPriceIsRefused) {
  OrderCheckResult r = ProfitLossOrderCheck(LongAt3500(), On(0, "3490", 1), Quote(3480), Rebar());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "当前价格3480已满足触发条件，会导致止损单立即触发，请重新设置止损价");
  r = ProfitLossOrderCheck(LongAt3500(), On(0, "3470", 1), Quote(3480), Rebar());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.request.nDirection, 4);
  EXPECT_EQ(r.request.nOrderKind, 4);
  EXPECT_EQ(r.request.dMainPrice, 3470);
  EXPECT_EQ(r.request.strConditionText, "止损 触发价： 3470 对手价 平多 1手");
  // A take-profit of a long position needs the last price below it; a short position the other way.
  EXPECT_FALSE(ProfitLossOrderCheck(LongAt3500(), On(1, "3470", 1), Quote(3480), Rebar()).ok);
  const OrderCheckResult take = ProfitLossOrderCheck(LongAt3500(), On(1, "3520", 1), Quote(3480), Rebar());
  ASSERT_TRUE(take.ok);
  EXPECT_EQ(take.request.nOrderKind, 5);
  ProfitLossOrderParam shortPosition = LongAt3500();
  shortPosition.strPositionSide = "开空";
  EXPECT_EQ(ProfitLossOrderCheck(shortPosition, On(0, "3470", 1), Quote(3480), Rebar()).message,
            "当前价格3480已满足触发条件，会导致止损单立即触发，请重新设置止损价");
  const OrderCheckResult s = ProfitLossOrderCheck(shortPosition, On(0, "3490", 1), Quote(3480), Rebar());
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.request.nDirection, 2);
}

// The amount is points times 10 times lots: (3510 - 3500) x 10 x 2 = 200. The percentage is the
// move against the reference price: 10 / 3500 = 0.2857 %, shown as 0.29%.
TEST(ProfitLossDialog, AmountAndPercentageOfATrigger) {
  const InstrumentDetailInfo info = Rebar();
  ProfitLossFigures f = ProfitLoss_Figures(0, 3510, 3500, 2, true, info);
  EXPECT_EQ(f.amount, "200");
  EXPECT_EQ(f.percentage, "0.29%");
  EXPECT_EQ(f.signClass, 1);
  // The colour holds red in its lowest byte and green in the next, so 240 (F0) ends the number and
  // 150 (96) stands in the middle.
  EXPECT_EQ(ProfitLoss_SignColor(f.signClass), 0x0000F0u) << "red RGB(240,0,0)";
  f = ProfitLoss_Figures(0, 3490, 3500, 2, true, info);
  EXPECT_EQ(f.amount, "-200");
  EXPECT_EQ(f.signClass, 2);
  EXPECT_EQ(ProfitLoss_SignColor(f.signClass), 0x009600u) << "green RGB(0,150,0)";
  EXPECT_EQ(ProfitLoss_Figures(0, 3490, 3500, 2, false, info).amount, "200") << "a short position";
  EXPECT_EQ(ProfitLoss_Figures(0, 3510, 3500, 0, true, info).amount, "0");
  EXPECT_EQ(ProfitLoss_Figures(2, 5, 3500, 2, true, info).amount, "100") << "break-even: m x spread x volume";
  // A reference price of 0 cannot be divided by, so the text stays empty.
  EXPECT_EQ(ProfitLoss_Figures(0, 3510, 0, 2, true, info).percentage, "") << "no reference price: no percentage";
  // A volume change scales the amount; from a volume of 0 it is computed afresh (10 x 10 x 3).
  EXPECT_EQ(ProfitLoss_AmountAfterVolume(200, 3, 2, 0, 3510, 3500, true, info), 300);
  EXPECT_EQ(ProfitLoss_AmountAfterVolume(0, 3, 0, 0, 3510, 3500, true, info), 300);
}

// The percentage shows the size of a profit or a loss: |d| / r x 100, with d
// the profit per lot (g - r long, r - g short); the break-even tab |g| / r x 100.
TEST(ProfitLossDialog, ThePercentageOfALossIsItsSize) {
  struct Case {
    int tab;
    double trigger;
    bool longPosition;
  };
  const double r = 3500;
  const Case cases[] = {
      {0, 3490, true},  {0, 3430, true},  {1, 3510, true},  {0, 3520, false}, {0, 3480, false},
      {1, 3465, false}, {2, 7, true},     {2, 12, false}, {2, -7, true},
  };
  for (const Case& c : cases) {
    // On the break-even tab the input is already the spread; on the others it is the signed profit
    // per lot, turned round for a short position. For example, a short stop at 3520 gives 3500 -
    // 3520 = -20, shown as 0.57%.
    const double d = c.tab == 2 ? c.trigger : c.longPosition ? c.trigger - r : r - c.trigger;
    char want[32];
    std::snprintf(want, sizeof want, "%.2f%%", (d < 0 ? -d : d) / r * 100);
    const ProfitLossFigures f = ProfitLoss_Figures(c.tab, c.trigger, r, 2, c.longPosition, Rebar());
    EXPECT_EQ(f.percentage, want) << c.tab << " " << c.trigger << (c.longPosition ? " long" : " short");
    // The break-even tab is left out because its input is a spread, not a trigger price whose side
    // decides between profit and loss.
    if (c.tab != 2) EXPECT_EQ(f.signClass, d > 0 ? 1 : 2) << "the amount keeps the sign: " << c.trigger;
  }
}

TEST(ProfitLossDialog, VolumeTrailingAndBreakEven) {
  // The limit itself is allowed; 4 lots against 3 available are one too many.
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(3), On(0, "3470", 4), Quote(3480), Rebar()).message,
            "下单手数不能大于可用手数：3");
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(3), On(0, "3470", 0), Quote(3480), Rebar()).message, "下单手数需要大于0");
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(), On(0, "", 1), Quote(3480), Rebar()).message, "请输入止损价");
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(), On(2, "0", 1), Quote(3480), Rebar()).message, "请输入盈利价差必须大于0");
  ProfitLossInput trailing = On(0, "3490", 1);  // the trigger is not checked while trailing
  trailing.trailing = true;
  // A zero and an empty drawdown are refused with different messages, so the text is looked at as
  // well as its value.
  trailing.drawdownText = "0";
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(), trailing, Quote(3480), Rebar()).message, "回撤价差必须大于0");
  trailing.drawdownText = "";
  EXPECT_EQ(ProfitLossOrderCheck(LongAt3500(), trailing, Quote(3480), Rebar()).message, "请输入回撤价差");
  trailing.drawdownText = "5";
  OrderCheckResult r = ProfitLossOrderCheck(LongAt3500(), trailing, Quote(3480), Rebar());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.request.nOrderKind, 7);
  // While trailing, the request starts from the position's reference price and carries the
  // drawdown as second price; the typed trigger of 3490 does not appear in it.
  EXPECT_EQ(r.request.dMainPrice, 3500);
  EXPECT_EQ(r.request.dSecondPrice, 5);
  // A break-even order sends the reference price and the spread separately, 3500 and 12, while the
  // text shows their sum, 3512. The limit-price choice gives price type 3 and the word 涨跌停价.
  ProfitLossInput even = On(2, "12", 2);
  even.limitPrice = true;
  even.local = false;
  r = ProfitLossOrderCheck(LongAt3500(), even, Quote(3480), Rebar());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.request.nOrderKind, 6);
  EXPECT_EQ(r.request.dMainPrice, 3500);
  EXPECT_EQ(r.request.dSecondPrice, 12);
  EXPECT_EQ(r.request.nPriceType, 3);
  EXPECT_FALSE(r.request.bLocal) << "the 云端条件单 choice reaches the request";
  EXPECT_EQ(r.request.strConditionText, "保本 触发价： 3512 涨跌停价 平多 2手");
  // The tab number picks the order's name in the message, 1 for 止盈单 and 2 for 保本单, and a modified
  // order gets 修改 in front.
  EXPECT_EQ(ProfitLoss_SubmitText(true, 1, true), "修改止盈单成功");
  EXPECT_EQ(ProfitLoss_SubmitText(false, 2, false), "保本单失败");
}

}  // namespace
