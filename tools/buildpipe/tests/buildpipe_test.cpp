/*
 * Runs the buildpipe program as a child process and checks the records it writes to a pipe, its
 * exit status and its handling of stop signals. A record is a four-byte length, lowest byte first,
 * then that many bytes; length zero ends the stream. A test closes its own copy of the write end
 * right after the start, or its reads would not see the pipe end. RunTool covers a whole run,
 * while the stop test takes records singly through ReadRecord because it must signal in
 * mid-stream.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process.h"
#include "testing/suite_test.h"

namespace {

struct PipeRun {
  std::vector<std::string> records;
  bool ended = false;  // the zero-length record arrived
  int status = -1;
};

bool ReadExact(int fd, void* buf, size_t n);

// One record; false at the end record or the end of the pipe.
bool ReadRecord(int fd, std::string& chunk, bool& ended) {
  unsigned char len[4];
  if (!ReadExact(fd, len, 4)) return false;
  // The bytes 04 00 00 00 give 4, the length of "one\n". The top byte is widened first: as a
  // promoted int, 128 or more shifted by 24 would not fit.
  const uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (uint32_t(len[3]) << 24);
  // Assigned only when a length arrived, so a pipe that just closes leaves the caller's value.
  ended = n == 0;
  chunk.assign(n, '\0');
  return n != 0 && ReadExact(fd, chunk.data(), n);
}

bool ReadExact(int fd, void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    // Zero is the end of the pipe, negative an error; a record cut short therefore counts as none.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Start buildpipe with `args`, the pipe's write end passed as descriptor 3.
PipeRun RunTool(const std::vector<std::string>& args) {
  int p[2];
  EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
  plat::ProcessOptions options;
  options.passFds = {{p[1], 3}};
  const auto child = plat::StartProcess(BUILDPIPE_PATH, args, options);
  ::close(p[1]);
  PipeRun run;
  EXPECT_TRUE(child.ok());
  unsigned char len[4];
  while (ReadExact(p[0], len, 4)) {
    const uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (uint32_t(len[3]) << 24);
    if (n == 0) {
      run.ended = true;
      break;
    }
    std::string chunk(n, '\0');
    if (!ReadExact(p[0], chunk.data(), n)) break;
    run.records.push_back(chunk);
  }
  ::close(p[0]);
  // Waiting comes after draining: a tool blocked on a full pipe could not exit.
  run.status = plat::WaitProcess(child.pid).value_or(-1);
  return run;
}

// A whole command line as one word.
std::vector<std::string> Sh(const std::string& line) { return {"-h", "3", line}; }

}  // namespace

TEST(BuildPipe, StreamsLinesAsRecords) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> records;
    bool ended;
    int status;
  };
  // The 600 zeros arrive as 254 + 254 + 92, the line feed travelling with the last piece. A
  // carriage return goes only before a line feed, so the one inside "b\rc" stays. "a  b" reaches
  // the shell unquoted, becoming two arguments for which printf repeats its format.
  const Case cases[] = {
      {"two lines", Sh("echo one; echo two"), {"one\n", "two\n"}, true, 0},
      {"option in capitals", {"-H", "3", "echo up"}, {"up\n"}, true, 0},
      {"no output, status kept", Sh("exit 3"), {}, true, 3},
      {"long line split at 254", Sh("printf '%0600d\\nnext\\n' 0"),
       {std::string(254, '0'), std::string(254, '0'), std::string(92, '0') + "\n", "next\n"}, true, 0},
      {"last line without line feed", Sh("printf 'a\\nb'"), {"a\n", "b"}, true, 0},
      {"carriage returns folded", Sh("printf 'a\\r\\nb\\rc\\r\\n'"), {"a\n", "b\rc\n"}, true, 0},
      {"standard output only", Sh("echo out; echo err >&2"), {"out\n"}, true, 0},
      {"the shell reads the joined words", {"-h", "3", "X=two;", "echo", "one", "&&", "echo", "$X"},
       {"one\n", "two\n"}, true, 0},
      {"a word with blanks gets no quotes back", {"-h", "3", "printf", "'<%s>'", "a  b"}, {"<a><b>"}, true, 0},
      {"a command that is not there", Sh("no-such-command-here"), {}, true, 127},
      {"too few arguments", {"-h", "3"}, {}, false, 0},
  };
  
  for (const auto& c : cases) {
    const PipeRun run = RunTool(c.args);
    EXPECT_EQ(run.records, c.records) << c.name;
    EXPECT_EQ(run.ended, c.ended) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

TEST(BuildPipe, WithoutAHandleTheOutputIsDroppedAndAGoneReaderIsNoFailure) {
  const auto child = plat::StartProcess(BUILDPIPE_PATH, {"echo dropped; exit 4"});
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(plat::WaitProcess(child.pid), 4);

  // The reader closes its end at once: the tool still runs the command to its end.
  int p[2];
  ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
  ::close(p[0]);
  plat::ProcessOptions options;
  options.passFds = {{p[1], 3}};
  // 5000 lines, about 24 kB, meet a pipe without a reader; status 6 shows the shell still got past
  // seq.
  const auto gone = plat::StartProcess(BUILDPIPE_PATH, Sh("seq 1 5000; exit 6"), options);
  ::close(p[1]);
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(plat::WaitProcess(gone.pid), 6);
}

TEST(BuildPipe, AStopReachesEveryProcessOfTheCommandWhichIsWaitedFor) {
  // The shell runs a second shell that prints its pid and becomes a sleeper:
  // a process below the shell, as a compiler below a build script. Only the
  // tool is signalled, as a starter being stopped signals it.
  struct Case {
    const char* name;
    std::string line;
    int signal;
  };
  // The single quotes leave $$ to the second shell, and exec keeps its pid, so the printed number
  // is the sleeper's. An ignored TERM stays ignored across exec.
  const Case cases[] = {
      {"SIGTERM", "echo started; sh -c 'echo $$; exec sleep 300'; echo after", SIGTERM},
      {"SIGINT", "echo started; sh -c 'echo $$; exec sleep 300'; echo after", SIGINT},
      {"SIGHUP", "echo started; sh -c 'echo $$; exec sleep 300'; echo after", SIGHUP},
      // Killed once the grace is over.
      {"a sleeper that ignores the stop", "echo started; sh -c 'trap \"\" TERM; echo $$; exec sleep 300'", SIGTERM},
  };
  for (const auto& c : cases) {
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    plat::ProcessOptions options;
    options.passFds = {{p[1], 3}};
    const auto tool = plat::StartProcess(BUILDPIPE_PATH, Sh(c.line), options);
    ::close(p[1]);
    ASSERT_TRUE(tool.ok()) << c.name;
    std::vector<std::string> records;
    std::string chunk;
    bool ended = false;
    pid_t sleeper = 0;
    while (sleeper == 0 && ReadRecord(p[0], chunk, ended)) {
      records.push_back(chunk);
      if (records.size() == 2) sleeper = static_cast<pid_t>(std::stol(chunk));
    }
    // Must be fatal: kill with pid 0 would signal the test's own process group.
    ASSERT_GT(sleeper, 0) << c.name;
    // The sleeper has taken the second shell's place once it runs sleep.
    EXPECT_TRUE(suitetest::WaitUntil([&] {
      std::ifstream comm("/proc/" + std::to_string(sleeper) + "/comm");
      std::string name;
      return std::getline(comm, name) && name == "sleep";
    })) << c.name;
    ::kill(tool.pid, c.signal);
    while (ReadRecord(p[0], chunk, ended)) records.push_back(chunk);
    ::close(p[0]);
    const auto status = plat::WaitProcess(tool.pid, std::chrono::seconds(30));
    // Taken before the cleanup below, which would otherwise hide a sleeper the tool left running.
    const bool sleeperLeft = plat::ProcessRunning(sleeper);
    if (!status) plat::StopProcess(tool.pid, std::chrono::milliseconds(0));
    if (sleeperLeft) ::kill(sleeper, SIGKILL);
    EXPECT_TRUE(ended) << c.name << ": the end record comes after the stop";
    EXPECT_EQ(records, (std::vector<std::string>{"started\n", std::to_string(sleeper) + "\n"}))
        << c.name << ": what the command printed before the stop, and nothing after";
    // SIGTERM is 15, so 143; SIGINT gives 130 and SIGHUP 129. An empty status equals none of them,
    // so a timeout fails here too.
    EXPECT_EQ(status, 128 + c.signal) << c.name << ": the shell's status, the signal it ended by";
    EXPECT_FALSE(sleeperLeft) << c.name << ": the process below the shell is ended before the tool ends";
  }
}
