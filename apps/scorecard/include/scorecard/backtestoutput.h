// What a back-test leaves behind: the 35-row table printed on the terminal
// and the files of the output folder (trades.csv, paired.csv, equity.csv,
// report.html, report.json). Every file goes through a temporary file that is
// renamed into place once whole: the five as they are made
// (WriteBacktestFiles), or from texts made in memory (BacktestFiles,
// WriteOutputFiles), whose list is open to more producers (record files,
// report pages) that add their own entries before the write.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "formula/public.h"
#include "platform/fileio.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "scorecard/combinationsearch.h"
#include "scorecard/evaluationresults.h"

// The bars a strategy ran over, read-only: a list of its own, or a stretch
// of a series another owner shares (the runner's K-line store), kept alive
// by `keep` and read in place, so a million bars are never copied. Copies
// share the bars. Any thread (nothing in it changes once made).
class BarList {
 public:
  BarList() = default;
  // A list of its own.
  BarList(std::vector<TickValue> bars);  // NOLINT: a list of bars is a bar list
  // `bars` inside a series `keep` holds (null: the caller keeps them alive
  // for as long as the list is read).
  BarList(std::shared_ptr<const void> keep, std::span<const TickValue> bars) : m_keep(std::move(keep)), m_bars(bars) {}
  operator std::span<const TickValue>() const { return m_bars; }  // NOLINT: read as a span
  std::span<const TickValue> span() const { return m_bars; }
  bool empty() const { return m_bars.empty(); }
  std::size_t size() const { return m_bars.size(); }
  const TickValue* begin() const { return m_bars.data(); }
  const TickValue* end() const { return m_bars.data() + m_bars.size(); }
  const TickValue& operator[](std::size_t i) const { return m_bars[i]; }
  const TickValue& front() const { return m_bars.front(); }
  const TickValue& back() const { return m_bars.back(); }

 private:
  std::shared_ptr<const void> m_keep;
  std::span<const TickValue> m_bars;
};

// The times and closes of a strategy's bars in columns of their own (a
// million bars are 16 MB here against 120 MB of bars), made beside the run
// once (MakeBarColumns): what the chart reads of every bar. `of` and
// `count` name the bars they were made of; `ascending` says every bar's
// time is at or before the next one's. Any thread (nothing changes once made).
struct BarColumns {
  const TickValue* of = nullptr;
  std::size_t count = 0;
  std::vector<double> times;  // tradeTime
  std::vector<double> closes;
  bool ascending = false;
  // Whether these are the columns of `bars` (the same memory).
  bool Of(std::span<const TickValue> bars) const { return bars.data() == of && bars.size() == count; }
};
// The columns of `bars`. Any thread; no errors.
std::shared_ptr<const BarColumns> MakeBarColumns(std::span<const TickValue> bars);

struct BacktestStrategyOutput {
  EvaluationStrategy strategy;  // name as shown, contract, cycle, raw trades
  StrategyResult result;
  BarList bars;                 // the bars it ran over (may be empty)
  std::string modelName;        // the strategy's own name without parameters, its stored record's
  // The strategy's equity marked to each of `bars` (CalBacktestResults):
  // capital + the net of its closes so far + its open lots at the bar's close.
  std::vector<double> markedEquity{};
  // The bars' columns when they were made beside the run (null: none); read
  // only where they are those of `bars` (BarColumns::Of).
  std::shared_ptr<const BarColumns> columns{};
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

// Computes every strategy's results, its equity marked to every bar (unless
// `markToBars` is false: the chart then marks it, BuildEquityChart with
// facts) and the combination.
void CalBacktestResults(BacktestOutput& output, const ContractFacts& facts, bool markToBars = true);

// One strategy's equity at the close of every bar: capital + the running net
// of its closes (the net curve's figure, fees of a lot counted at its close)
// + the floating result of its open lots (first in, first out, `pointMoney`
// a price point). Trades at or before a bar's time are booked before it is
// marked. A bar costs one multiply-add. Any thread; no errors (an empty
// result gives the capital at every bar).
void MarkEquityToBars(const StrategyResult& result, std::span<const TickValue> bars, double capital,
                      double pointMoney, std::vector<double>& equity);
// The same over the bars' columns (the same values as over the bars).
void MarkEquityToBars(const StrategyResult& result, const BarColumns& bars, double capital, double pointMoney,
                      std::vector<double>& equity);

// The equity chart of report.html on a trading-time axis: one slot per bar
// time of any strategy (sessions side by side, nights and weekends take no
// room), a curve per strategy with results and "组合结果" when there is a
// combination; the drawdown pane is the net curve's fall from its running
// peak at the closes of the combination (else the first strategy), the
// measure of 最大回撤资金, held from close to close, so its deepest point is
// that figure; the marked curve's own deepest fall (the capital its first
// peak) is named beside it.
struct EquityChartCurve {
  std::string name;
  std::vector<double> values;  // one per slot
};
struct EquityChart {
  std::vector<std::int64_t> times;  // the slots' bar times, ascending
  std::vector<EquityChartCurve> curves;
  std::vector<double> drawdown;  // per slot, 0 or positive: at the closes
  std::size_t deepest = 0;       // the slot of the largest drawdown
  double markedDrawdown = 0;     // the main marked curve's deepest fall
  // Slots where a session starts (the first slot and every slot more than
  // two hours after the one before it): the day labels.
  std::vector<std::size_t> sessionStarts;
};
// With `facts`, a strategy with bars whose equity is not marked to them yet
// is marked here (MarkEquityToBars), into the chart alone.
EquityChart BuildEquityChart(const BacktestOutput& output, const ContractFacts* facts = nullptr);
// report.html's chart section ("" without points), drawn from every slot of
// BuildEquityChart's curves. Any thread.
std::string EquityChartSection(const BacktestOutput& output, const ContractFacts& facts);
// The same section of a lone strategy (the only one with results) whose
// equity the chart marks over its bars' columns in time order (more bars than
// the chart's pixel columns can show, its closes' times in order, its bars'
// times rising): drawn in one pass over the columns in parts side by side,
// without a curve of every bar; null for any other output. Any thread.
std::optional<std::string> LoneEquityChartSection(const BacktestOutput& output, const ContractFacts& facts);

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
// opening lot, booked on the run's capital; a lot still open at the end
// follows, `held`, with its result at the last bar's close; every trade's
// best and worst close filled from its position's excursions.
// The header and the booking of a strategy's report record in a back-test:
// its name and the run's period, on the run's capital with the lots still
// held valued.
ReportHeader BacktestReportHeader(const std::string& name, const EvaluationSettings& settings);
ReportBooking BacktestReportBooking(const EvaluationSettings& settings);

std::vector<ClosedTrade> PairedTrades(const BacktestStrategyOutput& strategy, const EvaluationSettings& settings,
                                      const ContractFacts& facts);

// The files' texts. A run that ended early carries "未完成: why" on the first
// line of each CSV file. A strategy with results whose name one before it
// took goes under "name #2", "name #3", ... in every file (as in
// ReportPages), so the rows of one strategy run on two cycles stay apart.
// trades.csv: the trade list, oldest first, profit cells on closes only.
std::string TradesCsv(const BacktestOutput& output);
// paired.csv: PairedTrades of every strategy.
std::string PairedCsv(const BacktestOutput& output, const ContractFacts& facts);
// The head line of each of the two files (below "未完成: why" of a run that
// ended early), and one row of each as the file writes it, "\n" ended.
std::string TradesCsvHead();
std::string PairedCsvHead();
void AppendTradesCsvRow(std::string& out, std::string_view strategy, const EvaluationTradeRow& row);
// The same row of trade `index` of the list (EvaluationTradeRowOf's cells),
// written without a row of texts first.
void AppendTradesCsvRow(std::string& out, std::string_view strategy, std::size_t index, const TradeType& trade,
                        const StrategyResult::TradeProfit* profit, int decimals, ReportTimeText& times);
void AppendPairedCsvRow(std::string& out, std::string_view strategy, const ClosedTrade& trade, ReportTimeText& times);
// equity.csv: per close the cumulative net, the equity and the drawdown from
// the running peak, whose deepest point is 最大回撤资金.
std::string EquityCsv(const BacktestOutput& output);
// Its head line (below "未完成: why" of a run that ended early), and the rows
// of one curve of the strategy `name` on `capital` as the file writes them,
// a part at a time, in order: each point's drawdown is from the running peak
// of the curve's points before it (the first is the first peak), those
// written elsewhere counted with Skip. One thread at a time.
std::string EquityCsvHead();
class EquityCsvRows {
 public:
  EquityCsvRows(std::string name, double capital) : m_name(std::move(name)), m_capital(capital) {}
  void Skip(double value) { Peak(value); }
  void Append(std::string& out, const MoneyCurvePoint& point);

 private:
  void Peak(double value) {
    if (m_first || value > m_peak) m_peak = value;
    m_first = false;
  }
  std::string m_name;
  double m_capital = 0;
  double m_peak = 0;
  bool m_first = true;
  ReportTimeText m_times;
};
// report.html: one file, no script, nothing loaded: the table, the SVG
// equity chart (BuildEquityChart, every curve in the legend) and the
// drawdown below it with the deepest point marked, the closed trades (the
// first and the last 500 when there are more, saying how many are left out
// and that paired.csv holds them all) with each trade's 最大浮盈 and 最大浮亏,
// the probability table, then each strategy's report pages (交易汇总, 交易分析,
// 阶段总结, 平仓分析, 资产变化) as captioned tables: nested keys flatten to
// "a · b" rows, lists of objects get their own table, keys in the order the
// pages write them. Where the pages and the results define a figure two
// ways, one line beside it names both: 交易汇总's 净利润 (closed lots, fees
// shared by lots) beside the results' net (all fills' fees), its
// 最大资产回撤值 (the deepest run of losing closes before fees) beside
// 最大回撤资金 (the net curve's deepest fall from a peak), and the marked
// equity's deepest fall beside 最大回撤资金 (closes only). Money has two
// decimals.
std::string ReportHtml(const BacktestOutput& output, const ContractFacts& facts);

// The report pages, in the order the report shows them.
const std::vector<std::string>& ReportPageNames();
// Every page of every strategy with results, the whole asset detail
// included: {strategy name: {page name: page}}; a strategy name that repeats
// gets " #2", " #3", ...
Json::Value ReportPages(const BacktestOutput& output, const ContractFacts& facts);
// report.json: {"完成", "说明" when unfinished, "策略": ReportPages}. The
// per-trade arrays are written as they are made (no document of them).
std::string ReportJson(const BacktestOutput& output, const ContractFacts& facts);

// How many trades report.html lists at its head and at its tail.
constexpr std::size_t kReportTradesShown = 500;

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
// The run is booked once on the calling thread, then the five files are made
// side by side (on threads of their own, which only read `output` and the
// booking), and the call returns when all are made.
std::vector<OutputFile> BacktestFiles(const BacktestOutput& output, const ContractFacts& facts);
// The five files of BacktestFiles, the same bytes, made as it makes them and
// written into `folder` as they are made: each through a temporary file
// that is renamed into place once whole (report.json in its parts, each
// written as soon as it and those before it are made), so a file is whole
// or absent, never part of one. Returns when all are done; false with
// `error` naming the first file (in BacktestFiles' order) that failed, the
// others whole. Main thread or any one thread.
// A strategy's report record booked beside the run (BookingStream) with the
// pages the files show of it below the per-trade ones (交易汇总 and 阶段总结,
// made as the files make them, and the three pages' texts as report.json
// holds them), so all may be made before the files start.
struct EarlyRecord {
  ReportRecord record;
  Json::Value smallPages;
  std::string analysisJson, summaryJson, periodJson;
};
// The record with its pages made (side by side). Any thread.
EarlyRecord MakeEarlyRecord(ReportRecord record);
// `early` gives, by a strategy's index in the output, its early record when
// it has one (called on the calling thread); the others are booked here.
using EarlyBooking = std::function<std::optional<EarlyRecord>(std::size_t index, const BacktestStrategyOutput& s)>;
// trades.csv and paired.csv begun while the run went (BookingStream): each
// file's temporary file (plat::AtomicFileWriter) holding its head line and
// the rows of the first `tradeRows` trades and the first `pairedRows` closed
// trades of one strategy, named `name`, its prices with `priceDecimals`.
struct StreamedRows {
  std::unique_ptr<plat::AtomicFileWriter> trades, paired;
  std::string name;
  int priceDecimals = 0;
  std::size_t tradeRows = 0;
  std::size_t pairedRows = 0;
  // equity.csv's temporary file with its head line and the rows of the
  // strategy's first `equityRows` closes (EquityCsvRows).
  std::unique_ptr<plat::AtomicFileWriter> equity;
  std::size_t equityRows = 0;
  // report.json's entries of its two per-trade lists of those closed trades
  // (AppendClosingEntries, AppendFillRowEntries): the first list's, and the
  // second's in parts, in order, `fillRows` rows in all.
  std::string closingList;
  std::vector<std::string> fillParts;
  std::size_t fillRows = 0;
};
// report.json's entries of its two per-trade lists as the file writes them,
// each on a line of its own ("\n" before a list's first, ",\n" before every
// other), appended to `out`: 平仓分析's of `trades`, the first of them the
// list's entry `index`; 资产变化明细's fill rows of the closed trades [from,
// end) of `trades`, after `rowsBefore` rows of those before (returns how
// many). A closed trade's entries never change with the trades after it.
// Any thread.
void AppendClosingEntries(std::string& out, std::span<const ClosedTrade> trades, std::size_t index);
std::size_t AppendFillRowEntries(std::string& out, std::span<const ClosedTrade> trades, std::size_t from,
                                 std::size_t rowsBefore);
// `streamed`, when it holds the rows of the output's first strategy, is
// taken where the files are what the run ended with: a run that ended
// complete, that strategy with results under that name and price decimals,
// its record from `early` (the one the rows were booked in); the files then
// write the rest of their rows after them. Otherwise its temporary files are
// thrown away and the two files made whole, as without it: the same bytes
// either way.
bool WriteBacktestFiles(const std::string& folder, const BacktestOutput& output, const ContractFacts& facts,
                        std::string& error, const EarlyBooking& early = {}, StreamedRows streamed = {});
// The same, the streamed rows asked of `takeStreamed` (which may wait for the
// booking beside the run to end) once the parts of the files that need none
// (the chart, the probability analysis) have begun. With `made`, the memory
// the files were made from (the booked records, the streamed lists) goes
// there instead of being freed here: a program about to end leaves it to the
// system (tens of megabytes of a long run's records take milliseconds to free).
// With `computed`, the output's results (CalBacktestResults) are computed on
// another thread while the files begin, and `computed` is ready once they
// are: until then only the output's runs are read (each strategy's fills,
// bars and columns, the settings, whether the run ended complete), so the
// booked records' pages, paired.csv and report.json are made beside the
// results; the same bytes either way.
bool WriteBacktestFiles(const std::string& folder, const BacktestOutput& output, const ContractFacts& facts,
                        std::string& error, const EarlyBooking& early,
                        const std::function<StreamedRows()>& takeStreamed, std::shared_ptr<const void>* made = nullptr,
                        const std::shared_future<void>* computed = nullptr);
// Writes each file whole (temporary file, then rename), the files side by
// side on threads of their own; returns when all are done. False with `error`
// naming the first file of the list that failed; the others stay whole.
bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& error);
// Makes the output folder (and its parents) and tries a file in it, before a
// run whose results would otherwise be lost at the end: empty when files can
// be written there, else the reason.
std::string PrepareOutputFolder(const std::string& folder);
