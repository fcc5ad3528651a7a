// printf-style formatting into a std::string of any length.
//
// The directives log lines use (%d, %u, %x, %s, %c, %f, with widths, '-',
// '0' and a precision) are made with std::to_chars, several times faster than
// the C library on doubles; a format with any other directive goes to
// vsnprintf whole. The output is the C library's either way (the tests
// compare the two).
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
