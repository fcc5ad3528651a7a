// The account strip in the running terminal: the real dedizirez off screen,
// logged in to suitesrv and simfront. The user finds the strip under the
// note list and double-clicks it twice: one money curve window.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(CurveWindowsInTerminal, TheStripUnderTheNoteListOpensTheMoneyCurve) {
  terminaltest::TerminalInstall road("[]");
  const std::string main = road.root.path() + "/main.png";
  const std::string curve = road.root.path() + "/curve.png";
  const plat::ProgramRun run = road.Run("strip", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-rows 9081 1\n"
                                        "screenshot " + main + " CDedizirezDlg\n"
                                        "double-click 9081 0\n"
                                        "wait-window CMoneyCurveDlg\n"
                                        "double-click 9081 0\n"
                                        "wait-window CMoneyCurveDlg\n"
                                        "screenshot " + curve + " CMoneyCurveDlg\n"
                                        "close CMoneyCurveDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;

  QImage window(QString::fromStdString(main));
  ASSERT_FALSE(window.isNull()) << main;
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_account_strip", window);
  // The strip's grey band along the bottom.
  int grey = 0;
  for (int y = window.height() - 40; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x) grey += window.pixelColor(x, y) == QColor(230, 230, 230);
  EXPECT_GT(grey, 2000);

  QImage money(QString::fromStdString(curve));
  ASSERT_FALSE(money.isNull()) << curve;
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_money_curve", money);
}
