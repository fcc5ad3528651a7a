// 高级策略编辑 (3046) in the running terminal: the real dedizirez off screen,
// logged in to suitesrv as "demo", presses the toolbar's button; the editor
// of its installation starts for the logged-in user (its window and notice
// socket are "Lumora-demo") and the terminal shows no failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/fileio.h"
#include "platform/ipc.h"
#include "terminal_install.h"
#include "testing/suite_test.h"
#include "ui/notice_listener.h"

namespace {

TEST(EditorFromTerminal, AdvancedStrategyEditingStartsTheEditorForTheLoggedInUser) {
  terminaltest::TerminalInstall road;
  // The editor the terminal starts locks and listens in this test's own folder.
  suitetest::PrivateRuntimeDir runtime(road.root.path());
  const std::string go = road.root.path() + "/go";
  const std::string editorLog = (road.install / "system/error/script.txt").string();
  const auto editorLogHas = [&](const std::string& text) {
    return suitetest::WaitUntil(
        [&] { return plat::ReadWholeFile(editorLog).value_or("").find(text) != std::string::npos; },
        std::chrono::seconds(60));
  };
  plat::ProgramRun run;
  std::thread terminal([&] {
    run = road.Run("editor", road.LoginSteps() +
                                 "press toolbar_3046\n"
                                 "wait-file " + go + " 90000\n"
                                 "close CDedizirezDlg\n");
  });
  const bool started = editorLogHas("<CMainFrame::OnCreate>:Lumora-demo");
  // The editor's window is the logged-in user's: its notice socket takes a
  // raise (the socket listens a moment after the frame's first line).
  const auto sent = [](int code) {
    return suitetest::WaitUntil([code] { return plat::IpcSend("Lumora-demo", code, ""); }, std::chrono::seconds(30));
  };
  const bool found = started && sent(kNoticeRaiseWindow);
  // The editor closes as its close button closes it (before the terminal:
  // started by it, the editor holds the terminal's output streams).
  bool closed = false;
  if (started) closed = sent(kNoticeCloseRequest) && editorLogHas("scriptstudio 退出");
  if (started && !closed) terminaltest::EndProgramOfLogLine(editorLog, "<CMainFrame::OnCreate>");
  plat::WriteFileAtomic(go, "go");
  terminal.join();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(started) << plat::ReadWholeFile(editorLog).value_or("no editor log") << "\n" << road.Log();
  EXPECT_TRUE(found);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("打开Quillex失败"), std::string::npos) << run.err;
  EXPECT_EQ(road.Log().find("启动失败"), std::string::npos) << road.Log();
  const std::string log = plat::ReadWholeFile(editorLog).value_or("");
  // The terminal's launch argument: the user and its four server fields.
  EXPECT_NE(log.find("====demo|"), std::string::npos) << log;
  EXPECT_NE(log.find("<CMainFrame::Raise>"), std::string::npos) << log;
}

}  // namespace
