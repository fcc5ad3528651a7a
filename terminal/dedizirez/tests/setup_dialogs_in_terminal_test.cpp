// The strategy set-up dialogs in the running terminal, as a new user opens
// them: the real dedizirez off screen, logged in to suitesrv and simfront.
// In the note list the user presses 重发撤单设置, types a cancel time of 9
// seconds and saves: the user's order-control file holds it. Then 智能加载
// opens the automatic-trading set-up, which the user looks at and cancels.
// A second road starts a strategy with an edited parameter and edits it
// again while it runs.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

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

namespace {

// Two pictures side by side, top-aligned (a dialog and the panel beside it).
QImage SideBySide(const QImage& left, const QImage& right) {
  QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(0, 0, left);
  painter.drawImage(left.width(), 0, right);
  return both;
}

}  // namespace

// 智能加载 as a new user fills it in: a strategy from the picker, a contract,
// 5 分钟 and 2 fixed lots, its first parameter SHORT1 changed from 5 to 7 in
// the panel beside the set-up, then 启动; the strategy runs with SHORT1 7
// (what its formula took, from the log) and its row shows under 策略运行.
// Then the row's 修改策略参数 shows the 7 the model runs with; SHORT1 9 and
// 保存 restart the model, whose formula takes 9.
TEST(SetupDialogsGui, ANewUserStartsAStrategyFromTheAutoTradeSetUp) {
  terminaltest::TerminalInstall road;
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const std::string dir = road.root.path() + "/";
  const std::string strategy = "策略MA买入";
  const plat::ProgramRun run = road.Run("start", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press noteButton9\n"
                                        "wait-window CAutoTradeDlg\n"
                                        "press button8224\n"
                                        "wait-window CSelectIndexDlg\n"
                                        "item indexTree MA买入\n"
                                        "screenshot " + dir + "picker.png CSelectIndexDlg\n"
                                        "double-item indexTree MA买入\n"
                                        "wait-text edit8203 MA买入\n"
                                        + road.SetUpContractAndLotsSteps("rb2505", 2) +
                                        "wait-text 12201 5\n"
                                        "clear 12201\n"
                                        "type 12201 7\n"
                                        "answer ok 保存成功\n"
                                        "press button9450\n"
                                        "screenshot " + dir + "setup.png CAutoTradeDlg\n"
                                        "screenshot " + dir + "panel.png CModifyPolicyParam\n"
                                        "press button8220\n"
                                        "wait-log " + strategy + "参数生效 SHORT1=7 LONG1=10 30000\n"
                                        "tab noteLeftTabs 策略运行\n"
                                        "wait-rows noteLeftList 1 30000\n"
                                        "wait-text noteLeftList MA买入\n"
                                        "wait-text noteLeftList 5 分钟\n"
                                        "screenshot " + dir + "running.png CDedizirezDlg\n"
                                        "answer yes 修改策略参数\n"
                                        "right-click noteLeftList 0\n"
                                        "menu 修改策略参数\n"
                                        "wait-window CModifyPolicyParam\n"
                                        "wait-text 12201 7\n"
                                        "clear 12201\n"
                                        "type 12201 9\n"
                                        "wait-text 12201 9\n"
                                        "screenshot " + dir + "modify.png CModifyPolicyParam\n"
                                        "answer ok 保存成功\n"
                                        "press button9450\n"
                                        "wait-log " + strategy + "参数生效 SHORT1=9 LONG1=10 30000\n"
                                        "wait-rows noteLeftList 1 30000\n"
                                        "close CDedizirezDlg\n");
  for (const char* name : {"picker", "setup", "running"})
    suitetest::SaveScreenshotIn("strategy_setup", std::string("terminal_start_") + name,
                                QImage(QString::fromStdString(dir + name + ".png")));
  suitetest::SaveScreenshotIn("strategy_setup", "terminal_params",
                              SideBySide(QImage(QString::fromStdString(dir + "setup.png")),
                                         QImage(QString::fromStdString(dir + "panel.png"))));
  suitetest::SaveScreenshotIn("strategy_setup", "terminal_modify_params",
                              QImage(QString::fromStdString(dir + "modify.png")));
  const std::string log = road.Log();
  ASSERT_EQ(run.status, 0) << run.err << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  // The first model took the value typed in the set-up's panel, the re-started
  // one the value of 修改策略参数; nothing ran with the module's default SHORT1 5.
  const auto first = log.find(strategy + "参数生效 SHORT1=7 LONG1=10");
  const auto second = log.find(strategy + "参数生效 SHORT1=9 LONG1=10");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(log.find(strategy + "参数生效 SHORT1=5"), std::string::npos);
}
