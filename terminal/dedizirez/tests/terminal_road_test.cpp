// The road a trader takes, with the real program as a child off screen on a
// throw-away installation: mosquitto, suitesrv (the login, the quote replay)
// and simfront; the gateway login file names simfront's account and the quote
// broker; the drive file logs in, waits for the chart's quotes, pictures the
// main window and closes it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "mqtttest/mosquitto_broker.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/gui_test.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

std::string WritePrivate(const std::string& path, const std::string& text) {
  EXPECT_TRUE(plat::WriteFileAtomic(path, text));
  ::chmod(path.c_str(), 0600);
  return path;
}

}  // namespace

TEST(TerminalRoad, LogsInSeesQuotesOnTheChartLogsTheRealAccountInAndCloses) {
  const fs::path built = suitetest::BuiltSuiteDir();
  suitetest::TempDir root;
  std::error_code ec;
  // suitesrv's data: the sample data (its ticks are replayed) and the user.
  const std::string data = root.path() + "/serverdata";
  fs::copy(built / "serverdata", data, fs::copy_options::recursive, ec);
  fs::create_directories(data + "/cloud");
  const std::string secret = "Road-pw7";
  WritePrivate(data + "/cloud/accounts.json", "{\"demo\":\"" + secret + "\"}");
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer::Options serverOptions;
  serverOptions.dataDir = data;
  serverOptions.extraArgs = {"--mqtt-host", broker.host(), "--mqtt-port", std::to_string(broker.port()),
                             "--quote-speed", "0", "--quote-rate", "300", "--quote-loop"};
  suitetest::SuiteServer server(serverOptions);
  suitetest::SimFront::Options frontOptions;
  frontOptions.mqttPort = broker.port();
  frontOptions.files["accounts.json"] =
      R"({"accounts":[{"broker":"9999","user":"8001","password":"pw8001","name":"路测","preBalance":1000000}]})";
  suitetest::SimFront front(frontOptions);

  const fs::path install = root.path() + "/suite";
  fs::create_directories(install);
  for (const char* file : {"dedizirez", "thosttraderapi_se.so", "quotefeed.so"})
    fs::copy_file(built / file, install / file);
  for (const char* folder : {"config", "res", "resource"})
    fs::copy(built / folder, install / folder, fs::copy_options::recursive);
  // The formula catalogue and the standard modules the chart's indicators
  // come from (read only: linked; the modules one by one, since the terminal
  // writes their property files beside them).
  fs::create_directories(install / "system/formula/standard");
  for (const char* folder : {"lib", "include"})
    fs::create_directory_symlink(built / "system/formula" / folder, install / "system/formula" / folder);
  for (const auto& entry : fs::directory_iterator(built / "system/formula/standard"))
    if (entry.path().extension() == ".so")
      fs::create_symlink(entry.path(), install / "system/formula/standard" / entry.path().filename());
  const std::string settings = plat::ReadWholeFile(install / "config/config.ini").value_or("");
  ASSERT_TRUE(plat::WriteFileAtomic(install / "config/config.ini", settings + "\n[BusinessServer]\nIP=127.0.0.1\nPort=" +
                                                                       std::to_string(server.port("web")) + "\n"));
  WritePrivate(install / "Hq_Config.ini", "[CTP TRADE]\nUser=8001\nPassword=pw8001\nIP=" + front.front() +
                                              "\nPort=9999\n\n[HQ MQTT]\nIP=" + broker.host() +
                                              "\nPort=" + std::to_string(broker.port()) + "\n");
  const std::string shot = root.path() + "/terminal.png";
  const std::string drive = WritePrivate(root.path() + "/road.drive",
                                         "password " + secret + "\n"
                                         "wait-window CQRXLoaderDlg 30000\n"
                                         "type account demo\n"
                                         "type-password password\n"
                                         "press login\n"
                                         "wait-window CDlgDisclaimer 30000\n"
                                         "press agree\n"
                                         "press ok\n"
                                         "wait-window CDedizirezDlg 60000\n"
                                         "wait-log 首个行情 60000\n"
                                         "wait-quotes StockGraph 30 60000\n"
                                         "wait-log 实盘退出处理 60000\n"
                                         "screenshot " + shot + " CDedizirezDlg\n"
                                         "close CDedizirezDlg\n");
  const plat::ProgramRun run = plat::RunProgramCaptured((install / "dedizirez").string(), {"-dontupdate", "--drive", drive});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;

  const std::string log = plat::ReadWholeFile(install / "system/error/formula.txt").value_or("");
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
