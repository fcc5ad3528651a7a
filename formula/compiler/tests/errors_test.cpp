// Every coded error from a small script, with its message and line.
#include <gtest/gtest.h>

#include "errors.h"
#include "helpers.h"

using scripttest::Compile;
using scripttest::Script;

namespace {

// One row of the table test. Here what is printed only when a check fails, script goes to Compile
// as it stands, and code, message and line are compared with the first error reported.
struct ErrorCase {
  const char* what;
  std::string script;
  int code;
  std::string message;  // after the display-name prefix
  // The two frame word cases expect 0, since a missing or repeated frame word is reported without
  // a line of its own; the other cases count from 1.
  int line;
};

}  // namespace

TEST(CompileErrors, EveryCodeFromASmallScript) {
  // At 1100 characters the name is longer than the 1024 that the message keeps, so the last case
  // checks both the error and where its text is cut.
  const std::string longName(1100, 'q');
  const ErrorCase cases[] = {
      {"frame word missing", "Vars Numeric X;\nBegin\nX = 1;\n", 0, "缺少函数体\"end\"", 0},
      {"frame word twice", "Vars Numeric X;\nBegin\nBegin\nX = 1;\nEnd\n", 1, "重复定义\"begin\"", 0},
      {"name of a function", "Vars Numeric ma;\nBegin\nEnd\n", 2, "和函数重名\"ma\"", 1},
      {"keyword name", "Vars\nNumeric While;\nBegin\nEnd\n", 3, "和关键字重名\"While\"", 2},
      {"reserved name", "Vars Numeric class;\nBegin\nEnd\n", 3, "和关键字重名\"class\"", 1},
      {"Chinese keyword name", "Vars Numeric StopLoss;\nBegin\nEnd\n", 3, "和关键字重名\"StopLoss\"", 1},
      {"parameter named like the formula", "Params\nNumeric TestFormula(1);\nBegin\nEnd\n", 26,
       "和公式名重名\"TestFormula\"", 2},
      {"parameter twice", "Params\nNumeric A(1);\nNumeric A(2);\nBegin\nEnd\n", 4, "参数重复定义\"A\"", 3},
      {"variable named like a parameter", "Params Numeric A(1);\nVars\nNumeric A;\nBegin\nEnd\n", 5,
       "变量重复定义\"A\"", 3},
      {"argument count", Script("Vars Numeric X;", "X = MA(Close);"), 6, "函数调用参数出错\"参数个数不符合\"", 3},
      {"unknown function", Script("Vars Numeric X;", "X = Foo(1);"), 7, "找不到函数\"Foo\"", 3},
      {"missing semicolon", Script("Vars Numeric X; Numeric Y;", "X = 1\nY = 2;"), 9, "缺少标识符\";\"", 3},
      {"assignment in a condition", Script("Vars Numeric A; Numeric B;", "If (A = B) A = 1;"), 10,
       "意外标识符\"=\"", 3},
      {"Continue outside a loop", Script("", "Continue;"), 10, "意外标识符\"Continue\"", 3},
      {"unknown identifier", Script("Vars Numeric X;", "X = Foo;"), 12, "未知标识符\"Foo\"", 3},
      {"brace left open", Script("Vars Numeric X;", "While (X > 0) { X = X - 1;"), 13, "括号不匹配\"}\"", 4},
      {"reference type among variables", "Vars\nNumericRef R;\nBegin\nEnd\n", 14, "非法数据类型\"NumericRef\"", 2},
      {"value of the wrong type", "Params\nBool B(1);\nBegin\nEnd\n", 15, "非法数据值\"1\"", 2},
      {"data source number too long", Script("Vars Numeric X;", "X = Data123456.Close;"), 16, "非法数据源", 3},
      {"If without a statement", Script("Vars Numeric X;", "If (X > 1)"), 18, "缺少执行语句", 4},
      {"If without a condition", Script("Vars Numeric X;", "If () X = 1;"), 19, "缺少表达式", 3},
      {"operand missing", Script("Vars Numeric X;", "X = (1 + );"), 20, "表达式不完整", 3},
      {"token too long", Script("", longName + ";"), 21, "参数太长:\tERROR: " + longName.substr(0, 1024) + "\n", 3},
  };
  for (const auto& c : cases) {
    auto r = Compile(c.script);
    // This must stop the test, as front() below needs at least one error in the vector.
    ASSERT_GE(r.rc, 1) << c.what;
    ASSERT_EQ(r.rc, static_cast<int>(r.out.vecError.size())) << c.what;
    // Later errors may follow from the first one, so only the first is compared; the count matters
    // just for its match with rc.
    const auto& e = r.out.vecError.front();
    EXPECT_EQ(e.nCode, c.code) << c.what;
    EXPECT_EQ(e.strMsg, "测试" + c.message) << c.what;
    EXPECT_EQ(e.nLine, c.line) << c.what;
  }
}

// The empty value gives two errors on the same line, 10 and then 9. The undeclared Z two lines
// further down adds no third, which the exact count of 2 checks.
TEST(CompileErrors, AMissingValueAndTheSemicolonAfterIt) {
  auto r = Compile(Script("Vars Numeric X; Numeric Y;", "X = ;\nY = 1;\nZ = 2;"));
  ASSERT_EQ(r.rc, 2);
  EXPECT_EQ(r.out.vecError[0].nCode, 10);
  EXPECT_EQ(r.out.vecError[0].nLine, 3);
  EXPECT_EQ(r.out.vecError[1].nCode, 9);
  EXPECT_EQ(r.out.vecError[1].nLine, 3);
  auto data = Compile(Script("Vars Numeric X;", "X = Data2;"));
  ASSERT_EQ(data.rc, 1);
  // Data2 without a field is named in its rewritten form, Data(2), and not as the script spells
  // it.
  EXPECT_EQ(data.out.vecError[0].strMsg, "测试未知标识符\"Data(2)\"");
}

TEST(CompileErrors, MessageTable) {
  EXPECT_EQ(scriptcc::ErrorList::MessageText(11), "运算符左右数据类型不匹配 ");
  EXPECT_EQ(scriptcc::ErrorList::MessageText(8), "函数返回值出错");
  EXPECT_EQ(scriptcc::ErrorList::MessageText(17), "逻辑表达式判断太多");
  // Code 21 has no text in the table, although the too long token above does get a message, and a
  // code below the table gives an empty string as well.
  EXPECT_EQ(scriptcc::ErrorList::MessageText(21), "");
  EXPECT_EQ(scriptcc::ErrorList::MessageText(-1), "");
}

TEST(CompileErrors, LinesCountInTheWholeScriptAcrossFunctionBlocks) {
  const std::string script =
      "Function Numeric One\n"        // line 1
      "Begin\n"                        // 2
      "Return 1;\n"                    // 3
      "End\n"                          // 4
      "EndFunction\n"                  // 5
      "Function Numeric Two\n"         // 6
      "Vars Numeric X;\n"              // 7
      "Begin\n"                        // 8
      "X = Nope;\n"                    // 9
      "End\n"                          // 10
      "EndFunction\n"                  // 11
      "Function Numeric Three\n"       // 12
      "Begin X = Bad; End\n"           // 13
      "EndFunction\n"                  // 14
      "Begin\nEnd\n";
  auto r = Compile(script);
  // Two and Three both hold an unknown name, but only the one in Two is reported. One, which
  // compiles, leaves no trace in the errors.
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.out.vecError[0].strMsg, "Two未知标识符\"Nope\"");
  EXPECT_EQ(r.out.vecError[0].nLine, 9);
  // The class of the failed function is still in the header text, so a caller has to go by rc and
  // not by whether there is output.
  EXPECT_NE(r.out.strHeadCode.find("class Two final:public FunTemplate"), std::string::npos);

  // An error of the formula after the blocks counts lines of the text without them.
  auto main = Compile("Function Numeric One\nBegin\nReturn 1;\nEnd\nEndFunction\nVars Numeric X;\nBegin\nX = Nope;\nEnd\n");
  ASSERT_EQ(main.rc, 1);
  EXPECT_EQ(main.out.vecError[0].strMsg, "测试未知标识符\"Nope\"");
  EXPECT_EQ(main.out.vecError[0].nLine, 4);
}

TEST(CompileErrors, SubjectsShowTheScriptsOwnWords) {
  // 收盘价 became Close before lexing; the message shows the script's word.
  auto r = Compile(Script("Vars Numeric X;", "X = 收盘价 + Foo;"));
  ASSERT_EQ(r.rc, 1);
  EXPECT_EQ(r.out.vecError[0].strMsg, "测试未知标识符\"Foo\"");
  auto kw = Compile("Vars Numeric 如果;\nBegin\nEnd\n");
  ASSERT_EQ(kw.rc, 1);
  EXPECT_EQ(kw.out.vecError[0].nCode, 3);
}

// The failing compile comes first on purpose: an error kept anywhere between calls would show up
// in the result of the second.
TEST(CompileErrors, ASecondCompileStartsClean) {
  EXPECT_GE(Compile(Script("Vars Numeric X;", "X = Foo;")).rc, 1);
  auto ok = Compile(Script("Vars Numeric X;", "X = 1;"));
  EXPECT_EQ(ok.rc, 0);
  EXPECT_TRUE(ok.out.vecError.empty());
}
