// Two real optimiser programs in a throw-away installation, off screen, with
// a runtime folder of the test's own: one optimiser per edition; a second
// start ends without touching the first one's log.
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
    std::ifstream in(install / "system/error/optimize.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A running optimiser of `user`, its notice socket open (the domestic
  // edition listens as "Paramtuner_Sp", the foreign-futures one as "Paramtuner").
  pid_t Start(const std::string& user, const std::string& program = "paramtuner") {
    const std::string socket = program == "paramtuner" ? "Paramtuner_Sp" : "Paramtuner";
    const plat::SpawnResult started = plat::StartProcess((install / program).string(), {user + "|||||S"});
    EXPECT_TRUE(started.ok());
    EXPECT_TRUE(suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(Shared(), socket)); }, 30s))
        << program << " for " << user << " did not come up";
    EXPECT_TRUE(suitetest::WaitUntil([&] { return Log().find("策略优化-" + user) != std::string::npos; }, 30s))
        << Log();
    return started.pid;
  }
  plat::ProgramRun Run(const std::vector<std::string>& args) {
    return plat::RunProgramCaptured((install / "paramtuner").string(), args);
  }
};

TEST(OptimiserInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  struct Case {
    const char* running;
    const char* starting;
    bool raised;
  };
  const Case cases[] = {{"u1", "u1", true}, {"u1", "u2", false}, {"u10", "u1", false}};
  for (const Case& c : cases) {
    Installation i;
    const pid_t first = i.Start(c.running);
    const plat::ProgramRun second = i.Run({std::string(c.starting) + "|127.0.0.1|1883|127.0.0.1|9010|S"});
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
    EXPECT_NE(i.Log().find(std::string("策略优化-") + c.running), std::string::npos) << i.Log();
    plat::StopProcess(first);
  }
}

TEST(OptimiserInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  Installation i;
  std::error_code ec;
  fs::copy_file(i.install / "paramtuner", i.install / "paramtuner_Sp", ec);
  ASSERT_FALSE(ec) << ec.message();
  const pid_t plain = i.Start("u1");
  const pid_t sp = i.Start("u1", "paramtuner_Sp");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::ProcessAlive(sp));
  // Code 0 does not close; the terminal's close request (code 1) on the domestic edition's socket does.
  EXPECT_TRUE(plat::IpcSend("Paramtuner_Sp", 0, "close", 1s, i.Shared()));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::IpcSend("Paramtuner_Sp", 1, "close", 1s, i.Shared()));
  EXPECT_EQ(plat::WaitProcess(plain, 10s), std::optional<int>(0)) << i.Log();
  EXPECT_NE(i.Log().find("close"), std::string::npos) << i.Log();
  EXPECT_TRUE(plat::ProcessAlive(sp));
  plat::StopProcess(sp);
}

TEST(OptimiserInstance, NoUsableArgumentMakesNothing) {
  Installation i;
  for (const char* argument : {"", "../x|127.0.0.1|1883||", "a/b"}) {
    const plat::ProgramRun run = argument[0] ? i.Run({argument}) : i.Run({});
    EXPECT_EQ(run.status, 1) << argument << run.err;
    EXPECT_NE(run.err.find("请登录"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(i.install / "system/error/optimize.txt")) << argument;
    EXPECT_FALSE(fs::exists(fs::path(i.Shared()) / "Paramtuner_Sp.lock")) << argument;
  }
  // A server field that is no address: one message naming it, the window all the same.
  const pid_t first = i.Start("u1");
  plat::StopProcess(first);
  const plat::SpawnResult bad = plat::StartProcess((i.install / "paramtuner").string(), {"u2|host:abc|1883|||S"});
  ASSERT_TRUE(bad.ok());
  EXPECT_TRUE(suitetest::WaitUntil([&] { return i.Log().find("行情服务器地址无效: host:abc") != std::string::npos; }, 30s))
      << i.Log();
  plat::StopProcess(bad.pid);
}

}  // namespace
