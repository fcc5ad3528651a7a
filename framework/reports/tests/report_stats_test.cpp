// The edge cases of the three report views (the editor preview's summary, the
// strategy report record, the optimiser's run statistics) as one table: each
// row names the view it checks, its trades and the texts it expects, worked
// out by hand beside it.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "figures_fixture.h"
#include "foundation/timeutil.h"
#include "reports/policy_report.h"
#include "reports/preview_summary.h"
#include "reports/run_statistics.h"

using namespace figtest;

namespace {

enum class View { Preview, Report, Optimiser };

// Report rows (the order of all three views).
enum Row {
  kFinal = 6, kGoods = 7, kFee = 8, kDays = 9, kCount = 10, kLots = 11, kTurnover = 12, kWins = 13,
  kLosses = 14, kWinRate = 15, kWinSum = 16, kLossSum = 17, kPlRatio = 18, kNetValue = 19, kAnnual = 22,
  kTotal = 23, kScore = 24, kMaxWin = 25, kMaxLoss = 26, kDdRatio = 27, kDdStart = 28, kDdEnd = 29,
  kDdMoney = 30, kMaxLots = 31, kMaxLotsRatio = 32, kMaxEquity = 33, kMinEquity = 34,
  // The report record's own texts, and the optimiser's result row from 35 on.
  kMaxProfit = 35, kMaxSerProfit = 36, kResultRow = 35,
};

struct Outcome {
  bool computed = false;
  std::vector<std::string> texts;
  double netValue = 0;
  std::vector<TradeType> trades;  // after the computation
};

const std::int64_t kStart = At(3, 0, 0);
std::int64_t T(int i) { return At(3, 9, 0) + 60 * i; }

Outcome Compute(View view, std::vector<TradeType> trades, int capital, std::int64_t start, std::int64_t end) {
  const ContractFactsTable facts = Contracts();
  Outcome out;
  if (view == View::Preview) {
    const EvaluationRunInfo run{capital, start, end, "策略", "A", 5, 60};
    const EvaluationResult r = CalEvaluationResult(trades, run, facts);
    out.computed = !r.summary.empty();
    out.texts = r.summary;
    out.netValue = r.derived.netRatio;
  } else if (view == View::Report) {
    PolicyReportInput in;
    in.capital = capital;
    in.start = start;
    in.end = end;
    in.strategyName = "策略";
    in.cycleValue = 5;
    in.cycleUnit = 60;
    PolicyReportResult r;
    out.computed = CalPolicyReport(trades, in, facts, r);
    out.texts = r.values;
    if (out.computed) {
      out.texts.push_back(r.record.strMaxProfit);
      out.texts.push_back(r.record.strMaxSerProfit);
    }
    out.netValue = r.derived.netRatio;
  } else {
    const RunContext context{capital, start, end, "策略", "A", "5 分钟"};
    const RunStatisticsResult r = CalRunStatistics(trades, "1,2", context, facts, 1);
    out.computed = true;
    out.texts = r.report;
    out.texts.insert(out.texts.end(), r.row.begin(), r.row.end());
    out.netValue = r.stats.netValue;
  }
  out.trades = trades;
  return out;
}

// Round trips of one lot of a long position, each opening at 100 and closing
// at 100 + points, one minute apart.
std::vector<TradeType> RoundTrips(const std::string& code, std::initializer_list<double> points) {
  std::vector<TradeType> trades;
  int i = 0;
  for (double p : points) {
    trades.push_back(Trade(code, kOpenLong, 100, 1, T(i++)));
    trades.push_back(Trade(code, kCloseLong, 100 + p, 1, T(i++)));
  }
  return trades;
}

std::string TimeText(std::int64_t t) { return Time_TimeToString(t, 0); }

struct Case {
  const char* name;
  View view;
  std::vector<TradeType> trades;
  int capital;
  std::map<int, std::string> texts;  // row -> text; none and not computed: nothing computed
  std::int64_t start = kStart;
  std::int64_t end = kStart + 30 * 86400;
  std::function<void(const Outcome&)> more = {};
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // --- the preview's summary ---
  // Open fee 3 x 2 = 6 goes with the second close: 100 - 3 = 97, then 97 + 200 - 6 - 6 = 285.
  cases.push_back({"a partial close leaves the opening fee to the last close", View::Preview,
                   {Trade("A", kOpenLong, 100, 3, T(0)), Trade("A", kCloseLong, 110, 1, T(1)),
                    Trade("A", kCloseLong, 110, 2, T(2))},
                   100000,
                   {{kGoods, "300.00 RMB"}, {kFee, "15.00 RMB"}, {kMinEquity, "100097.00 RMB"},
                    {kMaxEquity, "100285.00 RMB"}, {kFinal, "100285.00 RMB"}, {kCount, "1 次"}, {kLots, "3 手"}}});
  cases.push_back({"a short gains when the price falls", View::Preview,
                   {Trade("Z", kOpenShort, 100, 1, T(0)), Trade("Z", kCloseShort, 90, 1, T(1))},
                   100000,
                   {{kGoods, "100.00 RMB"}, {kWins, "1 笔"}, {kLosses, "0 笔"}}});
  cases.push_back({"the same prices as a long lose", View::Preview,
                   {Trade("Z", kOpenLong, 100, 1, T(0)), Trade("Z", kCloseLong, 90, 1, T(1))},
                   100000,
                   {{kGoods, "-100.00 RMB"}, {kLosses, "1 笔"}, {kMaxLoss, "-100.00 RMB"}}});
  // Gross 10, fees 8 + 8: a win while the running result falls to -6.
  cases.push_back({"a win smaller than its fees", View::Preview, RoundTrips("F", {1}), 100000,
                   {{kWins, "1 笔"}, {kWinRate, "100.00 %"}, {kFinal, "99994.00 RMB"},
                    {kMaxEquity, "99994.00 RMB"}}});
  // Average win 0.01 / 1 against an average loss of 300 / 2.
  cases.push_back({"all closes losing", View::Preview, RoundTrips("Z", {-10, -20}), 100000,
                   {{kWinRate, "0.00 %"}, {kPlRatio, "0.01 : 1"}, {kMaxWin, "0.00 RMB"}, {kWins, "0 笔"}}});
  // Net series 5, 3, 8, 2, 6 (closes at T(1), T(3), T(5), T(7), T(9)); 6 / (100 + 8).
  cases.push_back({"net series 5 3 8 2 6", View::Preview, RoundTrips("P", {5, -2, 5, -6, 4}), 100,
                   {{kDdMoney, "6.00 RMB"}, {kDdRatio, "5.56 %"}, {kDdStart, TimeText(T(5))},
                    {kDdEnd, TimeText(T(7))}, {kMaxEquity, "108.00 RMB"}, {kMinEquity, "102.00 RMB"}}});
  cases.push_back({"a net series that only rises", View::Preview, RoundTrips("Z", {1, 2}), 100000,
                   {{kDdMoney, "0.00 RMB"}, {kDdRatio, "0.00 %"}, {kDdStart, "0"}, {kDdEnd, "0"}}});
  // 1000 / (365000 x 1/365) = 1; the total return 1000 / 365000 = 0.27 %,
  // shown as it is (not raised to 1 %).
  cases.push_back({"start and end on one day", View::Preview, RoundTrips("Z", {100}), 365000,
                   {{kAnnual, "100.00 %"}, {kTotal, "0.27 %"}}, At(3, 9, 0), At(3, 15, 0)});
  cases.push_back({"a run whose only trade opens", View::Preview, {Trade("A", kOpenLong, 100, 2, T(0))}, 100000,
                   {{kWinRate, "0.00 %"}, {kDdRatio, "0.00 %"}, {kDdStart, "0"}, {kDdEnd, "0"}, {kCount, "1 次"},
                    {kLots, "2 手"}, {kFee, "4.00 RMB"}, {kGoods, "0.00 RMB"}}});
  // +100 - 5 = 95, then a close at the open price costs 5 more: 90.
  cases.push_back({"a close with money 0 still lowers the lowest result", View::Preview, RoundTrips("A", {10, 0}),
                   100000,
                   {{kMinEquity, "100090.00 RMB"}, {kMaxEquity, "100095.00 RMB"}, {kWins, "1 笔"}, {kLosses, "0 笔"}}});
  cases.push_back({"a run without trades", View::Preview, {}, 100000, {}});
  // The signal's 9 lots: margin 9 x 100 x 10 x 0.1 = 900 of 100000.
  cases.push_back({"the largest trade counts every kind", View::Preview,
                   {Trade("A", kOpenLong, 100, 1, T(0)), Trade("A", SIGNAL_WARNING, 100, 9, T(1)),
                    Trade("A", kCloseLong, 100, 1, T(2))},
                   100000,
                   {{kMaxLots, "9 手"}, {kMaxLotsRatio, "0.90 %"}, {kTurnover, "1100.00 RMB"}, {kFee, "5.00 RMB"}},
                   kStart, kStart + 30 * 86400,
                   [](const Outcome& o) { EXPECT_EQ(o.trades[1].fee, 0) << "a signal that is no trade costs nothing"; }});

  // --- the strategy report record ---
  cases.push_back({"the time texts of no drawdown", View::Report, RoundTrips("Z", {1, 2}), 100000,
                   {{kDdStart, "1970-01-01 08:00:00"}, {kDdRatio, "0.00 %"}}});
  cases.push_back({"a close with money 0 still lowers the lowest result", View::Report, RoundTrips("A", {10, 0}),
                   100000, {{kMinEquity, "100090.00 RMB"}, {kMaxEquity, "100095.00 RMB"}}});
  cases.push_back({"no trades: nothing computed", View::Report, {}, 100000, {}});
  // Fees 2 + 4; both dates count; turnover without the multiplier.
  cases.push_back({"only opening trades", View::Report,
                   {Trade("A", kOpenLong, 100, 1, At(3, 9, 0)), Trade("A", kOpenShort, 100, 2, At(4, 9, 0))},
                   1000000,
                   {{kCount, "2 次"}, {kLots, "3 手"}, {kTurnover, "300.00 RMB"}, {kDays, "2 天"}, {kFee, "6.00 RMB"},
                    {kGoods, "0.00 RMB"}, {kFinal, "999994.00 RMB"}, {kWinRate, "0.00 %"}, {kPlRatio, "1.00 : 1"},
                    {kDdRatio, "0.00 %"}, {kMaxEquity, "1000000.00 RMB"}, {kMinEquity, "1000000.00 RMB"}}});
  // (95 - 100) x 2 negated = 10 points, 100 money, less fees 4 + 6.
  cases.push_back({"one round trip of a short", View::Report,
                   {Trade("A", kOpenShort, 100, 2, T(0)), Trade("A", kCloseShort, 95, 2, T(1))},
                   1000000,
                   {{kGoods, "100.00 RMB"}, {kMaxEquity, "1000090.00 RMB"}, {kMinEquity, "1000090.00 RMB"}}});
  cases.push_back({"only winning closes", View::Report, RoundTrips("Z", {10}), 1000000,
                   {{kMaxLoss, "0.00 RMB"}, {kPlRatio, "10000.00 : 1"}, {kMinEquity, "1000100.00 RMB"}}});
  // Cumulative -100, -300: measured from the first close, 200 / (1000 - 100).
  cases.push_back({"only losing closes", View::Report, RoundTrips("P", {-100, -200}), 1000,
                   {{kDdMoney, "200.00 RMB"}, {kDdRatio, "22.22 %"}, {kWinRate, "0.00 %"}, {kPlRatio, "0.01 : 1"}}});
  // The 3-lot close takes the 1 lot before it (10 points) and nothing of the
  // later opening, which its own close takes (20 points).
  cases.push_back({"a close larger than the open lots earns nothing on the surplus", View::Report,
                   {Trade("Z", kOpenLong, 100, 1, T(0)), Trade("Z", kCloseLong, 110, 3, T(1)),
                    Trade("Z", kOpenLong, 50, 2, T(2)), Trade("Z", kCloseLong, 60, 2, T(3))},
                   1000000, {{kGoods, "300.00 RMB"}, {kWins, "2 笔"}}});
  // Margins 5 x 100 x 10 x 0.1 = 500 and 1000: the first counts, 500 / 10000.
  cases.push_back({"equal largest volumes: the first sets the ratio", View::Report,
                   {Trade("A", kOpenLong, 100, 5, T(0)), Trade("A", kOpenLong, 200, 5, T(1))},
                   10000, {{kMaxLots, "5 手"}, {kMaxLotsRatio, "5.00 %"}}});
  // Series 10, 5, 12, 7, 13: two drawdowns of 5, the first stays.
  cases.push_back({"equal drawdown depths: the earlier stays", View::Report, RoundTrips("P", {10, -5, 7, -5, 6}),
                   1000, {{kDdMoney, "5.00 RMB"}, {kDdStart, TimeText(T(1))}, {kDdEnd, TimeText(T(3))}}});
  // Wins 100, 50, a loss of 30, a win of 200: streaks 150 (from 0) and 200
  // (from 120): 200 / (1000 + 120); highest 320 / 1000.
  cases.push_back({"the winning streak and the highest result", View::Report, RoundTrips("Z", {10, 5, -3, 20}),
                   1000, {{kMaxSerProfit, "17.86 %"}, {kMaxProfit, "32.00 %"}, {kMaxEquity, "1320.00 RMB"}}});
  cases.push_back({"the clamps' tolerance is 1e-8", View::Report, RoundTrips("P", {-198001}), 200000, {},
                   kStart, kStart + 30 * 86400, [](const Outcome& o) { EXPECT_DOUBLE_EQ(o.netValue, 0.01); }});

  // --- the optimiser's run statistics ---
  // Net value 99998 / 100000 over the floored drawdown ratio 0.01; the
  // percentages show what they are (no close won: 0 %, no drawdown: 0 %),
  // while the score still divides by 1 %.
  cases.push_back({"only opening trades", View::Optimiser, {Trade("A", kOpenLong, 100, 1, T(0))}, 100000,
                   {{kWinRate, "0.00 %"}, {kPlRatio, "1.00 : 1"}, {kDdRatio, "0.00 %"}, {kNetValue, "1.00"},
                    {kScore, "100.00"}, {kResultRow + 2, "100.00"}, {kResultRow + 9, "0.00 %"}}});
  cases.push_back({"one long closed at a gain and at a loss", View::Optimiser,
                   {Trade("Z", kOpenLong, 100, 2, T(0)), Trade("Z", kCloseLong, 110, 1, T(1)),
                    Trade("Z", kCloseLong, 90, 1, T(2))},
                   100000,
                   {{kWins, "1 笔"}, {kLosses, "1 笔"}, {kWinSum, "100.00 RMB"}, {kLossSum, "-100.00 RMB"}}});
  cases.push_back({"a close of 3 against entries of 1 and 1", View::Optimiser,
                   {Trade("Z", kOpenLong, 100, 1, T(0)), Trade("Z", kOpenLong, 100, 1, T(1)),
                    Trade("Z", kCloseLong, 110, 3, T(2))},
                   100000, {{kGoods, "200.00 RMB"}}});
  // Money 100, 300, 200, 250, 150 before fees of 5 a round trip: 150 / (1000
  // + 300); after fees it would read 165 / 1290.
  cases.push_back({"running figures and drawdown before fees", View::Optimiser,
                   RoundTrips("A", {10, 20, -10, 5, -10}), 1000,
                   {{kDdMoney, "150.00 RMB"}, {kDdRatio, "11.54 %"}, {kDdStart, TimeText(T(3))},
                    {kDdEnd, TimeText(T(9))}, {kMaxEquity, "1300.00 RMB"}, {kMinEquity, "1100.00 RMB"},
                    {kFinal, "1125.00 RMB"}, {kResultRow + 0, "1"}, {kResultRow + 1, "1,2"},
                    {kResultRow + 3, "1125.00 RMB"}, {kResultRow + 9, "11.54 %"}, {kResultRow + 10, "25.00 RMB"},
                    {kResultRow + 11, TimeText(T(3)) + "-" + TimeText(T(9))}}});
  cases.push_back({"a net value of 0.004 shows 0.01 and scores with it", View::Optimiser, RoundTrips("P", {-996}),
                   1000, {{kNetValue, "0.01"}, {kScore, "1.00"}, {kResultRow + 4, "0.01"}}});
  cases.push_back({"start and end on one day", View::Optimiser, RoundTrips("Z", {100}), 365000,
                   {{kAnnual, "100.00 %"}, {kResultRow + 5, "100.00 %"}}, At(3, 9, 0), At(3, 15, 0)});
  // 1999 / 200000 = 0.009995 lies within 1e-5 of 0.01: kept.
  cases.push_back({"the clamps' tolerance is 1e-5", View::Optimiser, RoundTrips("P", {-198001}), 200000, {},
                   kStart, kStart + 30 * 86400, [](const Outcome& o) { EXPECT_DOUBLE_EQ(o.netValue, 0.009995); }});
  return cases;
}

const char* ViewName(View v) {
  return v == View::Preview ? "preview" : v == View::Report ? "report record" : "optimiser";
}

}  // namespace

TEST(ReportStatistics, EdgeCasesOfTheThreeViews) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(ViewName(c.view)) + ": " + c.name);
    const Outcome o = Compute(c.view, c.trades, c.capital, c.start, c.end);
    if (c.trades.empty()) {
      EXPECT_FALSE(o.computed);
      EXPECT_TRUE(o.texts.empty());
      continue;
    }
    ASSERT_TRUE(o.computed);
    for (const auto& [row, text] : c.texts) {
      ASSERT_LT(static_cast<std::size_t>(row), o.texts.size());
      EXPECT_EQ(o.texts[row], text) << "row " << row;
    }
    if (c.more) c.more(o);
  }
}

TEST(ReportStatistics, DrawdownWithACapitalMultiplier) {
  // Two accounts of 1000: 150 / (1000 x 2 + 300).
  const DrawdownFigure combined = CalMaxDrawdown({100, 300, 150}, {1, 2, 3.7}, 1000, 2);
  EXPECT_EQ(combined.money, 150);
  EXPECT_DOUBLE_EQ(combined.ratio, 150.0 / 2300);
  EXPECT_EQ(combined.start, 2);
  EXPECT_EQ(combined.end, 3);
  // Capital + peak = 0 divides by 1000000.
  const DrawdownFigure zero = CalMaxDrawdown({-300, -50300}, {1, 2}, 300);
  EXPECT_DOUBLE_EQ(zero.ratio, 0.05);
  // No closes: no drawdown, the ratio raised to 0.01.
  const DrawdownFigure none = CalMaxDrawdown({}, {}, 1000);
  EXPECT_EQ(none.money, 0);
  EXPECT_EQ(none.ratio, 0.01);
  EXPECT_EQ(none.start, 0);
}

TEST(ReportStatistics, ThePassATradeAtATimeKnowsEachCloseAsItComes) {
  // Contract "A": 10 a point, 2 a lot to open, 3 to close. Long 2 at 100,
  // long 1 at 104, close 2 at 110 (first in first out: the lots at 100,
  // +20 points), close 1 at 101 (the lot at 104: -3), a short of 1 at 90
  // closed at 95 (-5): after each trade the closes so far are the ones
  // worked out here, and what a trade brought stays as later trades come.
  const ContractFactsTable facts = Contracts();
  const std::vector<TradeType> trades = {
      Trade("A", kOpenLong, 100, 2, T(0)),  Trade("A", kOpenLong, 104, 1, T(1)),
      Trade("A", kCloseLong, 110, 2, T(2)), Trade("A", kCloseLong, 101, 1, T(3)),
      Trade("A", kOpenShort, 90, 1, T(4)),  Trade("A", kCloseShort, 95, 1, T(5))};
  struct Close {
    std::size_t trade;
    double points, money, net, runningNet;
  };
  // net = money - close fee - the open fees of the entries used up.
  const std::vector<Close> closes = {{2, 20, 200, 200 - 6 - 4, 190},
                                     {3, -3, -30, -30 - 3 - 2, 155},
                                     {5, -5, -50, -50 - 3 - 2, 100}};
  const std::vector<double> fees = {4, 2, 6, 3, 2, 3};
  ReportFigurePass pass(facts);
  for (std::size_t i = 0; i < trades.size(); ++i) {
    SCOPED_TRACE(i);
    pass.Add(trades[i]);
    const ReportFigures& f = pass.Figures();
    ASSERT_EQ(f.fees.size(), i + 1);
    EXPECT_DOUBLE_EQ(f.fees[i], fees[i]);
    std::size_t known = 0;
    while (known < closes.size() && closes[known].trade <= i) ++known;
    ASSERT_EQ(f.closes.size(), known);
    for (std::size_t k = 0; k < known; ++k) {
      EXPECT_EQ(f.closes[k].trade, closes[k].trade);
      EXPECT_DOUBLE_EQ(f.closes[k].points, closes[k].points);
      EXPECT_DOUBLE_EQ(f.closes[k].money, closes[k].money);
      EXPECT_DOUBLE_EQ(f.closes[k].net, closes[k].net);
      EXPECT_DOUBLE_EQ(f.closes[k].runningNet, closes[k].runningNet);
    }
  }
  EXPECT_DOUBLE_EQ(pass.Figures().stats.totalFee, 20);
  EXPECT_EQ(pass.Figures().stats.openLots, 4);
  EXPECT_EQ(pass.Figures().stats.tradeDays, 1);
}
