#include "foundation/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "platform/codepage.h"
#include "platform/format.h"

std::string Str_WideToMultiByte(const WideString& text, int codePage) {
  return plat::EncodeFromUtf16(text, codePage);
}

WideString Str_MultiByteToWide(const std::string& text, int codePage) {
  return plat::DecodeToUtf16(text, codePage);
}

std::string Str_ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage) {
  return plat::ConvertCodePage(text, fromCodePage, toCodePage);
}

std::string Str_ChangeCodePage(const std::string& text, int fromCodePage, int toCodePage) {
  return plat::ConvertCodePage(text, fromCodePage, toCodePage);
}

std::string Str_Utf8ToAnsi(const std::string& text) {
  return plat::ConvertCodePage(text, plat::kCodePageUtf8, plat::kCodePageSystem);
}

std::string Str_ToInternal(const std::string& text) {
  if (plat::IsValidUtf8(text)) return text;
  return plat::ConvertCodePage(text, plat::kCodePageGbk, plat::kCodePageUtf8);
}

std::string Str_Utf8Prefix(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void Str_SecureClear(std::string& text) {
  // Through a volatile pointer, so the stores are not dropped as dead.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

WideString Str_GbkToWide(const std::string& text) {
  return plat::DecodeToUtf16(Str_ToInternal(text), plat::kCodePageUtf8);
}

std::string Str_WideToGbk(const WideString& text) { return plat::EncodeFromUtf16(text, plat::kCodePageGbk); }

std::string Str_GbkToUtf8(const std::string& text) { return Str_ToInternal(text); }

std::string Str_Utf8ToGbk(const std::string& text) {
  return plat::ConvertCodePage(text, plat::kCodePageUtf8, plat::kCodePageGbk);
}

std::string File_Utf8ToGbk(const std::string& text) {
  // GBK has no no-break space: it becomes a plain blank rather than a '?'.
  return Str_Utf8ToGbk(Str_ReplaceAll(text, "\xC2\xA0", " "));
}

std::string Str_Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = plat::VFormat(format, args);
  va_end(args);
  return out;
}

std::string Str_FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = plat::VFormat(format, args);
  va_end(args);
  return out;
}

std::string Str_FormatOne(const char* format, const std::string& text) {
  // Only the first "%s" is filled; any other '%' is taken literally.
  std::string out;
  const std::string_view f(format ? format : "");
  bool filled = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (f[i + 1] == 's' && !filled) {
        out += text;
        filled = true;
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return out;
}

std::string Str_IntToDecString(int value) { return std::to_string(value); }
std::string Str_FromInt(int value) { return Str_IntToDecString(value); }

std::string Str_DoubleToString(int decimals, double value) {
  if (decimals < 0) decimals = 0;
  return Str_Format("%.*f", decimals, value);
}

long Str_ToLong(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

double Str_ToDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

int Str_LeadingDigitsToInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

bool Str_IsNumber(const std::string& text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  return true;
}

bool Str_CreateGuid(std::string& out) {
  // One generator per thread, seeded once from the system's entropy: an
  // order carries a new id on every request, and opening the entropy source
  // for each would cost more than the rest of the id.
  thread_local std::unique_ptr<std::mt19937_64> engine;
  if (!engine) {
    try {
      std::random_device rd;
      std::seed_seq seed{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
      engine = std::make_unique<std::mt19937_64>(seed);
    } catch (...) {
      return false;
    }
  }
  unsigned char b[16];
  for (size_t i = 0; i < sizeof b; i += 8) {
    const std::uint64_t v = (*engine)();
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(b + i, &v, 8);  // the value's bytes from its lowest
    } else {
      for (size_t k = 0; k < 8; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
  // 32 hex digits, the bytes in order; the third group (bytes 6 and 7) in
  // small letters, the rest in capitals. Written by hand: every order makes one.
  char digits[32];
#if defined(__SSE2__)
  // Sixteen digits a step: each byte's two nibbles side by side, then each
  // nibble its digit ('0' + n, and 7 more for a capital letter, 39 for a
  // small one).
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  for (size_t half = 0; half < 2; ++half) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + 8 * half));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    const __m128i low = _mm_and_si128(bytes, nibble);
    const __m128i n = _mm_unpacklo_epi8(high, low);  // the digits' values in order
    const __m128i letters = half == 0 ? _mm_setr_epi8(7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 39, 39, 39, 39)
                                      : _mm_set1_epi8(7);
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, nine), letters);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 16 * half),
                     _mm_add_epi8(_mm_add_epi8(n, zero), letter));
  }
#else
  constexpr char kUpper[] = "0123456789ABCDEF";
  constexpr char kLower[] = "0123456789abcdef";
  for (size_t i = 0; i < sizeof b; ++i) {
    const char* hex = i == 6 || i == 7 ? kLower : kUpper;
    digits[2 * i] = hex[b[i] >> 4];
    digits[2 * i + 1] = hex[b[i] & 0x0F];
  }
#endif
  // A new string made from the digits and moved in: fewer steps than
  // growing `out` in place, which first fills its new room.
  out = std::string(digits, sizeof digits);
  return true;
}

void Str_ReplaceAllInPlace(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    pos += replacement.size();
  }
}

std::string Str_ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  std::string copy = text;
  Str_ReplaceAllInPlace(copy, search, replacement);
  return copy;
}

void Str_SplitWords(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  // ASCII only, whatever the locale says of other bytes.
  const auto isWord = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !isWord(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && isWord(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
}

void Str_Split(const std::string& delimiter, const std::string& text, std::vector<std::string>& out) {
  if (delimiter.empty()) {
    out.push_back(text);
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find(delimiter, start);
    if (pos == std::string::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + delimiter.size();
  }
}

int Str_IndexOf(const std::vector<std::string>& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<int>(i);
  }
  return -1;
}

std::string Str_PrependWithSlash(const std::string& name, const std::string& text) {
  return text.empty() ? name : name + "/" + text;
}

bool Str_FindNoCase(std::string_view text, std::string_view needle) {
  const size_t m = needle.size();
  if (m == 0) return true;
  if (m > text.size()) return false;
  const auto up = [](char c) { return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))); };
  // Shift at the byte after the window: needle length + 1 for a byte the
  // needle lacks, else its distance from the needle's end (last occurrence).
  size_t shift[256];
  for (size_t& s : shift) s = m + 1;
  for (size_t i = 0; i < m; ++i) shift[up(needle[i])] = m - i;
  for (size_t pos = 0; pos + m <= text.size();) {
    size_t i = 0;
    while (i < m && up(text[pos + i]) == up(needle[i])) ++i;
    if (i == m) return true;
    if (pos + m >= text.size()) return false;
    pos += shift[up(text[pos + m])];
  }
  return false;
}

bool Str_EqualsAnyOf4(const std::string& text, const std::string (&list)[4]) {
  for (const auto& s : list) {
    if (s == text) return true;
  }
  return false;
}

WideString Str_AlignTwoWords(const std::string& text) {
  std::vector<std::string> parts;
  Str_Split(" ", text, parts);
  if (parts.size() != 2) return Str_GbkToWide(text);
  WideString first = Str_GbkToWide(parts[0]);
  if (first.size() < 7) first.append(7 - first.size(), u' ');
  return first + Str_GbkToWide(parts[1]);
}

std::string Str_UrlEncodeComponent(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const unsigned char c : Str_GbkToUtf8(text)) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

int Str_UrlEncode(const std::string& text, std::string& out) {
  if (text.empty()) return 0;
  const std::string utf8 = Str_GbkToUtf8(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string enc;
  enc.reserve(utf8.size() * 3);
  for (const unsigned char c : utf8) {
    if (c >= 33 && c <= 126) {
      enc += static_cast<char>(c);
    } else if (c == ' ') {
      enc += '+';
    } else {
      enc += '%';
      enc += kHex[c >> 4];
      enc += kHex[c & 0x0F];
    }
  }
  out = std::move(enc);
  return static_cast<int>(utf8.size());
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Str_UrlDecode(const char* input, std::string& out, int maxSteps) {
  if (!input || maxSteps <= 0) return false;
  std::string dec;
  int steps = 0;
  for (const char* p = input; *p && steps < maxSteps; ++steps) {
    if (*p == '%' && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
      dec += static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
      p += 3;
    } else if (*p == '+') {
      dec += ' ';
      ++p;
    } else {
      dec += *p++;  // a '%' without two hexadecimal digits stays as it is
    }
  }
  out = std::move(dec);
  return true;
}

std::string Path_ToNative(std::string_view path) {
  std::string p(path);
  for (auto& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}
