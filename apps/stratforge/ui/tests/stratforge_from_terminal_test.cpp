// 自由组合策略 (3045) in the running terminal: the real dedizirez off screen,
// logged in to suitesrv as "demo", presses the toolbar's button; the
// generator of its installation opens its window for the logged-in user and
// the terminal shows no failure.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/suite_test.h"

namespace {

TEST(GeneratorFromTerminal, TheGeneratorOpensForTheLoggedInUser) {
  terminaltest::TerminalInstall road;
  // The generator's lock and socket are this test's own.
  suitetest::PrivateRuntimeDir runtime(road.root.path());
  const std::string go = road.root.path() + "/go";
  const std::string genLog = (road.install / "system/error/stratforge.txt").string();
  plat::ProgramRun run;
  std::thread terminal([&] {
    run = road.Run("generator", road.LoginSteps() +
                                     "press toolbar_3045\n"
                                     "wait-file " + go + " 90000\n"
                                     "close CDedizirezDlg\n");
  });
  const std::string shown = "<CStratforgeDlg::OnInitDialog>:";
  const bool opened = suitetest::WaitUntil(
      [&] { return plat::ReadWholeFile(genLog).value_or("").find(shown) != std::string::npos; },
      std::chrono::seconds(60));
  const std::string log = plat::ReadWholeFile(genLog).value_or("");
  terminaltest::EndProgramOfLogLine(genLog, shown);
  plat::WriteFileAtomic(go, "go");
  terminal.join();
  ASSERT_TRUE(opened) << log << "\n" << road.Log();
  const auto at = log.find(shown) + shown.size();
  EXPECT_EQ(log.substr(at, log.find('\n', at) - at), "Quarrix智能策略平台-demo") << "the caption, then the user";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("打开快捷组合策略生成器失败"), std::string::npos) << run.err;
}

}  // namespace
