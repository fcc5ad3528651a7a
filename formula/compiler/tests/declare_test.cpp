// Script layout: Begin/End check, substitutions, declarations and declared names.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "helpers.h"
#include "platform/fileio.h"

using scripttest::Compile;
using scripttest::Script;

namespace {
int FirstCode(const std::string& script) {
  auto r = Compile(script);
  return r.out.vecError.empty() ? -1 : r.out.vecError[0].nCode;
}
}  // namespace

TEST(BeginEnd, FrameWords) {
  EXPECT_EQ(Compile("Vars Numeric X;\n编写开始\nX = 1;\n编写结束\n").rc, 0);
  EXPECT_EQ(Compile("Vars Numeric X;\n开始\nX = 1;\n结束\n").rc, 0);
  // "end" inside Legend counts as present but the body still needs its End.
  auto legend = Compile("Vars Numeric Legend;\nBegin\nLegend = 1;\n");
  ASSERT_GE(legend.rc, 1);
  EXPECT_NE(legend.out.vecError[0].nCode, 0 + 100);
  EXPECT_EQ(legend.out.vecError[0].strMsg, "测试函数体不完整\n");
  // The end search starts after the last begin.
  auto before = Compile("Vars Numeric Ending;\nBegin\n");
  ASSERT_EQ(before.rc, 1);
  EXPECT_EQ(before.out.vecError[0].nCode, 0);
  EXPECT_EQ(before.out.vecError[0].strMsg, "测试缺少函数体\"end\"");
  // Two "End;" do not stand alone.
  EXPECT_EQ(Compile("Vars Numeric X;\nBegin\nX = 1;\nEnd;\n").rc, 0);
}

TEST(Declarations, SectionsAndColons) {
  auto r = Compile("Params:\nNumeric : N(5);\nVars:\nNumericSeries Ma1;\nBegin\nMa1 = N;\nEnd\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  ASSERT_EQ(r.out.vecParam.size(), 1u);
  EXPECT_EQ(r.out.vecParam[0].strValue, "5");
  EXPECT_NE(r.out.strCppCode.find("NsLeft(Ma1,0)=N;"), std::string::npos);
  EXPECT_EQ(FirstCode("Vars Numeric A;\nVars Numeric B;\nBegin\nEnd\n"), 10);
}

TEST(Declarations, ForbiddenNamesInAnyLetterCase) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"If", 3},      {"while", 3},    {"Class", 3}, {"DOUBLE", 3}, {"typename", 3},
               {"Int", 3},     {"MA", 2},       {"xaverage", 2}, {"如果", 3}, {"Close", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(FirstCode(std::string("Vars Numeric ") + c.name + ";\nBegin\nEnd\n"), c.code) << c.name;
  EXPECT_EQ(FirstCode("Vars Numeric CloseX;\nBegin\nEnd\n"), -1);
}

TEST(Declarations, DuplicatesAndValues) {
  EXPECT_EQ(FirstCode("Params Numeric A(1);\nVars Numeric a;\nBegin\nEnd\n"), 5)
      << "a and A are one name of the language";
  EXPECT_EQ(FirstCode("Params Numeric A(1);\nVars Numeric A;\nBegin\nEnd\n"), 5);
  EXPECT_EQ(FirstCode("Params String S(abc);\nBegin\nEnd\n"), 12);
  EXPECT_EQ(FirstCode("Params String S(\"abc\");\nBegin\nEnd\n"), -1);
  // A default must be a literal.
  EXPECT_EQ(FirstCode("Params Numeric N(Close);\nBegin\nEnd\n"), 15);
  auto defaults = Compile("Vars String S; NumericArray Arr; Bool B;\nBegin\nEnd\n");
  ASSERT_EQ(defaults.rc, 0);
  EXPECT_NE(defaults.out.strHeadCode.find("S = \"\";"), std::string::npos);
  EXPECT_NE(defaults.out.strHeadCode.find("NumericArray  Arr= NumericArray(100);"), std::string::npos);
  // A Bool starts Calculate as a local.
  EXPECT_NE(defaults.out.strCppCode.find("\tBool  B = false;\n"), std::string::npos);
}

TEST(Declarations, ChineseTypeWordsAndSubstitution) {
  auto r = Compile("参数声明\n数值类型 N(3);\n策略逻辑变量声明\n数值序列类型 M;\n数值类型 数值类型x;\n编写开始\nM = N;\n数值类型x = 1;\n编写结束\n");
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  ASSERT_EQ(r.out.vecParam.size(), 1u);
  EXPECT_EQ(r.out.vecParam[0].nType, 4);
  EXPECT_NE(r.out.strHeadCode.find("NumericSeries  M;"), std::string::npos);
  EXPECT_NE(r.out.strCppCode.find("数值类型x=1.0;"), std::string::npos);
}

TEST(Declarations, BodyDeclarations) {
  auto r = Compile(Script("", "Numeric A;\nNumeric B = 5;\nA = B;"));
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  EXPECT_NE(r.out.strCppCode.find("B=5.0;\nA=B;"), std::string::npos) << r.out.strCppCode;
  EXPECT_NE(r.out.strCppCode.find("\tNumeric  A = 0.0;\n"), std::string::npos) << r.out.strCppCode;
  auto only = Compile(Script("", "Numeric A;"));
  EXPECT_EQ(only.rc, 0);
}

// Every member the generated class inherits from the run-time's classes is a
// name a script cannot declare: the list in the compiler keeps up with the
// run-time's header (a member added there and not to the list fails here).
TEST(Declarations, TheRunTimesMembersAreTaken) {
  const auto header = plat::ReadWholeFile(std::string(SCRIPTCC_RUNTIME_INCLUDE) + "/formula/formula.h");
  ASSERT_TRUE(header.has_value());
  // Member declarations stand two blanks in, in the classes the generated class derives from.
  const std::regex member(R"(^  (?! |//)[^(;={\[]*?\b([A-Za-z_]\w*)\s*[(;={\[,])");
  std::istringstream lines(*header);
  bool inBase = false;
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("class FormulaBase", 0) == 0 || line.rfind("class FormulaTemplate", 0) == 0 ||
        line.rfind("class FunTemplate", 0) == 0)
      inBase = true;
    else if (line.rfind("};", 0) == 0)
      inBase = false;
    std::smatch m;
    if (inBase && std::regex_search(line, m, member)) names.insert(m[1]);
  }
  // Template parameters and words of declarations, not members.
  for (const char* word : {"T", "string", "operator"}) names.erase(word);
  ASSERT_GT(names.size(), 100u);
  for (const auto& n : names) {
    const int code = FirstCode("Vars Numeric " + n + ";\nBegin\nEnd\n");
    EXPECT_TRUE(code == 2 || code == 3) << n << " gives " << code;
  }
}
