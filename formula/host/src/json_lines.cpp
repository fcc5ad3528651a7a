// JSON lines of the test host; see json_lines.h.
//
// A line is written through a cursor into room taken ahead in the text (one
// size check per field), and the text is cut to what was written at the end.
#include "formula/json_lines.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// `v` with 12 significant digits as printf's "%.12g" writes it, for
// 1e-4 <= |v| < 1e11 (fixed notation, trailing zeros dropped): v is
// m * 2^e exactly, so v * 10^k = m * 5^k * 2^(e+k) is split into its whole
// part and the rest without rounding (m * 5^k takes at most 88 bits), and
// the whole part is rounded by the exact rest. An exact half goes the
// library's way. The end, or null.
char* TwelveDigits(char* p, double v, bool& fraction) {
  static constexpr uint64_t kFives[] = {1ULL,           5ULL,           25ULL,           125ULL,
                                        625ULL,         3125ULL,        15625ULL,        78125ULL,
                                        390625ULL,      1953125ULL,     9765625ULL,      48828125ULL,
                                        244140625ULL,   1220703125ULL,  6103515625ULL,   30517578125ULL};
  // The doubles nearest 1e-4 ... 1e11; each of the negative powers lies just
  // above the true power, so "a >= kLimits[i]" tells the decimal exponent.
  static constexpr double kLimits[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3,
                                       1e4,  1e5,  1e6,  1e7,  1e8, 1e9, 1e10, 1e11};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const double a = std::fabs(v);
  if (!(a >= kLimits[0] && a < kLimits[15])) return nullptr;
  // a = m * 2^(exponent - 1075), a normal number.
  const auto bits = std::bit_cast<uint64_t>(a);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = static_cast<int>(bits >> 52);
  // The decimal exponent of a: that of its power of two, floor(e * log10 2)
  // for 2^e <= a, or one more.
  int x = ((exponent - 1023) * 1233) >> 12;
  if (a >= kLimits[x + 5]) ++x;
  const int k = 11 - x;                  // 0..15
  const int shift = 1075 - exponent - k;  // |v| * 10^k = m * 5^k / 2^shift
  const unsigned __int128 product = static_cast<unsigned __int128>(m) * kFives[k];
  uint64_t digits;
  if (shift <= 0) {
    digits = static_cast<uint64_t>(product << -shift);
  } else {
    if (shift >= 100) return nullptr;
    const unsigned __int128 one = 1;
    const unsigned __int128 rest = product & ((one << shift) - 1), half = one << (shift - 1);
    if (rest == half) return nullptr;
    digits = static_cast<uint64_t>(product >> shift) + (rest > half ? 1 : 0);
  }
  if (digits >= 1000000000000ULL) {  // rounded up to the next power of ten
    digits /= 10;
    ++x;
  }
  // Twelve digits, two at a time from both halves.
  char d[12];
  auto high = static_cast<uint32_t>(digits / 1000000), low = static_cast<uint32_t>(digits % 1000000);
  for (int i = 4; i >= 0; i -= 2) {
    std::memcpy(d + i, kPairs + 2 * (high % 100), 2);
    std::memcpy(d + 6 + i, kPairs + 2 * (low % 100), 2);
    high /= 100;
    low /= 100;
  }
  int last = 11;  // the last digit kept: trailing zeros of the fraction go
  while (last > 0 && last > x && d[last] == '0') --last;
  if (v < 0) *p++ = '-';
  if (x < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > x; --i) *p++ = '0';
    std::memcpy(p, d, static_cast<size_t>(last + 1));
    fraction = true;
    return p + last + 1;
  }
  std::memcpy(p, d, static_cast<size_t>(x + 1));
  p += x + 1;
  fraction = last > x;
  if (fraction) {
    *p++ = '.';
    std::memcpy(p, d + x + 1, static_cast<size_t>(last - x));
    p += last - x;
  }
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

char* JsonLine::WriteNumber(char* p, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  // A whole number below 1e11 (a bar's index, a price on a whole tick) is
  // its digits: twelve significant digits hold it whole.
  if (std::fabs(value) < 1e11) {
    const auto whole = static_cast<int64_t>(value);
    if (static_cast<double>(whole) == value && (whole != 0 || !std::signbit(value))) {
      p = std::to_chars(p, p + 24, whole).ptr;
      std::memcpy(p, ".0", 2);
      return p + 2;
    }
  }
  bool fraction = false;
  if (char* const quick = TwelveDigits(p, value, fraction)) {
    p = quick;
  } else {
    char* const start = p;
    p = std::to_chars(p, p + kNumberRoom - 2, value, std::chars_format::general, 12).ptr;
    fraction = std::string_view(start, static_cast<size_t>(p - start)).find_first_of(".e") != std::string_view::npos;
  }
  // A whole double keeps a fraction, so it reads back as a double.
  if (!fraction) {
    *p++ = '.';
    *p++ = '0';
  }
  return p;
}

JsonLine& JsonLine::Number(std::string_view key, double value) {
  Key(key);
  Room(kNumberRoom);
  m_p = WriteNumber(m_p, value);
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
