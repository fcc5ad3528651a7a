// Kept versions: the version order, the newest older backup, the log on close.
#include "foundation/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <log4cpp/Category.hh>
#include <log4cpp/OstreamAppender.hh>
#include <sstream>

#include "testing/suite_test.h"

TEST(SysCompareVersion, ByNumberPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  const Case cases[] = {
      {"2.1.10", "2.1.9", 1},  {"2.1.9", "2.1.10", 255}, {"2.1.10", "2.1.10", 0}, {"3.0.0", "2.9.99", 1},
      {"2.0.20", "2.1.10", 255}, {"", "2.1.0", 3},       {"2.1.0", "", 3},         {"2.1", "2.1.0", 3},
      {"2.1.0.1", "2.1.0", 3}, {"2.x.0", "2.1.0", 3},    {"2..0", "2.1.0", 3},     {"old", "2.1.0", 3},
      {"2.1.0", "2.1.0 ", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Sys_CompareVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

namespace {
struct BackupFolder : ::testing::Test {
  suitetest::TempDir root;
  void Keep(const std::string& name, bool folder = true) {
    mkdir((root.path() + "/backup").c_str(), 0755);
    const std::string path = root.path() + "/backup/" + name;
    if (folder)
      mkdir(path.c_str(), 0755);
    else
      std::ofstream(path) << "x";
  }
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
  EXPECT_EQ(Latest(version, "2.1.10"), 255);
  EXPECT_EQ(version, "unchanged");
}

TEST_F(BackupFolder, NoBackupFolderEmptiesTheText) {
  std::string version = "unchanged";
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
  backup.addAppender(new log4cpp::OstreamAppender("backup_sink", &backupLines));
  other.addAppender(new log4cpp::OstreamAppender("other_sink", &otherLines));
  backup.setPriority(log4cpp::Priority::INFO);
  other.setPriority(log4cpp::Priority::INFO);

  BackupInterface handle;
  BackupInterface copy = handle;  // copies share the implementation
  copy.Close();
  EXPECT_NE(backupLines.str().find("关闭日志文件"), std::string::npos);

  other.info("still logging");
  backup.info("backup still logging");
  EXPECT_NE(otherLines.str().find("still logging"), std::string::npos);
  EXPECT_NE(backupLines.str().find("backup still logging"), std::string::npos);
  backup.removeAllAppenders();
  other.removeAllAppenders();
}
