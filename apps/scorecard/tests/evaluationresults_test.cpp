/*
 * Checks back-test figures against sums worked out by hand: CalStrategyResult turns one strategy's
 * fills into grid texts, a record for storing and profit curves, and Group_Evaluate combines
 * several such results into one. The tests feed the fixture's strategies A and B, or changed
 * copies, and pass the same settings to both calls, since capital and dates enter both steps.
 * Expected texts are looked up by row number, and the combined grid uses the same rows as a single
 * strategy's. The last test takes RangeYears alone, the time span behind the annual return.
 */
#include "scorecard/evaluationresults.h"

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "scorecard_fixture.h"

using namespace scorecardtest;

// A buys one lot at 3500 and closes it at 3510, then sells two lots short at 3520 and closes them
// at 3530. After fees the closes bring 100 - 5 = 95 and -200 - 10 = -210.
TEST(EvaluationResults, OneStrategyFedWithTheRunsCapitalRangeAndDates) {
  const auto facts = Facts();
  const StrategyResult r = CalStrategyResult(StrategyA(), Settings(), facts);
  ASSERT_TRUE(r.hasResult);
  // Asserted rather than expected: the loop below indexes up to row 34 and would read past the end
  // of a shorter vector.
  ASSERT_EQ(r.gridTexts.size(), 35u);
  // gross 100 - 200, fees 2 + 3 + 4 + 6, capital 100000.
  const std::vector<std::pair<int, std::string>> rows = {
      {0, "A"}, {1, "rb2505"}, {2, "1 分钟"}, {3, "2025-03-03"}, {4, "2025-03-07"}, {5, "100000.00 RMB"},
      {6, "99885.00 RMB"}, {7, "-100.00 RMB"}, {8, "15.00 RMB"}, {9, "2 天"}, {10, "2 次"}, {11, "3 手"},
      {12, "21110.00 RMB"}, {21, "-57.50 /笔"}, {20, "-57.50 /天"}, {27, "0.21 %"},
      {28, "2025-03-03 10:00:00"}, {29, "2025-03-04 10:00:00"}, {30, "210.00 RMB"}, {31, "2 手"},
      {32, "7.04 %"}, {33, "100095.00 RMB"}, {34, "99885.00 RMB"}};
  for (const auto& [row, text] : rows) EXPECT_EQ(r.gridTexts[row], text) << "row " << row;
  // Drawdown 210 from the first close's 95: 210 / (100000 + 95) = 0.21 %.
  // Annual return over the 4 whole days from 03-03 to 03-07:
  // -115 / (100000 x 4 / 365).
  EXPECT_EQ(r.gridTexts[22], "-10.49 %");
  // Despite its name, strTimeZone holds the run's date range.
  EXPECT_EQ(r.record.strTimeZone, "2025-03-03 至 2025-03-07");
  EXPECT_EQ(r.record.strDynOrStatic, "K线");
  EXPECT_EQ(r.record.strStartTime, "2025-03-10 08:00:00");
  EXPECT_EQ(r.record.Texts().size(), 38u);
  EXPECT_EQ(r.tradeDays, 2);

  // netCurve is the running net profit with a point per close: 95, then 95 - 210 = -115. closePL
  // holds each close by itself.
  ASSERT_EQ(r.netCurve.size(), 2u);
  EXPECT_DOUBLE_EQ(r.netCurve[0].value, 95);
  EXPECT_DOUBLE_EQ(r.netCurve[1].value, -115);
  ASSERT_EQ(r.closePL.size(), 2u);
  EXPECT_DOUBLE_EQ(r.closePL[1].value, -210);

  // Trade rows oldest first; the profit cells belong to the closes.
  const auto trades = EvaluationTradeRows(r);
  ASSERT_EQ(trades.size(), 4u);
  const EvaluationTradeRow open = {"1", "rb2505", "买", "开", "3500", "1", "2.00", "", "", "2025-03-03 09:30:00"};
  // The points cell counts lots: (3520 - 3530) x 2 = -20, which at 10 yuan a point is -200. Both
  // cells are before fees, while closePL has -210 for this close.
  const EvaluationTradeRow shortClose = {"4", "rb2505", "买", "平", "3530", "2", "6.00", "-20", "-200",
                                         "2025-03-04 10:00:00"};
  EXPECT_EQ(trades[0], open);
  EXPECT_EQ(trades[3], shortClose);
  EXPECT_EQ(trades[2][2], "卖");
  EXPECT_EQ(trades[1][8], "100");
}

TEST(EvaluationResults, NoTradesNoFigures) {
  EvaluationStrategy s = StrategyA();
  s.trades.clear();
  EXPECT_FALSE(CalStrategyResult(s, Settings(), Facts()).hasResult);
}

TEST(EvaluationResults, CombinationSumsCurvesAtEqualSecondsInOnePoint) {
  const auto facts = Facts();
  const auto settings = Settings();
  // The idle copy stands between A and B on purpose. It is left out of the strategy count of 2 but
  // keeps its place in tradeDayCounts, so an index there still matches the one in results.
  EvaluationStrategy idle = StrategyA();
  idle.trades.clear();
  const std::vector<StrategyResult> results = {CalStrategyResult(StrategyA(), settings, facts),
                                               CalStrategyResult(idle, settings, facts),
                                               CalStrategyResult(StrategyB(), settings, facts)};
  const GroupResult g = Group_Evaluate(results, settings);
  ASSERT_TRUE(g.hasResult);
  EXPECT_EQ(g.strategies, 2);
  EXPECT_EQ(g.tradeDayCounts, (std::vector<int>{2, 0, 2}));
  // Both strategies trade on 03-04, which counts once: 3 days, not 2 + 2.
  EXPECT_EQ(g.tradeDays, 3);
  // Close profits 95 | -210 + 495 at one second | -95.
  ASSERT_EQ(g.curve.size(), 3u);
  EXPECT_DOUBLE_EQ(g.curve[0].value, 95);
  // The two closes of this second are summed before the point is made. Taken one by one, A's
  // first, the curve would dip to -115 and show a drawdown of 210 instead of 95.
  EXPECT_DOUBLE_EQ(g.curve[1].value, 380);
  EXPECT_DOUBLE_EQ(g.curve[2].value, 285);
  EXPECT_EQ(g.curve[1].time, Time_StringToTime("2025-03-04 10:00:00", 0));

  // Sums: finals 99885 + 100400, gross -100 + 410, fees 15 + 10, net 285,
  // capital 2 x 100000; annual 285 / (200000 x 4 / 365); drawdown 95 from
  // 380 over 200000 + 380 is 0.05 %, while the score divides by 0.01.
  const std::vector<std::pair<int, std::string>> rows = {
      {0, "组合结果"}, {1, ""}, {2, ""}, {3, "2025-03-03"}, {4, "2025-03-07"}, {5, "200000.00 RMB"},
      {6, "200285.00 RMB"}, {7, "310.00 RMB"}, {8, "25.00 RMB"}, {9, "3 天"}, {10, "4 次"}, {11, "5 手"},
      {12, "33251.00 RMB"}, {13, "2 笔"}, {14, "2 笔"}, {15, "50.00 %"}, {16, "600.00 RMB"},
      {17, "-290.00 RMB"}, {18, "2.07 : 1"}, {19, "1.00"}, {20, "95.00 /天"}, {21, "57.00 /笔"},
      {22, "13.00 %"}, {23, "0.14 %"}, {24, "100.14"}, {25, "500.00 RMB"}, {26, "-200.00 RMB"},
      {27, "0.05 %"}, {28, "2025-03-04 10:00:00"}, {29, "2025-03-05 10:00:00"}, {30, "95.00 RMB"},
      {31, "2 手"}, {32, "7.04 %"}, {33, "200590.00 RMB"}, {34, "200285.00 RMB"}};
  // Rows 16 and 17 are before fees: 100 + 500 and -200 - 90. Row 33 equals the strategies' own
  // peaks added, 100095 + 100495 = 200590, which lies above the combined curve's peak of 200380.
  ASSERT_EQ(g.texts.size(), 35u);
  for (const auto& [row, text] : rows) EXPECT_EQ(g.texts[row], text) << "row " << row;
}

TEST(EvaluationResults, CombinedDrawdownRatioCountsEveryStrategysCapital) {
  // Capital 1000: the combined curve 95, 380, 285 falls 95 from 380, over
  // 2 x 1000 + 380 (with one capital it would read 6.88 %).
  const auto facts = Facts();
  EvaluationSettings settings = Settings();
  // With so little capital the drawdown ratio exceeds 0.01, so the score divides by the ratio
  // itself. It uses the unrounded ratio: 1.1425 / (95 / 2380) gives 28.62, where the displayed
  // 3.99 % would give 28.63.
  settings.capital = 1000;
  const std::vector<StrategyResult> results = {CalStrategyResult(StrategyA(), settings, facts),
                                               CalStrategyResult(StrategyB(), settings, facts)};
  const GroupResult g = Group_Evaluate(results, settings);
  ASSERT_TRUE(g.hasResult);
  EXPECT_EQ(g.texts[27], "3.99 %");
  EXPECT_EQ(g.texts[5], "2000.00 RMB");
  // 净值 2285 / 2000 over the ratio.
  EXPECT_EQ(g.texts[24], Str_Format("%.2f", (2285.0 / 2000.0) / (95.0 / 2380.0)));
}

TEST(EvaluationResults, CombinationNeedsTwoStrategiesThatTraded) {
  const auto facts = Facts();
  const auto settings = Settings();
  EvaluationStrategy idle = StrategyB();
  idle.trades.clear();
  const std::vector<StrategyResult> results = {CalStrategyResult(StrategyA(), settings, facts),
                                               CalStrategyResult(idle, settings, facts)};
  const GroupResult g = Group_Evaluate(results, settings);
  EXPECT_FALSE(g.hasResult);
  // Without a result the texts and the curve stay empty, so hasResult has to be checked before a
  // row is indexed. The day counts are filled in all the same.
  EXPECT_TRUE(g.texts.empty());
  EXPECT_TRUE(g.curve.empty());
  EXPECT_EQ(g.tradeDayCounts, (std::vector<int>{2, 0}));
}

TEST(EvaluationResults, CombinationWithoutDecidedClosesShowsNoWinRate) {
  // Two strategies whose closes all come out at the open price.
  const auto settings = Settings();
  ContractFactsTable free;
  // This table charges no fees. With the 2 + 3 of Facts() each close at the open price would end 5
  // down and count as lost.
  free.Add("rb2505", {10, 0, 1, 0.1}, {});
  EvaluationStrategy flat = StrategyA();
  flat.trades = {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"), Fill(LONG_SELL, 3500, 1, "2025-03-03 10:00:00")};
  const std::vector<StrategyResult> results = {CalStrategyResult(flat, settings, free),
                                               CalStrategyResult(flat, settings, free)};
  const GroupResult g = Group_Evaluate(results, settings);
  ASSERT_TRUE(g.hasResult);
  // No close is won or lost, so there is nothing to divide by and the rate reads zero.
  // GroupEvaluator's Evaluate shows 1.00 % for the same case.
  EXPECT_EQ(g.texts[15], "0.00 %");
  EXPECT_EQ(g.texts[19], "1.00");
  // Both strategies close in the same second, which leaves one point.
  ASSERT_EQ(g.curve.size(), 1u);
}

TEST(EvaluationResults, PercentagesBelowOnePercentShowTheirValue) {
  // Capital 1000000, no fees, 10 yuan a point, margin 10 %: one lot bought
  // at 3500 and sold at `close`, over the 4 whole days from 03-03 to 03-07.
  EvaluationSettings settings = Settings();
  settings.capital = 1000000;
  ContractFactsTable free;
  free.Add("rb2505", {10, 0, 1, 0.1}, {});
  const struct {
    double close;
    const char* winRate;   // row 15
    const char* annual;    // row 22
    const char* total;     // row 23
    const char* drawdown;  // row 27
    const char* largest;   // row 32: margin 3500 / capital
    const char* peak;      // the record's highest result / capital
  } cases[] = {
      // +500: 0.05 % of the capital, 500 x 365 / (1000000 x 4) = 4.56 % a year.
      {3550, "100.00 %", "4.56 %", "0.05 %", "0.00 %", "0.35 %", "0.05 %"},
      // Closed at the open price: nothing won, lost or earned.
      {3500, "0.00 %", "0.00 %", "0.00 %", "0.00 %", "0.35 %", "0.00 %"},
  };
  for (const auto& c : cases) {
    EvaluationStrategy s = StrategyA();
    // Both fills fall on 03-03, yet the annual return is spread over the run's 4 days: 0.05 % x
    // 365 / 4 = 4.56 %. Over the one traded day it would be 18.25 %.
    s.trades = {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"), Fill(LONG_SELL, c.close, 1, "2025-03-03 10:00:00")};
    const StrategyResult r = CalStrategyResult(s, settings, free);
    ASSERT_TRUE(r.hasResult);
    EXPECT_EQ(r.gridTexts[15], c.winRate) << c.close;
    EXPECT_EQ(r.gridTexts[22], c.annual) << c.close;
    EXPECT_EQ(r.gridTexts[23], c.total) << c.close;
    EXPECT_EQ(r.gridTexts[27], c.drawdown) << c.close;
    EXPECT_EQ(r.gridTexts[32], c.largest) << c.close;
    EXPECT_EQ(r.record.strMaxProfit, c.peak) << c.close;
    EXPECT_EQ(r.record.strWinRate, c.winRate) << c.close;
    // No drawdown: the score is the net value over 0.01.
    const double netValue = (1000000 + (c.close - 3500) * 10) / 1000000.0;
    // The net value goes in unrounded: 1.0005 / 0.01 = 100.05 for the close at 3550, although two
    // decimals would show it as 1.00.
    EXPECT_EQ(r.gridTexts[24], Str_Format("%.2f", netValue / 0.01)) << c.close;
  }
}

TEST(EvaluationResults, TheYearsOfTheAnnualReturnAreWholeDaysBetweenTheDates) {
  const auto at = [](const char* date) { return Time_StringToTime(std::string(date) + " 00:00:00", 0); };
  const struct {
    const char* from;
    const char* to;
    // The end date itself is not counted, but a range of one date gives 1, as zero years would
    // leave the annual return dividing by zero.
    int days;
  } cases[] = {
      {"2025-03-03", "2025-03-03", 1},  // one date alone counts as one day
      {"2025-03-03", "2025-03-04", 1},
      {"2025-03-03", "2025-03-07", 4},
      {"2024-12-30", "2025-01-02", 3},  // across a new year
      {"2024-02-28", "2024-03-01", 2},  // a leap day
  };
  // The comparison is exact, so the expected value is computed in double and then narrowed to
  // float. The divisor stays 365 in a leap year too.
  for (const auto& c : cases)
    EXPECT_EQ(RangeYears(at(c.from), at(c.to)), static_cast<float>(c.days / 365.0)) << c.from << " " << c.to;
  // A part of a day does not count.
  EXPECT_EQ(RangeYears(at("2025-03-03"), at("2025-03-07") + 86399), static_cast<float>(4 / 365.0));
}
