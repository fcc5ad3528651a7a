// printf-style formatting into a std::string of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace plat {

// Format with a va_list (left untouched for the caller's va_end).
std::string VFormat(const char* format, va_list args);
// The same, appended to `out`.
void VFormatAppend(std::string& out, const char* format, va_list args);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
