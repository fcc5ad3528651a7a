// The configuration cloud backup against suitesrv's file service: upload from
// one installation, restore into another, and what never travels or lands.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "foundation/configcloud.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/loginstate.h"
#include "foundation/tradehooks.h"
#include "foundation/userdata.h"
#include "foundation/zipdir.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "u88";
constexpr const char* kCredential = "Pw-7c1d!secret";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every regular file below a folder, by its '/' path relative to it, with its content.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::exists(root, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
  return files;
}

// A zip archive with the given entries, names as they are (".." included).
void WriteZip(const std::string& path, const std::map<std::string, std::string>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

class ConfigCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    File_SetLogFilePath("system/error/formula.txt");
  }
  void TearDown() override {
    plat::InjectWriteFailureAfter(-1);
    File_SetLogFilePath("");
  }
  void Use(const suitetest::TempInstallDir& install) {
    plat::SetProgramDirOverride(install.path());
    File_InitSysSet();
  }
  fs::path StoredFolder() const { return fs::path(server.dataDir()) / "upfile/user" / kUser; }
  // The backups the server holds, by file name.
  std::set<std::string> Stored() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(StoredFolder(), ec))
      names.insert(e.path().filename().string());
    return names;
  }
  void Store(const std::string& name, const std::map<std::string, std::string>& entries) {
    fs::create_directories(StoredFolder());
    WriteZip((StoredFolder() / name).string(), entries);
  }
  int Requests() const { return static_cast<int>(server.requestLines().size()); }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir first;
  suitetest::TempInstallDir second;
};

TEST_F(ConfigCloudTest, AModifiedConfigurationTravelsToASecondInstallation) {
  Use(first);
  first.write("user/u88/MarketSet.json", R"({"nFontSize":14,"strName":"螺纹"})");
  first.write("user/u88/layout/page1.json", R"({"pages":[1,2]})");
  first.write("user/u88/tradeData.db", "the first computer's trades");
  first.write("user/u88/uploadtime.log", "0\n");
  File_SetConfigModify(kUser, "行情设置");
  // The file service stores a user's backup only with the user's login credential.
  fs::create_directories(fs::path(server.dataDir()) / "cloud");
  std::ofstream(fs::path(server.dataDir()) / "cloud/accounts.json") << "{\"" << kUser << "\":\"" << kCredential << "\"}";

  EXPECT_TRUE(ConfigCloud(kUser, kCredential).UpLoadLocalCfg());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const std::string storedName = *stored.begin();
  const std::string serverTime = storedName.substr(0, storedName.find('_'));
  EXPECT_EQ(storedName, serverTime + "_qrx_cfg.zip");
  EXPECT_EQ(first.read("user/u88/uploadtime.log"), serverTime + "\n")
      << "the computer is in step with its own backup";
  EXPECT_FALSE(File_IsConfigModified(kUser)) << "a confirmed upload clears the mark";
  EXPECT_TRUE(fs::is_empty(first / "system/temp"));

  // The archive: the settings below user/<id>/, without the trade database
  // and without the computer's own state files.
  suitetest::TempDir unpacked;
  ASSERT_EQ(File_UnzipToDir((StoredFolder() / storedName).string(), unpacked.path()), UNZIP_OK);
  EXPECT_EQ(Tree(unpacked.path()),
            (std::map<std::string, std::string>{
                {"user/u88/MarketSet.json", R"({"nFontSize":14,"strName":"螺纹"})"},
                {"user/u88/layout/page1.json", R"({"pages":[1,2]})"}}));

  // A second, empty installation of the same user restores it at login.
  Use(second);
  second.write("user/u88/tradeData.db", "the second computer's trades");
  EXPECT_TRUE(ConfigCloud(kUser, kCredential).DownLoadServerCfg());
  EXPECT_EQ(Tree(second / "user/u88"),
            (std::map<std::string, std::string>{
                {"MarketSet.json", R"({"nFontSize":14,"strName":"螺纹"})"},
                {"layout/page1.json", R"({"pages":[1,2]})"},
                {"tradeData.db", "the second computer's trades"},
                {"uploadtime.log", serverTime + "\n"}}));
  EXPECT_FALSE(File_IsConfigModified(kUser)) << "a restore is no change to upload";
  EXPECT_FALSE(second.exists("system/temp/" + fs::path(second.path()).filename().string() + ".zip"));

  // In step: the next login downloads nothing.
  EXPECT_TRUE(ConfigCloud(kUser, kCredential).DownLoadServerCfg());
  EXPECT_EQ(server.countRequests("/UpFile/DownFile.aspx", "web"), 1);

  // An unmodified configuration sends nothing at exit.
  Use(first);
  const int before = Requests();
  EXPECT_TRUE(ConfigCloud(kUser, kCredential).UpLoadLocalCfg());
  EXPECT_EQ(Requests(), before);

  // The credential never reaches a file of either installation, not even
  // through a failed login request that carries it.
  Foundation_SetBrandShortNameSource([] { return std::string("启明"); });
  std::string login, reply;
  // (Sent to the static file server, which has no login page.)
  User_BuildLoginUrl("127.0.0.1:" + std::to_string(server.port("static")), "张三", kCredential, login);
  const std::string encodedCredential = "Pw-7c1d%21secret";  // "!" escaped on its own
  EXPECT_NE(login.find("&sign=" + encodedCredential + "&soft=%E5%90%AF%E6%98%8E"), std::string::npos) << login;
  EXPECT_NE(login.find("name=%E5%BC%A0%E4%B8%89"), std::string::npos) << login;
  EXPECT_FALSE(Http_GetUrl(login, reply));  // not found: logged as a failure
  Foundation_SetBrandShortNameSource({});
  EXPECT_NE(first.read("system/error/formula.txt").find("LoginSer.aspx"), std::string::npos);
  for (const auto* install : {&first, &second})
    for (const auto& [path, content] : Tree(install->path()))
      {
        EXPECT_EQ(content.find(kCredential), std::string::npos) << path;
        EXPECT_EQ(content.find(encodedCredential), std::string::npos) << path;
      }
}

TEST_F(ConfigCloudTest, AnUploadZipsIntoAnArchiveOfItsOwn) {
  // Another installation of this user on the computer is uploading at the
  // same time: its archive at the shared temporary name is neither
  // overwritten, sent nor removed by this upload.
  const std::string shared = Path_GetCloudZipUploadPath();
  const std::string theirs = "another installation's archive " + std::to_string(::getpid());
  ASSERT_TRUE(plat::WriteFileAtomic(shared, theirs));
  Use(first);
  first.write("user/u88/MarketSet.json", "mine");
  File_SetConfigModify(kUser, "行情设置");
  EXPECT_TRUE(ConfigCloud(kUser, kCredential).UpLoadLocalCfg());
  EXPECT_EQ(ReadFile(shared), theirs);
  std::error_code ec;
  fs::remove(shared, ec);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  suitetest::TempDir unpacked;
  ASSERT_EQ(File_UnzipToDir((StoredFolder() / *stored.begin()).string(), unpacked.path()), UNZIP_OK);
  EXPECT_EQ(Tree(unpacked.path()), (std::map<std::string, std::string>{{"user/u88/MarketSet.json", "mine"}}));
}

TEST_F(ConfigCloudTest, ARestoreAppliesOnlyTheUsersOwnFolder) {
  Use(first);
  first.write("user/u88/MarketSet.json", "mine");
  // A forged backup that also carries a program, a module, another user's
  // settings and the state files of another computer.
  Store("100_forged.zip", {{"user/u88/MarketSet.json", "restored"},
                           {"user/u88/tradeData.db", "forged trades"},
                           {"user/u88/configModify.txt", "1\n"},
                           {"user/other/MarketSet.json", "not yours"},
                           {"dedizirez", "#!/bin/sh\nevil\n"},
                           {"system/formula/standard/ma.so", "evil module"}});
  EXPECT_TRUE(ConfigCloud(kUser, kCredential).DownLoadServerCfg());
  EXPECT_EQ(Tree(first / "user"), (std::map<std::string, std::string>{
                                      {"u88/MarketSet.json", "restored"},
                                      {"u88/uploadtime.log", "100\n"}}));
  EXPECT_FALSE(first.exists("dedizirez"));
  EXPECT_FALSE(first.exists("system/formula"));
  EXPECT_FALSE(File_IsConfigModified(kUser));

  // An archive with a name that climbs out is refused whole.
  Store("200_climb.zip", {{"user/u88/MarketSet.json", "second"}, {"user/u88/../../escape.txt", "x"}});
  EXPECT_FALSE(ConfigCloud(kUser, kCredential).DownLoadServerCfg());
  EXPECT_EQ(first.read("user/u88/MarketSet.json"), "restored");
  EXPECT_EQ(first.read("user/u88/uploadtime.log"), "100\n") << "not in step with a refused backup";
  EXPECT_FALSE(fs::exists(fs::path(first.path()).parent_path() / "escape.txt"));
  EXPECT_FALSE(first.exists("escape.txt"));
}

TEST_F(ConfigCloudTest, FailedTransfersLeaveTheComputerOutOfStepToTryAgain) {
  Use(first);
  first.write("user/u88/MarketSet.json", "local");
  first.write("user/u88/uploadtime.log", "100\n");
  Store("300_newer.zip", {{"user/u88/MarketSet.json", "from the server"}});

  // A restore cut short by a write error: the upload time stays, so the next
  // login restores again.
  suitetest::RunWriteFaults({[] { return ConfigCloud(kUser, kCredential).DownLoadServerCfg(); },
                             {first / "user/u88/MarketSet.json", first / "user/u88/uploadtime.log"},
                             [this](long long at) { EXPECT_EQ(first.read("user/u88/uploadtime.log"), "100\n") << at; }});
  EXPECT_EQ(first.read("user/u88/MarketSet.json"), "from the server");
  EXPECT_EQ(first.read("user/u88/uploadtime.log"), "300\n");

  // An upload that the server never gets keeps the modified mark and the time.
  File_SetConfigModify(kUser, "行情设置");
  const suitetest::RefusingLoopbackPort noWebServer;
  File_SetBusinessServer("127.0.0.1", std::to_string(noWebServer.port()));
  EXPECT_FALSE(ConfigCloud(kUser, kCredential).UpLoadLocalCfg());
  EXPECT_TRUE(File_IsConfigModified(kUser));
  EXPECT_EQ(first.read("user/u88/uploadtime.log"), "300\n");
  EXPECT_NE(first.read("system/error/formula.txt")
                .find("<ConfigCloud::UpLoadLocalCfg>:*************上传配置文件失败************"),
            std::string::npos);

  // Without a list there is nothing to compare: a list file left by an
  // earlier run is not taken for the server's.
  first.write("system/error/ConfigCloud.json", R"({"list":[{"uptime":"999","clname":"old.zip"}]})");
  std::string name, time;
  EXPECT_FALSE(ConfigCloud(kUser, kCredential).CheckNeedUpdate(name, time));
  EXPECT_FALSE(ConfigCloud(kUser, kCredential).DownLoadServerCfg());
  EXPECT_EQ(first.read("user/u88/uploadtime.log"), "300\n");
}

TEST(CloudFileListTest, TheNewestBackupIsTheFirstWithTheGreatestTime) {
  suitetest::TempInstallDir install;
  struct Case {
    const char* list;
    const char* uploadTime;  // nullptr: no uploadtime.log
    bool differs;
    const char* newestName;
    int newestTime;
  } cases[] = {
      {R"({"list":[{"uptime":"5","clname":"a"},{"uptime":"9","clname":"b"},{"uptime":"9","clname":"c"}]})",
       "9", false, "b", 9},
      {R"({"list":[]})", nullptr, false, "", 0},
      {R"({"list":[{"uptime":"7","clname":"a"}]})", nullptr, true, "a", 7},
      {R"({"list":[{"uptime":"7","clname":"a"}]})", "12\n", true, "a", 7},  // the server's is older
      {R"({"list":[{"uptime":"0","clname":"z"},{"uptime":"-3","clname":"y"}]})", "", false, "", 0},
      {R"({"list":[{"uptime":"8x","clname":"a"},{"uptime":"x9","clname":"b"}]})", "0", true, "a", 8},
      {"not a list", "0", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    install.write("system/error/ConfigCloud.json", c.list);
    std::error_code ec;
    fs::remove(install / "user/u1/uploadtime.log", ec);
    if (c.uploadTime) install.write("user/u1/uploadtime.log", c.uploadTime);
    CloudFileList list;
    list.SetUserId("u1");
    EXPECT_EQ(list.Load(install / "system/error/ConfigCloud.json"), c.differs);
    EXPECT_EQ(list.NewestFileName(), c.newestName);
    EXPECT_EQ(list.NewestTime(), c.newestTime);
  }
}

}  // namespace
