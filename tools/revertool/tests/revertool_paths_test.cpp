// The roll-back tool's ground: named paths, the tree helpers, the run log's
// lines and its rotation, the main program's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "revertool/rollback_run.h"
#include "revertool/runlog.h"
#include "revertool/workpaths.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

TEST(RevertoolPaths, JoinRegisterAndLookUp) {
  // Between them the rows cover a slash on both sides, a trailing slash on the relative part,
  // backslashes, and no slash at the seam.
  const struct {
    const char* base;
    const char* relative;
    const char* joined;
  } joins[] = {{"P/", "/backup", "P/backup"},
               {"P", "a/b/", "P/a/b"},
               {"C:\\P\\", "system\\error\\revertool.log", "C:/P/system/error/revertool.log"},
               {"/i/backup", "2.1.4", "/i/backup/2.1.4"}};
  for (const auto& j : joins) EXPECT_EQ(WorkPath2::Join(j.base, j.relative), j.joined) << j.base << " + " << j.relative;

  // The instance is shared by the whole process, so the root and the names set here outlast this
  // test.
  WorkPath2& paths = WorkPath2::Instance();
  paths.SetRoot("/inst");
  WorkPath2_RegisterTool("dedizirez");
  EXPECT_EQ(paths.GetRoot(), "/inst/");
  EXPECT_EQ(paths.GetPath("revertool.log"), "/inst/system/error/revertool.log");
  EXPECT_EQ(paths.GetPath("update_package"), "/inst/system/temp/update_package");
  EXPECT_EQ(paths.GetPath("backup"), "/inst/backup");
  EXPECT_EQ(paths.GetPath("Backup"), "") << "names are compared byte for byte";
  EXPECT_EQ(paths.GetPath(""), "");
  // The refused registration must also leave the first path in place, which the next look-up
  // checks.
  EXPECT_EQ(paths.Register("backup", "elsewhere"), -1);
  EXPECT_EQ(paths.GetPath("backup"), "/inst/backup");
  EXPECT_EQ(paths.Register("extra", "x/y"), 0);
}

TEST(RevertoolPaths, MakeDeleteAndRenameTrees) {
  suitetest::TempDir dir;
  const std::string p = dir.path() + "/a/b";
  EXPECT_EQ(File_MakeDirs(p), 0);
  EXPECT_TRUE(fs::is_directory(p));
  EXPECT_EQ(File_MakeDirs(p + "/"), 0) << "an existing path";
  // One byte over the limit of 256, so the length check refuses it before a folder is made.
  EXPECT_EQ(File_MakeDirs("/" + std::string(256, 'x')), -1) << "257 bytes";
  std::ofstream(dir.path() + "/a/file") << "x";
  // "/a" is passed over as an existing folder; "/a/file" is neither a folder nor can be made one,
  // so "c" is never tried.
  EXPECT_EQ(File_MakeDirs(dir.path() + "/a/file/c"), -1) << "a level that is a file";
  // For renaming and deleting, 1 is success and 0 failure, the reverse of File_MakeDirs above.
  EXPECT_EQ(File_RenameTree(dir.path() + "/a", dir.path() + "/z"), 1);
  EXPECT_TRUE(fs::is_directory(dir.path() + "/z/b"));
  EXPECT_EQ(File_RenameTree(dir.path() + "/missing", dir.path() + "/y"), 0);
  EXPECT_EQ(File_DeleteTree(dir.path() + "/z"), 1);
  EXPECT_FALSE(fs::exists(dir.path() + "/z"));
}

TEST(RevertoolLog, LineFormatCutAndRotation) {
  EXPECT_EQ(revertool::Log_Compose("2021-02-03-09.26.12.045", "/src/tools/rollback_run.cpp", 42, "开始回滚!"),
            "2021-02-03-09.26.12.045 rollback_run.cpp 42 开始回滚!\n");
  EXPECT_TRUE(std::regex_match(revertool::Log_TimeStamp(), std::regex(R"(\d{4}-\d{2}-\d{2}-\d{2}\.\d{2}\.\d{2}\.\d{3})")));
  // The limit covers the whole line, with time, file name and line number, not just the message.
  EXPECT_EQ(revertool::Log_Compose("t", "f.cpp", 1, std::string(10000, 'x')).size(), 8191u);

  suitetest::TempDir dir;
  const std::string log = dir.path() + "/revertool.log";
  // One byte more than 5 MiB, 5242881 in all. The temporary stream closes at the end of this
  // statement, so the full size is on disk before Log_Open looks at it.
  std::ofstream(log) << std::string(5 * 1024 * 1024 + 1, 'o');
  ASSERT_EQ(revertool::Log_Open(log), 0);
  REVERTOOL_LOG("回滚结束");
  revertool::Log_Close();
  EXPECT_EQ(fs::file_size(log + ".bak"), 5u * 1024 * 1024 + 1) << "the full log is kept beside";
  // The new log must begin with the line just written: had the old content stayed, the first line
  // would be the run of "o".
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  // regex_match must cover the whole line; the time stamp holds no blank, so \S+ takes it in one
  // piece.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\S+ revertool_paths_test\.cpp \d+ 回滚结束)"))) << line;
  EXPECT_EQ(revertool::Log_Open(dir.path() + "/no/such/folder.log"), -1);
}

TEST(RevertoolPaths, MainProgramNameFromTheSettings) {
  suitetest::TempInstallDir install;
  std::string name = "unchanged";
  // No settings file exists yet: the read fails and must not touch the caller's string, while
  // MainProgramName falls back to the default.
  EXPECT_FALSE(Cfg_ReadAppName(name));
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(RollbackRun::MainProgramName(), "dedizirez");
  // A readable object without the key is a success with an empty name, unlike the missing file
  // above.
  install.write("config/sysconfig.json", R"({"other": 1})");
  EXPECT_TRUE(Cfg_ReadAppName(name));
  EXPECT_EQ(name, "");
  EXPECT_EQ(RollbackRun::MainProgramName(), "dedizirez") << "an empty name keeps the terminal's";
  install.write("config/sysconfig.json", R"({"strAppName": "terminal2"})");
  EXPECT_EQ(RollbackRun::MainProgramName(), "terminal2");

  // The file is first written without the right to execute; once the permissions change, the same
  // call has no complaint, so that right alone made the difference.
  install.write("terminal2", "#!/bin/sh\n");
  EXPECT_NE(RollbackRun::WhyNotStartable(install.path(), "terminal2"), "") << "not executable";
  fs::permissions(install / "terminal2", fs::perms::owner_all);
  EXPECT_EQ(RollbackRun::WhyNotStartable(install.path(), "terminal2"), "");
  // Only a plain file name in the installation folder will do. "config" is such a name, but it is
  // the folder that holds the settings file.
  for (const char* bad : {"", "../terminal2", "sub/terminal2", "..", "config"})
    EXPECT_NE(RollbackRun::WhyNotStartable(install.path(), bad), "") << bad;
}
