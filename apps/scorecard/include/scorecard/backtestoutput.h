// What a back-test leaves behind: the 35-row table printed on the terminal
// and the files of the output folder (trades.csv, paired.csv, equity.csv,
// report.html, report.json). Every file is built whole in memory and renamed into place
// when written; the list of files is open to more producers (record files,
// report pages) that add their own entries before the write.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <json/value.h>

#include "formula/public.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "scorecard/combinationsearch.h"
#include "scorecard/evaluationresults.h"

struct BacktestStrategyOutput {
  EvaluationStrategy strategy;  // name as shown, contract, cycle, raw trades
  StrategyResult result;
  std::vector<TickValue> bars;  // the bars it ran over (may be empty)
  std::string modelName;        // the strategy's own name without parameters, its stored record's
};

struct BacktestOutput {
  EvaluationSettings settings;
  std::vector<BacktestStrategyOutput> strategies;
  GroupResult group;
  // A run that ended early (stopped, a data file that could not be read) is
  // marked in the table, every file and the report.
  bool complete = true;
  std::string endNote;  // why it ended early
};

// Computes every strategy's results and the combination.
void CalBacktestResults(BacktestOutput& output, const ContractFacts& facts);

// One point of a money curve with its drawdown from the running peak (the
// first point is the first peak, as the drawdown figures walk it).
struct EquityRow {
  std::int64_t time = 0;
  double cumulativeNet = 0;
  double equity = 0;
  double drawdown = 0;
};
std::vector<EquityRow> EquityRows(const std::vector<MoneyCurvePoint>& curve, double capital);

// The 35 rows with a column per strategy and "组合结果" when two or more traded,
// aligned for a terminal; an unfinished run says so on its first line.
std::string FormatGridTable(const BacktestOutput& output);

// The report record's closed trades of one strategy: one per close and
// opening lot, booked from 10,000,000 as the editor's report does.
std::vector<ClosedTrade> PairedTrades(const BacktestStrategyOutput& strategy, const EvaluationSettings& settings,
                                      const ContractFacts& facts);

// The files' texts. A run that ended early carries "未完成: why" on the first
// line of each CSV file.
// trades.csv: the trade list, oldest first, profit cells on closes only.
std::string TradesCsv(const BacktestOutput& output);
// paired.csv: PairedTrades of every strategy.
std::string PairedCsv(const BacktestOutput& output, const ContractFacts& facts);
// equity.csv: per close the cumulative net, the equity and the drawdown from
// the running peak, whose deepest point is 最大回撤资金.
std::string EquityCsv(const BacktestOutput& output);
// report.html: one file, no script, nothing loaded: the table, SVG equity and
// drawdown charts with the deepest point marked (the combination's curve
// when there is one, else the first strategy's), the closed trades, the
// probability table, then each strategy's report pages (交易汇总, 交易分析,
// 阶段总结, 平仓分析, 资产变化) as captioned tables: nested keys flatten to
// "a · b" rows, lists of objects get their own table, keys in jsoncpp's byte
// order. Below 交易汇总 a note tells its 最大资产回撤值 (the deepest run of
// losing closes before fees) from the results' 最大回撤资金 (the net curve's
// deepest fall from a peak): two measures, far apart on one run.
std::string ReportHtml(const BacktestOutput& output, const ContractFacts& facts);

// The report pages, in the order the report shows them.
const std::vector<std::string>& ReportPageNames();
// Every page of every strategy with results, the whole asset detail
// included: {strategy name: {page name: page}}; a strategy name that repeats
// gets " #2", " #3", ...
Json::Value ReportPages(const BacktestOutput& output, const ContractFacts& facts);
// report.json: {"完成", "说明" when unfinished, "策略": ReportPages}.
std::string ReportJson(const BacktestOutput& output, const ContractFacts& facts);

// Text for CSV and HTML.
std::string CsvField(const std::string& text);
std::string HtmlEscape(const std::string& text);

// The combination list of a finished search as CSV (rank, name, the members'
// names, then the list's other columns), and one combination's 35 rows, one
// "title  value" line each.
std::string CombinationsCsv(const BacktestOutput& output, const CombinationSearch& search);
// "A + B": the names of a combination's members.
std::string CombinationMemberNames(const BacktestOutput& output, std::span<const int> members);
std::string FormatCombination(const std::vector<std::string>& texts);
// Rows of texts in columns aligned for a terminal (wide characters take two
// places), two blanks apart, no blanks at a line's end.
std::string FormatAlignedTable(const std::vector<std::vector<std::string>>& rows);

struct OutputFile {
  std::string name;     // a plain file name inside the output folder
  std::string content;
};
// The list of files; later producers append to it before WriteOutputFiles.
std::vector<OutputFile> BacktestFiles(const BacktestOutput& output, const ContractFacts& facts);
// Writes each file whole (temporary file, then rename). False with `error`
// naming the file that failed; files written before it stay whole.
bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& error);
// Makes the output folder (and its parents) and tries a file in it, before a
// run whose results would otherwise be lost at the end: empty when files can
// be written there, else the reason.
std::string PrepareOutputFolder(const std::string& folder);
