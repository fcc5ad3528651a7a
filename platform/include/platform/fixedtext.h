// Texts in the fixed-width character fields of the broker interfaces'
// records: written zero-filled and cut to the field less its NUL, read up to
// the first NUL or the field's end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace plat {

template <std::size_t N>
void FixedCopy(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string FixedText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace plat
