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
#define FN_CARRY(series) formula_fn::CarryNewBar((series), formula_fn::BarPass(GetUpdateStatus(), FirstData()))

// What one call of an indicator function sees of its run, taken once per
// call and handed to the inner averages it steps (which share the caller's
// containers): whether the pass opens a new bar, and data source 0.
struct BarPass {
  bool update = false;
  const FormulaDataFunClass* data = nullptr;  // null when nothing is bound
  size_t count = 0;                           // bars of data source 0

  BarPass(bool opensBar, const FormulaDataFunClass* source)
      : update(opensBar), data(source), count(source != nullptr ? source->KBarData.size() : 0) {}
};

// FN_CARRY, inline: on a pass that opens a new bar the series takes a copy
// of its newest value (0.0 for its first) while it is shorter than the
// bars, growing like the bar store.
[[gnu::always_inline]] inline void CarryNewBar(NumericSeries& s, const BarPass& pass) {
  if (!pass.update || s.size() >= pass.count) return;
  if (s.size() == s.capacity()) [[unlikely]]
    s.reserve(std::max(pass.data != nullptr ? pass.data->KBarData.capacity() : 0, s.size() + 1));
  s.push_back(s.empty() ? 0.0 : s.back());
}

// Whether the lengths of a call differ from those whose derived values
// (factors, their validity) an object keeps: the values are worked out
// again only then, so a call on the same lengths makes no division, and
// gets the same bits as working them out afresh.
class LengthMemo {
 public:
  bool Changed(double a, double b = 0) {
    const uint64_t x = std::bit_cast<uint64_t>(a), y = std::bit_cast<uint64_t>(b);
    if (m_known && x == m_a && y == m_b) [[likely]] return false;
    m_known = true;
    m_a = x;
    m_b = y;
    return true;
  }

 private:
  bool m_known = false;
  uint64_t m_a = 0, m_b = 0;
};

}  // namespace formula_fn
