// The editor preview's evaluation summary: after a quick evaluation the trade
// list becomes the 35 values of the 9 x 4 summary table (tab "评测概览"), the
// money curve (running net result after every close) and the cumulative
// points and money shown beside every trade row. The commission of every
// trade is written into the kept list, which the report record and the
// probability analysis read afterwards: until then a trade's `fee` holds the
// bar index the strategy host put there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_stats.h"

// The settings of the run.
struct EvaluationRunInfo {
  long long capital = 0;  // the capital field; the run refuses 0 and below
  std::int64_t testStart = 0;
  std::int64_t testEnd = 0;
  std::string strategyName;
  std::string contractCode;
  int cycleCount = 0;
  int cycleUnit = 0;  // 1, 60, 3600 or 86400 seconds
};

struct MoneyCurvePoint {
  double value = 0;
  std::int64_t time = 0;  // whole seconds
};

// The 35 values column by column: entries 0-8 the first value column, 9-17
// the second, 18-26 the third, 27-34 the fourth (the last cell stays empty).
using EvaluationSummary = std::vector<std::string>;

struct EvaluationResult {
  EvaluationSummary summary;  // empty after a run without trades
  std::vector<MoneyCurvePoint> moneyCurve;
  std::vector<double> rowPoints;  // one per trade
  std::vector<double> rowMoney;
  ReportFigures figures;
  DerivedFigures derived;
};

// The whole computation of a finished run. With an empty trade list the
// result is empty and the list stays as it is; otherwise every trade's `fee`
// holds its commission afterwards.
EvaluationResult CalEvaluationResult(std::vector<TradeType>& trades, const EvaluationRunInfo& run,
                                     const ContractFacts& facts);

// The summary table's label of a row (0-8) and pair column (0-3); empty for
// the last cell.
std::string EvaluationSummaryLabel(int row, int column);
constexpr int kSummaryRows = 9;
constexpr int kSummaryColumns = 4;
