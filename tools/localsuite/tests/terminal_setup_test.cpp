// The terminal's server settings as the terminal's own readers take them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/install.h"
#include "localsuite/terminal_setup.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

localsuite::TerminalServers Servers() {
  localsuite::TerminalServers s;
  s.web = 20001, s.history = 20002, s.tick = 20003, s.staticFiles = 20004;
  s.userData = 20005, s.clientIp = 20006, s.productConfig = 20007, s.radar = 20008;
  s.mqttPort = 20009;
  s.front = "tcp://127.0.0.1:20010", s.broker = "9999", s.account = "demo", s.accountPassword = "pw";
  return s;
}

}  // namespace

TEST(TerminalSettings, EveryServerTheTerminalAsksIsNamedAndOtherSettingsStay) {
  suitetest::TempInstallDir install;
  // An installation that ran against other servers before, with settings of its own.
  install.write("config/config.ini", "[HQ Module]\nQRX=1\n[BusinessServer]\nIP=10.0.0.1\nPort=80\n[Other]\nA=1\n");
  install.write("config/sysset.json", R"({"TimeZone": "Asia/Shanghai", "DefaultAccount": "8001", "HisServerPort": "9010"})");
  std::string error;
  ASSERT_TRUE(localsuite::WriteTerminalSettings(install.path(), Servers(), &error)) << error;

  File_Init(nullptr);  // the program start reads the business server
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_BUSINESS);
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 20001);
  const std::string ini = install.read("config/config.ini");
  EXPECT_EQ(ini.find("10.0.0.1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("QRX=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Other]\nA=1"), std::string::npos) << ini;
  EXPECT_EQ(File_GetConfigValue("DefaultAccount"), "8001");

  // The data servers: hqip.txt's host with the ports of sysset.json.
  ASSERT_TRUE(CFuturesInstrumentInfo::QrxMqttAndHisServerInit());
  File_GetSeverValue(host, port, SERVER_HISDATA);
  EXPECT_EQ(host + ":" + std::to_string(port), "127.0.0.1:20002");
  File_GetSeverValue(host, port, SERVER_TICK);
  EXPECT_EQ(host + ":" + std::to_string(port), "127.0.0.1:20003");
  EXPECT_EQ(Data_LatestTickServerAddress(), "127.0.0.1:20002");
  EXPECT_EQ(Data_StaticFileServerAddress(), "127.0.0.1:20004");
  for (const auto& [key, address] : {std::pair{"UserDataServer", "http://127.0.0.1:20005"},
                                     {"ClientIpServer", "http://127.0.0.1:20006"},
                                     {"ProductConfigServer", "http://127.0.0.1:20007"},
                                     {"RadarServer", "http://127.0.0.1:20008"}})
    EXPECT_EQ(File_GetServiceAddress(key, SERVER_BUSINESS, 1), address) << key;
  EXPECT_EQ(File_GetConfigValue("MqttServerPort"), "20009");

  // The login file holds the account's password: its owner's only.
  const std::string login = install.read("Hq_Config.ini");
  EXPECT_EQ(login, "[CTP TRADE]\nUser=demo\nPassword=pw\nIP=tcp://127.0.0.1:20010\nPort=9999\n\n"
                   "[HQ MQTT]\nIP=127.0.0.1\nPort=20009\n");
  struct stat st {};
  ASSERT_EQ(::stat((install / "Hq_Config.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Written again (a later start on new ports): one [BusinessServer], the new port.
  localsuite::TerminalServers later = Servers();
  later.web = 20101;
  later.front.clear();
  ASSERT_TRUE(localsuite::WriteTerminalSettings(install.path(), later, &error)) << error;
  const std::string again = install.read("config/config.ini");
  EXPECT_EQ(again.find("[BusinessServer]"), again.rfind("[BusinessServer]")) << again;
  EXPECT_NE(again.find("Port=20101"), std::string::npos) << again;
  EXPECT_EQ(install.read("Hq_Config.ini"), "[HQ MQTT]\nIP=127.0.0.1\nPort=20009\n") << "no real account without a front";
}

TEST(TerminalSettings, AMissingPortOrABrokenSettingsFileIsRefusedAndChangesNothing) {
  suitetest::TempInstallDir install;
  std::string error;
  for (int localsuite::TerminalServers::*port :
       {&localsuite::TerminalServers::web, &localsuite::TerminalServers::history, &localsuite::TerminalServers::tick,
        &localsuite::TerminalServers::staticFiles, &localsuite::TerminalServers::userData,
        &localsuite::TerminalServers::clientIp, &localsuite::TerminalServers::mqttPort}) {
    localsuite::TerminalServers s = Servers();
    s.*port = 0;
    EXPECT_FALSE(localsuite::WriteTerminalSettings(install.path(), s, &error));
    EXPECT_NE(error.find("no port"), std::string::npos) << error;
    EXPECT_FALSE(install.exists("config/config.ini"));
  }
  install.write("config/sysset.json", "{\"TimeZone\": ");
  EXPECT_FALSE(localsuite::WriteTerminalSettings(install.path(), Servers(), &error));
  EXPECT_NE(error.find("does not read"), std::string::npos) << error;
  EXPECT_EQ(install.read("config/sysset.json"), "{\"TimeZone\": ");
}

// The built installation may be in use while a test or the local command lays
// out a copy of it: a program saving its settings there writes a temporary
// file and renames it. A file that goes away between the listing and its copy
// (here a link whose file is gone) and another writer's temporary file are
// passed over; files the copy already holds are kept.
TEST(TerminalSettings, TheLayoutCopiesABuiltInstallationThatIsInUse) {
  namespace fs = std::filesystem;
  suitetest::TempDir built, target;
  const fs::path from = built.path(), install = fs::path(target.path()) / "suite";
  const auto put = [](const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  };
  put(from / "dedizirez", "program");
  fs::create_directories(from / "system/formula/standard");
  put(from / "config/sysset.json", "{\"A\":1}");
  put(from / "config/sysset.json.tmp-write", "{\"A\":");
  put(from / "config/startview/startview.json", "{}");
  fs::create_symlink(from / "config/gone.json", from / "config/saved.json");
  put(install / "config/mine.ini", "kept");
  put(install / "config/sysset.json", "{\"B\":2}");
  std::string error;
  ASSERT_TRUE(localsuite::LayOutTerminal(from, install, &error)) << error;
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(install / "config/startview/startview.json"), "{}");
  EXPECT_EQ(read(install / "config/mine.ini"), "kept");
  EXPECT_EQ(read(install / "config/sysset.json"), "{\"B\":2}");
  EXPECT_FALSE(fs::exists(install / "config/sysset.json.tmp-write"));
  EXPECT_FALSE(fs::exists(install / "config/saved.json"));

  // The same while another program saves its settings in the built folder over and over.
  fs::remove(install / "config/sysset.json");
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) plat::WriteFileAtomic((from / "config/other.json").string(), std::to_string(i));
  });
  bool allLaidOut = true;
  for (int i = 0; i < 200 && allLaidOut; ++i) {
    fs::remove_all(install / "config");
    allLaidOut = localsuite::LayOutTerminal(from, install, &error);
  }
  stop = true;
  writer.join();
  EXPECT_TRUE(allLaidOut) << error;
  EXPECT_EQ(read(install / "config/sysset.json"), "{\"A\":1}");
}
