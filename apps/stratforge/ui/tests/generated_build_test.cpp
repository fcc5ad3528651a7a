// From a description to a module, through the real program: stratforge's
// headless road in a throw-away installation (a path holding "error"), the
// formula compiler, the build runner with g++, and the built module run by
// formularun over bars whose MACD crossings the test computes itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "documents/strategy_container.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Builds strategies by running the installed program on JSON descriptions, then runs the resulting
// modules over synthetic bars and compares their trades with a separate calculation. CloseAt feeds
// both the CSV file and that calculation, so the two sides see the same prices. Each test gets its
// own installation from the fixture, whose helpers write descriptions, start the program, read the
// user catalogue and collect trades. The 240 bars are one minute apart and run from 09:00 to
// 12:59; above 900 the hour in Bars() would pass 23.
constexpr int kBars = 240;

// The right operand is replaced only in the opening condition; the closing one keeps DEA. The
// operand goes into the JSON unescaped, so it must not hold quotes or backslashes.
std::string Description(int fast, int slow, int signal, const std::string& rightOperand = "DEA") {
  const std::string call = "MACD 平滑异同移动平均线(" + std::to_string(fast) + "," + std::to_string(slow) + "," +
                           std::to_string(signal) + ")";
  return R"J({"options": {"openCloseVol": 1, "addPrice": 0, "marketPriceType": 1, "usePreBar": 0, "nVar": 0,
                         "tipType": 0, "nVar1": 0},
             "conditions": {"开多条件": [{"indicator": ")J" +
         call + R"J(", "condition": "DIF上穿)J" + rightOperand + R"J("}],
                            "平多条件": [{"indicator": ")J" +
         call + R"J(", "condition": "DIF下穿DEA"}]}})J";
}

// Two sines of different period make the averages cross repeatedly, and the small step of i % 7
// roughens the curve. There is no randomness, so each run gives the same trades.
double CloseAt(int i) { return 3000 + 30 * std::sin(i / 9.0) + 11 * std::sin(i / 3.7) + 0.25 * (i % 7); }

// The bars 09:00, 09:01, ... of one day; the volume moves too.
std::string Bars() {
  std::string csv = "time,open,high,low,close,volume,openinterest\n";
  for (int i = 0; i < kBars; ++i) {
    // Each bar opens at the previous close, and the first at its own. High and low then lie 2
    // beyond the larger and the smaller of the two, so open and close stay inside the range.
    const double c = CloseAt(i), o = i ? CloseAt(i - 1) : c;
    char line[160];
    // Bar 75 is stamped 10:15. The volume stays between 100 and 149: bar 1 has 137, bar 2 has 124.
    std::snprintf(line, sizeof line, "2024-03-04 %02d:%02d:00,%.4f,%.4f,%.4f,%.4f,%d,1000\n", 9 + (i / 60), i % 60, o,
                  std::max(o, c) + 2, std::min(o, c) - 2, c, 100 + (i * 37) % 50);
    csv += line;
  }
  return csv;
}

// The trades the strategy makes, computed here: DIF = EMA(close, fast) -
// EMA(close, slow), DEA = EMA(DIF, signal), each EMA starting at its first
// value; a crossing compares with the tolerance 1e-5 and looks back past
// equal bars; open long on DIF crossing over DEA when flat (once a bar),
// close long on DIF crossing under DEA.
std::vector<std::pair<int, std::string>> ExpectedTrades(int fast, int slow, int signal) {
  std::vector<double> d(kBars);
  double e1 = 0, e2 = 0, e3 = 0;
  for (int i = 0; i < kBars; ++i) {
    const double c = CloseAt(i);
    // The weight is 2 / (length + 1), so 2/13 for a length of 12. All three averages start at
    // their first value, which makes d[0] exactly 0.
    e1 = i ? e1 + 2.0 / (fast + 1) * (c - e1) : c;
    e2 = i ? e2 + 2.0 / (slow + 1) * (c - e2) : c;
    const double dif = e1 - e2;
    e3 = i ? e3 + 2.0 / (signal + 1) * (dif - e3) : dif;
    d[i] = dif - e3;
  }
  // The sign is 1 for crossing over and -1 for crossing under. With d[5] = -0.3, d[6] = 0 and d[7]
  // = 0.2, bar 7 crosses over: the search starts at 6, skips the near-zero value and finds bar 5
  // on the other side. Bar 0 can never cross, as it has no bar before it.
  const auto crossed = [&](int i, int sign) {
    if (!(sign * d[i] > 1e-5)) return false;
    int j = i - 1;
    while (j > 0 && std::fabs(d[j]) < 1e-5) --j;
    return j >= 0 && sign * d[j] < -1e-5;
  };
  std::vector<std::pair<int, std::string>> trades;
  int position = 0, buyBar = 0;
  for (int i = 0; i < kBars; ++i) {
    // Bars are numbered from 1 here so that 0 in buyBar can mean that nothing was bought on this
    // bar; the recorded trades keep the index from 0.
    const int barCount = i + 1;
    if (buyBar != barCount && buyBar != 0) buyBar = 0;
    // The two crossings need opposite signs of d[i], so a bar yields at most one trade. The action
    // strings are compared with the runner's output and must match it exactly.
    if (crossed(i, -1) && position == 1) {
      trades.emplace_back(i, "Sell");
      position = 0;
    }
    if (crossed(i, 1) && position == 0 && buyBar == 0) {
      trades.emplace_back(i, "Buy");
      position = 1;
      buyBar = barCount;
    }
  }
  return trades;
}

// Fixture that gives each test a fresh installation for the user demo, along with the bars file.
// The tests talk to the program through its exit status, its output and the files it leaves
// behind.
class GeneratedBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
    // half-made installation.
    ASSERT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install, &error)) << error;
    // The folder has to exist first, because copy_file does not create it.
    fs::create_directories(install / "user/demo");
    fs::copy_file(install / "resource/Template/AutoFormula.db", install / "user/demo/AutoFormula.db");
    ASSERT_TRUE(plat::WriteFileAtomic(bars, Bars()));
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = root.path() + "/" + name;
    // This must be EXPECT: the ASSERT macros return without a value and do not compile in a
    // function that returns a string. Writing to the same name again replaces the earlier
    // description.
    EXPECT_TRUE(plat::WriteFileAtomic(path, text));
    return path;
  }
  plat::ProgramRun Stratforge(const std::vector<std::string>& args) const {
    // User and installation come before the caller's arguments, so a test lists only what is
    // special to its run.
    std::vector<std::string> all = {"demo|||||", "--dir", install.string()};
    all.insert(all.end(), args.begin(), args.end());
    return plat::RunProgramCaptured((install / "stratforge").string(), all);
  }
  // The user catalogue's value of a column for a display name ("" when none).
  std::string Column(const std::string& column, const std::string& display) const {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open((install / "system/user/demo/userformula.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      // A column name cannot be a bound parameter, so it is joined into the statement, while the
      // display name is bound. Pass only literal column names.
      const std::string sql = "select " + column + " from Function where displayname = ?";
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(q, 1, display.c_str(), -1, SQLITE_TRANSIENT);
        // A NULL column leaves the result empty, the same as a missing row or a catalogue that
        // does not open.
        if (sqlite3_step(q) == SQLITE_ROW && sqlite3_column_text(q, 0))
          value = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      }
      // The statement has to be finalized before the close, which otherwise refuses with a busy
      // status. Finalizing a null pointer, after a failed prepare, does nothing.
      sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return value;
  }
  std::vector<std::pair<int, std::string>> Trades(const fs::path& module) const {
    // One tick per bar matches ExpectedTrades, which also looks at each bar once, at its close.
    const plat::ProgramRun run =
        plat::RunProgramCaptured(FORMULARUN_PATH, {module.string(), bars, "--ticks-per-bar=1", "--no-plots"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::pair<int, std::string>> trades;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      Json::Value v;
      Json::CharReaderBuilder b;
      std::istringstream ls(line);
      // Lines that do not parse as JSON and events other than trades are skipped, so the runner
      // may print more without disturbing the comparison.
      if (!Json::parseFromStream(b, ls, &v, nullptr) || v["event"].asString() != "trade") continue;
      trades.emplace_back(v["bar"].asInt(), v["action"].asString());
    }
    return trades;
  }
  std::vector<fs::path> UserModules() const {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty iteration instead of an
    // exception, so the result is an empty list before the first build.
    for (const auto& e : fs::directory_iterator(install / "system/user/demo", ec))
      if (e.path().extension() == ".so") found.push_back(e.path());
    return found;
  }

  // Must stay ahead of the next two members: they are initialized in declaration order and both
  // take their path from it.
  suitetest::TempDir root;
  fs::path install = fs::path(root.path()) / "build-error-x/suite";
  std::string bars = root.path() + "/bars.csv";
};

TEST_F(GeneratedBuild, ADescriptionBecomesAModuleThatTradesTheCrossings) {
  const std::string desc = Write("macd.json", Description(12, 26, 9));
  const plat::ProgramRun run = Stratforge({"--build", desc, "--name", "ABC"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::smatch m;
  // The first group is the class name, which is the strategy name plus 14 digits; the second is
  // the module's path. The path is matched up to the first whitespace, so the installation path
  // must not contain any.
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("策略编译成功! (ABC_[0-9]{14}) (\\S+\\.so)"))) << run.out;
  const std::string funcname = m[1];
  const fs::path module = install / "system/user/demo" / (funcname + ".so");
  EXPECT_EQ(fs::path(m[2].str()), module);
  ASSERT_TRUE(fs::is_regular_file(module));
  // RTLD_NOW resolves the undefined functions at load time, so a module with a missing one fails
  // here and not halfway through a run.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  for (const char* symbol : {"CreateFormula", "SetFormlaVar", "BindData", "Execute", "FormulaClear", "UnBindData",
                             "DeleteFormula", "FormulaLayoutMark"})
    EXPECT_NE(::dlsym(handle, symbol), nullptr) << symbol;
  ::dlclose(handle);
  EXPECT_EQ(Column("compiled", "ABC"), "1");
  EXPECT_EQ(Column("para_name", "ABC"), "MACD1_SHORT,MACD1_LONG,MACD1_M");
  EXPECT_FALSE(fs::exists(install / "system/formula" / funcname)) << "the build folder is gone";
  EXPECT_EQ(plat::ReadWholeFile((install / "system/user/demo/UpdatePolicy").string()).value_or(""), "1");

  const auto expected = ExpectedTrades(12, 26, 9);
  // Guards the comparison below: two empty lists would be equal and prove nothing.
  ASSERT_GE(expected.size(), 4u) << "the bars cross more than once";
  EXPECT_EQ(Trades(module), expected);

  // Built again from other lengths: the strategy's module replaced, trading the new crossings.
  const std::string fast = Write("macd_fast.json", Description(5, 13, 4));
  const plat::ProgramRun again = Stratforge({"--build", fast, "--name", "ABC"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(UserModules(), std::vector<fs::path>{module}) << "one module, the same class";
  const auto fastTrades = ExpectedTrades(5, 13, 4);
  // The two expectations must differ, otherwise a module left over from the first build would pass
  // the last check.
  EXPECT_NE(fastTrades, expected);
  EXPECT_EQ(Trades(module), fastTrades);
}

TEST_F(GeneratedBuild, WhatCannotBeBuiltSaysWhyAndMakesNoModule) {
  struct Case {
    const char* what;
    std::string description;
    std::string name;
    std::string message;
  };
  // The cases fail at different stages: parsing, indicator lookup, missing conditions, the name
  // check and finally the compiler. They share one installation, so the checks for no module and
  // no UpdatePolicy also cover what earlier cases left behind.
  const std::vector<Case> cases = {
      {"no JSON", "{not json", "A1", "描述文件不是JSON对象"},
      {"an unknown indicator",
       R"J({"conditions": {"开多条件": [{"indicator": "KDJ 随机指标(9,3,3)", "condition": "K上穿D"}]}})J", "A2",
       "未知的指标 KDJ 随机指标(9,3,3)"},
      {"no conditions", R"J({"options": {"nVar": 1}})J", "A3", "没有开平仓条件数据,请确认!"},
      {"a name with a leading digit", Description(12, 26, 9), "1MA",
       "请检查策略名。策略名不允许出现英文特殊字符，也不允许第一个字符为数字。"},
      {"a typed operand that is no line and no number", Description(12, 26, 9, "abc"), "A4", "策略编译失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const plat::ProgramRun run = Stratforge({"--build", Write("d.json", c.description), "--name", c.name});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(UserModules().empty());
    EXPECT_FALSE(fs::exists(install / "system/user/demo/UpdatePolicy"));
  }
  // Only the strategy that reached the compiler has a catalogue row, not compiled, and no build folder.
  EXPECT_EQ(Column("compiled", "A4"), "0");
  // An empty answer could also mean an unreadable catalogue; the "0" found for A4 just above rules
  // that out.
  EXPECT_EQ(Column("compiled", "A3"), "");
  // rfind with position 0 matches only at the start of the name, so this looks for folders
  // beginning with "A4_".
  for (const auto& e : fs::directory_iterator(install / "system/formula"))
    EXPECT_EQ(e.path().filename().string().rfind("A4_", 0), std::string::npos) << e.path();
  // Misuse.
  EXPECT_EQ(Stratforge({"--build", Write("d.json", Description(12, 26, 9))}).status, 1) << "no name";
  // Started directly, because the helper would put the user argument in front. This misuse exits
  // with 2, while a failed build or a missing name exits with 1.
  EXPECT_EQ(plat::RunProgramCaptured((install / "stratforge").string(),
                                     {"--dir", install.string(), "--build", Write("d.json", "{}"), "--name", "X"})
                .status,
            2)
      << "--build without a user";
}

// Every indicator call the installation ships builds into a strategy that
// runs: its quick conditions as the open and close of a long position, with
// the module's default lengths.
TEST_F(GeneratedBuild, EveryShippedIndicatorCallBuildsAndRuns) {
  // The keys must equal the shipped display names byte for byte, and each value holds the lengths
  // that go between the brackets of the call.
  const std::map<std::string, std::string> defaults = {
      {"MACD 平滑异同移动平均线", "12,26,9"}, {"TRIX 三重指数平滑移动平均线", "14,9"},
      {"HCL 均线通道", "10"},                 {"PUBU 瀑布线", "4,6,9,13,18,24"},
      {"MA 移动平均线组合", "5,10,20,30,60"}, {"Vol 成交量", "5,10"},
  };
  struct Row {
    std::string display, open, close;
  };
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((install / "system/formula/lib/formula.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  // Columns are read by position below: 1 is the display name, 3 the lines, 4 and 5 the opening
  // and closing conditions. A change in the table's column order would break this.
  ASSERT_EQ(sqlite3_prepare_v2(db, "select * from FunCall", -1, &q, nullptr), SQLITE_OK);
  const auto text = [&](int column) {
    const auto* t = sqlite3_column_text(q, column);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  while (sqlite3_step(q) == SQLITE_ROW) {
    // Keeps the part before the first bar: "A|B" gives "A". Without a bar, find returns npos and
    // substr keeps the whole text.
    const std::string line = text(3).substr(0, text(3).find('|'));
    // A row without quick conditions: its first line against zero.
    rows.push_back({text(1), text(4).empty() ? line + ">0" : text(4).substr(0, text(4).find('|')),
                    text(5).empty() ? line + "<0" : text(5).substr(0, text(5).find('|'))});
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  // Equal counts together with the lookup in the loop catch a new row, a dropped one and a renamed
  // one.
  ASSERT_EQ(rows.size(), defaults.size()) << "a shipped row without a case here";
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.display);
    const auto lengths = defaults.find(row.display);
    ASSERT_NE(lengths, defaults.end());
    const std::string call = row.display + "(" + lengths->second + ")";
    const std::string desc = R"J({"conditions": {"开多条件": [{"indicator": ")J" + call + R"J(", "condition": ")J" +
                             row.open + R"J("}], "平多条件": [{"indicator": ")J" + call + R"J(", "condition": ")J" +
                             row.close + R"J("}]}})J";
    // Names run S1, S2 and so on, so each build is a strategy of its own in the shared
    // installation.
    const std::string name = "S" + std::to_string(++n);
    const plat::ProgramRun run = Stratforge({"--build", Write("d.json", desc), "--name", name});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, std::regex("策略编译成功! (" + name + "_[0-9]{14})"))) << run.out;
    const fs::path module = install / "system/user/demo" / (m[1].str() + ".so");
    ASSERT_TRUE(fs::is_regular_file(module));
    // No trades are calculated for these indicators; the check is only that each module runs and
    // trades at least once.
    EXPECT_FALSE(Trades(module).empty()) << "the quick conditions trade over the test's bars";
  }
}

TEST_F(GeneratedBuild, GenerateWritesTheScriptContainerOnly) {
  const std::string out = root.path() + "/macd.qrx";
  const plat::ProgramRun run = Stratforge({"--generate", Write("macd.json", Description(12, 26, 9)), "--out", out});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::is_regular_file(out));
  EXPECT_TRUE(UserModules().empty());
  EXPECT_EQ(Column("compiled", "generated"), "") << "no catalogue row";
  std::string text, password;
  ASSERT_TRUE(StrategyContainer::Read(out, text, password));
  // Position 0 makes this a test of the beginning of the script, whose lines end in CR LF.
  EXPECT_EQ(text.rfind("Params\r\nNumeric MACD1_SHORT(12);\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("MacdFun(MACD1_SHORT,MACD1_LONG,MACD1_M,DIF1,DEA1,MACD1);"), std::string::npos) << text;
  EXPECT_NE(text.find("Buy(1,Q_AskPrice(0)+0*OneJump() ); "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 5), "End\r\n");
  // A description that cannot be generated writes nothing.
  fs::remove(out);
  EXPECT_EQ(Stratforge({"--generate", Write("none.json", "{}"), "--out", out}).status, 1);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
