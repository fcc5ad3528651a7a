// The roll-back tool as the terminal's page starts it, in a throw-away
// installation, off screen: the terminal (a stand-in that sleeps) is stopped
// only where it runs from the installation, the backup folder is pruned to
// the version asked for, its files are copied back, and nothing at all is
// touched when the command line or the version folder is wrong.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "revertool/process_stop.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A process that has ended but has not been waited for stays in /proc with state Z, as in "123
// (dedizirez) Z". It counts as not running, as does a pid without a stat file.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  return std::getline(stat, line) && line.find(") Z") == std::string::npos;
}

// Each test gets a fresh installation with three backup versions and two running programs named
// dedizirez, one inside the installation and one outside it. The pids belong to children of the
// test process, so the tests can wait for them.
struct RevertoolRun : ::testing::Test {
  suitetest::TempDir root;
  fs::path install = fs::path(root.path()) / "suite";
  fs::path other = fs::path(root.path()) / "elsewhere";
  pid_t inside = -1, outside = -1;

  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_directories(install / "system/error");
    Write(install / "config/update.json", R"({"Ver": "2.1.5"})");
    Write(install / "config/a.json", "new a");
    Write(install / "config/b.json", "only in the new version");
    Write(install / "system/temp/update_package/p.zip", "package");
    // These two versions hold their own number as content, so a restore from the wrong folder
    // would be seen in config/a.json.
    for (const char* v : {"2.1.3", "2.1.5"}) Write(install / "backup" / v / "config/a.json", v);
    Write(install / "backup/2.1.4/config/a.json", "old a");
    fs::create_directories(other);
    // copy_file makes no folders, so this has to follow the lines that create the three. The
    // version folder gets a program too, since its files are copied over the installation's.
    for (const fs::path& dir : {install, other, install / "backup/2.1.4"})
      fs::copy_file(DUMMY_MAIN, dir / "dedizirez", fs::copy_options::overwrite_existing);
    inside = plat::StartProcess((install / "dedizirez").string(), {}).pid;
    outside = plat::StartProcess((other / "dedizirez").string(), {}).pid;
    ASSERT_GT(inside, 0);
    ASSERT_GT(outside, 0);
  }
  void TearDown() override {
    for (pid_t pid : {inside, outside}) plat::StopProcess(pid, 100ms);
    // A terminal that the tool started again has a pid the fixture never learns, so it is found by
    // its program path.
    Proc_StopProgram((install / "dedizirez").string(), 100ms);  // one started again
  }
  // Puts --dir in front of the arguments, so each run works on the throw-away installation.
  plat::ProgramRun Revertool(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", install.string()});
    return plat::RunProgramCaptured(REVERTOOL, args);
  }
};

TEST_F(RevertoolRun, TheVersionComesBackAndOnlyTheInstallationsTerminalIsStopped) {
  // The picture goes beside the built suite, not into the temporary folder, so it is still there
  // after the test.
  const std::string picture = suitetest::BuiltSuiteDir() + "/../screenshots/revertool/rollback.png";
  fs::create_directories(fs::path(picture).parent_path());
  const plat::ProgramRun run = Revertool({"--no-restart", "--screenshot", picture, "-R", "2.1.4"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // A program ended by a signal reports 128 plus its number, here 128 + 15 = 143. The wait also
  // reaps the child; its pid may then be used again, so it is set to -1 before TearDown.
  EXPECT_EQ(plat::WaitProcess(inside, 2s), 128 + SIGTERM) << "the terminal of the installation was stopped";
  inside = -1;
  EXPECT_TRUE(Running(outside)) << "a program of the same name elsewhere is left alone";
  EXPECT_EQ(Read(install / "config/a.json"), "old a");
  // The restore lays the version's files over the installation and does not empty it first: a.json
  // is replaced, while b.json, which 2.1.4 lacks, survives.
  EXPECT_EQ(Read(install / "config/b.json"), "only in the new version") << "files the version lacks stay";
  EXPECT_FALSE(fs::exists(install / "system/temp/update_package"));
  EXPECT_TRUE(fs::exists(install / "backup/2.1.4/config/a.json")) << "the version restored is never pruned";
  EXPECT_FALSE(fs::exists(install / "backup/2.1.3"));
  EXPECT_FALSE(fs::exists(install / "backup/2.1.5"));
  EXPECT_FALSE(fs::exists(install / "backup0"));

  const std::string log = Read(install / "system/error/revertool.log");
  // Both positions are checked against npos first, as the order of the two lines means nothing if
  // one is missing.
  const auto start = log.find("开始回滚!"), end = log.find("回滚结束");
  EXPECT_NE(start, std::string::npos) << log;
  EXPECT_NE(end, std::string::npos) << log;
  EXPECT_LT(start, end);
  // The count is 1 although two programs of that name were running: the one elsewhere is not
  // counted.
  EXPECT_NE(log.find("Kill所有dedizirez进程：1个"), std::string::npos) << log;
  EXPECT_NE(log.find("待备份文件夹[" + (install / "backup/2.1.4").string() + "]存在"), std::string::npos) << log;
  EXPECT_NE(run.out.find("回滚结束"), std::string::npos) << "each line also on standard output";
  const std::string record = Read(install / "system/error/BackupRecord.txt");
  EXPECT_NE(record.find("开始清理Backup目录"), std::string::npos) << record;
  EXPECT_NE(record.find("清理备份文件夹，只保留:"), std::string::npos) << record;
  EXPECT_EQ(log.find("清理备份文件夹"), std::string::npos) << "the pruning's record is its own file";
  EXPECT_TRUE(fs::exists(picture));
}

TEST_F(RevertoolRun, YesStartsTheTerminalAgainFromTheInstallation) {
  const plat::ProgramRun run = Revertool({"--yes-restart", "-R", "2.1.4"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The old terminal is reaped here, before the count below, which is meant for the new one only.
  plat::WaitProcess(inside, 2s);
  inside = -1;
  EXPECT_NE(Read(install / "system/error/revertool.log").find("启动dedizirez成功"), std::string::npos)
      << Read(install / "system/error/revertool.log");
  // Stopping by path also serves as the check: one stopped process means that exactly one was
  // running from the installation.
  EXPECT_EQ(Proc_StopProgram((install / "dedizirez").string(), 1s).size(), 1u) << "started again, from the installation";
}

TEST_F(RevertoolRun, AWrongRequestTouchesNothing) {
  // Status 1 stands for a bad command line, 3 for a well-formed version that has no backup folder.
  // "-r" fails although 2.1.5 exists, and "2.1" and "../x" get the argument message rather than
  // the one for a missing folder.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"-r", "2.1.5"}, 1, "回滚参数错误！回滚终止！"},
      {{"-R"}, 1, "回滚参数错误！回滚终止！"},
      {{"-R", "2.1.4", "more"}, 1, "回滚参数错误！回滚终止！"},
      {{}, 1, "回滚参数错误！回滚终止！"},
      {{"-R", "2.1"}, 1, "回滚参数错误！回滚终止！"},
      {{"-R", "../x"}, 1, "回滚参数错误！回滚终止！"},
      {{"-R", "2.0.9"}, 3, "需要恢复的版本文件夹不存在！回滚终止！"},
  };
  // The cases share one installation and one running terminal, so a case that changed something
  // would also upset those after it.
  for (const auto& c : cases) {
    const auto begin = std::chrono::steady_clock::now();
    const plat::ProgramRun run = Revertool(c.args);
    const auto took = std::chrono::steady_clock::now() - begin;
    const std::string what = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(run.status, c.status) << what << run.err;
    EXPECT_NE(run.out.find(c.text), std::string::npos) << what << run.out;
    // The bound lies 100 ms below the 1.5 s to leave room for timer tolerance.
    EXPECT_GE(took, 1400ms) << what << ": the message stays 1.5 s before the window closes";
    EXPECT_TRUE(Running(inside)) << what << ": the terminal keeps running";
    EXPECT_TRUE(fs::exists(install / "backup/2.1.3")) << what << ": nothing pruned";
    EXPECT_TRUE(fs::exists(install / "system/temp/update_package/p.zip")) << what;
    EXPECT_EQ(Read(install / "config/a.json"), "new a") << what;
  }
}

}  // namespace
