// The menu bar in the running terminal, as a new user meets it: the real
// dedizirez off screen, logged in to suitesrv (which serves the user time) and
// to simfront's account from the gateway login file. The user clicks the risk
// link, switches the warning line to "%" and saves; then clicks the account
// link and logs the broker account out (off screen every question is answered
// OK and its text goes to standard error).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

TEST(MenuBarInTerminal, TheRiskLinkSavesTheSettingsAndTheAccountLinkLogsOut) {
  terminaltest::TerminalInstall road;
  std::filesystem::create_directories(road.server->dataDir() + "/md/user/demo");
  std::ofstream(road.server->dataDir() + "/md/user/demo/usertime.txt") << "到期 2027-06-30";
  const std::string risk = road.root.path() + "/risk.png", bar = road.root.path() + "/bar.png";
  const plat::ProgramRun run = road.Run("menubar", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press menu_1240\n"
                                        "wait-window CRiskSetDlg\n"
                                        "choose combo9203 %\n"
                                        "screenshot " + risk + " CRiskSetDlg\n"
                                        "press button9221\n"
                                        "close CRiskSetDlg\n"
                                        "press menu_1238\n"
                                        "screenshot " + bar + " CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  ASSERT_EQ(run.status, 0) << run.err;
  suitetest::SaveScreenshotIn("menu_bar", "risk_settings", QImage(QString::fromStdString(risk)));
  suitetest::SaveScreenshotIn("menu_bar", "terminal_logged_out", QImage(QString::fromStdString(bar)));
  // The user time was asked for the suite user on the business web server.
  EXPECT_EQ(road.server->countRequests("/User/GetUserTime.ashx", "web"), 1);
  // The log-out: its question, its success, and the main window's log-out handling once more.
  EXPECT_NE(run.err.find("是否要退出登陆？"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("账户成功退出!"), std::string::npos) << run.err;
  EXPECT_EQ(Count(road.Log(), "<CDedizirezDlg::OnHandleLoginOut>:实盘退出处理"), 2u) << road.Log();
}
