// The strategy combination search: every combination of k out of the n
// evaluated strategies is scored as one account (the members' results added
// up, `Group_Evaluate`), and the best 1000 by composite score are listed,
// ranked. The combination window and `backtest --combine` drive it.
//
// Combinations are numbered 1.. in generation order (`Group_EnumCombinations`:
// larger greatest member first). A run below 1000 combinations works on one
// thread; from 1000 on the work is split evenly by count, and the search keeps
// its second worker for the rest of its life. Workers park between runs;
// cancelling or destroying the search ends and joins them. While a run works
// only numeric keys (number, score) are kept per combination; the list's 13
// texts are made for the best 1000 alone, ranked stably by score, so ties
// keep generation order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "scorecard/evaluationresults.h"

// Every k-member combination of the record numbers 1..m, members ascending,
// flat (k numbers per combination) in generation order.
std::vector<int> Group_EnumCombinations(int m, int k);

// Scores one combination: its 35 grid texts, row 1 "组合<number>".
class CombinationEvaluator {
 public:
  virtual ~CombinationEvaluator() = default;
  // `members`: record numbers (1-based) ascending; a number beyond the data
  // is skipped.
  virtual std::vector<std::string> Evaluate(std::span<const int> members, int number) const = 0;
};

// The evaluation's own results, combined by `Group_Evaluate`'s computation
// with every member counted (one that never traded adds its capital).
class GroupEvaluator : public CombinationEvaluator {
 public:
  GroupEvaluator(std::vector<StrategyResult> results, EvaluationSettings settings);
  std::vector<std::string> Evaluate(std::span<const int> members, int number) const override;
  // The whole combined result (curve and drawdown too) of the shown combination.
  GroupResult Combine(std::span<const int> members, int number) const;
  int Count() const { return static_cast<int>(m_results.size()); }
  // Record `number`'s results (1..Count()).
  const StrategyResult& Result(int number) const { return m_results.at(static_cast<std::size_t>(number - 1)); }

 private:
  std::vector<StrategyResult> m_results;
  EvaluationSettings m_settings;
};

// A combination list row: rank (or number), "组合<number>", capital, final
// equity, net value, annual return, total return, win rate, profit/loss
// ratio, drawdown ratio, score, commission, drawdown period.
using CombinationRow = std::array<std::string, 13>;
CombinationRow Group_ListRow(const std::vector<std::string>& gridTexts, int number);
// The combination number of a row (from its name), 0 when it has none.
int Group_RowNumber(const CombinationRow& row);

// The list's sort buttons: net value, annual return and score largest first,
// drawdown smallest first; values compared as displayed, ties keep their
// order; the rank texts are renewed.
enum class CombinationSort { NetValue, AnnualReturn, Drawdown, Score };
void Group_SortRows(std::vector<CombinationRow>& rows, CombinationSort key);

class CombinationSearch {
 public:
  static constexpr int kListLimit = 1000;
  static constexpr int kSplitFrom = 1000;

  // `maxWorkers`: the workers a large run uses (2 by default; at least 1).
  explicit CombinationSearch(const CombinationEvaluator& evaluator, int maxWorkers = 2);
  ~CombinationSearch();
  CombinationSearch(const CombinationSearch&) = delete;
  CombinationSearch& operator=(const CombinationSearch&) = delete;

  // Starts a run of the k-combinations of n strategies. False (nothing
  // changes) for k outside 2..n or while a run works.
  bool Start(int n, int k);
  // Waits until the run is finished and completes it: true with the ranked
  // rows, false when it was cancelled or there is none.
  bool Wait();
  // Ends the run and the workers (joined); the rows stay as they were.
  void Cancel();

  bool Running() const { return m_running; }
  // Combinations finished in the current run, and their total.
  int Done() const;
  int Total() const { return m_total; }
  int WorkerCount() const { return m_workerCount; }
  // The combinations each worker holds in the current or last run.
  std::vector<int> WorkSizes() const;
  const std::vector<int>& Combos() const { return m_combos; }
  int GroupSize() const { return m_k; }
  // The completed run's list: at most 1000 rows, ranked by score.
  std::vector<CombinationRow>& Rows() { return m_rows; }
  const std::vector<CombinationRow>& Rows() const { return m_rows; }
  // The members of combination `number` of the last run (empty when none).
  std::span<const int> Members(int number) const;

 private:
  struct Key {
    int number;
    double score;
  };
  struct Worker {
    std::thread thread;
    int begin = 0, end = 0;  // its share of m_combos, in combinations
    std::vector<Key> keys;
    std::atomic<int> done{0};
    std::uint64_t run = 0;  // the last run it finished
  };
  void SplitWork();
  void WorkerBody(int index);
  void StopWorkers();

  const CombinationEvaluator& m_evaluator;
  const int m_maxWorkers;
  int m_workerCount = 1;
  int m_k = 0;
  int m_total = 0;
  std::vector<int> m_combos;
  std::vector<CombinationRow> m_rows;
  std::vector<std::unique_ptr<Worker>> m_workers;  // m_maxWorkers of them
  bool m_running = false;

  std::mutex m_lock;
  std::condition_variable m_wake;      // workers: a new run or the end
  std::condition_variable m_finished;  // the caller: a worker finished
  std::uint64_t m_run = 0;
  int m_finishedWorkers = 0;
  bool m_stop = false;
  std::atomic<bool> m_cancel{false};
};
