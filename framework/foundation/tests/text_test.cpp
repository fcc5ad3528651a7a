/*
 * Checks the text helpers: code page conversion, URL coding, splitting, searching, number parsing
 * and id creation. Most tests run a table of inputs and expected results through one helper and
 * print the input when a case fails. Text is handled as bytes in GBK or UTF-8, which is why many
 * cases use Chinese characters of two or three bytes. The helpers treat their output argument
 * differently, some appending to it, some emptying it first and some leaving it alone, and the
 * tests fix this for each.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text.h"

TEST(Text, GbkAndUtf8Conversions) {
  const std::string utf8 = "合约";
  const std::string gbk = Str_Utf8ToGbk(utf8);
  // GBK takes two bytes for each of these characters, UTF-8 three.
  EXPECT_EQ(gbk, "\xBA\xCF\xD4\xBC");
  EXPECT_EQ(Str_GbkToUtf8(gbk), utf8);
  EXPECT_EQ(Str_GbkToUtf8(utf8), utf8);  // internal UTF-8 passes unchanged
  EXPECT_EQ(Str_GbkToWide(gbk), u"合约");
  EXPECT_EQ(Str_WideToGbk(u"合约"), gbk);
  // 936 is the Windows number of GBK and 65001 that of UTF-8; the source page comes before the
  // target.
  EXPECT_EQ(Str_ChangeCodePage(gbk, 936, 65001), utf8);
  EXPECT_EQ(Str_ConvertCodePage(utf8, 65001, 936), gbk);
  EXPECT_EQ(Str_GbkToUtf8(""), "");
  // A no-break space becomes a plain blank in GBK.
  EXPECT_EQ(File_Utf8ToGbk("a\xC2\xA0" "b"), "a b");
}

TEST(Text, Utf8PrefixEndsAtACharacterBoundary) {
  // "合约" is two three-byte characters.
  const struct {
    std::string text;
    // The limit counts bytes: with 5 the first character fits in 3, the second would end at 6, so
    // it is left out whole.
    std::size_t max;
    std::string head;
  } cases[] = {
      {"abc", 5, "abc"}, {"abcdef", 3, "abc"}, {"合约", 6, "合约"},
      {"合约", 5, "合"}, {"合约", 3, "合"},    {"合约", 2, ""},
      {"a合", 3, "a"},   {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Str_Utf8Prefix(c.text, c.max), c.head) << c.text << " " << c.max;
}

TEST(Text, UrlEncodeAndDecode) {
  // count is the number of UTF-8 bytes taken in, not the length of the result: 中 is 3 although its
  // encoded form has 9 characters. GBK input is converted first, so its two bytes also count as 3.
  // The marks / ? = & pass through unencoded.
  struct Case { std::string in; std::string out; int count; };
  const Case cases[] = {
      {"a b", "a+b", 3},
      {"~", "~", 1},
      {"中", "%E4%B8%AD", 3},
      {"\xD6\xD0", "%E4%B8%AD", 3},  // the same character given as GBK
      {"a/b?c=d&e", "a/b?c=d&e", 9},
      {"\t", "%09", 1},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Str_UrlEncode(c.in, out), c.count) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  std::string untouched = "keep";
  // Empty input returns before the output is touched, so the old text stays.
  EXPECT_EQ(Str_UrlEncode("", untouched), 0);
  EXPECT_EQ(untouched, "keep");

  std::string dec;
  EXPECT_TRUE(Str_UrlDecode("a%2fb+c", dec, 100));
  EXPECT_EQ(dec, "a/b c");
  // A percent sign without two hexadecimal digits after it is kept as it is, while the plus still
  // becomes a blank.
  EXPECT_TRUE(Str_UrlDecode("100%+%4", dec, 100));
  EXPECT_EQ(dec, "100% %4");
  // Text beyond the limit is cut and the call still succeeds; a limit of 0 or a null text fails.
  EXPECT_TRUE(Str_UrlDecode("abcdef", dec, 3));
  EXPECT_EQ(dec, "abc");
  EXPECT_FALSE(Str_UrlDecode(nullptr, dec, 10));
  EXPECT_FALSE(Str_UrlDecode("x", dec, 0));
}

TEST(Text, SplitKeepsEmptyPiecesAndAppends) {
  struct Case { std::string text; std::vector<std::string> pieces; };
  const Case cases[] = {
      {"a,", {"a", ""}},
      {"a,,b", {"a", "", "b"}},
      {"", {""}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out;
    // The separator comes first, then the text. Pieces are added behind what the vector already
    // holds, so a caller reusing it has to clear it.
    Str_Split(",", c.text, out);
    EXPECT_EQ(out, c.pieces) << c.text;
  }
  std::vector<std::string> out = {"kept"};
  Str_Split("||", "x||y", out);
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "y"}));
  EXPECT_EQ(Str_IndexOf(out, "y"), 2);
  EXPECT_EQ(Str_IndexOf(out, "z"), -1);
}

TEST(Text, PrependWithSlashPutsTheNameInFront) {
  EXPECT_EQ(Str_PrependWithSlash("螺纹", ""), "螺纹");
  EXPECT_EQ(Str_PrependWithSlash("螺纹", "沪铜/黄金"), "螺纹/沪铜/黄金");
  // The slash is left out only when the old list is empty; an empty name still gets one.
  EXPECT_EQ(Str_PrependWithSlash("", "沪铜"), "/沪铜");
}

TEST(Text, FindNoCaseMatchesLettersWhateverTheirCase) {
  struct Case { const char* text; const char* needle; bool found; };
  const Case cases[] = {
      {"螺纹2505    rb2505", "RB25", true},
      {"螺纹2505    rb2505", "rB2505", true},
      {"螺纹2505    rb2505", "螺纹", true},
      {"螺纹2505    rb2505", "rb2506", false},
      {"abc", "", true},
      {"ab", "abc", false},
      {"xxabcab", "CAB", true},   // at the very end
      {"aaab", "AAB", true},      // a partial match before the hit
      {"abcdabd", "abd", true},   // found after a shift by the byte past the window
      {"abcabc", "cb", false},
      {"a[b", "A{B", false},      // '[' and '{' are not letters: no folding
  };
  // Letters are folded on both sides, so neither text nor needle has to be in one case beforehand.
  for (const Case& c : cases) EXPECT_EQ(Str_FindNoCase(c.text, c.needle), c.found) << c.text << " / " << c.needle;
  // Against a plain search over upper-cased copies, for every needle of a text.
  const std::string text = "CuZL 沪铜2501    cu2501 IF2503";
  for (size_t from = 0; from < text.size(); ++from) {
    for (size_t len = 1; from + len <= text.size(); ++len) {
      std::string needle = text.substr(from, len);
      // The cast to unsigned char is needed because tolower is undefined for the negative values
      // that bytes of Chinese characters take where char is signed.
      for (char& ch : needle) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_TRUE(Str_FindNoCase(text, needle)) << needle;
      // No '#' occurs in the text, so every needle byte but the last matches somewhere and the
      // search must still say no. Substrings are cut at any byte, even inside a character.
      EXPECT_FALSE(Str_FindNoCase(text, needle + "#")) << needle;
    }
  }
}

TEST(Text, SplitWordsKeepsTheRunsOfLettersDigitsAndUnderscores) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"10011|2002|1001", {"10011", "2002", "1001"}},
      {"a.b", {"a", "b"}},
      {"trader_7", {"trader_7"}},
      {"  x--y  ", {"x", "y"}},
      {"|||", {}},
      {"", {}},
      {"账户9527号", {"9527"}},       // a UTF-8 character separates, never joins
      {"Zz09_\t\n__", {"Zz09_", "__"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = {"emptied first"};
    // Unlike Str_Split, this empties the vector first and drops empty pieces.
    Str_SplitWords(c.text, out);
    EXPECT_EQ(out, c.words) << c.text;
  }
}

TEST(Text, ReplaceFormatAndNumbers) {
  std::string s = "aaa";
  // Replaced text is not searched again, or turning "a" into "aa" would never end: three letters
  // become six.
  Str_ReplaceAllInPlace(s, "a", "aa");
  EXPECT_EQ(s, "aaaaaa");
  EXPECT_EQ(Str_ReplaceAll("a b c", " ", "&&&"), "a&&&b&&&c");
  // The first argument is the number of decimals.
  EXPECT_EQ(Str_DoubleToString(2, 3.14159), "3.14");
  EXPECT_EQ(Str_Format("%s-%03d", "x", 7), "x-007");
  // Long results must come back whole, not cut at the size of some buffer.
  EXPECT_EQ(Str_Format("%s", std::string(5000, 'y').c_str()).size(), 5000u);
  EXPECT_EQ(Str_FormatOne("[%s] 100%%", "ok"), "[ok] 100%");
  EXPECT_EQ(Str_ToLong("  42abc"), 42);
  EXPECT_EQ(Str_ToLong("x"), 0);
  EXPECT_EQ(Str_LeadingDigitsToInt(" 86400\n"), 86400);
  EXPECT_EQ(Str_LeadingDigitsToInt("2147483647"), 2147483647);
  EXPECT_EQ(Str_LeadingDigitsToInt("2147483648"), 0);  // does not fit
  EXPECT_EQ(Str_LeadingDigitsToInt("-5"), 0);
  // The exponent is part of the number, so 3.5e1 is read as 35, and parsing stops at the x.
  EXPECT_DOUBLE_EQ(Str_ToDouble("3.5e1x"), 35.0);
  EXPECT_DOUBLE_EQ(Str_ToDouble(""), 0.0);
  const std::string four[4] = {"SHFE", "DCE", "CZCE", "INE"};
  EXPECT_TRUE(Str_EqualsAnyOf4("DCE", four));
  EXPECT_FALSE(Str_EqualsAnyOf4("dce", four));
}

// This tests which characters occur, not whether they form a number: "", "-" and "1.2.3" pass, so
// a true result does not promise that the text converts.
TEST(Text, IsNumberTakesDigitsPointsAndMinusSigns) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},     {"12.5", true},  {"-1.5", true}, {"-", true},    {"1.2.3", true},
      {"0123456789", true}, {"1e5", false}, {" 1", false}, {"1 ", false}, {"+1", false},
      {"1,5", false}, {"１", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Str_IsNumber(text), expected) << text;
}

TEST(Text, AlignTwoWordsAndGuid) {
  // Exactly two words get a gap of five blanks whatever their width; three words stay as they are.
  EXPECT_EQ(Str_AlignTwoWords("ab cd"), u"ab     cd");
  EXPECT_EQ(Str_AlignTwoWords("ab cd ef"), u"ab cd ef");
  EXPECT_EQ(Str_AlignTwoWords("螺纹 多"), u"螺纹     多");

  std::string a, b;
  ASSERT_TRUE(Str_CreateGuid(a));
  ASSERT_TRUE(Str_CreateGuid(b));
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 32u);
  // Ids made on several threads at once never repeat.
  std::vector<std::vector<std::string>> made(8);
  std::vector<std::thread> threads;
  // Each thread fills only its own vector, and made is not resized while they run, so no lock is
  // needed and the references stay valid.
  for (auto& ids : made)
    threads.emplace_back([&ids] {
      for (int i = 0; i < 200; ++i) ASSERT_TRUE(Str_CreateGuid(ids.emplace_back()));
    });
  // All threads have to be finished before their vectors are read below.
  for (auto& t : threads) t.join();
  std::set<std::string> distinct{a, b};
  for (const auto& ids : made) distinct.insert(ids.begin(), ids.end());
  // Two single ids and 8 times 200 from the threads make 1602; one repeat would leave the set
  // smaller.
  EXPECT_EQ(distinct.size(), 2u + 8u * 200u);
  // A random id of version 4, variant 10xx: the digits that carry them.
  for (const auto& ids : made)
    for (const std::string& id : ids) {
      ASSERT_EQ(id[12], '4') << id;
      ASSERT_NE(std::string("89AB").find(id[16]), std::string::npos) << id;
    }
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    // The four digits from index 12 are lower-case hexadecimal and all the others upper-case, so
    // ids compare equal only with this mixed case kept.
    if (i >= 12 && i < 16) {
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a;
    } else {
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a;
    }
  }
}

TEST(Text, IntTextsAreTheDecimalNumber) {
  // A negative number, zero and the largest int cover the sign and the longest positive text; both
  // helpers must agree with std::to_string.
  for (int v : {-7, 0, 42, 2147483647}) {
    EXPECT_EQ(Str_FromInt(v), std::to_string(v));
    EXPECT_EQ(Str_FromInt(v), Str_IntToDecString(v));
  }
  EXPECT_EQ(Str_FromInt(-7), "-7");
}
