// The joined history that `backtest` and `optimise` keep beside a long
// history's day files (hisdata/f/joined/), as whole processes on a fresh
// installation whose servers refuse: written once, whole, by one writer,
// never left half-written by a run that ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "../../../../../framework/marketdata/tests/day_files_install.h"
#include "../../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// 240 trading days of one-minute bars: 82,800 bars, 9.9 MB, long enough to be kept.
constexpr std::size_t kDays = 240;

class KeptHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SampleMaCross().error.empty()) << SampleMaCross().error;
    history = mdtest::WriteDayFileHistory(install, mdtest::WanderingBars(kDays * mdtest::kBarsPerDay));
    ASSERT_EQ(history.error, "");
    install.write("config/config.ini", "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(refusing.port()) + "\n");
  }

  std::vector<std::string> Args(const std::string& out) const {
    const std::string refused = "127.0.0.1:" + std::to_string(refusing.port());
    return {"--dir",  install.path(), "--server", refused, "--tick-server", refused, "--strategy",
            SampleMaCross().Module(), "--code", "rb2505", "--cycle", "1f", "--from", history.from,
            "--to", history.to, "--out", out};
  }
  plat::ProgramRun Backtest(const std::string& out) const {
    return plat::RunProgramCaptured(suitetest::BuiltProgram("backtest"), Args(out));
  }
  // What the kept files' folder holds, sorted, but for the day folder's note
  // of its files' stamps.
  std::vector<std::string> Joined() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(install / "hisdata/f/joined", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() != "folder.stamps") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The kept file holds every day file's bars in order, after its header.
  void ExpectWholeCopy(const std::string& name) const {
    const std::string kept = plat::ReadWholeFile(install / ("hisdata/f/joined/" + name)).value_or("");
    std::string bars;
    for (const TickValue& b : history.bars) bars.append(reinterpret_cast<const char*>(&b), sizeof b);
    ASSERT_GE(kept.size(), bars.size());
    EXPECT_TRUE(kept.compare(kept.size() - bars.size(), bars.size(), bars) == 0) << "the bars, whole and in order";
  }
  static bool IsKeptFile(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".bars") == 0;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir work;
  suitetest::RefusingLoopbackPort refusing;
  mdtest::DayFileHistory history;
};

}  // namespace

TEST_F(KeptHistory, ThreeBacktestsLeaveOneWholeJoinedFileAndNoTemporaryFile) {
  // The writer waits 2 ms after each of the 240 day files: a run that ended
  // without waiting for it would cut it off.
  const suitetest::ScopedEnv slowWriter("SUITE_TEST_JOINED_PAUSE_MS", "2");
  std::string trades;
  for (int run = 0; run < 3; ++run) {
    const std::string out = work.path() + "/run" + std::to_string(run);
    const plat::ProgramRun r = Backtest(out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("not kept"), std::string::npos) << r.err;
    // The installation's kept schedule prices the trades, whatever the built one holds.
    EXPECT_EQ(r.err.find("no fee schedule"), std::string::npos) << r.err;
    const std::vector<std::string> joined = Joined();
    ASSERT_EQ(joined.size(), 1u) << "after run " << run << ": " << ::testing::PrintToString(joined);
    EXPECT_TRUE(IsKeptFile(joined[0])) << joined[0];
    // Every run, from the day files or from the kept file, trades alike.
    const std::string these = plat::ReadWholeFile(out + "/trades.csv").value_or("");
    EXPECT_NE(these, "");
    if (run == 0) trades = these;
    EXPECT_EQ(these, trades) << "run " << run;
  }
  ExpectWholeCopy(Joined()[0]);
}

TEST_F(KeptHistory, TwoBacktestsAtOnceAndAnOptimiserOfFifteenWorkersWriteItOnce) {
  auto second = std::async(std::launch::async, [&] { return Backtest(work.path() + "/second"); });
  const plat::ProgramRun first = Backtest(work.path() + "/first");
  const plat::ProgramRun other = second.get();
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(other.status, 0) << other.err;
  for (const plat::ProgramRun* r : {&first, &other}) EXPECT_EQ(r->err.find("not kept"), std::string::npos) << r->err;
  std::vector<std::string> joined = Joined();
  ASSERT_EQ(joined.size(), 1u) << ::testing::PrintToString(joined);
  EXPECT_TRUE(IsKeptFile(joined[0])) << joined[0];
  ExpectWholeCopy(joined[0]);

  // Fifteen runners over a fresh copy of the history keep it once.
  fs::remove_all(install / "hisdata/f/joined");
  std::vector<std::string> args = Args(work.path() + "/optimised");
  args.insert(args.end(), {"--range", "Fast=3:7:1", "--range", "Slow=20:24:2", "--workers", "15"});
  const plat::ProgramRun optimised = plat::RunProgramCaptured(suitetest::BuiltProgram("optimise"), args);
  ASSERT_EQ(optimised.status, 0) << optimised.err;
  EXPECT_EQ(optimised.err.find("not kept"), std::string::npos) << optimised.err;
  joined = Joined();
  ASSERT_EQ(joined.size(), 1u) << ::testing::PrintToString(joined);
  EXPECT_TRUE(IsKeptFile(joined[0])) << joined[0];
  ExpectWholeCopy(joined[0]);
}

TEST_F(KeptHistory, ABacktestKilledWhileItWritesLeavesTheNextRunAWholeFile) {
  pid_t pid = 0;
  {
    // Stopped after its first day file for good (it waits ten minutes after each);
    // its private folder, left by the kill, in this test's folder.
    const suitetest::ScopedEnv stoppedWriter("SUITE_TEST_JOINED_PAUSE_MS", "600000");
    const suitetest::ScopedEnv privateFolders("TMPDIR", work.path().c_str());
    const plat::SpawnResult started = plat::StartProcess(suitetest::BuiltProgram("backtest"), Args(work.path() + "/killed"));
    ASSERT_TRUE(started.ok());
    pid = started.pid;
  }
  const auto temporary = [&] {
    const std::vector<std::string> names = Joined();
    return names.size() == 1 && names[0].find(".bars.tmp-" + std::to_string(pid)) != std::string::npos;
  };
  const bool writing = suitetest::WaitUntil(temporary, std::chrono::minutes(1));
  ::kill(pid, SIGKILL);
  plat::WaitProcess(pid);
  ASSERT_TRUE(writing) << "the killed run did not begin its write: " << ::testing::PrintToString(Joined());
  const plat::ProgramRun next = Backtest(work.path() + "/next");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.err.find("not kept"), std::string::npos) << next.err;
  const std::vector<std::string> joined = Joined();
  ASSERT_EQ(joined.size(), 1u) << ::testing::PrintToString(joined);
  EXPECT_TRUE(IsKeptFile(joined[0])) << joined[0];
  ExpectWholeCopy(joined[0]);
}
