// A numeric series of a generated formula whose every read the formula
// compiler has bounded (constant look-backs, a parameter's length, the two
// series of a crossing), kept as a ring of its newest values in an
// evaluation run (a back-test or an optimiser combination: the bars are a
// closed history and no live bar follows; the host's evaluation runner is
// the one that gives data source 0 a stop request) and in full everywhere
// else.
//
// What a script sees is the same as of a `NumericSeries`: size() counts one
// value per stored bar (the series' length stays its bar count), offset 0
// is the newest value, an offset at or past size() reads the invalid value.
// Only the storage differs: in a ring, values more than bound() bars back
// are gone, and a read past the bound is refused (it reads the invalid
// value and is counted in Refused(); the compiler emits none).
//
// `BoundedCrossWalk` is the crossing of two such series (CrossOver,
// CrossUnder): the walk back over bars where the two are equal may go
// further than any ring, so the walk keeps, from the settled bars it saw,
// the most recent one where the two differ, and answers from it past the ring.
// One object per formula thread, like every series.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "formula/formula.h"
#include "formula/functions/dispersion.h"


class BoundedSeries {
 public:
  // Rings are at least this long, and a bound from which a ring would save
  // little keeps the full series.
  static constexpr std::size_t kLeastRing = 16;
  static constexpr std::size_t kMostRing = std::size_t{1} << 20;

  BoundedSeries() = default;
  BoundedSeries(const BoundedSeries&) = delete;
  BoundedSeries& operator=(const BoundedSeries&) = delete;

  // Empties the series; the next run decides its storage afresh. Keeps the room.
  void clear() {
    m_size = 0;
    m_newest = &m_sink;
    m_armed = false;
    m_ring = false;
    m_limit = kEvery;
    m_mask = kEvery;
    m_values.clear();
    ++m_generation;
  }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // Whether the values are kept as a ring (only the bound()'s newest).
  bool Ring() const { return m_ring; }
  // The furthest offset served in a ring; SIZE_MAX for a full series.
  std::size_t bound() const { return m_limit; }
  // Reads refused past the bound since the series was made.
  std::uint64_t Refused() const { return m_refused; }
  // Counts the clears (a reader's memo of the values belongs to one generation).
  std::uint64_t Generation() const { return m_generation; }

  // The furthest offset of reads at these offsets (each taken as a read's
  // int offset: the whole part; negative ones read nothing), or kMostRing
  // for one that is not a number or too far for a ring.
  static double Furthest(std::initializer_list<double> offsets) {
    double furthest = 0;
    for (double v : offsets) {
      if (!(v < static_cast<double>(kMostRing))) return static_cast<double>(kMostRing);
      if (v >= 1) furthest = std::max(furthest, std::trunc(v));
    }
    return furthest;
  }

  // Whether the formula reading `first` (its data source 0) is in an
  // evaluation run: the evaluation runner alone gives the bars of its runs
  // a stop request.
  static bool EvaluationRun(const FormulaDataFunClass& first) { return first.m_stopRequest != nullptr; }

  // Decides the storage of a run: a ring of the newest `bound` + 1 values
  // when `evaluation` (EvaluationRun) and `bound` (the furthest
  // offset any read takes, a whole number >= 0) is small enough, else the
  // full series. Only on an empty series that has not been armed since its
  // last clear; other calls change nothing. Generated code arms a series
  // at the start of every pass while it is empty (the parameters are set).
  [[gnu::always_inline]] void Arm(bool evaluation, double bound) {
    if (m_armed || m_size != 0) return;
    ArmNow(evaluation, bound);
  }

 private:
  [[gnu::noinline]] void ArmNow(bool evaluation, double bound) {
    m_armed = true;
    if (!evaluation || !(bound >= 0) || bound >= static_cast<double>(kMostRing))
      return;
    const std::size_t furthest = static_cast<std::size_t>(bound);
    std::size_t room = kLeastRing;
    while (room < 2 * (furthest + 1)) room <<= 1;  // twice the bound: the slack a crossing's memo folds in
    m_ring = true;
    m_limit = furthest;
    m_mask = room - 1;
    m_values.assign(room, 0.0);
  }

 public:

  // The new bar's value of InsertDataCarry: on a pass that opens a bar, one
  // value more (the newest value carried, or `start` on an empty series),
  // never more values than the bars; other passes change nothing.
  [[gnu::always_inline]] void Carry(const FormulaPass& pass, Numeric start) {
    if (!pass.update || m_size >= pass.barCount) return;
    Append(pass, m_size == 0 ? start : Newest());
  }
  // SetNumToNS's rule: the new bar's value on a pass that opens a bar (while
  // the values are fewer than the bars), else the newest value rewritten;
  // nothing on an empty series outside a new bar.
  [[gnu::always_inline]] void Store(const FormulaPass& pass, Numeric value) {
    if (pass.update && m_size < pass.barCount) return Append(pass, value);
    if (m_size != 0) Slot(0) = value;
  }

  // Ns: the value `offset` bars back; `invalid` before the first value.
  [[gnu::always_inline]] Numeric At(int offset, Numeric invalid) const {
    const std::size_t k = static_cast<std::size_t>(static_cast<unsigned>(offset));
    if (k >= m_size) return invalid;
    if (k == 0) return *m_newest;
    if (k > m_limit) [[unlikely]] return Refuse(invalid);
    return m_values[(m_size - 1 - k) & m_mask];
  }
  // NsRight: as At, a stored NaN read as 0.
  [[gnu::always_inline]] Numeric Right(int offset, Numeric invalid) const {
    const std::size_t k = static_cast<std::size_t>(static_cast<unsigned>(offset));
    if (k >= m_size) return invalid;
    if (k == 0) return NaNAsZero(*m_newest);
    if (k > m_limit) [[unlikely]] return Refuse(invalid);
    return NaNAsZero(m_values[(m_size - 1 - k) & m_mask]);
  }
  // NsLeft: the assignable value `offset` bars back (a scratch value where
  // none is kept, so a write is dropped rather than misplaced).
  [[gnu::always_inline]] Numeric& Left(int offset) {
    const std::size_t k = static_cast<std::size_t>(static_cast<unsigned>(offset));
    if (k >= m_size) return m_sink;
    if (k == 0) return *m_newest;
    if (k > m_limit) [[unlikely]] {
      Refuse(0);
      return m_sink;
    }
    return Slot(k);
  }

 private:
  static constexpr std::size_t kEvery = std::numeric_limits<std::size_t>::max();

  Numeric Newest() const { return *m_newest; }
  Numeric& Slot(std::size_t k) { return k == 0 ? *m_newest : m_values[(m_size - 1 - k) & m_mask]; }
  [[gnu::noinline, gnu::cold]] Numeric Refuse(Numeric invalid) const {
    ++m_refused;
    return invalid;
  }
  [[gnu::always_inline]] void Append(const FormulaPass& pass, Numeric value) {
    if (m_ring) {
      m_newest = &m_values[m_size & m_mask];
      *m_newest = value;
      ++m_size;
      return;
    }
    if (m_values.size() == m_values.capacity()) [[unlikely]] Grow(pass);
    m_values.push_back(value);
    m_newest = &m_values.back();
    ++m_size;
  }
  // A full series' room like the bars' (backed at once the first time).
  [[gnu::noinline, gnu::cold]] void Grow(const FormulaPass& pass) {
    const std::size_t before = m_values.capacity();
    const std::size_t bars = pass.bars != nullptr ? pass.bars->KBarData.capacity() : 0;
    m_values.reserve(std::max(bars, m_values.size() + 1));
    if (before == 0) Formula_PrefaultRoom(m_values.data(), m_values.capacity() * sizeof(Numeric));
  }

  friend class BoundedCrossWalk;
  std::vector<Numeric> m_values;  // full: oldest first; ring: value i at i & m_mask
  std::size_t m_size = 0;
  std::size_t m_limit = kEvery;
  std::size_t m_mask = kEvery;
  bool m_armed = false;
  bool m_ring = false;
  std::uint64_t m_generation = 0;
  mutable std::uint64_t m_refused = 0;
  Numeric m_sink = 0;
  Numeric* m_newest = &m_sink;  // the newest value (m_sink while empty)
};

// The crossing of two bounded series of one formula that take a value on
// the same passes (the formula compiler proves it: both carry a value into
// every new bar, and the crossing is asked on every pass after both are
// written, with no write of either behind its newest value). Over() and
// Under() give what CrossOver's and CrossUnder's CalculateOn give over full
// series, the object's Counter, Con1 and PreCon included.
//
// The settled bars (all but the newest) are folded into the memo a few at
// a time, while they are still in the rings (a ring keeps at least twice
// its bound), and all of them before the walk reads past a ring.
class BoundedCrossWalk {
 public:
  [[gnu::always_inline]] Numeric Over(CrossOver& cross, const BoundedSeries& a, const BoundedSeries& b) {
    return Walk<COMPARE_GREATER, COMPARE_LESS>(cross, a, b);
  }
  [[gnu::always_inline]] Numeric Under(CrossUnder& cross, const BoundedSeries& a, const BoundedSeries& b) {
    return Walk<COMPARE_LESS, COMPARE_GREATER>(cross, a, b);
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  // Settled bars folded at once (below the slack of every ring).
  static constexpr std::size_t kBatch = 8;
  static_assert(kBatch < BoundedSeries::kLeastRing);

  // The two series' values `k` bars back as the crossing reads them, those
  // past either ring (both of them) from the memo.
  struct Reads {
    const FormulaBase& self;
    const BoundedSeries& a;
    const BoundedSeries& b;
    BoundedCrossWalk& walk;
    [[gnu::always_inline]] Numeric First(int k) const { return Read<true>(a, k); }
    [[gnu::always_inline]] Numeric Second(int k) const { return Read<false>(b, k); }
    template <bool first>
    [[gnu::always_inline]] Numeric Read(const BoundedSeries& s, int k) const {
      const std::size_t at = static_cast<std::size_t>(static_cast<unsigned>(k));
      if (at >= s.m_size) return self.m_Infinite;
      if (at == 0) return NaNAsZero(*s.m_newest);
      if (at > std::min(a.m_limit, b.m_limit)) [[unlikely]] return PastRead<first>(at);
      return NaNAsZero(s.m_values[(s.m_size - 1 - at) & s.m_mask]);
    }
    template <bool first>
    [[gnu::noinline, gnu::cold]] Numeric PastRead(std::size_t at) const {
      return walk.Past(self, a, b, (first ? a : b).m_size - 1 - at, first);
    }
  };

  // The value of bar `index`, which lies behind the rings. The walk reaches
  // it only over bars where the two were equal: at the latest settled bar
  // where they differ it reads that bar's pair; after it the two were
  // equal, and any equal pair decides the same (0 and 0).
  Numeric Past(const FormulaBase& self, const BoundedSeries& a, const BoundedSeries& b,
                                 std::size_t index, bool first) {
    Fold(a, b);
    if (m_unequal != kNone && index == m_unequal) return first ? m_unequalA : m_unequalB;
    if (m_unequal == kNone || index > m_unequal) return 0.0;
    return self.m_Infinite;  // not reached: the walk stops at the latest unequal bar
  }

  // Folds the settled bars not yet folded (each behind the newest of both
  // series, never written again) into the memo: the latest where the pair
  // is not equal, as the crossing compares them. Newest first, so most
  // folds stop at their first bar.
  void Settle(const BoundedSeries& a, const BoundedSeries& b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (m_settled + 1 >= n) return;
    if (m_settled + a.m_mask + 1 < a.m_size || m_settled + b.m_mask + 1 < b.m_size) [[unlikely]] {
      // Some are gone from a ring (not reached while the crossing is asked
      // on every pass): counted as a refused read.
      a.Refuse(0);
    }
    for (std::size_t i = n - 1; i-- > m_settled;) {
      if (i + a.m_mask + 1 < a.m_size || i + b.m_mask + 1 < b.m_size) break;
      const Numeric x = NaNAsZero(a.m_values[i & a.m_mask]);
      const Numeric y = NaNAsZero(b.m_values[i & b.m_mask]);
      const bool comparable = FormulaBase::ComparableOperand(x) && FormulaBase::ComparableOperand(y);
      if (!(comparable && Formula_DifferenceHolds(x - y, COMPARE_EQUAL))) {
        m_unequal = i;
        m_unequalA = x;
        m_unequalB = y;
        break;
      }
    }
    m_settled = n - 1;
  }

  template <COMPARE_TYPE now, COMPARE_TYPE before, typename Cross>
  [[gnu::always_inline]] Numeric Walk(Cross& cross, const BoundedSeries& a, const BoundedSeries& b) {
    // One comparison a pass: kBatch bars to fold, or fewer values than
    // folded (the series were cleared: the difference wraps round).
    if (a.m_size - 1 - m_settled >= kBatch) [[unlikely]] Fold(a, b);
    return formula_fn::CrossWalk<now, before>(cross, Reads{cross, a, b, *this});
  }
  // Starts the memo afresh for a new run of the series, then folds what settled.
  [[gnu::noinline]] void Fold(const BoundedSeries& a, const BoundedSeries& b) {
    if (a.Generation() != m_generationA || b.Generation() != m_generationB || a.m_size < m_settled + 1) {
      m_generationA = a.Generation();
      m_generationB = b.Generation();
      m_settled = 0;
      m_unequal = kNone;
    }
    if (!a.Ring() && !b.Ring()) {  // full series: the walk never reads the memo
      m_settled = a.m_size == 0 ? 0 : a.m_size - 1;
      return;
    }
    Settle(a, b);
  }

  std::uint64_t m_generationA = 0, m_generationB = 0;
  std::size_t m_settled = 0;      // bars 0 .. m_settled - 1 are folded
  std::size_t m_unequal = kNone;  // the latest folded bar where the two differ
  Numeric m_unequalA = 0, m_unequalB = 0;
};
