// How a message box quotes outside text: the suite's UTF-8, no control
// characters, at most 200 characters.
#include <gtest/gtest.h>

#include <string>

#include "ui/prompt.h"

namespace {

// `n` copies of `piece`.
std::string Times(std::size_t n, const std::string& piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(PromptQuote, OutsideTextIsCleanedAndCutToTwoHundredCharacters) {
  const struct {
    const char* what;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "False:密码错误", "False:密码错误"},
      {"line ends and tabs become one blank", "  a\r\n\r\nb\tc \n", "a b c"},
      {"C0 controls and DEL dropped", "\x01\x07\x1b[31mred\x7f!", "[31mred!"},
      {"C1 controls dropped", "a\xC2\x85" "b\xC2\x9B" "c", "abc"},
      {"markup stays text", "<a href=\"http://x\">点此</a>", "<a href=\"http://x\">点此</a>"},
      {"GBK read as GBK", "\xC2\xDD\xCE\xC6\xB8\xD6", "螺纹钢"},
      {"200 characters whole", std::string(200, 'x'), std::string(200, 'x')},
      {"201 cut", std::string(201, 'x'), std::string(200, 'x') + "…"},
      {"characters, not bytes", Times(250, "汉"), Times(200, "汉") + "…"},
      {"64 MiB", std::string(std::size_t{64} << 20, 'y'), std::string(200, 'y') + "…"},
      {"only controls", "\r\n\x01\x02", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Prompt_QuoteOutsideText(c.text), c.quoted) << c.what;
  EXPECT_EQ(Prompt_QuoteOutsideText("abcdef", 3), "abc…");
  EXPECT_EQ(Prompt_QuoteOutsideText("ab cd", 3), "ab…") << "a blank counts as a character";
}

}  // namespace
