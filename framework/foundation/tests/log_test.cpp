#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "platform/timezone.h"
#include "testing/suite_test.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST(Log, LinePrefixAndAppend) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system\\error\\formula.txt");
  EXPECT_EQ(File_GetLogFilePath(), "system/error/formula.txt");
  Log_Default("File_Init", "启动 %d\r\n", 7);
  File_WriteLog("system/error/formula.txt", "no line end");
  File_WriteLog("system/error/formula.txt", " continued\r\n");
  const auto lines = Lines(dir.read("system/error/formula.txt"));
  ASSERT_EQ(lines.size(), 2u);
  const std::regex prefix(R"(^\d+ \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} <File_Init>:启动 7$)");
  EXPECT_TRUE(std::regex_match(lines[0], prefix)) << lines[0];
  EXPECT_EQ(lines[1], "no line end continued");
  // An origin of any length, also inside a batch.
  const std::string origin(120, 'o');
  {
    LogBatch batch;
    Log_Default(origin.c_str(), "long");
    Log_Default(nullptr, "none");
  }
  const auto more = Lines(dir.read("system/error/formula.txt"));
  ASSERT_EQ(more.size(), 4u);
  EXPECT_NE(more[2].find(" <" + origin + ">:long"), std::string::npos) << more[2];
  EXPECT_TRUE(more[3].ends_with(" <>:none")) << more[3];
  File_SetLogFilePath("");
}

// A thread that wrote to a log keeps writing where the installation folder
// now is: the line of each folder is in its own file, also inside a batch,
// and the line a caller's buffer gets reads as the line written.
TEST(Log, LinesFollowTheInstallationFolderWhenItMoves) {
  const char* path = "system/error/moved.txt";
  std::string first;
  std::string second;
  {
    suitetest::TempInstallDir a;
    Log_Write(path, "Who", "one");
    first = a.read(path);
    {
      suitetest::TempInstallDir b;
      Log_Write(path, "Who", "two");
      {
        LogBatch batch;
        Log_Write(path, "Who", "three");
      }
      second = b.read(path);
    }
    Log_Write(path, "Who", "four");
    first = a.read(path);
  }
  const std::regex line(R"(^\d+ \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} <Who>:)");
  const auto inFirst = Lines(first);
  const auto inSecond = Lines(second);
  ASSERT_EQ(inFirst.size(), 2u) << first;
  ASSERT_EQ(inSecond.size(), 2u) << second;
  EXPECT_TRUE(inFirst[0].ends_with(">:one") && inFirst[1].ends_with(">:four")) << first;
  EXPECT_TRUE(inSecond[0].ends_with(">:two") && inSecond[1].ends_with(">:three")) << second;
  EXPECT_TRUE(std::regex_search(inSecond[1], line)) << inSecond[1];

  std::string buffer = "kept\n";
  Log_AppendLine(buffer, "Who", "n=%d %.2f", 5, 0.05);
  ASSERT_TRUE(buffer.starts_with("kept\n")) << buffer;
  const std::string appended = buffer.substr(5);
  EXPECT_TRUE(std::regex_match(appended, std::regex(std::to_string(::syscall(SYS_gettid)) +
                                                    R"( \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} <Who>:n=5 0\.05\n)")))
      << appended;
}

// Each line names the thread that wrote it and the second it was written in,
// also after the second has moved on.
TEST(Log, EachLineCarriesItsThreadAndTheSecondItWasWritten) {
  suitetest::TempInstallDir dir;
  const auto write = [](const char* text) {
    const TimeValue before = Time_GetNow();
    Log_Write("system/error/t.txt", "Who", "%s\n", text);
    const TimeValue after = Time_GetNow();
    return std::pair{Time_TimeToString(before, 0), Time_TimeToString(after, 0)};
  };
  const auto first = write("main");
  int otherId = 0;
  std::thread other([&] {
    otherId = static_cast<int>(::syscall(SYS_gettid));
    write("other");
  });
  other.join();
  // Wait for the next second, then write again on the main thread.
  const TimeValue seen = Time_GetNow();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Time_GetNow() > seen; }));
  const auto later = write("later");

  const auto lines = Lines(dir.read("system/error/t.txt"));
  ASSERT_EQ(lines.size(), 3u);
  const std::string self = std::to_string(::getpid()) + " ";  // the main thread's id is the process id
  EXPECT_EQ(lines[0].rfind(self, 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(std::to_string(otherId) + " ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(self, 0), 0u) << lines[2];
  const auto timeOf = [](const std::string& line) { return line.substr(line.find(' ') + 1, 19); };
  for (const auto& [line, range] : {std::pair{lines[0], first}, std::pair{lines[2], later}})
    EXPECT_TRUE(timeOf(line) == range.first || timeOf(line) == range.second) << line;
  EXPECT_NE(timeOf(lines[0]), timeOf(lines[2]));
}

// The process start puts the lines on exchange (Beijing) time at once: a line
// the thread wrote in the same second before, under another zone, does not
// leave its time text to the lines after the start.
TEST(Log, TheStartsLinesCarryExchangeTimeFromTheFirstOn) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  plat::SetProcessTimeZone("UTC");
  // A fresh second, so that everything below falls into it.
  const TimeValue seen = Time_GetNow();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Time_GetNow() > seen; }));
  const TimeValue from = Time_GetNow();
  Log_Default("before", "under UTC");
  const std::string zone = Sys_InitProcess();
  Log_Default("after", "under the exchange's zone");
  const TimeValue to = Time_GetNow();
  EXPECT_EQ(zone, "Asia/Shanghai");
  // Beijing's clock text of a second, made without the process's zone.
  const auto beijing = [](TimeValue t) {
    const std::time_t shifted = static_cast<std::time_t>(t + 8 * 3600);
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    return std::string(text);
  };
  const auto lines = Lines(dir.read("system/error/formula.txt"));
  bool started = false;
  for (const std::string& line : lines) {
    if (line.find("<before>:") != std::string::npos) {
      started = true;
      continue;
    }
    if (!started) continue;
    const std::string time = line.substr(line.find(' ') + 1, 19);
    EXPECT_TRUE(time == beijing(from) || time == beijing(to)) << line << " (Beijing " << beijing(from) << ")";
  }
  EXPECT_TRUE(started);
  EXPECT_NE(lines.back().find("<after>:under the exchange's zone"), std::string::npos) << lines.back();
}

// A log folder that cannot be made (a file stands in its place, which stops
// root too) is said once on standard error; the lines are not kept anywhere else.
TEST(Log, AnUnwritableLogIsReportedOnce) {
  suitetest::TempInstallDir dir;
  std::filesystem::remove_all(dir / "system/error");
  dir.write("system/error", "a file, not a folder");
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) File_WriteLog("system/error/formula.txt", "line\r\n");
  File_CreateDirectories(dir / "system/error/sub");
  File_CreateDirectories(dir / "system/error/sub/");
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string program = program_invocation_short_name;
  EXPECT_EQ(Lines(err), (std::vector<std::string>{
                            program + ": cannot write " + (dir / "system/error/formula.txt") + ": " +
                                std::strerror(ENOTDIR),
                            program + ": cannot write " + (dir / "system/error/sub/") + ": " + std::strerror(ENOTDIR)}))
      << err;
  EXPECT_EQ(dir.read("system/error"), "a file, not a folder");
}

// A program that sets its log's path part-way through its start asks for the
// lines before it on standard error: every way a default-log line is made goes
// there, and nothing once the path is set (nor while the switch is off).
TEST(Log, LinesBeforeTheDefaultLogHasAPathGoToStandardErrorWhenAsked) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("");
  auto writeEach = [] {
    Log_Default("Early", "plain %d", 1);
    Log_DefaultText("Early", "text");
    Log_DefaultCompiled<"compiled %d">("Early", 3);
    {
      LogBatch batch;
      Log_Default("Early", "batched %d", 4);
    }
    Log_Flush();
  };
  testing::internal::CaptureStderr();
  writeEach();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Log_SetUnsetDefaultToStderr(true);
  testing::internal::CaptureStderr();
  writeEach();
  const auto early = Lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(early.size(), 4u);
  const char* const ends[] = {" <Early>:plain 1", " <Early>:text", " <Early>:compiled 3", " <Early>:batched 4"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(early[i].ends_with(ends[i])) << early[i];
  File_SetLogFilePath("system/error/trainning.txt");
  testing::internal::CaptureStderr();
  writeEach();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Lines(dir.read("system/error/trainning.txt")).size(), 4u);
  Log_SetUnsetDefaultToStderr(false);
  File_SetLogFilePath("");
}

TEST(Log, NullOrEmptyArgumentsWriteNothing) {
  suitetest::TempInstallDir dir;
  File_WriteLog(nullptr, "x");
  File_WriteLog("system/error/a.txt", nullptr);
  File_WriteLog("", "x");
  EXPECT_FALSE(dir.exists("system/error/a.txt"));
  // A missing folder is created for the log.
  File_WriteLog("log_files/new/b.txt", "x");
  EXPECT_EQ(dir.read("log_files/new/b.txt"), "x");
}

TEST(Log, EightThreadsNeverInterleaveWithinALine) {
  suitetest::TempInstallDir dir;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 1000; ++i) {
        Log_Write("system/error/eval.txt", "worker", "thread=%d line=%d %s\n", t, i,
                  std::string(100, static_cast<char>('a' + t)).c_str());
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = Lines(dir.read("system/error/eval.txt"));
  ASSERT_EQ(lines.size(), 8000u);
  const std::regex shape(R"(^\d+ \S+ \S+ <worker>:thread=(\d) line=\d+ ([a-h])\2{99}$)");
  std::vector<int> perThread(8);
  for (const auto& l : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, shape)) << l;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(m[2].str()[0], 'a' + t);
    ++perThread[static_cast<size_t>(t)];
  }
  for (int n : perThread) EXPECT_EQ(n, 1000);
}

// Inside a batch a thread's lines wait for one write: at Log_FlushBatch, at
// the end of the outermost batch, or before a line for another file. Other
// threads write at once.
TEST(Log, ABatchGathersTheThreadsLinesUntilItIsFlushedOrEnds) {
  suitetest::TempInstallDir dir;
  const char* a = "system/error/a.txt";
  const char* b = "system/error/b.txt";
  {
    LogBatch outer;
    Log_Write(a, "Order", "one\r\n");
    {
      LogBatch inner;
      File_WriteLog(a, "two\n");
    }
    EXPECT_FALSE(dir.exists(a));  // the inner batch's end writes nothing
    std::thread other([a] { File_WriteLog(a, "other\n"); });
    other.join();
    EXPECT_EQ(dir.read(a), "other\n");
    Log_FlushBatch();
    EXPECT_EQ(Lines(dir.read(a)).size(), 3u);
    File_WriteLog(a, "three\n");
    File_WriteLog(b, "elsewhere\n");  // writes "three" first
    EXPECT_EQ(Lines(dir.read(a)).back(), "three");
    EXPECT_FALSE(dir.exists(b));
    File_WriteLog(a, "four\n");
  }
  const auto lines = Lines(dir.read(a));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "other");
  EXPECT_TRUE(lines[1].ends_with("<Order>:one")) << lines[1];
  EXPECT_EQ(lines[2], "two");
  EXPECT_EQ(lines[3], "three");
  EXPECT_EQ(lines[4], "four");
  EXPECT_EQ(dir.read(b), "elsewhere\n");
  // Outside a batch every line is written at once again.
  File_WriteLog(b, "now\n");
  EXPECT_EQ(dir.read(b), "elsewhere\nnow\n");
}

// A default-log line gathered in a batch reads as one written at once.
TEST(Log, ADefaultLogLineReadsTheSameInABatch) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  const std::string longText(700, 'x');
  auto writeAll = [&] {
    Log_Default("O", "启动 %d\r\n", 7);
    Log_Default("O", "a\r\nb %s", "c");
    Log_Default("O", "ends in \r");
    Log_Default("O", "%s", "");
    Log_Default("O", "%s|", longText.c_str());
    Log_Default("O", "%.2f %s\n", 3500.456, "vol");
    Log_Default("O", "%d of %g\r", 3, 0.5);  // %g goes to the C library
  };
  const std::vector<std::string> expected = {
      "启动 7", "a", "b c", "ends in ", "", longText + "|", "3500.46 vol", "3 of 0.5",
  };
  // Only the message after "<O>:" is compared (the time may move on).
  auto messages = [](const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : Lines(text)) {
      const size_t at = line.find("<O>:");
      out.push_back(at == std::string::npos ? line : line.substr(at + 4));
    }
    return out;
  };
  writeAll();
  EXPECT_EQ(messages(dir.read("system/error/formula.txt")), expected);
  const std::string atOnce = dir.read("system/error/formula.txt");
  {
    LogBatch batch;
    writeAll();
    EXPECT_EQ(dir.read("system/error/formula.txt"), atOnce);  // nothing written yet
  }
  const std::string both = dir.read("system/error/formula.txt");
  ASSERT_TRUE(both.starts_with(atOnce));
  EXPECT_EQ(messages(both.substr(atOnce.size())), expected);
  // A new default log takes the next line, batched or not.
  File_SetLogFilePath("system/error/other.txt");
  {
    LogBatch batch;
    Log_Default("O", "moved");
  }
  EXPECT_EQ(messages(dir.read("system/error/other.txt")), std::vector<std::string>{"moved"});
  File_SetLogFilePath("");
  {
    LogBatch batch;
    Log_Default("O", "nowhere");
  }
  File_SetLogFilePath("");
}

// A line whose format the compiler read is the line Log_Default and
// Log_AppendLine make of the same format and values, byte for byte, in a
// batch and outside one: line ends converted, added where missing, texts
// past the inline room, no default log.
TEST(Log, ACompiledLineReadsAsTheLineOfItsFormat) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  const std::string longText(700, 'x');
  const std::string code = "rb2410";
  const std::string crlf = "a\r\nb";
  auto writePairs = [&] {
    Log_Default("Trade_TradeOrder", "策略发单 strCode=%s price=%.2f vol=%d", code.c_str(), 3500.455, 3);
    Log_DefaultCompiled<"策略发单 strCode=%s price=%.2f vol=%d">("Trade_TradeOrder", code, 3500.455, 3);
    Log_Default("O", "启动 %d\r\n", -7);
    Log_DefaultCompiled<"启动 %d\r\n">("O", -7);
    Log_Default("O", "%s|%s", crlf.c_str(), "c");
    Log_DefaultCompiled<"%s|%s">("O", crlf, "c");
    Log_Default("O", "%s|%.2f sell=%2f", longText.c_str(), -0.0, 2.675);
    Log_DefaultCompiled<"%s|%.2f sell=%2f">("O", longText, -0.0, 2.675);
    Log_Default("O", "ends\n");
    Log_DefaultCompiled<"ends\n">("O");
    Log_Default(nullptr, "%5d|%x", 42, 255u);
    Log_DefaultCompiled<"%5d|%x">(nullptr, 42, 255u);
  };
  // Each pair's two lines: the same thread and the same text from the
  // origin on (the clock may move on between them); the piece after a
  // "\r\n" has no start of its own.
  auto expectPairs = [](const std::string& text) {
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 14u);
    const std::vector<std::pair<size_t, size_t>> pairs = {{0, 1}, {2, 3}, {4, 6}, {5, 7}, {8, 9}, {10, 11}, {12, 13}};
    for (const auto& [a, b] : pairs) {
      const size_t at = lines[a].find(" <");
      if (a == 5) {
        EXPECT_EQ(lines[a], "b|c");
        EXPECT_EQ(lines[b], lines[a]);
        continue;
      }
      ASSERT_NE(at, std::string::npos) << lines[a];
      const size_t atB = lines[b].find(" <");
      ASSERT_NE(atB, std::string::npos) << lines[b];
      EXPECT_EQ(lines[b].substr(atB), lines[a].substr(at)) << a;
      EXPECT_EQ(lines[b].substr(0, lines[b].find(' ')), lines[a].substr(0, lines[a].find(' ')));
    }
    EXPECT_TRUE(lines[0].ends_with(" <Trade_TradeOrder>:策略发单 strCode=rb2410 price=3500.45 vol=3")) << lines[0];
  };
  writePairs();
  const std::string atOnce = dir.read("system/error/formula.txt");
  expectPairs(atOnce);
  {
    LogBatch batch;
    writePairs();
  }
  const std::string both = dir.read("system/error/formula.txt");
  ASSERT_TRUE(both.starts_with(atOnce));
  expectPairs(both.substr(atOnce.size()));
  std::string general;
  std::string compiled;
  Log_AppendLine(general, "O", "orderRef=%d %s", 7, "x");
  Log_AppendLineCompiled<"orderRef=%d %s">(compiled, "O", 7, "x");
  Log_AppendLine(general, "O", "当前  orderRef=");
  Log_AppendLineCompiled<"当前  orderRef=">(compiled, "O");
  EXPECT_EQ(Lines(compiled).size(), 2u);
  EXPECT_EQ(compiled.substr(compiled.find(" <")), general.substr(general.find(" <")));
  // No default log: the line goes nowhere, batched or not.
  File_SetLogFilePath("");
  {
    LogBatch batch;
    Log_DefaultCompiled<"nowhere %d">("O", 1);
  }
  Log_DefaultCompiled<"nowhere %d">("O", 2);
  EXPECT_EQ(dir.read("system/error/formula.txt"), both);
}

// A compiled line is queued as a record (its values, its texts, its start)
// and made on the log's thread: a table of formats and values, each line
// the text the C library makes of them after the thread's id, the time and
// the origin; the lines in the order they were logged, a text too long for
// the queue among them, written without a flush.
TEST(Log, AQueuedLineIsTheLineOfItsFormatAndValues) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  const std::string code = "rb2410";
  const std::string longText(700, 'x');
  const std::string tooLong(70000, 'y');
  const std::string policy = "双均线策略_rb";
  const auto printf = [](const char* format, auto... values) {
    char text[1024];
    std::snprintf(text, sizeof text, format, values...);
    return std::string(text);
  };
  struct Row {
    std::function<void()> log;
    std::string expected;  // after "<tid> T <"
  };
  const std::vector<Row> rows = {
      {[&] {
         Log_DefaultCompiled<"Trade_TradeOrder策略发单 strCode=%s direction=%s price=%.2f vol=%d policyId=%d">(
             "Trade_TradeOrder", code, "买入开仓", 3500.455, 3, 7);
       },
       "Trade_TradeOrder>:Trade_TradeOrder策略发单 strCode=rb2410 direction=买入开仓 price=" +
           printf("%.2f", 3500.455) + " vol=3 policyId=7\n"},
      {[&] {
         Log_DefaultCompiled<">>>>>>>>实时行情 策略发单strCode=%s direction=%s price=%.2f 策略手数vol=%d policyId=%d  "
                             "close=%.2f sell=%2f buy=%.2f strPolicyId=%s 真实手数=%d">(
             "Trade_TradeOrder", code, "卖出平仓", 3499.0, 2, -1, 3500.125, 3501.0, -0.004, policy, 1);
       },
       "Trade_TradeOrder>:" +
           printf(">>>>>>>>实时行情 策略发单strCode=%s direction=%s price=%.2f 策略手数vol=%d policyId=%d  "
                  "close=%.2f sell=%2f buy=%.2f strPolicyId=%s 真实手数=%d",
                  "rb2410", "卖出平仓", 3499.0, 2, -1, 3500.125, 3501.0, -0.004, policy.c_str(), 1) +
           "\n"},
      {[&] { Log_DefaultCompiled<"当前  orderRef=%d">("CPolicyTradeClass::TradeVarToCommand", 1767000123); },
       "CPolicyTradeClass::TradeVarToCommand>:当前  orderRef=1767000123\n"},
      {[&] { Log_DefaultCompiled<"%s|%d">("O", longText, -5); }, "O>:" + longText + "|-5\n"},
      {[&] { Log_DefaultCompiled<"%s|">("O", tooLong); }, "O>:" + tooLong + "|\n"},
      {[&] { Log_DefaultCompiled<"%5d|%x|%u|%c">(nullptr, 42, 255u, 4000000000u, 'z'); }, ">:   42|ff|4000000000|z\n"},
      {[&] { Log_DefaultCompiled<"%s">("O", std::string("a\r\nb")); }, "O>:a\nb\n"},
      {[&] { Log_DefaultCompiled<"ends\n">("O"); }, "O>:ends\n"},
      {[&] { Log_DefaultCompiled<"%s%s">("O", std::string(), ""); }, "O>:\n"},
  };
  for (const Row& row : rows) row.log();
  const std::string id = std::to_string(Log_ThreadId());
  std::string expected;
  for (const Row& row : rows) {
    std::string line = id + " T <" + row.expected;
    // A line end inside the message has no start of its own after it.
    expected += line;
  }
  static const std::regex kTime(R"((\d+) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d <)");
  const auto timeless = [&] {
    const auto text = File_ReadWholeFile(dir / "system/error/formula.txt", 16 << 20);
    return std::regex_replace(text ? *text : std::string(), kTime, "$1 T <");
  };
  // The log's thread writes them on its own.
  EXPECT_TRUE(suitetest::WaitUntil([&] { return timeless() == expected; })) << timeless();
  File_SetLogFilePath("");
}

// A carriage return from any part of a compiled line (its origin, a text
// of any size, a character, its literal pieces) before a line feed from any
// other part is written as Log_Default writes it in a batch: "\r\n" as
// "\n", a lone '\r' kept.
TEST(Log, ACompiledLineEndsItsLinesAsTheLineOfItsFormatInABatch) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  struct Case {
    std::string origin;
    std::string text;
  };
  std::vector<Case> cases = {{"O\r\n", "x"}, {"O\r", "y"}, {"O", "tail\r"}, {"O", "a\r\nb"}, {"O", "x\ry"}, {"O", ""}};
  for (size_t n : {1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 40u}) {
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string text(n, 't');
      text[at] = '\r';
      cases.push_back({"Origin of some length", text});
    }
  }
  const auto write = [&](bool compiled) {
    LogBatch batch;
    for (const Case& c : cases) {
      const char* origin = c.origin.c_str();
      if (compiled) {
        Log_DefaultCompiled<"%s\n|%d">(origin, c.text, 5);
        Log_DefaultCompiled<"%s">(origin, c.text);
        Log_DefaultCompiled<"%c\n%s">(origin, '\r', c.text);
        Log_DefaultCompiled<"\r%d">(origin, 1);
      } else {
        Log_Default(origin, "%s\n|%d", c.text.c_str(), 5);
        Log_Default(origin, "%s", c.text.c_str());
        Log_Default(origin, "%c\n%s", '\r', c.text.c_str());
        Log_Default(origin, "\r%d", 1);
      }
    }
  };
  // The file's text from `from` on, each line's time left out (the clock
  // may move on between the two runs).
  const auto timeless = [&](size_t from) {
    static const std::regex kTime(R"((\d+) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d <)");
    return std::regex_replace(dir.read("system/error/formula.txt").substr(from), kTime, "$1 <");
  };
  write(false);
  const std::string general = timeless(0);
  const size_t size = dir.read("system/error/formula.txt").size();
  write(true);
  const std::string compiled = timeless(size);
  EXPECT_EQ(compiled, general);
  const std::string id = std::to_string(Log_ThreadId());
  EXPECT_NE(compiled.find(id + " <O\n>:x\n|5\n"), std::string::npos);
  EXPECT_NE(compiled.find(id + " <O>:tail\n"), std::string::npos);
  EXPECT_NE(compiled.find(id + " <O>:a\nb\n|5\n"), std::string::npos);
  EXPECT_NE(compiled.find(id + " <O>:x\ry\n"), std::string::npos);
  // '\r' and the literal's "\n" as one line end; a lone '\r' kept.
  EXPECT_NE(compiled.find(id + " <O>:\n" + id + " <O>:\r1\n"), std::string::npos);
  File_SetLogFilePath("");
}

// A batch's lines can be taken out and written by another thread, with one
// write whatever batch that thread has; the batch goes on gathering.
TEST(Log, ABatchsLinesTakenOutAreWrittenWhereverTheyAreHandedOn) {
  suitetest::TempInstallDir dir;
  const char* a = "system/error/a.txt";
  EXPECT_TRUE(Log_TakeBatch().text.empty());  // no batch
  LogLines taken;
  {
    LogBatch batch;
    EXPECT_TRUE(Log_TakeBatch().text.empty());  // nothing gathered yet
    File_WriteLog(a, "one\r\n");
    File_WriteLog(a, "two\n");
    taken = Log_TakeBatch();
    EXPECT_EQ(taken.path, a);
    EXPECT_EQ(taken.text, "one\ntwo\n");
    File_WriteLog(a, "three\n");
    std::thread sender([&taken] {
      LogBatch its;
      File_WriteLog("system/error/a.txt", "its own\n");
      Log_WriteNow(taken.path, taken.text);
    });
    sender.join();
    EXPECT_EQ(dir.read(a), "one\ntwo\nits own\n");
  }
  EXPECT_EQ(dir.read(a), "one\ntwo\nits own\nthree\n");
  Log_WriteNow("", "nowhere\n");
  Log_WriteNow(a, "");
  EXPECT_EQ(dir.read(a), "one\ntwo\nits own\nthree\n");
}

// Taken into a record the caller hands back order after order: the record
// gets the lines and their file, the batch goes on gathering in the room the
// record brought, emptied; nothing to take leaves the record as it is.
TEST(Log, ABatchsLinesTakenIntoARecordSwapRoomWithIt) {
  suitetest::TempInstallDir dir;
  const char* a = "system/error/a.txt";
  LogLines record;
  record.path = "kept";
  record.text = "kept\n";
  EXPECT_FALSE(Log_TakeBatchInto(record));  // no batch
  {
    LogBatch batch;
    EXPECT_FALSE(Log_TakeBatchInto(record));  // nothing gathered yet
    EXPECT_EQ(record.path, "kept");
    EXPECT_EQ(record.text, "kept\n");
    record.text.assign(300, 'x');  // room of its own, which the batch takes
    const char* room = record.text.data();
    File_WriteLog(a, "one\r\n");
    ASSERT_TRUE(Log_TakeBatchInto(record));
    EXPECT_EQ(record.path, a);
    EXPECT_EQ(record.text, "one\n");
    File_WriteLog(a, "two\n");
    LogLines next;
    ASSERT_TRUE(Log_TakeBatchInto(next));
    EXPECT_EQ(next.text, "two\n");  // the record's old text did not come back
    EXPECT_EQ(next.text.data(), room);
    EXPECT_EQ(dir.read(a), "");
  }
  EXPECT_EQ(dir.read(a), "");  // taken lines are the taker's to write
}

// The thread's copy of the default log's path follows every change.
TEST(Log, TheThreadsDefaultLogPathFollowsEveryChange) {
  const std::string before = File_GetLogFilePath();
  for (const char* path : {"system/error/formula.txt", "system\\error\\other.txt", "", "a/b.txt", "a/b.txt"}) {
    File_SetLogFilePath(path);
    EXPECT_EQ(File_ThreadLogFilePath(), File_GetLogFilePath()) << path;
    std::string seen;
    std::thread other([&seen] { seen = File_ThreadLogFilePath(); });
    other.join();
    EXPECT_EQ(seen, File_GetLogFilePath()) << path;
  }
  File_SetLogFilePath(before);
}

// A barrier stands for lines another thread writes for this one: the thread
// passes it before it next writes lines of its own, once, in the batch that
// set it or after it; none is set outside a batch.
TEST(Log, ABatchPassesItsBarrierBeforeItsNextWriteOnly) {
  suitetest::TempInstallDir dir;
  const char* a = "system/error/a.txt";
  const char* b = "system/error/b.txt";
  int passed = 0;
  auto handedOn = [&] {
    ++passed;
    Log_WriteNow(a, "handed on\n");
  };
  EXPECT_FALSE(Log_InBatch());
  Log_SetBatchBarrier(handedOn);
  Log_PassBatchBarrier();
  EXPECT_EQ(passed, 0);
  {
    LogBatch batch;
    EXPECT_TRUE(Log_InBatch());
    Log_SetBatchBarrier(handedOn);
    Log_FlushBatch();  // nothing gathered: nothing to wait for
    EXPECT_EQ(passed, 0);
    File_WriteLog(a, "mine\n");
    EXPECT_EQ(passed, 0);
    Log_FlushBatch();
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(dir.read(a), "handed on\nmine\n");
    File_WriteLog(a, "more\n");
    Log_FlushBatch();  // passed once only
    EXPECT_EQ(passed, 1);
    // A line for another file writes the gathered ones: the barrier first.
    Log_SetBatchBarrier(handedOn);
    File_WriteLog(a, "before\n");
    File_WriteLog(b, "elsewhere\n");
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(dir.read(a), "handed on\nmine\nmore\nhanded on\nbefore\n");
    // The newest barrier replaces the last; passing it by hand runs it once.
    int replaced = 0;
    Log_SetBatchBarrier([&] { ++replaced; });
    Log_SetBatchBarrier(handedOn);
    Log_PassBatchBarrier();
    Log_PassBatchBarrier();
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(passed, 3);
  }
  {
    LogBatch batch;
    Log_SetBatchBarrier(handedOn);
  }  // ends with nothing to write: kept for the next write
  EXPECT_EQ(passed, 3);
  {
    LogBatch batch;
    File_WriteLog(a, "later\n");
  }
  EXPECT_EQ(passed, 4);
  {
    LogBatch batch;
    Log_SetBatchBarrier(handedOn);
  }
  File_WriteLog(a, "at once\n");  // outside a batch, written at once: after it
  EXPECT_EQ(passed, 5);
  {
    LogBatch outer;
    {
      LogBatch inner;
      Log_SetBatchBarrier(handedOn);
      File_WriteLog(a, "last\n");
    }
    EXPECT_EQ(passed, 5);  // the inner end writes nothing
  }
  EXPECT_EQ(passed, 6);
  EXPECT_FALSE(Log_InBatch());
  EXPECT_TRUE(dir.read(a).ends_with("handed on\nlater\nhanded on\nat once\nhanded on\nlast\n")) << dir.read(a);
}

// A formula module's text for the default log is queued for the log's
// thread as it stands, in its place among the thread's lines (after what
// its batch gathered before it), in a batch or not; other files are left
// to the module.
TEST(Log, AModulesTextForTheDefaultLogTakesItsPlaceAmongTheThreadsLines) {
  suitetest::TempInstallDir dir;
  const std::string log = dir / "system/error/formula.txt";
  const std::string text = "策略内部成功发单  count=1\r\n";
  EXPECT_FALSE(Log_AppendModuleText(log.c_str(), text.data(), text.size()));  // no default log
  File_SetLogFilePath("system/error/formula.txt");
  EXPECT_TRUE(Log_AppendModuleText(log.c_str(), text.data(), text.size()));
  {
    LogBatch batch;
    Log_Default("Order", "before it");
    EXPECT_TRUE(Log_AppendModuleText(log.c_str(), text.data(), text.size()));
    Log_Default("Order", "after it");
    EXPECT_TRUE(Log_AppendModuleText(log.c_str(), text.data(), text.size()));
    const std::string other = dir / "system/error/other.txt";
    EXPECT_FALSE(Log_AppendModuleText(other.c_str(), text.data(), text.size()));
    const std::string outside = dir.path() + "2/system/error/formula.txt";  // another folder's file
    EXPECT_FALSE(Log_AppendModuleText(outside.c_str(), text.data(), text.size()));
    // Names that begin as the file's does, or that it begins with.
    for (const std::string& near : {log + ".bak", log.substr(0, log.size() - 1), std::string()})
      EXPECT_FALSE(Log_AppendModuleText(near.c_str(), text.data(), text.size())) << near;
    Log_Default("Order", "last");
  }
  const std::string written = dir.read("system/error/formula.txt");
  const auto lines = Lines(written);
  ASSERT_EQ(lines.size(), 6u) << written;
  EXPECT_EQ(lines[0], "策略内部成功发单  count=1\r");  // its bytes as the module wrote them
  EXPECT_TRUE(lines[1].ends_with("<Order>:before it")) << lines[1];
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_TRUE(lines[3].ends_with("<Order>:after it")) << lines[3];
  EXPECT_EQ(lines[4], lines[0]);
  EXPECT_TRUE(lines[5].ends_with("<Order>:last")) << lines[5];
  EXPECT_FALSE(dir.exists("system/error/other.txt"));
  File_SetLogFilePath("");
}

// A module's order line handed as its fields is queued in its place among
// the thread's lines and made on the log's thread as the module would make
// it (printf's rules, its "\r\n" kept, no line start); other files are left
// to the module.
TEST(Log, AModulesOrderLineIsMadeFromItsFieldsInItsPlace) {
  suitetest::TempInstallDir dir;
  const std::string log = dir / "system/error/formula.txt";
  EXPECT_FALSE(Log_AppendModuleOrderLine(log.c_str(), "策略", 1, 1, 1, 1, 1, 0));  // no default log
  File_SetLogFilePath("system/error/formula.txt");
  struct Case {
    const char* word;
    int count;
    double fill, asked;
    int direction, buyNum;
    double addPrice;
  };
  const Case cases[] = {
      {"策略", 2, 3501.5, 3500, 1, 3, 0.5},
      {"策略", -1, 0.125, -2.675, 4, 0, -0.005},  // halves rounded as printf rounds them
      {"", 7, 1e12, 1.0 / 3, 2, 12345678, 99.995},
  };
  {
    LogBatch batch;
    Log_Default("Order", "before it");
    for (const Case& c : cases)
      EXPECT_TRUE(Log_AppendModuleOrderLine(log.c_str(), c.word, c.count, c.fill, c.asked, c.direction, c.buyNum,
                                            c.addPrice));
    const std::string other = dir / "system/error/other.txt";
    EXPECT_FALSE(Log_AppendModuleOrderLine(other.c_str(), "策略", 1, 1, 1, 1, 1, 0));
    EXPECT_FALSE(Log_AppendModuleOrderLine(nullptr, "策略", 1, 1, 1, 1, 1, 0));
    Log_Default("Order", "after it");
  }
  std::string expected;
  for (const Case& c : cases) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s内部成功发单  count=%d,price=%.2f  外部实际价格=%.2f 方向=%d 参数nBuyNum=%d 参数dAddPrice=%.2f\r\n",
                  c.word, c.count, c.fill, c.asked, c.direction, c.buyNum, c.addPrice);
    expected += line;
  }
  EXPECT_EQ(expected.substr(0, 123),
            "策略内部成功发单  count=2,price=3501.50  外部实际价格=3500.00 方向=1 参数nBuyNum=3 参数dAddPrice=0.50\r\n");
  const std::string written = dir.read("system/error/formula.txt");
  const std::size_t before = written.find("<Order>:before it\n");
  ASSERT_NE(before, std::string::npos) << written;
  const std::size_t from = before + std::string("<Order>:before it\n").size();
  EXPECT_EQ(written.substr(from, expected.size()), expected) << written;
  EXPECT_NE(written.find("<Order>:after it\n", from + expected.size()), std::string::npos) << written;
  EXPECT_FALSE(dir.exists("system/error/other.txt"));
  File_SetLogFilePath("");
}

TEST(Log, DefaultLogRotatesOnlyPastFiveMiB) {
  suitetest::TempInstallDir dir;
  const std::string log = "system/error/formula.txt";
  struct Case { size_t size; bool rotated; };
  for (const Case c : {Case{5242880, false}, Case{5242881, true}}) {
    dir.write(log + ".bak", "old backup");
    dir.write(log, std::string(c.size, 'x'));
    File_ResetDebugLog(log.c_str());
    if (c.rotated) {
      EXPECT_EQ(dir.read(log), "");
      EXPECT_EQ(dir.read(log + ".bak").size(), c.size);
    } else {
      EXPECT_EQ(dir.read(log).size(), c.size);
      EXPECT_EQ(dir.read(log + ".bak"), "old backup");
    }
  }
  // A missing default log is created empty.
  std::filesystem::remove(dir / log);
  File_ResetDebugLog(log.c_str());
  EXPECT_TRUE(dir.exists(log));
}

TEST(Log, OtherFilesKeepOneBackupPerRun) {
  suitetest::TempInstallDir dir;
  File_ResetDebugLog("system\\error\\eval.txt");
  EXPECT_TRUE(dir.exists("system/error/eval.txt"));
  EXPECT_FALSE(dir.exists("system/error/eval.txt.bak"));
  dir.write("system/error/eval.txt", "run one");
  File_ResetDebugLog("system/error/eval.txt");
  EXPECT_EQ(dir.read("system/error/eval.txt"), "");
  EXPECT_EQ(dir.read("system/error/eval.txt.bak"), "run one");
}

TEST(Log, FlagFilesAndFileSizes) {
  suitetest::TempInstallDir dir;
  std::string out = "stale";
  dir.write("system/user/u1/UpdatePolicy", "1");
  File_ReadFlagFile("system/user/u1/UpdatePolicy", out);
  EXPECT_EQ(out, "1");
  dir.write("system/user/u1/UpdatePolicy", std::string(1025, '1'));
  File_ReadFlagFile("system/user/u1/UpdatePolicy", out);
  EXPECT_EQ(out, "");
  File_ReadFlagFile("system/user/u1/missing", out);
  EXPECT_EQ(out, "");

  File_SetLogFilePath("system/error/formula.txt");
  EXPECT_EQ(Formula_FileSize(dir / "system/user/u1/UpdatePolicy"), 1025);
  EXPECT_EQ(File_FileSize(dir / "nothing.bin"), -1);
  const std::string log = dir.read("system/error/formula.txt");
  EXPECT_NE(log.find("<File_FileSize>:文件" + (dir / "nothing.bin") + "出错"), std::string::npos) << log;
  File_SetLogFilePath("");
}

TEST(Log, DebugTraceGoesToTheSink) {
  std::string got;
  Sys_SetDebugTraceSink([&](std::string_view t) { got += t; });
  EXPECT_TRUE(Sys_DebugTrace("value=%d", 5));
  Sys_SetDebugTraceSink(nullptr);
  EXPECT_EQ(got, "value=5\n");
}
