// The settings start-up without servers: the data-file table, the business
// web server and the web-API paths.
#include <gtest/gtest.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "settings/startup.h"
#include "testing/suite_test.h"

namespace {

// Sets no user id; the log path and the instrument data are put back after each test.
struct StartupTest : ::testing::Test {
  suitetest::TempInstallDir dir;
  void TearDown() override {
    File_SetLogFilePath("");
    CFuturesInstrumentInfo::Reset();
  }
  // Reads back the business entry of the server table as "host:port", so one comparison covers
  // both.
  static std::string Business() {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    return host + ":" + std::to_string(port);
  }
};

TEST_F(StartupTest, BusinessServerOfConfigIniIsKept) {
  File_SetLogFilePath("system/error/formula.txt");
  dir.write("config/config.ini", "[BusinessServer]\nIP=web.example.com\nPort=8080\n");
  // A value other than 0, so that the 0 checked below shows the init resets it.
  File_SetSystemType(3);
  // The given host loses to the one in config.ini.
  UI_FileSettingInit("10.0.0.1");
  EXPECT_EQ(Business(), "web.example.com:8080");
  EXPECT_EQ(File_GetSystemType(), 0);
  EXPECT_EQ(File_GetFileNameByIndex(3), "update/FileUpdateTime.json");
  EXPECT_EQ(CFuturesInstrumentInfo::GetWebApiPath(WEBAPI_GOODS), "hy/RecGoods.ashx?AppKey=0");
  EXPECT_NE(dir.read("system/error/formula.txt").find("<UI_FileSettingInit>:UI_FileSettingInit"), std::string::npos);

  // Without one there, the given host on port 80.
  dir.write("config/config.ini", "[BusinessServer]\nIP=\n");
  // An empty IP counts as no server. This second init in the same process also has to drop the
  // host and port 8080 of the first.
  UI_FileSettingInit("10.0.0.1");
  EXPECT_EQ(Business(), "10.0.0.1:80");
}

// Two inits with different files: a value kept from the first read would still be "one/" after the
// second.
TEST_F(StartupTest, SystemSettingsAreReadAgain) {
  dir.write("config/sysset.json", R"({"DataDir":"one/"})");
  UI_FileSettingInit("127.0.0.1");
  EXPECT_EQ(File_GetConfigValue("DataDir"), "one/");
  dir.write("config/sysset.json", R"({"DataDir":"two/"})");
  UI_FileSettingInit("127.0.0.1");
  EXPECT_EQ(File_GetConfigValue("DataDir"), "two/");
}

}  // namespace
