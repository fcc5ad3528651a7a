// Text pieces the generator's sources share (private to the library).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text.h"

namespace AUTO_CREAT_INDICATOR {

// The pieces of `text` between every `by` (empty pieces kept).
inline std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> out;
  Str_Split(by, text, out);
  return out;
}

// A whole decimal number and nothing else (no blank or line end anywhere).
inline bool IsNumberText(const std::string& text) {
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return *end == '\0';
}

}  // namespace AUTO_CREAT_INDICATOR
