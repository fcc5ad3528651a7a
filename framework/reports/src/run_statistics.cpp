// The optimiser's view of the report statistics.
#include "reports/run_statistics.h"

#include "foundation/text.h"

// Turns a run's trades into the flat statistics, texts and curves of one result. CalReportFigures
// books the trades first; DeriveFigures then works out ratios and drawdown from those figures
// under the context's capital and period, and ReportTexts formats both, so each step needs the one
// before. The numeric fields are copied straight from the two sets of figures, while the table row
// is picked from the finished texts.
RunStatisticsResult CalRunStatistics(const std::vector<TradeType>& trades, const std::string& paramText,
                                     const RunContext& context, const ContractFacts& facts, int sequence) {
  RunStatisticsResult result;
  const ReportFigures figures = CalReportFigures(trades, facts);
  FigureRules rules;
  rules.capital = context.capital;
  rules.tolerance = 1e-5;
  rules.beforeFees = true;
  rules.start = context.start;
  rules.end = context.end;
  // Returns and drawdowns as they are, as every report shows them (-0.02 %
  // is not -1.00 %); the score still divides by the drawdown ratio raised to
  // 0.01, so the ranking is the same.
  const DerivedFigures d = DeriveFigures(figures, rules);
  const EvaluationStats& s = figures.stats;

  RunStatistics& r = result.stats;
  r.finalEquity = d.finalEquity;
  // The closing results before fees, in step with beforeFees above; the fees stand beside them in
  // commission.
  r.netProfit = s.grossProfit;
  r.commission = s.totalFee;
  r.tradingDays = s.tradeDays;
  r.tradeCount = s.openCount;
  r.hands = s.openLots;
  r.turnover = s.turnover;
  r.wins = s.winCount;
  r.losses = s.lossCount;
  r.winRate = d.winRate;
  // The sum of the winning closes, not the field of the same name in s, which went into netProfit.
  r.grossProfit = s.winSum;
  r.grossLoss = s.lossSum;
  r.profitLossRatioText = d.profitLossRatio;
  r.perDayResult = d.perDay;
  r.perTradeResult = d.perTrade;
  r.annualReturn = d.annualReturn;
  r.totalReturn = d.totalReturn;
  r.bestClose = s.maxWin;
  r.worstClose = s.maxLoss;
  r.drawdownRatio = d.drawdown.ratio;
  r.drawdownMoney = d.drawdown.money;
  r.drawdownStart = d.drawdown.start;
  r.drawdownEnd = d.drawdown.end;
  r.maximumHands = d.maxLots;
  r.maximumHandsRatio = d.maxLotsRatio;
  r.highestCumulative = d.highest;
  r.lowestCumulative = d.lowest;
  r.netValue = d.netRatio;
  r.compositeScore = d.score;

  ReportTextForm form;
  form.strategyName = context.strategyName;
  form.contractCode = context.contractCode;
  form.cycleText = context.periodText;
  form.capitalAsMoney = true;
  form.dateTextType = 1;
  result.report = ReportTexts(figures, d, rules, form);
  const std::vector<std::string>& t = result.report;
  // Cells are picked by position, so this line depends on the order in which ReportTexts lays out
  // its texts and needs at least 30 of them.
  result.row = {Str_Format("%d", sequence), paramText, t[24], t[6], t[19], t[22], t[23], t[15], t[18], t[27], t[8],
                t[28] + "-" + t[29]};

  for (const CloseFigure& c : figures.closes) result.curve.push_back({c.cumGross, WholeSeconds(c.time)});
  result.runningPoints.reserve(trades.size());
  for (const TradeRowFigure& row : figures.rows) result.runningPoints.push_back(row.cumPoints);
  return result;
}
