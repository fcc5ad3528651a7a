#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadDump(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A copy of the argument dumper in its own folder, so parallel tests do not share its output.
struct Dumper {
  suitetest::TempDir dir;
  std::string program = dir.path() + "/argdump";
  std::string output = dir.path() + "/argdump.txt";
  Dumper() { fs::copy_file(ARGDUMP_PATH, program); }
};

}  // namespace

TEST(Process, ArgumentsReachTheChildUnchangedWithoutAShell) {
  Dumper d;
  const std::vector<std::string> args = {"a b", "x;rm -rf /tmp/none", "$(id)", "'q\"", "|&&&|", ""};
  const auto r = plat::StartProcess(d.program, args);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(plat::WaitProcess(r.pid), 0);
  EXPECT_EQ(ReadDump(d.output), args);
}

TEST(Process, ExitStatusAndMissingProgram) {
  Dumper d;
  ::setenv("ARGDUMP_EXIT", "7", 1);
  const auto r = plat::StartProcess(d.program, {});
  ::unsetenv("ARGDUMP_EXIT");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(plat::WaitProcess(r.pid), 7);

  const auto missing = plat::StartProcess(d.dir.path() + "/no-such-program", {});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error, ENOENT);
}

TEST(Process, CapturedRunKeepsTheStreamsApart) {
  // More than a pipe holds on standard error before anything on standard output.
  const auto r = plat::RunProgramCaptured(
      "/bin/sh", {"-c", "head -c 200000 /dev/zero | tr '\\0' e >&2; printf out; exit 3"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, std::string(200000, 'e'));
  EXPECT_EQ(plat::RunProgramCaptured("/no/such/program", {}).status, -1);
}

// A child in a group of its own leads it; a stop to a captured run's group
// reaches the program's own children too, as a Ctrl-C at a terminal does.
TEST(Process, AChildOfItsOwnGroupLeadsItAndAGroupStopReachesItsChildren) {
  for (const bool own : {false, true}) {
    plat::ProcessOptions options;
    options.ownProcessGroup = own;
    const auto r = plat::StartProcess("/bin/sleep", {"30"}, options);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(::getpgid(r.pid), own ? r.pid : ::getpgrp()) << own;
    plat::StopProcess(r.pid);
  }
  suitetest::TempDir dir;
  const std::string pidFile = dir.path() + "/sleeper";
  std::atomic<int> stop{0};
  plat::ProgramRun run;
  std::thread runner([&] {
    run = plat::RunProgramCaptured("/bin/sh", {"-c", "sleep 60 & echo $! > " + pidFile + "; wait"}, &stop, true);
  });
  std::string pid;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::ifstream(pidFile) >> pid;
    return !pid.empty();
  }));
  stop = SIGTERM;
  runner.join();
  EXPECT_EQ(run.status, 128 + SIGTERM);
  // The shell's own child got the signal as well (it is no longer there, or a zombie of init's on the way out).
  EXPECT_TRUE(suitetest::WaitUntil([&] { return !plat::ProcessRunning(std::stoi(pid)); })) << pid;
}

TEST(Process, DetachedStartRunsAndReportsItsPid) {
  Dumper d;
  const auto r = plat::StartDetached(d.program, {"one"});
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return fs::exists(d.output); }));
  EXPECT_EQ(ReadDump(d.output), std::vector<std::string>{"one"});
  EXPECT_FALSE(plat::StartDetached(d.dir.path() + "/missing", {}).ok());
}

TEST(Process, SingleInstanceLockIsExclusive) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/app.lock";
  {
    plat::SingleInstanceLock first(file);
    EXPECT_TRUE(first.acquired());
    plat::SingleInstanceLock second(file);
    EXPECT_FALSE(second.acquired());
  }
  plat::SingleInstanceLock again(file);
  EXPECT_TRUE(again.acquired());
}

TEST(Process, FindByNameSeesOurselves) {
  const auto pids = plat::FindProcessesByName("platform_tests");
  EXPECT_NE(std::find(pids.begin(), pids.end(), ::getpid()), pids.end());
}

namespace {
std::atomic<int> g_stops{0};
void CountStop(int) { g_stops.fetch_add(1); }

// The handler the signal now has.
void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}
}  // namespace

TEST(Process, StopSignalsReachTheHandlerOnceOnlyWhenAsked) {
  struct sigaction oldInt {}, oldTerm {};
  sigaction(SIGINT, nullptr, &oldInt);
  sigaction(SIGTERM, nullptr, &oldTerm);
  for (const bool onceOnly : {false, true}) {
    g_stops = 0;
    plat::InstallStopHandler(CountStop, onceOnly);
    ASSERT_EQ(HandlerOf(SIGINT), CountStop);
    ASSERT_EQ(HandlerOf(SIGTERM), CountStop);
    std::raise(SIGINT);
    std::raise(SIGTERM);
    EXPECT_EQ(g_stops.load(), 2) << onceOnly;
    // Once only: a second signal would take the default, ending the program.
    EXPECT_EQ(HandlerOf(SIGINT), onceOnly ? SIG_DFL : CountStop) << onceOnly;
    EXPECT_EQ(HandlerOf(SIGTERM), onceOnly ? SIG_DFL : CountStop) << onceOnly;
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}

TEST(Process, StopSignalsAreNamedAndEndAsAShellReportsThem) {
  EXPECT_EQ(plat::StopSignalName(SIGINT), "Ctrl-C");
  EXPECT_EQ(plat::StopSignalName(SIGTERM), "SIGTERM");
  EXPECT_EQ(plat::StopSignalName(SIGHUP), "signal 1");
  EXPECT_EQ(plat::StopSignalExitStatus(SIGINT), 130);
  EXPECT_EQ(plat::StopSignalExitStatus(SIGTERM), 143);
}
