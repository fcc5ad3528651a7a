/*
 * These tests check the message log, which stamps each message, keeps it in memory with the newest
 * first, appends it to a file for the day and also writes it to the program log. The fixture
 * supplies the clock, so dates and file names are fixed and a test moves time by changing one
 * field. The other tests cover the debug trace, caught by a sink, and report lines, read back
 * through a pipe.
 */
#include "foundation/messagelog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "foundation/debugtrace.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "testing/suite_test.h"

namespace {

class MessageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    // The clock reads the field at each call, so a test that changes it moves the log to another
    // time.
    log.SetClock([this] { return now; });
  }
  suitetest::TempInstallDir dir;
  MessagePublicClass log;
  std::int64_t now = Time_MakeLocal(2024, 11, 13, 10, 0, 5);
};

TEST_F(MessageLogTest, RecordLinesFilesAndProgramLog) {
  log.Add("撤单成功 %s", "IF2412");
  EXPECT_EQ(log.CopyMessages(), std::vector<std::string>{"[2024-11-13 10:00:05]撤单成功 IF2412\n"});
  EXPECT_EQ(log.LastMessage(), "撤单成功 IF2412");
  EXPECT_EQ(dir.read("system/message/message_20241113.txt"),
            "[2024-11-13 10:00:05]撤单成功 IF2412\n");
  const std::string programLog = dir.read("system/error/formula.txt");
  EXPECT_NE(programLog.find(
                " 2024-11-13 10:00:05 <MessagePublicClass::Add>:[MessagePublicClass::Add:28] "
                "撤单成功 IF2412"),
            std::string::npos)
      << programLog;
  EXPECT_EQ(log.GetAttention(), 1);
}

TEST_F(MessageLogTest, NewestFirstAndOneFilePerDay) {
  log.Add("第一 %d", 1);
  // 86400 seconds later the file name changes from 20241113 to 20241114.
  now += 24 * 3600;
  log.Add("%s", "第二");
  const auto list = log.CopyMessages();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], "[2024-11-14 10:00:05]第二\n");
  EXPECT_EQ(list[1], "[2024-11-13 10:00:05]第一 1\n");
  EXPECT_EQ(dir.read("system/message/message_20241113.txt"), list[1]);
  EXPECT_EQ(dir.read("system/message/message_20241114.txt"), list[0]);
  log.Add("%s", "第三");
  // The file grows in time order while the list runs backwards; list[0] is the copy taken before
  // the third message.
  EXPECT_EQ(dir.read("system/message/message_20241114.txt"), list[0] + "[2024-11-14 10:00:05]第三\n");
}

TEST_F(MessageLogTest, AttentionFlag) {
  struct Case {
    const char* message;
    int flagAfter;
  } cases[] = {{"行情连接成功", 0}, {"下单失败", 1}, {"普通消息", 1}, {"资金错误", 1}};
  // All rows go to one log, so each expected flag is the state left by the rows up to it.
  for (const auto& c : cases) {
    log.AddText(c.message);
    EXPECT_EQ(log.GetAttention(), c.flagAfter) << c.message;
  }
  // Taking the flag also clears it, as the next line shows.
  EXPECT_TRUE(log.TakeAttention());
  EXPECT_EQ(log.GetAttention(), 0);
  log.AddText("策略启动");
  EXPECT_FALSE(log.TakeAttention());
}

TEST_F(MessageLogTest, NeverWritesOutsideTheInstallationFolder) {
  // A refused folder leaves the current one in force: absolute, climbing and empty paths all
  // change nothing.
  EXPECT_FALSE(log.SetMessageFolder("/tmp"));
  EXPECT_FALSE(log.SetMessageFolder("../x"));
  EXPECT_FALSE(log.SetMessageFolder("a/../../x"));
  EXPECT_FALSE(log.SetMessageFolder(""));
  EXPECT_EQ(log.MessageFolder(), "system/message/");
  // Backslashes count as separators, and the missing final slash is made good.
  EXPECT_TRUE(log.SetMessageFolder("user\\u1\\msg"));
  log.AddText("x");
  EXPECT_TRUE(dir.exists("user/u1/msg/message_20241113.txt"));
}

TEST_F(MessageLogTest, LongMessagesAndConcurrentWriters) {
  const std::string longText(5000, 'a');
  log.Add("%s", longText.c_str());
  EXPECT_EQ(log.LastMessage(), longText);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) log.Add("t%d-%d", t, i);
    });
  }
  for (auto& w : writers) w.join();
  // One long message plus 4 writers with 50 each gives 201.
  EXPECT_EQ(log.CopyMessages().size(), 201u);
}

TEST(DebugTraceTest, ExecutionTimeAndOutputLines) {
  std::string out;
  Sys_SetDebugTraceSink([&](std::string_view text) { out += text; });
  std::uint32_t tick = 0xFFFFFF00u;  // the tick count wraps during the step
  {
    ExecTimeTrace trace("ReleasePackage", [&] { return tick; });
    // The sum wraps to 978, yet 978 - 0xFFFFFF00 in 32-bit unsigned arithmetic is still 1234.
    tick += 1234;
  }
  EXPECT_EQ(out, "\nReleasePackage 执行时间为：1234ms\n");
  out.clear();
  Debug_OutputLine("");
  EXPECT_EQ(out, "");
  Debug_OutputLine("http://example/help");
  EXPECT_EQ(out, "\nhttp://example/help\n");
  // The sink refers to a local string, so it is removed before that string goes.
  Sys_SetDebugTraceSink(nullptr);
}

TEST(DebugTraceTest, ReportLinesAreCut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The result is the length of the text, 6 for "lost 1", even when there is nowhere to write it.
  EXPECT_EQ(Report_WriteLine("lost %d", 1), 6) << "no report file: nothing written";
  Report_SetFile(fds[1]);
  EXPECT_EQ(Report_WriteLine("line %d\n", 2), 7);
  const std::string ascii(2000, 'x');
  EXPECT_EQ(Report_WriteLine("%s", ascii.c_str()), 1023);
  std::string han = "a";
  for (int i = 0; i < 600; ++i) han += "中";
  // A line holds at most 1023 bytes. After "a", 341 characters of three bytes would need 1024, so
  // 340 remain and the line has 1021 bytes.
  EXPECT_EQ(Report_WriteLine("%s", han.c_str()), 1 + 340 * 3) << "cut before a whole character";
  Report_SetFile(-1);
  // The write end must be closed, or the read loop below would never see the end of the data.
  close(fds[1]);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  EXPECT_EQ(got, "line 2\n" + ascii.substr(0, 1023) + han.substr(0, 1021));
}

}  // namespace
