// Small helpers shared by the indicator function classes: loop-bound
// rounding, series offsets, and the carried new element of a work series.
// Comparisons go through FormulaBase::Double_Compare.
#pragma once

#include <climits>
#include <cmath>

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
#define FN_CARRY(series) INSERT_DATA_AUTO((series), (series).empty() ? 0.0 : (series).back())

}  // namespace formula_fn
