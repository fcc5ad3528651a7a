// String, text and colour functions of the formula language. Texts are
// UTF-8 and handled as bytes: lengths and positions count bytes, and the
// case functions change ASCII letters only.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formula/formula.h"

// Pieces are added behind what strVec already holds; it is not cleared.
void Formula_SplitString(const std::string& strIn, const std::string& pattern, std::vector<std::string>& strVec) {
  if (pattern.empty()) {
    strVec.push_back(strIn);  // nothing to split at
    return;
  }
  // The added pattern ends the last piece like the others: "a,b" gives "a" and "b", "a," gives "a"
  // and an empty piece, and an empty text gives one empty piece.
  const std::string s = strIn + pattern;
  size_t i = 0;
  while (i < s.size()) {
    const size_t p = s.find(pattern, i);
    if (p == std::string::npos) break;
    strVec.push_back(s.substr(i, p - i));
    i = p + pattern.size();
  }
}

String FormulaBase::Left(const String& str, Integer lCount) const {
  // A negative count returns the whole text.
  if (lCount < 0 || static_cast<size_t>(lCount) >= str.size()) return str;
  return str.substr(0, static_cast<size_t>(lCount));
}

String FormulaBase::Right(const String& str, Integer lCount) const {
  // Unlike Left, a count beyond the length gives an empty text.
  if (str.empty() || lCount <= 0 || static_cast<size_t>(lCount) > str.size()) return {};
  return str.substr(str.size() - static_cast<size_t>(lCount));
}

// Positions start at 0, and a negative count reads to the end: ("abcdef", 2, 3) gives "cde".
String FormulaBase::Mid(const String& str, Integer lFirst, Integer lCount) const {
  if (lFirst < 0 || static_cast<size_t>(lFirst) >= str.size()) return {};
  if (lCount < 0) return str.substr(static_cast<size_t>(lFirst));
  return str.substr(static_cast<size_t>(lFirst), static_cast<size_t>(lCount));
}

String FormulaBase::Lower(const String& str) const {
  String out = str;
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters lie outside this range and stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return out;
}

String FormulaBase::Upper(const String& str) const {
  String out = str;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return out;
}

// Removes spaces only; tabs and line ends stay.
String FormulaBase::Trim(const String& str) const {
  const size_t first = str.find_first_not_of(' ');
  if (first == String::npos) return {};
  const size_t last = str.find_last_not_of(' ');
  return str.substr(first, last - first + 1);
}

// Reads the leading number: "12.5x" gives 12.5, a text without one gives 0.
Numeric FormulaBase::Value(const String& str) const { return std::strtod(str.c_str(), nullptr); }

String FormulaBase::Text(Numeric value) const {
  if (!std::isfinite(value)) return kInvalidValueText;
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  return buf;
}
