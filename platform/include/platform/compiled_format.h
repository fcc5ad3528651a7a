// printf-style formats read when the program is compiled.
//
// A format given as a template argument (`plat::AppendCompiled<"a=%d b=%s">(out, 1, "x")`)
// is split into its literal pieces and directives by the compiler, and each
// argument's type is checked against its directive there: a directive this
// header does not make, or an argument of the wrong kind, does not compile.
// At run time the pieces are copied and the values made without reading the
// format. The text is what printf makes of the same format and values, byte
// for byte (the same digits code as plat::Format; the tests compare both with
// snprintf).
//
// Directives: %d %i (an int or a smaller integer), %ld %lld %zd (a 64-bit
// signed one), %u %x %X (unsigned int or smaller), %lu %llu %zu %lx (64-bit
// unsigned), %c (an integer), %s (const char*, std::string,
// std::string_view; a null pointer as "(null)"; a string or view is written
// whole, by its size), %f %F %lf and %.Nf (N at most
// 64; float or double), %%; each with the flags '-' and '0' and a width up to
// 4096. No precision on %s or the integers, no '+', ' ', '#' or '*'.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

// What a directive makes of its argument.
enum class FormatKind : std::uint8_t { kEnd, kSigned, kUnsigned, kHex, kHexUpper, kChar, kText, kFixed, kFixedUpper };

// A literal piece of the format (`literalSize` bytes from `literalStart`)
// and the directive after it (kEnd: none, the format's last piece).
struct FormatPiece {
  std::uint16_t literalStart = 0;
  std::uint16_t literalSize = 0;
  FormatKind kind = FormatKind::kEnd;
  bool left = false;   // '-'
  bool zero = false;   // '0'
  bool wide = false;   // a 64-bit length modifier (l, ll, z, j, t)
  std::int8_t precision = -1;
  std::uint16_t width = 0;
};

inline constexpr std::size_t kMostFormatPieces = 32;

// A format split into pieces; `error` names what the format holds that this
// header does not make (null when it holds nothing of the kind).
struct ParsedFormat {
  const char* text = nullptr;
  std::size_t count = 0;  // pieces, the last of kind kEnd
  FormatPiece pieces[kMostFormatPieces]{};
  const char* error = nullptr;
};

// One argument as the directive reads it (the directive says which member).
struct FormatArg {
  union {
    long long whole;
    unsigned long long natural;
    double real;
    const char* text;
  };
  std::size_t size = 0;  // a text's bytes
};

// Appends `format` made with `args` (one a directive, in order) to `out`.
// Any thread; no errors (the format was checked when it was compiled).
void AppendParsed(std::string& out, const ParsedFormat& format, const FormatArg* args);
// "%.Nf" of `value` written at `out` as printf writes it (N = `precision`,
// 0 to 64; no width), its end returned. `out` has room for
// format_detail::FixedBound(value, precision) bytes. Any thread.
char* WriteFixed(char* out, double value, int precision);

namespace format_detail {

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
  char text[N]{};
  consteval Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

consteval ParsedFormat Parse(const char* text, std::size_t size) {
  ParsedFormat f;
  f.text = text;
  if (size > 0xffff) {
    f.error = "the format is longer than 65,535 bytes";
    return f;
  }
  std::size_t start = 0;
  std::size_t i = 0;
  const auto add = [&](std::size_t literalEnd) -> FormatPiece* {
    if (f.count == kMostFormatPieces) {
      f.error = "the format has more pieces than kMostFormatPieces";
      return nullptr;
    }
    FormatPiece& p = f.pieces[f.count++];
    p.literalStart = static_cast<std::uint16_t>(start);
    p.literalSize = static_cast<std::uint16_t>(literalEnd - start);
    return &p;
  };
  while (i < size) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < size && text[i + 1] == '%') {  // the literal goes on after its one '%'
      FormatPiece* p = add(i + 1);
      if (p == nullptr) return f;
      i += 2;
      start = i;
      continue;
    }
    FormatPiece* p = add(i);
    if (p == nullptr) return f;
    ++i;
    for (;; ++i) {
      if (i < size && text[i] == '-') {
        p->left = true;
      } else if (i < size && text[i] == '0') {
        p->zero = true;
      } else {
        break;
      }
    }
    int width = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
      width = width * 10 + (text[i++] - '0');
      if (width > 4096) {
        f.error = "a width above 4096";
        return f;
      }
    }
    p->width = static_cast<std::uint16_t>(width);
    if (i < size && text[i] == '.') {
      ++i;
      int precision = 0;
      while (i < size && text[i] >= '0' && text[i] <= '9') {
        precision = precision * 10 + (text[i++] - '0');
        if (precision > 64) {
          f.error = "a precision above 64";
          return f;
        }
      }
      p->precision = static_cast<std::int8_t>(precision);
    }
    if (i < size && text[i] == 'l') {
      ++i;
      p->wide = true;
      if (i < size && text[i] == 'l') ++i;
    } else if (i < size && (text[i] == 'z' || text[i] == 'j' || text[i] == 't')) {
      ++i;
      p->wide = true;
    }
    const char c = i < size ? text[i] : '\0';
    switch (c) {
      case 'd':
      case 'i': p->kind = FormatKind::kSigned; break;
      case 'u': p->kind = FormatKind::kUnsigned; break;
      case 'x': p->kind = FormatKind::kHex; break;
      case 'X': p->kind = FormatKind::kHexUpper; break;
      case 'c': p->kind = FormatKind::kChar; break;
      case 's': p->kind = FormatKind::kText; break;
      case 'f': p->kind = FormatKind::kFixed; break;
      case 'F': p->kind = FormatKind::kFixedUpper; break;
      default: f.error = "a directive other than d i u x X c s f F %"; return f;
    }
    const bool fixed = p->kind == FormatKind::kFixed || p->kind == FormatKind::kFixedUpper;
    if (p->precision >= 0 && !fixed) {
      f.error = "a precision on a directive other than f";
      return f;
    }
    if (p->wide && (p->kind == FormatKind::kChar || p->kind == FormatKind::kText)) {
      f.error = "a length modifier on c or s (wide characters)";
      return f;
    }
    if (p->zero && (p->kind == FormatKind::kChar || p->kind == FormatKind::kText)) {
      f.error = "the flag 0 on c or s";
      return f;
    }
    if (fixed && p->precision < 0) p->precision = 6;
    // A width no text of the directive is narrower than pads nothing:
    // "%2f" is at least "0.000000" or "nan".
    const int shortest = p->kind == FormatKind::kText ? 0 : fixed && p->precision > 0 ? 3 : 1;
    if (p->width <= shortest) {
      p->width = 0;
      p->left = false;
      p->zero = false;
    }
    ++i;
    start = i;
  }
  FormatPiece* last = add(size);
  if (last != nullptr) last->kind = FormatKind::kEnd;
  return f;
}

template <Literal F>
inline constexpr ParsedFormat kParsed = Parse(F.text, sizeof(F.text) - 1);

template <typename T>
using Bare = std::remove_cvref_t<T>;

template <typename T>
constexpr bool kIsText = std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*> ||
                         std::is_same_v<Bare<T>, std::string> || std::is_same_v<Bare<T>, std::string_view>;

// Whether an argument of type T is what directive `p` reads.
template <typename T>
consteval bool Fits(const FormatPiece& p) {
  using U = Bare<T>;
  constexpr bool integral = std::is_integral_v<U> || std::is_enum_v<U>;
  switch (p.kind) {
    case FormatKind::kSigned:
      if constexpr (std::is_enum_v<U>) {
        return !p.wide && sizeof(U) <= sizeof(int);
      } else if constexpr (std::is_integral_v<U>) {
        // An int, or a smaller integer the call promotes to one.
        if (p.wide) return std::is_signed_v<U> && sizeof(U) == 8;
        return std::is_signed_v<U> ? sizeof(U) <= sizeof(int) : sizeof(U) < sizeof(int);
      } else {
        return false;
      }
    case FormatKind::kUnsigned:
    case FormatKind::kHex:
    case FormatKind::kHexUpper:
      if constexpr (std::is_integral_v<U>) {
        if (p.wide) return std::is_unsigned_v<U> && sizeof(U) == 8;
        return std::is_unsigned_v<U> && sizeof(U) <= sizeof(unsigned) && !std::is_same_v<U, bool>;
      } else {
        return false;
      }
    case FormatKind::kChar: return integral;
    case FormatKind::kText: return kIsText<T>;
    case FormatKind::kFixed:
    case FormatKind::kFixedUpper: return std::is_floating_point_v<U> && !std::is_same_v<U, long double>;
    case FormatKind::kEnd: break;
  }
  return false;
}

// Whether Args are, in order, what the format's directives read, as many as they are.
template <typename... Args>
consteval bool ArgumentsFit(const ParsedFormat& f) {
  if (f.error != nullptr || f.count == 0) return false;
  std::size_t directives = 0;
  for (std::size_t i = 0; i < f.count; ++i)
    if (f.pieces[i].kind != FormatKind::kEnd) ++directives;
  if (directives != sizeof...(Args)) return false;
  std::size_t at = 0;
  [[maybe_unused]] const auto next = [&]() -> const FormatPiece& {
    while (f.pieces[at].kind == FormatKind::kEnd) ++at;
    return f.pieces[at++];
  };
  return (Fits<Args>(next()) && ...);
}

template <typename T>
inline FormatArg Pack(const T& value) {
  using U = Bare<T>;
  FormatArg a;
  if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    a.text = value.data();
    a.size = value.size();
  } else if constexpr (std::is_array_v<U>) {
    a.text = value;
    a.size = std::strlen(value);
  } else if constexpr (kIsText<T>) {
    // A null text as the C library prints it.
    a.text = value != nullptr ? value : "(null)";
    a.size = std::strlen(a.text);
  } else if constexpr (std::is_floating_point_v<U>) {
    a.real = static_cast<double>(value);
  } else if constexpr (std::is_enum_v<U>) {
    a.whole = static_cast<long long>(value);
  } else if constexpr (std::is_signed_v<U>) {
    a.whole = value;
  } else {
    a.natural = value;
  }
  return a;
}

// "00" to "99", two digits a number.
struct DigitPairs {
  char text[200]{};
  consteval DigitPairs() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// The decimal digits of `v` written at `p` (room for 20), their end: two
// digits a step from the back, as std::to_chars makes them.
inline char* WriteNatural(char* p, std::uint64_t v) {
  std::size_t n = 1;
  for (std::uint64_t t = v; t >= 10; t /= 10) ++n;
  char* const end = p + n;
  char* q = end;
  while (v >= 100) {
    const std::uint64_t r = v % 100;
    v /= 100;
    q -= 2;
    q[0] = kDigitPairs.text[2 * r];
    q[1] = kDigitPairs.text[2 * r + 1];
  }
  if (v >= 10) {
    q[-2] = kDigitPairs.text[2 * v];
    q[-1] = kDigitPairs.text[2 * v + 1];
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
  return end;
}

// The same for a signed value, a '-' before a negative one's digits.
inline char* WriteWhole(char* p, long long v) {
  if (v >= 0) return WriteNatural(p, static_cast<std::uint64_t>(v));
  *p = '-';
  return WriteNatural(p + 1, 0ULL - static_cast<std::uint64_t>(v));
}

inline constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};

// "%.Pf" of `magnitude` (not negative, P at most 9) written at `p` (room
// for 17 + P), its end, when the double's own product with 10^P decides the
// rounding: the value is below 1e15, the product below 2^52 and its
// fraction not one half. Halves are doubles there, so a product rounded to
// the nearest double never crosses one: a value below a half stays at or
// below it, and one above stays at or above. Null otherwise, nothing
// written (the exact value is rounded then, ties to even, as printf does).
template <int P>
inline char* WriteFixedByProduct(char* p, double magnitude) {
  static_assert(P >= 0 && P <= 9);
  if (!(magnitude < 1e15)) return nullptr;
  const double x = magnitude * static_cast<double>(kPowersOfTen[P]);
  if (!(x < 0x1p52)) return nullptr;
  const auto whole = static_cast<std::uint64_t>(x);        // x's floor: x is not negative
  const double fraction = x - static_cast<double>(whole);  // exact: x is below 2^52
  if (fraction == 0.5) return nullptr;
  const std::uint64_t units = whole + (fraction > 0.5 ? 1 : 0);
  if constexpr (P == 0) {
    return WriteNatural(p, units);
  } else {
    p = WriteNatural(p, units / kPowersOfTen[P]);
    *p++ = '.';
    std::uint64_t below = units % kPowersOfTen[P];
    char* q = p + P;
    for (int left = P; left >= 2; left -= 2) {
      q -= 2;
      std::memcpy(q, kDigitPairs.text + 2 * (below % 100), 2);
      below /= 100;
    }
    if constexpr (P % 2 == 1) q[-1] = static_cast<char>('0' + below);
    return p + P;
  }
}

// The same with the precision read at run time (0 to 9; null above).
inline char* WriteFixedByProduct(char* p, double magnitude, int precision) {
  switch (precision) {
    case 0: return WriteFixedByProduct<0>(p, magnitude);
    case 1: return WriteFixedByProduct<1>(p, magnitude);
    case 2: return WriteFixedByProduct<2>(p, magnitude);
    case 3: return WriteFixedByProduct<3>(p, magnitude);
    case 4: return WriteFixedByProduct<4>(p, magnitude);
    case 5: return WriteFixedByProduct<5>(p, magnitude);
    case 6: return WriteFixedByProduct<6>(p, magnitude);
    case 7: return WriteFixedByProduct<7>(p, magnitude);
    case 8: return WriteFixedByProduct<8>(p, magnitude);
    case 9: return WriteFixedByProduct<9>(p, magnitude);
    default: return nullptr;
  }
}

// "%.Pf" of `value` written at `p` as printf writes it (room for
// FixedBound(value, P) bytes), its end: made here when the product decides
// the rounding, else by WriteFixed.
template <int P>
inline char* WriteFixedOf(char* p, double value) {
  if constexpr (P <= 9) {
    const bool negative = std::signbit(value);
    if (char* end = WriteFixedByProduct<P>(p + (negative ? 1 : 0), negative ? -value : value)) {
      if (negative) *p = '-';
      return end;
    }
  }
  return WriteFixed(p, value, P);
}

// Whether every directive of F is one the inline writer makes: %d %i %u
// (any length), %s, and %f or %.Nf, without a width.
template <Literal F>
consteval bool InlineMade() {
  const ParsedFormat& f = kParsed<F>;
  if (f.error != nullptr) return false;
  for (std::size_t i = 0; i < f.count; ++i) {
    const FormatPiece& p = f.pieces[i];
    if (p.width != 0) return false;
    if (p.kind != FormatKind::kEnd && p.kind != FormatKind::kSigned && p.kind != FormatKind::kUnsigned &&
        p.kind != FormatKind::kText && p.kind != FormatKind::kFixed)
      return false;
  }
  return true;
}

// The argument of piece I (pieces before it with a directive, counted).
template <Literal F, std::size_t I>
consteval std::size_t ArgumentOf() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < I; ++i)
    if (kParsed<F>.pieces[i].kind != FormatKind::kEnd) ++n;
  return n;
}

// The bytes of F's text that do not hang on its arguments' values: the
// literal pieces and 24 for a whole number.
template <Literal F>
consteval std::size_t FixedBytes() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kParsed<F>.count; ++i) {
    const FormatPiece& p = kParsed<F>.pieces[i];
    n += p.literalSize;
    if (p.kind == FormatKind::kSigned || p.kind == FormatKind::kUnsigned) n += 24;
  }
  return n;
}

// The room a line is made in on the stack.
inline constexpr std::size_t kInlineRoom = 512;

// The most bytes "%.Nf" makes of `value`: its whole part has at most 15
// digits below 1e15, 309 above (an infinity or NaN: 4).
inline std::size_t FixedBound(double value, int precision) {
  return static_cast<std::size_t>(precision) + (value < 1e15 && value > -1e15 ? 20 : 330);
}

// The bytes piece I adds to the fixed ones at most.
template <Literal F, std::size_t I>
inline std::size_t PieceBound(const FormatArg* args) {
  constexpr FormatPiece piece = kParsed<F>.pieces[I];
  if constexpr (piece.kind == FormatKind::kText) {
    // Past the room alone (the sum of a few cannot wrap).
    const std::size_t size = args[ArgumentOf<F, I>()].size;
    return size < kInlineRoom ? size : kInlineRoom + 1;
  } else if constexpr (piece.kind == FormatKind::kFixed) {
    return FixedBound(args[ArgumentOf<F, I>()].real, piece.precision);
  } else {
    return 0;
  }
}

// The `head` pieces, `format` made with `args` (AppendParsed) and, when
// `endLine`, a line end unless the text ends in one, appended to `out` piece
// by piece: the road of a format or line the stack room does not serve.
inline void AppendGeneral(std::string& out, const std::string_view* head, std::size_t headCount, bool endLine,
                          const ParsedFormat& format, const FormatArg* args) {
  for (std::size_t h = 0; h < headCount; ++h) out.append(head[h]);
  AppendParsed(out, format, args);
  if (endLine && (out.empty() || out.back() != '\n')) out += '\n';
}

// The writes below stay inside the room (AppendInline bounds them first),
// which GCC cannot see through the sum of the bounds.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
#pragma GCC diagnostic ignored "-Warray-bounds"

// `n` bytes from `from` copied to `to`: up to 32 in two moves of a fixed
// size that may overlap (log lines' starts, origins and codes), more by
// std::memcpy.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    if (n > 32) {
      std::memcpy(to, from, n);
      return;
    }
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Piece I written at `p`; the end of what it wrote.
template <Literal F, std::size_t I>
inline char* WritePiece(char* p, const FormatArg* args) {
  constexpr FormatPiece piece = kParsed<F>.pieces[I];
  if constexpr (piece.literalSize > 0) {
    std::memcpy(p, F.text + piece.literalStart, piece.literalSize);
    p += piece.literalSize;
  }
  if constexpr (piece.kind == FormatKind::kEnd) {
    return p;
  } else {
    const FormatArg& arg = args[ArgumentOf<F, I>()];
    if constexpr (piece.kind == FormatKind::kSigned) {
      return WriteWhole(p, arg.whole);
    } else if constexpr (piece.kind == FormatKind::kUnsigned) {
      return WriteNatural(p, arg.natural);
    } else if constexpr (piece.kind == FormatKind::kText) {
      CopyShort(p, arg.text, arg.size);
      return p + arg.size;
    } else {
      return WriteFixedOf<piece.precision>(p, arg.real);
    }
  }
}

// The `head` pieces, F made with `args`, and a line end when `endLine` and
// the text does not end in one, into `out`: written on the stack piece by
// piece and appended once, or, past the room, piece by piece.
template <Literal F, std::size_t... I>
inline void AppendInline(std::string& out, const std::string_view* head, std::size_t headCount, bool endLine,
                         const FormatArg* args, std::index_sequence<I...>) {
  std::size_t bound = FixedBytes<F>() + (PieceBound<F, I>(args) + ... + 0) + 1;
  for (std::size_t h = 0; h < headCount; ++h) bound += head[h].size() < kInlineRoom ? head[h].size() : kInlineRoom;
  if (bound > kInlineRoom) return AppendGeneral(out, head, headCount, endLine, kParsed<F>, args);
  char room[kInlineRoom];
  char* p = room;
  for (std::size_t h = 0; h < headCount; ++h) {
    CopyShort(p, head[h].data(), head[h].size());
    p += head[h].size();
  }
  ((p = WritePiece<F, I>(p, args)), ...);
  if (endLine && (p == room ? out.empty() || out.back() != '\n' : p[-1] != '\n')) *p++ = '\n';
  out.append(room, static_cast<std::size_t>(p - room));
}

#pragma GCC diagnostic pop

}  // namespace format_detail

// The parsed form of the format F, made by the compiler; ill-formed when F
// holds a directive this header does not make.
template <format_detail::Literal F>
constexpr const ParsedFormat& CompiledFormat() {
  static_assert(format_detail::kParsed<F>.error == nullptr, "the format holds a directive plat::AppendCompiled does not make");
  return format_detail::kParsed<F>;
}

// The arguments of a compiled format, checked against its directives.
template <format_detail::Literal F, typename... Args>
struct CompiledArgs {
  static_assert(format_detail::kParsed<F>.error == nullptr, "the format holds a directive plat::AppendCompiled does not make");
  static_assert(format_detail::ArgumentsFit<Args...>(format_detail::kParsed<F>),
                "the arguments are not, in number and kind, what the format's directives read");
  explicit CompiledArgs(const Args&... args) : values{format_detail::Pack(args)..., FormatArg{}} {}
  FormatArg values[sizeof...(Args) + 1];
};

// The format F made with `values` (CompiledArgs<F, ...>::values) as printf
// makes it, appended to `out` after the `headCount` texts of `head`, and
// then, when `endLine`, a line end unless the text ends in one already (a
// log line: its start, the message, its end). Any thread; no errors.
template <format_detail::Literal F>
inline void AppendCompiledValues(std::string& out, const std::string_view* head, std::size_t headCount, bool endLine,
                                 const FormatArg* values) {
  if constexpr (format_detail::InlineMade<F>()) {
    format_detail::AppendInline<F>(out, head, headCount, endLine, values,
                                   std::make_index_sequence<format_detail::kParsed<F>.count>());
  } else {
    format_detail::AppendGeneral(out, head, headCount, endLine, CompiledFormat<F>(), values);
  }
}

// The same with the arguments themselves.
template <format_detail::Literal F, typename... Args>
inline void AppendCompiledLine(std::string& out, const std::string_view* head, std::size_t headCount, bool endLine,
                               const Args&... args) {
  const CompiledArgs<F, Args...> packed(args...);
  AppendCompiledValues<F>(out, head, headCount, endLine, packed.values);
}

// Whether `text` holds a carriage return: up to 32 bytes in two looks of a
// fixed size that may overlap, more by std::memchr.
inline bool HoldsCarriageReturn(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n > 32) return std::memchr(p, '\r', n) != nullptr;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  if (n >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, cr))) != 0;
  }
  if (n >= 8) {
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8));
    return (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, cr))) & 0xff) != 0;
  }
#endif
  // Whether a byte of `w` is '\r' (a byte of w ^ 0x0d... is zero).
  const auto any = [](std::uint64_t w) {
    const std::uint64_t x = w ^ 0x0d0d0d0d0d0d0d0dULL;
    return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
  };
  if (n >= 8) {
    std::uint64_t w;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, p + i, 8);
      if (any(w)) return true;
    }
    std::memcpy(&w, p + n - 8, 8);  // the last eight, read again in part
    return any(w);
  }
  if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return any((static_cast<std::uint64_t>(a) << 32) | b);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == '\r') return true;
  return false;
}

namespace format_detail {

// Whether F's literal pieces hold a carriage return.
template <Literal F>
consteval bool LiteralHoldsCarriageReturn() {
  for (std::size_t i = 0; i + 1 < sizeof(F.text); ++i)
    if (F.text[i] == '\r') return true;
  return false;
}

template <Literal F, std::size_t... I>
inline bool ValuesHoldCarriageReturn(const FormatArg* values, std::index_sequence<I...>) {
  const auto holds = [values](auto index) {
    constexpr FormatPiece piece = kParsed<F>.pieces[decltype(index)::value];
    if constexpr (piece.kind == FormatKind::kText) {
      const FormatArg& arg = values[ArgumentOf<F, decltype(index)::value>()];
      return HoldsCarriageReturn(std::string_view(arg.text, arg.size));
    } else if constexpr (piece.kind == FormatKind::kChar) {
      return static_cast<char>(values[ArgumentOf<F, decltype(index)::value>()].whole) == '\r';
    } else {
      return false;
    }
  };
  return (holds(std::integral_constant<std::size_t, I>{}) || ... || false);
}

}  // namespace format_detail

// Whether the text F makes of `values` may hold a carriage return: its
// literal pieces do, or a text or character argument is or holds one
// (numbers never make one).
template <format_detail::Literal F>
inline bool CompiledMayHoldCarriageReturn(const FormatArg* values) {
  if constexpr (format_detail::LiteralHoldsCarriageReturn<F>()) {
    return true;
  } else {
    return format_detail::ValuesHoldCarriageReturn<F>(values,
                                                      std::make_index_sequence<format_detail::kParsed<F>.count>());
  }
}

// The format F made with `args` and appended to `out`, as printf makes it.
// Any thread; no errors.
template <format_detail::Literal F, typename... Args>
inline void AppendCompiled(std::string& out, const Args&... args) {
  AppendCompiledLine<F>(out, nullptr, 0, false, args...);
}

}  // namespace plat
