// The evaluation report: an evaluation's fills booked into a simulated futures
// account that starts from 10,000,000 whatever capital the preview was given
// (the back-test books on its own capital: ReportBooking).
// Every closing fill is paired first in, first out with the opening lots of
// its side, each (fill, lot) pair becoming one closed trade; cash, margin,
// open positions and their floating result are kept fill by fill and bar by
// bar as equity and floating curves. The report pages and the report tables
// are computed from this record only.
//
// Fees are shared out by lots: a closed trade carries the closed lots' share
// of its lot's opening fee (closed lots / lots at open) and of the closing
// fill's fee (closed lots / the fill's lots), so the net results of the closed
// trades add up to the closed result less the fees of the closed lots. A lot
// still open at the end is shown as a trade of its own contract at the last
// bar's close (at its open price when there are no bars), marked `held`:
// with result 0 as the editor's report books it, or, when the booking asks
// for it (the back-test's), with the result it would have at that close, the
// running figures going on from the closed trades before it.
//
// The fills are the preview's kept trade list, whose `fee` holds the
// commission the summary wrote (preview_summary.h): run the summary first.
// The summary and this record book the same trades differently on purpose:
// the summary starts from the capital field and uses the unrounded money per
// price point, this record starts from 10,000,000 and uses that money
// truncated to a whole number (ReportContractMap).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "marketdata/instrumentconfig.h"
#include "reports/contract_facts.h"
#include "reports/report_stats.h"

#include <json/value.h>

namespace plat {
class JsonTextWriter;
}

constexpr double kReportInitialCapital = 10000000.0;

// How a run is booked: the editor's report starts from 10,000,000 and shows
// lots still open with result 0; the back-test books on its own capital and
// values those lots at the last bar's close.
struct ReportBooking {
  double capital = kReportInitialCapital;
  bool valueHeldLots = false;
};

// Name, period text, account text, end-time text.
struct ReportHeader {
  std::string name;
  std::string period;
  std::string account;
  std::string endTime;

  bool operator==(const ReportHeader&) const = default;
};

// One opening fill not yet closed completely.
struct OpenLot {
  std::string code;
  double price = 0;
  double fee = 0;  // the whole fee of the opening fill
  int lotsLeft = 0;
  int lotsAtOpen = 0;
  std::int64_t openTime = 0;
  double margin = 0;  // margin of all its lots at open
  double netValueBefore = 0;  // the account's net value just before the open
};

struct PositionEntry {
  std::string code;
  std::int64_t openTime = 0;
  double averagePrice = 0;
  double price = 0;  // kept equal to the average price
  int direction = 0;  // 3 long, 1 short
  int lots = 0;
  double margin = 0;
  double markPrice = 0;
  double multiplier = 0;
  double marginRate = 0;  // the contract's long margin rate, for short entries too
  double floating = 0;
  std::int64_t bestTime = 0;
  double bestResult = 0;
  double bestPrice = 0;
  std::int64_t worstTime = 0;
  double worstResult = 0;
  double worstPrice = 0;
};

struct ClosedTrade {
  std::string name;
  std::string contract;
  std::string side;  // "平多" or "平空"
  std::int64_t closeTime = 0;
  std::int64_t openTime = 0;
  double netValueAtOpen = 0;
  double openPrice = 0;
  double openFee = 0;   // the closed lots' share of the opening fee
  double margin = 0;    // the closed lots' share of the lot's margin
  double closePrice = 0;
  double closeFee = 0;  // the closed lots' share of the closing fill's fee
  double netValueAfterClose = 0;
  double points = 0;  // price gain x lots
  double runningPoints = 0;
  double result = 0;  // points x multiplier
  double runningResult = 0;
  double netResult = 0;  // result - openFee - closeFee
  double runningNetResult = 0;
  int lots = 0;
  double returnRate = 0;  // netResult / netValueAtOpen
  double runningReturnRate = 0;  // runningNetResult / initial capital
  std::int64_t bestCloseTime = 0;  // filled by the report pages
  double bestClosePrice = 0;
  std::int64_t worstCloseTime = 0;
  double worstClosePrice = 0;
  // A lot still open at the end, shown at the last bar's close ("持仓"):
  // no close happened, and the statistics of closed trades leave it out when
  // it carries a result.
  bool held = false;
};

struct EquityPoint {
  std::int64_t time = 0;
  double netValue = 0;
  double balance = 0;
};

struct FloatPoint {
  std::int64_t time = 0;
  double floating = 0;
};

// The floating curve's points of one local month that come one after another:
// the month (year, month) and their best and worst floating result, both
// starting from 0 (a month's figure is the best of its runs, in any order).
struct FloatMonth {
  std::pair<int, int> month;
  double best = 0;
  double worst = 0;
};

struct ReportRecord {
  ReportHeader header;
  std::vector<EquityPoint> equityCurve;
  std::vector<ClosedTrade> closedTrades;
  std::vector<PositionEntry> positions;  // aggregated: one per contract and direction
  std::vector<PositionEntry> openEntries;  // one per opening fill
  std::vector<OpenLot> longLots;
  std::vector<OpenLot> shortLots;
  std::vector<FloatPoint> floatingCurve;
  // FloatMonths of floatingCurve, made as the curve grew (a record booked
  // beside its run); empty when not made: the pages make them from the curve.
  std::vector<FloatMonth> floatMonths;
  std::vector<PositionEntry> finishedEntries;
  double closedResult = 0;
  double netValue = 1000000.0;
  double balance = 1000000.0;
  double points = 0;
  double fees = 0;
  int closedLots = 0;
  double runningNetResult = 0;
  double runningReturnRate = 0;
  double initialCapital = 1000000.0;
  double floating = 0;
  bool heldValued = false;  // held lots carry their result at the last close
};

// One row of the excursion table: a closed trade with the times and prices
// of its position's best and worst floating result (0 when no position entry
// of its open time was found).
struct ExcursionRow {
  std::string number;
  std::string side;  // "多头" or "空头"
  std::string contract;
  std::int64_t openTime = 0;
  std::int64_t closeTime = 0;
  double openPrice = 0;
  double closePrice = 0;
  std::int64_t bestCloseTime = 0;
  double bestClosePrice = 0;
  std::int64_t worstCloseTime = 0;
  double worstClosePrice = 0;
  int lots = 0;
};

// One side of a closed trade in the asset detail: the opening row carries the
// running figures of the trade before it on the same page, the closing row the
// trade's own.
struct FillRow {
  std::string name;
  std::string contract;
  std::string direction;  // "买" or "卖"
  std::string kind;       // "开" or "平"
  std::int64_t time = 0;
  double price = 0;
  double fee = 0;
  double margin = 0;
  double netValue = 0;
  double available = 0;
  double points = 0;
  double runningPoints = 0;
  double result = 0;
  double runningResult = 0;
  double runningReturnRate = 0;
  int lots = 0;
};

// Where the fields of one list entry of a page go: into a JSON object (the
// pages) or straight into a file (the back-test's report.json), in the
// order the page writes them. A key is one of the page's fixed names: a
// text that stays as it is for as long as the program runs (a sink may
// know it again by its address).
class PageFieldSink {
 public:
  virtual ~PageFieldSink() = default;
  virtual void Text(const char* key, std::string_view value) = 0;
  virtual void Number(const char* key, double value) = 0;
  virtual void Int(const char* key, long long value) = 0;
};

// The fields into a JSON object, as the pages keep them.
class JsonFieldSink : public PageFieldSink {
 public:
  explicit JsonFieldSink(Json::Value& object) : m_object(object) {}
  void Text(const char* key, std::string_view value) override;
  void Number(const char* key, double value) override;
  void Int(const char* key, long long value) override;

 private:
  Json::Value& m_object;
};

// A run of consecutive winning or losing trades in the trade analysis.
struct StreakRecord {
  int lots = 0;
  int trades = 0;
  double average = 0;  // the run's result per lot
  double next = 0;     // result per lot of the first opposite trade after it
};

// The contract map of a report: multiplier = money per price point truncated
// to a whole number, both margin rates = the contract's margin rate.
std::map<std::string, InstrumentConfigInfo> ReportContractMap(const std::string& code, const ContractFacts& facts);

class EvaluationReport {
 public:
  // The process's report object.
  static EvaluationReport& Instance();

  // Book a whole evaluation; `bars` may be empty. A code the map does not
  // hold is booked with multiplier 0 and margin rates 0.
  void Run(const ReportHeader& header, std::span<const TickValue> bars, const std::vector<TradeType>& fills,
           const std::map<std::string, InstrumentConfigInfo>& contracts, const ReportBooking& booking = {});
  // The same booking in steps, as the fills of a run come: BeginRun, then
  // BookFills with the fills so far (each call a longer list that starts
  // with the last one's), then EndRun with them all. The record is Run's
  // over the last list, bit for bit, however the steps cut it. A fill is
  // booked once the one after it is known (its bars reach to that one's
  // time); EndRun books the last, the bars after it and the lots still
  // held. `bars` (all of the run's) and `contracts` are read until EndRun
  // returns: the caller keeps them alive. `expectedFills` only sizes the
  // lists. One thread at a time; no errors (steps after EndRun do nothing).
  void BeginRun(const ReportHeader& header, std::span<const TickValue> bars,
                const std::map<std::string, InstrumentConfigInfo>& contracts, const ReportBooking& booking = {},
                std::size_t expectedFills = 0);
  // A map made for the call would be gone before the booking reads it.
  void BeginRun(const ReportHeader& header, std::span<const TickValue> bars,
                std::map<std::string, InstrumentConfigInfo>&& contracts, const ReportBooking& booking = {},
                std::size_t expectedFills = 0) = delete;
  void BookFills(std::span<const TradeType> fills);
  void EndRun(std::span<const TradeType> fills);
  // A copy of the kept record.
  void GetReportRecord(ReportRecord& destination) const { destination = m_record; }
  const ReportRecord& Record() const { return m_record; }
  // The kept record moved out (the object keeps an empty one); no copy.
  ReportRecord TakeRecord() { return std::exchange(m_record, ReportRecord{}); }
  // A record booked elsewhere (beside the run: BookingStream) kept as Run
  // would have left it; no copy.
  void KeepRecord(ReportRecord record) {
    m_record = std::move(record);
    m_walk = Walk{};
    m_walk.ended = true;
  }

  // The report pages (report_pages.cpp), each a JSON object computed from a
  // record alone. Amounts are texts with 2 decimals, counts integers; every
  // quotient over 0 is 0 (never NaN). The pages by name: "交易汇总" (rows for
  // all, long and short trades), "交易分析" (averages, extremes, winning and
  // losing runs), "阶段总结" (by year, by calendar month averaged over its
  // years, and by year and month, the keys sorted as texts), "平仓分析" and
  // "资产变化" (a summary and the paged fill rows, two per trade).
  static bool BuildSummaryPage(const ReportRecord& record, Json::Value& page);
  static bool BuildAnalysisPage(const ReportRecord& record, Json::Value& page);
  // The 交易分析 page in two parts: "交易分析" and "盈亏分析" as a small
  // object (`totals`), and the winning and losing runs of "连续盈亏分析" as
  // they are, so a long run's tens of thousands of runs need no JSON tree.
  struct AnalysisParts {
    Json::Value totals;
    std::vector<StreakRecord> wins, losses;
  };
  static AnalysisParts AnalysisPageParts(const ReportRecord& record);
  // The 交易分析 page (BuildAnalysisPage's object) written straight as text,
  // the bytes jsoncpp's compact writer gives for it. Any thread; no errors.
  static void WriteAnalysisPage(const ReportRecord& record, plat::JsonTextWriter& out);
  // A run's fields as the page names them, in the page's order (lots,
  // trades, average, next): a winning run's or a losing run's names.
  static const std::array<const char*, 4>& StreakKeys(bool wins);
  static double SharpeRatio(const std::vector<double>& values);
  static bool BuildPeriodPage(const ReportRecord& record, Json::Value& page);
  // The three lists of 阶段总结; `months` (FloatMonths of the record's
  // floating curve, or of its parts in order), when given, saves each list
  // its own walk of the curve: a point a bar.
  static bool BuildYearlySummary(const ReportRecord& record, Json::Value& list,
                                 const std::vector<FloatMonth>* months = nullptr);
  static bool BuildMonthlyAverages(const ReportRecord& record, Json::Value& list,
                                   const std::vector<FloatMonth>* months = nullptr);
  static bool BuildMonthlySummary(const ReportRecord& record, Json::Value& list,
                                  const std::vector<FloatMonth>* months = nullptr);
  // The runs of points of one local month, in the points' order; `out` is
  // appended to. Any thread; no errors.
  static void FloatMonths(std::span<const FloatPoint> points, std::vector<FloatMonth>& out);
  // "2023-7": the year and the month without a leading zero, in local time.
  static std::string MonthKey(std::int64_t t);
  // Two rows per trade (one for a lot still held: FillRowsOf); page size 0
  // gives every row. A page past the end or a negative size or index gives
  // no rows.
  static bool BuildFillRows(std::span<const ClosedTrade> trades, std::vector<FillRow>& rows, int pageSize,
                            int pageIndex);
  // The same rows handed to `visit` one by one without a list of them (the
  // row is valid during the call). Any thread; no errors.
  static void VisitFillRows(std::span<const ClosedTrade> trades, int pageSize, int pageIndex,
                            const std::function<void(const FillRow&)>& visit);
  // The fill rows BuildFillRows makes of a trade: its opening, and its close
  // unless the lot is still held.
  static std::size_t FillRowsOf(const ClosedTrade& t) { return t.closePrice != 0 ? 2 : 1; }
  // The trade table of the result pane: 21 headers, one row per closed
  // trade numbered from 1; a held lot's side reads "持仓多" or "持仓空" and its
  // close columns the last bar's time and price. Window thread (any thread
  // on a record of its own); no errors.
  void FillTradeTable(std::vector<std::string>& header, std::vector<std::vector<std::string>>& rows) const;
  static void FillTradeTable(const ReportRecord& record, std::vector<std::string>& header,
                             std::vector<std::vector<std::string>>& rows);
  // Fills every closed trade's best and worst close time and price from the
  // first finished position entry of its open time (0 when there is none),
  // and gives the 12 headers and one row per trade. The entries sorted by
  // open time once (no sort when they come in order), a halving search a
  // trade. No errors.
  static void BuildExcursionRows(ReportRecord& record, std::vector<std::string>& header,
                                 std::vector<ExcursionRow>& rows);
  // The first part of BuildExcursionRows alone: every closed trade's best and
  // worst close time and price filled, no rows made. No errors.
  static void FillBestWorstCloses(ReportRecord& record);
  // The same for `trades` (copies of some of a record's), from the record's
  // finished `entries`.
  static void FillBestWorstCloses(std::span<const PositionEntry> entries, std::span<ClosedTrade> trades);
  // The excursion table as texts: close, best and worst columns empty when
  // their time is 0. Fills the kept record's best and worst fields.
  void FillExcursionTable(std::vector<std::string>& header, std::vector<std::vector<std::string>>& rows);
  // The keys of a page object in the order its page writes them (the JSON
  // value keeps them sorted as bytes); an object no page writes keeps the
  // byte order. Any thread; no errors.
  static std::vector<std::string> PageKeyOrder(const Json::Value& object);
  // One entry of 平仓分析's list and of 资产变化明细, as the pages write them;
  // `times` formats the times (one per thread). No errors.
  static void ClosingAnalysisItem(const ClosedTrade& trade, ReportTimeText& times, PageFieldSink& sink);
  static void AssetDetailItem(const FillRow& row, ReportTimeText& times, PageFieldSink& sink);
  // 平仓分析's "平仓总结" and 资产变化's "资产概要" (an array of one object).
  static void BuildClosingSummary(const ReportRecord& record, Json::Value& summary);
  static void BuildAssetSummary(const ReportRecord& record, Json::Value& list);
  static bool BuildClosingAnalysisPage(const ReportRecord& record, Json::Value& page);
  static bool BuildAssetPage(const ReportRecord& record, Json::Value& page, int& pageCount, int pageSize,
                             int pageIndex);
  // One page by its name under that name; "交易记录" leaves the value as it
  // is, an unknown name gives an empty object, a logged line and false.
  static bool GetPage(const ReportRecord& record, Json::Value& value, const std::string& pageName, int& pageCount,
                      int pageSize, int pageIndex);

 private:
  void ProcessFill(const ReportHeader& header, const TradeType& fill,
                   const std::map<std::string, InstrumentConfigInfo>& contracts);
  void MarkToBar(const TickValue& bar);
  void MergePosition(const PositionEntry& entry);
  void RebuildPositions(const std::string& code, int direction);
  void ReduceOpenEntries(const std::string& code, int direction, int lots, double markPrice);
  void UpdateBestWorst(std::int64_t t, double price);
  void UpdateFloating(std::int64_t t);

  ReportRecord m_record;
  // Where a booking in steps stands (BeginRun, BookFills, EndRun).
  struct Walk {
    ReportHeader header;
    std::span<const TickValue> bars;
    const std::map<std::string, InstrumentConfigInfo>* contracts = nullptr;
    ReportBooking booking;
    std::size_t expectedFills = 0;
    bool started = false;   // the first fill seen: the record's lists are sized
    bool ended = false;     // EndRun done
    std::size_t nextFill = 0;  // the first fill not booked yet
    std::size_t bar = 0;       // the first bar not walked yet
  };
  Walk m_walk;
};
