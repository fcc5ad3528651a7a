// The command-line driver: files written, errors as FILE:LINE: message, exit status by outcome.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "helpers.h"
#include "platform/fileio.h"
#include "platform/process.h"

// Runs the built scriptc program as a child process on small scripts and checks its exit status,
// its standard error and the files it leaves. Status 0 goes with a written header and source, 1
// with errors in the script, and 2 with arguments or input that the driver refuses. Each test has
// a temporary directory of its own, so a check on what was written sees no other test's files.
TEST(Scriptc, WritesTheClassAndReportsErrors) {
  suitetest::TempDir dir;
  const std::string good = dir.path() + "/good.txt", bad = dir.path() + "/bad.txt";
  const std::string scriptc = scripttest::BuiltSuite() + "/scriptc";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before scriptc opens it.
  std::ofstream(good) << "Params Numeric N(5);\nVars Numeric X;\nBegin\nX = N + 1;\nEnd\n";
  std::ofstream(bad) << "Vars Numeric X;\nBegin\nX = Foo;\nY = 2;\nEnd\n";

  // The class name is joined with an equals sign here and passed as a separate argument below, so
  // both spellings are covered.
  auto r = plat::RunProgramCaptured(scriptc, {good, "--class=Good", "--kind", "formula", "--out", dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  auto header = plat::ReadWholeFile(dir.path() + "/Good.h");
  // ASSERT ends the test here when the header is absent; the next check dereferences the optional,
  // which must hold a value.
  ASSERT_TRUE(header.has_value());
  EXPECT_NE(header->find("class Good final:public FormulaTemplate"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Good.cpp"));

  // Compile errors: "FILE:LINE: message" on standard error, status 1, nothing written.
  r = plat::RunProgramCaptured(scriptc, {bad, "--class", "Bad", "--out", dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Bad.h"));
  EXPECT_EQ(r.out, "");
  // Foo stands on the third line of the script, after Vars and Begin. The line feed in the
  // expected text pins the end of the message, while find lets other errors stand beside it.
  EXPECT_NE(r.err.find(bad + ":3: 未知标识符\"Foo\"\n"), std::string::npos) << r.err;

  // After function blocks the line is still the file's own.
  const std::string blocks = dir.path() + "/blocks.txt";
  std::ofstream(blocks) << "Function Numeric One\nBegin\nReturn 1;\nEnd\nEndFunction\n"  // lines 1-5
                           "Vars Numeric X;\n"                                            // 6
                           "Function Numeric Two\nBegin\nReturn 2;\nEnd\nEndFunction\n"  // 7-11
                           "Begin\nX = One() + Nope;\nEnd\n";                             // 12-14
  r = plat::RunProgramCaptured(scriptc, {blocks, "--class", "Blocks", "--out", dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(blocks + ":13: 未知标识符\"Nope\"\n"), std::string::npos) << r.err;
}

// Messages that carry the token they stopped at between tabs and line feeds
// still take one line each: every line of standard error is one error.
TEST(Scriptc, EachErrorTakesOneLine) {
  suitetest::TempDir dir;
  const std::string scriptc = scripttest::BuiltSuite() + "/scriptc";
  const struct {
    const char* script;
    std::string line;  // the one line expected
  } cases[] = {
      {"Vars Numeric X;\nBegin\nX = 1 +;\nEnd\n", ":3: 意外标识符: ;"},
      {"Vars Numeric X;\nBegin\nX = (1 + 2;\nEnd\n", ":3: 缺少符号-> )"},
      {"Vars Numeric X;\nBegin\nX = 1;\n}\nX = 2;\nEnd\n", ":5: 函数体不完整"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.path() + "/s.txt";
    std::ofstream(file) << c.script;
    const auto r = plat::RunProgramCaptured(scriptc, {file, "--class", "S", "--out", dir.path()});
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(file + c.line + "\n"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 tests for a prefix. The second half of a message broken in two would
      // lack the file name and fail here.
      EXPECT_EQ(line.rfind(file + ":", 0), 0u) << r.err;
      EXPECT_EQ(line.find('\t'), std::string::npos) << r.err;
      EXPECT_NE(line.back(), ' ') << r.err;
    }
  }
}

TEST(Scriptc, MisuseExitsTwoAndNamesTheFault) {
  suitetest::TempDir dir;
  const std::string good = dir.path() + "/good.txt";
  std::ofstream(good) << "Vars Numeric X;\nBegin\nX = 1;\nEnd\n";
  const std::string utf16le = dir.path() + "/utf16le.txt", utf16be = dir.path() + "/utf16be.txt";
  // The length is given because the text holds zero bytes, at which a plain C string would end: 2
  // bytes of mark plus 10 characters of 2 bytes make 22. The literal is split since B is a hex
  // digit and would otherwise be read as part of the escape before it.
  std::ofstream(utf16le) << std::string("\xFF\xFE" "B\0e\0g\0i\0n\0\n\0E\0n\0d\0\n\0", 22);
  std::ofstream(utf16be) << std::string("\xFE\xFF" "\0B\0e\0g\0i\0n\0\n\0E\0n\0d\0\n", 22);
  // The argument cases reuse a valid script, so the refusal comes from the option under test.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{good}, "--class is required"},
      {{dir.path() + "/missing.txt", "--class", "M"}, "missing.txt: cannot read: " + std::string(std::strerror(ENOENT))},
      {{good, "--class", "9Lives"}, "\"9Lives\" is no C++ identifier"},
      {{good, "--class", "a-b;touch x"}, "\"a-b;touch x\" is no C++ identifier"},
      {{good, "--class", "class"}, "\"class\" is a C++ keyword"},
      {{good, "--class", "FormulaBase"}, "\"FormulaBase\" is a name the generated code uses"},
      {{good, "--class", "M", "--kind", "indicator"}, "--kind: indicator not in {function,query,formula}"},
      {{good, "--class", "M", "--out", dir.path() + "/none"}, "--out: Directory does not exist"},
      {{utf16le, "--class", "M"}, "utf16le.txt: the script is UTF-16 text; save it as UTF-8 or GBK"},
      {{utf16be, "--class", "M"}, "utf16be.txt: the script is UTF-16 text; save it as UTF-8 or GBK"},
      {{good, "--class", "M", "--kind", "function", "--build"},
       "--build: a function (--kind function) builds no module"},
  };
  for (const auto& c : cases) {
    const auto r = plat::RunProgramCaptured(scripttest::BuiltSuite() + "/scriptc", c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Nothing written: only the scripts are there.
  std::set<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) files.insert(f.path().string());
  // Comparing whole sets also shows that missing.txt was not created, and makes the unspecified
  // order of directory iteration irrelevant.
  EXPECT_EQ(files, (std::set<std::string>{good, utf16le, utf16be}));
}
