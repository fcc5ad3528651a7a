// The optimiser's result step: every finished evaluation of a run becomes its
// statistics and its 12-text result row (the run statistics of the report
// figures); at the end the rows are ranked by score. The run-control window
// and the `optimise` command both use it.
//
// Ranking: complete rows before partial ones (a run cut short or failed),
// then the composite score as shown (two decimals) from high to low, then the
// parameter values in ascending order, so equal scores keep one order however
// the results arrived. Rows are renumbered from 1 in that order.
//
// The composite score is the net value divided by the drawdown ratio, and
// the ratio is never below 1 %, so a run without a drawdown (one closing
// trade, or only winning ones) scores 100 x its net value: one losing trade
// (net value 0.95, score 95) outranks a good run with a real drawdown (net
// value 1.3, drawdown 10 %, score 13). Kept as it stands; read the score
// together with the trade count and the drawdown.
//
// Add may be called from several threads at once (the engine's result hook
// runs on the runners' threads); the statistics are computed outside the lock.
// A result without trades adds no row; it is counted as a no-trade result.
// The trades of the best `keepTrades` rows so far are kept, so a row among
// them can be shown again in full (Report) without holding every run's trades;
// they are copied outside the lock, so a row's Report may fail for the moment
// between its Add's two steps (until Add returns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "paramtuner/engine.h"
#include "reports/contract_facts.h"
#include "reports/run_statistics.h"

namespace Paramtuner {

// The result grid's column headers, in order.
extern const char* const kResultColumns[12];

struct ResultRow {
  std::vector<std::string> texts;  // 12, in the result grid's column order
  bool partial = false;
  std::string note;  // why it is partial
  double score = 0;  // the score as shown
  int tradeCount = 0;  // opening trades
  std::vector<long long> values;  // the parameter values of texts[1]
};

class ResultStep {
 public:
  explicit ResultStep(const ContractFacts& facts, std::size_t keepTrades = 1000);

  // A new run: rows, counts and kept trades emptied; results of other runs are ignored.
  void Reset(const RunContext& context, std::uint64_t run);
  void Add(const OptimizeResult& result);

  std::size_t RowCount() const;
  std::size_t NoTradeCount() const;
  // Rows plus no-trade results: every result taken.
  std::size_t Handled() const;
  // The rows ranked and renumbered; `keep` 0: all.
  std::vector<ResultRow> Ranked(std::size_t keep = 0) const;
  // The full statistics of a row whose trades are kept (and the trades, when
  // `trades` is given); false otherwise.
  bool Report(const std::string& paramText, RunStatisticsResult& out, std::vector<TradeType>* trades = nullptr) const;
  const RunContext& Context() const { return m_context; }

  // Whether row a ranks before row b.
  static bool RanksBefore(const ResultRow& a, const ResultRow& b);
  // The numbers of a parameter text ("5,20,3").
  static std::vector<long long> ParamValues(const std::string& text);

 private:
  struct ByRank {
    const std::vector<ResultRow>* rows;
    bool operator()(std::size_t a, std::size_t b) const { return RanksBefore((*rows)[a], (*rows)[b]); }
  };

  const ContractFacts& m_facts;
  std::size_t m_keepTrades;
  RunContext m_context;
  std::uint64_t m_run = 0;
  std::uint64_t m_generation = 0;  // one more at every Reset
  mutable std::mutex m_lock;
  std::vector<ResultRow> m_rows;
  // Beside m_rows: each row's rank keys, so a ranking reads no row but its ties and the kept ones.
  struct RankKey {
    bool partial;
    double score;
    long long first;  // the first parameter value
  };
  std::vector<RankKey> m_rankKeys;
  std::size_t m_noTrade = 0;
  // Places row `index` (just added) among the rows whose trades are kept,
  // the worst of them dropped when it is better; false when it is not among
  // them. Under m_lock.
  bool TakeKeptPlace(std::size_t index);

  // Rows whose trades are kept, best first, and their trades by row number
  // (a row's trades arrive a moment after its place: they are copied outside
  // the lock).
  std::vector<std::size_t> m_kept;
  std::map<std::size_t, std::vector<TradeType>> m_keptTrades;
};

}  // namespace Paramtuner
