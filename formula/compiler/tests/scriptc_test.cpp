// The command-line driver: files written, errors printed, error count as exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helpers.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace {

// Returns the driver's exit status, or a negative value no exit status can equal: -1 if it did not
// start, -2 if waiting up to 30 seconds gave no status. O_TRUNC empties the output file on each
// call, so it holds the last run's output only.
int RunScriptc(const std::vector<std::string>& args, const std::string& outputFile) {
  const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  plat::ProcessOptions options;
  options.stdoutFd = fd;
  auto r = plat::StartProcess(scripttest::BuiltSuite() + "/scriptc", args, options);
  ::close(fd);
  if (!r.ok()) return -1;
  return plat::WaitProcess(r.pid, std::chrono::seconds(30)).value_or(-2);
}

}  // namespace

TEST(Scriptc, WritesTheClassAndReportsErrors) {
  suitetest::TempDir dir;
  const std::string good = dir.path() + "/good.txt", bad = dir.path() + "/bad.txt", log = dir.path() + "/log.txt";
  std::ofstream(good) << "Params Numeric N(5);\nVars Numeric X;\nBegin\nX = N + 1;\nEnd\n";
  std::ofstream(bad) << "Vars Numeric X;\nBegin\nX = Foo;\nY = 2;\nEnd\n";

  EXPECT_EQ(RunScriptc({good, "--class", "Good", "--kind", "formula", "--out", dir.path()}, log), 0);
  auto header = plat::ReadWholeFile(dir.path() + "/Good.h");
  ASSERT_TRUE(header.has_value());
  EXPECT_NE(header->find("class Good:public FormulaTemplate"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Good.cpp"));

  EXPECT_EQ(RunScriptc({bad, "--class", "Bad", "--out", dir.path()}, log), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Bad.h"));
  // The log has to be read here, since the next RunScriptc() call truncates it.
  auto printed = plat::ReadWholeFile(log);
  ASSERT_TRUE(printed.has_value());
  EXPECT_NE(printed->find("line 3: Bad未知标识符\"Foo\""), std::string::npos) << *printed;

  // 126 covers both a call that gives just the script and a script path that does not exist.
  EXPECT_EQ(RunScriptc({good}, log), 126);
  EXPECT_EQ(RunScriptc({dir.path() + "/missing.txt", "--class", "M"}, log), 126);
}
