// The order entry's checks and pieces, usable volumes, the statistics of a
// side and close trades, with values worked out by hand.
#include <cstdio>

#include "engine_fixture.h"

namespace brokerlink {
namespace {

using test::EngineFixture;
using Pieces = std::vector<std::pair<int, bool>>;

// Hands the engine its instrument list. The message points at the local list, so that pointer is
// good only until this function returns. m2509 gets neither a name nor margin ratios, and the
// dynamic profit test builds on that for its margin of 0.
void GiveInstruments(EngineFixture& f) {
  std::vector<BrokerInstrumentInfo> list(2);
  list[0].InstrumentID = "rb2505";
  list[0].ExchangeID = "SHFE";
  list[0].InstrumentName = "螺纹钢2505";
  list[0].VolumeMultiple = 10;
  list[0].PriceTick = 1;
  list[0].LongMarginRatio = 0.1;
  list[0].ShortMarginRatio = 0.11;
  list[1].InstrumentID = "m2509";
  list[1].ExchangeID = "DCE";
  list[1].VolumeMultiple = 10;
  list[1].PriceTick = 0.5;
  TradeRspMsg m;
  m.rspMsgType = MSG_CTP_USER_LOGIN_SUCCESS;  // the instrument list
  m.pData = &list;
  f.gateway->Send(m);
}

// Directions as used throughout: 3 opens and 4 closes a long, 1 opens and 2 closes a short; a held
// lot carries its opening direction. The open price lies 10 below the cost price so that figures
// based on one cannot pass for the other: a long's open profit is higher than its position profit,
// a short's is lower.
PositionDetailRecord Lot(const std::string& code, int direction, int volume, double price, bool today) {
  PositionDetailRecord p;
  p.strCode = code;
  p.direction = direction;
  p.vol = volume;
  p.dCostPrice = price;
  p.dOpenPrice = price - 10;
  p.nOpenToday = today ? 1 : 0;
  return p;
}

// An engine that accepts orders: login asked for, instruments known, login answered with the given
// positions. LoginCtp alone does not suffice, as the notReady fixture below shows by being
// refused.
struct Ready : EngineFixture {
  explicit Ready(const std::vector<PositionDetailRecord>& positions = {},
                 const std::function<void(EngineEnvironment&)>& adjust = nullptr)
      : EngineFixture(adjust) {
    engine->LoginCtp(Login());
    GiveInstruments(*this);
    AnswerLogin(positions);
  }
};

// The flag of a piece means close-today. On SHFE yesterday's lots are used up first and the rest
// closes today's: 4 lots with 5 today and 2 yesterday become 2 without the flag and 2 with it.
// Other exchanges, unknown codes and opening orders get one flagged piece, whatever is held.
// Direction 0 gives no piece.
TEST(BrokerlinkPositions, CloseSplitPieces) {
  Ready f;
  struct Case {
    std::string code;
    int direction, volume, today, yesterday;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"rb2505", 4, 3, 3, 0, {{3, true}}},
      {"rb2505", 4, 3, 2, 3, {{3, false}}},
      {"rb2505", 2, 1, 5, 2, {{1, false}}},
      {"rb2505", 2, 2, 5, 2, {{2, false}}},
      {"rb2505", 4, 4, 5, 2, {{2, false}, {2, true}}},
      {"m2509", 4, 2, 1, 1, {{2, true}}},
      {"unknown", 2, 2, 1, 1, {{2, true}}},
      {"rb2505", 3, 2, 0, 0, {{2, true}}},
      {"rb2505", 0, 2, 5, 5, {}},
  };
  for (const Case& c : cases) {
    // Starts with a leftover piece, so a split that appended to the caller's list instead of
    // replacing it would fail, also in the row that expects none.
    Pieces pieces{{9, false}};
    f.engine->SplitCloseOrder(c.code, c.direction, c.volume, c.today, c.yesterday, pieces);
    EXPECT_EQ(pieces, c.pieces) << c.code << " " << c.direction << " " << c.volume;
  }
  EXPECT_TRUE(f.engine->IsShfeInstrument("rb2505"));
  EXPECT_FALSE(f.engine->IsShfeInstrument("m2509"));
  EXPECT_FALSE(f.engine->IsShfeInstrument("unknown"));
}

TEST(BrokerlinkPositions, OrderChecksInTheirOrder) {
  EngineFixture notReady;
  notReady.engine->LoginCtp(EngineFixture::Login());
  int ref = -1;
  EXPECT_EQ(notReady.engine->SendOrder("rb2505", 3, 1, 0, ref, true, 3500), BrokerlinkApi::TRADE_ERROR_NOT_LOGGED_IN);

  Ready f({Lot("rb2505", 3, 2, 3480, false)});
  // Counted after the set-up, since only commands sent by the refused orders below matter.
  const size_t sentBefore = f.gateway->commands.size();
  struct Case {
    std::string time;
    int direction;
    unsigned volume;
    double price;
    BrokerlinkApi::TradeErrorType answer;
  };
  // The early rows break several rules at once, and the answer shows which is tested first: the
  // time, then the volume, then the price, then the closable lots. A price within a small distance
  // of 0 on either side counts as none. The last two rows ask for 3 of 2 long lots, and for a
  // short that is not held.
  const std::vector<Case> cases = {
      {"210000", 3, 0, 0, BrokerlinkApi::TRADE_ERROR_NOT_TRADING_TIME},
      {"100000", 3, 0, 0, BrokerlinkApi::TRADE_ERROR_BAD_VOLUME},
      {"100000", 3, 1, 0.000009, BrokerlinkApi::TRADE_ERROR_BAD_PRICE},
      {"100000", 3, 1, -0.000009, BrokerlinkApi::TRADE_ERROR_BAD_PRICE},
      {"100000", 4, 3, 3500, BrokerlinkApi::TRADE_ERROR_NOT_ENOUGH_CLOSABLE},
      {"100000", 2, 1, 3500, BrokerlinkApi::TRADE_ERROR_NOT_ENOUGH_CLOSABLE},
  };
  for (const Case& c : cases) {
    f.hhmmss = c.time;
    EXPECT_EQ(f.engine->SendOrder("rb2505", c.direction, c.volume, 0, ref, true, c.price), c.answer) << c.time;
  }
  EXPECT_EQ(f.gateway->commands.size(), sentBefore);
}

TEST(BrokerlinkPositions, OrdersAskTheTradingTimeServiceWhenChosen) {
  // Both are declared before f because the service's lambda refers to them; they must outlive the
  // engine that calls it.
  std::vector<std::string> asked;
  bool open = false;
  Ready f({}, [&](EngineEnvironment& env) {
    env.wallClock = [] { return std::time_t{1741100000}; };
    env.hours.UseService([&](const std::string& exchange, const std::string& code, std::time_t now) {
      asked.push_back(exchange + " " + code + " " + std::to_string(now));
      return open;
    });
  });
  int ref = -1;
  f.hhmmss = "100000";  // inside the periods: the service alone decides
  EXPECT_EQ(f.engine->SendOrder("rb2505", 3, 1, 0, ref, false, 3500), BrokerlinkApi::TRADE_ERROR_NOT_TRADING_TIME);
  open = true;
  // A time that OrderChecksInTheirOrder sees refused; it passes here because the service now says
  // open.
  f.hhmmss = "210000";
  EXPECT_EQ(f.engine->SendOrder("m2509", 3, 1, 0, ref, false, 2880), BrokerlinkApi::TRADE_ERROR_NONE);
  // One question per order, the refused one included. The exchange comes from the instrument list
  // and the time from wallClock, not from hhmmss.
  EXPECT_EQ(asked, (std::vector<std::string>{"SHFE rb2505 1741100000", "DCE m2509 1741100000"}));
}

TEST(BrokerlinkPositions, PiecesGoOutWithTheTickOffsetAndTheirReferences) {
  Ready f({Lot("rb2505", 3, 2, 3480, false), Lot("rb2505", 3, 5, 3490, true)});
  int ref = -1;
  // Reading the next reference does not use it up: the first piece below goes out under this very
  // number.
  const int next = f.engine->NextOrderRef();
  ASSERT_EQ(f.engine->SendOrder("rb2505", 4, 4, 2, ref, true, 3500), BrokerlinkApi::TRADE_ERROR_NONE);
  std::vector<TradeCommand> orders;
  // The gateway's list also holds commands that are no orders, so the types 1 to 4 are picked out
  // before counting.
  for (const TradeCommand& c : f.gateway->commands) {
    if (c.commandType >= 1 && c.commandType <= 4) orders.push_back(c);
  }
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].vol, 2);
  EXPECT_EQ(orders[0].bCloseToday, 0);
  EXPECT_EQ(orders[1].vol, 2);
  EXPECT_EQ(orders[1].bCloseToday, 1);
  EXPECT_DOUBLE_EQ(orders[0].price, 3498);  // a sell moves down by 2 ticks of 1
  EXPECT_EQ(orders[0].strExchangeId, "SHFE");
  EXPECT_EQ(orders[0].orderRef, next);
  // The caller gets the reference of the last piece, not of the first.
  EXPECT_EQ(ref, next + 1);
  // The first message is kept under the code.
  std::string first;
  std::string second;
  ASSERT_TRUE(f.engine->MsgLog().GetByKey("rb2505", first, second));
  // The text shows what was sent, not what was asked: the price after the offset, 3498 for 3500,
  // and the piece's 2 lots, not the order's 4.
  EXPECT_NE(first.find("委托发出(rb2505,3498.00,2,平多)"), std::string::npos) << first;

  // Buying moves up: 0.5 ticks on m2509.
  ASSERT_EQ(f.engine->SendOrder("m2509", 3, 1, 2, ref, false, 100), BrokerlinkApi::TRADE_ERROR_NONE);
  EXPECT_DOUBLE_EQ(f.gateway->commands.back().price, 101);
  ASSERT_EQ(f.engine->SendOrder("m2509", 1, 1, 2, ref, false, 100), BrokerlinkApi::TRADE_ERROR_NONE);
  // The rate queries follow the first order of a code.
  bool commission = false;
  for (int q : f.engine->QueuedQueries()) commission = commission || q == COMMAND_QRY_COMMISION;
  EXPECT_TRUE(commission);
}

TEST(BrokerlinkPositions, StatisticsOfASideFromThePositionsReply) {
  // Reply order: yesterday 2 at 3480, today 5 at 3490; short 1 today at 3510.
  Ready f({Lot("rb2505", 3, 2, 3480, false), Lot("rb2505", 3, 5, 3490, true), Lot("rb2505", 1, 1, 3510, true)});
  std::vector<BrokerlinkApi::FuturePositionStatisticsType> rows;
  ASSERT_TRUE(f.engine->GetPositionStatisticsData(rows));
  ASSERT_EQ(rows.size(), 2u);
  // A code's long side comes before its short side.
  const auto& l = rows[0];
  EXPECT_EQ(l.strCode, "rb2505");
  // The name comes from the instrument list; the lots carry none.
  EXPECT_EQ(l.strName, "螺纹钢2505");
  EXPECT_EQ(l.strDirection, "开多");
  EXPECT_EQ(l.strSide, "多");
  EXPECT_EQ(l.strVolume, "7");
  EXPECT_EQ(l.strUsableVolume, "7");
  EXPECT_EQ(l.strYesterdayVolume, "2");
  EXPECT_EQ(l.strTodayVolume, "5");
  // (2 x 3480 + 5 x 3490) / 7 = 3487.142857; open prices 10 lower.
  EXPECT_EQ(l.strPositionAvgPrice, "3487.14");
  EXPECT_EQ(l.strOpenAvgPrice, "3477.14");
  // margin = 0.1 x 10 x (2 x 3480 + 5 x 3490) = 24410
  EXPECT_EQ(l.strMargin, "24410.00");
  const auto& s = rows[1];
  EXPECT_EQ(s.strDirection, "开空");
  EXPECT_EQ(s.strSide, "空");
  EXPECT_EQ(s.strVolume, "1");
  EXPECT_EQ(s.strMargin, "3861.00");  // 0.11 x 10 x 3510
}

// The volume matters as much as the price: the engine passes over a tick whose volume is 0.
BrokerlinkApi::TickData Tick(const std::string& code, double last, double volume) {
  BrokerlinkApi::TickData t;
  std::snprintf(t.instrumentId, sizeof t.instrumentId, "%s", code.c_str());
  t.lastPrice = last;
  t.volume = volume;
  return t;
}

TEST(BrokerlinkPositions, DynamicProfitFromTheLastTickEvery2000Ms) {
  // Long 5 at 3500 (opened at 3490), short 2 at 3530 (opened at 3520); m2509
  // long 1 at 2880 (opened at 2870) has no margin ratios.
  Ready f({Lot("rb2505", 3, 5, 3500, true), Lot("rb2505", 1, 2, 3530, true), Lot("m2509", 3, 1, 2880, false)});
  f.ticks.Put(Tick("rb2505", 3510, 100));
  f.ticks.Put(Tick("m2509", 2890, 5));
  const auto rows = [&] {
    std::vector<BrokerlinkApi::FuturePositionStatisticsType> list;
    f.engine->GetPositionStatisticsData(list);
    return list;
  };
  // One millisecond short of the interval, so the step must leave the figures as they were; the
  // next millisecond makes it 2000 and the profit is worked out.
  f.ms += 1999;  // the login's step ran the profit last
  f.engine->TradeDataStep();
  ASSERT_EQ(rows().size(), 4u);  // m2509 long, short; rb2505 long, short
  EXPECT_EQ(rows()[2].strLastPrice, "0.00");
  f.ms += 1;
  f.engine->TradeDataStep();
  auto r = rows();
  const auto& m = r[0];
  EXPECT_EQ(m.strLastPrice, "2890.00");
  EXPECT_EQ(m.strPositionProfit, "100.00");  // (2890 - 2880) x 10 x 1
  EXPECT_EQ(m.strOpenProfit, "200.00");
  EXPECT_EQ(m.strMargin, "0.00");
  EXPECT_EQ(m.strProfitRatio, "0.00");  // margin 0: no ratio
  EXPECT_EQ(r[1].strLastPrice, "0.00");  // a flat side is left alone
  const auto& l = r[2];
  EXPECT_EQ(l.strLastPrice, "3510.00");
  EXPECT_EQ(l.strPositionProfit, "500.00");  // (3510 - 3500) x 10 x 5
  EXPECT_EQ(l.strOpenProfit, "1000.00");     // (3510 - 3490) x 10 x 5
  EXPECT_EQ(l.strMargin, "17500.00");        // 0.1 x 10 x 5 x 3500
  EXPECT_EQ(l.strProfitRatio, "5.71");       // 1000 x 100 / 17500
  // A short gains when the price falls, so the last price is subtracted from the cost or open
  // price.
  const auto& s = r[3];
  EXPECT_EQ(s.strPositionProfit, "400.00");  // (3530 - 3510) x 10 x 2
  EXPECT_EQ(s.strOpenProfit, "200.00");      // (3520 - 3510) x 10 x 2
  EXPECT_EQ(s.strMargin, "7766.00");         // 0.11 x 10 x 2 x 3530
  EXPECT_EQ(s.strProfitRatio, "2.58");       // 200 x 100 / 7766

  // A tick without volume is no tick yet: m2509 keeps its figures.
  f.ticks.Put(Tick("m2509", 9999, 0));
  f.ticks.Put(Tick("rb2505", 3490, 120));
  f.ms += 2000;
  f.engine->TradeDataStep();
  // Replaces the list that m, l and s refer into, so they must not be used from here on; the
  // checks below index r afresh.
  r = rows();
  // Had the tick at 9999 been used, this would read (9999 - 2880) x 10 = 71190.00.
  EXPECT_EQ(r[0].strPositionProfit, "100.00");
  // At 3490 the long loses (3490 - 3500) x 10 x 5 = -500, and the short makes (3530 - 3490) x 10 x
  // 2 = 800.
  EXPECT_EQ(r[2].strPositionProfit, "-500.00");
  EXPECT_EQ(r[3].strPositionProfit, "800.00");
}

TEST(BrokerlinkPositions, UsableVolumeFollowsAcceptedAndCancelledCloses) {
  Ready f({Lot("rb2505", 3, 2, 3480, false), Lot("rb2505", 3, 5, 3490, true)});
  int today = -1;
  int yesterday = -1;
  EXPECT_EQ(f.engine->GetPositionCanUserVol("rb2505", 4, today, yesterday), 7);
  EXPECT_EQ(today, 5);
  EXPECT_EQ(yesterday, 2);
  TradeRspMsg accepted;
  accepted.rspMsgType = MSG_SUBMIT_SUCCESS;
  accepted.strCode = "rb2505";
  accepted.direction = 4;
  // Takes the 3 lots from today's part alone: 5 - 3 leaves 2, and with yesterday's 2 the total
  // falls from 7 to 4.
  accepted.isCloseToday = true;
  accepted.orderVolume = 3;
  accepted.orderRef = 40;
  f.gateway->Send(accepted);
  EXPECT_EQ(f.engine->GetPositionCanUserVol("rb2505", 4, today, yesterday), 4);
  EXPECT_EQ(today, 2);
  int ref = -1;
  // The side still holds 7 lots, but 3 are tied up in the accepted close, so 5 is more than the 4
  // left.
  EXPECT_EQ(f.engine->SendOrder("rb2505", 4, 5, 0, ref, false, 3500), BrokerlinkApi::TRADE_ERROR_NOT_ENOUGH_CLOSABLE);
  // Copied from the accepted order so that code, direction, flag and volume agree, and the 3 lots
  // return to the part they were taken from.
  TradeRspMsg cancelled = accepted;
  cancelled.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
  f.gateway->Send(cancelled);
  EXPECT_EQ(f.engine->GetPositionCanUserVol("rb2505", 4, today, yesterday), 7);
  // Never above the lots held, never below 0.
  f.engine->CalPositionCanUserVol("rb2505", 4, true, 10);
  EXPECT_EQ(f.engine->GetPositionCanUserVol("rb2505", 4, today, yesterday), 7);
  // The flag picks the part to change: yesterday's 2 stop at 0 instead of reaching -8, and today's
  // 5 stay, which makes 5 in total.
  f.engine->CalPositionCanUserVol("rb2505", 4, false, -10);
  EXPECT_EQ(f.engine->GetPositionCanUserVol("rb2505", 4, today, yesterday), 5);
  EXPECT_EQ(f.engine->GetPositionCanUserVol("nothing", 4, today, yesterday), 0);
}

// A fill in one go, with both volume fields equal. The report and trade numbers are the same on
// each call, yet the two trades sent to g below both count.
TradeRspMsg Trade(const std::string& code, int direction, int volume, bool closeToday) {
  TradeRspMsg m;
  m.rspMsgType = MSG_TRADER;
  m.strCode = code;
  m.direction = direction;
  m.realTradeVolume = m.tradedVolume = volume;
  m.isCloseToday = closeToday;
  m.tradePrice = 3500;
  m.strReportNo = "9";
  m.strTradeNo = "1";
  return m;
}

TEST(BrokerlinkPositions, CloseTradesTakeLotsFromTheFront) {
  // m2509 (not SHFE): reply order 5 then 2 is reversed to 2, 5 at the front.
  Ready f({Lot("m2509", 3, 5, 2900, true), Lot("m2509", 3, 2, 2880, false)});
  f.gateway->Send(Trade("m2509", 4, 3, false));
  f.engine->TradeDataStep();
  std::vector<BrokerlinkApi::FuturePositionStatisticsType> rows;
  f.engine->GetPositionStatisticsData(rows);
  ASSERT_EQ(rows.size(), 2u);
  // Of the 3 lots closed, 2 use up the front lot and 1 comes off the next, leaving 4 of the 5 at
  // 2900.
  EXPECT_EQ(rows[0].strVolume, "4");
  EXPECT_EQ(rows[0].strYesterdayVolume, "0");  // the 2 earlier lots went whole
  EXPECT_EQ(rows[0].strTodayVolume, "4");
  EXPECT_EQ(rows[0].strPositionAvgPrice, "2900.00");

  // SHFE close-today: the earlier lots in front are skipped.
  Ready g({Lot("rb2505", 3, 5, 3490, true), Lot("rb2505", 3, 2, 3480, false)});
  g.gateway->Send(Trade("rb2505", 4, 3, true));
  g.engine->TradeDataStep();
  rows.clear();
  g.engine->GetPositionStatisticsData(rows);
  EXPECT_EQ(rows[0].strVolume, "4");
  // Closing by position in the list alone would have used up these 2 first. The flag sends the
  // trade past them to today's lot, where 5 - 3 leaves 2.
  EXPECT_EQ(rows[0].strYesterdayVolume, "2");
  EXPECT_EQ(rows[0].strTodayVolume, "2");

  // An opening trade adds a today lot and usable volume.
  g.gateway->Send(Trade("rb2505", 1, 2, false));
  g.engine->TradeDataStep();
  rows.clear();
  g.engine->GetPositionStatisticsData(rows);
  // Direction 1 opens a short, so the trade shows in the second row. It counts as today's although
  // its close-today flag is false, and its price of 3500 becomes the average.
  EXPECT_EQ(rows[1].strVolume, "2");
  EXPECT_EQ(rows[1].strUsableVolume, "2");
  EXPECT_EQ(rows[1].strTodayVolume, "2");
  EXPECT_EQ(rows[1].strPositionAvgPrice, "3500.00");
}

}  // namespace
}  // namespace brokerlink
