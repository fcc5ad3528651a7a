// The road a trader takes, with the real program as a child off screen on a
// throw-away installation: mosquitto, suitesrv (the login, the quote replay)
// and simfront; the gateway login file names simfront's account and the quote
// broker; the drive file logs in, waits for the chart's quotes, pictures the
// main window and closes it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_install.h"
#include "testing/gui_test.h"

namespace fs = std::filesystem;

TEST(TerminalRoad, LogsInSeesQuotesOnTheChartLogsTheRealAccountInAndCloses) {
  terminaltest::TerminalInstall road;
  const suitetest::SimFront& front = *road.front;
  const suitetest::SuiteServer& server = *road.server;
  const std::filesystem::path& install = road.install;
  const std::string shot = road.root.path() + "/terminal.png";
  const plat::ProgramRun run = road.Run("road", road.LoginSteps() +
                                         "wait-log 首个行情 60000\n"
                                         "wait-quotes StockGraph 30 60000\n"
                                         "wait-log 实盘退出处理 60000\n"
                                         "screenshot " + shot + " CDedizirezDlg\n"
                                         "close CDedizirezDlg\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;

  const std::string log = road.Log();
  std::string adapter;  // the adapter's lines, shown when no quote came
  for (std::istringstream lines(log); !lines.eof();) {
    std::string line;
    std::getline(lines, line);
    if (line.find("Hq_Init") != std::string::npos || line.find("Logic_Init") != std::string::npos) adapter += line + "\n";
  }
  EXPECT_NE(log.find("<CQRXCustomGraph::revTick>:rbZL 60秒 首个行情 "), std::string::npos) << adapter;
  EXPECT_NE(log.find("实盘账户8001按登录文件登录"), std::string::npos);
  EXPECT_FALSE(front.Requests("ReqUserLogin").empty());
  // The login, its state reported (1) and the log-out at the close (-1).
  EXPECT_EQ(server.countRequests("/LoginSer.aspx", "web"), 1);
  const std::vector<std::string> kinds = server.loginReportKinds("demo");
  ASSERT_FALSE(kinds.empty());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "1"), kinds.end());
  EXPECT_EQ(kinds.back(), "-1");
  EXPECT_FALSE(fs::exists(install / "system/user/demo/login_stat.mark"));
  EXPECT_FALSE(fs::exists(install / "system/user/demo/pid.txt"));

  // The picture: the chart's black background with rising (red) and falling
  // (cyan) bars.
  QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull()) << shot;
  suitetest::SaveScreenshot("terminal", picture);
  int black = 0, red = 0, cyan = 0;
  for (int y = 80; y < picture.height() / 2; ++y)
    for (int x = 40; x < picture.width() - 80; ++x) {
      const QColor c = picture.pixelColor(x, y);
      black += c.red() < 16 && c.green() < 16 && c.blue() < 16;
      red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
      cyan += c.red() < 90 && c.green() > 160 && c.blue() > 160;
    }
  EXPECT_GT(black, (picture.width() - 120) * (picture.height() / 2 - 80) / 2);
  EXPECT_GT(red, 200);
  EXPECT_GT(cyan, 200);
}

// SIGTERM (a desktop session that ends, `kill`) while a dialog is open over
// the main window: the dialog ends as cancelled and the terminal closes as
// its close button closes it: the log-out reported, the login markers gone,
// the main window ended in order; the status says which signal.
TEST(TerminalRoad, SigtermClosesTheTerminalAsItsCloseButtonDoes) {
  terminaltest::TerminalInstall road;
  const suitetest::SuiteServer& server = *road.server;
  const std::filesystem::path& install = road.install;
  const std::string waitForever = "wait-log 这一行不会出现";  // as the drive logs the step
  std::atomic<int> stop{0};
  std::thread sender([&] {
    // Once the drive is at its last step, with the settings window open.
    for (int i = 0; i < 1200 && road.Log().find(waitForever) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(SIGTERM);
  });
  const plat::ProgramRun run = road.Run("sigterm", road.LoginSteps() +
                                            "press toolbar_3049\n"
                                            "wait-window CDlgSettingMain\n" +
                                            waitForever + " 120000\n",
                                        &stop);
  sender.join();
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_NE(run.err.find("dedizirez: closed on SIGTERM"), std::string::npos) << run.err;
  const std::string log = road.Log();
  EXPECT_NE(log.find("收到SIGTERM, 终端关闭"), std::string::npos);
  EXPECT_NE(log.find("<CDedizirezDlg::OnClose>:OnClose"), std::string::npos);
  EXPECT_NE(log.find("<CDedizirezDlg::~CDedizirezDlg>:正常退出!"), std::string::npos);
  const std::vector<std::string> kinds = server.loginReportKinds("demo");
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), "-1");
  EXPECT_FALSE(fs::exists(install / "system/user/demo/login_stat.mark"));
  EXPECT_FALSE(fs::exists(install / "system/user/demo/pid.txt"));
}
