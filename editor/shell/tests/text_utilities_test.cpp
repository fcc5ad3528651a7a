// The dialogs' text functions: the JSON member, the case-free search and the name filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/shell/text_utils.h"

namespace {

TEST(TextUtilities, FindNoCaseFoldsAsciiLettersOnlyAndKeepsToCharacters) {
  const struct {
    std::string text;
    std::string pattern;
    bool found;
  } cases[] = {
      {"xABCx", "abc", true},
      {"abc", "", true},
      {"", "", true},
      {"ab", "abc", false},
      {"xab", "abc", false},     // only across the end
      {"abcab", "cab", true},    // the last window
      {"abcdabd", "ABD", true},  // after a shift by the byte past the window
      {"abcabc", "cb", false},
      {"a[b", "A{B", false},     // '[' and '{' are no letters
      {"均线MA5", "ma5", true},
      {"均线MA5", "均线", true},
      {"沪铜", "\xb2\xaa", false},        // the inside of "沪"
      {"沪铜", "\xaa\xe9", false},        // across two characters
      {"沪铜", "\xe6\xb2", false},        // a character's beginning only
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89", false},  // "é" against "É": no folding outside ASCII
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text_FindNoCase(c.text, c.pattern), c.found ? c.text : "") << c.text << " / " << c.pattern;
  EXPECT_EQ(Text_FindNoCase("xABCx", "abc"), "xABCx");  // the text in its own case
  // Every whole-character part of a text, lower-cased, against a plain search.
  const std::string text = "CuZL 沪铜2501 cu2501";
  for (std::size_t from = 0; from < text.size(); ++from) {
    for (std::size_t len = 1; from + len <= text.size(); ++len) {
      std::string part = text.substr(from, len);
      const bool whole = (static_cast<unsigned char>(text[from]) & 0xC0) != 0x80 &&
                         (from + len == text.size() || (static_cast<unsigned char>(text[from + len]) & 0xC0) != 0x80);
      for (char& ch : part)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      EXPECT_EQ(Text_FindNoCase(text, part).empty(), !whole) << from << "+" << len;
    }
  }
}

TEST(TextUtilities, SearchStringsAppendsTheMatchesInOrderAndNeverAnEmptyText) {
  const std::vector<std::string> names{"MA", "", "ma5", "均线", "EMA"};
  std::vector<std::string> out{"kept"};
  TextSearch2::SearchStrings(names, out, "ma");
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "MA", "ma5", "EMA"}));
  out.clear();
  TextSearch2::SearchStrings(names, out, "");
  EXPECT_EQ(out, (std::vector<std::string>{"MA", "ma5", "均线", "EMA"}));
  out.clear();
  TextSearch2::SearchStrings(names, out, "KDJ");
  EXPECT_TRUE(out.empty());
}

TEST(TextUtilities, JsonTextGetString) {
  const struct {
    const char* json;
    const char* name;
    const char* value;
  } cases[] = {
      {R"({"content": "均线 := MA(C,5);"})", "content", "均线 := MA(C,5);"},
      {R"({"id": 12})", "id", "12"},
      {R"({"id": 12})", "content", ""},
      {R"({"content": [1]})", "content", ""},
      {R"([{"content": "x"}])", "content", ""},
      {"not json", "content", ""},
      {"", "content", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonText_GetString(c.json, c.name), c.value) << c.json;
}

}  // namespace
