/*
 * Builds JSON text in a string, from a whole Json::Value tree or from single calls made in
 * document order. Keys and values first pass through BeforeValue, which places the commas from the
 * depth, a bit per open level and a flag left by the last key. Nesting is not checked: callers
 * pair their brackets and follow a key with one value.
 */
#include "platform/json_text_writer.h"

#include "platform/json.h"

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace plat {

namespace {
constexpr int kTrackedDepth = 64;
}  // namespace

// Differs from AppendJsonQuoted in its lower-case hex digits.
void AppendJsoncppQuoted(std::string& out, std::string_view text) { AppendQuotedJsonText(out, text, false); }

// Returns positions, not keys: "b", "a", "a" gives 1, 2, 0, equal keys keeping their given order.
std::vector<std::size_t> JsonKeyOrder(std::span<const std::string_view> keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

// Recurses once per nesting level, so stack use grows with the tree's depth.
void WriteJsonValue(const Json::Value& v, JsonTextWriter& out) {
  switch (v.type()) {
    case Json::nullValue: out.Null(); break;
    case Json::intValue: out.Int(v.asInt64()); break;
    case Json::uintValue: out.UInt(v.asUInt64()); break;
    case Json::realValue: out.Double(v.asDouble()); break;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // The begin and end pair keeps a string with a zero byte inside whole.
      v.getString(&begin, &end);
      out.String(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      break;
    }
    case Json::booleanValue: out.Bool(v.asBool()); break;
    case Json::arrayValue:
      out.BeginArray();
      for (const Json::Value& e : v) WriteJsonValue(e, out);
      out.EndArray();
      break;
    case Json::objectValue:
      out.BeginObject();
      for (auto it = v.begin(); it != v.end(); ++it) {
        const char* end = nullptr;
        const char* begin = it.memberName(&end);
        out.Key(std::string_view(begin, static_cast<std::size_t>(end - begin)));
        WriteJsonValue(*it, out);
      }
      out.EndObject();
      break;
  }
}

// Must run before any text of the item is appended. A value after a key only takes the flag back,
// since the comma went before the key.
void JsonTextWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_depth == 0 || m_depth > kTrackedDepth) return;
  // Level 1 has bit 0. In [1,2] the 1 finds it clear and sets it; the 2 finds it set and gets the
  // comma.
  const std::uint64_t bit = std::uint64_t{1} << (m_depth - 1);
  if (m_hasItem & bit) m_out += ',';
  m_hasItem |= bit;
}

void JsonTextWriter::Open(char bracket) {
  // Runs before the depth rises, so the comma is decided by the enclosing level.
  BeforeValue();
  m_out += bracket;
  ++m_depth;
  // An earlier sibling may have left this bit set: in [[1],[2]] the second inner array would
  // otherwise start with a comma.
  if (m_depth <= kTrackedDepth) m_hasItem &= ~(std::uint64_t{1} << (m_depth - 1));
}

void JsonTextWriter::Close(char bracket) {
  m_out += bracket;
  if (m_depth > 0) --m_depth;
}

void JsonTextWriter::Key(std::string_view key) {
  BeforeValue();
  AppendJsoncppQuoted(m_out, key);
  m_out += ':';
  m_afterKey = true;
}

// `quoted` must already carry its quotes and escapes.
void JsonTextWriter::QuotedKey(std::string_view quoted) {
  BeforeValue();
  m_out.append(quoted);
  m_out += ':';
  m_afterKey = true;
}

void JsonTextWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsoncppQuoted(m_out, text);
}

void JsonTextWriter::Int(long long value) {
  BeforeValue();
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  m_out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonTextWriter::UInt(unsigned long long value) {
  BeforeValue();
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  m_out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonTextWriter::Double(double value) {
  BeforeValue();
  if (std::isnan(value)) {
    m_out += "null";
    return;
  }
  if (std::isinf(value)) {
    m_out += value < 0 ? "-1e+9999" : "1e+9999";
    return;
  }
  char buffer[40];
  // 17 significant digits bring the same double back when read: 0.1 is written as
  // 0.10000000000000001.
  const int n = std::snprintf(buffer, sizeof buffer, "%.17g", value);
  std::string_view text(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  const std::size_t from = m_out.size();
  m_out.append(text);
  // A locale's decimal comma reads as a point, as jsoncpp's writer has it.
  std::replace(m_out.begin() + static_cast<std::ptrdiff_t>(from), m_out.end(), ',', '.');
  // `text` still shows the buffer before the replacement, hence the comma in the set. 3 becomes
  // 3.0 and so reads back as a real; 1e+20 stays.
  if (text.find_first_of(".,e") == std::string_view::npos) m_out += ".0";
}

void JsonTextWriter::Bool(bool value) {
  BeforeValue();
  m_out += value ? "true" : "false";
}

void JsonTextWriter::Null() {
  BeforeValue();
  m_out += "null";
}

}  // namespace plat
