// The optimiser's result step.
#include "paramtuner/resultstep.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/text.h"

namespace Paramtuner {

const char* const kResultColumns[12] = {" 序号", "优化参数", " 综合评分", " 最终净值", " 净值", "年收益率",
                                        "总收益率", "胜率", "盈亏比", "最大回撤", "手续费", "回撤时间"};

ResultStep::ResultStep(const ContractFacts& facts, std::size_t keepTrades) : m_facts(facts), m_keepTrades(keepTrades) {}

void ResultStep::Reset(const RunContext& context, std::uint64_t run) {
  std::lock_guard guard(m_lock);
  m_context = context;
  m_run = run;
  ++m_generation;
  m_rows.clear();
  m_rankKeys.clear();
  m_noTrade = 0;
  m_kept.clear();
  m_keptTrades.clear();
}

std::vector<long long> ResultStep::ParamValues(const std::string& text) {
  std::vector<long long> values;
  const char* at = text.c_str();
  while (*at != '\0') {
    char* end = nullptr;
    values.push_back(std::strtoll(at, &end, 10));
    if (end == at) break;
    at = *end == ',' ? end + 1 : end;
  }
  return values;
}

bool ResultStep::RanksBefore(const ResultRow& a, const ResultRow& b) {
  if (a.partial != b.partial) return !a.partial;
  if (a.score != b.score) return a.score > b.score;
  if (a.values != b.values) return a.values < b.values;
  return a.texts[1] < b.texts[1];
}

void ResultStep::Add(const OptimizeResult& result) {
  {
    std::lock_guard guard(m_lock);
    if (result.run != m_run) return;
    if (result.trades.empty()) {
      ++m_noTrade;
      return;
    }
  }
  RunContext context;
  {
    std::lock_guard guard(m_lock);
    context = m_context;
  }
  const RunStatisticsResult stats = CalRunStatistics(result.trades, result.paramText, context, m_facts, 0);
  ResultRow row;
  row.texts = stats.row;
  row.partial = result.partial;
  row.note = result.note;
  row.score = std::strtod(stats.row[2].c_str(), nullptr);
  row.tradeCount = stats.stats.tradeCount;
  row.values = ParamValues(result.paramText);

  std::size_t index = 0;
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(m_lock);
    if (result.run != m_run) return;
    row.texts[0] = Str_Format("%d", static_cast<int>(m_rows.size()) + 1);
    index = m_rows.size();
    m_rankKeys.push_back({row.partial, row.score, row.values.empty() ? LLONG_MIN : row.values[0]});
    m_rows.push_back(std::move(row));
    if (!TakeKeptPlace(index)) return;
    generation = m_generation;
  }
  // The copy outside the lock: the other runners' rows do not wait for it.
  std::vector<TradeType> trades = result.trades;
  std::lock_guard guard(m_lock);
  // Still among the best (and the same run): a better row may have pushed it out meanwhile.
  if (generation == m_generation && std::find(m_kept.begin(), m_kept.end(), index) != m_kept.end())
    m_keptTrades[index] = std::move(trades);
}

bool ResultStep::TakeKeptPlace(std::size_t index) {
  if (m_keepTrades == 0) return false;
  const auto at = std::upper_bound(m_kept.begin(), m_kept.end(), index, ByRank{&m_rows});
  if (m_kept.size() == m_keepTrades && at == m_kept.end()) return false;
  m_kept.insert(at, index);
  if (m_kept.size() > m_keepTrades) {
    m_keptTrades.erase(m_kept.back());
    m_kept.pop_back();
  }
  return true;
}

std::size_t ResultStep::RowCount() const {
  std::lock_guard guard(m_lock);
  return m_rows.size();
}

std::size_t ResultStep::NoTradeCount() const {
  std::lock_guard guard(m_lock);
  return m_noTrade;
}

std::size_t ResultStep::Handled() const {
  std::lock_guard guard(m_lock);
  return m_rows.size() + m_noTrade;
}

std::vector<ResultRow> ResultStep::Ranked(std::size_t keep) const {
  // The places are ranked on the rows' kept keys; only the kept rows are copied.
  std::vector<ResultRow> rows;
  {
    std::lock_guard guard(m_lock);
    const std::size_t n = keep == 0 ? m_rows.size() : std::min(keep, m_rows.size());
    // Complete rows first, each part ranked on compact keys (the score, high
    // first); equal scores by the parameter values.
    struct Key {
      double score;
      std::uint32_t index;
    };
    const auto before = [this](const Key& a, const Key& b) {
      if (a.score != b.score) return a.score > b.score;
      const long long fa = m_rankKeys[a.index].first, fb = m_rankKeys[b.index].first;
      if (fa != fb) return fa < fb;
      return RanksBefore(m_rows[a.index], m_rows[b.index]);
    };
    // The best n of each part in a bounded heap whose top is the worst kept:
    // one pass over the keys, no list of them all.
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::vector<Key> heap;
    heap.reserve(n);
    // The best rows whose trades are kept are ranked already, as they came
    // (by the same rule): no pass over all the keys.
    if (keep != 0 && keep <= m_keepTrades)
      order.assign(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_kept.size())));
    for (const bool partialPart : {false, true}) {
      const std::size_t room = n - order.size();
      if (room == 0) break;
      heap.clear();
      for (std::size_t i = 0; i < m_rankKeys.size(); ++i) {
        if (m_rankKeys[i].partial != partialPart) continue;
        const Key key{m_rankKeys[i].score, static_cast<std::uint32_t>(i)};
        if (heap.size() < room) {
          heap.push_back(key);
          std::push_heap(heap.begin(), heap.end(), before);
        } else if (before(key, heap.front())) {
          std::pop_heap(heap.begin(), heap.end(), before);
          heap.back() = key;
          std::push_heap(heap.begin(), heap.end(), before);
        }
      }
      std::sort_heap(heap.begin(), heap.end(), before);
      for (const Key& k : heap) order.push_back(k.index);
    }
    rows.reserve(n);
    for (const std::uint32_t i : order) rows.push_back(m_rows[i]);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].texts[0] = Str_Format("%d", static_cast<int>(i) + 1);
  return rows;
}

bool ResultStep::Report(const std::string& paramText, RunStatisticsResult& out,
                        std::vector<TradeType>* tradesOut) const {
  std::vector<TradeType> trades;
  RunContext context;
  {
    std::lock_guard guard(m_lock);
    const auto it = std::find_if(m_keptTrades.begin(), m_keptTrades.end(),
                                 [&](const auto& kept) { return m_rows[kept.first].texts[1] == paramText; });
    if (it == m_keptTrades.end()) return false;
    trades = it->second;
    context = m_context;
  }
  out = CalRunStatistics(trades, paramText, context, m_facts, 0);
  if (tradesOut != nullptr) *tradesOut = std::move(trades);
  return true;
}

}  // namespace Paramtuner
