// Lines of text files and clipped values of error messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textlines.h"
#include "platform/timezone.h"

namespace {

// Walks the text until Next returns false, which happens at the end of the text or at a line over
// max, and copies each view into a string of its own. The two out parameters are read after the
// loop, so they describe where the walk stopped.
std::vector<std::string> LinesOf(std::string_view text, size_t max, bool& tooLong, size_t& lineNo) {
  plat::TextLines lines(text, max);
  std::vector<std::string> out;
  std::string_view line;
  while (lines.Next(line)) out.emplace_back(line);
  tooLong = lines.TooLong();
  lineNo = lines.LineNumber();
  return out;
}

TEST(TextLines, EveryKindOfLineEndEndsALine) {
  using V = std::vector<std::string>;
  const struct {
    std::string text;
    V lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},           // old Mac files: CR alone
      {"a\r\rb", {"a", "", "b"}},             // two CRs are two line ends
      {"a\n\r\nb\r", {"a", "", "b"}},
      {"a\r\n\nb", {"a", "", "b"}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    // Starts as true so that the check below passes only if LinesOf has written it.
    bool tooLong = true;
    size_t n = 0;
    EXPECT_EQ(LinesOf(c.text, 100, tooLong, n), c.lines) << c.text;
    EXPECT_FALSE(tooLong);
    // A closing line end begins no further line: "a\n" counts 1, and the empty text counts 0.
    EXPECT_EQ(n, c.lines.size());
  }
}

TEST(TextLines, ALineOverTheLimitStopsTheWalkAndIsNamed) {
  bool tooLong = false;
  size_t n = 0;
  // Exactly the limit passes, whatever ends it; one byte more does not.
  EXPECT_EQ(LinesOf("12345\r\n123456\n", 5, tooLong, n), (std::vector<std::string>{"12345"}));
  EXPECT_TRUE(tooLong);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(LinesOf("12345\r12345", 5, tooLong, n), (std::vector<std::string>{"12345", "12345"}));
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(LinesOf("ab\n" + std::string(1 << 20, 'x'), 5, tooLong, n), (std::vector<std::string>{"ab"}));
  EXPECT_TRUE(tooLong);
  EXPECT_EQ(n, 2u);
}

// The limit counts the bytes kept of the value, and the mark with the full size comes on top. With
// limit 4, ten digits keep "0123"; a second 3-byte character would end at byte 6, so only the
// first stays.
TEST(TextLines, MessagesCarryAClippedValue) {
  EXPECT_EQ(plat::ClipForMessage("short", 8), "short");
  EXPECT_EQ(plat::ClipForMessage("0123456789", 4), "0123... (10 bytes)");
  // Never half a character: "价格" is two 3-byte characters.
  EXPECT_EQ(plat::ClipForMessage("价格价格", 4), "价... (12 bytes)");
  // Without a limit argument 48 bytes are kept, here 48 + 19 = 67 in all.
  EXPECT_EQ(plat::ClipForMessage(std::string(1 << 20, 'x')).size(), 48u + std::string("... (1048576 bytes)").size());
}

// Accepted years run from 1970 to 9999. February 29 follows the Gregorian rule: 2000 divides by
// 400 and has it, 2100 does not. Hour 24 and second 60 are refused.
TEST(Calendar, StampsOfTheCalendarOnly) {
  const struct {
    int y, mo, d, h, mi, s;
    bool ok;
  } cases[] = {
      {2024, 2, 29, 23, 59, 59, true},  {2023, 2, 29, 9, 0, 0, false}, {2000, 2, 29, 0, 0, 0, true},
      {2100, 2, 29, 0, 0, 0, false},    {2024, 2, 30, 9, 0, 0, false}, {2024, 4, 31, 9, 0, 0, false},
      {2024, 12, 31, 9, 0, 0, true},    {2024, 13, 1, 9, 0, 0, false}, {2024, 0, 1, 9, 0, 0, false},
      {2024, 1, 0, 9, 0, 0, false},     {2024, 1, 1, 24, 0, 0, false}, {2024, 1, 1, 23, 60, 0, false},
      {2024, 1, 1, 23, 59, 60, false},  {1970, 1, 1, 0, 0, 0, true},   {1969, 12, 31, 23, 59, 59, false},
      {0, 1, 1, 0, 0, 0, false},        {9999, 12, 31, 0, 0, 0, true}, {10000, 1, 1, 0, 0, 0, false},
      {2024, 1, 1, -1, 0, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::IsPlausibleStamp(c.y, c.mo, c.d, c.h, c.mi, c.s), c.ok)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

}  // namespace
