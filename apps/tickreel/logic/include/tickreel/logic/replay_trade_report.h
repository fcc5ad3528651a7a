// The fund panel's trade report (交易报告): the replay's fills paired as they
// come, and the 26 texts of the report rows.
//
// Pairing: fills are taken oldest first, each once. A fill of kind 1 (sell
// to open) or 3 (buy to open) joins the queue of its kind and contract; a fill
// of kind 2 (buy to close) takes from the kind-1 queue of its contract, kind 4
// (sell to close) from the kind-3 queue, oldest first, every open recorded
// before it in fill order (the same second included). An open used up is
// removed and its commission counts then; one larger than what is left keeps
// the rest of its lots and its commission. Lots beyond the open ones earn
// nothing. A close's result is the price difference times the contract's
// money per point, turned round for a buy to close; its own commission counts
// at once. The commissions are the fills' own texts.
//
// Figures: the sums, counts, extremes and the best winning run are kept here
// as the pairing goes (framework/reports' EvaluationStats, the extremes and
// the run on the gross result); win rate, per day, the returns (years =
// whole days of the date range / 365, at least one day), the best run's ratio,
// the largest position's ratio and the largest drawdown (最大连续回测) are
// framework/reports' DeriveFigures over them, shown as they are. The report's
// own rules beside them: 均笔盈亏 is per lot, 盈亏比 is the profit money over
// the loss money ("1 : 1" when they are equal), 期间最大权益 / 最小权益 are the
// highest and lowest gross result.
//
// Window thread (one object per window); no errors: a text that is no number
// counts 0.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <deque>
#include <vector>

#include "reports/report_stats.h"
#include "tradeapi/records.h"

// What the report asks of a contract.
struct ReplayReportContracts {
  // The margin of `lots` at `price` (CFuturesInstrumentInfo::CalMargin).
  std::function<double(const std::string& code, double price, int lots)> margin;
  // A price difference in money: value x the contract's money per point
  // (Trade_CalValueByUnit).
  std::function<double(const std::string& code, double value)> valueByUnit;
};

// The labels of the 26 rows, each with its leading blank.
const std::vector<std::string>& ReplayTradeReportLabels();
constexpr int kReplayReportRows = 26;

class ReplayTradeReport {
 public:
  explicit ReplayTradeReport(ReplayReportContracts contracts);

  // A new replay: nothing paired, the capital of the run.
  void Reset(double capital);
  double Capital() const { return m_capital; }
  // The trading core's whole fill list, newest first: pairs the fills not
  // taken yet. A list that is not the one taken before with newer fills in
  // front (shorter, or its fill at the old front another) is paired anew from
  // its oldest fill.
  void Update(std::span<const TradeFillRecord> newestFirst);
  // Fills taken so far.
  std::size_t Taken() const { return m_taken; }

  // The 26 value texts in row order for the date range of the pickers
  // ("YYYY-MM-DD"); 26 empty texts before the first fill.
  std::vector<std::string> Texts(const std::string& firstDay, const std::string& lastDay) const;
  // The figures as the texts show them.
  const EvaluationStats& Stats() const { return m_figures.stats; }
  DerivedFigures Derived(const std::string& firstDay, const std::string& lastDay) const;

 private:
  struct OpenLots {
    double price;
    int lots;
    double commission;
  };
  struct Key {
    int kind;
    std::string code;
    bool operator==(const Key& o) const { return kind == o.kind && code == o.code; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return std::hash<std::string>()(k.code) * 31u + k.kind; }
  };
  void Take(const TradeFillRecord& fill);

  ReplayReportContracts m_contracts;
  double m_capital = 0;
  std::size_t m_taken = 0;
  // The newest fill taken, to know the list again.
  std::tuple<std::string, std::string, std::string, std::string, int, int> m_front;
  std::unordered_map<Key, std::deque<OpenLots>, KeyHash> m_open;
  std::unordered_set<std::string> m_days;
  double m_run = 0;      // the current winning run
  double m_runBase = 0;  // the gross result before it
  ReportFigures m_figures;  // stats and one CloseFigure per close
};
