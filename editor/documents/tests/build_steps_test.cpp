#include "documents/build_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BuildSteps, CompilerKindsOfTheCheckAndTheCompile) {
  struct Case {
    int kind, check, compile;
  } cases[] = {{0, 1, 1}, {2, 0, 0}, {3, 0, 0}, {4, 2, 2}, {255, 0, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Build_CheckKind(c.kind), c.check) << c.kind;
    EXPECT_EQ(Build_CompileKind(c.kind), c.compile) << c.kind;
  }
}

TEST(BuildSteps, GeneratedTextPatches) {
  const std::string header = "class A {\nvoid InitVar() {}\nA() { FORMULA_INIT }\n};";
  const std::string logged = Build_PatchHeader(header, false, "IMPORT;");
  EXPECT_NE(logged.find("\nstd::string m_policyLogPath;\r\nvoid InitVar()"), std::string::npos) << logged;
  // In front of the attributes of the line.
  EXPECT_EQ(Build_PatchHeader("x\n  [[a]] void InitVar() {}\nvoid InitVar();", false, ""),
            "x\nstd::string m_policyLogPath;\r\n  [[a]] void InitVar() {}\nstd::string m_policyLogPath;\r\nvoid InitVar();");
  EXPECT_NE(logged.find("FORMULA_INIT\r\nm_policyLogPath=Formula_GetAppPath1()+\"/system/error/FormulaLog/\"+ "
                        "m_fomulaChName + \".txt\";"),
            std::string::npos);
  EXPECT_EQ(logged.find("IMPORT;"), std::string::npos) << "no import marker";
  EXPECT_EQ(Build_PatchHeader(header, true, "IMPORT;"), header);
  // With imports: the import code first, then the log path.
  const std::string imported = Build_PatchHeader(header + "//strImportIndicator9527", false, "IMPORT;");
  EXPECT_NE(imported.find("FORMULA_INIT\r\nIMPORT;\r\nm_policyLogPath"), std::string::npos) << imported;

  EXPECT_EQ(Build_PatchBody("x = m_SysFunPtr->CalXma(1);\n"),
            "x = m_SysFunPtr->CalXma(1);\nbool  DLLEXPORT HasFutureData(){return true;}");
  EXPECT_EQ(Build_PatchBody("x = 1;\n"), "x = 1;\n");
}

TEST(BuildSteps, ToolchainLinesBecomeRows) {
  struct Case {
    const char* label;
    std::string output;
    bool failed;
    std::vector<std::string> rows;
  } cases[] = {
      {"clean", "g++ -c Ma.cpp\n\r\nexit 0\n\r\n", false, {}},
      {"g++ member",
       "first line: error: never a row\n\r\n./Ma.cpp:12:5: error: 'class SysFunction' has no member named 'Foo'\n\r\n",
       true,
       {"'Foo' 没有定义!"}},
      {"g++ other", "x\r\nMa.cpp:3:1: error: 'FormulaBase::Bar' was not declared\n\r\n", true,
       {"'Bar' was not declared"}},
      {"the Part's form",
       "x\r\nMa.cpp(12) : error C2039: \"FormulaBase::Foo\" : 不是“SysFunction”的成员\r\n", true,
       {" \"Foo\" : 没有定义!"}},
      {"marker without a code colon", "x\r\nMa.cpp(1) : error\r\n", true, {"Ma.cpp(1) : error"}},
      {"error without a marker", "x\r\nsome error happened\r\n", true, {}},
  };
  for (const Case& c : cases) {
    const BuildErrors e = Build_ParseErrors(c.output);
    EXPECT_EQ(e.failed, c.failed) << c.label;
    EXPECT_EQ(e.rows, c.rows) << c.label;
  }
}

TEST(BuildSteps, RunnerMessagesAndTheLogHeader) {
  EXPECT_EQ(Build_RunnerMessage(4, "o"), "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR");
  EXPECT_EQ(Build_RunnerMessage(5, "o"), "读管道，并显示buildpipe从管道中返回的输出信息错误 COMPILE_READ_DATA_ERR");
  EXPECT_EQ(Build_RunnerMessage(1, "o"), "");
  EXPECT_EQ(Build_RunnerMessage(3, "o"), "");
  EXPECT_EQ(Build_LogHeader("双均线", 2024, 1, 5, 9, 3, 7), "-----type:Dll----name:双均线--time:2024- 1- 5 09:03:07-----\n");
  EXPECT_EQ(Build_LogHeader("m", 2024, 11, 25, 19, 13, 57), "-----type:Dll----name:m--time:2024-11-25 19:13:57-----\n");
}

}  // namespace
