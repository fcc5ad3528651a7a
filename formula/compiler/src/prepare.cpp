// Script preparation before the translation pass:
//   ApplySubstitutions  declared type words written another way and the
//                       Chinese keywords become their English script words;
//                       each replacement is recorded for error messages.
//   FilterComments      removes "//" and "/*...*/" comments (no string
//                       literals are known here).
//   CheckBeginEnd       the body frame words begin and end are present and
//                       do not stand alone twice.
#include "compiler.h"
#include "text.h"

namespace scriptcc {

void Compiler::ApplySubstitutions(std::string& text) {
  for (const auto* table : {&params_, &vars_})
    for (const auto& d : *table)
      if (d.strTypeText != d.strType) ReplaceWord(text, d.strTypeText, d.strType);
  substitutions_.clear();
  for (const auto& [key, repl] : ChineseKeywordTable()) {
    if (!ReplaceWord(text, key, repl)) continue;
    bool present = false;
    for (const auto& s : substitutions_) present = present || s.first == repl;
    if (!present) substitutions_.emplace_back(repl, key);
  }
}

void Compiler::FilterComments(const std::string& script, std::string& result) {
  enum { kNormal, kLine, kBlock } state = kNormal;
  const size_t n = script.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = script[i];
    switch (state) {
      case kNormal:
        if (c != '/') {
          result += c;
        } else if (i + 1 < n && script[i + 1] == '/') {
          state = kLine;
          ++i;
          while (i + 1 < n && script[i + 1] == '/') ++i;
        } else if (i + 1 < n && script[i + 1] == '*') {
          state = kBlock;
          ++i;
        } else {
          result += c;
        }
        break;
      case kLine:
        if (static_cast<unsigned char>(c) == 0xFF) return;
        if (c == '\n') state = kNormal;
        break;
      case kBlock:
        if (c == '*' && i + 1 < n && script[i + 1] == '/') {
          state = kNormal;
          ++i;
        }
        break;
    }
  }
}

bool Compiler::CheckBeginEnd(const std::string& filtered) {
  // The lexer also reads 开始 and 结束 as the frame words.
  std::string text = filtered;
  ReplaceWord(text, "开始", "begin");
  ReplaceWord(text, "结束", "end");
  const std::string lower = AsciiLower(text);
  auto isBlank = [](char c) { return c == '\r' || c == '\n' || c == ' '; };
  bool ok = true;
  size_t s = 0;
  for (const std::string word : {"begin", "end"}) {
    bool found = false;
    int count = 0;
    size_t p;
    while ((p = lower.find(word, s)) != std::string::npos) {
      const size_t after = p + word.size();
      const bool beforeBlank = p >= 1 && isBlank(lower[p - 1]);
      const bool afterBlank = after >= lower.size() || isBlank(lower[after]);
      if (beforeBlank && afterBlank) {
        if (++count >= 2) {
          ReportError(1, Line(), LookupDeclaredName(word));
          ok = false;
        }
      }
      found = true;
      s = after;
    }
    if (!found) {
      ReportError(0, Line(), LookupDeclaredName(word));
      ok = false;
    }
  }
  return ok;
}

}  // namespace scriptcc
