// MirrordeskRoad: the real copy-trading program as a child, off screen, in a
// throw-away installation, driven by a drive file as a person works it, with
// simfront (a main and a followed account) and suitesrv (the binding and the
// account list): 启动跟单 logs the main account in, 添加用户 adds the followed
// account, 全启动 runs it; a fill at simfront shows in 跟单账号成交纪录 and
// its follow order in 跟单纪录; the program ends with status 0.
// Screenshot build/screenshots/mirrordesk/mirrordesk_road.png.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "localsuite/terminal_setup.h"
#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* kAccounts = R"({"accounts":[
  {"broker":"9999","user":"m1","password":"pm","preBalance":1000000},
  {"broker":"9999","user":"f1","password":"p1","preBalance":300000}]})";

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MirrordeskRoad, LogInAddFollowAndSeeTheRecords) {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = kAccounts;
  suitetest::SimFront front(o);
  suitetest::SuiteServer server;
  suitetest::TempDir root;
  const fs::path install = fs::path(root.path()) / "suite";
  std::string error;
  ASSERT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
  localsuite::TerminalServers servers;
  servers.web = server.port("web");
  servers.history = server.port("history");
  servers.tick = server.port("tick");
  servers.staticFiles = server.port("static");
  servers.userData = server.port("userdata");
  servers.clientIp = server.port("clientip");
  servers.mqttPort = 1;
  ASSERT_TRUE(localsuite::WriteTerminalSettings(install, servers, &error)) << error;
  fs::create_directories(install / "update");
  std::ofstream(install / "update/ServerData.json")
      << R"({"CTP":[{"name":"中信期货","brokerid":"9999","jyiplist":[{"ServerName":"电信","ip":")" + front.front() +
             R"("}]}]})";
  fs::create_directories(install / "user/q1");
  fs::copy_file(install / "resource/Template/documentary.db", install / "user/q1/documentary.db",
                fs::copy_options::overwrite_existing);
  fs::create_directories(server.dataDir() + "/md/user/q1");
  std::ofstream(server.dataDir() + "/md/user/q1/firmLogin.txt") << "中信期货|m1|1";
  std::ofstream(server.dataDir() + "/md/DomainlistB.json") << R"({"List":[{"name":"A1234"}]})";

  const fs::path go = fs::path(root.path()) / "go";
  const fs::path shot = fs::path(suitetest::BuiltSuiteDir()).parent_path() / "screenshots/mirrordesk/mirrordesk_road.png";
  fs::create_directories(shot.parent_path());
  const fs::path drive = fs::path(root.path()) / "road.drive";
  // Limits with room for a loaded machine: each step goes on as soon as it is met.
  std::ofstream(drive) << "press 12003\n"
                          "wait-window 3081 20000\n"
                          "password pm\n"
                          "type-password 3084\n"
                          "press 3082\n"
                          "wait-log 登陆成功 20000\n"
                          "pause 1500\n"
                          "press 12001\n"
                          "wait-window 3001 20000\n"
                          "press 3024\n"
                          "wait-window 3051 20000\n"
                          "item 1031 Z\n"
                          "key Right\n"
                          "item 1031 中信期货\n"
                          "press 3052\n"
                          "type 3025 f1\n"
                          "password p1\n"
                          "type-password 3026\n"
                          "press 3013\n"
                          "wait-text 126 已登录 20000\n"
                          "press 3\n"
                          "wait-text 126 运行中 20000\n"
                          "wait-file " + go.string() + " 30000\n"
                          "tab 130 跟单账号成交纪录\n"
                          "wait-rows 128 1 20000\n"
                          "wait-text 128 开多 20000\n"
                          "tab 130 跟单纪录\n"
                          "wait-rows 128 1 20000\n"
                          "wait-text 128 开空 20000\n"
                          "screenshot " + shot.string() + "\n"
                          "tab 130 运行情况\n"
                          "close\n";
  fs::permissions(drive, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  suitetest::PrivateRuntimeDir runtime(root.path());
  const plat::SpawnResult started = plat::StartProcess(
      (install / "mirrordesk").string(),
      {"q1|127.0.0.1|1|127.0.0.1|" + std::to_string(server.port("history")), "--drive", drive.string()});
  ASSERT_TRUE(started.ok());
  const fs::path log = install / "system/error/decumentary.txt";
  // Once the followed account runs (its drive waits for the go-ahead), it buys at simfront.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Read(log).find("wait-file") != std::string::npos; }, 60s))
      << Read(log);
  const std::string placed = front.Control(
      R"({"cmd":"order","broker":"9999","user":"f1","f":{"InstrumentID":"rb2505","Direction":"0",)"
      R"("CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":3510,"VolumeTotalOriginal":1,)"
      R"("OrderRef":"31"}})");
  EXPECT_NE(placed.find("\"ok\":true"), std::string::npos) << placed;
  std::ofstream(go) << "go";
  std::optional<int> ended = plat::WaitProcess(started.pid, 60s);
  if (!ended) ended = plat::StopProcess(started.pid);
  EXPECT_EQ(ended.value_or(-1), 0) << Read(log);
  // The main account's follow order at simfront: the reverse of the followed buy.
  bool followed = false;
  for (const std::string& l : front.Requests("ReqOrderInsert"))
    followed |= l.find("\"m1\"") != std::string::npos && l.find("920334") != std::string::npos;
  EXPECT_TRUE(followed);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_EQ(Read(log).find("p1"), std::string::npos) << "no password in the log";
}

}  // namespace
