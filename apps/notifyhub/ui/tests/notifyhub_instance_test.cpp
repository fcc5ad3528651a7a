// Real notifyhub programs off screen in a throw-away installation with a
// runtime folder of the test's own: one per edition, a second start ends and
// leaves the first, both editions side by side, a close request ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "../../../common/tests/instance_checks.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/built_libraries.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct NotifyhubInstance : ::testing::Test {
  suitetest::TempDir root;
  fs::path install = fs::path(root.path()) / "suite";
  std::optional<suitetest::PrivateRuntimeDir> runtime;
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::create_directories(install / "config");
    fs::create_directories(install / "system/error");
    // The program copied under both edition names (its folder is its
    // installation), the libraries it loads beside it.
    for (const char* name : {"notifyhub", "notifyhub_Sp"})
      fs::copy_file(suitetest::BuiltSuiteDir() + "/notifyhub", install / name);
    suitetest::LinkBuiltLibraries(install);
    runtime.emplace(root.path());
  }
  std::string Shared() const { return runtime->path() + "/suite"; }
  // The brand's soft name (the default brand: no config/sysdata.json) +
  // "信息中心" + the edition: the socket's name, the terminal's too.
  static std::string Title(const std::string& edition) { return "Quarrix量化信息中心-" + edition; }
  bool Listening(const std::string& edition) {
    return suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(Shared(), Title(edition))); }, 20s);
  }
  pid_t Start(const char* program) {
    const plat::SpawnResult s = plat::StartProcess((install / program).string(), {});
    EXPECT_TRUE(s.ok());
    return s.pid;
  }
};

TEST_F(NotifyhubInstance, OnePerEditionAndACloseRequestEndsIt) {
  const pid_t first = Start("notifyhub");
  ASSERT_TRUE(Listening("内盘"));
  const plat::ProgramRun second = plat::RunProgramCaptured((install / "notifyhub").string(), {});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_FALSE(plat::WaitProcess(first, 500ms).has_value()) << "the first one stays";

  const pid_t foreign = Start("notifyhub_Sp");
  EXPECT_TRUE(Listening("外盘")) << "the other edition runs beside it";

  const std::string name = Title("内盘");
  EXPECT_TRUE(plat::IpcSend(name, 0, "u1001"));
  EXPECT_TRUE(plat::IpcSend(name, 1, ""));
  EXPECT_EQ(plat::WaitProcess(first, 10s), 0) << "a close request ends it";
  EXPECT_TRUE(plat::IpcSend(Title("外盘"), 1, ""));
  EXPECT_EQ(plat::WaitProcess(foreign, 10s), 0);
  std::error_code ec;
  EXPECT_TRUE(fs::exists(install / "system/error/notify_hub.db", ec));
}

TEST_F(NotifyhubInstance, ADrivenStartWhileTheEditionRunsFails) {
  const std::optional<std::string> shared = plat::SharedUserRuntimeDir();
  ASSERT_TRUE(shared);
  instancetest::ADrivenStartWhileTheEditionRunsFails(install / "notifyhub", "", *shared + "/Notifyhub.lock",
                                                     install / "system/error/message.txt", root.path());
}

// A store that cannot be opened: the lists stay empty, one log line, the
// program runs (and a test message asked for is simply not stored).
TEST_F(NotifyhubInstance, AStoreThatCannotBeOpenedLeavesTheProgramRunning) {
  fs::create_directories(install / "system/error/notify_hub.db");  // a folder where the file goes
  const std::string picture = (fs::path(root.path()) / "hub.png").string();
  const plat::ProgramRun run =
      plat::RunProgramCaptured((install / "notifyhub").string(), {"--test-message", "--screenshot", picture});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(picture));
  std::ifstream in(install / "system/error/message.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("消息库打开失败"), std::string::npos) << log;
  EXPECT_NE(log.find("消息中心启动"), std::string::npos);
}

// The log is reset at start with one copy kept, in the installation itself
// (once it was looked for below a folder named by the whole path again).
TEST_F(NotifyhubInstance, TheLogIsResetAtStartWithOneCopyKept) {
  {
    std::ofstream old(install / "system/error/message.txt");
    old << "1 2026-12-30 09:00:00 <Earlier>:an earlier run's line\r\n";
  }
  const std::string picture = (fs::path(root.path()) / "hub.png").string();
  const plat::ProgramRun run = plat::RunProgramCaptured((install / "notifyhub").string(), {"--screenshot", picture});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string log = read(install / "system/error/message.txt");
  EXPECT_EQ(log.find("an earlier run's line"), std::string::npos) << log;
  EXPECT_NE(log.find("消息中心启动"), std::string::npos) << log;
  EXPECT_NE(read(install / "system/error/message.txt.bak").find("an earlier run's line"), std::string::npos);
  for (const auto& e : fs::recursive_directory_iterator(install))
    EXPECT_FALSE(e.path().filename() == "message.txt" && e.path().parent_path() != install / "system/error")
        << "a log outside the installation's folder: " << e.path();
}

// The demo's road: a test message stored at start pops up; both pictures written.
TEST_F(NotifyhubInstance, ATestMessageIsStoredAndPopsUp) {
  const std::string picture = (fs::path(root.path()) / "hub.png").string();
  const plat::ProgramRun run =
      plat::RunProgramCaptured((install / "notifyhub").string(), {"--test-message", "--screenshot", picture});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(picture));
  EXPECT_TRUE(fs::exists(fs::path(root.path()) / "hub_popup.png")) << "the test message popped up";
}

}  // namespace
