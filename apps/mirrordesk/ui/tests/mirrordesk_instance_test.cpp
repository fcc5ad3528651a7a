// Two real copy-trading programs in a throw-away installation, off screen,
// with a runtime folder of the test's own: one per edition; a second start
// raises the first only for the same user and never touches its log; an
// argument that cannot be used makes nothing; a close request closes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "localsuite/terminal_setup.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Installation {
  suitetest::TempDir root;
  fs::path install;
  std::optional<suitetest::PrivateRuntimeDir> runtime;

  Installation() {
    install = fs::path(root.path()) / "suite";
    std::string error;
    EXPECT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
    runtime.emplace(root.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  std::string Shared() const { return runtime->path() + "/suite"; }
  std::string Log() const {
    std::ifstream in(install / "system/error/decumentary.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A running program of `user`, its notice socket open ("mirrordesk" for the
  // domestic edition, "mirrordesk_Sp" for the other).
  pid_t Start(const std::string& user, const std::string& program = "mirrordesk") {
    const std::string socket = program == "mirrordesk" ? "mirrordesk" : "mirrordesk_Sp";
    const plat::SpawnResult started = plat::StartProcess((install / program).string(), {user + "||||"});
    EXPECT_TRUE(started.ok());
    EXPECT_TRUE(suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(Shared(), socket)); }, 30s))
        << program << " for " << user << " did not come up";
    EXPECT_TRUE(suitetest::WaitUntil([&] { return Log().find("跟单系统-" + user + "  [未登录]") != std::string::npos; },
                                     30s))
        << Log();
    return started.pid;
  }
  plat::ProgramRun Run(const std::vector<std::string>& args) {
    return plat::RunProgramCaptured((install / "mirrordesk").string(), args);
  }
};

TEST(MirrordeskInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  struct Case {
    const char* running;
    const char* starting;
    bool raised;
  };
  const Case cases[] = {{"u1", "u1", true}, {"u1", "u2", false}};
  for (const Case& c : cases) {
    Installation i;
    const pid_t first = i.Start(c.running);
    const plat::ProgramRun second = i.Run({std::string(c.starting) + "|127.0.0.1|1883|127.0.0.1|9010"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(plat::ProcessAlive(first));
    const std::string line = std::string("raise ") + c.starting;
    if (c.raised) {
      EXPECT_TRUE(suitetest::WaitUntil([&] { return i.Log().find(line) != std::string::npos; }, 5s)) << i.Log();
    } else {
      std::this_thread::sleep_for(500ms);
      EXPECT_EQ(i.Log().find("raise "), std::string::npos) << i.Log();
    }
    // The running one's log was not emptied by the second start.
    EXPECT_NE(i.Log().find(std::string("跟单系统-") + c.running), std::string::npos) << i.Log();
    plat::StopProcess(first);
  }
}

TEST(MirrordeskInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  Installation i;
  std::error_code ec;
  fs::copy_file(i.install / "mirrordesk", i.install / "mirrordesk_Sp", ec);
  ASSERT_FALSE(ec) << ec.message();
  const pid_t plain = i.Start("u1");
  const pid_t sp = i.Start("u1", "mirrordesk_Sp");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::ProcessAlive(sp));
  EXPECT_TRUE(plat::IpcSend("mirrordesk", 1, "close", 1s, i.Shared()));
  EXPECT_EQ(plat::WaitProcess(plain, 10s), std::optional<int>(0)) << i.Log();
  EXPECT_NE(i.Log().find("关闭程序！"), std::string::npos) << i.Log();
  EXPECT_TRUE(plat::ProcessAlive(sp));
  plat::StopProcess(sp);
}

TEST(MirrordeskInstance, NoUsableArgumentMakesNothing) {
  Installation i;
  for (const char* argument : {"", "u1", "u1|127.0.0.1|1883|127.0.0.1", "../x|127.0.0.1|1883||"}) {
    const plat::ProgramRun run = argument[0] ? i.Run({argument}) : i.Run({});
    EXPECT_EQ(run.status, 1) << argument << run.err;
    EXPECT_NE(run.err.find("请登录"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(i.install / "system/error/decumentary.txt")) << argument;
    EXPECT_FALSE(fs::exists(fs::path(i.Shared()) / "mirrordesk.lock")) << argument;
  }
}

TEST(MirrordeskInstance, ServersNobodyListensOnStillLetTheWindowOpenAndClose) {
  Installation i;
  // Servers on ports nobody listens on: the window opens, takes its picture and the program ends.
  const auto started = std::chrono::steady_clock::now();
  const plat::ProgramRun run =
      i.Run({"u1|127.0.0.1|1|127.0.0.1|1", "--screenshot", (fs::path(i.root.path()) / "w.png").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_TRUE(fs::exists(fs::path(i.root.path()) / "w.png"));
  EXPECT_NE(i.Log().find("跟单数据库初始化失败!"), std::string::npos) << i.Log();
}

}  // namespace
