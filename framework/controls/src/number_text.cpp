// The number-text check of the grid's numeric editing: see number_text.h.
#include "controls/number_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxDigits = 8;  // on each side of the point

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Prints the parsed value with as many decimals as were typed and compares the two texts. "007.50"
// has two decimals, prints as "7.50" and comes back corrected.
NumberTextResult NormalizeNumberText(std::string_view text) {
  if (text.empty()) return {NumberTextVerdict::Corrected, {}};
  // A lone minus is the start of a negative number and must not be replaced while typing.
  if (text == "-") return {NumberTextVerdict::Accepted, {}};

  const std::string typed(text);
  const std::size_t point = typed.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(typed.size() - point - 1);
  const double value = std::atof(typed.c_str());
  // The first call only counts the characters; the second writes them, with one more for the
  // terminating null.
  std::string printed(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
  std::snprintf(printed.data(), printed.size() + 1, "%.*f", decimals, value);
  // "12." prints as "12"; the point is put back so that decimals can follow.
  if (typed.back() == '.') printed += '.';

  // Only the sign, digits and the point remain.
  std::string normalized;
  std::size_t before = 0;
  std::size_t after = 0;
  bool seenPoint = false;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const char c = printed[i];
    if (c == '-' && i == 0) {
      normalized += c;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      normalized += c;
    } else if (IsDigit(c)) {
      ++(seenPoint ? after : before);
      normalized += c;
    }
  }
  // The digits are counted after printing, so leading zeros do not count: "0000000012" becomes
  // "12", while "123456789" is refused.
  if (before > kMaxDigits || after > kMaxDigits) return {NumberTextVerdict::Refused, {}};
  if (normalized == typed) return {NumberTextVerdict::Accepted, {}};
  return {NumberTextVerdict::Corrected, normalized};
}

NumberTextResult IsValidNumberText(std::string_view text) {
  std::string filtered;
  bool dropped = false;
  bool seenPoint = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Positions are those of the original text: in "a-5" the minus is not first and is dropped,
    // leaving "5".
    const bool keep = i == 0 ? (c == '-' || IsDigit(c)) : (IsDigit(c) || (c == '.' && !seenPoint));
    if (!keep) {
      dropped = true;
      continue;
    }
    if (c == '.') seenPoint = true;
    filtered += c;
  }
  NumberTextResult result = NormalizeNumberText(filtered);
  // "1a2" filters to "12", which is accepted as it stands, but the caller's text still differs and
  // must be replaced.
  if (result.verdict == NumberTextVerdict::Accepted && dropped) {
    result = {NumberTextVerdict::Corrected, filtered};
  }
  return result;
}
