// Two real tickreel programs in a throw-away installation, off screen, with
// a runtime folder of the test's own: one replay per edition; a second start
// ends, and brings the first forward only for the very same user.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "../../../common/tests/instance_checks.h"
#include "localsuite/terminal_setup.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Lays out a throw-away installation and runs the built replay program in it as separate
// processes, judged by exit status, standard error and the files they leave. Start returns a
// process id once the program's socket exists, and the caller must stop that process; Second
// blocks until its program ends by itself. The private runtime folder has to be in place before a
// program starts, since locks and sockets are looked for there.
struct Installation {
  suitetest::TempDir root;
  fs::path install;
  // Optional because it is made in the constructor's body, after the layout. Declared after root,
  // it is destroyed first, while the folder it lies in still exists.
  std::optional<suitetest::PrivateRuntimeDir> runtime;

  Installation() {
    install = fs::path(root.path()) / "suite";
    std::string error;
    // A constructor cannot use ASSERT, which returns from the function, so a failed layout is
    // recorded and the test goes on.
    EXPECT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
    runtime.emplace(root.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // The programs' shared runtime folder (plat::SharedUserRuntimeDir under the test's own).
  std::string Shared() const { return runtime->path() + "/suite"; }
  // A log that does not exist yet reads as empty text, so callers can poll this with find from the
  // very start.
  std::string Log() const {
    std::ifstream in(install / "system/error/trainning.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A running replay of `user`, its notice socket open.
  pid_t Start(const std::string& user, const std::string& program = "tickreel") {
    const plat::SpawnResult started = plat::StartProcess((install / program).string(), {user});
    EXPECT_TRUE(started.ok());
    // The socket is named after the edition: "tickreel" keeps its name, and any other program
    // passed here is looked for as tickreel_Sp.
    const std::string name = program == "tickreel" ? "tickreel" : "tickreel_Sp";
    // Returning before the socket exists would let a second start race the first one.
    EXPECT_TRUE(suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(Shared(), name)); }, 30s))
        << program << " for " << user << " did not come up";
    return started.pid;
  }
  plat::ProgramRun Second(const std::string& user) {
    return plat::RunProgramCaptured((install / "tickreel").string(), {user});
  }
};

TEST(ReplayInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  struct Case {
    const char* running;
    const char* starting;
    bool raised;
  };
  // The pair u10 and u1 catches a comparison by prefix: u1 begins u10 but is another user.
  const Case cases[] = {{"u1", "u1", true}, {"u1", "u2", false}, {"u10", "u1", false}};
  for (const Case& c : cases) {
    Installation i;
    const pid_t first = i.Start(c.running);
    const plat::ProgramRun second = i.Second(c.starting);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(plat::ProcessAlive(first));
    const std::string line = std::string("raise ") + c.starting;
    if (c.raised) {
      EXPECT_TRUE(suitetest::WaitUntil([&] { return i.Log().find(line) != std::string::npos; }, 5s)) << i.Log();
    } else {
      // Absence cannot be waited for, so a wrong raise gets half a second to reach the log. The
      // search then leaves out the user, so a raise for anyone fails.
      std::this_thread::sleep_for(500ms);
      EXPECT_EQ(i.Log().find("raise "), std::string::npos) << i.Log();
    }
    // Must come before the round ends, when the installation the process runs from is destroyed.
    plat::StopProcess(first);
  }
}

TEST(ReplayInstance, ADrivenStartWhileTheEditionRunsFails) {
  Installation i;
  // Asked only after the installation has set the private runtime folder, so the lock path is the
  // one its programs use.
  const std::optional<std::string> shared = plat::SharedUserRuntimeDir();
  ASSERT_TRUE(shared);
  instancetest::ADrivenStartWhileTheEditionRunsFails(i.install / "tickreel", "u1", *shared + "/tickreel.lock",
                                                     i.install / "system/error/trainning.txt", i.root.path());
}

TEST(ReplayInstance, EditionsRunSideBySide) {
  Installation i;
  std::error_code ec;
  // The same binary under a second name runs as the other edition, so the program's file name
  // decides which one it is.
  fs::copy_file(i.install / "tickreel", i.install / "tickreel_Sp", ec);
  ASSERT_FALSE(ec) << ec.message();
  const pid_t plain = i.Start("u1");
  const pid_t sp = i.Start("u1", "tickreel_Sp");
  // Both sockets are already there; the extra wait catches a program that comes up and then ends.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::ProcessAlive(sp));
  plat::StopProcess(sp);
  plat::StopProcess(plain);
}

// --drive works the window as a person would: a capital typed, the fund
// panel's report tab and the fills tab clicked, a picture, the close; a drive
// file others may read is refused before anything starts.
TEST(ReplayInstance, ADriveWorksTheWindowUntilItClosesIt) {
  Installation i;
  const std::string picture = i.root.path() + "/driven.png";
  const std::string drive = i.root.path() + "/steps.drive";
  {
    // The enclosing block closes the stream, so the steps are fully on disk before the program
    // reads them.
    std::ofstream out(drive);
    out << "wait-window CTickreelDlg\n"
           "wait-text fundGrid 可用资金\n"
           "clear c1000\n"
           "type c1000 500000\n"
           "wait-text c1000 500000\n"
           "tab fundPanel 交易报告\n"
           "wait-rows fundGrid 26\n"
           "tab upperList 委托单\n"
           "wait-text upperGrid 委托号\n"
           "tab lowerList 成交记录\n"
           "wait-text lowerGrid 成交时间\n"
           "screenshot " << picture << " CTickreelDlg\n"
           "close CTickreelDlg\n";
  }
  // Replaces the mode with 0600 whatever the umask gave, as the drive is meant to be accepted
  // here.
  fs::permissions(drive, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  const plat::ProgramRun run = plat::RunProgramCaptured((i.install / "tickreel").string(), {"u1", "--drive", drive});
  EXPECT_EQ(run.status, 0) << run.err << i.Log();
  EXPECT_TRUE(fs::exists(picture));
  EXPECT_NE(i.Log().find("dizazidi-u1"), std::string::npos);

  // Adds read rights for group and others, 0600 becoming 0644. The steps are the ones that just
  // worked, so the refusal with status 2 comes from the mode.
  fs::permissions(drive, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  const plat::ProgramRun open = plat::RunProgramCaptured((i.install / "tickreel").string(), {"u2", "--drive", drive});
  EXPECT_EQ(open.status, 2);
  EXPECT_NE(open.err.find(drive), std::string::npos) << open.err;
}

// Tried as a new user would: nothing made without a usable user id.
TEST(ReplayInstance, NoUsableUserIdMakesNothing) {
  Installation i;
  for (const char* argument : {"", "../u1|x", "a/b", "u 1"}) {
    const plat::ProgramRun run = plat::RunProgramCaptured((i.install / "tickreel").string(), {argument});
    EXPECT_EQ(run.status, 1) << argument;
    EXPECT_NE(run.err.find("请登录"), std::string::npos) << run.err;
    // The installation is shared by the four arguments, so a file left by one of them also fails
    // the rounds after it.
    EXPECT_FALSE(fs::exists(i.install / "system/error/trainning.txt")) << argument;
    EXPECT_FALSE(fs::exists(i.install / "system/user")) << argument;
    EXPECT_FALSE(fs::exists(fs::path(i.Shared()) / "tickreel.lock")) << argument;
  }
  // From here the user id is usable and a path is wrong, which ends with status 2 instead of 1.
  const plat::ProgramRun noDir = plat::RunProgramCaptured((i.install / "tickreel").string(),
                                                           {"u1", "--dir", i.root.path() + "/nothing"});
  EXPECT_EQ(noDir.status, 2);
  EXPECT_NE(noDir.err.find(i.root.path() + "/nothing"), std::string::npos) << noDir.err;
  const plat::ProgramRun noPicture = plat::RunProgramCaptured(
      (i.install / "tickreel").string(), {"u1", "--screenshot", i.root.path() + "/missing/shot.png"});
  EXPECT_EQ(noPicture.status, 2);
  EXPECT_FALSE(fs::exists(i.install / "system/error/trainning.txt"));
}

}  // namespace
