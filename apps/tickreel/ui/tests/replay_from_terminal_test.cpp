// 高级回放 (3043) in the running terminal: the real dedizirez off screen,
// logged in to suitesrv as "demo", presses the toolbar's button; the replay
// program of its installation opens its window for the logged-in user and
// the terminal shows no failure.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/suite_test.h"

namespace {

TEST(ReplayFromTerminal, AdvancedReplayOpensTheReplayWindowForTheLoggedInUser) {
  terminaltest::TerminalInstall road;
  // The replay's lock and socket are this test's own.
  suitetest::PrivateRuntimeDir runtime(road.root.path());
  const std::string go = road.root.path() + "/go";
  const std::string replayLog = (road.install / "system/error/trainning.txt").string();
  plat::ProgramRun run;
  std::thread terminal([&] {
    run = road.Run("replay", road.LoginSteps() +
                                 "press toolbar_3043\n"
                                 "wait-file " + go + " 90000\n"
                                 "close CDedizirezDlg\n");
  });
  const std::string shown = "<CTickreelDlg::OnInitDialog>:";
  const bool opened = suitetest::WaitUntil(
      [&] { return plat::ReadWholeFile(replayLog).value_or("").find(shown) != std::string::npos; },
      std::chrono::seconds(60));
  const std::string log = plat::ReadWholeFile(replayLog).value_or("");
  // The replay has no close request: it goes by its process id.
  terminaltest::EndProgramOfLogLine(replayLog, shown);
  plat::WriteFileAtomic(go, "go");
  terminal.join();
  ASSERT_TRUE(opened) << log << "\n" << road.Log();
  const auto at = log.find(shown) + shown.size();
  EXPECT_EQ(log.substr(at, log.find('\n', at) - at), "dizazidi-demo") << "the caption, then the user";
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("打开dizazidi失败"), std::string::npos) << run.err;
}

}  // namespace
