// The test host's JSON lines, written straight into a text: one object per
// line, in the form jsoncpp's compact writer gives them (keys in byte order,
// numbers with 12 significant digits and a ".0" on whole doubles, not-a-number
// and infinities as null, UTF-8 kept as it is and control characters
// escaped). The caller writes the keys of an object in byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace formula_host {

// One object, appended to `out` as it is written; the line is whole (with
// its "}\n") when the object goes out of scope.
class JsonLine {
 public:
  explicit JsonLine(std::string& out);
  JsonLine(const JsonLine&) = delete;
  JsonLine& operator=(const JsonLine&) = delete;
  ~JsonLine();

  // Keys are the host's own names: written as they stand.
  JsonLine& Int(std::string_view key, int64_t value);
  // A double; null when it is not finite.
  JsonLine& Number(std::string_view key, double value);
  JsonLine& Text(std::string_view key, std::string_view value);
  // A text known to need no escapes (the host's own names, times).
  JsonLine& Plain(std::string_view key, std::string_view value);
  // A value already in JSON form (a text quoted once for many lines).
  JsonLine& Json(std::string_view key, std::string_view json);
  // An array of texts.
  template <typename Range>
  JsonLine& Texts(std::string_view key, const Range& values) {
    Key(key);
    Put('[');
    bool first = true;
    for (const auto& v : values) {
      if (!first) Put(',');
      first = false;
      Quoted(v);
    }
    Put(']');
    return *this;
  }

  // A text as a JSON string.
  static void AppendQuoted(std::string& out, std::string_view text);
  // A double as Number writes it, at `p` (room for kNumberRoom bytes); the end.
  static constexpr size_t kNumberRoom = 40;
  static char* WriteNumber(char* p, double value);

 private:
  void Room(size_t n) {
    if (static_cast<size_t>(m_end - m_p) < n) Grow(n);
  }
  void Grow(size_t n);
  void Put(char c) {
    Room(1);
    *m_p++ = c;
  }
  void Put(std::string_view s) {
    Room(s.size());
    std::memcpy(m_p, s.data(), s.size());
    m_p += s.size();
  }
  void Key(std::string_view key) {
    Room(key.size() + 4);
    if (!m_first) *m_p++ = ',';
    m_first = false;
    *m_p++ = '"';
    std::memcpy(m_p, key.data(), key.size());
    m_p += key.size();
    *m_p++ = '"';
    *m_p++ = ':';
  }
  void Quoted(std::string_view text);

  std::string& m_out;
  char* m_p;
  char* m_end;
  bool m_first = true;
};

}  // namespace formula_host
