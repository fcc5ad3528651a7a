// The strategy combination search.
#include "scorecard/combinationsearch.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "foundation/text.h"

namespace {

// Lists every k-member choice out of n strategies, scores each on worker threads and keeps the
// best as display rows. Start enumerates the choices into one flat array, splits their numbers
// into ranges and wakes the workers; Wait merges their scores and evaluates the leaders again for
// their full texts. The lock guards the run counter, the finished count and the stop flag, while
// each worker fills only its own keys. A combination's number is its place in the flat array
// counted from 1, so the enumeration order must stay fixed: for 4 strategies taken 2 at a time it
// is {3,4}, {2,4}, {1,4}, {2,3}, {1,3}, {1,2}.
void Enumerate(int m, int k, std::vector<int>& arr, std::vector<int>& out) {
  const int size = arr[0];
  for (int i = m; i >= k; --i) {
    arr[static_cast<std::size_t>(k)] = i;
    if (k > 1) {
      Enumerate(i - 1, k - 1, arr, out);
    } else {
      // arr[size..1] read backwards: members ascending.
      for (int j = 1; j <= size; ++j) out.push_back(arr[static_cast<std::size_t>(j)]);
    }
  }
}

// The number at the start of a displayed text ("-12.34 %" gives -12.34).
double Shown(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

constexpr std::size_t kScoreText = 10;  // of a list row

void RenewRanks(std::vector<CombinationRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i][0] = Str_Format("%zu", i + 1);
}

}  // namespace

std::vector<int> Group_EnumCombinations(int m, int k) {
  std::vector<int> out;
  // Slot 0 of the 100 holds the group size, which leaves 99 for members.
  if (k < 1 || k > 99 || k > m) return out;
  std::vector<int> arr(100, 0);
  arr[0] = k;
  Enumerate(m, k, arr, out);
  return out;
}

GroupEvaluator::GroupEvaluator(std::vector<StrategyResult> results, EvaluationSettings settings)
    : m_results(std::move(results)), m_settings(std::move(settings)) {}

GroupResult GroupEvaluator::Combine(std::span<const int> members, int number) const {
  std::vector<const StrategyResult*> chosen;
  chosen.reserve(members.size());
  for (int r : members)
    if (r >= 1 && r <= Count()) chosen.push_back(&m_results[static_cast<std::size_t>(r - 1)]);
  return Group_EvaluateMembers(chosen, m_settings, Str_Format("组合%d", number));
}

std::vector<std::string> GroupEvaluator::Evaluate(std::span<const int> members, int number) const {
  return Combine(members, number).texts;
}

CombinationRow Group_ListRow(const std::vector<std::string>& texts, int number) {
  // Rows count from 1, so at(20) reads texts[19]; a text that is not there gives an empty cell.
  const auto at = [&](std::size_t row) { return row - 1 < texts.size() ? texts[row - 1] : std::string(); };
  return {Str_Format("%d", number), Str_Format("组合%d", number), at(6), at(7), at(20), at(23), at(24), at(16),
          at(19), at(28), at(25), at(9), at(29) + " 至 " + at(30)};
}

// The number comes from the name cell, since cell 0 turns into a rank after sorting and no longer
// identifies the combination. 0 means the name lacks the prefix.
int Group_RowNumber(const CombinationRow& row) {
  static const std::string prefix = "组合";
  if (row[1].compare(0, prefix.size(), prefix) != 0) return 0;
  return std::atoi(row[1].c_str() + prefix.size());
}

std::span<const int> CombinationSearch::Members(int number) const {
  if (number < 1 || number > m_total || m_k <= 0) return {};
  const std::size_t k = static_cast<std::size_t>(m_k);
  // A view into m_combos, so the next Start invalidates it. With k = 3, number 2 covers elements 3
  // to 5.
  return std::span<const int>(m_combos).subspan(static_cast<std::size_t>(number - 1) * k, k);
}

void Group_SortRows(std::vector<CombinationRow>& rows, CombinationSort key) {
  std::size_t column = kScoreText;
  bool largestFirst = true;
  switch (key) {
    case CombinationSort::NetValue: column = 4; break;
    case CombinationSort::AnnualReturn: column = 5; break;
    case CombinationSort::Drawdown: column = 9, largestFirst = false; break;
    case CombinationSort::Score: break;
  }
  // Compares the rounded numbers as displayed; rows that show the same value keep the order they
  // had before.
  std::stable_sort(rows.begin(), rows.end(), [&](const CombinationRow& a, const CombinationRow& b) {
    const double x = Shown(a[column]), y = Shown(b[column]);
    return largestFirst ? x > y : x < y;
  });
  RenewRanks(rows);
}

CombinationSearch::CombinationSearch(const CombinationEvaluator& evaluator, int maxWorkers)
    : m_evaluator(evaluator), m_maxWorkers(std::max(1, maxWorkers)) {
  for (int i = 0; i < m_maxWorkers; ++i) m_workers.push_back(std::make_unique<Worker>());
}

CombinationSearch::~CombinationSearch() { Cancel(); }

int CombinationSearch::Done() const {
  // Sums counters the workers are still raising, so during a run this is a progress figure that
  // may lag.
  int done = 0;
  for (int i = 0; i < m_workerCount; ++i) done += m_workers[static_cast<std::size_t>(i)]->done.load();
  return done;
}

std::vector<int> CombinationSearch::WorkSizes() const {
  std::vector<int> sizes;
  for (int i = 0; i < m_workerCount; ++i) {
    const Worker& w = *m_workers[static_cast<std::size_t>(i)];
    sizes.push_back(w.end - w.begin);
  }
  return sizes;
}

void CombinationSearch::SplitWork() {
  m_total = m_k > 0 ? static_cast<int>(m_combos.size()) / m_k : 0;
  if (m_total >= kSplitFrom) m_workerCount = m_maxWorkers;  // and so for the rest of the search's life
  // The division rounds down and the last worker takes the remainder: 10 combinations over 4
  // workers give 2, 2, 2 and 4.
  const int per = m_total / m_workerCount;
  for (int i = 0; i < m_maxWorkers; ++i) {
    Worker& w = *m_workers[static_cast<std::size_t>(i)];
    w.keys.clear();
    w.done = 0;
    w.begin = w.end = 0;
    if (i >= m_workerCount) continue;
    w.begin = i * per;
    w.end = i + 1 == m_workerCount ? m_total : (i + 1) * per;
  }
}

bool CombinationSearch::Start(int n, int k) {
  if (m_running || k < 2 || k > n) return false;
  m_k = k;
  m_combos = Group_EnumCombinations(n, k);
  m_rows.clear();
  m_cancel = false;
  {
    // Parked workers read the worker count while they wait.
    std::lock_guard guard(m_lock);
    SplitWork();
    // Raising the run number under the lock is what releases the workers, so m_k, m_combos and the
    // ranges must be set before it.
    ++m_run;
    m_finishedWorkers = 0;
  }
  for (int i = 0; i < m_workerCount; ++i) {
    Worker& w = *m_workers[static_cast<std::size_t>(i)];
    // Threads outlive a run and park in WorkerBody; one is created only on first use or after
    // StopWorkers joined it.
    if (!w.thread.joinable()) w.thread = std::thread(&CombinationSearch::WorkerBody, this, i);
  }
  m_running = true;
  m_wake.notify_all();
  return true;
}

void CombinationSearch::WorkerBody(int index) {
  Worker& w = *m_workers[static_cast<std::size_t>(index)];
  for (;;) {
    {
      std::unique_lock lock(m_lock);
      // Comparing run numbers, not a flag, lets each worker take a run exactly once, even if it
      // reaches the wait after the notification.
      m_wake.wait(lock, [&] { return m_stop || (m_run != w.run && index < m_workerCount); });
      if (m_stop) return;
      w.run = m_run;
    }
    const std::span<const int> all(m_combos);
    const std::size_t k = static_cast<std::size_t>(m_k);
    w.keys.reserve(static_cast<std::size_t>(w.end - w.begin));
    // The cancel flag is looked at between combinations, so one already being evaluated is
    // finished first.
    for (int c = w.begin; c < w.end && !m_cancel.load(std::memory_order_relaxed); ++c) {
      const auto texts = m_evaluator.Evaluate(all.subspan(static_cast<std::size_t>(c) * k, k), c + 1);
      // Only number and score are kept, not the texts, which holds memory down over many
      // combinations. Index 24 is the score text Group_ListRow shows as at(25).
      w.keys.push_back({c + 1, texts.size() > 24 ? Shown(texts[24]) : 0.0});
      w.done.fetch_add(1, std::memory_order_relaxed);
    }
    {
      std::lock_guard guard(m_lock);
      // Counted after a cancelled range too, or Wait and Cancel would block forever. The lock also
      // hands this worker's keys over to Wait.
      ++m_finishedWorkers;
    }
    m_finished.notify_all();
  }
}

bool CombinationSearch::Wait() {
  if (!m_running) return false;
  {
    std::unique_lock lock(m_lock);
    m_finished.wait(lock, [&] { return m_finishedWorkers >= m_workerCount; });
  }
  m_running = false;
  if (m_cancel) return false;
  // Worker 0's combinations come first: the merged keys are in generation order.
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(m_total));
  for (int i = 0; i < m_workerCount; ++i) {
    Worker& w = *m_workers[static_cast<std::size_t>(i)];
    keys.insert(keys.end(), w.keys.begin(), w.keys.end());
    // Swapping with an empty vector gives the memory back, which clear() would not. Done() reads 0
    // after a completed Wait because the counters are reset here.
    std::vector<Key>().swap(w.keys);
    w.done = 0;
  }
  // Equal scores stay in generation order, so the lower number wins a place at the list limit.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.score > b.score; });
  if (keys.size() > static_cast<std::size_t>(kListLimit)) keys.resize(static_cast<std::size_t>(kListLimit));
  const std::span<const int> all(m_combos);
  const std::size_t k = static_cast<std::size_t>(m_k);
  m_rows.reserve(keys.size());
  for (const Key& key : keys) {
    const auto members = all.subspan(static_cast<std::size_t>(key.number - 1) * k, k);
    m_rows.push_back(Group_ListRow(m_evaluator.Evaluate(members, key.number), key.number));
  }
  RenewRanks(m_rows);
  return true;
}

void CombinationSearch::Cancel() {
  m_cancel = true;
  // The workers finish their run before they are told to stop; the parked threads are then joined
  // even if no run was active.
  if (m_running) {
    std::unique_lock lock(m_lock);
    m_finished.wait(lock, [&] { return m_finishedWorkers >= m_workerCount; });
  }
  m_running = false;
  StopWorkers();
}

void CombinationSearch::StopWorkers() {
  {
    std::lock_guard guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  for (auto& w : m_workers) {
    if (w->thread.joinable()) w->thread.join();
    w->run = 0;
  }
  std::lock_guard guard(m_lock);
  // Lowered again after the joins, so that a later Start can create new threads that do not exit
  // at once.
  m_stop = false;
}
