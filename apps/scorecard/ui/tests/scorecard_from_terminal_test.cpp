// 评估回测 (3044) in the running terminal: the real dedizirez off screen,
// logged in to suitesrv as "demo", presses the toolbar's button; the
// evaluation program of its installation opens its window for the logged-in
// user and the terminal shows no failure.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/suite_test.h"

namespace {

TEST(ScorecardFromTerminal, EvaluationOpensTheEvaluationWindowForTheLoggedInUser) {
  terminaltest::TerminalInstall road;
  // The evaluation program's lock and socket are this test's own.
  suitetest::PrivateRuntimeDir runtime(road.root.path());
  const std::string go = road.root.path() + "/go";
  const std::string evalLog = (road.install / "system/error/eval.txt").string();
  plat::ProgramRun run;
  std::thread terminal([&] {
    run = road.Run("evaluation", road.LoginSteps() +
                                     "press toolbar_3044\n"
                                     "wait-file " + go + " 90000\n"
                                     "close CDedizirezDlg\n");
  });
  const std::string shown = "<CScorecardDlg::OnInitDialog>:";
  const bool opened = suitetest::WaitUntil(
      [&] { return plat::ReadWholeFile(evalLog).value_or("").find(shown) != std::string::npos; },
      std::chrono::seconds(60));
  const std::string log = plat::ReadWholeFile(evalLog).value_or("");
  terminaltest::EndProgramOfLogLine(evalLog, shown);
  plat::WriteFileAtomic(go, "go");
  terminal.join();
  ASSERT_TRUE(opened) << log << "\n" << road.Log();
  const auto at = log.find(shown) + shown.size();
  EXPECT_EQ(log.substr(at, log.find('\n', at) - at), "Veltra评测系统-demo") << "the caption, then the user";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("打开Veltra评测系统失败"), std::string::npos) << run.err;
}

}  // namespace
