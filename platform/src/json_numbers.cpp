/*
 * Accepts a JSON number only if it is whole and within the caller's inclusive bounds, without
 * rounding or clamping.
 */
#include "platform/json_numbers.h"

#include <cmath>

#include "platform/numbers.h"

namespace plat {

std::optional<std::int64_t> JsonWholeNumber(const Json::Value& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t n = 0;
  switch (v.type()) {
    case Json::intValue:
      n = v.asInt64();  // stored as a 64-bit integer: no conversion
      break;
    case Json::uintValue: {
      const std::uint64_t u = v.asUInt64();
      // Tested before the cast, which would turn 2^63 into a negative number.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      n = static_cast<std::int64_t>(u);
      break;
    }
    case Json::realValue: {
      const double d = v.asDouble();
      // 3.0 passes, 3.5 does not; infinity equals its own trunc, hence the separate test.
      if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
      const auto whole = ToInteger<std::int64_t>(d);
      if (!whole) return std::nullopt;
      n = *whole;
      break;
    }
    default:  // strings, booleans, null, arrays, objects
      return std::nullopt;
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace plat
