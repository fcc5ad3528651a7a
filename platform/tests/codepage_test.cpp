#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(CodePage, GbkAndUtf8RoundTripOfChineseText) {
  const std::string utf8 = "螺纹钢 rb2505 多头开仓";
  const std::string gbk = plat::ConvertCodePage(utf8, 65001, 936);
  // "螺" is C2DD in GBK.
  ASSERT_GE(gbk.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xC2);
  EXPECT_EQ(static_cast<unsigned char>(gbk[1]), 0xDD);
  EXPECT_EQ(gbk.size(), 3 * 2 + 8 + 4 * 2);
  EXPECT_EQ(plat::ConvertCodePage(gbk, 936, 65001), utf8);
  EXPECT_EQ(plat::EncodeFromUtf16(plat::DecodeToUtf16(gbk, 936), 65001), utf8);
  EXPECT_EQ(plat::DecodeToUtf16(utf8, 65001), u"螺纹钢 rb2505 多头开仓");
}

TEST(CodePage, BadBytesAndUnmappableCharacters) {
  // A lone GBK lead byte at the end, and a byte that is no UTF-8.
  EXPECT_EQ(plat::DecodeToUtf16(std::string("a\xC2", 2), 936), u"a\uFFFD");
  EXPECT_EQ(plat::DecodeToUtf16(std::string("a\xFFz", 3), 65001), u"a\uFFFDz");
  // A character GBK cannot hold becomes '?'.
  EXPECT_EQ(plat::ConvertCodePage("a😀b", 65001, 936), "a??b");
  EXPECT_EQ(plat::ConvertCodePage("", 65001, 936), "");
  EXPECT_EQ(plat::ConvertCodePage("x", 65001, 12345), "");
  EXPECT_FALSE(plat::IsKnownCodePage(12345));
}

TEST(CodePage, Utf8Validation) {
  struct Case { std::string text; bool valid; };
  const Case cases[] = {
      {"", true}, {"abc", true}, {"中文", true}, {"😀", true},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xE4\xB8", false},          // truncated
      {"\xD6\xD0", false},          // GBK "中"
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(plat::IsValidUtf8(c.text), c.valid) << c.text;
}
