// The evaluation program's results, without any window: what every
// strategy's runner collected, turned into its result record (38 texts), the
// 35 grid texts, the trade rows with their point and money profit, the net
// curve and the close profits; and the combined result of several strategies
// (`Group_Evaluate`), which the results view and the combination search both
// call. The figures themselves are the report statistics of the back-test
// figures library (reports/, CalPolicyReport in the evaluation program's
// form): fed here with the evaluation's capital, its date range (years =
// whole days between its first and last dates, at least 1, / 365: Monday to
// Friday is 4 days) and the strategy's own distinct trade dates.
//
// Percentages show their value (a return of 0.3 % reads 0.30 %, no drawdown
// 0.00 %); only 综合评分 divides by the drawdown ratio raised to 0.01.
// 交易手数 counts opening lots, as the report figures do.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formula/public.h"
#include "reports/contract_facts.h"
#include "reports/policy_report.h"

// What one run was started with (the evaluation window's last started run).
struct EvaluationSettings {
  int capital = 0;            // whole yuan, positive
  std::int64_t start = 0;     // the evaluated range (seconds since 1970)
  std::int64_t end = 0;
  bool kLine = true;          // K-line data, else tick data
  std::string runStartTime;   // "YYYY-MM-DD hh:mm:ss" of the start
};

// One listed strategy as the run leaves it.
struct EvaluationStrategy {
  std::string name;        // the strategy (formula) name, or its display name
  std::string code;        // contract code
  int cycleCount = 1;
  int cycleUnit = 60;      // seconds: 1, 60, 3600 or 86400
  std::vector<TradeType> trades;  // the runner's trade records in time order
};

struct StrategyResult {
  bool hasResult = false;  // false for a strategy without trades
  PolicyReportRecord record;          // the 38 texts
  std::vector<std::string> gridTexts;  // the 35 grid values
  std::vector<TradeType> trades;       // with their commissions
  // One entry per trade: the points x lots and the money of a closing trade;
  // an opening trade has none (`hasProfit` false).
  struct TradeProfit {
    bool hasProfit = false;
    double points = 0;
    double money = 0;
  };
  std::vector<TradeProfit> profits;
  std::vector<MoneyCurvePoint> netCurve;  // cumulative net profit per close
  std::vector<MoneyCurvePoint> closePL;   // each close's net profit
  ReportFigures figures;
  DerivedFigures derived;
  int tradeDays = 0;
  // The distinct days of the trades (day starts, ascending), for combining.
  std::vector<std::int64_t> dayStarts;
  int priceDecimals = 0;
};

// The period text of the strategy list: "YYYY-MM-DD 至 YYYY-MM-DD".
std::string EvaluationPeriodText(const EvaluationSettings& settings);
// "1 分钟", "30 秒", "1 日": a cycle as the result rows show it.
std::string EvaluationCycleText(int count, int unitSeconds);

// One strategy's results; an empty result (hasResult false) without trades.
StrategyResult CalStrategyResult(const EvaluationStrategy& strategy, const EvaluationSettings& settings,
                                 const ContractFacts& facts);

// The combined result of the given strategies that traded (two or more): the
// one computation behind "组合结果" and the combination search. Close profits
// merged in time order, closes of one second summed into one point, sums and
// extremes of the strategies, the drawdown with the capital times the number
// of strategies.
struct GroupResult {
  bool hasResult = false;  // at least two strategies with results
  std::vector<std::string> texts;       // the 35 grid values, row 0 "组合结果"
  std::vector<MoneyCurvePoint> curve;   // combined cumulative net profit
  DrawdownFigure drawdown;
  int strategies = 0;  // k, the number combined
  // Distinct trade dates of each given strategy, in the order given (0 for a
  // strategy without results), and over all of them.
  std::vector<int> tradeDayCounts;
  int tradeDays = 0;
};
GroupResult Group_Evaluate(std::span<const StrategyResult* const> results, const EvaluationSettings& settings);
// The combined 胜率: winners / (winners + losers); 0 when no close was won or
// lost (a combination that closed nothing shows 0.00 %, not a full rate).
double CombinedWinRate(int wins, int losses);
GroupResult Group_Evaluate(const std::vector<StrategyResult>& results, const EvaluationSettings& settings);
// The same computation for a combination of the search: every given strategy
// is a member (k = the number given, the drawdown on k x capital) and one
// without trades adds its capital to the final equity; row 1 is `name`. The list's win rate is raised to
// 1.00 % when below it, also when no close was won or lost, where
// `Group_Evaluate` shows 0.00 %.
GroupResult Group_EvaluateMembers(std::span<const StrategyResult* const> members, const EvaluationSettings& settings,
                                  const std::string& name);

// The trade list of one strategy, oldest first: 序号, 合约, 买卖, 开平, 价格, 手数,
// 手续费, 盈亏点数, 盈亏金额, 成交时间; the profit cells of an opening trade are empty.
using EvaluationTradeRow = std::array<std::string, 10>;
std::vector<EvaluationTradeRow> EvaluationTradeRows(const StrategyResult& result);
// The rows of the trades [from, to) alone (numbered as in the whole list).
// Any thread.
std::vector<EvaluationTradeRow> EvaluationTradeRows(const StrategyResult& result, std::size_t from, std::size_t to);
// One row of the list: the trade at `index` (from 0) with its commission,
// the figures of its close when it closes (`profit`; null: none), prices
// with `decimals`. Any thread (`times` the calling thread's).
EvaluationTradeRow EvaluationTradeRowOf(std::size_t index, const TradeType& trade,
                                        const StrategyResult::TradeProfit* profit, int decimals,
                                        ReportTimeText& times);
const std::array<const char*, 10>& EvaluationTradeHeaders();
