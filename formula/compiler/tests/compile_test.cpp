// The compile driver and the exports.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>

#include "helpers.h"

using scripttest::Compile;
using scripttest::Script;

// Runs whole scripts through the compile entry points and checks the return code, the error list
// and the generated texts. Most tests go through the Compile helper, which hands back the return
// code and the output together. A few fill the input struct themselves, because they need an empty
// engine version, one output shared by two compiles, or the indicator query. A result of -1 means
// the input was turned down before any error was listed; otherwise the tests tie the result to the
// length of vecError. Debug mode outlasts a single compile, so the test that switches it must put
// it back.
TEST(Driver, EmptyEngineVersionLeavesTheOutputAlone) {
  _QXsyntax_InParam in;
  in.strScript = "Begin End";
  _QXsyntax_OutParam out;
  out.strHeadCode = "keep";
  EXPECT_EQ(QXSyntaxCompile(in, out), -1);
  EXPECT_EQ(out.strHeadCode, "keep");
  EXPECT_TRUE(out.vecError.empty());
}

TEST(Driver, SuccessfulCompileFillsTheSignature) {
  auto r = Compile("Params\nNumeric Length(10);\nBool Flag(True);\nVars Numeric X;\nBegin\nX = Length;\nEnd\n");
  ASSERT_EQ(r.rc, 0);
  EXPECT_TRUE(r.out.vecError.empty());
  // The script names no class, so this name comes from the default arguments of the Compile
  // helper.
  EXPECT_EQ(r.out.strParamText, "TestFormula");
  EXPECT_EQ(r.out.nReturnType, 4);
  ASSERT_EQ(r.out.vecParam.size(), 2u);
  // The type codes are 4 for Numeric and 1 for Bool. Default values stay as script text: "10"
  // here, where a number in the body would be written as 10.0.
  EXPECT_EQ(r.out.vecParam[0].nType, 4);
  EXPECT_EQ(r.out.vecParam[0].strName, "Length");
  EXPECT_EQ(r.out.vecParam[0].strValue, "10");
  EXPECT_EQ(r.out.vecParam[1].nType, 1);
  EXPECT_EQ(r.out.vecParam[1].strValue, "True");
  EXPECT_NE(r.out.strHeadCode.find("class TestFormula final:public FormulaTemplate"), std::string::npos);
}

TEST(Driver, DeclarationErrorsGiveNoTexts) {
  auto r = Compile("Params Numeric A(1); Numeric A(1);\nBegin\nEnd\n");
  EXPECT_GE(r.rc, 1);
  // One bad declaration empties everything, even the parameter list, although the first A was well
  // formed.
  EXPECT_TRUE(r.out.strHeadCode.empty());
  EXPECT_TRUE(r.out.strCppCode.empty());
  EXPECT_TRUE(r.out.vecParam.empty());
}

TEST(Driver, ChineseKeywordsAreSubstitutedBeforeLexing) {
  auto r = Compile("策略逻辑变量声明\n数值类型 S;\n编写开始\n如果 (收盘价 大于 开盘价) { S = 0; }\n编写结束\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  // Two steps show here: the Chinese words become Close, > and Open, then each bare price gets
  // index 0 on the first data source and the comparison becomes a Double_Compare call.
  EXPECT_NE(r.out.strCppCode.find(
                "if(Double_Compare(data0_syntaxtag.Close(0),data0_syntaxtag.Open(0),COMPARE_GREATER))"),
            std::string::npos)
      << r.out.strCppCode;
}

TEST(Driver, FullWidthPunctuationIsFolded) {
  auto r = Compile("Vars Numeric S；\nBegin\nS ＝ （1 ＋ 2）；\nEnd\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  EXPECT_NE(r.out.strCppCode.find("S=(1.0 + 2.0);"), std::string::npos);
}

TEST(Driver, CommentsOfBothKindsAreSkipped) {
  auto r = Compile("Vars Numeric S; // the sum\n/* the body\n follows */\nBegin\nS = 1; // one\nEnd\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  EXPECT_NE(r.out.strCppCode.find("S=1.0;"), std::string::npos);
}

TEST(Driver, GbkScriptsAreAccepted) {
  // "如果" and "编写开始"/"编写结束" in GBK bytes.
  const std::string gbk = "Vars Numeric S;\n\xB1\xE0\xD0\xB4\xBF\xAA\xCA\xBC\n\xC8\xE7\xB9\xFB (1 > 0) S = 1;\n"
                          "\xB1\xE0\xD0\xB4\xBD\xE1\xCA\xF8\n";
  // These bytes are not valid UTF-8, so the keywords are found only if the script is recognised as
  // GBK before the substitution.
  auto r = Compile(gbk);
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
}

// A UTF-8 file saved with a byte-order mark in front compiles as without it,
// and its errors keep their lines.
TEST(Driver, AByteOrderMarkInFrontIsNoScriptText) {
  const std::string bom = "\xEF\xBB\xBF";
  // The mark touches the first word. If it stayed in the text, Params would not be read as a
  // section word and N would be missing from vecParam.
  auto r = Compile(bom + "Params\nNumeric N(3);\nVars Numeric S;\nBegin\nS = N;\nEnd\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  ASSERT_EQ(r.out.vecParam.size(), 1u);
  EXPECT_EQ(r.out.vecParam[0].strName, "N");
  r = Compile(bom + "Vars Numeric S;\nBegin\nS = Nope;\nEnd\n");
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.out.vecError[0].nCode, 12);
  EXPECT_EQ(r.out.vecError[0].nLine, 3);
  // A script may also open with a function, so the mark must be gone before functions are looked
  // for as well.
  r = Compile(bom + "Function Numeric One\nBegin\nReturn 1;\nEnd\nEndFunction\n"
                    "Vars Numeric S;\nBegin\nS = One();\nEnd\n");
  EXPECT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
}

TEST(Driver, MalformedFunctionNameIsAnError) {
  auto r = Compile("Function Numeric F(x)\nBegin Return 1; End\nEndFunction\nBegin\nEnd\n");
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.out.vecError[0].nCode, 9);
  EXPECT_EQ(r.out.vecError[0].nLine, 1);
}

TEST(Driver, TwoCompilesWithOneOutputKeepOnlyTheSecondLists) {
  // These calls bypass the Compile helper, so the library directory and the engine version have to
  // be set by hand.
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
  _QXsyntax_InParam in;
  in.strClassName = in.strFormulaName = in.strFormulaChName = "T";
  in.strEngineVer = "V1.1";
  _QXsyntax_OutParam out;
  in.strScript = "Params Numeric A(1); Numeric B(2);\nBegin\nPlotNumeric(\"a\", A);\nEnd\n";
  ASSERT_EQ(QXSyntaxCompile(in, out), 0);
  in.strScript = "Params Numeric C(1);\nBegin\nPlotNumeric(\"c\", C);\nEnd\n";
  ASSERT_EQ(QXSyntaxCompile(in, out), 0);
  // If the lists were appended to, vecParam would hold A, B and C, and vecNames2 both plot names.
  ASSERT_EQ(out.vecParam.size(), 1u);
  EXPECT_EQ(out.vecParam[0].strName, "C");
  ASSERT_EQ(out.vecNames2.size(), 1u);
  // Plot names keep the quotes they have in the script.
  EXPECT_EQ(out.vecNames2[0], "\"c\"");
}

TEST(Driver, IndicatorTypeOfAStrategyModel) {
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
  _QXsyntax_InParam in;
  in.strClassName = in.strFormulaName = in.strFormulaChName = "T";
  in.strEngineVer = "V1.1";
  in.strScript = "Vars Indicator MyLine;\nBegin\nCreate_Indicator(\"MyLine\", Close);\nEnd\n";
  std::string text = "unchanged";
  // Kind 0 is a query and kind 2 a formula. The same script gives an answer only for the second,
  // and a refusal must leave the caller's text as it was.
  in.nKind = 0;
  EXPECT_FALSE(bGetIndicatorType(in, "MyLine", text));
  EXPECT_EQ(text, "unchanged");
  in.nKind = 2;
  EXPECT_TRUE(bGetIndicatorType(in, "MyLine", text));
  // The answer is the second argument of Create_Indicator, with the bare Close written out in
  // full.
  EXPECT_EQ(text, "Data(0).Close(0)");
  EXPECT_FALSE(bGetIndicatorType(in, "Other", text));
}

// A broken script gives errors, never a crash or a hang: every prefix of a
// script that uses most of the language compiles to a result.
TEST(Driver, EveryPrefixOfAScriptGivesAResult) {
  const std::string script =
      "Function Bool IsUp\nParams\n NumericSeries Price;\nBegin\n Return Price[0] > Price[1];\nEnd\nEndFunction\n"
      "Params\n Numeric Length(10);\nVars\n NumericSeries Ma5; Numeric S; Numeric I; Indicator K; String T;\n"
      "Begin\n Ma5 = SummationFC(Close, Length) / Length;\n If (Ma5[1] > Ma5[2]) { S = 1; } Else { S = 2; }\n"
      " For I = 1 To 10 { S = S + I; If (S > 100) Break; }\n While (S > 0) S = S - Sqr(2);\n"
      " If (Close CrossOver Ma5 And IsUp(Close)) { S = S + K.Ma5[1]; }\n 如果 (收盘价 大于 开盘价) { S = 0; }\n"
      " T = \"x\"; Create_Indicator(\"K\", Close); PlotNumeric(\"MA5\", Ma5); /* done */ // end\nEnd\n";
  // The whole script must compile first; otherwise the prefixes would stop at an early error and
  // never reach the later constructs.
  ASSERT_EQ(Compile(script, 2).rc, 0) << Compile(script, 2).first()->strMsg;
  for (size_t n = 0; n < script.size(); ++n) {
    // The cut is made by bytes, so some prefixes end inside a Chinese character, and n = 0 gives
    // an empty script.
    auto r = Compile(script.substr(0, n), 2);
    // A prefix need not fail, as the last one lacks only the final newline. What must hold is that
    // the result equals the number of listed errors, which also rules out -1.
    EXPECT_EQ(r.rc, static_cast<int>(r.out.vecError.size())) << n;
  }
}

// Scripts broken at random places (fixed seed) give error results, in both
// debug modes, and the indicator query survives them too.
TEST(Driver, RandomlyBrokenScriptsGiveResults) {
  const std::string base =
      "Function Bool IsUp\nParams\n NumericSeries Price;\nBegin\n Return Price[0] > Price[1];\nEnd\nEndFunction\n"
      "Params\n Numeric Length(10);\nVars\n NumericSeries Ma5; Numeric S; Numeric I; Indicator K; NumericArray A[3];\n"
      "Begin\n Ma5 = SummationFC(Close, Length) / Length;\n For I = 1 To 10 { S = S + I; If (S > 100) Break; }\n"
      " While (S > 0) S = S - Sqr(2);\n A[1] = Data1.Close;\n If (Close CrossOver Ma5) { S = S + K.Ma5[1]; }\n"
      " Create_Indicator(\"K\", Close); PlotNumeric(\"MA5\", Ma5);\nEnd\n";
  const char* pieces[] = {"(", ")", "{", "}", "[", "]", ";", ",", ".", "=", "If", "Else", "For", "To", "While",
                          "Begin", "End", "Return", "Function", "EndFunction", "\"", "/*", "//", "\n", "Numeric",
                          "Vars", "Params", "Data", "99999999", "\xff", "\xe5", "Continue", "And", "!", "-"};
  // The standard fixes this generator's sequence, so a failing script comes back on every run.
  // Adding or moving a draw changes all the scripts after it.
  std::mt19937 rng(20261217);
  for (int iter = 0; iter < 300; ++iter) {
    std::string s = base;
    for (int e = 0, edits = 1 + static_cast<int>(rng() % 5); e < edits; ++e) {
      // The position may equal the size: insert and erase accept that, but writing a byte there
      // does not, hence the test in the default branch.
      const size_t pos = rng() % (s.size() + 1);
      switch (rng() % 3) {
        case 0: s.insert(pos, pieces[rng() % std::size(pieces)]); break;
        // Removes 0 to 7 bytes, fewer at the end of the text, so an edit can also change nothing.
        case 1: s.erase(pos, rng() % 8); break;
        default: if (pos < s.size()) s[pos] = static_cast<char>(rng()); break;
      }
    }
    Formula_setDebugMode(iter % 2 == 1);
    auto r = Compile(s, static_cast<int>(rng() % 3));
    EXPECT_EQ(r.rc, static_cast<int>(r.out.vecError.size())) << s;
    _QXsyntax_InParam in;
    in.strScript = s;
    in.nKind = 2;
    std::string text;
    // The answer is not checked, since a broken script may or may not still define K; the call
    // only has to return.
    bGetIndicatorType(in, "K", text);
  }
  Formula_setDebugMode(false);
}

// Nesting is limited well below what the compile's stack holds: 20,000 levels
// of parentheses, "!", If or While blocks give the depth error (no crash, no
// hang), and nesting just below the limit still compiles.
TEST(Driver, NestingDepthIsLimited) {
  auto repeat = [](const std::string& piece, int n) {
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* what;
    // A plain function pointer works because the lambdas below capture nothing. The repeater is
    // therefore passed in as an argument, and needs a type that can be named here.
    std::string (*make)(const std::function<std::string(const std::string&, int)>&, int);
  };
  const std::function<std::string(const std::string&, int)> rep = repeat;
  // With n = 2 the first row gives "X = ((1));" and the third gives two nested If blocks around
  // one assignment.
  const Case cases[] = {
      {"parentheses", [](const auto& r, int n) { return "X = " + r("(", n) + "1" + r(")", n) + ";"; }},
      {"not signs", [](const auto& r, int n) { return "X = " + r("!", n) + "1;"; }},
      {"If blocks", [](const auto& r, int n) { return r("If (X > 0) {\n", n) + "X = 1;\n" + r("}\n", n); }},
      {"While blocks", [](const auto& r, int n) { return r("While (X > 0) {\n", n) + "X = 1;\n" + r("}\n", n); }},
  };
  for (const auto& c : cases) {
    auto deep = Compile(Script("Vars Numeric X;", c.make(rep, 20000)));
    ASSERT_GE(deep.rc, 1) << c.what;
    // The depth error must come first, not after other errors caused by the abandoned nesting.
    EXPECT_EQ(deep.out.vecError[0].nCode, 25) << c.what << ": " << deep.out.vecError[0].strMsg;
    // Together the two sizes hold the limit between 3,990 and 20,000 levels for each of the four
    // constructs.
    auto fits = Compile(Script("Vars Numeric X;", c.make(rep, 3990)));
    EXPECT_EQ(fits.rc, 0) << c.what << ": " << (fits.first() ? fits.first()->strMsg : "");
  }
}
