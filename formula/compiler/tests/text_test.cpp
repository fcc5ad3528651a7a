/*
 * Checks the text helpers, the vocabulary lookups and the comment filter by calling each one
 * directly with small inputs. The replacement helpers change their string argument in place and
 * return whether they changed it, so those tests look at both. The vocabulary tests pin codes,
 * table positions and letter-case rules.
 */
#include <gtest/gtest.h>

#include "compiler.h"
#include "text.h"
#include "vocab.h"

using namespace scriptcc;

TEST(Text, FullWidthFormsBecomeAscii) {
  EXPECT_EQ(NormaliseFullWidth("Ａ＋Ｂ；（１）"), "A+B;(1)");
  EXPECT_EQ(NormaliseFullWidth("如果　收盘价。"), "如果 收盘价.");
  EXPECT_EQ(NormaliseFullWidth("中文不变"), "中文不变");
}

// Matching ignores letter case, but a neighbouring letter, digit or underscore blocks it: CLOSE1
// and close_x survive while (close) is replaced. Chinese words follow the same rule, so 如果A stays.
// Replacing a word with itself reports false.
TEST(Text, WholeWordReplacement) {
  std::string t = "a CLOSE b CLOSE1 close_x (close)";
  EXPECT_TRUE(ReplaceWord(t, "close", "Data(0).Close(0)"));
  EXPECT_EQ(t, "a Data(0).Close(0) b CLOSE1 close_x (Data(0).Close(0))");
  std::string same = "close";
  EXPECT_FALSE(ReplaceWord(same, "close", "close"));
  // Inserted text that holds the word is not searched again.
  std::string loop = "_CLASSNAME_ x";
  EXPECT_TRUE(ReplaceWord(loop, "_CLASSNAME_", "My_CLASSNAME_ _CLASSNAME_"));
  EXPECT_EQ(loop, "My_CLASSNAME_ _CLASSNAME_ x");
  std::string chinese = "如果A 如果 (如果)";
  ReplaceWord(chinese, "如果", "if");
  EXPECT_EQ(chinese, "如果A if (if)");
  EXPECT_EQ(FindNoCase("abcDEF", "def"), 3);
  EXPECT_EQ(FindNoCase("abc", "x"), -1);
}

// Matches inside string literals are left alone, as are those preceded by a word character, digits
// and Chinese characters included. An escaped quote does not end a literal, and the quote in '"'
// does not open one.
TEST(Text, ReplacementInCode) {
  struct Case {
    const char* code;
    const char* result;  // the code after "D(0)." became "d."
  } cases[] = {
      {"x=D(0).a+D(0).b;", "x=d.a+d.b;"},
      {"x=MyD(0).a+_D(0).b+9D(0).c+(D(0).d)", "x=MyD(0).a+_D(0).b+9D(0).c+(d.d)"},
      {"p(\"D(0).a\",D(0).b);", "p(\"D(0).a\",d.b);"},
      {"p(\"q\\\"D(0).a\\\\\",D(0).b,'\"',D(0).c);", "p(\"q\\\"D(0).a\\\\\",d.b,'\"',d.c);"},
      {"p(\"中D(0).a\")+中D(0).b", "p(\"中D(0).a\")+中D(0).b"},
  };
  for (const auto& c : cases) {
    std::string code = c.code;
    const bool replaced = ReplaceInCode(code, "D(0).", "d.");
    // The expected return value is derived from the case itself: true just when result differs
    // from code, so the last case must report false.
    EXPECT_EQ(replaced, std::string(c.result) != c.code) << c.code;
    EXPECT_EQ(code, c.result) << c.code;
  }
  std::string open = "p(\"D(0).a";
  EXPECT_FALSE(ReplaceInCode(open, "D(0).", "d."));  // an unclosed literal runs to the end
}

TEST(Vocabulary, TypeCodesAndValueTexts) {
  EXPECT_EQ(TypeCodeFromName("numeric"), 4);
  EXPECT_EQ(TypeCodeFromName("NUMERIC"), 4);
  EXPECT_EQ(TypeCodeFromName("Integer"), 10);
  EXPECT_EQ(TypeCodeFromName("int"), 13);
  // An unknown type name gives 0, while codes outside the table give an empty name.
  EXPECT_EQ(TypeCodeFromName("Double"), 0);
  EXPECT_EQ(TypeNameFromCode(23), "");
  EXPECT_EQ(TypeNameFromCode(-1), "");
  // For type 4 a sign or a point at either end is refused, but empty text and "1..2" pass. Type 7
  // wants the quotes as part of the text.
  for (const char* ok : {"10", "3.5", "", "1..2"}) EXPECT_TRUE(IsValidValueText(ok, 4)) << ok;
  for (const char* bad : {"-1", ".5", "5."}) EXPECT_FALSE(IsValidValueText(bad, 4)) << bad;
  EXPECT_TRUE(IsValidValueText("\"x\"", 7));
  EXPECT_FALSE(IsValidValueText("abc", 7));
  EXPECT_TRUE(IsValidValueText("TRUE", 1));
  EXPECT_FALSE(IsValidValueText("1", 1));
  EXPECT_TRUE(IsValidValueText("anything", 21));
}

// A result of 0 means the word was not accepted. The third argument matters: Close gives 3 with 1
// and 0 with 0. Lookups here depend on letter case, so close fails where Close succeeds.
TEST(Vocabulary, SeriesWordsPlotsAndOperators) {
  SeriesWordResult r;
  EXPECT_EQ(LookupSeriesWord("PlotNumeric", r, 0), 2);
  EXPECT_EQ(r.strText, "Data(0).BarTime(0)");
  EXPECT_EQ(LookupSeriesWord("Close", r, 1), 3);
  EXPECT_EQ(r.strText, "Close(0)");
  EXPECT_EQ(LookupSeriesWord("Close", r, 0), 0);
  EXPECT_EQ(LookupSeriesWord("CloseD", r, 0), 3);
  EXPECT_EQ(r.strText, "Data(0).Close");
  EXPECT_EQ(LookupSeriesWord("close", r, 1), 0);
  EXPECT_EQ(LookupSeriesWord("Alert", r, 1), 1);
  EXPECT_EQ(TranslateLogicOperator("AND"), "AND");
  EXPECT_EQ(TranslateLogicOperator("<>"), " != ");
  EXPECT_FALSE(IsPlotCallAccepted("PlotNumeric", 1));
  EXPECT_TRUE(IsPlotCallAccepted("PlotNumeric", 2));
  EXPECT_TRUE(IsPlotCallAccepted("PlotNumeric", 7));
  EXPECT_FALSE(IsPlotCallAccepted("plotnumeric", 2));
}

// Size and positions are pinned, so adding, removing or moving an entry in the table means
// updating these values.
TEST(Vocabulary, ChineseTableOrderAndReservedWords) {
  const auto& t = ChineseKeywordTable();
  ASSERT_EQ(t.size(), 98u);
  EXPECT_EQ(t.front().first, "And");
  EXPECT_EQ(t[5].first, "【");
  EXPECT_EQ(t.back().first, "昨日结存");
  EXPECT_TRUE(IsChineseKeyword("PlotNumeric", true));
  EXPECT_TRUE(IsChineseKeyword("如果", true));
  EXPECT_FALSE(IsChineseKeyword("CloseD", true));
  EXPECT_TRUE(IsReservedWord("Class", true));
  EXPECT_TRUE(IsReservedWord("DOUBLE", true));
  EXPECT_TRUE(IsReservedException("Int", true));
  MathFunctionInfo m;
  EXPECT_TRUE(LookupMathFunction("SQRT", m));
  EXPECT_EQ(m.strCppName, "sqrt");
  EXPECT_FALSE(LookupMathFunction("Log", m));
}

// A line comment takes its line break with it, so "a=1; // note\nb=2;" becomes one line. A block
// comment leaves the blanks on both sides, and an unclosed one runs to the end. Quotes have no
// effect on the filter: the // in s="//";t starts a comment.
TEST(Comments, FilterBothKinds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a=1; // note\nb=2;", "a=1; b=2;"},
      {"x /* c **/ y", "x  y"},
      {"a /= b/c", "a /= b/c"},
      {"x /* open", "x "},
      {"s=\"//\";t", "s=\""},
      {"a ///// b\nc", "a c"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(filteredCommentScript(c.in, out), 0);
    EXPECT_EQ(out, c.out) << c.in;
  }
}
