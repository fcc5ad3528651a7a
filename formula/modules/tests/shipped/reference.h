// Textbook indicator formulas over whole series (oldest first), written
// apart from the run-time so that the tests can hold the modules' plotted
// lines against them. A value that is not defined yet (a window longer than
// the history so far, an invalid input) is NaN.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "formula/public.h"

namespace shippedtest::ref {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Series = std::vector<double>;

template <typename Field>
Series Of(const std::vector<TickValue>& bars, Field field) {
  Series out;
  for (const TickValue& b : bars) out.push_back(b.*field);
  return out;
}
inline Series Closes(const std::vector<TickValue>& bars) { return Of(bars, &TickValue::close); }
inline Series Highs(const std::vector<TickValue>& bars) { return Of(bars, &TickValue::high); }
inline Series Lows(const std::vector<TickValue>& bars) { return Of(bars, &TickValue::low); }

// Arithmetic mean of the n values ending at `end`.
inline double Mean(const Series& x, size_t end, size_t n) {
  double s = 0;
  for (size_t k = end + 1 - n; k <= end; ++k) s += x[k];
  return s / static_cast<double>(n);
}

// Simple moving average of n values.
inline Series Ma(const Series& x, size_t n) {
  Series out(x.size(), kNaN);
  for (size_t i = n - 1; i < x.size(); ++i) out[i] = Mean(x, i, n);
  return out;
}

// Population standard deviation of n values (divisor n).
inline Series StdP(const Series& x, size_t n) {
  Series out(x.size(), kNaN);
  for (size_t i = n - 1; i < x.size(); ++i) {
    const double m = Mean(x, i, n);
    double s = 0;
    for (size_t k = i + 1 - n; k <= i; ++k) s += (x[k] - m) * (x[k] - m);
    out[i] = std::sqrt(s / static_cast<double>(n));
  }
  return out;
}

// Exponential average with factor 2 / (n + 1), starting at the first value.
inline Series Ema(const Series& x, double n) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i)
    out.push_back(i == 0 ? x[0] : out.back() + 2.0 / (n + 1) * (x[i] - out.back()));
  return out;
}

// The weighted recursive average SMA(X, N, M): Y = (M * X + (N - M) * Y') / N,
// starting at the first defined value.
inline Series Sma(const Series& x, double n, double m) {
  Series out(x.size(), kNaN);
  double y = kNaN;
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i])) continue;
    y = std::isnan(y) ? x[i] : (m * x[i] + (n - m) * y) / n;
    out[i] = y;
  }
  return out;
}

// Highest and lowest of the last n values (of those that exist).
inline Series Hhv(const Series& x, size_t n) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i)
    out.push_back(*std::max_element(x.begin() + static_cast<long>(i + 1 - std::min(n, i + 1)), x.begin() + static_cast<long>(i + 1)));
  return out;
}
inline Series Llv(const Series& x, size_t n) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i)
    out.push_back(*std::min_element(x.begin() + static_cast<long>(i + 1 - std::min(n, i + 1)), x.begin() + static_cast<long>(i + 1)));
  return out;
}

// The value n bars back.
inline Series Ref(const Series& x, size_t n) {
  Series out(x.size(), kNaN);
  for (size_t i = n; i < x.size(); ++i) out[i] = x[i - n];
  return out;
}

// Element by element.
template <typename Op>
Series Zip(const Series& a, const Series& b, Op op) {
  Series out;
  for (size_t i = 0; i < a.size(); ++i) out.push_back(op(a[i], b[i]));
  return out;
}
template <typename Op>
Series Map(const Series& a, Op op) {
  Series out;
  for (double v : a) out.push_back(op(v));
  return out;
}

}  // namespace shippedtest::ref
