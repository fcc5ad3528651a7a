// Small helpers shared by the indicator function classes: loop-bound
// rounding, series offsets, and the carried new element of a work series.
// Comparisons go through FormulaBase::Double_Compare.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "formula/codegen.h"
#include "formula/formula.h"

namespace formula_fn {

// A loop bound rounded half away from zero, kept as a Numeric.
inline double Rnd(double x) { return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

// A series offset from a Numeric counter or length: its integer part. A value
// that is not a number reads nothing (offset -1); huge values are clamped.
inline int Off(double k) {
  if (std::isnan(k)) return -1;
  if (k >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (k <= -1.0) return -1;
  return static_cast<int>(k);
}

// The new element of a work series on a new bar: a copy of the previous
// bar's value, 0.0 for the first element.
#define FN_CARRY(series) formula_fn::CarryNewBar((series), Pass())

// What one call of an indicator function sees of its run, taken once per
// call (FormulaBase::Pass) and handed to the inner averages it steps (which
// share the caller's containers): whether the pass opens a new bar, and
// data source 0 with its bar count.
using BarPass = FormulaPass;

// Room for as many values as the bar store has room for (at least one more).
[[gnu::noinline]] inline void GrowLikeBars(NumericSeries& s, const FormulaDataFunClass* data) {
  s.reserve(std::max(data != nullptr ? data->KBarData.capacity() : 0, s.size() + 1));
}
[[gnu::always_inline]] inline void PushLikeBars(NumericSeries& s, Numeric value, const BarPass& pass) {
  if (s.size() == s.capacity()) [[unlikely]] GrowLikeBars(s, pass.bars);
  s.push_back(value);
}

// An input that keeps a copy of its own holding no value yet (its caller
// bound it to no source) takes the closes of data source 0 as its source
// when its first value is, bit for bit, the
// newest bar's close (bars that carry closes): a function called with Close
// then reads the bars where they are instead of keeping a copy. Nothing else
// changes: the input checks every later call's value against the closes as
// bars come and keeps a copy from the first that parts (SeriesInput). True
// when it did. Thread: the formula's. Errors: none.
[[gnu::noinline]] inline bool FollowClosesOfFirstValue(SeriesInput& s, Numeric value, const BarPass& pass) {
  if (!s.Copying() || s.size() != 0 || !pass.update || pass.barCount == 0 || !pass.ClosesReadable()) return false;
  if (std::bit_cast<uint64_t>(pass.barData[pass.barCount - 1].close) != std::bit_cast<uint64_t>(value)) return false;
  s.FollowBars(SeriesInput::kClose);
  return true;
}

// FN_CARRY, inline: on a pass that opens a new bar the series takes a copy
// of its newest value (0.0 for its first) while it is shorter than the
// bars, growing like the bar store.
[[gnu::always_inline]] inline void CarryNewBar(NumericSeries& s, const BarPass& pass) {
  if (!pass.update || s.size() >= pass.barCount) return;
  PushLikeBars(s, s.empty() ? 0.0 : s.back(), pass);
}

// A work series of one value a bar of which only the newest two are ever
// read (a recursion that looks one bar back): it keeps those two and counts
// the values the whole series would hold, so it reads as that series reads
// at offsets 0 and 1 and takes no memory a bar.
class LatestTwo {
 public:
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void clear() {
    m_size = 0;
    m_now = m_before = 0;
  }
  Numeric back() const { return m_now; }  // size() > 0
  // A pass that opens a new bar of `barCount` bars, the series holding one
  // value less and at least one (what Bar's steady case finds): the value
  // of the bar before, a NaN as 0, as Bar::Before reads it there.
  [[gnu::always_inline]] bool StepsOnNewBar(const BarPass& pass) const {
    return pass.update && m_size != 0 && m_size + 1 == pass.barCount;
  }
  [[gnu::always_inline]] Numeric NewBarBefore() const { return NaNAsZero(m_now); }
  // Then Bar's Set of the new bar's value.
  [[gnu::always_inline]] void SetNewBar(Numeric value) {
    m_before = m_now;
    ++m_size;
    m_now = value;
  }

  // The current bar's value, as FN_CARRY carries it and the call then sets
  // it, in one step: the value of the bar before as NsRight(s, 1) reads it
  // after the carry, and the write of the bar's value as NsLeft(s, 0) takes
  // it (a new value on a pass that opens a new bar instead of the carried
  // copy; dropped while the series is empty).
  class Bar {
   public:
    [[gnu::always_inline]] Bar(LatestTwo& s, const BarPass& pass)
        : m_s(s), m_adds(pass.update && s.m_size < pass.barCount), m_n(s.m_size + (m_adds ? 1 : 0)) {}
    // The series holds a value for the bar (NsRight(s, 0) reads it).
    bool Held() const { return m_n > 0; }
    [[gnu::always_inline]] Numeric Before(Numeric invalid) const {
      if (m_n < 2) return invalid;
      const Numeric v = m_adds ? m_s.m_now : m_s.m_before;
      return std::isnan(v) ? 0 : v;
    }
    [[gnu::always_inline]] void Set(Numeric value) {
      if (m_adds) {
        m_s.m_before = m_s.m_now;
        m_s.m_size = m_n;
      } else if (m_n == 0) {
        return;
      }
      m_s.m_now = value;
    }
    // Only the carry: the bar keeps the value before (0.0 for the first).
    void Carry() {
      if (m_adds) Set(m_n >= 2 ? m_s.m_now : 0.0);
    }

   private:
    LatestTwo& m_s;
    bool m_adds;  // this pass adds the bar's value
    size_t m_n;   // values held after the call
  };

 private:
  size_t m_size = 0;   // values the whole series would hold
  Numeric m_now = 0;     // offset 0
  Numeric m_before = 0;  // offset 1
};

// FN_CARRY of a LatestTwo.
inline void CarryNewBar(LatestTwo& s, const BarPass& pass) { LatestTwo::Bar(s, pass).Carry(); }

// The bits of a length: an object keeps the values it derives from a length
// (a factor, whether the length reads as 0) with the length's bits and works
// them out again only for other bits, so a call on the same length divides
// nothing and gets the same bits as working them out afresh.
inline uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

// A whole number of sixty-fourths of at most 2^25 in size (the prices of most
// contracts: whole numbers or halves, quarters, eighths). Sums and differences
// of such numbers are exact, and two of them that differ differ by at least
// 1/64, far beyond the comparison tolerance.
// (In sixty-fourths the value is a whole number in [-2^31, 2^31): the one
// truncation to a 32-bit whole number that gives it back, which a NaN, an
// infinity and every value out of that range fail, as the truncation gives
// them -2^31 or another value.)
[[gnu::always_inline]] inline bool WholeSixtyFourths(double v) {
  const double t = v * 64.0;
#if defined(__SSE2__)
  return static_cast<double>(_mm_cvttsd_si32(_mm_set_sd(t))) == t;
#else
  return t >= -2147483648.0 && t < 2147483648.0 && static_cast<double>(static_cast<int32_t>(t)) == t;
#endif
}

}  // namespace formula_fn
