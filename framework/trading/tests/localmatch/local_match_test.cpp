// Local simulated matching: fill prices, whole fills, first-in first-out
// closes, the simulated account's margin, order numbers, cancels; and the
// recording of simulated fills.
#include <cmath>
#include <string>

#include "foundation/messagelog.h"
#include "foundation/timeutil.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"
#include "trading/data_step.h"
#include "trading/fill_upload.h"
#include "trading/trade_record.h"
#include "trading/trade_sim.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"

namespace {

// rb2505 of the fixture's table: 10 per point, long ratio 0.07, short 0.08.
constexpr double kMultiple = 10;
constexpr double kLongRatio = 0.07;
constexpr double kShortRatio = 0.08;
constexpr double kCapital = 1000000;

QuoteRecord Q(const std::string& code, double last, double bid, double ask, double time = 1717380060) {
  return MakeQuote(code, time, last, bid, ask);
}

TradeVar Order(int direction, int vol, double price, const std::string& code = "rb2505") {
  TradeVar tv;
  tv.strCode = code;
  tv.tradeDirection = direction;
  tv.vol = vol;
  tv.price = price;
  tv.dQuoteTime = 1717380000;
  return tv;
}

class SimMatching : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    tradeEnv = ENV_REAL_SIM;
    Trade_InstallLocalMatcher();
    Sim().SetMillisecondClock(nullptr);
    Sim().Reset(kCapital);
    Trade_GetTradeRecord().ClearFills();
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
  }
  void TearDown() override {
    Sim().Reset(0);
    Sim().SetMillisecondClock(nullptr);
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Pm_SetPlaybackTick(TickValue{});
    OrderTest::TearDown();
  }
  static TradeSimClass& Sim() { return Trade_GetTradeSim(); }
  // A waiting order; its simulated order number.
  static std::string Wait(TradeVar tv) {
    EXPECT_TRUE(Sim().SimEntrust(tv));
    return tv.strMemo;
  }
  // Opens `lots` long at `price` (filled at once by a quote asking `price`).
  static void OpenLong(int lots, double price) {
    Wait(Order(3, lots, price));
    Sim().PushTick(Q("rb2505", price, price - 1, price));
  }
  static PositionData Line(int direction) {
    PositionData line;
    Manager().GetPosition("rb2505", direction, line);
    return line;
  }
  static int OpenLots(bool isLong) {
    int n = 0;
    const auto lots = Sim().GetOpenLots("rb2505");
    for (const TradeRspMsg& l : isLong ? lots.first : lots.second) n += l.realTradeVolume;
    return n;
  }
};

}  // namespace

TEST_F(SimMatching, FillPricesByTheQuote) {
  const struct {
    const char* what;
    int direction;
    double price, last, bid, ask;
    double fill;  // 0: no fill
  } cases[] = {
      {"buy at or above the ask takes the ask", 3, 3500, 3500, 3498, 3499, 3499},
      {"buy at exactly the ask", 3, 3500, 3501, 3499, 3500, 3500},
      {"buy below the ask but at or above the last takes the last", 3, 3500, 3499, 3498, 3502, 3499},
      {"buy below ask and last waits", 3, 3500, 3501, 3500, 3502, 0},
      {"buy against no ask", 3, 3500, 3490, 3489, 0, 0},
      {"sell at or below the bid takes the bid", 1, 3500, 3500, 3501, 3502, 3501},
      {"sell above the bid but at or below the last takes the last", 1, 3500, 3500, 3498, 3502, 3500},
      {"sell above bid and last waits", 1, 3500, 3499, 3498, 3502, 0},
      {"sell against no bid", 1, 3500, 3510, 0, 3511, 0},
  };
  for (const auto& c : cases) {
    Sim().Reset(kCapital);
    const std::string no = Wait(Order(c.direction, 1, c.price));
    Sim().PushTick(Q("rb2505", c.last, c.bid, c.ask));
    const TradeRspMsg e = Sim().GetSimEntrust(no);
    if (c.fill == 0) {
      EXPECT_TRUE(Sim().HasWaitingOrders("rb2505")) << c.what;
      EXPECT_EQ(e.rspMsgType, MSG_ENTRUST) << c.what;
    } else {
      EXPECT_FALSE(Sim().HasWaitingOrders("rb2505")) << c.what;
      EXPECT_EQ(e.rspMsgType, MSG_TRADER) << c.what;
      EXPECT_DOUBLE_EQ(e.tradePrice, c.fill) << c.what;
    }
  }
}

TEST_F(SimMatching, AnOrderFillsWholeWhateverTheQuoteShows) {
  const std::string no = Wait(Order(3, 10, 3500));
  Sim().PushTick(Q("rb2505", 3500, 3498, 3499));  // 1 lot on the ask
  const TradeRspMsg e = Sim().GetSimEntrust(no);
  EXPECT_EQ(e.tradedVolume, 10);
  EXPECT_EQ(e.surplusVolume, 0);
  EXPECT_EQ(OpenLots(true), 10);
  EXPECT_EQ(Line(3).vol, 10);
  EXPECT_FALSE(Manager().GetEntrustClass().HasEntrust(no)) << "the filled order stops working";
  EXPECT_EQ(Count(Log(), "模拟删除成交单strCode=rb2505  orderref="), 1);
}

TEST_F(SimMatching, APassMatchesEveryQueuedQuote) {
  Wait(Order(3, 1, 3500));
  Wait(Order(3, 2, 3500));
  const std::string far = Wait(Order(3, 1, 3000));
  Sim().QueueTick(Q("m2509", 3000, 2999, 3001));  // no waiting order of its own
  Sim().QueueTick(Q("rb2505", 3500, 3498, 3499));
  Sim().HandleSimTrade();
  EXPECT_EQ(OpenLots(true), 3);
  // The order below the market keeps waiting; each filled one has its line.
  const std::vector<TradeVar> waiting = Sim().GetWaitingOrders("rb2505");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].strMemo, far);
  EXPECT_EQ(Count(Log(), "\n模拟删除成交单strCode=rb2505  orderref="), 1) << "written together";
  EXPECT_EQ(Count(Log(), "模拟删除成交单strCode=rb2505  orderref="), 2);
}

// One quote against orders of both sides at many limits: the buys at or
// above the lower of ask and last and the sells at or below the higher of
// bid and last fill, in the order they came; the others keep waiting in
// theirs, and a cancel takes one from the middle.
TEST_F(SimMatching, AQuoteFillsEveryMatchingOrderInArrivalOrder) {
  const struct {
    int direction;
    double price;
    double fill;  // 0: waits
  } orders[] = {
      {3, 3500, 3499},  // buy above the ask: the ask
      {1, 3600, 0},     // sell above bid and last
      {1, 3499, 3500},  // sell above the bid, below the last: the last
      {3, 3000, 0},     // buy far below
      {3, 3499, 3499},  // buy at the ask
      {1, 3400, 3498},  // sell below the bid: the bid
      {3, 3498, 0},     // buy below ask and last
  };
  std::vector<std::string> numbers;
  for (const auto& o : orders) numbers.push_back(Wait(Order(o.direction, 1, o.price)));
  Sim().PushTick(Q("rb2505", 3500, 3498, 3499));
  std::vector<std::string> longs, shorts, waiting, removedRefs;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const TradeRspMsg e = Sim().GetSimEntrust(numbers[i]);
    if (orders[i].fill == 0) {
      EXPECT_EQ(e.rspMsgType, MSG_ENTRUST) << i;
      waiting.push_back(numbers[i]);
      continue;
    }
    EXPECT_EQ(e.rspMsgType, MSG_TRADER) << i;
    EXPECT_DOUBLE_EQ(e.tradePrice, orders[i].fill) << i;
    (orders[i].direction == 3 ? longs : shorts).push_back(numbers[i]);
    removedRefs.insert(removedRefs.begin(), "orderref=" + std::to_string(e.orderRef) + "\n");
  }
  const auto lotNumbers = [](const std::vector<TradeRspMsg>& lots) {
    std::vector<std::string> out;
    for (const TradeRspMsg& l : lots) out.push_back(l.strReportNo);
    return out;
  };
  const auto lots = Sim().GetOpenLots("rb2505");
  EXPECT_EQ(lotNumbers(lots.first), longs);
  EXPECT_EQ(lotNumbers(lots.second), shorts);
  const auto memos = [](const std::vector<TradeVar>& list) {
    std::vector<std::string> out;
    for (const TradeVar& tv : list) out.push_back(tv.strMemo);
    return out;
  };
  EXPECT_EQ(memos(Sim().GetWaitingOrders("rb2505")), waiting);
  // The removed orders' lines, the last order first.
  const std::string log = Log();
  size_t at = log.find("模拟删除成交单");
  for (const std::string& ref : removedRefs) {
    at = log.find(ref, at);
    EXPECT_NE(at, std::string::npos) << ref;
  }
  // A cancel takes the middle one; a quote that meets the last buy fills only it.
  Sim().SimCancel(waiting[1]);
  EXPECT_EQ(memos(Sim().GetWaitingOrders("rb2505")), (std::vector<std::string>{waiting[0], waiting[2]}));
  Sim().PushTick(Q("rb2505", 3497, 3497, 3498));
  EXPECT_EQ(Sim().GetSimEntrust(waiting[2]).rspMsgType, MSG_TRADER);
  EXPECT_DOUBLE_EQ(Sim().GetSimEntrust(waiting[2]).tradePrice, 3498);
  EXPECT_EQ(memos(Sim().GetWaitingOrders("rb2505")), (std::vector<std::string>{waiting[0]}));
  // Texts that are no order number of the run name no order.
  for (const std::string& text : {"0" + waiting[0], waiting[0] + "x", std::string("-1"), std::string()})
    EXPECT_EQ(Sim().GetSimEntrust(text).rspMsgType, MSG_NO) << text;
  Sim().SimCancel("0" + waiting[0]);
  EXPECT_TRUE(Sim().HasWaitingOrders("rb2505"));
}

// Orders come and go in one book: each one entered after others left shows
// and fills as its own request, and every record that leaves the matcher
// carries the text of its own time (entry at the order's quote time, fill at
// the filling quote's).
TEST_F(SimMatching, LaterOrdersKeepTheirOwnRequestsAndTimes) {
  const std::string a = Wait(Order(3, 1, 3500));
  const std::string b = Wait(Order(3, 1, 3000));
  std::vector<TradeRspMsg> acks;
  EXPECT_EQ(Manager().GetEntrustClass().GetPolicyEntrusts(0, acks), 2);
  for (const TradeRspMsg& ack : acks) EXPECT_EQ(ack.strTradeTime, "2024-06-03 10:00:00") << ack.strReportNo;
  Sim().PushTick(Q("rb2505", 3500, 3498, 3499, 1717380061));  // fills a only
  EXPECT_EQ(Sim().GetSimEntrust(a).strTradeTime, "2024-06-03 10:01:01");
  EXPECT_EQ(Sim().GetSimEntrust(b).strTradeTime, "2024-06-03 10:00:00");
  ASSERT_EQ(Trade_GetTradeRecord().GetFills().size(), 1u);
  EXPECT_EQ(Trade_GetTradeRecord().GetFills()[0].strTime, "2024-06-03 10:01:01");
  ASSERT_EQ(Sim().GetOpenLots("rb2505").first.size(), 1u);
  EXPECT_EQ(Sim().GetOpenLots("rb2505").first[0].strTradeTime, "2024-06-03 10:01:01");

  TradeVar sell = Order(1, 2, 3600);
  sell.policyId = 7;
  const std::string c = Wait(sell);
  Sim().SimCancel(b);
  TradeVar buy = Order(3, 3, 3400);
  buy.strVar1 = "a text too long to be kept inside the string itself";
  const std::string d = Wait(buy);
  const std::vector<TradeVar> waiting = Sim().GetWaitingOrders("rb2505");
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].strMemo, c);
  EXPECT_EQ(waiting[0].tradeDirection, 1);
  EXPECT_EQ(waiting[0].vol, 2);
  EXPECT_EQ(waiting[0].policyId, 7);
  EXPECT_EQ(waiting[1].strMemo, d);
  EXPECT_EQ(waiting[1].vol, 3);
  EXPECT_EQ(waiting[1].strVar1, buy.strVar1);
  // A quote bidding 3600 fills the sell alone, 2 lots at the bid.
  Sim().PushTick(Q("rb2505", 3590, 3600, 3601, 1717380062));
  const TradeRspMsg filled = Sim().GetSimEntrust(c);
  EXPECT_EQ(filled.rspMsgType, MSG_TRADER);
  EXPECT_EQ(filled.tradedVolume, 2);
  EXPECT_DOUBLE_EQ(filled.tradePrice, 3600);
  EXPECT_EQ(Sim().GetSimEntrust(d).rspMsgType, MSG_ENTRUST);
  ASSERT_EQ(Sim().GetWaitingOrders("rb2505").size(), 1u);
  EXPECT_EQ(Sim().GetWaitingOrders("rb2505")[0].strMemo, d);
  EXPECT_EQ(OpenLots(false), 2);
  // A cancel from a price shared with a later order leaves that order there.
  const std::string e = Wait(Order(3, 1, 3400));
  Sim().SimCancel(d);
  Sim().PushTick(Q("rb2505", 3401, 3399, 3400, 1717380063));
  EXPECT_EQ(Sim().GetSimEntrust(d).rspMsgType, MSG_CANCEL_ORDER_SUCCESS);
  EXPECT_EQ(Sim().GetSimEntrust(e).rspMsgType, MSG_TRADER);
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
  EXPECT_EQ(OpenLots(true), 2);
}

TEST_F(SimMatching, ClosesTakeTheOldestLotsFirst) {
  OpenLong(2, 3500);
  OpenLong(3, 3510);
  ASSERT_EQ(Line(3).vol, 5);
  const double openMargin = (2 * 3500 + 3 * 3510) * kMultiple * kLongRatio;
  EXPECT_NEAR(Sim().GetAccount().CurrMargin, openMargin, 1e-6);

  Wait(Order(4, 3, 3520));
  EXPECT_EQ(Line(3).canUseVol, 2) << "the close froze its lots";
  Sim().PushTick(Q("rb2505", 3520, 3520, 3521));

  const auto lots = Sim().GetOpenLots("rb2505").first;
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_DOUBLE_EQ(lots[0].tradePrice, 3510);
  EXPECT_EQ(lots[0].realTradeVolume, 2);
  const TradeAccountInfo a = Sim().GetAccount();
  EXPECT_NEAR(a.CloseProfit, (20 * 2 + 10 * 1) * kMultiple, 1e-6);
  // The closed lots give back their margin at the long ratio they were held at.
  EXPECT_NEAR(a.CurrMargin, openMargin - (2 * 3500 + 3510) * kMultiple * kLongRatio, 1e-6);
  EXPECT_EQ(Line(3).vol, 2);
  EXPECT_EQ(Line(3).canUseVol, 2);
}

TEST_F(SimMatching, MarginOfTheOrdersSideAndWhatAFillOrCancelReleases) {
  // A short opening freezes at the short ratio and holds at it once filled.
  Wait(Order(1, 2, 3500));
  EXPECT_NEAR(Sim().GetFrozenMargin(), 2 * 3500 * kMultiple * kShortRatio, 1e-6);
  EXPECT_NEAR(Sim().GetAccount().Available, kCapital - 2 * 3500 * kMultiple * kShortRatio, 1e-6);
  Sim().PushTick(Q("rb2505", 3501, 3501, 3502));
  EXPECT_DOUBLE_EQ(Sim().GetFrozenMargin(), 0) << "a fill at another price releases exactly what it froze";
  TradeAccountInfo a = Sim().GetAccount();
  EXPECT_NEAR(a.CurrMargin, 2 * 3501 * kMultiple * kShortRatio, 1e-6);
  EXPECT_NEAR(a.Available, a.Balance - a.CurrMargin, 1e-6);

  // A long opening at the long ratio; its cancel gives everything back.
  const double before = Sim().GetAccount().Available;
  const std::string no = Wait(Order(3, 1, 3400));
  EXPECT_NEAR(Sim().GetFrozenMargin(), 3400 * kMultiple * kLongRatio, 1e-6);
  EXPECT_EQ(Trade_CancelOrder(no), kOrderAccepted);
  EXPECT_DOUBLE_EQ(Sim().GetFrozenMargin(), 0);
  EXPECT_NEAR(Sim().GetAccount().Available, before, 1e-6);
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
  EXPECT_EQ(Sim().GetSimEntrust(no).rspMsgType, MSG_CANCEL_ORDER_SUCCESS);
  EXPECT_FALSE(Manager().GetEntrustClass().HasEntrust(no));
  // A second cancel of the same number gives nothing back twice.
  Trade_CancelOrder(no);
  EXPECT_NEAR(Sim().GetAccount().Available, before, 1e-6);
}

TEST_F(SimMatching, MarginEqualToTheAvailableMoneyIsRefused) {
  const double needed = 3500 * kMultiple * kLongRatio;
  Sim().Reset(needed);
  TradeVar tv = Order(3, 1, 3500);
  EXPECT_EQ(TradeOrder(tv), 7);
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
  EXPECT_DOUBLE_EQ(Sim().GetAccount().Available, needed);

  Sim().Reset(needed + 0.01);
  tv = Order(3, 1, 3500);
  EXPECT_EQ(TradeOrder(tv), kOrderAccepted);
  EXPECT_TRUE(Sim().HasWaitingOrders("rb2505"));
}

TEST_F(SimMatching, OrderNumbersOfOneMillisecondDifferByOne) {
  // Numbers never go back, not even across a reset: the test clock starts
  // past every number an earlier run of the matcher took.
  const std::int64_t start = std::stoll(Sim().NewReportNo()) + 1000;
  std::int64_t ms = start;
  Sim().SetMillisecondClock([&ms] { return ms; });
  EXPECT_EQ(Sim().NewReportNo(), std::to_string(start));
  EXPECT_EQ(Sim().NewReportNo(), std::to_string(start + 1));
  const std::string waiting = Wait(Order(3, 1, 3000));
  EXPECT_EQ(waiting, std::to_string(start + 2));
  ms = start + 1000;
  EXPECT_EQ(Sim().NewReportNo(), std::to_string(start + 1000));
  Sim().Reset(kCapital);
  ms = start;  // a clock that went back after a reset
  EXPECT_EQ(Sim().NewReportNo(), std::to_string(start + 1001));
}

TEST_F(SimMatching, HighSpeedPlaybackFillsAtOnceAtTheCounterPrice) {
  tradeEnv = ENV_HIS_SIM;
  bHighSpeedPlayback = true;
  TickValue tick;
  std::snprintf(tick.instrumentCode, sizeof tick.instrumentCode, "rb2505");
  tick.tradeTime = 1717380000;
  tick.close = 3504;
  tick.buyPrice = 3503;
  tick.sellPrice = 3505;
  Pm_SetPlaybackTick(tick);
  TradeVar tv = Order(3, 2, 3510);
  EXPECT_EQ(TradeOrder(tv), kOrderAccepted);
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
  const auto lots = Sim().GetOpenLots("rb2505").first;
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_DOUBLE_EQ(lots[0].tradePrice, 3505);
  EXPECT_EQ(Line(3).vol, 2);
  EXPECT_DOUBLE_EQ(Sim().GetFrozenMargin(), 0);
  EXPECT_NEAR(Sim().GetAccount().CurrMargin, 2 * 3505 * kMultiple * kLongRatio, 1e-6);
  const std::vector<TradeFillRecord> fills = Trade_GetTradeRecord().GetFills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].price, "3505.00");
}

TEST_F(SimMatching, ACancelledCloseGivesItsLotsBack) {
  OpenLong(2, 3500);
  ASSERT_EQ(Line(3).canUseVol, 2);
  const std::string no = Wait(Order(4, 2, 3600));
  EXPECT_EQ(Line(3).canUseVol, 0);
  Trade_CancelOrder(no);
  EXPECT_EQ(Line(3).canUseVol, 2);
  EXPECT_EQ(Line(3).vol, 2);
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
}

TEST_F(SimMatching, ACloseIsCappedAtTheClosableLotsAndTheRestReported) {
  const struct {
    const char* what;
    bool immediate;  // high-speed playback's fill at once
  } roads[] = {{"a waiting close", false}, {"a close filled at once", true}};
  for (const auto& road : roads) {
    Sim().Reset(kCapital);
    Manager().ClearPositions();
    OpenLong(2, 3500);
    ASSERT_EQ(Line(3).canUseVol, 2) << road.what;
    TradeVar close = Order(4, 5, 3490);
    if (road.immediate) {
      ASSERT_TRUE(Sim().SimTrade(close)) << road.what;
    } else {
      ASSERT_EQ(TradeOrder(close), kOrderAccepted) << road.what;
      EXPECT_EQ(Line(3).canUseVol, 0) << road.what << ": the two lots are frozen";
      Sim().PushTick(Q("rb2505", 3490, 3490, 3491));
    }
    EXPECT_EQ(close.vol, 2) << road.what;
    EXPECT_EQ(MessagePublicClass_Instance().LastMessage().rfind("rb2505平仓5手,可平2手,3手未发送", 0), 0u) << road.what;
    EXPECT_EQ(OpenLots(true), 0) << road.what;
    EXPECT_EQ(Line(3).vol, 0) << road.what;
    EXPECT_EQ(Line(3).canUseVol, 0) << road.what;
    EXPECT_FALSE(Sim().HasWaitingOrders("rb2505")) << road.what;
    // Two lots closed 10 points below their price.
    EXPECT_NEAR(Sim().GetAccount().CloseProfit, -2 * 10 * kMultiple, 1e-6) << road.what;
  }
  EXPECT_EQ(Count(Log(), "平仓手数5大于可平手数2, 3手未发送 tradeVar.strCode=rb2505"), 2);

  // Nothing left to close: refused, nothing waits.
  TradeVar again = Order(4, 1, 3490);
  EXPECT_EQ(TradeOrder(again), 0);
  EXPECT_FALSE(Sim().SimEntrust(again));
  EXPECT_FALSE(Sim().HasWaitingOrders("rb2505"));
  // A close within the closable lots goes whole.
  OpenLong(3, 3500);
  TradeVar part = Order(4, 2, 3490);
  EXPECT_EQ(TradeOrder(part), kOrderAccepted);
  EXPECT_EQ(part.vol, 2);
  EXPECT_EQ(Line(3).canUseVol, 1);
}

TEST_F(SimMatching, AQuoteWithoutAUsablePriceFillsNothingAndTheOrdersWaitForTheNext) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const struct {
    const char* what;
    double last, bid, ask;
    bool buyFills, sellFills;
  } cases[] = {
      {"last 0 under a higher ask", 0, 3501, 3502, false, false},
      {"last 0 at reachable prices", 0, 3401, 3499, false, false},
      {"last not a number", nan, 3401, 3499, false, false},
      {"last infinite", inf, 3401, 3499, false, false},
      {"ask not a number: only the sell", 3450, 3401, nan, false, true},
      {"bid infinite: only the buy", 3450, inf, 3499, true, false},
  };
  for (const auto& c : cases) {
    Sim().Reset(kCapital);
    Manager().ClearPositions();
    const std::string buy = Wait(Order(3, 1, 3500));   // open long at 3500
    const std::string sell = Wait(Order(1, 1, 3400));  // open short at 3400
    const int linesBefore = Count(Log(), "行情最新价无效");
    Sim().PushTick(Q("rb2505", c.last, c.bid, c.ask));
    Sim().PushTick(Q("rb2505", c.last, c.bid, c.ask));
    const bool badLast = !(std::isfinite(c.last) && c.last != 0);
    EXPECT_EQ(Count(Log(), "行情最新价无效"), linesBefore + (badLast ? 1 : 0)) << c.what << ": once per run";
    EXPECT_EQ(Sim().GetSimEntrust(buy).rspMsgType, c.buyFills ? MSG_TRADER : MSG_ENTRUST) << c.what;
    EXPECT_EQ(Sim().GetSimEntrust(sell).rspMsgType, c.sellFills ? MSG_TRADER : MSG_ENTRUST) << c.what;
    if (c.buyFills) {
      EXPECT_DOUBLE_EQ(Sim().GetSimEntrust(buy).tradePrice, c.ask) << c.what;
    }
    if (c.sellFills) {
      EXPECT_DOUBLE_EQ(Sim().GetSimEntrust(sell).tradePrice, c.bid) << c.what;
    }
    // The next good quote fills what still waits, at its own prices.
    Sim().PushTick(Q("rb2505", 3450, 3401, 3499));
    EXPECT_EQ(Sim().GetSimEntrust(buy).rspMsgType, MSG_TRADER) << c.what;
    EXPECT_EQ(Sim().GetSimEntrust(sell).rspMsgType, MSG_TRADER) << c.what;
    if (!c.buyFills) {
      EXPECT_DOUBLE_EQ(Sim().GetSimEntrust(buy).tradePrice, 3499) << c.what;
    }
    if (!c.sellFills) {
      EXPECT_DOUBLE_EQ(Sim().GetSimEntrust(sell).tradePrice, 3401) << c.what;
    }
    EXPECT_FALSE(Sim().HasWaitingOrders("rb2505")) << c.what;
    const TradeAccountInfo a = Sim().GetAccount();
    EXPECT_NEAR(a.CurrMargin,
                (c.buyFills ? c.ask : 3499) * kMultiple * kLongRatio + (c.sellFills ? c.bid : 3401) * kMultiple * kShortRatio,
                1e-6)
        << c.what;
  }
}

TEST_F(SimMatching, PriceTexts) {
  EXPECT_EQ(Trade_PriceToText(1e13), "");
  EXPECT_EQ(Trade_PriceToText(-1e13), "");
  EXPECT_EQ(Trade_PriceToText(3500.456), "3500.46");
  EXPECT_EQ(Trade_PriceToText(1e12), "1000000000000.00");
}

// ---- Fill recording ------------------------------------------------------------------

TEST_F(SimMatching, PlaybackFillsJoinTheFillListAndTheDefaultModel) {
  tradeEnv = ENV_HIS_SIM;
  playbackModelMarker = -1;
  TradeVar tv = Order(3, 2, 3500);
  tv.strMemo = "策略自动开仓";
  tv.policyId = -1;
  ASSERT_TRUE(Sim().SimEntrust(tv));
  Sim().PushTick(Q("rb2505", 3500, 3498, 3499, 1717380123));
  TradeVar close = Order(4, 1, 3400);
  close.strMemo = "手动平仓";
  ASSERT_TRUE(Sim().SimEntrust(close));
  Sim().PushTick(Q("rb2505", 3500, 3502, 3503, 1717380200));

  TradeTable table;
  EXPECT_EQ(Trade_GetTradeTable(table), 3);
  const std::vector<std::string> header = {"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"};
  EXPECT_EQ(table[0], header);
  // Newest first, numbered from 1; the fill's time is the quote's.
  EXPECT_EQ(table[1][0], "1");
  EXPECT_EQ(table[1][3], "平多");
  EXPECT_EQ(table[1][4], "3502.00");
  EXPECT_EQ(table[1][8], "手动平仓");
  EXPECT_EQ(table[2][1], "rb2505");
  EXPECT_EQ(table[2][2], "螺纹钢2505");
  EXPECT_EQ(table[2][3], "开多");
  EXPECT_EQ(table[2][4], "3499.00");
  EXPECT_EQ(table[2][5], "2");
  EXPECT_EQ(table[2][7], Time_TimeToString(1717380123, 0));
  EXPECT_EQ(table[2][8], "策略自动开仓");

  const AutoTradeParam model = Modal_GetAutoTradeParam(-1);
  EXPECT_EQ(model.nModalLongPosition, 1);
  EXPECT_DOUBLE_EQ(model.dModalLongPositionAvgPrice, 3499);

  // A new environment empties the fill list.
  TradeSetEnv(ENV_REAL_SIM);
  EXPECT_EQ(Trade_GetTradeTable(table), 1);
}

TEST_F(SimMatching, AStrategysFillMovesItsOwnModel) {
  constexpr int kPolicy = 4242;
  AutoTradeParam p;
  p.strPolicyModel = "突破";
  Modal_SetAutoTradeParam(kPolicy, p);
  TradeVar tv = Order(1, 3, 3500);
  tv.strMemo = "突破";
  tv.policyId = kPolicy;
  ASSERT_TRUE(Sim().SimEntrust(tv));
  Sim().PushTick(Q("rb2505", 3500, 3500, 3501));
  EXPECT_EQ(Modal_GetAutoTradeParam(kPolicy).nModalShortPosition, 3);
  EXPECT_DOUBLE_EQ(Modal_GetAutoTradeParam(kPolicy).dModalShortPositionAvgPrice, 3500);
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nModalShortPosition, 0);
  EXPECT_EQ(Trade_GetTradeRecord().GetFills().size(), 1u) << "the simulated account lists its fills";
  // An order without a strategy moves no model.
  TradeVar manual = Order(1, 1, 3500);
  ASSERT_TRUE(Sim().SimEntrust(manual));
  Sim().PushTick(Q("rb2505", 3500, 3500, 3501));
  EXPECT_EQ(Modal_GetAutoTradeParam(kPolicy).nModalShortPosition, 3);
  EXPECT_EQ(OpenLots(false), 4);
  Modal_SetAutoTradeParam(kPolicy, AutoTradeParam{});
}

TEST_F(SimMatching, AStartedMatcherHasMoneyAndFillsOnItsOwnWorker) {
  TradeSimClass sim(trade);
  sim.Start();
  EXPECT_DOUBLE_EQ(sim.GetAccount().Balance, kDefaultSimCapital);
  EXPECT_DOUBLE_EQ(sim.GetAccount().Available, kDefaultSimCapital);
  TradeVar tv = Order(3, 1, 3500);
  ASSERT_TRUE(sim.SimEntrust(tv));
  sim.QueueTick(Q("rb2505", 3500, 3498, 3499));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return !sim.HasWaitingOrders("rb2505"); }));
  sim.Stop();
  EXPECT_EQ(sim.GetSimEntrust(tv.strMemo).rspMsgType, MSG_TRADER);
  // A second start keeps the account it has.
  sim.Start();
  sim.Stop();
  EXPECT_NEAR(sim.GetAccount().CurrMargin, 3499 * kMultiple * kLongRatio, 1e-6);
}

TEST_F(SimMatching, ARealFillCountsForItsStrategyWhateverThePlaybackMarker) {
  constexpr int kPolicy = 77;
  tradeEnv = ENV_REAL;
  Modal_SetAutoTradeParam(kPolicy, AutoTradeParam{});
  TradeVar tv = Order(3, 2, 3500);
  tv.strMemo = "突破";
  tv.policyId = kPolicy;
  ASSERT_EQ(Manager().TradeVarToCommand(tv), kOrderAccepted);
  ASSERT_EQ(Orders().size(), 1u);
  TradeRspMsg fill = Fill("rb2505", "SHFE", 3, 2, 3498);
  fill.orderRef = Orders()[0].orderRef;
  fill.strReportNo = "B1";
  fill.strTradeTime = "2025-03-03 09:30:00";
  playbackModelMarker = -1;  // left over from a playback: a broker fill is not the playback's
  Manager().HandleTradeData(fill, 2);
  EXPECT_EQ(Modal_GetAutoTradeParam(kPolicy).nModalLongPosition, 2);
  EXPECT_DOUBLE_EQ(Modal_GetAutoTradeParam(kPolicy).dModalLongPositionAvgPrice, 3498);
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nModalLongPosition, 0);
  // The broker account lists its own fills too.
  const std::vector<TradeFillRecord> listed = Trade_GetTradeRecord().GetFills();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].strOp, "突破(量化版)");
  EXPECT_EQ(listed[0].strTime, "2025-03-03 09:30:00");
  const TradeFillRecord r = Manager().MakeTradeFillRecord(fill);
  EXPECT_EQ(r.strOp, "突破(量化版)");
  EXPECT_EQ(r.price, "3498.00");
  EXPECT_EQ(r.realTradedVol, "2");
  EXPECT_EQ(r.strDirect, "开多");
  EXPECT_EQ(r.strCodeCh, "螺纹钢2505");
  Modal_SetAutoTradeParam(kPolicy, AutoTradeParam{});
  // The upload of the broker fill (no server here) ends with the test.
  EXPECT_TRUE(suitetest::WaitUntil([] { return Trade_PendingFillUploads() == 0; }));
  Trade_StopFillUploads();
}

TEST_F(SimMatching, TheDataStepFillsOnlyInTheSimulatedAccount) {
  const QuoteRecord reaching = Q("rb2505", 3500, 3498, 3499);
  for (const int env : {ENV_HIS_SIM, ENV_REAL, ENV_REAL_SIM}) {
    Sim().Reset(kCapital);
    tradeEnv = env;
    Wait(Order(3, 1, 3500));
    Logic_HandleQuote(reaching);
    // History playback feeds the matcher from its own tick handler.
    EXPECT_EQ(Sim().HasWaitingOrders("rb2505"), env != ENV_REAL_SIM) << env;
    EXPECT_DOUBLE_EQ(DataClass_Instance().GetTick("rb2505").askPrice[0], 3499) << "the latest quote, always";
  }
}

TEST_F(SimMatching, EveryQuoteMarksTheOpenLotsToItsLastPrice) {
  OpenLong(1, 3733);
  const TradeAccountInfo opened = Sim().GetAccount();
  EXPECT_DOUBLE_EQ(opened.PositionProfit, 0) << "marked at the fill's own price";
  // 1 lot long at 3733, last 3763: 30 points of the contract's multiple.
  Sim().PushTick(Q("rb2505", 3763, 3762, 3763));
  TradeAccountInfo a = Sim().GetAccount();
  EXPECT_NEAR(a.PositionProfit, 30.0 * kMultiple, 1e-9);
  EXPECT_NEAR(a.Balance, opened.Balance + 30.0 * kMultiple, 1e-9);
  EXPECT_NEAR(a.Available, opened.Available + 30.0 * kMultiple, 1e-9);
  EXPECT_NEAR(a.WithdrawQuota, a.Available - a.PositionProfit, 1e-9) << "an unrealised gain cannot be withdrawn";
  // Another contract's quote moves nothing; a fall below the entry is a loss.
  Sim().PushTick(Q("hc2505", 3000, 2999, 3000));
  EXPECT_NEAR(Sim().GetAccount().PositionProfit, 30.0 * kMultiple, 1e-9);
  Sim().PushTick(Q("rb2505", 3700, 3699, 3700));
  EXPECT_NEAR(Sim().GetAccount().PositionProfit, -33.0 * kMultiple, 1e-9);
  // Closed at 3710: the result moves into the close profit, counted once.
  Wait(Order(4, 1, 3710));
  Sim().PushTick(Q("rb2505", 3710, 3710, 3711));
  a = Sim().GetAccount();
  EXPECT_DOUBLE_EQ(a.PositionProfit, 0);
  EXPECT_NEAR(a.CloseProfit, -23.0 * kMultiple, 1e-9);
  EXPECT_NEAR(a.Balance, kCapital + a.CloseProfit - a.Commission, 1e-6);
}

// The quote feeds hand a contract's quotes to the matcher while it holds open
// lots, not only while orders wait: the account's position profit follows the
// market after the last fill (the playback's feed and the live simulation's).
TEST_F(SimMatching, TheQuoteFeedsMarkOpenLotsWithNoOrderWaiting) {
  struct Case { int env; void (*feed)(const QuoteRecord&); };
  const Case cases[] = {{ENV_HIS_SIM, Trade_PushQuote},
                        {ENV_REAL_SIM, [](const QuoteRecord& q) { Logic_HandleQuote(q); }}};
  for (const Case& c : cases) {
    Sim().Reset(kCapital);
    tradeEnv = c.env;
    EXPECT_FALSE(Sim().TakesQuotesOf("rb2505"));
    OpenLong(2, 3733);
    ASSERT_EQ(OpenLots(true), 2) << c.env;
    ASSERT_FALSE(Sim().HasWaitingOrders("rb2505"));
    EXPECT_TRUE(Sim().TakesQuotesOf("rb2505"));
    // 2 lots long at 3733, last 3763: 2 x 30 points x 10.
    c.feed(Q("rb2505", 3763, 3762, 3763));
    EXPECT_NEAR(Sim().GetAccount().PositionProfit, 2 * 30 * 10.0, 1e-9) << c.env;
    AccountShowInfo shown;
    Trade_GetAccountShowInfo(shown);
    EXPECT_EQ(Trade_StripCurrency(shown.strPositionProfit), "600.00") << c.env;
  }
}

TEST_F(SimMatching, AShortLotGainsAsThePriceFalls) {
  Wait(Order(1, 2, 3500));  // sell to open 2 lots
  Sim().PushTick(Q("rb2505", 3500, 3500, 3501));
  ASSERT_EQ(OpenLots(false), 2);
  Sim().PushTick(Q("rb2505", 3490, 3489, 3490));
  EXPECT_NEAR(Sim().GetAccount().PositionProfit, 2 * 10.0 * kMultiple, 1e-9);
}
