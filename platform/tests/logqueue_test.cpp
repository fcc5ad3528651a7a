// The log's queue: lines made on the log's thread, in the order they were
// queued, none lost when the queue is full, written before a write at once
// and by the crash handler.
#include "platform/logqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/crash.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

std::string Read(const std::string& path) {
  const auto text = plat::ReadWholeFile(path, 64 << 20);
  return text ? *text : std::string();
}

// The thread that made the record's line last, and the line: its head, then
// its one value in decimal.
std::atomic<std::thread::id> g_madeOn{};
void MakeHeadAndValue(std::string& out, const plat::LogRecord& r) {
  g_madeOn.store(std::this_thread::get_id());
  out.append(r.Head());
  out += std::to_string(r.Values()[0].whole);
  out += '\n';
}

// Queues a record of MakeHeadAndValue (or `make`) for `path`.
void QueueRecord(const std::string& path, std::string_view head, long long value,
                 plat::LogRecord::Maker make = &MakeHeadAndValue) {
  plat::LogRecord* r = plat::BeginLogEntry(plat::LogEntryBytes(1, path.size() + head.size()));
  ASSERT_NE(r, nullptr);
  r->make = make;
  r->bound = static_cast<std::uint32_t>(head.size() + 24);
  r->pathSize = static_cast<std::uint16_t>(path.size());
  r->headSize = static_cast<std::uint16_t>(head.size());
  r->textSize = static_cast<std::uint32_t>(path.size() + head.size());
  r->valueCount = 1;
  r->Values()[0].whole = value;
  std::memcpy(r->Texts(), path.data(), path.size());
  std::memcpy(r->Texts() + path.size(), head.data(), head.size());
  plat::QueueLogEntry();
}

}  // namespace

TEST(LogQueue, ARecordsLineIsMadeOnTheLogsThreadAndWrittenWithoutAFlush) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/a.txt";
  QueueRecord(log, "made=", -42);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Read(log) == "made=-42\n"; })) << Read(log);
  EXPECT_NE(g_madeOn.load(), std::this_thread::get_id());
}

// Lines queued and lines written at once (AppendToLogFile) stand in the
// order they were logged, in each file; a text too long for an entry is
// refused and nothing of it queued.
TEST(LogQueue, AWriteAtOnceFollowsTheLinesQueuedBeforeIt) {
  suitetest::TempDir dir;
  const std::string a = dir.path() + "/a.txt";
  const std::string b = dir.path() + "/b.txt";
  for (int round = 0; round < 50; ++round) {
    ASSERT_TRUE(plat::QueueLogText(a, "q" + std::to_string(round) + "\n"));
    QueueRecord(b, "r", round);
    plat::AppendToLogFile(a, "w" + std::to_string(round) + "\n");
  }
  EXPECT_FALSE(plat::QueueLogText(a, std::string(plat::kMostLogEntry, 'x')));
  plat::FlushLogQueue();
  EXPECT_FALSE(plat::LogQueueWaiting());
  std::string expectA, expectB;
  for (int round = 0; round < 50; ++round) {
    expectA += "q" + std::to_string(round) + "\nw" + std::to_string(round) + "\n";
    expectB += "r" + std::to_string(round) + "\n";
  }
  EXPECT_EQ(Read(a), expectA);
  EXPECT_EQ(Read(b), expectB);
}

// Four threads queue far more than the queue holds: every line arrives,
// each thread's in its order (a full queue is written by the thread that
// finds it full, nothing dropped, the queue's room never grown).
TEST(LogQueue, LinesPastTheQueuesRoomAllArriveEachThreadsInItsOrder) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/many.txt";
  constexpr int kThreads = 4;
  constexpr int kLines = 8000;
  const std::string pad(90, 'p');  // 4 x 8000 lines of ~100 bytes: three times the queue
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i)
        EXPECT_TRUE(plat::QueueLogText(log, std::to_string(t) + " " + std::to_string(i) + " " + pad + "\n"));
    });
  for (std::thread& t : threads) t.join();
  plat::FlushLogQueue();
  const std::string text = Read(log);
  std::vector<int> next(kThreads, 0);
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    const int t = std::stoi(line);
    const int i = std::stoi(line.substr(line.find(' ') + 1));
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    ASSERT_EQ(i, next[t]) << "thread " << t;
    EXPECT_TRUE(line.ends_with(pad));
    ++next[t];
    ++lines;
    at = end + 1;
  }
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
}

namespace {
std::atomic<bool> g_stuck{false};
std::thread::id g_crashingThread;
// Holds up the log's thread inside the queue's writer (the crashing thread
// makes the line).
void MakeOrHold(std::string& out, const plat::LogRecord& r) {
  if (std::this_thread::get_id() != g_crashingThread) {
    g_stuck.store(true);
    for (;;) ::pause();
  }
  out.append(r.Head());
  out += "held\n";
}
}  // namespace

// A fatal signal while the log's thread is held inside its writer: the crash
// handler writes every line that waits, in order, before the process ends.
TEST(LogQueueDeathTest, TheCrashHandlerWritesTheLinesThatWait) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/crash_lines.txt";
  EXPECT_EXIT(
      {
        g_crashingThread = std::this_thread::get_id();
        plat::InstallCrashHandler({"T", dir.path() + "/T.RPT", dir.path() + "/crash.txt"});
        QueueRecord(log, "first ", 0, &MakeOrHold);
        while (!g_stuck.load()) std::this_thread::yield();
        for (int i = 1; i <= 3; ++i) plat::QueueLogText(log, "line " + std::to_string(i) + "\n");
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(Read(log), "first held\nline 1\nline 2\nline 3\n");
}
