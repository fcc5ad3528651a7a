/*
 * Checks how the back-test's command line becomes BacktestArgs and which texts name its misuses.
 * Most cases go through Parse, which runs the CLI11 parser and then Collect, so a refusal by the
 * parser is told apart from an error text of Collect. The cycle, date, start and naming checks are
 * called directly, with the current time passed in where it matters.
 */
#include "scorecard/backtestargs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

// parsed is false when CLI11 itself refused the words; error then stays empty too, so a test must
// look at parsed first. With parsed true, error holds what Collect objected to, if anything.
struct Parsed {
  bool parsed = false;
  std::optional<std::string> error;
  BacktestArgs args;
};

Parsed Parse(std::vector<std::string> words) {
  CLI::App app{"test", "backtest"};
  BacktestCommandLine line(app);
  // Every command line gets a date range, so the cases list only the words they are about. This
  // comes before argv is filled, because argv points into these strings and an insertion could
  // move them.
  words.insert(words.begin(), {"--from", "20250303", "--to", "20250307"});
  std::vector<const char*> argv = {"backtest"};
  for (const auto& w : words) argv.push_back(w.c_str());
  Parsed p;
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError&) {
    return p;
  }
  p.parsed = true;
  p.error = line.Collect(p.args);
  return p;
}

}  // namespace

// Options before the first --strategy are defaults for all, and later ones override them for the
// strategy they follow. The second strategy's hc2505 and 5f must not leak into the third, which
// falls back to rb2505 and 1f.
TEST(BacktestArgs, OptionsAfterAStrategyBelongToIt) {
  const Parsed p = Parse({"--code", "rb2505", "--cycle", "1f", "--strategy", "MaCross", "--param", "Fast=5",
                          "--strategy", "MaCross.so", "--param", "Fast=8", "--param", "Slow=20", "--code", "hc2505",
                          "--cycle", "5f", "--strategy", "my.txt", "--capital", "500000", "--ticks"});
  ASSERT_TRUE(p.parsed);
  ASSERT_FALSE(p.error) << *p.error;
  ASSERT_EQ(p.args.strategies.size(), 3u);
  const auto& s = p.args.strategies;
  EXPECT_EQ(s[0].code, "rb2505");
  EXPECT_EQ(s[0].params, (std::vector<std::pair<std::string, std::string>>{{"Fast", "5"}}));
  EXPECT_EQ(s[1].code, "hc2505");
  // A cycle is kept as a count and a unit in seconds: 5f is 5 times 60.
  EXPECT_EQ(s[1].cycleCount, 5);
  EXPECT_EQ(s[1].cycleUnit, 60);
  EXPECT_EQ(s[1].params.size(), 2u);
  EXPECT_EQ(s[2].code, "rb2505");
  EXPECT_EQ(s[2].cycleUnit, 60);
  EXPECT_EQ(p.args.capital, 500000);
  EXPECT_TRUE(p.args.ticks);
  // The kind of strategy follows from how it is written: a bare name is a formula, .so a module
  // and .txt a script.
  EXPECT_EQ(SourceOf(s[0].strategy), StrategySource::Formula);
  EXPECT_EQ(SourceOf(s[1].strategy), StrategySource::Module);
  EXPECT_EQ(SourceOf(s[2].strategy), StrategySource::Script);
}

// An installation folder that is not there is refused while the command
// line is read: nothing is made in its place.
TEST(BacktestArgs, TheInstallationFolderMustBeThere) {
  // The process id keeps test processes running at the same time out of each other's folders.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("backtestargs-dir-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<std::string> strategy = {"--strategy", "S", "--code", "x", "--cycle", "1f"};
  auto with = [&](const std::string& dir) {
    std::vector<std::string> words = {"--dir", dir};
    words.insert(words.end(), strategy.begin(), strategy.end());
    return Parse(words);
  };
  EXPECT_TRUE(with(folder.string()).parsed);
  const std::filesystem::path missing = folder / "not-there";
  EXPECT_FALSE(with(missing.string()).parsed);
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::filesystem::path file = folder / "a-file";
  // The temporary stream closes at the end of this statement, so the file exists before the next
  // parse. A path that exists but is no folder must be refused as well.
  std::ofstream(file) << "x";
  EXPECT_FALSE(with(file.string()).parsed);
  std::filesystem::remove_all(folder);
}

TEST(BacktestArgs, MisusesAreNamed) {
  std::vector<std::string> many = {"--code", "rb2505", "--cycle", "1f"};
  for (int i = 0; i < 21; ++i) many.insert(many.end(), {"--strategy", "S"});
  // Dropping the last two words removes one --strategy and its value. That leaves 20, the largest
  // number accepted, while the full list of 21 is refused below.
  std::vector<std::string> twenty(many.begin(), many.end() - 2);
  EXPECT_FALSE(Parse(twenty).error);
  // With --ticks, second cycles in multiples of five pass, including a large one such as 1000s.
  for (const char* seconds : {"5s", "30s", "1000s"})
    EXPECT_FALSE(Parse({"--strategy", "S", "--code", "x", "--cycle", seconds, "--ticks"}).error) << seconds;
  // Each error is compared as a whole, so any change of wording in Collect has to be made here
  // too.
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{}, "请先加载策略！ (--strategy)"},
      {many, "策略最多可运行20个！"},
      {{"--param", "A=1", "--strategy", "S", "--code", "x", "--cycle", "1f"},
       "--param A=1: give it after the --strategy it belongs to"},
      {{"--strategy", "S", "--param", "A", "--code", "x", "--cycle", "1f"}, "--param A: not NAME=VALUE"},
      {{"--strategy", "S", "--param", "=1", "--code", "x", "--cycle", "1f"}, "--param =1: not NAME=VALUE"},
      // A value that is no number is misuse, found before anything is opened.
      {{"--strategy", "S", "--param", "Fast=abc", "--code", "x", "--cycle", "1f"},
       "--param Fast=abc: abc is not a number"},
      {{"--strategy", "S", "--param", "Fast=5x", "--code", "x", "--cycle", "1f"}, "--param Fast=5x: 5x is not a number"},
      {{"--strategy", "S", "--param", "Fast=inf", "--code", "x", "--cycle", "1f"},
       "--param Fast=inf: inf is not a number"},
      {{"--strategy", "S", "--param", "Fast=", "--code", "x", "--cycle", "1f"}, "--param Fast=: no value"},
      {{"--strategy", "S", "--cycle", "1f"},
       "--strategy S: no --code (one after a --strategy is its own; before the first --strategy, every strategy's)"},
      {{"--strategy", "S", "--code", "x"},
       "--strategy S: no --cycle (one after a --strategy is its own; before the first --strategy, every strategy's)"},
      {{"--cycle", "1f", "--strategy", "S", "--code", "x", "--strategy", "S"},
       "--strategy S (no. 2): no --code (one after a --strategy is its own; before the first --strategy, every "
       "strategy's)"},
      {{"--strategy", "S", "--code", "x", "--cycle", "1x"},
       "--cycle 1x: not a cycle (a count and one of s f h d, e.g. 1f)"},
      {{"--strategy", "S", "--code", "x", "--cycle", "0f"},
       "--cycle 0f: not a cycle (a count and one of s f h d, e.g. 1f)"},
      // Second bars are built from ticks only.
      {{"--strategy", "S", "--code", "x", "--cycle", "30s"},
       "--cycle 30s: the history holds no second bars; give --ticks to build them from the tick day files, or a "
       "cycle of minutes, hours or days"},
      // Bars of seconds come in steps of five; one of 1 s or 7 s would never close.
      {{"--strategy", "S", "--code", "x", "--cycle", "1s", "--ticks"},
       "--cycle 1s: bars of seconds come in multiples of 5 (5s, 10s, 15s, ...); no bars of 1s can be built"},
      {{"--strategy", "S", "--code", "x", "--cycle", "7s", "--ticks"},
       "--cycle 7s: bars of seconds come in multiples of 5 (5s, 10s, 15s, ...); no bars of 7s can be built"},
      // The evaluation database's options.
      {{"--strategy", "S", "--code", "x", "--cycle", "1f", "--force"},
       "--force: only with --save-records (it stores the records of a run that ended early)"},
      {{"--strategy", "S", "--code", "x", "--cycle", "1f", "--save-records"},
       "--save-records: give --user, whose evaluationdb.db keeps them"},
      {{"--strategy", "S", "--code", "x", "--cycle", "1f", "--save-config", "W"},
       "--save-config: give --user, whose evaluationdb.db keeps them"},
      {{"--config", "W"}, "--config: give --user, whose evaluationdb.db keeps them"},
      {{"--user", "U1", "--strategy", "S", "--code", "x", "--cycle", "1f", "--save-config", ""},
       "--save-config : 页面名称不能为空"},
      {{"--user", "U1", "--strategy", "S", "--code", "x", "--cycle", "1f", "--save-config", "my week"},
       "--save-config my week: 页面名称不能包含符号"},
      {{"--user", "U1", "--config", "W", "--strategy", "S", "--code", "x", "--cycle", "1f"},
       "--config W: the configuration is the whole strategy list; give no --strategy with it"},
      {{"--user", "U1", "--code", "x", "--config", "W"},
       "--config W: each saved strategy has its own contract and cycle; give no --code or --cycle"},
      {{"--user", "U1", "--config", ""}, "--config: give the name of a saved configuration"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.words);
    // These misuses must get past the CLI11 parser and be reported by Collect. The second
    // assertion also guards the dereference of the optional below.
    ASSERT_TRUE(p.parsed);
    ASSERT_TRUE(p.error) << c.error;
    EXPECT_EQ(*p.error, c.error);
  }
}

TEST(BacktestArgs, CyclesAndDates) {
  const struct {
    const char* text;
    // The unit is in seconds, so 2h is expected as 2 and 3600. 1s is a valid cycle text here,
    // although Collect refuses it for a run: the rule of five is not part of ParseBacktestCycle.
    int count, unit;
  } cycles[] = {{"1s", 1, 1}, {"1f", 1, 60}, {"15f", 15, 60}, {"2h", 2, 3600}, {"1d", 1, 86400}};
  for (const auto& c : cycles) {
    int n = 0, u = 0;
    ASSERT_TRUE(ParseBacktestCycle(c.text, n, u)) << c.text;
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(u, c.unit);
  }
  // A missing count, a missing or unknown unit, a sign and a fraction are all refused.
  for (const char* bad : {"f", "1", "1w", "1t", "-1f", "1.5f"}) {
    int n = 0, u = 0;
    EXPECT_FALSE(ParseBacktestCycle(bad, n, u)) << bad;
  }
  std::int64_t day = 0;
  ASSERT_TRUE(ParseRunDate("20250303", day));
  // A run date stands for midnight at the start of that day.
  EXPECT_EQ(day, Time_StringToTime("2025-03-03 00:00:00", 0));
  // Eight digits are not enough: 20250230 names a day February lacks and 20251301 a thirteenth
  // month.
  for (const char* bad : {"20250230", "2025033", "2025-03-03", "20251301", "abcdefgh"})
    EXPECT_FALSE(ParseRunDate(bad, day)) << bad;
}

TEST(BacktestArgs, StartChecksUseTheWindowsTexts) {
  const std::int64_t d1 = Time_StringToTime("2025-03-03 00:00:00", 0);
  const std::int64_t d2 = Time_StringToTime("2025-03-07 00:00:00", 0);
  // Nine in the morning of the end day d2. A range ending today is therefore accepted, while d2 +
  // 86400 is tomorrow's midnight and is refused.
  const std::int64_t now = Time_StringToTime("2025-03-07 09:00:00", 0);
  const struct {
    std::int64_t from, to;
    long long capital;
    std::string want;
  } cases[] = {
      {d1, d2, 1, ""},
      {d2, d2, 1000000, ""},                    // start equal to end
      {d2, d1, 1000000, kTextBadRange},         // end before start
      {d1, d2 + 86400, 1000000, kTextBadRange},  // end after today
      {d1, d2, 0, kTextBadCapital},
      {d1, d2, -5, kTextBadCapital},
      {d1, d2, 2147483648LL, "--capital: at most 2147483647 yuan"},
  };
  // An empty text means the run may start. The capital is bounded on both sides: 1 passes, 0 does
  // not, and 2147483648 is one more than a signed 32-bit integer holds.
  for (const auto& c : cases) EXPECT_EQ(CheckRunRequest(c.from, c.to, c.capital, now), c.want);
}

TEST(BacktestArgs, AConfigurationRunsWithoutStrategiesOfItsOwn) {
  // A configuration brings its own strategies, so no --strategy, --code or --cycle is given and
  // their absence is no error. --force is accepted because --save-records is there.
  const Parsed p = Parse({"--user", "U1", "--config", "周一组合", "--save-records", "--force"});
  ASSERT_TRUE(p.parsed);
  ASSERT_FALSE(p.error) << *p.error;
  EXPECT_TRUE(p.args.strategies.empty());
  EXPECT_EQ(p.args.config, "周一组合");
  EXPECT_TRUE(p.args.saveRecords && p.args.force);
}

TEST(BacktestArgs, ConfigurationNamesFollowTheNamingDialog) {
  // An empty problem means the name is allowed. Letters, digits and Chinese characters pass;
  // spaces and ASCII or Chinese punctuation do not. Of the curly quotation marks only U+2018 and
  // U+201D pass, their counterparts U+2019 and U+201C do not. The byte 0xFF in the last case
  // cannot occur in UTF-8.
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"", kTextConfigNameEmpty},
      {"Week1", ""},
      {"螺纹钢组合2", ""},
      {"a\u2018b\u201d", ""},   // left single and right double quotation marks are allowed
      {"a b", kTextConfigNameSymbol},
      {"a_b", kTextConfigNameSymbol},
      {"a-b", kTextConfigNameSymbol},
      {"组合（1）", kTextConfigNameSymbol},  // full-width bracket
      {"a\u2019b", kTextConfigNameSymbol},   // right single quotation mark
      {"a\u201cb", kTextConfigNameSymbol},   // left double quotation mark
      {"组合、", kTextConfigNameSymbol},
      {"组合。", kTextConfigNameSymbol},
      {"组合【1】", kTextConfigNameSymbol},
      {"a—b", kTextConfigNameSymbol},  // em dash
      {"价￥", kTextConfigNameSymbol},
      {"a\xff", kTextConfigNameSymbol},  // no UTF-8 text
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluationConfigNameProblem(c.name), c.problem) << c.name;
}
