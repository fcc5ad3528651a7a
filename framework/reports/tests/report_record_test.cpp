// The evaluation report's booking: pairing lot by lot, fee shares, the
// account's cash and margin, lots still open at the end, positions marked to
// the bars.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "figures_fixture.h"
#include "reports/evaluation_report.h"

using namespace figtest;

namespace {

constexpr double kStartCapital = 10000000.0;

TickValue Bar(std::int64_t t, double close) {
  TickValue bar;
  bar.tradeTime = static_cast<double>(t);
  bar.close = bar.open = bar.high = bar.low = close;
  return bar;
}

// Fills with their fees already written (as the preview's summary leaves them).
TradeType Fill(const std::string& code, int kind, double price, int lots, std::int64_t t, double fee) {
  TradeType f = Trade(code, kind, price, lots, t);
  f.fee = fee;
  return f;
}

std::int64_t T(int i) { return At(3, 9, 0) + 60 * i; }

// Contract "A": multiplier 10, margin rate 0.1.
std::map<std::string, InstrumentConfigInfo> ContractsA() { return ReportContractMap("A", Contracts()); }

ReportRecord Book(const std::vector<TradeType>& fills, std::span<const TickValue> bars = {},
                  const std::map<std::string, InstrumentConfigInfo>& contracts = ContractsA()) {
  EvaluationReport report;
  report.Run({"策略", "5分钟", "账户", "2025-03-03"}, bars, fills, contracts);
  ReportRecord record;
  report.GetReportRecord(record);
  return record;
}

}  // namespace

TEST(ReportRecord, ContractMapTruncatesTheMoneyPerPoint) {
  ContractFactsTable facts;
  facts.Add("X", {10.8, 0, 1, 0.07}, {});
  const auto map = ReportContractMap("X", facts);
  ASSERT_EQ(map.count("X"), 1u);
  EXPECT_EQ(map.at("X").nVolumeMultiple, 10);
  EXPECT_EQ(map.at("X").dLongMarginRatio, 0.07);
  EXPECT_EQ(map.at("X").dShortMarginRatio, 0.07);
}

TEST(ReportRecord, PairingLotByLot) {
  struct Expected {
    int lots;
    double points, result, openFee, closeFee, net;
  };
  struct Case {
    const char* name;
    std::vector<TradeType> fills;
    std::vector<Expected> trades;
  };
  const std::vector<Case> cases = {
      // 20 points x 10 = 200, less 5 + 5.
      {"one open of 2 lots closed whole",
       {Fill("A", kOpenLong, 100, 2, T(0), 5), Fill("A", kCloseLong, 110, 2, T(1), 5)},
       {{2, 20, 200, 5, 5, 190}}},
      // In opening order: +1 and -1 point; each lot carries half the close's fee.
      {"one close of 2 lots against opens of 1 and 1",
       {Fill("A", kOpenLong, 100, 1, T(0), 2), Fill("A", kOpenLong, 102, 1, T(1), 2),
        Fill("A", kCloseLong, 101, 2, T(2), 8)},
       {{1, 1, 10, 2, 4, 4}, {1, -1, -10, 2, 4, -16}}},
      {"a close of 3 against a lot of 1",
       {Fill("A", kOpenShort, 100, 1, T(0), 2), Fill("A", kCloseShort, 90, 3, T(1), 9)},
       {{1, 10, 100, 2, 3, 95}}},
      {"a close at the open price", {Fill("A", kOpenLong, 100, 1, T(0), 2), Fill("A", kCloseLong, 100, 1, T(1), 3)},
       {{1, 0, 0, 2, 3, -5}}},
      // Each partial close carries its share of the opening fee 9: 3, then 6.
      {"partial closes share the opening fee",
       {Fill("A", kOpenLong, 100, 3, T(0), 9), Fill("A", kCloseLong, 110, 1, T(1), 4),
        Fill("A", kCloseLong, 105, 2, T(2), 6)},
       {{1, 10, 100, 3, 4, 93}, {2, 10, 100, 6, 6, 88}}},
      // A short gains when the price falls.
      {"a short closed lower", {Fill("A", kOpenShort, 100, 2, T(0), 0), Fill("A", kCloseShort, 97, 2, T(1), 0)},
       {{2, 6, 60, 0, 0, 60}}},
      // The map holds A only: B books with multiplier 0 and margin 0.
      {"a contract the map does not hold",
       {Fill("B", kOpenLong, 100, 1, T(0), 1), Fill("B", kCloseLong, 150, 1, T(1), 1)},
       {{1, 50, 0, 1, 1, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportRecord r = Book(c.fills);
    ASSERT_EQ(r.closedTrades.size(), c.trades.size());
    double closedResult = 0;
    int i = 0;
    for (const Expected& e : c.trades) {
      const ClosedTrade& t = r.closedTrades[i++];
      EXPECT_EQ(t.lots, e.lots);
      EXPECT_DOUBLE_EQ(t.points, e.points);
      EXPECT_DOUBLE_EQ(t.result, e.result);
      EXPECT_DOUBLE_EQ(t.openFee, e.openFee);
      EXPECT_DOUBLE_EQ(t.closeFee, e.closeFee);
      EXPECT_DOUBLE_EQ(t.netResult, e.net);
      EXPECT_EQ(t.name, "策略");
      closedResult += e.result;
    }
    EXPECT_DOUBLE_EQ(r.closedResult, closedResult);
    int closingLots = 0;
    for (const TradeType& f : c.fills) closingLots += f.direction == kCloseLong || f.direction == kCloseShort ? f.vol : 0;
    EXPECT_EQ(r.closedLots, closingLots) << "the closing fills' lots, matched or not";
    EXPECT_TRUE(r.longLots.empty() && r.shortLots.empty());
  }
  // The margin at B's open is 0: the account moves by fees only.
  const ReportRecord b = Book(cases.back().fills);
  EXPECT_EQ(b.equityCurve[1].netValue, kStartCapital - 1);
}

TEST(ReportRecord, TheAccountAddsUp) {
  // Whatever capital the preview had: the account starts at ten million, on
  // the local midnight of the first fill's day.
  const std::vector<TradeType> fills = {
      Fill("A", kOpenLong, 3000, 3, At(3, 9, 0), 9),    Fill("A", kOpenShort, 3010, 2, At(3, 9, 5), 4),
      Fill("A", kCloseLong, 3020, 1, At(3, 10, 0), 3),  Fill("A", kOpenLong, 2990, 1, At(3, 11, 0), 3),
      Fill("A", kCloseShort, 2980, 2, At(4, 9, 0), 6),  Fill("A", kCloseLong, 3005, 3, At(4, 10, 0), 9),
  };
  const ReportRecord r = Book(fills);
  EXPECT_EQ(r.initialCapital, kStartCapital);
  ASSERT_FALSE(r.equityCurve.empty());
  EXPECT_EQ(r.equityCurve[0].time, At(3, 0, 0));
  EXPECT_EQ(r.equityCurve[0].netValue, kStartCapital);
  EXPECT_EQ(r.equityCurve[0].balance, kStartCapital);
  // After the first open: margin 3 x 3000 x 10 x 0.1 = 9000 and the fee 9.
  EXPECT_EQ(r.equityCurve[1].netValue, kStartCapital - 9000 - 9);
  EXPECT_EQ(r.equityCurve[1].balance, kStartCapital - 9);

  // Long lots 3 @3000 (fee 9) and 1 @2990 (fee 3); short 2 @3010 (fee 4).
  // Close long 1 @3020: 1 of the first lot: +20 x 10 = 200, fees 3 + 3.
  // Close short 2 @2980: +30 x 2 x 10 = 600, fees 4 + 6.
  // Close long 3 @3005: 2 of the first lot +5 x 2 = 10 points (100), fees 6 +
  // 6; 1 of the later lot +15 points (150), fees 3 + 3.
  ASSERT_EQ(r.closedTrades.size(), 4u);
  const double fees = 9 + 4 + 3 + 3 + 6 + 9;
  EXPECT_DOUBLE_EQ(r.closedResult, 200 + 600 + 100 + 150);
  EXPECT_DOUBLE_EQ(r.fees, fees);
  EXPECT_EQ(r.closedLots, 6);
  double net = 0;
  for (const ClosedTrade& t : r.closedTrades) net += t.netResult;
  EXPECT_NEAR(net, r.closedResult - fees, 1e-9) << "every lot was closed: all fees belong to closed lots";
  EXPECT_NEAR(r.closedTrades.back().runningNetResult, net, 1e-9);
  EXPECT_NEAR(r.runningReturnRate, net / kStartCapital, 1e-15);
  // A flat book: every margin released, net value and balance alike.
  EXPECT_NEAR(r.netValue, kStartCapital + r.closedResult - fees, 1e-6);
  EXPECT_NEAR(r.balance, kStartCapital + r.closedResult - fees, 1e-6);
  EXPECT_DOUBLE_EQ(r.closedTrades[2].openFee, 6) << "2 of the 3 lots: two thirds of 9";
  EXPECT_DOUBLE_EQ(r.closedTrades[2].closeFee, 6) << "2 of the closing fill's 3 lots: two thirds of 9";
  EXPECT_DOUBLE_EQ(r.closedTrades[2].margin, 6000);
  EXPECT_DOUBLE_EQ(r.closedTrades[3].closeFee, 3);
  EXPECT_EQ(r.closedTrades[1].side, "平空");
  EXPECT_DOUBLE_EQ(r.closedTrades[1].netValueAtOpen, kStartCapital - 9000 - 9);

  // The net results of the closed trades add up to the closed result less the
  // fees of the closed lots, also with lots left open: two thirds of the
  // opening fee 9 went with the closed lots.
  const std::vector<TradeType> partial = {Fill("A", kOpenLong, 100, 3, T(0), 9),
                                          Fill("A", kCloseLong, 104, 2, T(1), 5)};
  const ReportRecord p = Book(partial);
  ASSERT_EQ(p.closedTrades.size(), 2u);  // the closed part, then the open lot at the end
  EXPECT_DOUBLE_EQ(p.closedTrades[0].netResult, 80 - 6 - 5);
}

TEST(ReportRecord, LotsStillOpenAtTheEnd) {
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 3, T(0), 9), Fill("A", kCloseLong, 104, 1, T(1), 2),
                                        Fill("B", kOpenShort, 50, 2, T(2), 4)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 104), Bar(T(2), 50), Bar(T(3), 96)};
  struct Case {
    const char* name;
    std::span<const TickValue> bars;
    double longClose, shortClose;  // close price of the end trades
    std::int64_t time;
    double longPoints, shortPoints;
  };
  const Case cases[] = {
      // At the last bar's close 96: long (96 - 100) x 2, short (50 - 96) x 2.
      {"with bars", bars, 96, 96, T(3), -8, -92},
      // At their open prices, the time of the last fill.
      {"without bars", {}, 100, 50, T(2), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportRecord r = Book(fills, c.bars);
    ASSERT_EQ(r.closedTrades.size(), 3u);
    const ClosedTrade& l = r.closedTrades[1];
    const ClosedTrade& s = r.closedTrades[2];
    EXPECT_EQ(l.contract, "A");
    EXPECT_EQ(l.side, "平多");
    EXPECT_EQ(l.lots, 2);
    EXPECT_EQ(l.closePrice, c.longClose);
    EXPECT_EQ(l.closeTime, c.time);
    EXPECT_EQ(l.openTime, T(0));
    EXPECT_DOUBLE_EQ(l.points, c.longPoints);
    EXPECT_DOUBLE_EQ(l.openFee, 6) << "the open lots' share of 9";
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.netResult, 0);
    EXPECT_EQ(s.contract, "B") << "each lot under its own contract";
    EXPECT_EQ(s.side, "平空");
    EXPECT_EQ(s.closePrice, c.shortClose);
    EXPECT_DOUBLE_EQ(s.points, c.shortPoints);
    EXPECT_EQ(s.result, 0);
    // Open entries with lots left are kept among the finished ones.
    ASSERT_EQ(r.finishedEntries.size(), 2u);
    EXPECT_EQ(r.finishedEntries[0].lots, 2);
    EXPECT_EQ(r.finishedEntries[1].code, "B");
  }
}

TEST(ReportRecord, PositionsFollowTheBars) {
  // Long 1 @100 and 1 @104 (multiplier 10), one lot closed at 106, the rest
  // marked to the bars; the last fill sits on a bar of its own time.
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 1, T(0), 0), Fill("A", kOpenLong, 104, 1, T(2), 0),
                                        Fill("A", kCloseLong, 106, 1, T(4), 0)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 103), Bar(T(2), 104), Bar(T(3), 98),
                                       Bar(T(4), 106), Bar(T(5), 110), Bar(T(6), 101)};
  const ReportRecord r = Book(fills, bars);

  // Floating result after each fill and bar: the fill at T(0) 0, bar T(0) 0,
  // bar T(1) 30; the fill at T(2) makes 2 lots at 102 marked 104: 40; bar T(2)
  // 40; bar T(3) (98 - 102) x 20 = -80. The close at T(4) takes the lot @100
  // (its entry finishes with the closed lot's result, 60) and rebuilds the
  // position from the lot @104 as last marked (98): -60. The bar at the last
  // fill's own time is passed, the later ones marked: 60, then -30.
  std::vector<std::pair<std::int64_t, double>> floating;
  for (const FloatPoint& p : r.floatingCurve) floating.emplace_back(p.time, p.floating);
  const std::vector<std::pair<std::int64_t, double>> expected = {
      {T(0), 0}, {T(0), 0}, {T(1), 30}, {T(2), 40}, {T(2), 40}, {T(3), -80}, {T(4), -60}, {T(5), 60}, {T(6), -30}};
  EXPECT_EQ(floating, expected);

  ASSERT_EQ(r.positions.size(), 1u);
  EXPECT_EQ(r.positions[0].lots, 1);
  EXPECT_EQ(r.positions[0].averagePrice, 104);
  EXPECT_EQ(r.positions[0].markPrice, 101);
  // The first entry finished at the close with its best 60 (the close) and
  // worst -20 (bar T(3) at 98); the second's best 60 at T(5), worst -60 at T(3).
  ASSERT_EQ(r.finishedEntries.size(), 2u);
  const PositionEntry& first = r.finishedEntries[0];
  EXPECT_EQ(first.openTime, T(0));
  EXPECT_EQ(first.bestResult, 60);
  EXPECT_EQ(first.bestTime, T(4));
  EXPECT_EQ(first.bestPrice, 106);
  EXPECT_EQ(first.worstResult, -20);
  EXPECT_EQ(first.worstTime, T(3));
  const PositionEntry& second = r.finishedEntries[1];
  EXPECT_EQ(second.openTime, T(2));
  EXPECT_EQ(second.bestResult, 60);
  EXPECT_EQ(second.bestTime, T(5));
  EXPECT_EQ(second.worstResult, -60);
  EXPECT_EQ(second.worstPrice, 98);
  EXPECT_EQ(r.floating, -30);
}

TEST(ReportRecord, ABookingInStepsIsTheWholeOnesWhereverTheStepsCut) {
  // The fixture of PositionsFollowTheBars, with a lot still held at the end
  // (valued): the fills arrive as a run makes them, a few at a time. Each
  // row of cuts is the number of fills known at each step before the end.
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 1, T(0), 0), Fill("A", kOpenLong, 104, 1, T(2), 0),
                                        Fill("A", kCloseLong, 106, 1, T(4), 0)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 103), Bar(T(2), 104), Bar(T(3), 98),
                                       Bar(T(4), 106), Bar(T(5), 110), Bar(T(6), 101)};
  const std::vector<std::pair<std::int64_t, double>> expected = {
      {T(0), 0}, {T(0), 0}, {T(1), 30}, {T(2), 40}, {T(2), 40}, {T(3), -80}, {T(4), -60}, {T(5), 60}, {T(6), -30}};
  const std::vector<std::vector<std::size_t>> cutsTable = {
      {}, {1}, {2}, {3}, {1, 2}, {1, 3}, {2, 3}, {1, 2, 3}, {1, 1, 2, 2, 3, 3}, {0, 3}};
  const auto contracts = ContractsA();  // read until EndRun
  for (const std::vector<std::size_t>& cuts : cutsTable) {
    SCOPED_TRACE(::testing::PrintToString(cuts));
    EvaluationReport report;
    report.BeginRun({"策略", "", "", ""}, bars, contracts, ReportBooking{50000, true}, fills.size());
    for (std::size_t known : cuts) report.BookFills(std::span<const TradeType>(fills).first(known));
    report.EndRun(fills);
    report.EndRun(fills);  // a second end books nothing more
    const ReportRecord& r = report.Record();
    std::vector<std::pair<std::int64_t, double>> floating;
    for (const FloatPoint& p : r.floatingCurve) floating.emplace_back(p.time, p.floating);
    EXPECT_EQ(floating, expected);
    ASSERT_EQ(r.finishedEntries.size(), 2u);
    EXPECT_EQ(r.finishedEntries[0].worstTime, T(3));
    EXPECT_EQ(r.finishedEntries[1].bestTime, T(5));
    EXPECT_EQ(r.finishedEntries[1].worstResult, -60);
    // The close of the lot @100 at 106 (+60), then the lot @104 held at the
    // last close 101: -30, the running result 60 - 30.
    ASSERT_EQ(r.closedTrades.size(), 2u);
    EXPECT_DOUBLE_EQ(r.closedTrades[0].result, 60);
    EXPECT_TRUE(r.closedTrades[1].held);
    EXPECT_DOUBLE_EQ(r.closedTrades[1].result, -30);
    EXPECT_DOUBLE_EQ(r.closedTrades[1].runningResult, 30);
    EXPECT_EQ(r.closedTrades[1].closeTime, T(6));
  }
}

TEST(ReportRecord, AFillOfAnotherKindOnlyCostsItsFee) {
  const ReportRecord r = Book({Fill("A", kOpenLong, 100, 1, T(0), 2), Fill("A", SIGNAL_WARNING, 100, 5, T(1), 7)});
  // Counted among the fees, nothing else; in the preview's kept list such a
  // signal carries no fee at all.
  EXPECT_EQ(r.fees, 9);
  EXPECT_EQ(r.balance, kStartCapital - 2);
  EXPECT_EQ(r.equityCurve.size(), 2u);
  EXPECT_EQ(r.header.name, "策略");
}

TEST(ReportRecord, ARunReplacesTheRecordAndCopiesAreWhole) {
  EvaluationReport& report = EvaluationReport::Instance();
  report.Run({"甲", "", "", ""}, {}, {Fill("A", kOpenLong, 100, 1, T(0), 2), Fill("A", kCloseLong, 101, 1, T(1), 3)},
             ContractsA());
  ReportRecord copy;
  report.GetReportRecord(copy);
  report.Run({"乙", "", "", ""}, {}, {Fill("A", kOpenShort, 100, 1, T(0), 2)}, ContractsA());
  EXPECT_EQ(copy.header.name, "甲");
  ASSERT_EQ(copy.closedTrades.size(), 1u);
  EXPECT_EQ(copy.closedTrades[0].result, 10);
  EXPECT_EQ(report.Record().header.name, "乙");
  ASSERT_EQ(report.Record().closedTrades.size(), 1u);
  EXPECT_EQ(report.Record().closedTrades[0].side, "平空");
  EXPECT_EQ(report.Record().closedResult, 0);
}

TEST(ReportRecord, ALotReleasesTheMarginItReserved) {
  // Lots pair by side only: a long lot of A (margin 1 x 100 x 10 x 0.1 = 100)
  // closed by a fill of B, which the map does not hold. The 100 comes back
  // whatever B's terms; the result is B's (multiplier 0).
  const ReportRecord r =
      Book({Fill("A", kOpenLong, 100, 1, T(0), 0), Fill("B", kCloseLong, 120, 1, T(1), 0)});
  EXPECT_EQ(r.equityCurve[1].netValue, kStartCapital - 100);
  ASSERT_EQ(r.closedTrades.size(), 1u);
  EXPECT_EQ(r.closedTrades[0].margin, 100);
  EXPECT_EQ(r.closedTrades[0].result, 0);
  EXPECT_EQ(r.netValue, kStartCapital);
  EXPECT_EQ(r.balance, kStartCapital);
}

TEST(ReportRecord, TheBackTestsBookingStartsFromItsCapitalAndValuesTheLotsStillHeld) {
  // 3 lots long at 100 (fee 9, margin 3 x 100 x 10 x 0.1 = 300), 1 closed at
  // 104 (fee 2): +40, net 40 - 3 - 2 = 35. The last close is 96: the 2 lots
  // held are worth (96 - 100) x 2 x 10 = -80, net -80 - 6 (their share of
  // the opening fee) = -86.
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 3, T(0), 9), Fill("A", kCloseLong, 104, 1, T(1), 2)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 104), Bar(T(2), 96)};
  EvaluationReport report;
  report.Run({"策略", "", "", ""}, bars, fills, ContractsA(), ReportBooking{50000, true});
  const ReportRecord& r = report.Record();
  EXPECT_EQ(r.initialCapital, 50000);
  ASSERT_FALSE(r.equityCurve.empty());
  EXPECT_EQ(r.equityCurve.front().netValue, 50000);
  ASSERT_EQ(r.closedTrades.size(), 2u);
  const ClosedTrade& closed = r.closedTrades[0];
  const ClosedTrade& held = r.closedTrades[1];
  EXPECT_FALSE(closed.held);
  EXPECT_DOUBLE_EQ(closed.netResult, 35);
  EXPECT_DOUBLE_EQ(closed.netValueAtOpen, 50000);
  EXPECT_TRUE(held.held);
  EXPECT_DOUBLE_EQ(held.closePrice, 96);
  EXPECT_DOUBLE_EQ(held.result, -80);
  EXPECT_DOUBLE_EQ(held.netResult, -86);
  EXPECT_DOUBLE_EQ(held.closeFee, 0);
  // The running figures go on from the closed trade.
  EXPECT_DOUBLE_EQ(held.runningPoints, 4 - 8);
  EXPECT_DOUBLE_EQ(held.runningResult, 40 - 80);
  EXPECT_DOUBLE_EQ(held.runningNetResult, 35 - 86);
  EXPECT_DOUBLE_EQ(held.runningReturnRate, (35.0 - 86) / 50000);
  EXPECT_DOUBLE_EQ(held.returnRate, -86.0 / 50000);
  // What the account would hold after closing them there: 50000 - 9 - 2 +
  // 40 - 80 (both margins back).
  EXPECT_DOUBLE_EQ(held.netValueAfterClose, 50000 - 9 - 2 + 40 - 80);
  // The record's own amounts stay those of the closed lots.
  EXPECT_DOUBLE_EQ(r.closedResult, 40);
  EXPECT_DOUBLE_EQ(r.runningNetResult, 35);

  // The editor's booking keeps 10,000,000 and a held lot of result 0, marked held.
  const ReportRecord editor = Book(fills, bars);
  ASSERT_EQ(editor.closedTrades.size(), 2u);
  EXPECT_TRUE(editor.closedTrades[1].held);
  EXPECT_EQ(editor.closedTrades[1].result, 0);
  EXPECT_EQ(editor.equityCurve.front().netValue, kStartCapital);
}

TEST(ReportRecord, TradeTableRowsInTheirColumnOrder) {
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 3, T(0), 9), Fill("A", kCloseLong, 104, 1, T(1), 2)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 104), Bar(T(2), 96)};
  EvaluationReport report;
  report.Run({"策略", "", "", ""}, bars, fills, ContractsA(), ReportBooking{50000, true});
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  report.FillTradeTable(header, rows);
  const std::vector<std::string> expectedHeader = {
      "序号",     "合约",     "类型",     "开仓时间", "开仓价格",     "开仓费用", "平仓时间",
      "平仓价格", "平仓费用", "保证金",   "数量",     "开仓净值",     "平仓净值", "盈亏点数",
      "累计盈亏点数", "本次收益", "总收益", "净利",   "收益率",       "累计净利", "累计收益率"};
  EXPECT_EQ(header, expectedHeader);
  ASSERT_EQ(rows.size(), 2u);
  // 1 of 3 lots: a third of the fee 9 and of the margin 300; after the close
  // 50000 - 300 - 9 - 2 + 100 + 40 = 49829.
  const std::vector<std::string> first = {
      "1", "A", "多头", Time_TimeToString(T(0), 0), "100.00", "3.00", Time_TimeToString(T(1), 0), "104.00", "2.00",
      "100.00", "1", "50000.00", "49829.00", "4.00", "4.00", "40.00", "40.00", "35.00", "0.0700%", "35.00",
      "0.0700%"};
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1][2], "持仓多") << "a lot still held is no close";
  EXPECT_EQ(rows[1][17], "-86.00");
  EXPECT_EQ(rows[1][19], "-51.00") << "the running net goes on: 35 - 86";
}

TEST(ReportRecord, ExcursionsComeFromThePositionOfTheSameOpenTime) {
  // Long 1 at 100 at T0; bars close 106 (best), 97 (worst), then the close
  // at 101 at T3. A second long opened at T4 and closed at T5 with no bar
  // between: its best and worst are its open (result 0 never beats 0).
  const std::vector<TradeType> fills = {Fill("A", kOpenLong, 100, 1, T(0), 0), Fill("A", kCloseLong, 101, 1, T(3), 0),
                                        Fill("A", kOpenLong, 200, 1, T(4), 0), Fill("A", kCloseLong, 199, 1, T(5), 0)};
  const std::vector<TickValue> bars = {Bar(T(0), 100), Bar(T(1), 106), Bar(T(2), 97), Bar(T(3), 101),
                                       Bar(T(4), 200), Bar(T(5), 199)};
  EvaluationReport report;
  report.Run({"策略", "", "", ""}, bars, fills, ContractsA());
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  report.FillExcursionTable(header, rows);
  const std::vector<std::string> expectedHeader = {"序号", "合约", "类型", "建仓时间", "建仓价格", "平仓时间",
                                                   "平仓价格", "数量", "最佳平仓时间", "最佳平仓价",
                                                   "最差平仓时间", "最差平仓价"};
  EXPECT_EQ(header, expectedHeader);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][8], Time_TimeToString(T(1), 0));
  EXPECT_EQ(rows[0][9], "106.00");
  EXPECT_EQ(rows[0][10], Time_TimeToString(T(2), 0));
  EXPECT_EQ(rows[0][11], "97.00");
  // The second trade loses 1 at its close: that is its worst, its best stays
  // its open.
  EXPECT_EQ(rows[1][9], "200.00");
  EXPECT_EQ(rows[1][10], Time_TimeToString(T(5), 0));
  EXPECT_EQ(rows[1][11], "199.00");
  // The kept record's trades carry them.
  const ClosedTrade& t = report.Record().closedTrades[0];
  EXPECT_EQ(t.bestCloseTime, T(1));
  EXPECT_EQ(t.bestClosePrice, 106);
  EXPECT_EQ(t.worstCloseTime, T(2));
  EXPECT_EQ(t.worstClosePrice, 97);

  // A trade whose position entry is not found keeps 0 and shows empty cells.
  ReportRecord orphan = Book(fills, bars);
  orphan.finishedEntries.clear();
  std::vector<ExcursionRow> excursions;
  EvaluationReport::BuildExcursionRows(orphan, header, excursions);
  ASSERT_EQ(excursions.size(), 2u);
  EXPECT_EQ(excursions[0].bestCloseTime, 0);
  EXPECT_EQ(excursions[0].worstClosePrice, 0);
}

TEST(ReportRecord, ATradesExcursionIsThatOfTheFirstFinishedEntryOfItsOpenTime) {
  // Finished entries as a reversal leaves them: not in open-time order, and
  // two of the same open time (the first listed holds). Each trade takes the
  // entry of its own open time; one with no such entry keeps 0.
  ReportRecord record;
  const auto entry = [](std::int64_t open, std::int64_t best, double bestPrice, std::int64_t worst, double worstPrice) {
    PositionEntry e;
    e.openTime = open;
    e.bestTime = best;
    e.bestPrice = bestPrice;
    e.worstTime = worst;
    e.worstPrice = worstPrice;
    return e;
  };
  record.finishedEntries = {entry(T(5), T(6), 50, T(7), 40), entry(T(1), T(2), 10, T(3), 9),
                            entry(T(5), T(8), 51, T(9), 39), entry(T(3), T(4), 30, T(4), 29)};
  for (std::int64_t open : {T(3), T(5), T(1), T(2), T(5)}) {
    ClosedTrade t;
    t.openTime = open;
    record.closedTrades.push_back(t);
  }
  EvaluationReport::FillBestWorstCloses(record);
  struct Expected {
    std::int64_t bestTime;
    double bestPrice;
    std::int64_t worstTime;
    double worstPrice;
  };
  const Expected expected[] = {{T(4), 30, T(4), 29}, {T(6), 50, T(7), 40}, {T(2), 10, T(3), 9}, {0, 0, 0, 0},
                               {T(6), 50, T(7), 40}};
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const ClosedTrade& t = record.closedTrades[k];
    EXPECT_EQ(t.bestCloseTime, expected[k].bestTime) << "trade " << k;
    EXPECT_EQ(t.bestClosePrice, expected[k].bestPrice) << "trade " << k;
    EXPECT_EQ(t.worstCloseTime, expected[k].worstTime) << "trade " << k;
    EXPECT_EQ(t.worstClosePrice, expected[k].worstPrice) << "trade " << k;
  }
}
