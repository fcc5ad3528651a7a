// The semi-automatic and automatic windows in the running terminal, as a new
// user meets them: the real dedizirez off screen, logged in to simfront's
// account. From the chart's 下单板 the user presses 手动 and gets the
// semi-automatic window, picks a contract, clears 市价, types a limit and
// sells; opens its 设置 and closes it; presses 半自动 for the automatic
// window, opens its 设置, sets a trading period and the lots, accepts.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(ModeWindowsGui, ANewUserTakesTheModeButtonsToBothWindowsAndTheirSettings) {
  terminaltest::TerminalInstall road;
  const std::string semi = road.root.path() + "/semi_auto.png", automatic = road.root.path() + "/auto.png",
                    settings = road.root.path() + "/auto_time_settings.png";
  const plat::ProgramRun run = road.Run("modes", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "wait-quotes StockGraph 5 60000\n"
                                        "right-click StockGraph\n"
                                        "menu 下单板\n"
                                        "wait-window CPlaceAnOrderDlg\n"
                                        "press mode6013\n"
                                        "wait-window CPaoPolicyDlg\n"
                                        "press pick6806\n"
                                        "wait-window CSelectContractDlg\n"
                                        "type code rb\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "press market6808\n"
                                        "type limit6819 3900\n"
                                        "press sell6814\n"
                                        "screenshot " + semi + " CPaoPolicyDlg\n"
                                        "press set6820\n"
                                        "wait-window COrderSemiSetDlg\n"
                                        "press ok7501\n"
                                        "press mode6801\n"
                                        "wait-window CPaoModelDlg\n"
                                        "screenshot " + automatic + " CPaoModelDlg\n"
                                        "press set6926\n"
                                        "wait-window COrderAutoSetDlg\n"
                                        // the period picked in the two time pickers (their display form)
                                        "type time7611 2:00:00\n"
                                        "type time7616 3:00:00\n"
                                        "type lots7603 1\n"
                                        "screenshot " + settings + " COrderAutoSetDlg\n"
                                        "press ok7601\n"
                                        "press close6909\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err << road.Log()
                           << plat::ReadWholeFile(road.install / "system/error/crash.txt").value_or("");
  suitetest::SaveScreenshotIn("order_windows", "semi_auto", QImage(QString::fromStdString(semi)));
  suitetest::SaveScreenshotIn("order_windows", "auto", QImage(QString::fromStdString(automatic)));
  suitetest::SaveScreenshotIn("order_windows", "auto_time_settings", QImage(QString::fromStdString(settings)));
  // The limit sell waits as the account's condition order of kind 0.
  const std::string conditions = plat::ReadWholeFile(road.install / "user/demo/conditionData.config").value_or("");
  EXPECT_NE(conditions.find("单向限价开平 限价=3900 追价=0跳 开空"), std::string::npos) << conditions;
  EXPECT_TRUE(road.front->Requests("ReqOrderInsert").empty());
}
