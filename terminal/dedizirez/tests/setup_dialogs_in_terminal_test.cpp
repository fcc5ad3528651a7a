// The strategy set-up dialogs in the running terminal, as a new user opens
// them: the real dedizirez off screen, logged in to suitesrv and simfront.
// In the note list the user presses 重发撤单设置, types a cancel time of 9
// seconds and saves: the user's order-control file holds it. Then 智能加载
// opens the automatic-trading set-up, which the user looks at and cancels.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <string>

#include <filesystem>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(SetupDialogsGui, ResendCancelIsSavedAndTheAutoTradeSetUpOpensFromTheNoteList) {
  terminaltest::TerminalInstall road;
  const std::string shot = road.root.path() + "/autotrade.png";
  const plat::ProgramRun run = road.Run("resend", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press noteButton8\n"
                                        "wait-window CPolicyPublicSetDlg\n"
                                        "type edit9252 9\n"
                                        "press ok\n"
                                        "press noteButton9\n"
                                        "wait-window CAutoTradeDlg\n"
                                        "screenshot " + shot + " CAutoTradeDlg\n"
                                        "press button8221\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Json::Value file;
  Json::Reader reader;
  const std::string text = plat::ReadWholeFile(road.install / "user/demo/policyControlSetting.json").value_or("");
  ASSERT_TRUE(reader.parse(text, file)) << text;
  EXPECT_EQ(file["nCancelTime"].asInt(), 9) << text;
  EXPECT_EQ(file["strRecentUser"].asString(), "demo") << text;
  const QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull()) << shot;
  suitetest::SaveScreenshotIn("strategy_setup", "terminal_autotrade", picture);
}

// 智能加载 as a new user fills it in: a strategy from the picker, a contract,
// 5 分钟 and 2 fixed lots, then 启动; the strategy runs and its row shows
// under 策略运行.
TEST(SetupDialogsGui, ANewUserStartsAStrategyFromTheAutoTradeSetUp) {
  terminaltest::TerminalInstall road;
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("start", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press noteButton9\n"
                                        "wait-window CAutoTradeDlg\n"
                                        "press button8224\n"
                                        "wait-window CSelectIndexDlg\n"
                                        "item indexTree template_ma_buy_20221229154928\n"
                                        "screenshot " + dir + "picker.png CSelectIndexDlg\n"
                                        "double-item indexTree template_ma_buy_20221229154928\n"
                                        "wait-text edit8203 template_ma_buy_20221229154928\n"
                                        "press button8202\n"
                                        "wait-window CSelectContractDlg\n"
                                        "type code rb2505\n"
                                        "key Down\n"
                                        "key Down\n"
                                        "press ok\n"
                                        "wait-text edit8201 rb2505\n"
                                        "type edit8222 5\n"
                                        "press radio8208\n"
                                        "type edit8206 2\n"
                                        "screenshot " + dir + "setup.png CAutoTradeDlg\n"
                                        "press button8220\n"
                                        "tab noteLeftTabs 策略运行\n"
                                        "wait-rows noteLeftList 1 30000\n"
                                        "wait-text noteLeftList template_ma_buy_20221229154928\n"
                                        "wait-text noteLeftList 5 分钟\n"
                                        "screenshot " + dir + "running.png CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  for (const char* name : {"picker", "setup", "running"})
    suitetest::SaveScreenshotIn("strategy_setup", std::string("terminal_start_") + name,
                                QImage(QString::fromStdString(dir + name + ".png")));
  ASSERT_EQ(run.status, 0) << run.err << road.Log().substr(road.Log().size() > 4000 ? road.Log().size() - 4000 : 0);
}
