// The optimise command against suitesrv serving mdgen's sample week
// (2025-03-03 to 03-07) on a throw-away installation: a 3 x 3 grid of the
// sample MaCross gives nine rows, the same with one runner or eight (and
// from a shell in another time zone), each row's figures those of the
// back-test command with the same parameters; remembered inputs; and a new
// user's mistakes, each with one clear message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "../../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) { return plat::ReadWholeFile(p.string()).value_or(""); }
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The value of a "label  value" row of a printed table.
std::string RowValue(const std::string& table, const std::string& label) {
  for (const std::string& line : Lines(table))
    if (line.rfind(label, 0) == 0) {
      std::string v = line.substr(label.size());
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
  return {};
}

class OptimiseCommand : public SampleWeekTest {
 protected:
  void SetUp() override {
    SampleWeekTest::SetUp();
    module = BuiltModule();
  }

  plat::ProgramRun Run(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
    return plat::RunProgramCaptured(suitetest::BuiltProgram(program), args);
  }
  std::vector<std::string> Week(const std::string& strategy) const {
    return {"--strategy", strategy, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"};
  }
  std::vector<std::string> Grid(const std::string& workers, const std::string& out) const {
    auto args = Week(module);
    args.insert(args.end(), {"--range", "Fast=3:7:2", "--range", "Slow=10:30:10", "--workers", workers, "--out", out});
    return args;
  }

  std::string module;
  suitetest::TempDir work;
};

TEST_F(OptimiseCommand, AGridGivesTheBacktestsFiguresWhateverTheWorkers) {
  const std::string one = work.path() + "/one", eight = work.path() + "/eight";
  // Each runner draws two ids of the installation's counter, all in one block.
  const auto counter = [&] { return std::atoi(install.read("config/policyid.dat").c_str()); };
  const int before = counter();
  const auto run = Run("optimise", Grid("1", one));
  ASSERT_EQ(run.status, 0) << run.err << install.read("system/error/optimize.txt");
  EXPECT_EQ(counter(), before + 2);
  const int beforeEight = counter();
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "no control characters through a pipe";
  // Eight runners, started from a shell in another zone: the same file.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  const auto parallel = Run("optimise", Grid("8", eight));
  if (zone) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  EXPECT_EQ(counter(), beforeEight + 16);
  const std::string csv = Read(fs::path(one) / "results.csv");
  EXPECT_EQ(Read(fs::path(eight) / "results.csv"), csv);
  EXPECT_EQ(parallel.out, run.out);

  const auto lines = Lines(csv);
  ASSERT_EQ(lines.size(), 10u) << csv;  // titles and nine rows
  EXPECT_EQ(lines[0], "序号,优化参数,综合评分,最终净值,净值,年收益率,总收益率,胜率,盈亏比,最大回撤,手续费,回撤时间,交易次数,partial");
  std::set<std::string> params;
  std::string best;
  double previous = 1e300;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The parameter text holds commas: it is quoted.
    const std::string& line = lines[i];
    const auto open = line.find('"'), close = line.find('"', open + 1);
    ASSERT_NE(close, std::string::npos) << line;
    const std::string param = line.substr(open + 1, close - open - 1);
    const auto f = Split(line.substr(close + 2));
    ASSERT_EQ(f.size(), 12u) << line;
    EXPECT_EQ(line.substr(0, open), std::to_string(i) + ",");
    EXPECT_EQ(f[11], "no");
    params.insert(param);
    if (i == 1) best = param;
    const double score = std::stod(f[0]);
    EXPECT_LE(score, previous) << line;
    previous = score;

    // The back-test of the same parameters: the same trades, commission and final equity.
    const auto values = Split(param);
    ASSERT_EQ(values.size(), 3u) << param;
    auto args = Week(module);
    args.insert(args.end(), {"--param", "Fast=" + values[0], "--param", "Slow=" + values[1]});
    const auto backtest = Run("backtest", args);
    ASSERT_EQ(backtest.status, 0) << backtest.err;
    EXPECT_EQ(RowValue(backtest.out, "最终净值"), f[1]) << param;
    EXPECT_EQ(RowValue(backtest.out, "手续费"), f[8]) << param;
    EXPECT_EQ(RowValue(backtest.out, "交易次数"), f[10] + " 次") << param;
  }
  EXPECT_EQ(params, (std::set<std::string>{"3,10,1", "3,20,1", "3,30,1", "5,10,1", "5,20,1", "5,30,1", "7,10,1",
                                           "7,20,1", "7,30,1"}));
  // The best row's 35 rows follow the table.
  const auto at = run.out.find("最佳参数: " + best);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("综合评分", at), std::string::npos);
  EXPECT_NE(run.err.find("优化已完成,共优化9组数据."), std::string::npos) << run.err;
}

TEST_F(OptimiseCommand, LeftOutInputsAreTheLastRunsAndEveryStartRemembersItsOwn) {
  fs::create_directories(fs::path(install.path()) / "system/user/u7");
  const std::string settings = install.path() + "/system/user/u7/ParamtunerSetting.json";
  // No --range: the strategy's own values, one row.
  auto args = Week(module);
  args.insert(args.end(), {"--user", "u7", "--capital", "500000", "--out", work.path() + "/first"});
  const auto first = Run("optimise", args);
  ASSERT_EQ(first.status, 0) << first.err;
  const auto rows = Lines(Read(fs::path(work.path()) / "first/results.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find("\"5,20,1\""), std::string::npos) << rows[1];
  const std::string remembered = Read(settings);
  for (const char* text : {"\"Capital\" : 500000", "\"Contract\" : \"rb2505\"", "\"CycType\" : 60",
                           "\"CycVal\" : 1", "\"TimeEnd\" : \"20250307\"", "\"TimeStart\" : \"20250303\""})
    EXPECT_NE(remembered.find(text), std::string::npos) << text << "\n" << remembered;

  // Only the strategy: the remembered inputs give the same run.
  const auto second = Run("optimise", {"--user", "u7", "--strategy", module, "--out", work.path() + "/second"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Read(fs::path(work.path()) / "second/results.csv"), Read(fs::path(work.path()) / "first/results.csv"));
  EXPECT_EQ(Read(settings), remembered);
}

TEST_F(OptimiseCommand, ANewUsersMistakesEachGetOneClearMessage) {
  const std::string out = work.path() + "/untouched";
  fs::create_directories(out);
  auto with = [&](std::vector<std::string> extra) {
    auto args = Week(module);
    args.insert(args.end(), {"--out", out});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {with({"--range", "Fast=7:3:1"}), "--range Fast=7:3:1: the start is above the end"},
      {with({"--range", "Fast=3:7:0"}), "--range Fast=3:7:0: the step must be 1 or more"},
      {with({"--range", "Fast=3:7:-2"}), "--range Fast=3:7:-2: the step must be 1 or more"},
      {with({"--range", "Fast=3:x:1"}), "--range Fast=3:x:1: \"x\" is not a whole number"},
      {with({"--range", "Fats=3:7:1"}), "--range Fats: MaCross has no parameter Fats (it has Fast, Slow, Lots)"},
      {with({"--range", "Fast=1:1000:1", "--range", "Slow=1:1000:1"}),
       "--range: 1000000 combinations; at most 200000 can be optimised at once"},
      {{"--strategy", module, "--code", "rb2505", "--cycle", "1f"},
       "give --from and --to (no earlier run of this user remembers them)"},
      {with({"--capital", "0"}), "初始资金需大于0！"},
      {{"--strategy", "NoSuchStrategy", "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"},
       "指标不存在,请确认!"},
      // There, but no module: named by the file and the strategy's name.
      {{"--strategy", work.path() + "/broken.so", "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to",
        "20250307"},
       work.path() + "/broken.so: 策略 broken 的模块无法加载"},
      {with({"--range", "Fast=3:7:2", "--range", "Fast=4:8:2"}),
       "--range Fast: given twice; give each parameter one --range"},
      // Cycles the run could build no bars of, or would be handed minute bars for.
      {{"--strategy", module, "--code", "rb2505", "--cycle", "2s", "--ticks", "--from", "20250303", "--to", "20250307",
        "--out", out},
       "--cycle 2s: bars of seconds come in multiples of 5"},
      {{"--strategy", module, "--code", "rb2505", "--cycle", "30s", "--from", "20250303", "--to", "20250307", "--out",
        out},
       "--cycle 30s: the history holds no second bars; give --ticks"},
      // A folder that takes no file is found before the run, not at its end.
      {{"--strategy", module, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307", "--out",
        work.path() + "/afile/results"},
       "--out " + work.path() + "/afile/results: cannot make the folder"},
  };
  Write(work.path() + "/afile", "");
  Write(work.path() + "/broken.so", "\x7f" "ELF and nothing more");
  for (const auto& c : cases) {
    const auto run = Run("optimise", c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_TRUE(fs::is_empty(out)) << "no file touched";

  // An installation folder that is not there is named, and not made.
  const std::string none = work.path() + "/no-installation";
  auto elsewhere = Week(module);
  elsewhere.insert(elsewhere.begin(), {"--dir", none, "--server", serverAddress, "--tick-server", tickAddress});
  const auto noDir = plat::RunProgramCaptured(suitetest::BuiltProgram("optimise"), elsewhere);
  EXPECT_EQ(noDir.status, 2) << noDir.err;
  EXPECT_NE(noDir.err.find("--dir: Directory does not exist: " + none), std::string::npos) << noDir.err;
  EXPECT_FALSE(fs::exists(none));

  const auto bare = plat::RunProgramCaptured(suitetest::BuiltProgram("optimise"), {});
  EXPECT_NE(bare.status, 0);
  EXPECT_NE(bare.err.find("Usage: optimise"), std::string::npos) << bare.err;
}

TEST_F(OptimiseCommand, AFractionOfTheStrategysOwnValuesIsNamedWhenItIsRunRounded) {
  const std::string script = work.path() + "/Rounded.txt";
  Write(script,
        "Params\n  Numeric Length(10);\n  Numeric Gap(0.4);\nVars\n  NumericSeries m(0);\nBegin\n"
        "  m = Average(Close, Length);\n"
        "  If (MarketPosition == 0 And Close > m + Gap)\n  {\n    Buy(1, Close);\n  }\n"
        "  If (MarketPosition == 1 And Close < m)\n  {\n    Sell(1, Close);\n  }\nEnd\n");
  auto args = Week(script);
  args.insert(args.end(), {"--out", work.path() + "/band"});
  const auto run = Run("optimise", args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("optimise: warning: Gap's own value 0.4 is run as 0 (the optimiser takes whole numbers"),
            std::string::npos)
      << run.err;
  const auto rows = Lines(Read(fs::path(work.path()) / "band/results.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].rfind("1,\"10,0\",", 0), 0u) << rows[1];

  // A value given for it: nothing to say.
  args.insert(args.end(), {"--range", "Gap=1"});
  const auto given = Run("optimise", args);
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.err.find("warning"), std::string::npos) << given.err;
}

TEST_F(OptimiseCommand, EvaluationsThatFailAreNamedNotCountedAsRunsWithoutATrade) {
  // No history service: every evaluation fails for want of bars.
  const suitetest::RefusingLoopbackPort noHistory;
  auto args = Week(module);
  args.insert(args.begin(), {"--dir", install.path(), "--server", "127.0.0.1:" + std::to_string(noHistory.port()),
                             "--tick-server", tickAddress});
  args.insert(args.end(), {"--range", "Fast=3:5:2"});
  const auto run = plat::RunProgramCaptured(suitetest::BuiltProgram("optimise"), args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("optimise: 2 evaluations did not complete (first: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("made no trade"), std::string::npos) << run.err;
}

// With the servers stopped, a day whose minute-bar file is missing, one whose
// file is cut off and, for a tick grid, a day whose tick file is missing: the grid runs over the
// other days, names the day, its file and the server that could not give
// it, as the back-test does (the optimiser said nothing: its figures were
// of four days as if of five).
TEST_F(OptimiseCommand, ADayTheHistoryLacksIsNamedByTheGrid) {
  auto ticks = Week(module);
  ticks.insert(ticks.end(), {"--range", "Fast=3:5:2", "--ticks"});
  const auto whole = Run("optimise", ticks);
  ASSERT_EQ(whole.status, 0) << whole.err;
  auto bars = Week(module);
  bars.insert(bars.end(), {"--range", "Fast=3:5:2"});
  const auto barsWhole = Run("optimise", bars);
  ASSERT_EQ(barsWhole.status, 0) << barsWhole.err;
  for (const auto& run : {whole, barsWhole}) EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
  StopServer();
  const std::string barDay = "hisdata/f/rb2505-f-20250305.dat", tickDay = "hisdata/t/rb2505-t-20250305.dat";
  ASSERT_TRUE(fs::exists(install / barDay) && fs::exists(install / tickDay)) << "the first runs fetched the day";
  fs::remove(install / barDay);
  fs::remove(install / tickDay);
  // A day file cut off is named by the size the runs read it with.
  const std::string cutDay = "hisdata/f/rb2505-f-20250306.dat";
  install.write(cutDay, install.read(cutDay).substr(0, 20000));
  const struct {
    std::vector<std::string> args;
    std::string gap, server;
  } cases[] = {
      {bars, "warning: rb2505: the history holds no bars of 2 of the 5 trading days in the range (20250305: " + barDay +
                 " missing; 20250306: " + cutDay + " 20000 bytes, not a whole number of 120-byte bars); the figures "
                 "cover the others",
       "warning: cannot reach the history-data server " + serverAddress},
      {ticks, "warning: rb2505: the history holds no ticks of 1 of the 5 trading days in the range (20250305: " +
                  install.path() + "/" + tickDay + " missing); the figures cover the others",
       "warning: cannot reach the tick-data server " + tickAddress},
  };
  for (const auto& c : cases) {
    const auto run = Run("optimise", c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.gap), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.server), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("优化已完成,共优化2组数据."), std::string::npos) << run.err;
  }
}

// SIGTERM to the command alone while its script's compiler runs: the build
// ends before the command does, which exits 143 leaving nothing of the build
// or its private folder in the user's temporary folder (one of this test's own).
TEST_F(OptimiseCommand, SigtermWhileTheScriptIsBuiltEndsTheBuildAndLeavesNothing) {
  // A script no build has seen, so the compiler runs.
  const std::string script = work.path() + "/StopMe.txt";
  Write(script, Read(MACROSS_SCRIPT) + "\n// " + std::to_string(::getpid()) + " " + std::to_string(std::time(nullptr)));
  auto args = Week(script);
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  args.insert(args.end(), {"--range", "Fast=3:7:2", "--out", work.path() + "/stopped"});
  const auto stopped =
      suitetest::StopWhileCompiling(suitetest::BuiltProgram("optimise"), args, work.path() + "/temp-stop", SIGTERM);
  ASSERT_TRUE(stopped.compiled) << stopped.output;
  EXPECT_EQ(stopped.status, 143) << stopped.output;
  EXPECT_EQ(stopped.Leftovers(), "") << "the run's private folder, the build's folder, its script or module";
  EXPECT_NE(stopped.output.find("optimise: stopped before the run started"), std::string::npos) << stopped.output;
  EXPECT_FALSE(fs::exists(work.path() + "/stopped/results.csv"));
}

TEST_F(OptimiseCommand, CtrlCCutsTheRunShortSaysSoAndWritesTheRowMarkedPartial) {
  // The strategy buys at the week's first bar and then holds the run inside
  // the next bar until the test lets it go on.
  const std::string folder = work.path() + "/stopped";
  std::vector<std::string> args = Week(HOLD_MODULE);
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  args.insert(args.end(), {"--out", folder});
  const StoppedRun run = RunHeldThenCtrlC(suitetest::BuiltProgram("optimise"), args, work.path() + "/hold");
  const std::string& stderrText = run.err;
  EXPECT_EQ(run.status, 130) << "128 + SIGINT" << stderrText;
  EXPECT_NE(stderrText.find("optimise: stopping (Ctrl-C)"), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find("stopped by Ctrl-C: 1 of 1 combinations run, 1 of them cut short"), std::string::npos)
      << stderrText;
  EXPECT_EQ(stderrText.find("优化已完成"), std::string::npos) << "a stopped run is not reported as finished";

  // The one opening found before the stop: one row, marked partial.
  const auto lines = Lines(Read(fs::path(folder) / "results.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), ",1,yes") << lines[1];

  // Cut before its first trade: counted as cut short, and said to give no row.
  ::setenv("BACKTEST_HOLD_BEFORE_TRADE", "1", 1);
  const std::string bare = work.path() + "/bare";
  args.back() = bare;
  const StoppedRun early = RunHeldThenCtrlC(suitetest::BuiltProgram("optimise"), args, work.path() + "/hold2");
  ::unsetenv("BACKTEST_HOLD_BEFORE_TRADE");
  EXPECT_EQ(early.status, 130) << early.err;
  EXPECT_NE(early.err.find("stopped by Ctrl-C: 1 of 1 combinations run, 1 of them cut short (marked partial, ranked "
                           "last; 1 of them cut before any trade: no row)"),
            std::string::npos)
      << early.err;
  EXPECT_EQ(Lines(Read(fs::path(bare) / "results.csv")).size(), 1u) << "the titles alone";
}

}  // namespace
