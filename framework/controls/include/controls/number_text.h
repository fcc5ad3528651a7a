// The check of a number typed into a grid cell: digits, one decimal point,
// a leading minus sign; at most eight digits before and eight after the
// point. The editor runs it after every typed character and shows the
// corrected text in place of one that is not accepted (12.5a becomes 12.5,
// 007 becomes 7), or keeps the text it had when the new one is refused.
#pragma once

#include <string>
#include <string_view>

enum class NumberTextVerdict {
  Accepted,   // the text stands as typed
  Corrected,  // show `text` instead
  Refused,    // too many digits: keep the text as it was before
};

struct NumberTextResult {
  NumberTextVerdict verdict = NumberTextVerdict::Refused;
  std::string text;  // the corrected text, for Corrected
  bool accepted() const { return verdict == NumberTextVerdict::Accepted; }
};

// The text as the number it holds would print: as many decimals as typed, a
// point still being typed kept ("3."), leading zeros dropped. An empty text
// is corrected to itself; a lone "-" is accepted while the number is typed.
NumberTextResult NormalizeNumberText(std::string_view text);

// Drops every character that cannot stand where it is (anything but digits,
// a leading "-" and the first "." after the first character), then
// normalises; accepted only when nothing had to change.
NumberTextResult IsValidNumberText(std::string_view text);
