// The roll-back window: what the composition installs, its look, and that it
// cannot be closed while the run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "compose.h"
#include "revertool/workpaths.h"
#include "revertool_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

TEST(RevertoolWindow, EveryServiceOfTheRunIsInstalled) {
  // No run is started: the window is only built and asked for its services, so one that was left
  // out is reported by name here.
  CRevertoolDlg window({}, Revertool_Compose());
  const RollbackServices& s = window.Services();
  const struct {
    const char* name;
    bool set;
  } services[] = {{"status", bool(s.status)},         {"stopProgram", bool(s.stopProgram)},
                  {"askRestart", bool(s.askRestart)},
                  {"startProgram", bool(s.startProgram)}, {"showError", bool(s.showError)},
                  {"wait", bool(s.wait)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
}

TEST(RevertoolWindow, ASmallToolWindowOnTopThatRefusesToCloseWhileRunning) {
  suitetest::TempInstallDir install;
  // The run finds the backup folder through the shared WorkPath2, so its root must point at this
  // test's installation before RunModal.
  WorkPath2::Instance().SetRoot(Path_GetProgramDir());
  CRevertoolDlg::Options options;
  options.args = {"-R", "9.9.9"};  // no such version: the message stays 1.5 s
  CRevertoolDlg window(options, Revertool_Compose());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::Tool) << "no task-bar button";
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  auto* status = window.findChild<QLabel*>("static1000");
  // A fatal check, because the pointer is used below.
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(window.StatusText(), kRevertoolStartText);
  EXPECT_LE(status->sizeHint().width(), status->width()) << "the first text is seen whole";
  EXPECT_LE(status->geometry().right(), window.width());

  bool shownDuringRun = false;
  // Set before RunModal, which returns only when the run is over. At 700 ms it fires within the
  // 1.5 s that the message stays, while the window is still busy.
  QTimer::singleShot(700, &window, [&] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once, so isVisible below already shows the effect of both
    // attempts.
    QApplication::sendEvent(&window, &escape);
    window.close();
    shownDuringRun = window.isVisible();
    suitetest::SaveScreenshotIn("revertool", "rollback_window", window);
  });
  // The same status that the program exits with for a missing version folder.
  EXPECT_EQ(window.RunModal(), 3);
  // The flag starts as false, so this also fails if the timer never fired during the run.
  EXPECT_TRUE(shownDuringRun) << "Escape and closing are refused while the run goes on";
  EXPECT_EQ(window.StatusText(), "需要恢复的版本文件夹不存在！回滚终止！");
}
