// Text helpers: see text.h. All rules work on bytes; UTF-8 sequences consist of
// bytes of 0x80 and above and are never cut.
#include "text.h"

#include <cstdio>

namespace scriptcc {

// '_' (0x5F) and '`' (0x60) fall in the gap between the last two ranges, so like letters, digits
// and bytes of 0x80 and above they continue a name. Control bytes other than tab, line feed and
// carriage return do not end one either.
bool IsChineseNameEnd(unsigned char b) {
  if (b == 0xFF || b == '\t' || b == '\n' || b == '\r') return true;
  return (b >= 0x20 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) ||
         (b >= 0x7B && b <= 0x7E);
}

// Independent of the locale, and one byte in gives one byte out; FindNoCase and ReplaceWord need
// that, because they use offsets found in a lowered copy on the original text.
static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool NameEquals(const std::string& a, const std::string& b, bool ignoreCase) {
  // Equal lengths are settled first, which also keeps b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string AsciiLower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string NormaliseFullWidth(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  // Reading past the end gives 0, which matches none of the lead or trail bytes tested below, so a
  // sequence cut off at the end of the text is copied as it stands.
  auto byte = [&](size_t k) -> unsigned char { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
  while (i < s.size()) {
    unsigned char b0 = byte(i), b1 = byte(i + 1), b2 = byte(i + 2);
    if (b0 == 0xEF && (b1 == 0xBC || b1 == 0xBD) && b2 >= 0x80 && b2 <= 0xBF && i + 2 < s.size()) {
      // U+FF00..U+FF7F: EF BC 80..BF, EF BD 80..BF
      unsigned cp = 0xFF00 + ((b1 - 0xBC) << 6) + (b2 - 0x80);
      // For example 'A' in full width is EF BC A1: 0xFF00 + 0 + 0x21 = 0xFF21, less 0xFF01 plus
      // 0x21 is 0x41. U+FF00 and U+FF5F to U+FF7F have no ASCII partner here and fall through.
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out += static_cast<char>(cp - 0xFF01 + 0x21);
        i += 3;
        continue;
      }
    }
    if (b0 == 0xEF && b1 == 0xBF && (b2 == 0xA5 || b2 == 0xA3) && i + 2 < s.size()) {
      out += (b2 == 0xA5) ? '$' : '~';  // full-width yen and macron sit where GBK keeps '$' and '~'
      i += 3;
      continue;
    }
    if (b0 == 0xE3 && b1 == 0x80 && (b2 == 0x80 || b2 == 0x82) && i + 2 < s.size()) {
      out += (b2 == 0x80) ? ' ' : '.';
      i += 3;
      continue;
    }
    // A character that is not folded is copied byte by byte. Its trailing bytes lie in 0x80..0xBF
    // and so can never be taken for the lead bytes 0xEF and 0xE3.
    out += s[i];
    ++i;
  }
  return out;
}

int FindNoCase(const std::string& text, const std::string& word, size_t pos) {
  if (word.empty() || pos > text.size()) return -1;
  const std::string lt = AsciiLower(text), lw = AsciiLower(word);
  size_t p = lt.find(lw, pos);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Matches are sought in a lowered copy, but the neighbouring bytes and the kept stretches come
// from the original, so the case of the surrounding text survives. Replacing "vol" by "V" in
// "Vol+MyVol" gives "V+MyVol": the second hit has 'y' before it.
bool ReplaceWord(std::string& text, const std::string& word, const std::string& replacement) {
  if (word == replacement || word.empty()) return false;
  // One pass over the text: inserted text is never searched again, so the
  // places can be found in the original text and the result built as we go.
  const std::string lt = AsciiLower(text), lw = AsciiLower(word);
  std::string out;
  size_t copied = 0, from = 0;
  bool done = false;
  for (size_t a; (a = lt.find(lw, from)) != std::string::npos;) {
    const size_t end = a + word.size();
    // Both ends of the text count as line feeds, so a word there is delimited like one on a line
    // of its own.
    const unsigned char after = end < text.size() ? static_cast<unsigned char>(text[end]) : '\n';
    const unsigned char before = a > 0 ? static_cast<unsigned char>(text[a - 1]) : '\n';
    if (IsChineseNameEnd(before) && IsChineseNameEnd(after)) {
      if (!done) out.reserve(text.size());
      out.append(text, copied, a - copied);
      out += replacement;
      copied = end;
      done = true;
    }
    from = end;
  }
  if (!done) return false;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return true;
}

std::string ReplaceAllText(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  size_t p = 0;
  while ((p = text.find(from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    // Stepping over the inserted text makes the loop end even when `to` contains `from`, as with
    // "a" replaced by "aa".
    p += to.size();
  }
  return text;
}

// Only the byte before a match is tested, so `from` may be just the beginning of a longer name:
// "Foo" also matches in "Foobar", but not in "MyFoo". That byte is read from the original code,
// not from the text inserted before it.
bool ReplaceInCode(std::string& code, const std::string& from, const std::string& to) {
  if (from.empty()) return false;
  auto nameByte = [](unsigned char c) {
    return c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  std::string out;
  bool done = false;
  size_t copied = 0;
  for (size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      // A literal: up to its closing quote, escapes skipped.
      size_t j = i + 1;
      while (j < code.size() && code[j] != c) j += code[j] == '\\' ? 2 : 1;
      // For an unclosed literal this passes the end of the code and ends the loop; the text from
      // `copied` on is still appended below.
      i = j + 1;
    } else if (code.compare(i, from.size(), from) == 0 &&
               (i == 0 || !nameByte(static_cast<unsigned char>(code[i - 1])))) {
      out.append(code, copied, i - copied);
      out += to;
      i += from.size();
      copied = i;
      done = true;
    } else {
      ++i;
    }
  }
  if (!done) return false;
  out.append(code, copied, std::string::npos);
  code = std::move(out);
  return true;
}

std::string TabsToBlanks(std::string text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
  return text;
}

std::string EscapeCppString(const std::string& text) {
  std::string out;
  // The unsigned type matters: as signed values, bytes of 0x80 and above would be below 0x20 and
  // UTF-8 text would be turned into escapes.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          // Three digits are written each time because a C++ octal escape takes at most three:
          // byte 1 followed by '7' becomes \0017 and still reads as two characters. A shorter \1
          // would swallow the 7.
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace scriptcc
