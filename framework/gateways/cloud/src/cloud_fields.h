// The fields of one JSON record of the cloud trade server (a reply, a record
// carried inside one, an object of a snapshot file), each read with its type
// and range. Private to the cloud gateways.
//
// A missing key reads as 0, false or empty text. A key that is present with
// another type (a numeric string for a number, a number for a text, null for
// anything), a number with a fraction where a whole number belongs, or a
// whole number outside the field's range makes the record malformed: the
// reader keeps the first such key for the log line and the owner drops the
// record. Whole numbers go through plat::JsonWholeNumber, so no value makes
// the reader throw.
#pragma once

#include <json/value.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/json_numbers.h"

// Field ranges of the cloud records.
inline constexpr std::int32_t kCloudIntMin = INT32_MIN;
inline constexpr std::int32_t kCloudIntMax = INT32_MAX;
// Lots (ordered, traded, remaining, open and close volumes).
inline constexpr std::int32_t kCloudLotsMax = INT32_MAX;
// Order directions: 1 to 4 (sell to open, buy to close, buy to open, sell to
// close), 5 a cancel, 0 none.
inline constexpr std::int32_t kCloudDirectionMax = 5;
// Fields stored as one character code (position direction and date).
inline constexpr std::int32_t kCloudCharCodeMax = 127;

class CloudFields {
 public:
  // `record` must be a JSON object and outlive the reader.
  explicit CloudFields(const Json::Value& record) : m_record(record) {}

  // A whole number in [lo, hi].
  std::int32_t Int(const char* key, std::int32_t lo = kCloudIntMin, std::int32_t hi = kCloudIntMax) {
    const Json::Value* v = Present(key);
    if (!v) return 0;
    const auto n = plat::JsonWholeNumber(*v, lo, hi);
    if (!n) {
      Bad(key);
      return 0;
    }
    return static_cast<std::int32_t>(*n);
  }
  // Any JSON number (the parser gives finite ones only).
  double Number(const char* key) {
    const Json::Value* v = Present(key);
    if (!v) return 0;
    if (!v->isNumeric()) {
      Bad(key);
      return 0;
    }
    return v->asDouble();
  }
  // true or false, or the whole number 0 or 1.
  bool Flag(const char* key) {
    const Json::Value* v = Present(key);
    if (!v) return false;
    if (v->isBool()) return v->asBool();
    const auto n = plat::JsonWholeNumber(*v, 0, 1);
    if (!n) {
      Bad(key);
      return false;
    }
    return *n == 1;
  }
  std::string Text(const char* key) {
    const Json::Value* v = Present(key);
    if (!v) return {};
    if (!v->isString()) {
      Bad(key);
      return {};
    }
    return v->asString();
  }

  bool Malformed() const { return !m_bad.empty(); }
  // The first malformed key ("" when none).
  const std::string& FirstBad() const { return m_bad; }

 private:
  const Json::Value* Present(const char* key) const {
    return m_record.isObject() ? m_record.find(key, key + std::strlen(key)) : nullptr;
  }
  void Bad(const char* key) {
    if (m_bad.empty()) m_bad = key;
  }

  const Json::Value& m_record;
  std::string m_bad;
};

// A cell of a comma-separated snapshot file as a number: the whole cell (line
// ends and blanks around it dropped) must be one decimal number. Whole
// numbers then go through the same range check as the JSON fields. False for
// an empty cell, any other text, or a value outside [lo, hi].
inline bool CloudCellNumber(std::string_view cell, double& out) {
  const auto first = cell.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  cell = cell.substr(first, cell.find_last_not_of(" \t\r\n") - first + 1);
  double d = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), d);
  if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}
inline bool CloudCellWholeNumber(std::string_view cell, std::int32_t lo, std::int32_t hi, std::int32_t& out) {
  double d = 0;
  if (!CloudCellNumber(cell, d)) return false;
  const auto n = plat::JsonWholeNumber(Json::Value(d), lo, hi);
  if (!n) return false;
  out = static_cast<std::int32_t>(*n);
  return true;
}
