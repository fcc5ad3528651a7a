// Values of a JSON file read leniently: a value of the wrong type reads as 0,
// false or empty, so a hand-edited file cannot stop a chart from opening.
#pragma once

#include <json/value.h>

#include <string>

namespace workspace_json {
inline long long IntOf(const Json::Value& v) { return v.isNumeric() ? v.asInt64() : 0; }
inline double RealOf(const Json::Value& v) { return v.isNumeric() ? v.asDouble() : 0.0; }
inline bool FlagOf(const Json::Value& v) { return v.isBool() || v.isNumeric() ? v.asBool() : false; }
inline std::string TextOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }
}  // namespace workspace_json
