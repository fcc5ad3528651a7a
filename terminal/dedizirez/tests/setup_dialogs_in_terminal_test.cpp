// The strategy set-up dialogs in the running terminal, as a new user opens
// them: the real dedizirez off screen, logged in to suitesrv and simfront.
// In the note list the user presses 重发撤单设置, types a cancel time of 9
// seconds and saves: the user's order-control file holds it. Then 智能加载
// opens the automatic-trading set-up, which the user looks at and cancels.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <string>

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
