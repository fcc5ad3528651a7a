// The strategy run panel in the running terminal, as a new user opens it:
// the real dedizirez off screen, logged in to suitesrv and simfront. The user
// starts a strategy from 智能加载 with 2 fixed lots, double-clicks its row under 策略运行: the
// run panel of that strategy opens with its chart; 盈亏曲线 shows the curve,
// 策略参数 the model's set-up with its 2 fixed lots, which the user closes; the strategy's title on
// the panel's chart offers 策略报告, which opens the strategy report of that
// strategy. Screenshots build/screenshots/strategy_windows/terminal_run_panel.png
// and terminal_report.png.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(CurveWindowsInTerminal, ADoubleClickOnARunningStrategyOpensItsRunPanel) {
  terminaltest::TerminalInstall road;
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("runpanel", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press noteButton9\n"
                                        "wait-window CAutoTradeDlg\n"
                                        "press button8224\n"
                                        "wait-window CSelectIndexDlg\n"
                                        "double-item indexTree MA买入\n"
                                        "wait-text edit8203 MA买入\n"
                                        + road.SetUpContractAndLotsSteps("rb2505", 2) +
                                        "press button8220\n"
                                        "tab noteLeftTabs 策略运行\n"
                                        "wait-rows noteLeftList 1 30000\n"
                                        "double-click noteLeftList 0\n"
                                        "wait-window CModelRunDlg\n"
                                        "wait-text runTradeList 成交号\n"
                                        "screenshot " + dir + "chart.png CModelRunDlg\n"
                                        "press runButton2\n"
                                        "screenshot " + dir + "curve.png CModelRunDlg\n"
                                        "key Escape\n"
                                        "wait-window CModelRunDlg\n"
                                        "press runButton3\n"
                                        "wait-window CAutoTradeDlg\n"
                                        "wait-disabled edit8203\n"
                                        "wait-disabled edit8201\n"
                                        "wait-text edit8206 2\n"
                                        "screenshot " + dir + "setup.png CAutoTradeDlg\n"
                                        "close CAutoTradeDlg\n"
                                        "press runButton1\n"
                                        "right-click-at runPanelChart title:last\n"
                                        "menu 策略报告\n"
                                        "wait-window CPolicyReportDlg\n"
                                        "wait-text tradeList 成交时间\n"
                                        "screenshot " + dir + "report.png CPolicyReportDlg\n"
                                        "close CPolicyReportDlg\n"
                                        "close CModelRunDlg\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_run_panel",
                              QImage(QString::fromStdString(dir + "chart.png")));
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_run_panel_curve",
                              QImage(QString::fromStdString(dir + "curve.png")));
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_run_panel_setup",
                              QImage(QString::fromStdString(dir + "setup.png")));
  suitetest::SaveScreenshotIn("strategy_windows", "terminal_report", QImage(QString::fromStdString(dir + "report.png")));
  ASSERT_EQ(run.status, 0) << run.err << road.Log().substr(road.Log().size() > 4000 ? road.Log().size() - 4000 : 0);
}
