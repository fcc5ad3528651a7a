// The position book: real fills, simulated fills, the broker's position
// answers, and the closable lots that close orders freeze.
#include "marketdata/dataclass.h"
#include "trading_fixture.h"

namespace {

PositionData Line(const CPolicyTradeClass& trade, const std::string& code, int direction) {
  PositionData line;
  line.vol = -99;  // stays when the contract has no entry
  trade.GetPosition(code, direction, line);
  return line;
}

std::vector<std::string> Codes(const std::vector<PositionData>& lines) {
  std::vector<std::string> codes;
  for (const auto& l : lines) codes.push_back(l.strCode + (l.direction == 3 ? "+" : "-"));
  return codes;
}

using PositionBook = TradingTest;

}  // namespace

TEST_F(PositionBook, RealFillsTakeTheirLotsFromTheRightPart) {
  const struct {
    const char* what;
    const char* code;
    const char* exchange;
    bool isLong;
    int yd, today;  // before the fill
    int direction, lots;
    bool closeToday;
    int ydAfter, todayAfter;
  } cases[] = {
      {"DCE close: the earlier lot, the excess from today", "m2509", "DCE", true, 1, 3, 4, 2, false, 0, 2},
      {"DCE close of exactly the earlier lots", "m2509", "DCE", true, 2, 3, 4, 2, false, 0, 3},
      {"DCE close without earlier lots", "m2509", "DCE", true, 0, 3, 4, 1, false, 0, 2},
      {"DCE close of a short line", "m2509", "DCE", false, 1, 1, 2, 1, false, 0, 1},
      {"SHFE close today", "rb2505", "SHFE", true, 2, 3, 4, 2, true, 2, 1},
      {"SHFE close of earlier lots, even below zero", "rb2505", "SHFE", true, 2, 3, 4, 3, false, -1, 3},
      {"INE close today as on SHFE", "sc2506", "INE", true, 2, 3, 4, 2, true, 2, 1},
      {"INE close short of earlier lots", "sc2506", "INE", false, 2, 3, 2, 1, false, 1, 3},
      {"open long", "rb2505", "SHFE", true, 0, 0, 3, 2, false, 0, 2},
      {"open short beside earlier lots", "m2509", "DCE", false, 1, 0, 1, 2, false, 1, 2},
  };
  for (const auto& c : cases) {
    CPolicyTradeClass book;
    if (c.yd + c.today > 0) {
      ASSERT_TRUE(book.PositionDataToPositionStatistics({Record(c.code, c.isLong, c.yd, c.today)}));
    }
    book.UpdatePositionFromFill(Fill(c.code, c.exchange, c.direction, c.lots, 3500, c.closeToday));
    const PositionData line = Line(book, c.code, c.direction);
    EXPECT_EQ(line.direction, c.isLong ? 3 : 1) << c.what;
    EXPECT_EQ(line.ydVol, c.ydAfter) << c.what;
    EXPECT_EQ(line.todayVol, c.todayAfter) << c.what;
    EXPECT_EQ(line.vol, c.ydAfter + c.todayAfter) << c.what;
    EXPECT_EQ(line.canUseVol, c.ydAfter + c.todayAfter) << c.what;
  }
}

TEST_F(PositionBook, RealFillsMoveCostsAveragesAndTheSidesMargin) {
  trade.UpdatePositionFromFill(Fill("rb2505", "SHFE", 3, 2, 3500));
  trade.UpdatePositionFromFill(Fill("rb2505", "SHFE", 1, 1, 3600));
  PositionData longLine = Line(trade, "rb2505", 3), shortLine = Line(trade, "rb2505", 1);
  EXPECT_EQ(longLine.strName, "螺纹钢2505");
  EXPECT_DOUBLE_EQ(longLine.dPositionCost, 2 * 3500 * 10);
  EXPECT_DOUBLE_EQ(longLine.dPositionAvgPrice, 3500);
  EXPECT_DOUBLE_EQ(longLine.dMargin, 2 * 3500 * 10 * 0.07);
  EXPECT_DOUBLE_EQ(shortLine.dOpenAvgPrice, 3600);
  EXPECT_DOUBLE_EQ(shortLine.dMargin, 1 * 3600 * 10 * 0.08);  // the short ratio

  // A close takes the average price of the lots it closes off the costs.
  trade.UpdatePositionFromFill(Fill("rb2505", "SHFE", 4, 1, 3700, true));
  longLine = Line(trade, "rb2505", 3);
  EXPECT_EQ(longLine.vol, 1);
  EXPECT_DOUBLE_EQ(longLine.dPositionCost, 3500 * 10);
  EXPECT_DOUBLE_EQ(longLine.dPositionAvgPrice, 3500);
  EXPECT_DOUBLE_EQ(longLine.dMargin, 3500 * 10 * 0.07);

  // The last lot empties the line.
  trade.UpdatePositionFromFill(Fill("rb2505", "SHFE", 4, 1, 3700, true));
  longLine = Line(trade, "rb2505", 3);
  EXPECT_EQ(longLine.vol, 0);
  EXPECT_EQ(longLine.dPositionCost, 0);
  EXPECT_EQ(longLine.dPositionAvgPrice, 0);
  EXPECT_EQ(longLine.dMargin, 0);

  // A combination contract is not booked.
  trade.UpdatePositionFromFill(Fill("SP m2509&m2601", "DCE", 3, 1, 10));
  std::vector<PositionData> all;
  trade.GetAllPositions(all);
  EXPECT_EQ(Codes(all), (std::vector<std::string>{"rb2505+", "rb2505-"}));
}

TEST_F(PositionBook, SimulatedFillsAverageOpensAndKeepTheAverageOnCloses) {
  TradeRspMsg open = Fill("rb2505", "SHFE", 3, 2, 3500, true);
  trade.CalLocalPositionData(open, false);
  open.tradePrice = 3510;
  trade.CalLocalPositionData(open, false);
  PositionData line = Line(trade, "rb2505", 3);
  EXPECT_EQ(line.vol, 4);
  EXPECT_EQ(line.canUseVol, 4);
  EXPECT_EQ(line.todayVol, 4);
  EXPECT_DOUBLE_EQ(line.dPositionAvgPrice, 3505);
  EXPECT_DOUBLE_EQ(line.dMargin, 4 * 3505 * 10 * 0.07);

  // A close at another price leaves the average of the lots that stay.
  trade.CalLocalPositionData(Fill("rb2505", "SHFE", 4, 1, 3600, true), true);
  line = Line(trade, "rb2505", 3);
  EXPECT_EQ(line.vol, 3);
  EXPECT_EQ(line.canUseVol, 3);
  EXPECT_DOUBLE_EQ(line.dPositionAvgPrice, 3505);
  EXPECT_DOUBLE_EQ(line.dOpenAvgPrice, 3505);
  EXPECT_DOUBLE_EQ(line.dMargin, 3 * 3505 * 10 * 0.07);
  // Without the adjust flag the closed lot was frozen when the order was accepted.
  trade.CalLocalPositionData(Fill("rb2505", "SHFE", 4, 1, 3600, true), false);
  EXPECT_EQ(Line(trade, "rb2505", 3).canUseVol, 3);

  // A close beyond the held lots changes nothing.
  trade.CalLocalPositionData(Fill("rb2505", "SHFE", 4, 5, 3600, true), true);
  EXPECT_EQ(Line(trade, "rb2505", 3).vol, 2);
  EXPECT_EQ(Count(Log(), "refPos.vol持仓为0,错误了,不能平仓"), 1);

  // Closing everything empties the line; a short line uses the short ratio.
  trade.CalLocalPositionData(Fill("rb2505", "SHFE", 4, 2, 3600, true), true);
  line = Line(trade, "rb2505", 3);
  EXPECT_EQ(line.vol, 0);
  EXPECT_EQ(line.todayCanUseVol, 0);
  EXPECT_EQ(line.dPositionAvgPrice, 0);
  trade.CalLocalPositionData(Fill("rb2505", "SHFE", 1, 1, 3500, true), false);
  EXPECT_DOUBLE_EQ(Line(trade, "rb2505", 1).dMargin, 3500 * 10 * 0.08);
}

TEST_F(PositionBook, BrokerAnswerRebuildsTheBook) {
  Trade_GetOrderLineQueue().Clear();
  bRefreshTradeList = bRefreshPositionDetail = false;
  CThostFtdcInvestorPositionField today = Record("rb2505", true, 0, 2, 70000, '1');
  today.ShortFrozen = 1;
  today.UseMargin = 4900;
  CThostFtdcInvestorPositionField earlierShort = Record("m2509", false, 3, 0, 3 * 2900 * 10);
  earlierShort.LongFrozen = 2;
  const CThostFtdcInvestorPositionField none = Record("sc2506", true, 0, 0);
  ASSERT_TRUE(trade.PositionDataToPositionStatistics(
      {today, earlierShort, none, Record("m2509-C-3000", true, 0, 1, 500), Record("SP m2509&m2601", true, 0, 1)}));

  const PositionData rb = Line(trade, "rb2505", 3);
  EXPECT_EQ(rb.vol, 2);
  EXPECT_EQ(rb.todayVol, 2);
  EXPECT_EQ(rb.todayFrozen, 1);
  EXPECT_EQ(rb.todayCanUseVol, 1);
  EXPECT_EQ(rb.canUseVol, 1);
  EXPECT_DOUBLE_EQ(rb.dPositionAvgPrice, 3500);
  EXPECT_DOUBLE_EQ(rb.dMargin, 4900);  // the broker's figure
  EXPECT_EQ(rb.strExchange, "上期所");
  const PositionData m = Line(trade, "m2509", 1);
  EXPECT_EQ(m.ydVol, 3);
  EXPECT_EQ(m.ydFrozen, 2);
  EXPECT_EQ(m.ydCanUseVol, 1);
  EXPECT_EQ(m.canUseVol, 1);

  // Options go to their own map; combinations and records without lots nowhere.
  std::vector<PositionData> futures, options;
  trade.GetAllPositions(futures);
  trade.GetAllOptionPositions(options);
  EXPECT_EQ(Codes(futures), (std::vector<std::string>{"m2509+", "m2509-", "rb2505+", "rb2505-"}));
  EXPECT_EQ(Codes(options), (std::vector<std::string>{"m2509-C-3000+", "m2509-C-3000-"}));
  // The chart redraws its position lines, the lists refresh.
  TradeVar item;
  ASSERT_TRUE(Trade_GetOrderLineQueue().Pop(item));
  EXPECT_EQ(item.tradeListType, 0);
  EXPECT_TRUE(bRefreshTradeList && bRefreshPositionDetail);

  bRefreshTradeList = bRefreshPositionDetail = false;
}

// An answer without records is an account that holds nothing: every line
// empties (futures and options), the chart redraws its position lines (none
// left) and the lists refresh.
TEST_F(PositionBook, AnAnswerWithoutRecordsEmptiesTheBook) {
  ASSERT_TRUE(trade.PositionDataToPositionStatistics(
      {Record("rb2505", true, 0, 2, 70000, '1'), Record("m2509", false, 3, 0, 3 * 2900 * 10),
       Record("m2509-C-3000", true, 0, 1, 500)}));
  Trade_GetOrderLineQueue().Clear();
  bRefreshTradeList = bRefreshPositionDetail = false;

  EXPECT_TRUE(trade.PositionDataToPositionStatistics({}));
  for (const auto& [code, direction] : {std::pair<const char*, int>{"rb2505", 3}, {"m2509", 1}}) {
    const PositionData line = Line(trade, code, direction);
    EXPECT_EQ(line.vol, 0) << code;
    EXPECT_EQ(line.canUseVol, 0) << code;
    EXPECT_EQ(line.todayVol + line.ydVol, 0) << code;
    EXPECT_EQ(line.dPositionAvgPrice, 0) << code;
    EXPECT_EQ(line.dMargin, 0) << code;
  }
  std::vector<PositionData> options;
  trade.GetAllOptionPositions(options);
  for (const PositionData& l : options) EXPECT_EQ(l.vol, 0) << l.strCode;
  TradeVar item;
  ASSERT_TRUE(Trade_GetOrderLineQueue().Pop(item));
  EXPECT_EQ(item.tradeListType, 0);
  EXPECT_TRUE(bRefreshTradeList && bRefreshPositionDetail);
  bRefreshTradeList = bRefreshPositionDetail = false;
}

TEST_F(PositionBook, RefreshSubscribesHeldContractsAndReleasesGoneOnesOnce) {
  DataClass& data = DataClass_Instance();
  data.SubInstrument(1, SUB_QUOTE, "rb2505", "another window");
  const int before = data.GetSubCount("rb2505");

  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 0), Record("m2509", true, 1, 0)}));
  EXPECT_EQ(data.GetSubCount("rb2505"), before + 1);
  const int held = data.GetSubCount("m2509");
  // The rates of every held contract are asked for.
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{
                           {11, "m2509"}, {12, "m2509"}, {11, "rb2505"}, {12, "rb2505"}}));

  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("m2509", true, 1, 0)}));
  EXPECT_EQ(data.GetSubCount("rb2505"), before);
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("m2509", true, 1, 0)}));
  EXPECT_EQ(data.GetSubCount("rb2505"), before);
  EXPECT_EQ(Line(trade, "rb2505", 3).vol, 0);  // the entry stays, empty
  EXPECT_EQ(data.GetSubCount("m2509"), held);  // subscribed once while held
  data.UnSubInstrument(1, SUB_QUOTE, "rb2505", "another window");
}

TEST_F(PositionBook, RefreshThatDiffersFromTheBookAsksForPositionsOnce) {
  auto positionQueries = [this] {
    int n = 0;
    for (const auto& [type, code] : Waiting()) n += type == COMMAND_QRY_POSITION;
    return n;
  };
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 0)}));
  EXPECT_EQ(positionQueries(), 0);  // the book was empty
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 0)}));
  EXPECT_EQ(positionQueries(), 0);  // the same
  trade.UpdatePositionFromFill(Fill("rb2505", "SHFE", 3, 1, 3500));
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 0)}));
  EXPECT_EQ(positionQueries(), 1);  // the book had 3 long
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 0), Record("m2509", false, 1, 0)}));
  EXPECT_EQ(positionQueries(), 2);  // a contract more
}

TEST_F(PositionBook, CloseOrderFreezesOnceAndItsCancelReleases) {
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 2, 3, 0, '1')}));
  trade.SetOrderPolicyId(77, 5);
  TradeRspMsg ack = Fill("rb2505", "SHFE", 4, 2, 3600, true);
  ack.rspMsgType = MSG_ENTRUST;
  ack.strReportNo = "R1";
  ack.orderRef = 77;
  ack.tradedVolume = ack.realTradeVolume = 0;
  ack.surplusVolume = 2;
  trade.HandleEntrustReply(ack);
  trade.HandleEntrustReply(ack);
  PositionData line = Line(trade, "rb2505", 4);
  EXPECT_EQ(line.todayCanUseVol, 1);
  EXPECT_EQ(line.ydCanUseVol, 2);
  EXPECT_EQ(line.canUseVol, 3);
  EXPECT_EQ(trade.GetEntrustClass().CountPolicyEntrusts(5), 2);

  // A release for an order the store does not know changes nothing; the
  // cancel of the working one gives its lots back.
  trade.FreezeCloseVolume("rb2505", 4, true, 2, "R9");
  EXPECT_EQ(Line(trade, "rb2505", 4).canUseVol, 3);
  trade.FreezeCloseVolume("rb2505", 4, true, 2, "R1");
  EXPECT_EQ(Line(trade, "rb2505", 4).canUseVol, 5);
  // An opening order freezes nothing; an unknown direction moves no line.
  ack.direction = 3;
  ack.strReportNo = "R2";
  trade.HandleEntrustReply(ack);
  trade.FreezeCloseVolume("rb2505", 6, true, -2, "R3");
  EXPECT_EQ(Line(trade, "rb2505", 4).canUseVol, 5);
}

// A long of 2 today at SHFE, closed lot by lot as the broker reports it: the
// order's notice (status 3, then 1 or 0) and its fill, in either order. The
// lots leave the closable lots once, at the first notice; the fill uses them
// up, a cancel gives back only what is left, a late notice of a finished
// order freezes nothing.
TEST_F(PositionBook, ACloseOrderTakesItsLotsFromTheClosableLotsOnce) {
  struct Step {
    const char* what;
    char status;         // 0: a fill, 'x': a cancel, else the notice's status
    const char* report;
    int lots;            // ordered (notice), filled (fill) or left (cancel)
    int surplus;
    int vol, canUse;     // the long line afterwards
  };
  const Step steps[] = {
      {"notice of a 1-lot close", '3', "C1", 1, 1, 2, 1},
      {"the same notice again", '3', "C1", 1, 1, 2, 1},
      {"its fill", 0, "C1", 1, 0, 1, 1},
      {"its all-filled notice after the fill", '0', "C1", 1, 0, 1, 1},
      {"notice of the last lot's close", '3', "C2", 1, 1, 1, 0},
      {"its cancel", 'x', "C2", 1, 1, 1, 1},
      {"a cancel told twice", 'x', "C2", 1, 1, 1, 1},
      {"notice of a close of the last lot", '3', "C3", 1, 1, 1, 0},
      {"the all-filled notice before the fill", '0', "C3", 1, 0, 1, 0},
      {"its fill", 0, "C3", 1, 0, 0, 0},
  };
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 0, 2, 0, '1')}));
  ASSERT_EQ(Line(trade, "rb2505", 4).canUseVol, 2);
  for (const Step& s : steps) {
    TradeRspMsg m = Fill("rb2505", "SHFE", 4, s.lots, 3600, true);
    m.strReportNo = s.report;
    m.surplusVolume = s.surplus;
    if (s.status == 0) {
      m.rspMsgType = MSG_TRADER;
      trade.GetEntrustClass().HandleEntrustData(m);
      trade.UpdatePositionFromFill(m);
    } else if (s.status == 'x') {
      m.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
      m.orderStatus = '5';
      m.tradedVolume = m.realTradeVolume = 0;
      trade.FreezeCloseVolume(m.strCode, m.direction, m.isCloseToday, m.surplusVolume, m.strReportNo);
      trade.GetEntrustClass().HandleEntrustData(m);
    } else {
      m.rspMsgType = MSG_ENTRUST;
      m.orderStatus = s.status;
      m.tradedVolume = m.realTradeVolume = s.lots - s.surplus;
      trade.HandleEntrustReply(m);
    }
    const PositionData line = Line(trade, "rb2505", 4);
    EXPECT_EQ(line.vol, s.vol) << s.what;
    EXPECT_EQ(line.canUseVol, s.canUse) << s.what;
    EXPECT_LE(line.canUseVol, line.vol) << s.what;
  }
  // No finished order is listed as working.
  std::vector<EntrustData> working;
  trade.GetEntrustClass().GetAllEntrusts(working);
  EXPECT_TRUE(working.empty());
}

TEST_F(PositionBook, WorkingOrdersLeaveWhenFilledOrCancelled) {
  EntrustClass& store = trade.GetEntrustClass();
  TradeRspMsg ack = Fill("rb2505", "SHFE", 3, 5, 3500);
  ack.rspMsgType = MSG_ENTRUST;
  ack.strReportNo = "R1";
  ack.surplusVolume = 5;
  store.AddEntrust(3, ack);
  ack.strReportNo = "R2";
  store.AddEntrust(3, ack);

  TradeRspMsg fill = ack;
  fill.rspMsgType = MSG_TRADER;
  fill.strReportNo = "R1";
  fill.surplusVolume = 2;
  store.HandleEntrustData(fill);
  EXPECT_TRUE(store.HasEntrust("R1"));
  fill.surplusVolume = 0;
  store.HandleEntrustData(fill);
  EXPECT_FALSE(store.HasEntrust("R1"));
  TradeRspMsg cancel = ack;
  cancel.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
  store.HandleEntrustData(cancel);
  EXPECT_FALSE(store.HasEntrust("R2"));
  // The strategy's own list keeps its acknowledgements until removed.
  EXPECT_EQ(store.CountPolicyEntrusts(3), 2);
  store.RemovePolicyEntrust("R1");
  std::vector<TradeRspMsg> mine;
  EXPECT_EQ(store.GetPolicyEntrusts(3, mine), 1);
  EXPECT_EQ(mine.at(0).strReportNo, "R2");

  // Changing environment or connection empties the store, the futures lines and the queries.
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 1, 0), Record("m2509-C-3000", true, 1, 0)}));
  store.AddEntrust(3, ack);
  trade.ClearTradeData();
  std::vector<PositionData> futures, options;
  trade.GetAllPositions(futures);
  trade.GetAllOptionPositions(options);
  EXPECT_TRUE(futures.empty());
  EXPECT_EQ(options.size(), 2u);
  EXPECT_FALSE(store.HasEntrust("R2"));
  EXPECT_TRUE(trade.GetQryCommands().empty());
}
