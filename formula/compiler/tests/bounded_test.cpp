// Which series of a formula a module keeps as BoundedSeries: those whose every
// read is bounded (constant offsets, a parameter the script leaves alone, the
// two series of a crossing); every other use keeps the full NumericSeries.
#include <gtest/gtest.h>

#include "helpers.h"

namespace {

scripttest::Compiled CompileBounded(const std::string& script, bool bound = true) {
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = in.strFormulaName = "G";
  in.strFormulaChName = "测试";
  in.nKind = 2;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
  in.bBoundSeries = bound;
  scripttest::Compiled c;
  c.rc = QXSyntaxCompile(in, c.out);
  return c;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(BoundedSeriesStorage, OnlySeriesWhoseEveryReadIsBoundedBecomeRings) {
  struct Case {
    const char* what;
    const char* decls;
    const char* body;
    bool bounded;         // S kept as a BoundedSeries
    const char* bound;    // the bound its InitVar arms it with
  };
  const Case cases[] = {
      {"constant offsets", "Vars NumericSeries S; Numeric X;", "S = Close; X = S[3] + S[1];", true,
       "Furthest({3.0})"},
      {"a comparison's offsets", "Vars NumericSeries S; Bool F;", "S = Close; F = S[1] > S[7];", true,
       "Furthest({7.0})"},
      {"a parameter's length", "Params Numeric Span(5); Vars NumericSeries S; Numeric X;", "S = Close; X = S[2] + S[Span];",
       true, "Furthest({2.0,Span})"},
      {"the newest value alone", "Vars NumericSeries S;", "S = Close; PlotNumeric(\"S\", S);", true, "Furthest({0.0})"},
      {"a loop's offset", "Vars NumericSeries S; Numeric X; Numeric i;",
       "S = Close; For i = 0 To 3 { X = X + S[i]; }", false, ""},
      {"handed to a function", "Vars NumericSeries S; Numeric X;", "S = Close; X = Average(S, 5);", false, ""},
      {"a parameter the script assigns", "Params Numeric Span(5); Vars NumericSeries S; Numeric X;",
       "S = Close; Span = Span + 1; X = S[Span];", false, ""},
      {"a parameter handed on", "Params Numeric Span(5); Vars NumericSeries S; Numeric X;",
       "S = Close; X = S[Span] + Average(Close, Span);", false, ""},
      {"a computed offset", "Vars NumericSeries S; Numeric X;", "S = Close; X = S[CurrentBar];", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = CompileBounded(scripttest::Script(c.decls, c.body));
    ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
    const std::string& h = r.out.strHeadCode;
    EXPECT_EQ(Has(h, "\tBoundedSeries  S;\n"), c.bounded) << h;
    EXPECT_EQ(Has(h, "\tNumericSeries  S;\n"), !c.bounded) << h;
    if (c.bounded) {
      EXPECT_TRUE(Has(h, "S.Arm(BoundedSeries::EvaluationRun(Data(0)),BoundedSeries::" + std::string(c.bound) + ")")) << h;
      EXPECT_TRUE(Has(h, "#include \"formula/bounded_series.h\"\n")) << h;
      EXPECT_FALSE(Has(r.out.strCppCode, "(S,")) << r.out.strCppCode;  // every run-time call on S rewritten
    }
    // Without the request the class keeps every series in full.
    const auto plain = CompileBounded(scripttest::Script(c.decls, c.body), false);
    EXPECT_TRUE(Has(plain.out.strHeadCode, "\tNumericSeries  S;\n"));
    EXPECT_FALSE(Has(plain.out.strHeadCode, "BoundedSeries"));
  }
}

TEST(BoundedSeriesStorage, CrossingSeriesAreBoundedTogether) {
  const std::string decls = "Params Numeric Fast(5); Vars NumericSeries A; NumericSeries B; Numeric X; Numeric i;";
  // Both series read only by the crossings (in place): both bounded by 1, the walks beside the crossings.
  {
    const auto r = CompileBounded(scripttest::Script(
        decls, "A = Average(Close, Fast); B = Average(Close, 20);\n"
               "If (CrossOver(A, B)) { Buy(1, Close); }\nIf (CrossUnder(A, B)) { Sell(1, Close); }"));
    ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
    const std::string& h = r.out.strHeadCode;
    const std::string& cpp = r.out.strCppCode;
    EXPECT_TRUE(Has(h, "\tBoundedSeries  A;\n\tBoundedSeries  B;\n")) << h;
    EXPECT_TRUE(Has(h, "A.Arm(BoundedSeries::EvaluationRun(Data(0)),BoundedSeries::Furthest({1.0}))")) << h;
    EXPECT_TRUE(Has(h, "\tBoundedCrossWalk  crossover_syntaxtag3_walk;\n")) << h;
    EXPECT_TRUE(Has(cpp, "crossover_syntaxtag3_walk.Over(crossover_syntaxtag3,A,B)")) << cpp;
    EXPECT_TRUE(Has(cpp, "crossunder_syntaxtag4_walk.Under(crossunder_syntaxtag4,A,B)")) << cpp;
    EXPECT_FALSE(Has(cpp, "crossover_syntaxtag3.CalculateOn")) << cpp;
    EXPECT_FALSE(Has(cpp, "crossunder_syntaxtag4.CalculateOn")) << cpp;
  }
  // B read at a loop's offset as well: B stays full, and so does A, its crossing partner.
  {
    const auto r = CompileBounded(scripttest::Script(
        decls, "A = Average(Close, Fast); B = Average(Close, 20);\n"
               "If (CrossOver(A, B)) { Buy(1, Close); }\nFor i = 0 To 2 { X = X + B[i]; }"));
    ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
    EXPECT_TRUE(Has(r.out.strHeadCode, "\tNumericSeries  A;\n\tNumericSeries  B;\n")) << r.out.strHeadCode;
    EXPECT_FALSE(Has(r.out.strHeadCode, "BoundedCrossWalk"));
    EXPECT_TRUE(Has(r.out.strCppCode, ".CalculateOn(A,B)")) << r.out.strCppCode;
  }
}

}  // namespace
