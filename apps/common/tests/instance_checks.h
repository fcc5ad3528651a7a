// The single-instance checks every satellite program passes, over two real
// programs in a throw-away installation, off screen, with a runtime folder
// of the test's own: a second start ends without touching the first one's
// log and brings the first forward only for the very same user; the two
// editions run side by side; a close request (code 1) closes, code 0 does
// not; no usable argument makes nothing; a server field that is no address
// is named in one message. Each program's test names what differs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "localsuite/terminal_setup.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace instancetest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What differs between the programs.
struct Program {
  std::string file;          // "scorecard"
  std::string spFile;        // "scorecard_Sp"
  std::string socket;        // the domestic edition's socket ("scorecard", "stratforge_Sp", ...)
  std::string spSocket;      // the foreign-futures edition's
  std::string log;           // "system/error/eval.txt"
  std::string titlePrefix;   // "Veltra评测系统-": the title logged once the window shows
  std::string fieldsAfterUser = "||||";  // what follows the user in a start without servers
  std::string serversAfterUser = "|127.0.0.1|1883|127.0.0.1|9010";
  std::string closeLine = "close";  // what the log says when a close request closes the window
};

struct Installation {
  Program program;
  suitetest::TempDir root;
  fs::path install;
  std::optional<suitetest::PrivateRuntimeDir> runtime;

  explicit Installation(Program p) : program(std::move(p)) {
    install = fs::path(root.path()) / "suite";
    std::string error;
    EXPECT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
    runtime.emplace(root.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  std::string Shared() const { return runtime->path() + "/suite"; }
  std::string Log() const {
    std::ifstream in(install / program.log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A running program of `user` (the foreign-futures edition when `sp`), its notice socket open.
  pid_t Start(const std::string& user, bool sp = false) {
    const std::string file = sp ? program.spFile : program.file;
    const std::string socket = sp ? program.spSocket : program.socket;
    const plat::SpawnResult started =
        plat::StartProcess((install / file).string(), {user + program.fieldsAfterUser});
    EXPECT_TRUE(started.ok());
    EXPECT_TRUE(suitetest::WaitUntil([&] { return fs::exists(plat::IpcSocketPath(Shared(), socket)); }, 30s))
        << file << " for " << user << " did not come up";
    EXPECT_TRUE(
        suitetest::WaitUntil([&] { return Log().find(program.titlePrefix + user) != std::string::npos; }, 30s))
        << Log();
    return started.pid;
  }
  plat::ProgramRun Run(const std::vector<std::string>& args) {
    return plat::RunProgramCaptured((install / program.file).string(), args);
  }
};

inline void SecondStartEndsAndRaisesOnlyTheSameUser(const Program& program) {
  struct Case {
    const char* running;
    const char* starting;
    bool raised;
  };
  const Case cases[] = {{"u1", "u1", true}, {"u1", "u2", false}, {"u10", "u1", false}};
  for (const Case& c : cases) {
    Installation i(program);
    const pid_t first = i.Start(c.running);
    const plat::ProgramRun second = i.Run({std::string(c.starting) + program.serversAfterUser});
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
    EXPECT_NE(i.Log().find(program.titlePrefix + c.running), std::string::npos) << i.Log();
    plat::StopProcess(first);
  }
}

inline void EditionsRunSideBySideAndACloseRequestCloses(const Program& program) {
  Installation i(program);
  std::error_code ec;
  fs::copy_file(i.install / program.file, i.install / program.spFile, ec);
  ASSERT_FALSE(ec) << ec.message();
  const pid_t plain = i.Start("u1");
  const pid_t sp = i.Start("u1", true);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::ProcessAlive(sp));
  // Code 0 does not close; the close request (code 1) on the domestic edition's socket does.
  EXPECT_TRUE(plat::IpcSend(program.socket, 0, "close", 1s, i.Shared()));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(plat::ProcessAlive(plain));
  EXPECT_TRUE(plat::IpcSend(program.socket, 1, "close", 1s, i.Shared()));
  EXPECT_EQ(plat::WaitProcess(plain, 10s), std::optional<int>(0)) << i.Log();
  EXPECT_NE(i.Log().find(program.closeLine), std::string::npos) << i.Log();
  EXPECT_TRUE(plat::ProcessAlive(sp));
  plat::StopProcess(sp);
}

inline void NoUsableArgumentMakesNothing(const Program& program) {
  Installation i(program);
  for (const char* argument : {"", "../x|127.0.0.1|1883||", "a/b"}) {
    const plat::ProgramRun run = argument[0] ? i.Run({argument}) : i.Run({});
    EXPECT_EQ(run.status, 1) << argument << run.err;
    EXPECT_NE(run.err.find("请登录"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(i.install / program.log)) << argument;
    EXPECT_FALSE(fs::exists(fs::path(i.Shared()) / (program.socket + ".lock"))) << argument;
  }
  // A server field that is no address: one message naming it, the window all the same.
  const pid_t first = i.Start("u1");
  plat::StopProcess(first);
  const plat::SpawnResult bad =
      plat::StartProcess((i.install / program.file).string(), {"u2|host:abc|1883" + program.fieldsAfterUser.substr(2)});
  ASSERT_TRUE(bad.ok());
  EXPECT_TRUE(
      suitetest::WaitUntil([&] { return i.Log().find("行情服务器地址无效: host:abc") != std::string::npos; }, 30s))
      << i.Log();
  plat::StopProcess(bad.pid);
}

// A start with --drive while the edition runs (its lock `lockFile` held): the
// drive never runs, so the start fails with status 4 and a message naming the
// drive; the same start without --drive is a person's second start and ends
// with 0. Neither touches the program's log.
inline void ADrivenStartWhileTheEditionRunsFails(const fs::path& program, const std::string& argument,
                                                 const std::string& lockFile, const fs::path& log,
                                                 const fs::path& scratch) {
  plat::SingleInstanceLock held(lockFile);
  ASSERT_TRUE(held.acquired()) << lockFile;
  const fs::path drive = scratch / "steps.drive";
  std::ofstream(drive) << "pause 10\n";
  fs::permissions(drive, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> args;
  if (!argument.empty()) args.push_back(argument);
  const plat::ProgramRun plain = plat::RunProgramCaptured(program.string(), args);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err.find("did not run"), std::string::npos) << plain.err;
  args.insert(args.end(), {"--drive", drive.string()});
  const plat::ProgramRun driven = plat::RunProgramCaptured(program.string(), args);
  EXPECT_EQ(driven.status, 4) << driven.err;
  EXPECT_NE(driven.err.find("runs (it was asked to come forward): the drive " + drive.string() + " did not run"),
            std::string::npos)
      << driven.err;
  EXPECT_FALSE(fs::exists(log)) << "a second start wrote the log";
}
inline void ADrivenStartWhileTheEditionRunsFails(const Program& program) {
  Installation i(program);
  const std::optional<std::string> shared = plat::SharedUserRuntimeDir();
  ASSERT_TRUE(shared);
  ADrivenStartWhileTheEditionRunsFails(i.install / program.file, "u1" + program.serversAfterUser,
                                       *shared + "/" + program.socket + ".lock", i.install / program.log,
                                       i.root.path());
}

}  // namespace instancetest
