// Strategy signals and order requests entering the book.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "bk_fixture.h"

using namespace bookkeeping;
using bktest::Desk;

TEST(BkOrderEntry, StrategySignalGates) {
  {
    // History environment outside high-speed playback: nothing is filed.
    Desk desk(ENV_HIS_SIM);
    // The quote is present, so the refusal below comes from the environment and not from a missing
    // price.
    desk.Quote("rb2605", 3500, 3499, 3501);
    // A refused signal answers -1. An accepted one answers the signal's own volume, as the cases
    // below show.
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_OPEN, 1, 3500, 1), -1);
    EXPECT_TRUE(desk.layer.Book().Orders(ENV_HIS_SIM).empty());
  }
  {
    // Foreign markets: a sell-to-close signal opens short.
    Desk desk(ENV_REAL_SIM);
    desk.switches.marketType = 1;
    desk.Quote("rb2605", 3500, 3499, 3501);
    // With no long position an ordinary close would be refused, as the next block shows. It goes
    // through here because the signal has been turned into an opening order.
    desk.params[1].nModalLongPosition = 0;
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_CLOSE, 2, 3500, 1), 2);
    const auto orders = desk.layer.Book().Orders(ENV_REAL_SIM);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].m_tradeVar.tradeDirection, DIR_SHORT_OPEN);
    EXPECT_EQ(orders[0].m_tradeVar.conditionType, kPlainOrder);
    EXPECT_EQ(orders[0].strMemo, "策略1");
  }
  {
    // A close is capped at the model's position, refused without one.
    Desk desk(ENV_REAL_SIM);
    desk.Quote("rb2605", 3500, 3499, 3501);
    desk.layer.Book().SetMoney(ENV_REAL_SIM, 1e9, 0, 0);
    desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_OPEN, 5, 3500, 1);
    // Reference 1 is the first order of this fresh desk. Entrusting and then filling all 5 hands
    // gives the book a position that can be closed.
    desk.layer.Book().OnEntrust(1, "R1", "2026-03-02 09:01:00", DIR_LONG_OPEN, 3500);
    desk.layer.Book().CreateTradeId(3500, 1, 5, "2026-03-02 09:01:00", "T1", 3500);
    desk.params[1].nModalLongPosition = 3;
    // The order is cut to the smaller of signal and model position, min(5, 3) = 3, but the call
    // still returns the signal's 5. The result is therefore not the volume that was filed.
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_CLOSE, 5, 3510, 1), 5);
    EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).back().OrderVolume, 3);
    desk.params[1].nModalLongPosition = 0;
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_LONG_CLOSE, 5, 3510, 1), -1);
    EXPECT_EQ(desk.messages.texts.back(), "实际多头持仓数为0,此次不执行平仓");
    // The opening order and the capped close; the refused close left no entry in the book.
    EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).size(), 2u);
    // Fixed lots of the model replace the signal's.
    desk.params[1].emBuyType = 5;
    desk.params[1].nBuyNum = 4;
    // Again the signal's volume is returned, here 1, while the order is filed with the model's
    // fixed 4 hands.
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_SHORT_OPEN, 1, 3500, 1), 1);
    EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).back().OrderVolume, 4);
    // A strategy that does not trade by itself only shows its signal.
    desk.autoFlag = 0;
    EXPECT_EQ(desk.layer.Trade_TradeOrder("rb2605", DIR_SHORT_OPEN, 2, 3500, 1), -1);
    ASSERT_EQ(desk.signals.size(), 1u);
    // The signal shown carries its own 2 hands: the fixed lots of 4, still set at this point,
    // apply to filed orders and not to a signal that is merely displayed.
    EXPECT_EQ(desk.signals[0].vol, 2);
    EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).size(), 3u);
  }
}

TEST(BkOrderEntry, RequestChecksAndSlippage) {
  Desk desk(ENV_REAL_SIM);
  desk.switches.sound = true;
  TradeVar zero = desk.Request("ag2605", DIR_LONG_OPEN, 0, 100);
  // The refusal writes its reason into the caller's request, and the same text goes out as a
  // message.
  EXPECT_EQ(desk.layer.TradeOrder(zero), BK_BAD_VOLUME);
  EXPECT_EQ(zero.strMemo, "下单手数为0或小于0,请确认.");
  EXPECT_EQ(desk.messages.texts.back(), zero.strMemo);
  // The order sound is already played when the volume is refused, so a bad request gives both
  // sounds, in this order.
  EXPECT_EQ(desk.sounds.played, (std::vector<int>{0, 1}));  // order, order error

  // Two ticks of 0.5: buying moves the price up, selling down.
  const struct { int direction; double price; } slips[] = {{DIR_LONG_OPEN, 101}, {DIR_SHORT_OPEN, 99}};
  for (const auto& s : slips) {
    TradeVar v = desk.Request("ag2605", s.direction, 1, 100);
    v.addPrice = 2;
    ASSERT_EQ(desk.layer.TradeOrder(v), BK_OK) << v.strMemo;
    // TradeOrder changes the request in place: 2 ticks of 0.5 make 1, so a buy at 100 becomes 101
    // and a sale 99. dAddPriceValue holds the distance without a sign, 1 in both directions.
    EXPECT_DOUBLE_EQ(v.price, s.price);
    EXPECT_DOUBLE_EQ(v.dAddPriceValue, 1);
    EXPECT_TRUE(v.strMemo.empty());
    EXPECT_DOUBLE_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).back().m_tradeVar.price, s.price);
  }
  EXPECT_EQ(desk.layer.Book().Orders(ENV_REAL_SIM).back().strMemo, "量化版本手动开仓");
  // Two entries for the two accepted orders; the request with volume 0 did not get this far.
  EXPECT_EQ(desk.layer.VarManager(ENV_REAL_SIM).TakeQueue().size(), 2u);

  // A timed order for a Saturday is refused with 8; a Monday passes.
  const struct { const char* when; int result; } timed[] = {{"2026-03-07 10:00:00", BK_TIMED_NOT_TRADE_DAY},
                                                           {"2026-03-09 10:00:00", BK_OK}};
  for (const auto& t : timed) {
    TradeVar v = desk.Request("ag2605", DIR_LONG_OPEN, 1, 100);
    v.conditionType = kTimedOrder;
    // A timed order carries its due time in dVar1, as seconds converted to double. The check is
    // called directly, so no order is filed.
    v.dVar1 = static_cast<double>(Time_StringToTime(t.when, 6));
    EXPECT_EQ(desk.layer.Trade_CheckTimedOrder(v), t.result) << t.when;
  }
}

TEST(BkOrderEntry, RealAccountSplitsClosesAndChecksRisk) {
  Desk desk(ENV_REAL);
  desk.Quote("rb2605", 3500, 3499, 3501);
  // The layer's own position of 6 hands, the broker's: 2 yesterday, 4 today.
  TradeVar open = desk.Request("rb2605", DIR_LONG_OPEN, 6, 3500);
  ASSERT_EQ(desk.layer.TradeOrder(open), BK_OK);
  desk.layer.Book().OnEntrust(open.orderRef, "R", "2026-03-02 09:01:00", DIR_LONG_OPEN, 3500);
  // The fill gives the layer's own book the 6 hands that the later close draws on.
  desk.layer.Book().CreateTradeId(3500, open.orderRef, 6, "2026-03-02 09:01:00", "T", 3500);
  auto commands = desk.layer.TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].commandType, COMMAND_LONG_BUY);
  EXPECT_EQ(commands[0].strExchangeId, "SHFE");
  EXPECT_EQ(commands[0].vol, 6);
  // The request is kept under its reference after sending, so that it can still be looked up by
  // that reference.
  EXPECT_EQ(desk.layer.SentOrderVars().count(open.orderRef), 1u);

  CodePositionSummary broker;
  broker.yesterdayLongCanUse = 2;
  broker.todayLongCanUse = 4;
  // Set after the fill, so these broker figures replace whatever the fill left in the summary.
  desk.layer.SetCodePosition("rb2605", broker);
  TradeVar close = desk.Request("rb2605", DIR_LONG_CLOSE, 5, 3510);
  ASSERT_EQ(desk.layer.TradeOrder(close), BK_OK) << close.strMemo;
  commands = desk.layer.TakeCommands();
  // Yesterday's hands are used first: 5 splits into 2 from yesterday and 3 from today. A command
  // carries a single close-today flag, so the two parts have to travel separately.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].vol, 2);
  EXPECT_EQ(commands[0].bCloseToday, 0);
  EXPECT_EQ(commands[1].vol, 3);
  EXPECT_EQ(commands[1].bCloseToday, 1);
  // Each part is also an order of its own in the book, next to the opening order, so they can be
  // filled and cancelled independently.
  const auto orders = desk.layer.Book().Orders(ENV_REAL);
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[1].OrderVolume, 2);
  EXPECT_EQ(orders[2].OrderVolume, 3);
  const auto splits = desk.layer.CloseSplits();
  // The pair holds whether the part closes today's position, and its volume.
  EXPECT_EQ(splits.at(orders[1].orderRef), std::make_pair(false, 2));
  EXPECT_EQ(splits.at(orders[2].orderRef), std::make_pair(true, 3));
  // Today's closable hands drop from 4 to 1 when the order is sent, before any fill. A second
  // close can then not claim the same hands.
  EXPECT_EQ(desk.layer.GetCodePosition("rb2605").todayLongCanUse, 1);

  // Nothing closable at the broker: refused with 0.
  TradeVar none = desk.Request("rb2605", DIR_SHORT_CLOSE, 1, 3510);
  EXPECT_EQ(desk.layer.TradeOrder(none), BK_NO_ENOUGH_POSITION);

  desk.switches.riskOpenAllowed = false;
  TradeVar risky = desk.Request("rb2605", DIR_LONG_OPEN, 1, 3500);
  // The request itself is sound; the switch alone makes it fail, and the reason again lands in its
  // memo.
  EXPECT_EQ(desk.layer.TradeOrder(risky), BK_RISK_NO_OPEN);
  EXPECT_EQ(risky.strMemo, "风控限制,不允许开仓,请联系管理员!");
  // Opened again first, so that the next refusal of the same request can come only from the
  // position that is not ready.
  desk.switches.riskOpenAllowed = true;
  desk.layer.Book().SetPositionReady(ENV_REAL, false);
  EXPECT_EQ(desk.layer.TradeOrder(risky), BK_NO_REAL_POSITION);
  // None of the three refusals queued a command.
  EXPECT_TRUE(desk.layer.TakeCommands().empty());
}

TEST(BkOrderEntry, YesterdayTodaySplit) {
  const struct { int yCan, tCan, n, y, t, yLeft, tLeft; } cases[] = {
      {5, 4, 3, 3, 0, 2, 4},  // fewer than yesterday's: all yesterday
      {2, 4, 5, 2, 3, 0, 1},  // yesterday's first, the rest today
      {2, 4, 2, 2, 0, 0, 4},  // exactly yesterday's
      {0, 4, 9, 0, 4, 0, 0},  // more than held: capped
      {0, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (const int d : {DIR_LONG_CLOSE, DIR_SHORT_CLOSE}) {
      // The side being closed is the one filled in; the other keeps its defaults, so reading the
      // wrong side would give wrong volumes.
      CodePositionSummary s;
      (d == DIR_LONG_CLOSE ? s.yesterdayLongCanUse : s.yesterdayShortCanUse) = c.yCan;
      (d == DIR_LONG_CLOSE ? s.todayLongCanUse : s.todayShortCanUse) = c.tCan;
      // Starting from -1 exposes an output that the function leaves unset, which matters in the
      // rows expecting 0.
      int y = -1, t = -1;
      Layer::Trade_CalYesterdayTodayVol(s, c.n, d, y, t);
      EXPECT_EQ(y, c.y) << c.n << " " << d;
      EXPECT_EQ(t, c.t) << c.n << " " << d;
      // The summary is reduced in place. For 2 and 4 closable and 5 wanted, y is 2 and t is 3,
      // leaving 0 and 1.
      EXPECT_EQ(d == DIR_LONG_CLOSE ? s.yesterdayLongCanUse : s.yesterdayShortCanUse, c.yLeft);
      EXPECT_EQ(d == DIR_LONG_CLOSE ? s.todayLongCanUse : s.todayShortCanUse, c.tLeft);
    }
  }
}

TEST(BkOrderEntry, HighSpeedPlaybackFillsAtTheCounterPrice) {
  const struct { int direction; double ask, bid; double fill; } cases[] = {
      {DIR_LONG_OPEN, 100.5, 99.5, 100.5},  // 100 + 1 reaches the ask
      {DIR_LONG_OPEN, 102, 101, 0},          // too far: stays working
      {DIR_SHORT_OPEN, 100.5, 99.2, 99.2},   // 100 - 1 reaches the bid
      {DIR_SHORT_OPEN, 100.5, 98.5, 0},
  };
  for (const auto& c : cases) {
    Desk desk(ENV_HIS_SIM);
    // Together these two switches make high-speed playback, in which the history environment does
    // accept signals, unlike in the first gate above.
    desk.switches.runMode = 2;
    desk.switches.beyondTopSpeed = true;
    // The order may reach this far beyond its price. A buy at 100 reaches 101, so an ask of 100.5
    // fills and one of 102 does not.
    desk.params[1].dAddPrice = 1;
    desk.Quote("rb2605", 100, c.bid, c.ask);
    const int r = desk.layer.Trade_TradeOrder("rb2605", c.direction, 2, 100, 1);
    const auto orders = desk.layer.Book().Orders(ENV_HIS_SIM);
    ASSERT_EQ(orders.size(), 1u);
    if (c.fill != 0) {
      EXPECT_EQ(r, 2);
      EXPECT_EQ(orders[0].tradeStatus, ST_TRADED);
      // The fill takes the counter price and not the limit: 100.5 for the buy, although it could
      // have paid 101.
      EXPECT_DOUBLE_EQ(orders[0].price, c.fill);
      // The fill is also passed on to the strategy's model, with its direction and volume.
      EXPECT_EQ(desk.modalFills, (std::vector<std::pair<int, int>>{{c.direction, 2}}));
      // Long and short are added because the case may open either side, and the other one stays at
      // zero.
      EXPECT_EQ(desk.layer.GetCodePosition("rb2605").todayLong + desk.layer.GetCodePosition("rb2605").todayShort, 2);
    } else {
      // The answer is -1 although the order stands in the book as entrusted, so here -1 means not
      // filled rather than not filed.
      EXPECT_EQ(r, -1);
      EXPECT_EQ(orders[0].tradeStatus, ST_ENTRUSTED);
      EXPECT_EQ(desk.messages.texts.size(), 1u);
    }
  }
}

TEST(BkOrderEntry, TradeNumbersNeverRepeat) {
  Desk desk;
  // Sized before the threads start, as they hold references to its elements. Each thread appends
  // to its own list, so the layer is the one thing they share.
  std::vector<std::vector<std::string>> numbers(4);
  std::vector<std::thread> threads;
  for (auto& list : numbers)
    threads.emplace_back([&desk, &list] {
      for (int i = 0; i < 2000; ++i) list.push_back(desk.layer.Trade_MakeTradeNo("T"));
    });
  // The lists may be read only after the joins; until then their threads can still be appending.
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& list : numbers) all.insert(list.begin(), list.end());
  // A set drops duplicates, so 4 times 2000 numbers reach 8000 only if no two are equal.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_EQ(all.begin()->front(), 'T');
}
