// The preview's summary: the report statistics read with the capital field,
// the running net result and the largest trade of any kind.
#include "reports/preview_summary.h"

// Computes the preview's figures, summary texts, money curve and per-trade running values from a
// list of trades, and names the summary's cells. The fees are applied before the ratios are
// derived, and the texts are made from both figures and ratios. EvaluationSummaryLabel needs no
// run; it only maps a cell to its caption.
EvaluationResult CalEvaluationResult(std::vector<TradeType>& trades, const EvaluationRunInfo& run,
                                     const ContractFacts& facts) {
  EvaluationResult result;
  if (trades.empty()) return result;
  result.figures = CalReportFigures(trades, facts);
  ApplyFees(trades, result.figures);
  FigureRules rules;
  rules.capital = run.capital;
  rules.largestOfAnyKind = true;
  rules.start = run.testStart;
  rules.end = run.testEnd;
  result.derived = DeriveFigures(result.figures, rules);
  ReportTextForm form;
  form.strategyName = run.strategyName;
  form.contractCode = run.contractCode;
  form.cycleText = CycleText(run.cycleCount, run.cycleUnit);
  form.dateTextType = 1;
  form.zeroTimeAsZero = true;
  result.summary = ReportTexts(result.figures, result.derived, rules, form);
  for (const CloseFigure& c : result.figures.closes) result.moneyCurve.push_back({c.runningNet, WholeSeconds(c.time)});
  // Two lists kept in step, one entry in each per trade row.
  result.rowPoints.reserve(trades.size());
  result.rowMoney.reserve(trades.size());
  for (const TradeRowFigure& r : result.figures.rows) {
    result.rowPoints.push_back(r.cumPoints);
    result.rowMoney.push_back(r.cumGross);
  }
  return result;
}

std::string EvaluationSummaryLabel(int row, int column) {
  static const char* const kLabels[kSummaryColumns][kSummaryRows] = {
      {"策略名称", "测试合约", "测试周期", "开始时间", "结束时间", "初始资金", "最终净值", "商品盈亏", "手续费"},
      {"交易天数", "交易次数", "交易手数", "总成交额", "盈利笔数", "亏损笔数", "胜率", "盈利金额", "亏损金额"},
      {"盈亏比", "净值", "均天盈亏", "均笔盈亏", "年收益率", "总收益率", "综合评分", "最大单笔盈利", "最大单笔亏损"},
      {"最大连续回撤", "最大回撤时起", "最大回撤时止", "最大回撤资金", "最大持仓手数", "最大持仓比例", "期间最大权益",
       "期间最小权益", ""}};
  // The table is stored by column, so the arguments swap places: row 1, column 2 gives
  // kLabels[2][1], 净值. Outside the grid the answer is an empty text.
  if (row < 0 || row >= kSummaryRows || column < 0 || column >= kSummaryColumns) return {};
  return kLabels[column][row];
}
