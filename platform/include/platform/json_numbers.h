// Whole numbers read from JSON values that come from outside (server
// messages, records of other programs).
//
// jsoncpp's asInt() throws for a number outside int ("double out of Int
// range"), and asInt64() for one outside 64 bits; a cast of a double reads
// 1e300 as anything. Every integer field of an outside record goes through
// JsonWholeNumber, so a value outside the field's range, a fraction, a text,
// a flag, null or a missing key is a malformed field the caller refuses,
// never an exception or an undefined conversion.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace plat {

// The value of `v` when it is a JSON number with no fractional part and lies
// in [lo, hi]; nothing otherwise (a fraction such as 1.5, a number outside the
// range, a string such as "12", true/false, null, an array or an object). A
// double such as 3.0 counts as the whole number 3. Any thread (reads `v`
// only); never throws.
std::optional<std::int64_t> JsonWholeNumber(const Json::Value& v, std::int64_t lo, std::int64_t hi);

}  // namespace plat
