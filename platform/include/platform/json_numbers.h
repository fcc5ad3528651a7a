// Whole numbers out of JSON values from outside (server replies, snapshot
// files, messages of other programs).
//
// jsoncpp's asInt() throws for a value outside int and casts doubles without
// a check; a reader that calls it after isNumeric() ends the program on one
// message holding 3e9. Every integer field read from outside goes through
// JsonWholeNumber with the range of the field instead (target `platform_json`).
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

namespace plat {

// The value of `v` when it is a JSON number (integer or real) with no
// fraction that lies in [lo, hi]; nothing otherwise: for a fraction, a value
// outside the range (an empty range when lo > hi), and for every value that
// is not a number (a numeric string such as "12", true, false, null, an
// array, an object). Any thread; never throws.
std::optional<std::int64_t> JsonWholeNumber(const Json::Value& v, std::int64_t lo, std::int64_t hi);

}  // namespace plat
