// The dialogs' text functions (see text_utils.h).
#include "editor/shell/text_utils.h"

#include <json/value.h>

#include <cstddef>

#include "foundation/jsonconfig.h"

namespace {

unsigned char FoldAscii(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// A UTF-8 continuation byte (10xxxxxx) never starts a character.
bool StartsCharacter(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

std::string JsonText_GetString(const std::string& json, const std::string& name) {
  Json::Value root;
  if (!Json_ParseString(json, root) || !root.isObject()) return {};
  const Json::Value& member = root[name];
  if (member.isNull() || member.isArray() || member.isObject()) return {};
  return member.asString();
}

std::string Text_FindNoCase(const std::string& text, const std::string& pattern) {
  const std::size_t m = pattern.size();
  if (m == 0) return text;
  if (m > text.size()) return {};
  // Shift by the byte just past the window: the pattern length + 1 for a byte
  // the pattern lacks, else its distance from the pattern's end (last one wins).
  std::size_t shift[256];
  for (std::size_t& s : shift) s = m + 1;
  for (std::size_t i = 0; i < m; ++i) shift[FoldAscii(pattern[i])] = m - i;
  for (std::size_t f = 0; f + m <= text.size();) {
    std::size_t i = 0;
    while (i < m && FoldAscii(text[f + i]) == FoldAscii(pattern[i])) ++i;
    if (i == m && StartsCharacter(text, f) && StartsCharacter(text, f + m)) return text;
    if (f + m == text.size()) break;  // the last window
    f += shift[FoldAscii(text[f + m])];
  }
  return {};
}

void TextSearch2::SearchStrings(const std::vector<std::string>& list, std::vector<std::string>& out,
                                const std::string& pattern) {
  for (const std::string& text : list)
    if (!Text_FindNoCase(text, pattern).empty()) out.push_back(text);
}
