// The probability analysis: positions followed over the bars, then counted
// into ranges of tick moves.
#include "reports/probability.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/text.h"
#include "reports/report_stats.h"

namespace {

// Measures how far the price moved after each opening trade and how often each range of tick moves
// occurred. Run calls Open, Follow and CountPositions in that order: Open makes a position per
// opening trade and fresh bins, Follow updates the positions bar by bar, and CountPositions sorts
// their last moves into bins by direction. The steps share m_positions and m_bins, each with a
// lock of its own. GetTable, Positions and Bins read what the steps left there.
std::vector<ProbabilityBin> FreshBins(int kind) {
  std::vector<ProbabilityBin> bins(ProbabilityAnalysis::kBinCount);
  for (int k = 0; k < ProbabilityAnalysis::kBinCount; ++k) {
    bins[k].kind = kind;
    bins[k].from = -100 + k;
    bins[k].to = -99 + k;
  }
  return bins;
}

// The bin with from <= v < to, or -1.
int FindBin(const std::vector<ProbabilityBin>& bins, double start, double step, double v) {
  const auto fits = [&](long long k) {
    return k >= 0 && k < static_cast<long long>(bins.size()) && bins[k].from <= v && v < bins[k].to;
  };
  const double guess = std::floor((v - start) / step);
  // Converting a non-finite or too large double to an integer is undefined, hence the guard.
  // Rounding in the division can miss by one, so the neighbours are tried too.
  if (std::isfinite(guess) && std::fabs(guess) < 1e9) {
    const long long k = static_cast<long long>(guess);
    for (long long c : {k, k - 1, k + 1}) {
      if (fits(c)) return static_cast<int>(c);
    }
  }
  // Reached when the guess and its neighbours fail; a NaN fits no bin and ends at -1.
  for (std::size_t k = 0; k < bins.size(); ++k) {
    if (fits(static_cast<long long>(k))) return static_cast<int>(k);
  }
  return -1;
}

// A range end as "%d" shows it: truncated toward zero.
int Truncated(double v) {
  // Written as a negation so that a NaN also takes this branch; it then reads as the smallest int.
  if (!(v > std::numeric_limits<int>::min() && v < std::numeric_limits<int>::max())) return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

ProbabilityAnalysis& ProbabilityAnalysis::Instance() {
  static ProbabilityAnalysis analysis;
  return analysis;
}

void ProbabilityAnalysis::Run(std::span<const TickValue> bars, const std::vector<TradeType>& trades,
                              const InstrumentDetailInfo& instrument) {
  Open(trades);
  Follow(bars.size(), [bars](std::size_t b) { return bars[b].tradeTime; },
         [bars](std::size_t b) { return bars[b].close; }, instrument);
  CountPositions();
}

void ProbabilityAnalysis::Run(std::span<const double> times, std::span<const double> closes,
                              const std::vector<TradeType>& trades, const InstrumentDetailInfo& instrument) {
  Open(trades);
  const double* time = times.data();
  const double* close = closes.data();
  // Only as many bars as both columns have.
  Follow(std::min(times.size(), closes.size()), [time](std::size_t b) { return time[b]; },
         [close](std::size_t b) { return close[b]; }, instrument);
  CountPositions();
}

void ProbabilityAnalysis::Open(const std::vector<TradeType>& trades) {
  m_analysisId = 0;
  m_maxSeconds = 600;
  m_stopPercent = 0.25;
  const auto opens = static_cast<std::size_t>(std::count_if(trades.begin(), trades.end(), [](const TradeType& t) {
    return t.direction == LONG_BUY || t.direction == SHORT_BUY;
  }));
  for (const TradeType& t : trades) {
    if (t.direction != LONG_BUY && t.direction != SHORT_BUY) continue;
    // Entered by the first opening trade: it clears the old bins and positions, then sets the id
    // so that the later ones skip this.
    if (m_analysisId != kAnalysisId) {
      {
        std::lock_guard guard(m_binLock);
        auto& store = m_bins[kAnalysisId];
        store.clear();
        store[SHORT_BUY] = FreshBins(SHORT_BUY);
        store[LONG_BUY] = FreshBins(LONG_BUY);
      }
      m_analysisId = kAnalysisId;
      std::lock_guard guard(m_positionLock);
      m_positions.clear();
      m_positions.reserve(opens);
    }
    ProbabilityPosition p;
    p.analysisId = kAnalysisId;
    p.kind = t.direction;
    p.code = t.strCode;
    p.openTime = WholeSeconds(t.tradeTime);
    p.openPrice = t.price;
    p.highClose = p.lowClose = t.price;
    p.maxSeconds = m_maxSeconds;
    p.stopPercent = m_stopPercent;
    std::lock_guard guard(m_positionLock);
    m_positions.push_back(p);
  }
  // Each bin counts the positions of its kind.
  if (m_analysisId != kAnalysisId) return;
  std::lock_guard guard(m_binLock);
  for (int kind : {SHORT_BUY, LONG_BUY}) {
    const auto positions = static_cast<int>(std::count_if(m_positions.begin(), m_positions.end(),
                                                          [kind](const ProbabilityPosition& p) { return p.kind == kind; }));
    for (ProbabilityBin& bin : m_bins[kAnalysisId][kind]) bin.total += positions;
  }
}

template <typename TimeAt, typename CloseAt>
void ProbabilityAnalysis::Follow(std::size_t count, TimeAt timeAt, CloseAt closeAt,
                                 const InstrumentDetailInfo& instrument) {
  std::lock_guard guard(m_positionLock);
  const double tick = instrument.dMinChange;
  std::size_t first = 0;  // positions before it are all finished
  for (std::size_t b = 0; b < count; ++b) {
    const double barTime = timeAt(b), barClose = closeAt(b);
    while (first < m_positions.size() && m_positions[first].done) ++first;
    for (std::size_t j = first; j < m_positions.size(); ++j) {
      ProbabilityPosition& p = m_positions[j];
      if (p.done) continue;
      // Relies on positions in ascending open time: the first one not yet open at this bar ends
      // the walk. A bar at the open time itself does not count.
      if (!(static_cast<double>(p.openTime) < barTime)) break;
      const double seconds = barTime - static_cast<double>(p.openTime);
      p.elapsed = seconds < std::numeric_limits<int>::max() ? static_cast<int>(seconds) : std::numeric_limits<int>::max();
      // A limit of 0 means none. The bar that passes the limit still sets the last close and the
      // move below, so a position ends with the values of the bar that finished it.
      if (p.maxSeconds != 0 && p.elapsed > p.maxSeconds) p.done = true;
      if (p.kind == LONG_BUY) {
        if (barClose > p.highClose) p.highClose = barClose;
        // A rise finishes a long, measured against its highest close: opened at 1000, a close of
        // 1003 gives 3 / 1003 * 100 = 0.299, above 0.25, while 1002 gives 0.1996 and the position
        // goes on.
        if ((p.highClose - p.openPrice) / p.highClose * 100 > p.stopPercent) p.done = true;
      } else {
        if (barClose < p.lowClose) p.lowClose = barClose;
        // The mirror case, a fall measured against the lowest close: from 1000 to 997 is 3 / 997 *
        // 100 = 0.301, which finishes a short.
        if ((p.openPrice - p.lowClose) / p.lowClose * 100 > p.stopPercent) p.done = true;
      }
      p.lastTime = WholeSeconds(barTime);
      p.lastClose = barClose;
      // Signed by price, not by profit: a fall is negative for a short as well. Without a tick
      // size or an open price the move keeps its earlier value.
      if (p.openPrice != 0 && tick != 0) p.tickMove = (p.lastClose - p.openPrice) / tick;
    }
  }
}

void ProbabilityAnalysis::CountPositions() {
  std::lock_guard binGuard(m_binLock);
  std::lock_guard positionGuard(m_positionLock);
  auto& store = m_bins[kAnalysisId];
  for (int kind : {SHORT_BUY, LONG_BUY}) {
    // Also true for an empty list, which keeps front() below from being called on nothing.
    if (std::all_of(m_positions.begin(), m_positions.end(), [](const ProbabilityPosition& p) { return p.counted; })) {
      break;
    }
    // Taken over both directions, so the shorts and longs counted here get the same range ends.
    double max = m_positions.front().tickMove;
    double min = max;
    for (const ProbabilityPosition& p : m_positions) {
      max = std::max(max, p.tickMove);
      min = std::min(min, p.tickMove);
    }
    const double range = max - min;
    double step = range / 100;
    if (std::isfinite(range) && range < 9e18) {
      const long long n = static_cast<long long>(range);
      // Steps are rounded up to whole ticks: a range of 250 gives 2 + 1 = 3, while 300 keeps 300 /
      // 100 = 3. A range below 1 gives a tiny step, which the next test raises to 1.
      if (n % 100 != 0) step = static_cast<double>(n / 100 + 1);
    }
    if (!(step >= 1)) step = 1;
    std::vector<ProbabilityBin>& bins = store[kind];
    for (std::size_t k = 0; k < bins.size(); ++k) {
      // Each end is computed from min, not by adding up steps, so one bin's end is the next one's
      // start and no value falls between them.
      bins[k].from = min + k * step;
      bins[k].to = min + (k + 1) * step;
      bins[k].count = 0;
      bins[k].probability = 0;
    }
    for (ProbabilityPosition& p : m_positions) {
      if (p.kind != kind || p.counted) continue;
      const int k = FindBin(bins, min, step, p.tickMove);
      if (k < 0) continue;
      ProbabilityBin& bin = bins[k];
      ++bin.count;
      bin.probability = static_cast<double>(bin.count) / bin.total;
      p.counted = true;
    }
  }
}

void ProbabilityAnalysis::GetTable(std::vector<std::string>& headers, std::vector<std::vector<std::string>>& rows) {
  headers = {"序号", "操作", "涨跌跳数范围", "次数/总次数", "概率(%)"};
  rows.clear();
  std::lock_guard guard(m_binLock);
  const auto found = m_bins.find(kAnalysisId);
  if (found == m_bins.end()) return;
  int number = 0;
  for (int kind : {SHORT_BUY, LONG_BUY}) {
    const auto bins = found->second.find(kind);
    if (bins == found->second.end()) continue;
    for (ProbabilityBin& bin : bins->second) {
      // Worked out again from the counts: 1 of 4 reads 1/4 and 25.00. Bins with no hits get no row
      // and use up no number.
      if (bin.total != 0) bin.probability = static_cast<double>(bin.count) / bin.total;
      if (bin.count == 0) continue;
      rows.push_back({Str_Format("%d", ++number), kind == LONG_BUY ? "开多" : "开空",
                      Str_Format("%d-%d", Truncated(bin.from), Truncated(bin.to)),
                      Str_Format("%d/%d", bin.count, bin.total), Str_Format("%.2lf", bin.probability * 100)});
    }
  }
}

// A copy made under the lock, so a later run does not change the caller's list.
std::vector<ProbabilityPosition> ProbabilityAnalysis::Positions() const {
  std::lock_guard guard(m_positionLock);
  return m_positions;
}

std::vector<ProbabilityBin> ProbabilityAnalysis::Bins(int kind) const {
  std::lock_guard guard(m_binLock);
  const auto found = m_bins.find(kAnalysisId);
  if (found == m_bins.end()) return {};
  const auto bins = found->second.find(kind);
  return bins == found->second.end() ? std::vector<ProbabilityBin>{} : bins->second;
}
