// Kept versions: the version order, the newest older backup, the log on close.
#include "foundation/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>
#include <fstream>
#include <log4cpp/Category.hh>
#include <log4cpp/OstreamAppender.hh>
#include <sstream>

#include "testing/suite_test.h"

// These tests drive the backup code on real folders and check its return codes, what is left on
// disk and the exact log text. Two fixtures each own a temporary folder and point a
// BackupInterface at it with SetRootDir: one only asks for the latest backup, the other prunes and
// copies. The pruning fixture also hands in a log sink, so lines from every handle made in one
// test gather in a shared vector. Its tests call LoadConfig before they prune, copy or read
// settings. Version texts decide which folders count, so the comparison and plain-version tests
// pin the rules that the folder tests rely on.
TEST(SysCompareVersion, ByNumberPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  // The codes are 1 when the first version is newer, 255 when it is older, 0 when equal and 3 when
  // either text is not exactly three numbers. Parts compare as numbers: 10 beats 9 in the last
  // place, where a text comparison would put "2.1.10" first. An empty part, a fourth part or a
  // trailing space gives 3, not a best guess.
  const Case cases[] = {
      {"2.1.10", "2.1.9", 1},  {"2.1.9", "2.1.10", 255}, {"2.1.10", "2.1.10", 0}, {"3.0.0", "2.9.99", 1},
      {"2.0.20", "2.1.10", 255}, {"", "2.1.0", 3},       {"2.1.0", "", 3},         {"2.1", "2.1.0", 3},
      {"2.1.0.1", "2.1.0", 3}, {"2.x.0", "2.1.0", 3},    {"2..0", "2.1.0", 3},     {"old", "2.1.0", 3},
      {"2.1.0", "2.1.0 ", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Sys_CompareVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

namespace {
// Lays out a backup folder with chosen entries and asks for the newest one older than an installed
// version.
struct BackupFolder : ::testing::Test {
  suitetest::TempDir root;
  // The result of the first mkdir is ignored, so a second call finds the folder already there and
  // carries on. With folder false the entry becomes a plain file that merely has a version's name.
  void Keep(const std::string& name, bool folder = true) {
    mkdir((root.path() + "/backup").c_str(), 0755);
    const std::string path = root.path() + "/backup/" + name;
    if (folder)
      mkdir(path.c_str(), 0755);
    else
      std::ofstream(path) << "x";
  }
  // Each call uses a fresh handle, so nothing remembered from an earlier lookup can hide a change
  // on disk. The version text goes in by reference because the tests check whether it was set,
  // emptied or left alone.
  std::uint8_t Latest(std::string& version, const std::string& installed) {
    BackupInterface b;
    b.SetRootDir(root.path());
    const std::uint8_t r = b.GetLatestBackup(version, installed);
    b.Close();
    return r;
  }
};
}  // namespace

TEST_F(BackupFolder, NewestOlderVersionIsChosen) {
  // Against 2.1.10, 2.1.11 is too new, 2.0.20 is older than 2.1.9, and "old" and "2.1" are not
  // three-part versions, which leaves 2.1.9.
  for (const char* v : {"2.1.9", "2.1.11", "2.0.20", "old", "2.1"}) Keep(v);
  Keep("2.1.8", false);  // a file, not a kept version
  std::string version = "unchanged";
  EXPECT_EQ(Latest(version, "2.1.10"), 0);
  EXPECT_EQ(version, "2.1.9");
}

TEST_F(BackupFolder, NothingOlderLeavesTheTextAlone) {
  Keep("2.1.10");
  Keep("2.2.0");
  Keep("old");
  std::string version = "unchanged";
  // 255 means kept versions exist but none is older; an equal version does not count as older. The
  // caller's text survives in this case, unlike with 254.
  EXPECT_EQ(Latest(version, "2.1.10"), 255);
  EXPECT_EQ(version, "unchanged");
}

TEST_F(BackupFolder, NoBackupFolderEmptiesTheText) {
  std::string version = "unchanged";
  // 254 means there is no kept version at all, whether the folder is missing or holds only a file,
  // and the text is cleared.
  EXPECT_EQ(Latest(version, "2.1.10"), 254);
  EXPECT_EQ(version, "");
  Keep("2.1.8", false);  // the folder exists but holds no kept version
  version = "unchanged";
  EXPECT_EQ(Latest(version, "2.1.10"), 254);
  EXPECT_EQ(version, "");
}

TEST(BackupInterfaceLog, ClosingKeepsTheProcessLogging) {
  std::ostringstream backupLines, otherLines;
  auto& backup = log4cpp::Category::getInstance("backup");
  auto& other = log4cpp::Category::getInstance("backup_test_other");
  // The category owns an appender passed by pointer, while the appender only refers to the stream,
  // which lives on this test's stack.
  backup.addAppender(new log4cpp::OstreamAppender("backup_sink", &backupLines));
  other.addAppender(new log4cpp::OstreamAppender("other_sink", &otherLines));
  backup.setPriority(log4cpp::Priority::INFO);
  other.setPriority(log4cpp::Priority::INFO);

  BackupInterface handle;
  BackupInterface copy = handle;  // copies share the implementation
  copy.Close();
  EXPECT_NE(backupLines.str().find("关闭日志文件"), std::string::npos);

  // Closing one handle must not shut down log4cpp as a whole, since that would remove the
  // appenders of every category and both of these lines would be lost.
  other.info("still logging");
  backup.info("backup still logging");
  EXPECT_NE(otherLines.str().find("still logging"), std::string::npos);
  EXPECT_NE(backupLines.str().find("backup still logging"), std::string::npos);
  // Categories live as long as the process, so their appenders must go before the local streams
  // do; otherwise a later log call would write to a destroyed stream.
  backup.removeAllAppenders();
  other.removeAllAppenders();
}

// Pruning, the configuration and the tree copy, in a throw-away folder; the
// lines go to a sink the test reads.
namespace {
namespace fs = std::filesystem;

// The log lines are kept in order and never cleared between handles, so counts cover the whole
// test.
struct BackupPruning : ::testing::Test {
  suitetest::TempDir dir;
  std::vector<std::string> lines;
  // Expected log lines and exclusions are built from this long form of the path, so they match the
  // text the backup code produces.
  std::string Root() const { return Path_GetLongPath(dir.path()); }
  // The sink captures this fixture, so a handle must not outlive it. The configuration is only
  // named here; the test calls LoadConfig itself and checks its result.
  BackupInterface Make(const std::string& config = {}) {
    BackupInterface b;
    b.SetRootDir(dir.path());
    b.SetLogSink([this](const std::string& line) { lines.push_back(line); });
    b.SetConfigFile(config);
    return b;
  }
  void Versions(const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* n : names) fs::create_directories(Root() + "/" + folder + "/" + n);
  }
  // The error code overload turns a missing folder into an empty list instead of an exception.
  // Sorting is needed because directory order is unspecified; it is text order, not version order.
  std::vector<std::string> Kept(const std::string& folder = "backup") const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Root() + "/" + folder, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  bool Logged(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  // Searching backwards from position 0 can match only at the start of the line. This suits lines
  // that end in a system error code, which the test does not fix.
  int CountStarting(const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(Root() + "/" + rel).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step reads it.
    std::ofstream(Root() + "/" + rel) << text;
  }
  // A missing file reads as an empty text, so comparing with a non-empty text also proves that the
  // file exists.
  std::string Read(const std::string& rel) const {
    std::ifstream in(Root() + "/" + rel);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
}  // namespace

TEST_F(BackupPruning, OnlyTheNewestVersionBelowTheInstalledOneStays) {
  // With 2.1.5 installed, 2.1.4 is the newest older version. The older 2.1.3, the installed 2.1.5
  // and the newer 2.2.0 are all removed.
  Versions("backup", {"2.1.3", "2.1.4", "2.1.5", "2.2.0"});
  BackupInterface b = Make();
  ASSERT_EQ(b.LoadConfig(), 0);
  EXPECT_EQ(b.CleanBackupDir("2.1.5"), 0);
  EXPECT_EQ(Kept(), std::vector<std::string>{"2.1.4"});
  EXPECT_FALSE(fs::exists(Root() + "/backup0"));
  EXPECT_TRUE(Logged("开始清理Backup目录"));
  EXPECT_TRUE(Logged("清理备份文件夹，只保留:" + Root() + "/backup/2.1.4"));
  EXPECT_TRUE(Logged("删除文件夹:[" + Root() + "/backup0]"));
  EXPECT_EQ(lines.back(), "结束清理Backup目录");
}

TEST_F(BackupPruning, NothingOlderOrNoFolderChangesNothing) {
  BackupInterface missing = Make();
  missing.LoadConfig();
  // The same handle meets three states: no backup folder, an empty one, and one holding only the
  // installed version. Each returns -1 and logs one line, hence the count of 3 at the end, and a
  // missing folder is not created.
  EXPECT_EQ(missing.CleanBackupDir("2.1.5"), -1);
  EXPECT_FALSE(fs::exists(Root() + "/backup"));
  fs::create_directories(Root() + "/backup");
  EXPECT_EQ(missing.CleanBackupDir("2.1.5"), -1);
  Versions("backup", {"2.1.5"});
  EXPECT_EQ(missing.CleanBackupDir("2.1.5"), -1);
  EXPECT_EQ(Kept(), std::vector<std::string>{"2.1.5"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "不需要清理Backup目录"), 3);
}

// An interrupted run left everything in backup0: it comes back, it is not deleted.
TEST_F(BackupPruning, ALeftoverBackup0IsRecovered) {
  // The only version older than 2.1.5 sits in backup0, so it must be brought back before the
  // choice is made. The file's text shows that the old content returned, not just a folder of the
  // same name.
  Versions("backup0", {"2.1.4"});
  Write("backup0/2.1.4/dedizirez", "old terminal");
  Versions("backup", {"2.1.5"});
  BackupInterface b = Make();
  b.LoadConfig();
  EXPECT_EQ(b.CleanBackupDir("2.1.5"), 0);
  EXPECT_EQ(Kept(), std::vector<std::string>{"2.1.4"});
  EXPECT_EQ(Read("backup/2.1.4/dedizirez"), "old terminal");
  EXPECT_FALSE(fs::exists(Root() + "/backup0"));
}

TEST_F(BackupPruning, TheRequestedVersionIsNeverPruned) {
  Versions("backup", {"2.1.3", "2.1.4", "2.1.5"});
  BackupInterface b = Make();
  b.LoadConfig();
  // The second argument names a version to keep besides the usual choice: 2.1.4 stays as the
  // newest older one, 2.1.3 because it was requested, and 2.1.5 goes.
  EXPECT_EQ(b.CleanBackupDir("2.1.5", "2.1.3"), 0);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"2.1.3", "2.1.4"}));
}

TEST_F(BackupPruning, ConfigurationFileAndItsExclusionsByWholeComponents) {
  BackupInterface none = Make(Root() + "/missing.json");
  // -2 is a file that cannot be opened, -3 one that is not valid JSON; each logs its own line with
  // the path.
  EXPECT_EQ(none.LoadConfig(), -2);
  EXPECT_TRUE(Logged("打开配置文件:" + Root() + "/missing.json失败"));
  Write("broken.json", "{ not json");
  BackupInterface broken = Make(Root() + "/broken.json");
  EXPECT_EQ(broken.LoadConfig(), -3);
  EXPECT_TRUE(Logged("解析配置文件:" + Root() + "/broken.json失败"));

  // In an exclusion the part before the first "|" is a folder and the others are names inside it,
  // so "system/|temp|error" yields system/temp and system/error below the root. A relative
  // destination is likewise placed below the root.
  Write("cfg.json", R"({"backup_src": "", "backup_dest": "keep", "backup_vol_limited": 7, "backup_count_limited": 3,
                       "backup_exclude": ["system/|temp|error", "lonely"]})");
  BackupInterface b = Make(Root() + "/cfg.json");
  ASSERT_EQ(b.LoadConfig(), 0);
  EXPECT_EQ(b.Destination(), Root() + "/keep");
  EXPECT_EQ(b.VolumeLimit(), 7);
  EXPECT_EQ(b.CountLimit(), 3);
  EXPECT_EQ(b.Exclusions(), (std::set<std::string>{Root() + "/system/error", Root() + "/system/temp"}))
      << "a text without \"|\" is ignored";

  Write("system/temp/a.txt", "t");
  Write("system/error/b.txt", "e");
  // "temperature" begins with the excluded "temp" and must still be copied, which a plain prefix
  // test on the path would prevent.
  Write("system/temperature/c.txt", "kept");
  Write("config/d.txt", "d");
  fs::create_directories(Root() + "/out");
  EXPECT_EQ(b.CopyTree(Root() + "/system", Root() + "/out/system", b.Exclusions()), 0);
  EXPECT_EQ(Read("out/system/temperature/c.txt"), "kept");
  EXPECT_FALSE(fs::exists(Root() + "/out/system/temp"));
  EXPECT_FALSE(fs::exists(Root() + "/out/system/error"));
  EXPECT_TRUE(Logged("忽略预设目录：" + Root() + "/system/temp"));
}

// The copy into a folder of its own source leaves that folder out; a file
// that cannot be replaced is one line and the copy goes on.
TEST_F(BackupPruning, CopyTreeSkipsItsDestinationAndGoesOnAfterAFailure) {
  Write("config/a.json", "new a");
  Write("b.txt", "new b");
  Write("z.txt", "new z");
  Versions("backup", {"2.1.5"});
  fs::create_directories(Root() + "/backup/2.1.5/b.txt");  // a folder where the file goes
  BackupInterface b = Make();
  b.LoadConfig();
  // The destination lies inside the source, so the whole backup folder is skipped; otherwise the
  // copy would descend into its own output. The file b.txt meets a folder of that name and fails,
  // giving the result 1, while a.json and z.txt still arrive.
  EXPECT_EQ(b.CopyTree(Root(), Root() + "/backup/2.1.5", {}), 1);
  EXPECT_TRUE(Logged("禁止备份目录:" + Root() + "/backup"));
  EXPECT_EQ(CountStarting("拷贝文件出错：" + Root() + "/b.txt ——>> " + Root() + "/backup/2.1.5/b.txt,错误码："), 1);
  EXPECT_EQ(Read("backup/2.1.5/config/a.json"), "new a");
  EXPECT_EQ(Read("backup/2.1.5/z.txt"), "new z");
  EXPECT_FALSE(fs::exists(Root() + "/backup/2.1.5/backup"));
}

// Kept versions are folder names, so texts with path pieces such as "../x" or "2.1.4/.." must be
// refused along with signs, letters and wrong part counts.
TEST(RollbackVersion, ThreeWholeNumbersOnly) {
  for (const char* good : {"2.1.4", "10.0.33"}) EXPECT_TRUE(Rollback_IsPlainVersion(good)) << good;
  for (const char* bad : {"", "2.1", "../x", "2.1.4/..", "-1.0.0", "2.1.4.1", "2..4", "2.1.x"})
    EXPECT_FALSE(Rollback_IsPlainVersion(bad)) << bad;
}
