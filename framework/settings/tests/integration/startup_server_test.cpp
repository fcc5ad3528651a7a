// The update-file check and the configuration refresh of the start-up
// against suitesrv serving mdgen's sample data, in process and through
// `mdtool startup`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "platform/process.h"
#include "settings/startup.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

namespace fs = std::filesystem;

// In the order of RecGoods.ashx, RecWorkList.ashx, RecContractDay.ashx and Domainlist.ashx: the
// expected sets below pair each page with the file at the same place here.
const char* const kUpdateFiles[] = {"update/Instrument.json", "update/holiday.json", "update/OneYearGoods.json",
                                    "update/ServerData.json"};
// Names inside config/, so the tests put that folder in front. The archives are listed beside the
// .json files of the same name, as both must be there after a refresh.
const char* const kConfigFiles[] = {"tradingtimerule.json", "InstrumentConfigSim.zip", "InstrumentConfigSim.json",
                                    "marginConfig.json",    "CommissionConfig.json",   "broke.zip",
                                    "broke.json",           "codeTime.txt"};

// Joins the text by hand without escaping, so pages and times must hold no quotes or backslashes.
// The comma goes in only once items has text: {{"A","1"},{"B","2"}} gives
// {"data":[{"page":"A","update":"1"},{"page":"B","update":"2"}]}, and no pages give an empty data
// array.
std::string UpdateList(const std::vector<std::pair<std::string, std::string>>& pages) {
  std::string items;
  for (const auto& [page, update] : pages)
    items += std::string(items.empty() ? "" : ",") + R"({"page":")" + page + R"(","update":")" + update + "\"}";
  return R"({"data":[)" + items + "]}";
}

// Each test gets its own install folder and server, both constructed before SetUp fills them.
// Members are destroyed in reverse order, so the server goes before the install folder.
class StartupServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunMdgen({"--server", server.dataDir()});
    RunMdgen({"--install", install.path()});
    // Written after the mdgen run, so its text is "{}" whatever that run left there.
    install.write("update/ServerData.json", "{}");
    // The log goes into the install folder, where Log() reads it back.
    File_SetLogFilePath("system/error/formula.txt");
  }
  // These settings are made through free functions and would outlive the fixture, so they are put
  // back for the next test.
  void TearDown() override {
    Data_SetStaticFileServer("", 1316);
    File_SetLogFilePath("");
    CFuturesInstrumentInfo::Reset();
  }
  // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper: the
  // rest of SetUp still runs, but gtest then skips the test body.
  static void RunMdgen(const std::vector<std::string>& args) {
    const auto gen = plat::StartProcess(suitetest::BuiltProgram("mdgen"), args);
    ASSERT_TRUE(gen.ok());
    ASSERT_EQ(plat::WaitProcess(gen.pid), 0);
  }
  // The start-up of a program against the stand-in servers.
  UpdateFileCheck Start(int webPort, int staticPort) {
    // The init must come first: it settles the business server from config.ini or on port 80,
    // which would replace the test's port if the calls were swapped.
    UI_FileSettingInit("127.0.0.1");
    File_SetBusinessServer("127.0.0.1", std::to_string(webPort));
    Data_SetStaticFileServer("127.0.0.1", staticPort);
    return UI_NeedToUpdateFile();
  }
  UpdateFileCheck Start() { return Start(server.port("web"), server.port("static")); }
  void ServeList(const std::string& text) {
    // Replaces the list the server hands out. The stream is a temporary, closed at the end of the
    // statement, so the whole text is on disk before the next request.
    std::ofstream(server.dataDir() + "/md/FileUpdateTime.json", std::ios::binary | std::ios::trunc) << text;
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};

TEST_F(StartupServerTest, PagesChangedOnTheServerDropTheirFiles) {
  struct Case {
    const char* what;
    std::string local;   // the local list ("" = no file)
    std::string served;  // the server's list
    // A set, so the order in which the check reports its files does not matter.
    std::set<std::string> deleted;
  };
  const std::string day = "2025-03-03 08:00:00";
  const std::string all = UpdateList({{"RecGoods.ashx", day}, {"RecWorkList.ashx", day},
                                      {"RecContractDay.ashx", day}, {"Domainlist.ashx", day}});
  // The expected results fit a plain text comparison in which only a greater server text drops the
  // file. "2025-03-03 08:00" is the beginning of the local "2025-03-03 08:00:00" and so sorts
  // before it: OneYearGoods.json stays. Domainlist.ashx has the oldest date of its list but no
  // local entry, so ServerData.json goes.
  const Case cases[] = {
      {"a newer time, an equal one, a longer local text, a page missing locally",
       UpdateList({{"RecGoods.ashx", day}, {"RecWorkList.ashx", day}, {"RecContractDay.ashx", day}}),
       UpdateList({{"RecGoods.ashx", "2025-03-05 08:00:00"}, {"RecWorkList.ashx", day},
                   {"RecContractDay.ashx", "2025-03-03 08:00"}, {"Domainlist.ashx", "2025-01-01"}}),
       {"update/Instrument.json", "update/ServerData.json"}},
      {"an older server time keeps the file", all,
       UpdateList({{"RecGoods.ashx", "2025-03-02 08:00:00"}, {"RecWorkList.ashx", day}}), {}},
      {"no local list: every listed page is dropped", "",
       UpdateList({{"RecGoods.ashx", day}, {"RecWorkList.ashx", day}}),
       {"update/Instrument.json", "update/holiday.json"}},
      {"a local list that does not parse counts as none", "{broken", UpdateList({{"RecContractDay.ashx", day}}),
       {"update/OneYearGoods.json"}},
      {"a page the check does not know deletes nothing", all, UpdateList({{"NewPage.ashx", "2030-01-01"}}), {}},
      {"an empty server list deletes nothing", "", R"({"data":[]})", {}},
      {"a server list that does not parse is not taken", "", "<html>busy</html>", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before may have deleted some of these, so all four are put back.
    for (const char* file : kUpdateFiles) install.write(file, "kept");
    std::error_code ec;
    // A start saves the list it was served, which would otherwise be the local list of the next
    // case. The error_code form does not throw when there is no file.
    fs::remove(install / "update/FileUpdateTime.json", ec);
    if (!c.local.empty()) install.write("update/FileUpdateTime.json", c.local);
    ServeList(c.served);
    const UpdateFileCheck check = Start();
    EXPECT_EQ(std::set<std::string>(check.deleted.begin(), check.deleted.end()), c.deleted);
    // The report and the disk must agree: count is 0 or 1, so a file exists exactly when it is not
    // in the expected set.
    for (const char* file : kUpdateFiles) EXPECT_EQ(install.exists(file), !c.deleted.count(file)) << file;
    EXPECT_TRUE(check.configRefreshed);
  }
  EXPECT_NE(Log().find("<UI_NeedToUpdateFile>:删除update 文件\n"), std::string::npos)
      << "the unknown page is logged with no file";
  // The list the server sent is the local list of the next start.
  ServeList(all);
  // Run only for the list it saves; the start after it then finds equal times for all four pages
  // and drops nothing.
  Start();
  EXPECT_EQ(install.read("update/FileUpdateTime.json"), all);
  EXPECT_TRUE(Start().deleted.empty());
}

// Only plain files directly in the d, f and y folders go. A file one level deeper, one whose name
// begins with a dot and the t folder stay.
TEST_F(StartupServerTest, HistoryCacheIsEmptiedAtEveryStart) {
  for (const char* f : {"hisdata/d/rb2505-d-his.dat", "hisdata/f/rb2505-f-20250303.dat", "hisdata/y/a.dat",
                        "hisdata/f/sub/kept.dat", "hisdata/t/rb2505-t-20250303.dat", "hisdata/f/.hidden"})
    install.write(f, "bars");
  // Nothing changed on the server: the cache is emptied all the same.
  ServeList(install.read("update/FileUpdateTime.json"));
  EXPECT_TRUE(Start().deleted.empty());
  EXPECT_FALSE(install.exists("hisdata/d/rb2505-d-his.dat"));
  EXPECT_FALSE(install.exists("hisdata/f/rb2505-f-20250303.dat"));
  EXPECT_FALSE(install.exists("hisdata/y/a.dat"));
  EXPECT_TRUE(install.exists("hisdata/f/sub/kept.dat")) << "sub-folders stay";
  EXPECT_TRUE(install.exists("hisdata/f/.hidden"));
  EXPECT_TRUE(install.exists("hisdata/t/rb2505-t-20250303.dat")) << "ticks are not a cache";
}

TEST_F(StartupServerTest, ServersDownKeepEveryPreviousCopyAndTheStartGoesOn) {
  // A good start first, so that there are real copies to lose; without it the comparison below
  // would have nothing to prove.
  ASSERT_TRUE(Start().configRefreshed);
  std::map<std::string, std::string> before;
  for (const char* name : kConfigFiles) before[std::string("config/") + name] = install.read(std::string("config/") + name);
  for (const char* file : kUpdateFiles) before[file] = install.read(file);
  before["update/FileUpdateTime.json"] = install.read("update/FileUpdateTime.json");
  install.write("hisdata/f/x.dat", "bars");

  // A named object, so that it lives until the start is over and the port goes on refusing
  // connections.
  const suitetest::RefusingLoopbackPort refusing;
  const int dead = refusing.port();
  const UpdateFileCheck check = Start(dead, dead);
  EXPECT_FALSE(check.configRefreshed);
  EXPECT_TRUE(check.deleted.empty());
  for (const auto& [file, text] : before) {
    // Existence is asserted before the text is compared, so a file missing from the start cannot
    // pass as an unchanged empty one.
    ASSERT_TRUE(install.exists(file)) << file;
    EXPECT_EQ(install.read(file), text) << file;
  }
  // Emptying the cache does not depend on any server answering.
  EXPECT_FALSE(install.exists("hisdata/f/x.dat"));
}

TEST_F(StartupServerTest, MdtoolStartup) {
  ServeList(UpdateList({{"RecGoods.ashx", "2025-03-05 08:00:00"}, {"RecWorkList.ashx", "2025-03-03 08:00:00"}}));
  // Only the web and static ports vary; the history port is the live server's in both runs.
  const auto run = [this](int web, int stat, std::string& out) {
    return plat::RunProgram(suitetest::BuiltProgram("mdtool"),
                            {"--dir", install.path(), "--server", "127.0.0.1:" + std::to_string(server.port("history")),
                             "--web-server", "127.0.0.1:" + std::to_string(web), "--static-server",
                             "127.0.0.1:" + std::to_string(stat), "startup"},
                            out, true);
  };
  std::string out;
  ASSERT_EQ(run(server.port("web"), server.port("static"), out), 0) << out;
  EXPECT_NE(out.find("deleted update/Instrument.json"), std::string::npos) << out;
  EXPECT_TRUE(install.exists("update/holiday.json"));
  EXPECT_NE(out.find("configuration files refreshed"), std::string::npos) << out;
  for (const char* name : kConfigFiles) EXPECT_TRUE(install.exists(std::string("config/") + name)) << name;
  // The server belongs to this test alone, so the counts cover just the one run so far: the list
  // and the archive are each fetched once.
  EXPECT_EQ(server.countRequests("/GetUpdateTimeList.ashx", "web"), 1);
  EXPECT_EQ(server.countRequests("/staticfile/update/broke.zip", "static"), 1);

  // With the servers stopped: exit 1, every copy kept.
  const std::string rules = install.read("config/tradingtimerule.json");
  const std::string list = install.read("update/FileUpdateTime.json");
  const suitetest::RefusingLoopbackPort refusing;
  const int dead = refusing.port();
  // Cleared so that the text searched below can only come from the second run.
  out.clear();
  EXPECT_EQ(run(dead, dead, out), 1) << out;
  EXPECT_NE(out.find("previous copies stay"), std::string::npos) << out;
  EXPECT_EQ(install.read("config/tradingtimerule.json"), rules);
  EXPECT_EQ(install.read("update/FileUpdateTime.json"), list);
}

}  // namespace
