// Code-page conversion through iconv.
//
// Code pages are named by the numbers the suite's files and peers use:
// 936 (GBK), 65001 (UTF-8), 54936 (GB18030), 950 (Big5), 0 (the system code
// page, which on this platform is UTF-8). Bytes that cannot be read become
// U+FFFD; characters the target cannot hold become '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

inline constexpr int kCodePageSystem = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// True when the code page number is one we can convert.
bool IsKnownCodePage(int codePage);

std::u16string DecodeToUtf16(std::string_view text, int codePage);
std::string EncodeFromUtf16(std::u16string_view text, int codePage);

// Direct conversion between two code pages (same result as going through UTF-16).
std::string ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);

// The code point that starts at byte `i`, moving `i` past it. A byte that does
// not start a well-formed sequence gives kBadUtf8 and moves `i` by one.
inline constexpr char32_t kBadUtf8 = 0xFFFFFFFF;
char32_t NextUtf8CodePoint(std::string_view text, std::size_t& i);

}  // namespace plat
