// Doubles to integers without undefined behaviour. Quotes, bar files and
// server replies carry numbers as doubles; a cast of one outside the
// integer's range (1e300, infinity, NaN) is undefined, so every conversion of
// a number from outside goes through these.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace plat {

// True when `v` is finite and its integer part fits `Int`.
template <class Int>
constexpr bool FitsInteger(double v) {
  static_assert(std::is_integral_v<Int>);
  // The first value past the range, a power of two and so exact as a double.
  constexpr double past = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  if constexpr (std::is_signed_v<Int>) return v >= -past && v < past;  // false for NaN too
  else return v > -1.0 && v < past;
}

// The integer part of `v` when it fits `Int`; nothing otherwise.
template <class Int>
std::optional<Int> ToInteger(double v) {
  if (!FitsInteger<Int>(v)) return std::nullopt;
  return static_cast<Int>(v);
}

// The integer part of `v`, held to the range of `Int`; `nan` for NaN.
template <class Int>
Int ToIntegerClamped(double v, Int nan = 0) {
  if (std::isnan(v)) return nan;
  if (FitsInteger<Int>(v)) return static_cast<Int>(v);
  return v < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// Seconds since 1970 that a time field may hold: from 1970 up to the end of
// year 9999 (what a stamp of the suite's files can say).
inline bool IsPlausibleEpochSeconds(double t) { return t >= 0 && t < 253402300800.0; }

}  // namespace plat
