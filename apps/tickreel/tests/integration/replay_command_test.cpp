// The replay command against suitesrv serving mdgen's sample week
// (2025-03-03 to 03-07) on a throw-away installation that holds the tick day
// files of the week but one, which the replay fetches: the written ticks are
// the day files' records in time order, twice alike; MaCross on rb2505 fills
// at replayed prices and the account's closed profit is its fills paired
// first in first out; a new user's mistakes get one clear message each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

const char* const kDays[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};
const char* const kMissingDay = "20250305";

std::vector<TickValue> Records(const std::string& bytes) {
  std::vector<TickValue> out(bytes.size() / sizeof(TickValue));
  if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TickValue));
  return out;
}

std::string Read(const std::string& path) { return plat::ReadWholeFile(path).value_or(""); }

class ReplayCommand : public SampleWeekTest {
 protected:
  void SetUp() override {
    SampleWeekTest::SetUp();
    if (HasFatalFailure()) return;
    // The installation holds the week's tick files but one.
    fs::create_directories(install.path() + "/hisdata/t");
    for (const char* code : {"rb2505", "cu2505"})
      for (const char* day : kDays)
        if (std::strcmp(day, kMissingDay) != 0) fs::copy_file(ServerFile(code, day), LocalFile(code, day));
  }
  std::string ServerFile(const std::string& code, const std::string& day) const {
    return server->dataDir() + "/www/hisdata/t/2025/" + day + "/" + code + "-t-" + day + ".dat";
  }
  std::string LocalFile(const std::string& code, const std::string& day) const {
    return install.path() + "/hisdata/t/" + code + "-t-" + day + ".dat";
  }
  plat::ProgramRun Replay(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
    return plat::RunProgramCaptured(suitetest::BuiltProgram("replay"), args);
  }
  std::vector<std::string> Week(const std::string& codes) const {
    return {"--codes", codes, "--from", "20250303", "--to", "20250307"};
  }
  std::vector<TickValue> WeekTicks(const std::string& code) const {
    std::vector<TickValue> all;
    for (const char* day : kDays) {
      const auto part = Records(Read(ServerFile(code, day)));
      EXPECT_FALSE(part.empty()) << code << " " << day;
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }

  suitetest::TempDir work;
};

bool ByBytes(const TickValue& a, const TickValue& b) { return std::memcmp(&a, &b, sizeof a) < 0; }

TEST_F(ReplayCommand, WrittenTicksAreTheDayFilesInTimeOrderAndRepeatExactly) {
  const std::string first = work.path() + "/first.dat", second = work.path() + "/second.dat";
  auto args = Week("cu2505,rb2505,rb2505");
  args.insert(args.end(), {"--ticks-out", first});
  const auto run = Replay(args);
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_TRUE(fs::exists(LocalFile("rb2505", kMissingDay))) << "the missing day file was fetched";
  // The week ends on a Friday: the next Monday lies past --to and is neither
  // asked for nor read.
  EXPECT_EQ(Read(install.path() + "/system/error/trainning.txt").find("20250310"), std::string::npos);

  const std::string bytes = Read(first);
  const std::vector<TickValue> ticks = Records(bytes);
  ASSERT_EQ(bytes.size() % sizeof(TickValue), 0u);
  for (size_t i = 1; i < ticks.size(); ++i) ASSERT_LE(ticks[i - 1].tradeTime, ticks[i].tradeTime) << i;
  std::vector<TickValue> expected = WeekTicks("rb2505"), cu = WeekTicks("cu2505");
  expected.insert(expected.end(), cu.begin(), cu.end());
  std::vector<TickValue> got = ticks;
  std::sort(expected.begin(), expected.end(), ByBytes);
  std::sort(got.begin(), got.end(), ByBytes);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(),
                         [](const TickValue& a, const TickValue& b) { return std::memcmp(&a, &b, sizeof a) == 0; }));

  // One line a day with each contract's ticks, then the rate.
  for (const char* day : kDays) {
    const std::regex line(std::string(day) + R"(  cu2505 (\d+)  rb2505 (\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
    EXPECT_EQ(std::stoul(m[1]), Records(Read(ServerFile("cu2505", day))).size()) << day;
    EXPECT_EQ(std::stoul(m[2]), Records(Read(ServerFile("rb2505", day))).size()) << day;
  }
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(ticks: )" + std::to_string(ticks.size()) + R"( in [0-9.]+ s, \d+ ticks/s)")))
      << run.out;

  args.back() = second;
  const auto again = Replay(args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Read(second) == bytes) << "two runs wrote different files";
}

TEST_F(ReplayCommand, MaCrossFillsAtReplayedPricesAndItsClosedProfitIsItsFillsPaired) {
  auto args = Week("rb2505");
  // The largest capital the window takes.
  args.insert(args.end(), {"--strategy", BuiltModule(), "--cycle", "1f", "--capital", "100000000"});
  const auto run = Replay(args);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  std::set<double> prices;
  for (const TickValue& t : WeekTicks("rb2505")) prices.insert({t.close, t.buyPrice, t.sellPrice});
  struct Lot {
    double price;
    int lots;
  };
  std::deque<Lot> longs, shorts;
  double closed = 0;
  int fills = 0;
  const std::regex fill(R"(fill \S+ \S+ (\S+) rb2505 (\d+) @ ([0-9.]+))");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), fill); it != std::sregex_iterator(); ++it) {
    const std::string label = (*it)[1];
    int lots = std::stoi((*it)[2]);
    const double price = std::stod((*it)[3]);
    ++fills;
    EXPECT_EQ(prices.count(price), 1u) << "fill at " << price << " is no replayed price";
    if (label == "开多") longs.push_back({price, lots});
    else if (label == "开空") shorts.push_back({price, lots});
    else {
      const bool closingLong = label == "平多";
      ASSERT_TRUE(closingLong || label == "平空") << label;
      std::deque<Lot>& open = closingLong ? longs : shorts;
      while (lots > 0) {
        ASSERT_FALSE(open.empty()) << "a close without an open lot";
        const int n = std::min(lots, open.front().lots);
        closed += (price - open.front().price) * n * 10 * (closingLong ? 1 : -1);  // rb: 10 yuan a point
        lots -= n;
        if ((open.front().lots -= n) == 0) open.pop_front();
      }
    }
  }
  EXPECT_GE(fills, 1) << run.out << install.read("system/error/trainning.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(: (\d+) fills)"))) << run.out;
  EXPECT_EQ(std::stoi(m[1]), fills);
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(account: balance \S+ .* close profit (-?[0-9.]+))")))
      << run.out;
  EXPECT_NEAR(std::stod(m[1]), closed, 0.005) << run.out;
  // The fund view's line: its 动态权益 and 平仓盈亏 are the account's balance and closed profit.
  std::smatch balance;
  ASSERT_TRUE(std::regex_search(run.out, balance, std::regex(R"(account: balance (-?[0-9.]+) )"))) << run.out;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(资金信息: 可用资金 \S+RMB 动态权益 (\S+)RMB .* 平仓盈亏 (\S+)RMB )")))
      << run.out;
  EXPECT_EQ(m[1].str(), balance[1].str());
  EXPECT_NEAR(std::stod(m[2]), closed, 0.005) << run.out;
  EXPECT_NEAR(std::stod(balance[1]), 100000000.0, 100000.0) << "the account starts at the capital given";
  // The strategy's order log is the installation's the command was given.
  ASSERT_TRUE(install.exists("system/error/formula.txt")) << run.err;
  EXPECT_NE(install.read("system/error/formula.txt").find("策略内部成功发单"), std::string::npos);
}

TEST_F(ReplayCommand, ANewUsersMistakesEachGetOneClearMessage) {
  // A module file that is there but no module: it does not load, which is not "missing".
  const std::string broken = work.path() + "/broken.so";
  ASSERT_TRUE(plat::WriteFileAtomic(broken, "\x7f" "ELF and nothing more"));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--codes", "rb9999", "--from", "20250303", "--to", "20250307"}, 1, "rb9999: unknown contract"},
      {{"--codes", "rb2505", "--from", "20250308", "--to", "20250309"}, 3,
       "no tick data for rb2505 from 20250308 to 20250309"},
      // The days and the capital as the window checks them, in its words.
      {{"--codes", "rb2505", "--from", "20250307", "--to", "20250303"}, 2,
       "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"},
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20991231"}, 2,
       "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"},
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--capital", "0"}, 2, "初始资金需大于0！"},
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--capital", "-5"}, 2, "初始资金需大于0！"},
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--capital", "100000001"}, 2, "初始资金最大 1亿！"},
      // No bars of 2 seconds are built: the strategy would run the week through without one.
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--strategy", BuiltModule(),
        "--cycle", "2s"},
       2, "--cycle 2s: bars of seconds come in multiples of 5"},
      {{"--codes", "rb2505", "--from", "20250303", "--to", "20250307", "--strategy", broken, "--cycle", "1f"}, 1,
       "指标不存在,请确认! (" + broken + ": 策略 broken 的模块无法加载)"},
      // Nothing replayed: no ticks file is left behind.
      {{"--codes", "rb2505", "--from", "20250308", "--to", "20250309", "--ticks-out", work.path() + "/none.dat"}, 3,
       "no tick data for rb2505 from 20250308 to 20250309"},
  };
  for (const auto& c : cases) {
    const auto run = Replay(c.args);
    EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
  }
  EXPECT_FALSE(fs::exists(work.path() + "/none.dat"));
  EXPECT_FALSE(fs::exists(work.path() + "/none.dat.partial"));
}

// A --ticks-out that is no plain file (a FIFO here; /dev/null alike) gets
// the ticks written into it and stays what it is: no plain file takes its
// place, and no ".partial" file is left beside it.
TEST_F(ReplayCommand, TicksOutIntoAFifoAreWrittenThroughItAndTheFifoStays) {
  const std::string fifo = work.path() + "/ticks.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // Opened first without blocking, so the replay's open finds a reader; drained
  // as the replay writes (a FIFO holds a few pages only).
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  std::atomic<bool> ended{false};
  std::string received;
  std::thread drain([&] {
    char buffer[65536];
    for (;;) {
      const bool last = ended.load();
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (last) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto run = Replay({"--codes", "rb2505", "--from", "20250303", "--to", "20250303", "--ticks-out", fifo});
  ended = true;
  drain.join();
  ::close(reader);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced";
  EXPECT_FALSE(fs::exists(fifo + ".partial"));
  EXPECT_EQ(received.size(), Read(ServerFile("rb2505", "20250303")).size());
}

// A day whose file cannot be had replays no tick: with the servers down the
// replay says which server it could not reach, which an empty period
// (servers up) never says.
TEST_F(ReplayCommand, NoDataFromAnUnreachableServerNamesTheServer) {
  const auto weekend = Replay({"--codes", "rb2505", "--from", "20250308", "--to", "20250309"});
  EXPECT_EQ(weekend.status, 3) << weekend.err;
  EXPECT_EQ(weekend.err.find("cannot reach"), std::string::npos) << weekend.err;

  StopServer();
  const auto down = Replay({"--codes", "rb2505", "--from", kMissingDay, "--to", kMissingDay});
  EXPECT_EQ(down.status, 3) << down.err;
  EXPECT_NE(down.err.find(std::string("no tick data for rb2505 from ") + kMissingDay + " to " + kMissingDay),
            std::string::npos)
      << down.err;
  const std::string refused = std::strerror(ECONNREFUSED);
  EXPECT_NE(down.err.find("cannot reach the history-data server " + serverAddress + ": " + refused),
            std::string::npos)
      << down.err;
  EXPECT_NE(down.err.find("cannot reach the tick-data server " + tickAddress + ": " + refused), std::string::npos)
      << down.err;
}

// A speed outside 1..100 waits 500 ms a tick: the replay says so at once.
TEST_F(ReplayCommand, ASpeedOutsideOneToAHundredIsNamedWithItsWait) {
  const struct {
    int speed;
    bool warned;
  } cases[] = {{0, true}, {1, false}, {100, false}, {101, true}, {-5, true}};
  for (const auto& c : cases) {
    const auto run = Replay({"--codes", "rb2505", "--from", "20250308", "--to", "20250309", "--speed",
                             std::to_string(c.speed)});
    EXPECT_EQ(run.status, 3) << run.err;
    const std::string warning = "warning: --speed " + std::to_string(c.speed) +
                                " is outside 1 (slowest, 99 ms a tick) to 100 (fastest, no pause): every tick "
                                "waits 500 ms";
    EXPECT_EQ(run.err.find(warning) != std::string::npos, c.warned) << c.speed << "\n" << run.err;
    EXPECT_EQ(run.err.find("--speed") != std::string::npos, c.warned) << c.speed << "\n" << run.err;
  }
}

// SIGTERM to the command alone while its script's compiler runs: the build
// ends before the command does, which exits 4 (stopped) leaving nothing of the
// build or its private folder in the user's temporary folder (one of this
// test's own).
TEST_F(ReplayCommand, SigtermWhileTheScriptIsBuiltEndsTheBuildAndLeavesNothing) {
  // A script no build has seen, so the compiler runs.
  const std::string script = work.path() + "/StopMe.txt";
  std::ofstream(script) << Read(MACROSS_SCRIPT) << "\n// " << ::getpid() << " " << std::time(nullptr) << "\n";
  auto args = Week("rb2505");
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  args.insert(args.end(), {"--strategy", script, "--cycle", "1f", "--ticks-out", work.path() + "/ticks.dat"});
  const auto stopped =
      suitetest::StopWhileCompiling(suitetest::BuiltProgram("replay"), args, work.path() + "/temp-stop", SIGTERM);
  ASSERT_TRUE(stopped.compiled) << stopped.output;
  EXPECT_EQ(stopped.status, 128 + SIGTERM) << stopped.output;
  EXPECT_EQ(stopped.Leftovers(), "") << "the run's private folder, the build's folder, its script or module";
  EXPECT_NE(stopped.output.find("replay: stopped by SIGTERM before the replay started"), std::string::npos)
      << stopped.output;
  EXPECT_FALSE(fs::exists(work.path() + "/ticks.dat"));
  EXPECT_FALSE(fs::exists(work.path() + "/ticks.dat.partial"));
}

TEST_F(ReplayCommand, CtrlCLeavesTheTicksSoFarUnderThePartialNameAndSaysSo) {
  // At the slowest speed the week takes about an hour: it is stopped once
  // ticks have reached the file.
  const std::string file = work.path() + "/ticks.dat", partial = file + ".partial";
  auto args = Week("rb2505");
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  args.insert(args.end(), {"--speed", "1", "--ticks-out", file});
  plat::ProcessOptions options;
  const std::string err = work.path() + "/err";
  std::FILE* errFile = std::fopen(err.c_str(), "w");
  ASSERT_NE(errFile, nullptr);
  options.stderrFd = fileno(errFile);
  const auto p = plat::StartProcess(suitetest::BuiltProgram("replay"), args, options);
  std::fclose(errFile);
  ASSERT_TRUE(p.ok());
  const bool writing = suitetest::WaitUntil(
      [&] {
        std::error_code ec;
        const auto size = fs::file_size(partial, ec);
        return (!ec && size > 0) || !plat::ProcessAlive(p.pid);
      },
      std::chrono::minutes(2));
  ASSERT_TRUE(writing && plat::ProcessAlive(p.pid)) << Read(err);
  ::kill(p.pid, SIGINT);
  EXPECT_EQ(plat::WaitProcess(p.pid), 128 + SIGINT) << Read(err);
  EXPECT_FALSE(fs::exists(file)) << "a replay cut short is not written as a whole one";
  const std::string bytes = Read(partial);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes.size() % sizeof(TickValue), 0u);
  const std::string text = Read(err);
  EXPECT_NE(text.find("replay: --ticks-out: the ticks replayed before the stop are in " + partial), std::string::npos)
      << text;
  EXPECT_NE(text.find("replay: stopped by Ctrl-C after "), std::string::npos) << text;
}

}  // namespace
