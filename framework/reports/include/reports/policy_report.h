// The strategy report record: the terminal's strategy report and the
// evaluation program compute a back-test's summary as one record of an id and
// 38 texts (the columns of the evaluation database's table HisDataList) with
// the 35 texts of its display rows, the equity curve, the cumulative points
// and money beside every trade and the trade list rows. The figures are the
// report statistics (report_stats.h) on the running net result.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reports/preview_summary.h"
#include "reports/report_stats.h"

struct PolicyReportRecord {
  int id = 0;  // the database row when read from HisDataList; not set here
  std::string strFormulaName;
  std::string strCode;
  std::string strCycle;
  std::string strTimeZone;
  std::string strMaxProfit;  // highest running result / capital, percent
  std::string strDynOrStatic;
  std::string strStartTime;
  std::string strInitMoney;
  std::string strFinalMoney;
  std::string strGoodsPL;
  std::string strPoundage;
  std::string strTradeDayNum;
  std::string strTradeTimeNum;
  std::string strTradeHandNum;
  std::string strTotalTurnover;
  std::string strProfitPenNum;
  std::string strLossPenNum;
  std::string strWinRate;
  std::string strProfitMoney;
  std::string strLossMoney;
  std::string strPLRate;
  std::string strSharpeRatio;  // the net value (净值)
  std::string strDayPL;
  std::string strPenPL;
  std::string strYearYR;
  std::string strTotalYR;
  std::string strMaxSingleProfit;
  std::string strMaxSingleLoss;
  std::string strMaxSerBackprobe;
  std::string strMaxBackprobeMoney;
  std::string strMaxSpTS;
  std::string strMaxSpTE;
  std::string strMaxSerProfit;  // largest winning streak ratio, percent
  std::string strMaxPosHandNum;
  std::string strMaxPosRatio;
  std::string strMaxCapital;
  std::string strMinCapital;
  std::string strReserved1;  // the composite score (综合评分)

  // The 38 texts in record order.
  std::vector<std::string> Texts() const;
};

struct PolicyReportInput {
  int capital = 0;  // must be positive
  std::int64_t start = 0;  // the data stretch
  std::int64_t end = 0;
  std::string strategyName;
  int cycleValue = 0;
  int cycleUnit = 0;  // 1, 60, 3600 or 86400; any other gives an empty cycle text
  // The evaluation program's forms: capital "%.2f RMB", dates of the range as
  // "YYYY-MM-DD", its own cycle text and the three record texts that the
  // terminal leaves empty.
  bool evaluationProgram = false;
  std::string cycleText;  // used when not empty
  std::string periodText;   // strTimeZone: the evaluated period
  std::string dataMode;     // strDynOrStatic: "K线" or "Tick"
  std::string runStartTime;  // strStartTime
};

struct PolicyReportResult {
  PolicyReportRecord record;
  std::vector<std::string> values;  // the 35 display rows
  std::string startText;  // time texts of the stretch
  std::string endText;
  std::vector<MoneyCurvePoint> curve;  // running net result after each close
  std::vector<MoneyCurvePoint> closeResults;  // net result of each close
  std::vector<std::pair<double, double>> pairs;  // per trade: cumulative points, cumulative money
  int priceDecimals = 0;  // of the first trade's contract
  ReportFigures figures;
  DerivedFigures derived;
};

// Computes the report; false (nothing computed, trades untouched) for an empty
// trade list. Writes each trade's commission into its `fee`.
bool CalPolicyReport(std::vector<TradeType>& trades, const PolicyReportInput& input, const ContractFacts& facts,
                     PolicyReportResult& result);

// The trade list: ten texts per trade (序号, 合约, 买卖, 开平, 价格, 手数, 手续费,
// 盈亏点数, 盈亏金额, 成交时间), the latest trade first and numbered 1.
using PolicyTradeRow = std::array<std::string, 10>;
std::vector<PolicyTradeRow> BuildPolicyTradeRows(const std::vector<TradeType>& trades,
                                                 const PolicyReportResult& result);
