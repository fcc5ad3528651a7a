// JSON lines of the test host; see json_lines.h.
//
// A line is written through a cursor into room taken ahead in the text (one
// size check per field), and the text is cut to what was written at the end.
#include "formula_host/json_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace formula_host {
namespace {

constexpr size_t kLineRoom = 160;  // room taken for a line at its start

// `text` quoted and escaped at `p` (room for 6 bytes a byte plus 2); the end.
char* Escape(char* p, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != '"' && c != '\\') {
      *p++ = ch;
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\b': *p++ = 'b'; break;
      case '\f': *p++ = 'f'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
    }
  }
  *p++ = '"';
  return p;
}

}  // namespace

JsonLine::JsonLine(std::string& out) : m_out(out) {
  const size_t used = m_out.size();
  m_out.resize(used + kLineRoom);
  m_p = m_out.data() + used;
  m_end = m_out.data() + m_out.size();
  *m_p++ = '{';
}

JsonLine::~JsonLine() {
  Room(2);
  *m_p++ = '}';
  *m_p++ = '\n';
  m_out.resize(static_cast<size_t>(m_p - m_out.data()));
}

void JsonLine::Grow(size_t n) {
  const size_t used = static_cast<size_t>(m_p - m_out.data());
  m_out.resize(std::max(used + n + kLineRoom, m_out.size() * 2));
  m_p = m_out.data() + used;
  m_end = m_out.data() + m_out.size();
}

JsonLine& JsonLine::Int(std::string_view key, int64_t value) {
  Key(key);
  Room(24);
  m_p = std::to_chars(m_p, m_p + 24, value).ptr;
  return *this;
}

JsonLine& JsonLine::Number(std::string_view key, double value) {
  Key(key);
  if (!std::isfinite(value)) {
    Put("null");
    return *this;
  }
  Room(40);
  char* const start = m_p;
  m_p = std::to_chars(m_p, m_p + 38, value, std::chars_format::general, 12).ptr;
  // A whole double keeps a fraction, so it reads back as a double.
  if (std::string_view(start, static_cast<size_t>(m_p - start)).find_first_of(".e") == std::string_view::npos) {
    *m_p++ = '.';
    *m_p++ = '0';
  }
  return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view value) {
  Key(key);
  Quoted(value);
  return *this;
}

JsonLine& JsonLine::Plain(std::string_view key, std::string_view value) {
  Key(key);
  Room(value.size() + 2);
  *m_p++ = '"';
  std::memcpy(m_p, value.data(), value.size());
  m_p += value.size();
  *m_p++ = '"';
  return *this;
}

JsonLine& JsonLine::Json(std::string_view key, std::string_view json) {
  Key(key);
  Put(json);
  return *this;
}

void JsonLine::Quoted(std::string_view text) {
  Room(text.size() * 6 + 2);
  m_p = Escape(m_p, text);
}

void JsonLine::AppendQuoted(std::string& out, std::string_view text) {
  const size_t used = out.size();
  out.resize(used + text.size() * 6 + 2);
  out.resize(static_cast<size_t>(Escape(out.data() + used, text) - out.data()));
}

}  // namespace formula_host
