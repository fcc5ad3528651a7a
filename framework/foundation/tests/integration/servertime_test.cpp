// The server's time from suitesrv's history-data server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/servertime.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kLocalNow = 1'700'000'000;

class ServerTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_SetMqttAndHisServer("", "", "127.0.0.1", std::to_string(server.port("history")));
    Sys_ResetServerTime();
    Sys_SetServerTimeHooks([] { return kLocalNow; },
                           [this](std::int64_t t) {
                             clockSetTo.push_back(t);
                             return true;
                           });
  }
  void TearDown() override {
    Sys_SetServerTimeHooks({}, {});
    Sys_ResetServerTime();
    File_SetLogFilePath("");
    File_InitSysSet();
  }
  void ServerAnswers(const std::string& text) {
    const fs::path path = fs::path(server.dataDir()) / "md/override/get_server_current_time.json";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  void AllowClock(bool allow) {
    install.write("config/sysset.json", allow ? R"({"AllowSetSystemClock":"1"})" : "{}");
    File_InitSysSet();
  }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir install;
  std::vector<std::int64_t> clockSetTo;
};

TEST_F(ServerTimeTest, APlausibleAnswerIsRecordedAsAnOffsetAndSetsTheClockOnlyWhenAllowed) {
  struct Case {
    const char* reply;
    bool allowClock;
    int logged;                          // webNowTime in the log line
    std::optional<std::int64_t> offset;  // recorded
  } cases[] = {
      {"86400", false, 86400, 86400 - kLocalNow},
      {"86400", true, 86400, 86400 - kLocalNow},
      {"10000", true, 10000, std::nullopt},
      {"10001", true, 10001, 10001 - kLocalNow},
      {"1700000123\n", false, 1700000123, 123},
      {"<html><body>error</body></html>", true, 0, std::nullopt},
      {"", true, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("reply ") + c.reply + (c.allowClock ? ", clock allowed" : ""));
    Sys_ResetServerTime();
    clockSetTo.clear();
    ServerAnswers(c.reply);
    AllowClock(c.allowClock);
    const int requests = server.countRequests("/market/get_server_current_time", "history");
    EXPECT_EQ(NTP_InitSystemTime(), 0);
    EXPECT_EQ(server.countRequests("/market/get_server_current_time", "history"), requests + 1);
    EXPECT_EQ(Sys_GetServerTimeOffset(), c.offset);
    if (c.offset && c.allowClock)
      EXPECT_EQ(clockSetTo, std::vector<std::int64_t>{std::stoll(c.reply)});
    else
      EXPECT_TRUE(clockSetTo.empty());
    const std::string log = install.read("system/error/formula.txt");
    EXPECT_NE(log.find("<NTP_InitSystemTime>:同步时间 获取LINUX服务器的时间 webNowTime=" +
                       std::to_string(c.logged) + " \n"),
              std::string::npos);
    install.write("system/error/formula.txt", "");
  }
}

TEST_F(ServerTimeTest, NoServerLeavesEverythingAlone) {
  const suitetest::RefusingLoopbackPort noHistoryServer;
  File_SetMqttAndHisServer("", "", "127.0.0.1", std::to_string(noHistoryServer.port()));
  AllowClock(true);
  EXPECT_EQ(NTP_InitSystemTime(), 0);
  EXPECT_FALSE(Sys_GetServerTimeOffset().has_value());
  EXPECT_TRUE(clockSetTo.empty());
  EXPECT_NE(install.read("system/error/formula.txt").find("webNowTime=0 "), std::string::npos);
}

}  // namespace
