#include "platform/json_numbers.h"

#include <cmath>

#include "platform/numbers.h"

namespace plat {

std::optional<std::int64_t> JsonWholeNumber(const Json::Value& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t n = 0;
  switch (v.type()) {
    case Json::intValue:
      n = v.asInt64();
      break;
    case Json::uintValue: {
      const Json::UInt64 u = v.asUInt64();
      if (u > static_cast<Json::UInt64>(INT64_MAX)) return std::nullopt;
      n = static_cast<std::int64_t>(u);
      break;
    }
    case Json::realValue: {
      const double d = v.asDouble();
      if (!FitsInteger<std::int64_t>(d) || std::trunc(d) != d) return std::nullopt;
      n = static_cast<std::int64_t>(d);
      break;
    }
    default:
      return std::nullopt;
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace plat
