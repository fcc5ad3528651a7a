// JSON text written as it is made, without a document tree: the same bytes
// jsoncpp's writer gives for the same document in its compact style
// (Json::StreamWriterBuilder with "indentation" "" and "emitUTF8" true), so
// a long list streamed here reads as the rest of a file jsoncpp wrote.
//
// The writer does not sort: jsoncpp keeps an object's members sorted as
// bytes (std::string's order), and a caller that wants jsoncpp's text gives
// the members in that order (JsonKeyOrder finds it for a fixed set of keys).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

namespace plat {

class JsonTextWriter {
 public:
  // Appends to `out`, which must outlive the writer. Any thread (one writer
  // one thread).
  explicit JsonTextWriter(std::string& out) : m_out(out) {}

  // Containers; nesting deeper than 64 levels is a caller's fault (the
  // deeper levels lose their commas), never a crash.
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // A member's name; its value follows.
  void Key(std::string_view key);
  // The same with the name quoted already (AppendJsoncppQuoted's text):
  // objects of the same members quote their names once.
  void QuotedKey(std::string_view quoted);

  // Values, as jsoncpp writes them: a text quoted with '"', '\\' and control
  // characters escaped (control characters other than \b \f \n \r \t as
  // "\u00xx", lower-case hex), every other byte as it is; whole numbers in
  // decimal; a double as "%.17g" with ".0" added where it has neither point
  // nor exponent ("-0.0" for negative zero), NaN as null, infinities as
  // 1e+9999 and -1e+9999.
  void String(std::string_view text);
  void Int(long long value);
  void UInt(unsigned long long value);
  void Double(double value);
  void Bool(bool value);
  void Null();

  std::string& Out() { return m_out; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();

  std::string& m_out;
  int m_depth = 0;
  std::uint64_t m_hasItem = 0;  // bit d: the container at depth d holds a value
  bool m_afterKey = false;
};

// Appends `text` quoted as jsoncpp's compact writer quotes it (JsonTextWriter::String).
void AppendJsoncppQuoted(std::string& out, std::string_view text);

// Writes a whole document tree through `out` (small trees beside streamed
// lists). Any thread; no errors.
void WriteJsonValue(const Json::Value& value, JsonTextWriter& out);

// The indices of `keys` in the order jsoncpp writes an object holding them
// (their bytes' order). Any thread; no errors.
std::vector<std::size_t> JsonKeyOrder(std::span<const std::string_view> keys);

}  // namespace plat
