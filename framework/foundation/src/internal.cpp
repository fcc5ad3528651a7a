/*
 * Stateless helpers that print a prefixed message to standard error, anchor a relative path in the
 * program folder and bring file text to UTF-8.
 */
#include "internal.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/installdir.h"

namespace fdn::detail {

void WriteLogLine(const char* operation, const std::string& message) {
  std::fprintf(stderr, "<%s>:%s", operation, message.c_str());
}

std::string InstallPath(std::string_view relative) {
  std::string rel(relative);
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  // A path of separators alone is erased whole, which leaves the folder and "/".
  size_t start = rel.find_first_not_of('/');
  rel.erase(0, start == std::string::npos ? rel.size() : start);
  return plat::ProgramDir() + "/" + rel;
}

std::string ToUtf8FromFile(std::string text) {
  if (plat::IsValidUtf8(text)) return text;
  return plat::ConvertCodePage(text, plat::kCodePageGbk, plat::kCodePageUtf8);
}

}  // namespace fdn::detail
