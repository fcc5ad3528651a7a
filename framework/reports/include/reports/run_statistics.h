// The optimiser's run statistics: the figures of one parameter combination's
// trade list, its 35 report texts, its 12-text result row and the composite
// score (综合评分) by which the optimiser ranks its runs. The running figures
// (highest and lowest cumulative result, the curve, the drawdown) are taken
// before commissions, and the small-value clamps have a tolerance of 1e-5.
// The trade list is not changed: its `fee` stays the strategy's own figure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/preview_summary.h"
#include "reports/report_stats.h"

// The optimiser window's run context.
struct RunContext {
  int capital = 0;
  std::int64_t start = 0;  // the evaluated range
  std::int64_t end = 0;
  std::string strategyName;
  std::string contractCode;
  std::string periodText;  // for example "5 分钟"
};

struct RunStatistics {
  double finalEquity = 0;
  double netProfit = 0;   // money of the closes before commissions
  double commission = 0;
  int tradingDays = 0;
  int tradeCount = 0;  // opening trades
  int hands = 0;       // lots of the opening trades
  double turnover = 0;
  int wins = 0;
  int losses = 0;
  double winRate = 0;
  double grossProfit = 0;
  double grossLoss = 0;
  std::string profitLossRatioText;
  double perDayResult = 0;
  double perTradeResult = 0;
  double annualReturn = 0;
  double totalReturn = 0;
  double bestClose = 0;
  double worstClose = 0;
  double drawdownRatio = 0;
  double drawdownMoney = 0;
  std::int64_t drawdownStart = 0;
  std::int64_t drawdownEnd = 0;
  int maximumHands = 0;
  double maximumHandsRatio = 0;
  double highestCumulative = 0;
  double lowestCumulative = 0;
  double netValue = 0;
  double compositeScore = 0;  // netValue / drawdownRatio
};

struct RunStatisticsResult {
  RunStatistics stats;
  std::vector<std::string> report;  // RunReport: the 35 report texts
  std::vector<std::string> row;     // ResultRow: the 12 texts of the result grid
  std::vector<MoneyCurvePoint> curve;  // cumulative result before commissions after each close
  std::vector<double> runningPoints;   // per trade
};

// `sequence` is the result row's number ("%d").
RunStatisticsResult CalRunStatistics(const std::vector<TradeType>& trades, const std::string& paramText,
                                     const RunContext& context, const ContractFacts& facts, int sequence);
