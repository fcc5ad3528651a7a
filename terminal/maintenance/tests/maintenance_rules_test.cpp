// The maintenance pages' rules without widgets: the network page's rating,
// loads, rows and server choice; the about page's market kind; history
// cleaning; the mail recipients file; the roll-back offer; the crash dumps.
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <map>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "maintenance/error_upload.h"
#include "maintenance/maintenance_rules.h"
#include "maintenance/network_status.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"

namespace {

TEST(NetworkStatus, RatingPingAndLoadTexts) {
  // Each band is 25 ms wide and is tried at both ends: 24 is the last value of the first band and
  // 25 the first of the second. From 125 on the last band is open, so 900 falls in it too. Of the
  // negative values, -1 is a lost echo with a text of its own, while -2 has no text.
  const std::map<int, std::string> rating = {{0, "极好"},   {24, "极好"}, {25, "良好"}, {49, "良好"}, {50, "一般"},
                                             {74, "一般"},  {75, "差"},   {99, "差"},   {100, "较差"}, {124, "较差"},
                                             {125, "极差"}, {900, "极差"}, {-1, "测试超时"}, {-2, ""}};
  for (const auto& [ms, text] : rating) EXPECT_EQ(NetStat_RatingText(ms), text) << ms;
  EXPECT_EQ(NetStat_PingText(35), "35ms");
  // A lost echo has no time to show; the rating text alone reports it.
  EXPECT_EQ(NetStat_PingText(-1), "");
  // 30 clients of at most 120 are 25.00%. A maximum of 0 must give 0.00% rather than a division by
  // zero, and 1 of 3 shows the cut to two decimals.
  EXPECT_EQ(NetStat_LoadText(NetStat_Load(30, 120)), "25.00%");
  EXPECT_EQ(NetStat_LoadText(NetStat_Load(30, 0)), "0.00%");
  EXPECT_EQ(NetStat_LoadText(NetStat_Load(1, 3)), "33.33%");
}

// Stands in for the network: names and addresses belong together by index, and pinged and asked
// record the calls in their order, so tests can check what was asked and how often.
struct FakeNet {
  std::vector<std::string> names = {"电信一", "电信二", "联通"};
  std::vector<std::string> addresses = {"10.0.0.1:9010", "10.0.0.1:9011", "10.0.0.2:9010"};
  std::vector<std::string> pinged;
  std::vector<std::string> asked;
  std::map<std::string, int> times = {{"10.0.0.1", 24}, {"10.0.0.2", -1}};
  std::map<int, std::pair<long long, long long>> counts = {{9010, {30, 120}}, {9011, {5, 0}}};

  // The callbacks hold a pointer to this object, so it must outlive the model that gets them; the
  // tests declare it first. The lists are read when serverList is called, so a test can still
  // change them up to Load.
  NetStatServices Services(const std::string& install) {
    NetStatServices s;
    s.serverList = [this](std::vector<std::string>& n, std::vector<std::string>& a) {
      n = names;
      a = addresses;
    };
    s.ping = [this](const std::string& host) {
      pinged.push_back(host);
      // The count check keeps operator[] from inserting 0 for an unknown host, which would pass
      // for a perfect ping.
      return times.count(host) ? times[host] : -1;
    };
    s.clientCounts = [this](const std::string& host, int port) -> std::optional<std::pair<long long, long long>> {
      // Recorded before the early return, so a question that gets no answer is listed too.
      asked.push_back(host + ":" + std::to_string(port));
      if (host == "10.0.0.2") return std::nullopt;  // no answer
      return counts[port];
    };
    s.installDir = [install] { return install + "/"; };
    return s;
  }
};

TEST(NetworkStatus, RowsPingsAndLoads) {
  suitetest::TempInstallDir install;
  // The tables are one instance for the whole process; results of an earlier test would otherwise
  // show up here.
  NetStatTables::Instance().Clear();
  FakeNet net;
  NetworkStatusModel model(net.Services(install.path()));
  ASSERT_TRUE(model.Load());
  // The last server first; hosts sorted, each once.
  ASSERT_EQ(model.Rows().size(), 3u);
  // Rows run opposite to the server list: index 2 of the fake is row 0, and index 0 is row 2.
  EXPECT_EQ(model.Rows()[0].name, "联通");
  EXPECT_EQ(model.Rows()[0].host, "10.0.0.2");
  EXPECT_EQ(model.Rows()[2].name, "电信一");
  EXPECT_EQ(model.Rows()[2].address, "10.0.0.1:9010");
  EXPECT_EQ(model.Hosts(), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

  std::atomic<bool> stop{false};
  model.Refresh(stop);
  // Two servers on one host: one echo, their own loads.
  EXPECT_EQ(net.pinged, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  // The load questions follow the order of the server list, not that of the rows, and each address
  // is asked once.
  EXPECT_EQ(net.asked, net.addresses);
  model.UpdateRows();
  const auto& r = model.Rows();
  EXPECT_EQ(r[2].ping + "|" + r[2].rating + "|" + r[2].load, "24ms|极好|25.00%");
  // Port 9011 reports 5 clients with a maximum of 0. The ping is the one shared with row 2, as
  // both servers have the same host.
  EXPECT_EQ(r[1].ping + "|" + r[1].rating + "|" + r[1].load, "24ms|极好|0.00%");   // max 0
  EXPECT_EQ(r[0].ping + "|" + r[0].rating + "|" + r[0].load, "|测试超时|0.00%");  // lost echo, no answer

  // A stopped refresh asks nothing more.
  net.pinged.clear();
  stop = true;
  // The flag is already set on entry, so it has to be looked at before the first echo and not just
  // between hosts.
  model.Refresh(stop);
  EXPECT_TRUE(net.pinged.empty());
}

TEST(NetworkStatus, ListsOfUnequalLengthGiveAnEmptyPage) {
  suitetest::TempInstallDir install;
  FakeNet net;
  // Three names now face two addresses. Pairing by index is no longer certain, so Load gives up on
  // the whole list instead of showing the two pairs it could form.
  net.addresses.pop_back();
  NetworkStatusModel model(net.Services(install.path()));
  EXPECT_FALSE(model.Load());
  EXPECT_TRUE(model.Rows().empty());
  EXPECT_TRUE(model.Hosts().empty());
}

TEST(NetworkStatus, ChoosingAServerWritesSelectedServerOnly) {
  suitetest::TempInstallDir install;
  install.write("config/sysset.json", R"({"TimeZone":"Asia/Shanghai"})");
  FakeNet net;
  net.addresses[0] = "10.0.0.9";  // no port: the row 2 from the top
  NetworkStatusModel model(net.Services(install.path()));
  ASSERT_TRUE(model.Load());
  std::string error;
  // A refused choice leaves both sides alone: the settings file keeps its exact text and no row
  // gets the mark.
  EXPECT_FALSE(model.SelectServer(2, error));
  EXPECT_EQ(install.read("config/sysset.json"), R"({"TimeZone":"Asia/Shanghai"})");
  for (const auto& row : model.Rows()) EXPECT_EQ(row.chosen, "");

  ASSERT_TRUE(model.SelectServer(1, error)) << error;
  EXPECT_EQ(model.Rows()[1].chosen, "是");
  // Choosing another row moves the mark, so at most one row carries it.
  ASSERT_TRUE(model.SelectServer(0, error)) << error;
  EXPECT_EQ(model.Rows()[0].chosen, "是");
  EXPECT_EQ(model.Rows()[1].chosen, "");
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(install / "config/sysset.json", root));
  EXPECT_EQ(root["SelectedServer"].asString(), "联通");
  // The choice is merged into the existing settings; a key it does not concern survives.
  EXPECT_EQ(root["TimeZone"].asString(), "Asia/Shanghai");
  // Three rows have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_FALSE(model.SelectServer(3, error));
}

TEST(NetworkStatus, TheTokenIsASettingWithTheShippedDefault) {
  suitetest::TempInstallDir install;
  File_InitSysSet();
  EXPECT_EQ(NetStat_PushServerToken(), "8096017");
  install.write("config/sysset.json", R"({"PushServerToken":"1234567"})");
  // The new file counts only after the settings are read again.
  File_InitSysSet();
  EXPECT_EQ(NetStat_PushServerToken(), "1234567");
  // The settings outlive this test, so they are reloaded from an empty object to put the default
  // back for the tests that follow.
  install.write("config/sysset.json", "{}");
  File_InitSysSet();
}

TEST(InfoPages, MarketKindOfTheProgramName) {
  // Only the end of the file name decides, in either case and with an extension such as .exe set
  // aside. A folder named _sp or a name that begins with _sp does not count.
  const std::map<std::string, std::string> kinds = {{"/opt/suite/dedizirez", "国内期货"},
                                                    {"/opt/suite/dedizirez_sp", "国外期货"},
                                                    {"/opt/suite/dedizirez_SP", "国外期货"},
                                                    {"/opt/suite/Dedizirez_Sp.exe", "国外期货"},
                                                    {"/opt/_sp/dedizirez", "国内期货"},
                                                    {"/opt/suite/_spdedizirez", "国内期货"}};
  for (const auto& [path, text] : kinds) EXPECT_EQ(About_MarketKindText(path), text) << path;
}

TEST(InfoPages, HistoryCleaningEmptiesOnlyTheListedFolders) {
  suitetest::TempInstallDir install;
  for (const char* f : {"hisdata/f/rb-f-1.dat", "hisdata/d/a.dat", "hisdata/y/b.dat", "update/code/rb2505.json",
                        "hisdata/f/joined/0123456789abcdef.bars", "hisdata/f/.keep", "hisdata/f/sub/deep.dat",
                        "hisdata/index/rb2505.json", "update/Instrument.json", "hisdata/x/other.dat"})
    install.write(f, "x");
  // Both flags are global; they are cleared first so that a value left by another test is not
  // taken for the work of the cleaning.
  bReloadNoteList = bReloadMoneyCurve = false;
  HisData_Clean(true);  // in playback: no reload flags
  // Files directly in the listed folders go, and so do those in hisdata/f/joined.
  for (const char* gone : {"hisdata/f/rb-f-1.dat", "hisdata/d/a.dat", "hisdata/y/b.dat", "update/code/rb2505.json",
                           "hisdata/f/joined/0123456789abcdef.bars"})
    EXPECT_FALSE(install.exists(gone)) << gone;
  // Cleaning does not descend into other subfolders, keeps .keep, and leaves folders and files
  // outside the list as they are.
  for (const char* kept : {"hisdata/f/.keep", "hisdata/f/sub/deep.dat", "hisdata/index/rb2505.json",
                           "update/Instrument.json", "hisdata/x/other.dat"})
    EXPECT_TRUE(install.exists(kept)) << kept;
  EXPECT_FALSE(bReloadNoteList.load());
  EXPECT_FALSE(bReloadMoneyCurve.load());
  HisData_Clean(false);
  // exchange reads the flag and clears it in one step, ready for the next check.
  EXPECT_TRUE(bReloadNoteList.exchange(false));
  EXPECT_TRUE(bReloadMoneyCurve.exchange(false));
  // An installation without the folders changes nothing.
  suitetest::TempInstallDir bare;
  HisData_Clean(false);
  // Cleaning must not create the folders it looks for.
  EXPECT_FALSE(bare.exists("hisdata"));
  bReloadNoteList = bReloadMoneyCurve = false;
}

TEST(InfoPages, MailRecipientsKeepTheOtherUsers) {
  suitetest::TempInstallDir install;
  const std::string base = install.path() + "/";
  // A missing file is made holding "{}".
  EXPECT_EQ(MailRecipients_Load(base, "u1"), "");
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(install / "user/u1/MsgCtrlNotifyList.json", root));
  EXPECT_TRUE(root.isObject() && root.empty());

  install.write("user/u1/MsgCtrlNotifyList.json", R"({"u1":"a@x.cn","u2":"b@y.cn;c@y.cn"})");
  // The file sits in one user's folder but holds entries keyed by user id; loading picks just the
  // entry of the given id.
  EXPECT_EQ(MailRecipients_Load(base, "u1"), "a@x.cn");
  ASSERT_TRUE(MailRecipients_Save(base, "u1", "d@z.cn;e@z.cn"));
  ASSERT_TRUE(Json_ReadFile(install / "user/u1/MsgCtrlNotifyList.json", root));
  EXPECT_EQ(root["u1"].asString(), "d@z.cn;e@z.cn");
  EXPECT_EQ(root["u2"].asString(), "b@y.cn;c@y.cn");
  ASSERT_TRUE(MailRecipients_Save(base, "u1", ""));
  ASSERT_TRUE(Json_ReadFile(install / "user/u1/MsgCtrlNotifyList.json", root));
  // An emptied list is stored as an empty string, not removed. The type check is needed because
  // asString() gives "" for a missing entry as well.
  EXPECT_TRUE(root["u1"].isString());
  EXPECT_EQ(root["u1"].asString(), "");
  EXPECT_EQ(root["u2"].asString(), "b@y.cn;c@y.cn");
  // A broken file is not written over; a user id that is no plain name is refused.
  install.write("user/u1/MsgCtrlNotifyList.json", "{broken");
  // Saving rewrites the whole file around one entry. If a file that cannot be parsed were treated
  // as empty, the other users' recipients would be lost, so the save fails instead.
  EXPECT_FALSE(MailRecipients_Save(base, "u1", "x@y"));
  EXPECT_EQ(install.read("user/u1/MsgCtrlNotifyList.json"), "{broken");
  EXPECT_FALSE(MailRecipients_Save(base, "../u2", "x@y"));
}

TEST(Rollback, OffersTheNewestBackupBelowTheInstalledVersion) {
  suitetest::TempInstallDir install;
  const std::string base = install.path() + "/";
  // No update.json: it is made, nothing is offered.
  EXPECT_FALSE(Rollback_OfferedVersion(base).has_value());
  EXPECT_TRUE(install.exists("config/update.json"));
  install.write("config/update.json", R"({"Ver":"1.0.6"})");
  // Made out of order on purpose of the comparison: 1.0.9 is above the installed 1.0.6 and drops
  // out, and of 1.0.2 and 1.0.5 the higher one is offered.
  for (const char* v : {"1.0.9", "1.0.2", "1.0.5"}) std::filesystem::create_directories(install / ("backup/" + std::string(v)));
  EXPECT_EQ(Rollback_OfferedVersion(base).value_or(""), "1.0.5");
  EXPECT_EQ(Rollback_TipText(Rollback_OfferedVersion(base)), "可以恢复到版本：1.0.5");

  suitetest::TempInstallDir same;
  same.write("config/update.json", R"({"Ver":"1.0.6"})");
  // A backup equal to the installed version is no roll-back, so the comparison is strict.
  std::filesystem::create_directories(same / "backup/1.0.6");
  EXPECT_FALSE(Rollback_OfferedVersion(same.path() + "/").has_value());
  EXPECT_EQ(Rollback_TipText(std::nullopt), "没有可以恢复的版本！");
  EXPECT_EQ(Rollback_Question("1.0.5"), "确定恢复到版本1.0.5？相关程序将会关闭，等待期间请不要做任何操作。");

  for (const char* good : {"1.0.5", "10.2.33"}) EXPECT_TRUE(Rollback_IsPlainVersion(good)) << good;
  // A plain version is three groups of digits joined by dots: "2.1" has too few, "1..5" has an
  // empty one, and the others are empty or contain a sign, blank, slash or other text.
  for (const char* bad : {"", "1.0.5 -x", "1.0;rm", "../1.0", "2.1", "-1.0.5", "1..5"}) EXPECT_FALSE(Rollback_IsPlainVersion(bad)) << bad;
}

TEST(ErrorUpload, CrashDumpsGoInEveryFolder) {
  suitetest::TempDir dir;
  const std::string d = dir.path();
  // The endings come in mixed case and at three depths, which covers both the comparison without
  // regard to case and the descent into subfolders.
  for (const char* f : {"A.DMP", "b.rpt", "x.dmp.txt", "log.txt", "sub/c.Dmp", "sub/deep/d.RPT", "sub/e.dmpx"})
  {
    // The file's folder has to exist before the write, which matters for the entries under sub.
    std::filesystem::create_directories(std::filesystem::path(d + "/" + f).parent_path());
    ASSERT_TRUE(plat::WriteFileAtomic(d + "/" + f, "x"));
  }
  File_DeleteCrashDumps(d);
  for (const char* gone : {"A.DMP", "b.rpt", "sub/c.Dmp", "sub/deep/d.RPT"})
    EXPECT_FALSE(std::filesystem::exists(d + "/" + gone)) << gone;
  // The whole last extension must match: .dmpx is longer than .dmp, and x.dmp.txt ends in .txt.
  for (const char* kept : {"x.dmp.txt", "log.txt", "sub/e.dmpx"})
    EXPECT_TRUE(std::filesystem::exists(d + "/" + kept)) << kept;
}

}  // namespace
