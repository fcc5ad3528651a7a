// printf-style formatting. Log lines are made on the order road, so the
// directives they use (%d, %s, %.2f and their kin) are made here with
// std::to_chars: the C library's printf works out a double's digits in
// arbitrary precision, several times slower. Any format with a directive
// not handled here goes to vsnprintf whole; the output is the same.
#include "platform/format.h"

#include "platform/compiled_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace plat {
namespace {

enum class Length { None, Char, Short, Long, LongLong, Size, Max, Diff };

struct Directive {
  bool left = false;   // '-': padded on the right
  bool zero = false;   // '0': numbers padded with zeros after the sign
  int width = 0;
  int precision = -1;  // none
  Length length = Length::None;
  char conversion = 0;
};

constexpr int kMostWidth = 4096;
constexpr int kMostPrecision = 64;

// Reads the directive after a '%'; the character after it, or nullptr for a
// directive this formatter leaves to vsnprintf.
const char* ReadDirective(const char* p, Directive& d) {
  for (;; ++p) {
    if (*p == '-') {
      d.left = true;
    } else if (*p == '0') {
      d.zero = true;
    } else {
      break;
    }
  }
  while (*p >= '0' && *p <= '9') {
    d.width = d.width * 10 + (*p++ - '0');
    if (d.width > kMostWidth) return nullptr;
  }
  if (*p == '.') {
    ++p;
    d.precision = 0;
    while (*p >= '0' && *p <= '9') {
      d.precision = d.precision * 10 + (*p++ - '0');
      if (d.precision > kMostPrecision) return nullptr;
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      d.length = Length::Short;
      if (*p == 'h') {
        ++p;
        d.length = Length::Char;
      }
      break;
    case 'l':
      ++p;
      d.length = Length::Long;
      if (*p == 'l') {
        ++p;
        d.length = Length::LongLong;
      }
      break;
    case 'z': ++p, d.length = Length::Size; break;
    case 'j': ++p, d.length = Length::Max; break;
    case 't': ++p, d.length = Length::Diff; break;
    default: break;
  }
  d.conversion = *p;
  switch (d.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      if (d.precision >= 0) return nullptr;
      break;
    case 's':
    case 'c':
      if (d.zero || d.length != Length::None) return nullptr;
      break;
    case 'f':
    case 'F':
      if (d.length != Length::None && d.length != Length::Long) return nullptr;
      break;
    case '%':
      if (d.left || d.zero || d.width != 0 || d.precision >= 0 || d.length != Length::None) return nullptr;
      break;
    default:
      return nullptr;
  }
  return p + 1;
}

// `body` padded to the directive's width where it is narrower (see Pad).
[[gnu::noinline]] void PadToWidth(std::string& out, const Directive& d, std::string_view sign, std::string_view body,
                                  bool zeros) {
  const size_t fill = static_cast<size_t>(d.width) - sign.size() - body.size();
  if (d.left) {
    out += sign;
    out += body;
    out.append(fill, ' ');
  } else if (zeros && d.zero) {
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign;
    out += body;
  }
}

// `body` padded to the directive's width; `sign` ("-" or "") goes before
// zeros that pad a number. Nothing to fill is the usual case, made here.
inline void Pad(std::string& out, const Directive& d, std::string_view sign, std::string_view body, bool zeros) {
  if (static_cast<size_t>(d.width) > sign.size() + body.size()) return PadToWidth(out, d, sign, body, zeros);
  if (!sign.empty()) out.push_back(sign.front());
  out.append(body.data(), body.size());
}

void PutSigned(std::string& out, const Directive& d, long long value) {
  char digits[24];
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  Pad(out, d, value < 0 ? "-" : "", std::string_view(digits, static_cast<size_t>(end - digits)), true);
}

void PutUnsigned(std::string& out, const Directive& d, unsigned long long value) {
  char digits[24];
  const int base = d.conversion == 'x' || d.conversion == 'X' ? 16 : 10;
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  if (d.conversion == 'X') std::transform(digits, end, digits, [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
  Pad(out, d, "", std::string_view(digits, static_cast<size_t>(end - digits)), true);
}

// The digits of `magnitude` (not negative) with `precision` digits after
// the point, as printf makes them; room for 309 + 2 + `precision` bytes.
char* FixedDigits(char* out, double magnitude, int precision) {
  if (char* end = format_detail::WriteFixedByProduct(out, magnitude, precision)) return end;
  return std::to_chars(out, out + 312 + kMostPrecision, magnitude, std::chars_format::fixed, precision).ptr;
}

void PutFixed(std::string& out, const Directive& d, double value) {
  // The widest: 309 digits before the point, the point, kMostPrecision after.
  char digits[400];
  const bool negative = std::signbit(value);
  const double magnitude = negative ? -value : value;
  const int precision = d.precision < 0 ? 6 : d.precision;
  char* end = FixedDigits(digits, magnitude, precision);
  const bool finite = std::isfinite(value);
  if (d.conversion == 'F') std::transform(digits, end, digits, [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
  // Infinities and NaNs are padded with spaces even with '0'.
  Pad(out, d, negative ? "-" : "", std::string_view(digits, static_cast<size_t>(end - digits)), finite);
}

long long SignedArgument(Length length, va_list& args) {
  switch (length) {
    case Length::Char: return static_cast<signed char>(va_arg(args, int));
    case Length::Short: return static_cast<short>(va_arg(args, int));
    case Length::Long: return va_arg(args, long);
    case Length::LongLong: return va_arg(args, long long);
    case Length::Size: return va_arg(args, ssize_t);
    case Length::Max: return va_arg(args, std::intmax_t);
    case Length::Diff: return va_arg(args, std::ptrdiff_t);
    case Length::None: break;
  }
  return va_arg(args, int);
}

unsigned long long UnsignedArgument(Length length, va_list& args) {
  switch (length) {
    case Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::Long: return va_arg(args, unsigned long);
    case Length::LongLong: return va_arg(args, unsigned long long);
    case Length::Size: return va_arg(args, size_t);
    case Length::Max: return va_arg(args, std::uintmax_t);
    case Length::Diff: return static_cast<size_t>(va_arg(args, std::ptrdiff_t));
    case Length::None: break;
  }
  return va_arg(args, unsigned);
}

// The text of one format gathered on the stack and appended to the string
// a piece at a time: a log line's literal pieces and its common directives
// are copied once, into room that needs no check of the string's own.
class Gather {
 public:
  explicit Gather(std::string& out) : m_out(out) {}
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  void Put(const char* text, size_t size) {
    if (size > kRoom - m_size) {
      Flush();
      if (size > kRoom) {
        m_out.append(text, size);
        return;
      }
    }
    std::memcpy(m_buffer + m_size, text, size);
    m_size += size;
  }
  // Room for `size` bytes (at most kRoom) at the end; Grow takes what was written.
  char* Room(size_t size) {
    if (size > kRoom - m_size) Flush();
    return m_buffer + m_size;
  }
  void Grow(const char* end) { m_size = static_cast<size_t>(end - m_buffer); }
  // The gathered text into the string, for what writes to the string itself next.
  void Flush() {
    m_out.append(m_buffer, m_size);
    m_size = 0;
  }

 private:
  static constexpr size_t kRoom = 480;
  std::string& m_out;
  size_t m_size = 0;
  char m_buffer[kRoom];
};

// "%.Nf" of `value` (N at most 9, no width) gathered in place when the
// product decides the rounding; false, nothing gathered, otherwise.
bool GatherFixed(Gather& gather, double value, int precision) {
  const bool negative = std::signbit(value);
  char* room = gather.Room(32);
  char* digits = room + (negative ? 1 : 0);
  char* end = format_detail::WriteFixedByProduct(digits, negative ? -value : value, precision);
  if (end == nullptr) return false;
  if (negative) *room = '-';
  gather.Grow(end);
  return true;
}

// The format made here, appended to `out`; false, with `out` as it was, at
// the first directive left to the C library (the format is read once).
bool FormatHere(std::string& out, const char* format, va_list& args) {
  const size_t start = out.size();
  Gather gather(out);
  const char* p = format;
  for (const char* at = std::strchr(p, '%'); at != nullptr; at = std::strchr(p, '%')) {
    gather.Put(p, static_cast<size_t>(at - p));
    // The directives of most log lines, made without reading flags or width.
    if (at[1] == 'd') {
      char* room = gather.Room(16);
      gather.Grow(std::to_chars(room, room + 16, va_arg(args, int)).ptr);
      p = at + 2;
      continue;
    }
    if (at[1] == 's') {
      const char* text = va_arg(args, const char*);
      if (text == nullptr) text = "(null)";
      gather.Put(text, std::strlen(text));
      p = at + 2;
      continue;
    }
    Directive d;
    if (at[1] == '.' && at[2] == '2' && at[3] == 'f') {
      const double value = va_arg(args, double);
      p = at + 4;
      if (GatherFixed(gather, value, 2)) continue;
      gather.Flush();
      d.precision = 2;
      d.conversion = 'f';
      PutFixed(out, d, value);
      continue;
    }
    p = ReadDirective(at + 1, d);
    if (p == nullptr) {
      out.resize(start);
      return false;
    }
    gather.Flush();
    switch (d.conversion) {
      case 'd':
      case 'i': PutSigned(out, d, SignedArgument(d.length, args)); break;
      case 'u':
      case 'x':
      case 'X': PutUnsigned(out, d, UnsignedArgument(d.length, args)); break;
      case 'f':
      case 'F': PutFixed(out, d, va_arg(args, double)); break;
      case 'c': {
        const char c = static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
        Pad(out, d, "", std::string_view(&c, 1), false);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        // The C library's text for a null pointer, whole or not at all.
        if (s == nullptr) s = d.precision < 0 || d.precision >= 6 ? "(null)" : "";
        const size_t n = d.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(d.precision));
        Pad(out, d, "", std::string_view(s, n), false);
        break;
      }
      default: out += '%'; break;
    }
  }
  gather.Put(p, std::strlen(p));
  gather.Flush();
  return true;
}

}  // namespace

char* WriteFixed(char* out, double value, int precision) {
  const bool negative = std::signbit(value);
  if (negative) *out++ = '-';
  return FixedDigits(out, negative ? -value : value, precision);
}

void AppendParsed(std::string& out, const ParsedFormat& format, const FormatArg* args) {
  Gather gather(out);
  const char* text = format.text;
  for (size_t i = 0; i < format.count; ++i) {
    const FormatPiece& piece = format.pieces[i];
    gather.Put(text + piece.literalStart, piece.literalSize);
    if (piece.kind == FormatKind::kEnd) continue;
    const FormatArg& arg = *args++;
    const bool plain = piece.width == 0;
    if (plain) {
      // The directives of most lines, made in the gathered room.
      switch (piece.kind) {
        case FormatKind::kSigned: {
          char* room = gather.Room(24);
          gather.Grow(std::to_chars(room, room + 24, arg.whole).ptr);
          continue;
        }
        case FormatKind::kUnsigned: {
          char* room = gather.Room(24);
          gather.Grow(std::to_chars(room, room + 24, arg.natural).ptr);
          continue;
        }
        case FormatKind::kText:
          if (arg.text == nullptr) {
            gather.Put("(null)", 6);
          } else {
            gather.Put(arg.text, arg.size);
          }
          continue;
        case FormatKind::kFixed:
          if (GatherFixed(gather, arg.real, piece.precision)) continue;
          break;
        default: break;
      }
    }
    gather.Flush();
    Directive d;
    d.left = piece.left;
    d.zero = piece.zero;
    d.width = piece.width;
    d.precision = piece.precision;
    switch (piece.kind) {
      case FormatKind::kSigned:
        d.conversion = 'd';
        PutSigned(out, d, arg.whole);
        break;
      case FormatKind::kUnsigned:
      case FormatKind::kHex:
      case FormatKind::kHexUpper:
        d.conversion = piece.kind == FormatKind::kUnsigned ? 'u' : piece.kind == FormatKind::kHex ? 'x' : 'X';
        PutUnsigned(out, d, arg.natural);
        break;
      case FormatKind::kChar: {
        const char c = static_cast<char>(static_cast<unsigned char>(arg.whole));
        Pad(out, d, "", std::string_view(&c, 1), false);
        break;
      }
      case FormatKind::kText:
        Pad(out, d, "", arg.text != nullptr ? std::string_view(arg.text, arg.size) : std::string_view("(null)"),
            false);
        break;
      case FormatKind::kFixed:
      case FormatKind::kFixedUpper:
        d.conversion = piece.kind == FormatKind::kFixed ? 'f' : 'F';
        PutFixed(out, d, arg.real);
        break;
      case FormatKind::kEnd: break;
    }
  }
  gather.Flush();
}

namespace {

std::string FormatByLibrary(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  va_copy(copy, args);
  std::vsnprintf(out.data(), out.size(), format, copy);
  va_end(copy);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

void VFormatAppend(std::string& out, const char* format, va_list args) {
  if (!format) return;
  va_list copy;
  va_copy(copy, args);
  const bool made = FormatHere(out, format, copy);
  va_end(copy);
  if (!made) out += FormatByLibrary(format, args);
}

std::string VFormat(const char* format, va_list args) {
  std::string out;
  if (!format) return out;
  out.reserve(std::strlen(format) + 64);
  VFormatAppend(out, format, args);
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

}  // namespace plat
