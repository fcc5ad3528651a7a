// Every program that reads a file named on its command line refuses a path
// that is no regular file: a FIFO without a writer (which would block the
// open for ever) and /dev/zero (which never ends), each named on standard
// error, with the program's exit status for a refused file, at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBad = "{BAD}";

// A run of a program with a time bound: a run that is still going after it
// is stopped and counts as blocked.
struct BoundedRun {
  bool ended = false;
  int status = -1;
  std::string err;
};

BoundedRun RunBounded(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  const std::string errPath = dir + "/stderr.txt", outPath = dir + "/stdout.txt";
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  plat::ProcessOptions options;
  options.stderrFd = err;
  options.stdoutFd = out;
  const plat::SpawnResult started = plat::StartProcess(program, args, options);
  ::close(err);
  ::close(out);
  BoundedRun run;
  if (!started.ok()) return run;
  // Generous for a loaded machine; a refusal takes well under a second.
  const auto status = plat::WaitProcess(started.pid, std::chrono::seconds(30));
  if (status) {
    run.ended = true;
    run.status = *status;
  } else {
    plat::StopProcess(started.pid, std::chrono::seconds(1));
  }
  run.err = plat::ReadWholeFile(errPath).value_or("");
  return run;
}

}  // namespace

TEST(Programs, DataFilesThatAreNoRegularFilesAreRefusedAndNamed) {
  suitetest::TempDir dir;
  const std::string out = dir.path() + "/chart.png";
  const std::vector<std::string> range = {"--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    const char* program;
    std::vector<std::string> args;  // kBad stands for the refused path
    const char* extension;          // the refused path's (backtest and the others tell a script by it)
    int status;                     // the program's exit status for a refused file
  };
  const Case cases[] = {
      {"chart_render", {"--bars", kBad, "--out", out}, "csv", 3},
      {"chart_render", {"--bars", SAMPLE_BARS, "--scheme", kBad, "--out", out}, "ini", 3},
      {"chart_render", {"--bars", SAMPLE_BARS, "--panel", "--ticks", kBad, "--out", out}, "csv", 3},
      {"chart_render", {"--bars", SAMPLE_BARS, "--indicator", kBad, "--out", out}, "so", 3},
      {"formularun", {kBad, SAMPLE_BARS}, "so", 3},
      {"formularun", {SAMPLE_MODULE, kBad}, "csv", 3},
      {"mdtool", {"bars", "--ticks", kBad, "--code", "rb2505", "--period", "60"}, "csv", 3},
      {"backtest", with({"--strategy", kBad}, range), "txt", 5},
      {"backtest", with({"--strategy", kBad}, range), "so", 5},
      {"optimise", with({"--strategy", kBad}, range), "txt", 5},
      {"scriptc", {kBad, "--class", "M", "--out", dir.path()}, "txt", 4},
      // Their failure status covers an unreadable tick file, a refused one included.
      {"tradetool", {"slice", "--strategy", SAMPLE_MODULE, "--code", "rb2505", "--ticks", kBad}, "csv", 1},
      {"quotepub", {kBad}, "csv", 1},
      {"replay", {"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--strategy", kBad, "--cycle", "1f"},
       "so", 5},
  };
  for (const Case& c : cases) {
    for (const char* kind : {"fifo", "zero"}) {
      const std::string bad = dir.path() + "/" + kind + "." + c.extension;
      if (!fs::exists(fs::symlink_status(bad))) {
        if (std::string(kind) == "fifo") {
          ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
        } else {
          fs::create_symlink("/dev/zero", bad);
        }
      }
      std::vector<std::string> args = c.args;
      for (std::string& a : args)
        if (a == kBad) a = bad;
      std::string line = c.program;
      for (const std::string& a : args) line += " " + a;
      SCOPED_TRACE(line);
      const BoundedRun run = RunBounded(suitetest::BuiltSuiteDir() + "/" + c.program, args, dir.path());
      if (!run.ended) {
        // Opened for reading, it waits for a writer: give it one and its end.
        const int writer = ::open(bad.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
      ASSERT_TRUE(run.ended) << "still running after 30 s: " << run.err;
      EXPECT_EQ(run.status, c.status) << run.err;
      EXPECT_NE(run.err.find(bad + ": not a regular file ("), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(out)) << "nothing written";
    }
  }

  // A bar file above 4 GiB (a hole: no room on disk) is refused before a byte is read.
  const std::string big = dir.path() + "/big.csv";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(plat::kMaxDataFileBytes + 1)), 0);
    ::close(fd);
  }
  const BoundedRun run = RunBounded(suitetest::BuiltSuiteDir() + "/formularun", {SAMPLE_MODULE, big}, dir.path());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find(big + ": 4294967297 bytes, more than the 4 GiB a data file may hold"), std::string::npos)
      << run.err;
}
