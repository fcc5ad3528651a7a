// The rules in which the desktop build and the phone build of the run-time
// differ. This file is compiled into the tests of both builds; every row
// observes one rule and states what each build gives, and each build checks
// its own column.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formula/appdir.h"
#include "function_fixture.h"
#include "harness.h"
#include "testing/suite_test.h"

#ifdef FORMULA_PHONE_BUILD
// The shared table test takes the suite name of its build, so it is reported together with the
// tests only that build has.
#define BUILD_RULES PhoneBuildRules
#else
#define BUILD_RULES DesktopBuildRules
#endif

namespace {

using rt_test::Rig;

// One spelling for every observed number, so that a row can compare plain strings. NaN and
// infinity are written by hand because printf may add a sign to NaN. Ten significant digits keep
// 2000000 and -1000000000 out of exponent form.
std::string Num(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Both builds take their application folder from the test's installation.
struct Install {
  suitetest::TempInstallDir dir;
  Install() {
#ifdef FORMULA_PHONE_BUILD
    // The phone build takes the folder from this global and not from the program's location, so it
    // is pointed at the temporary installation.
    g_Formula_AppPath = dir.path();
#endif
  }
  ~Install() {
#ifdef FORMULA_PHONE_BUILD
    // The global outlives the row; left set, it would break the row that expects an empty folder.
    // The destructor body runs before dir is destroyed, so the global never names a removed
    // folder.
    g_Formula_AppPath.clear();
#endif
  }
};

// A rig whose one bar (09:00, high 105, low 95, last 100) carries a
// two-sided quote (ask 100.5, bid 99.5) inside a daily closing window.
void QuoteInClosingWindow(Rig& rig) {
  TickValue bar = rt_test::Bar(1709514000, 100);  // 2024-03-04 09:00
  bar.high = 105;
  bar.low = 95;
  // assign(1, bar) replaces whatever history there was, leaving exactly one bar.
  rig.data->KBarData.Edit([&](std::vector<TickValue>& bars) { bars.assign(1, bar); });
  // The quote goes into the current tick only; the bar in the history has none. Bid 99.5, last 100
  // and ask 100.5 all differ, so the price of a trade tells which of them was used.
  rig.data->m_tv = bar;
  rig.data->m_tv.sellPrice = 100.5;
  rig.data->m_tv.buyPrice = 99.5;
  auto& p = rig.f.m_formulaAutoTradeParam;
  p.isCloseEveryDay = true;
  // Seconds of the day: the window runs from 32400 to 32459, and the bar at 09:00 falls on its
  // first second.
  p.sellTime = 9 * 3600;
  p.sellTimeEnd = 9 * 3600 + 59;
}

// Plot the values one bar each; the points of the line.
std::vector<double> Plotted(const std::string& name, const std::vector<double>& values, size_t room = 0) {
  Rig rig;
  rig.data->KBarData.reserve(room);  // room for the history: the line never grows on the way
  // Declared before the body, which captures it by reference: the loop below moves i on and each
  // pass plots values[i].
  size_t i = 0;
  rig.f.body = [&](rt_test::LambdaFormula& f) { f.PlotNumeric(f.Data(0).BarTime(0), name, values[i]); };
  for (i = 0; i < values.size(); ++i) rig.Pass(100);
  std::vector<double> out;
  // Read after the last pass and not as each point is plotted, so changes made later to earlier
  // points are seen.
  for (const CurveType& p : rig.f.time_Value_type_map[name]) out.push_back(p.m_value);
  return out;
}

// Feeds the whole series to one function object and keeps the last bar's answer. The series must
// not be empty, as back() needs an element.
template <typename Fn, typename Call>
double LastResult(const std::vector<double>& xs, Call call) {
  return fntest::Feed<Fn>(xs, call).back();
}

struct Rule {
  const char* what;
  // Runs the rule from scratch with its own rig and returns the result as text, so rows share no
  // formula state.
  std::function<std::string()> observe;
  std::string desktop;
  std::string phone;
};

// Built once on first use; the returned reference stays valid for the rest of the program.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"a comparison with operands below -100000",
       [] {
         // Two equal operands, so a plain comparison says 1, as the phone build does; the desktop
         // build answers 0 for values this low.
         Rig rig;
         return Num(rig.f.Double_Compare(-200000, -200000, COMPARE_EQUAL));
       },
       "0", "1"},
      {"a new line first plotted with two million",
       [] { return Num(Plotted("MA5", {2000000, 3500}).front()); }, "nan", "2000000"},
      {"the leading zeros of a line once a real value arrives",
       [] { return Num(Plotted("MA5", {0, 0, 12.5}).front()); }, "nan", "0"},
      {"a line with room for its points: zeros, a value, then NaN, -1e9 and 2e6",
       [] {
         std::string out;
         // Room for 64 points against the 7 plotted. On the desktop only the zeros before 12.5
         // turn into nan: the last 0 stays, and so does 2e6, which as the very first value of a
         // line would be nan.
         for (const double v : Plotted("L", {0, 0, 12.5, fntest::kNaN, -1e9, 2e6, 0}, 64)) out += Num(v) + " ";
         return out;
       },
       "nan nan 12.5 nan -1000000000 2000000 0 ", "0 0 12.5 nan -1000000000 2000000 0 "},
      {"the fee field of a trade record on the third bar",
       [] {
         Rig rig;
         // Three passes put the trade on the third bar; the desktop's fee of 2 equals that bar's
         // number counted from zero.
         for (int i = 0; i < 3; ++i) rig.Pass(100);
         rig.f.Buy("rb2405", 5, 1, 100);
         return Num(rig.f.m_tradeDataVec.at(0).fee);
       },
       "2", "0"},
      {"the request to clear the strategy's position at the host",
       [] {
         Install install;
         Rig rig;
         QuoteInClosingWindow(rig);
         rig.f.m_handleDatahrType = REAL_DATA;
         rig.f.ClearPosition();
         std::string out;
         // Joins every host call with its numbers, so an extra call would change the text and fail
         // the row. The 5 is the policy id; 43 is the number ClearPolicyPosition sends.
         for (const auto& c : rig.recorder.calls) {
           out += c.entry;
           for (double n : c.numbers) out += " " + Num(n);
         }
         return out;
       },
       "query 5 43", "handle 1 5"},
      {"the clearing close of a short lot with a two-sided quote",
       [] {
         Install install;
         Rig rig;
         QuoteInClosingWindow(rig);
         // One short lot is open, so clearing has to record a closing trade, whose price is then
         // read.
         rig.f.m_logicPositionShortCount = 1;
         rig.f.ClearPosition();
         return Num(rig.f.m_tradeDataVec.at(0).price);
       },
       "99.5", "100"},  // the bid itself / the last price (below the ask)
      {"where the clearing texts go",
       [] {
         Install install;
         Rig rig;
         QuoteInClosingWindow(rig);
         ::testing::internal::CaptureStdout();
         rig.f.ClearPosition();
         const std::string out = ::testing::internal::GetCapturedStdout();
         std::string where;
         // The two names are appended to one string: text found in both places would give
         // "standard outputlog file", which matches neither column, so each build must write to
         // exactly one.
         if (out.find("策略内部 每日清仓") != std::string::npos) where += "standard output";
         if (install.dir.exists("system/error/formula.txt") &&
             install.dir.read("system/error/formula.txt").find("策略内部 每日清仓") != std::string::npos)
           where += "log file";
         return where;
       },
       "log file", "standard output"},
      {"the application folder before the embedding program sets one",
       [] {
         // Not the Install struct, which would set the phone build's folder and spoil what this
         // row observes.
         suitetest::TempInstallDir install;  // the program's folder
         const std::string p = Formula_GetAppPath1();
         return p.empty() ? std::string("empty") : p == install.path() ? std::string("program folder") : p;
       },
       "program folder", "empty"},
      {"Highest over -5, NaN, -3",
       [] {
         // All values are negative, so the phone's 0 is no value of the window but an effect of
         // the NaN. The desktop passes over the NaN and finds -3.
         return Num(LastResult<Highest>({-5, fntest::kNaN, -3}, [](Highest& h, double x) { return h.Calculate(x, 3); }));
       },
       "-3", "0"},
      {"Lowest over 5, NaN, 3",
       [] {
         // The mirror case: with positive values, 0 lies below all of them and so cannot come from
         // the data.
         return Num(LastResult<Lowest>({5, fntest::kNaN, 3}, [](Lowest& l, double x) { return l.Calculate(x, 3); }));
       },
       "3", "0"},
      {"CrossOver of 1, NaN, 2 over a constant 0.5",
       [] {
         // Neither number is ever below 0.5, so there is no real crossing and the desktop says 0.
         // The phone build reports one on the bar after the NaN.
         return Num(LastResult<CrossOver>({1, fntest::kNaN, 2}, [](CrossOver& c, double x) { return c.Calculate(x, 0.5); }));
       },
       "0", "1"},
      {"CrossUnder of -1, NaN, -2 under a constant -0.5",
       [] {
         return Num(
             LastResult<CrossUnder>({-1, fntest::kNaN, -2}, [](CrossUnder& c, double x) { return c.Calculate(x, -0.5); }));
       },
       "0", "1"},
      {"SMA with Length 0 on the second bar",
       [] { return Num(LastResult<SMA>({3, 6}, [](SMA& s, double x) { return s.Calculate(x, 0, 1); })); }, "nan",
       "inf"},
      {"the host's number of the ask-price query",
       [] {
         Rig rig;
         rig.Pass(100);
         rig.f.m_handleDatahrType = REAL_DATA;
         rig.f.Q_AskPrice("rb2405", 0);
         // The second number of a query record is the host's code; at(0) relies on the pass itself
         // making no host call.
         return Num(rig.recorder.calls.at(0).numbers.at(1));
       },
       "7", "6"},
      {"FileDelete of an existing file",
       [] {
         Install install;
         install.dir.write("system/error/FormulaLog/a.txt", "x");
         Rig rig;
         // The result is 0 in both builds, even where the file was deleted, so only the check for
         // the file tells them apart.
         const Bool r = rig.f.FileDelete("a.txt");
         return Num(r) + (install.dir.exists("system/error/FormulaLog/a.txt") ? " kept" : " removed");
       },
       "0 removed", "0 kept"},
  };
  return rules;
}

TEST(BUILD_RULES, EachRuleAsThisBuildGivesIt) {
  for (const Rule& r : Rules()) {
    SCOPED_TRACE(r.what);
    // Guards the table itself: a row with equal columns would describe no difference between the
    // builds.
    EXPECT_NE(r.desktop, r.phone);
    // Only the column of the running build is checked; the other is checked when the file is
    // compiled into that build's tests.
    EXPECT_EQ(r.observe(), kFormulaPhoneBuild ? r.phone : r.desktop);
  }
}

#ifndef FORMULA_PHONE_BUILD
// A host names the modules' application folder in the environment (an
// absolute path, trailing '/' dropped); otherwise it is the program's folder.
TEST(DesktopBuildRules, TheHostNamesTheApplicationFolder) {
  suitetest::TempInstallDir program;  // the program's folder
  suitetest::TempDir named;
  // A trailing '/' is dropped, and a relative or empty value counts as not set. "-" stands for
  // unset because the empty string is a case of its own.
  const struct {
    std::string value;  // "-": unset
    std::string folder;
  } cases[] = {{named.path() + "/", named.path()}, {named.path(), named.path()}, {"relative/dir", program.path()},
               {"", program.path()}, {"-", program.path()}};
  for (const auto& c : cases) {
    if (c.value == "-")
      ::unsetenv(kFormulaAppDirVariable);
    else
      ::setenv(kFormulaAppDirVariable, c.value.c_str(), 1);
    EXPECT_EQ(Formula_GetAppPath1(), c.folder) << c.value;
  }
  ::setenv(kFormulaAppDirVariable, named.path().c_str(), 1);
  // Beyond the path function, the file functions must follow too: the append lands under the named
  // folder and leaves nothing in the program's.
  Rig rig;
  EXPECT_TRUE(rig.f.FileAppend("a.txt", "x"));
  EXPECT_TRUE(std::filesystem::exists(named.path() + "/system/error/FormulaLog/a.txt"));
  EXPECT_FALSE(program.exists("system/error/FormulaLog/a.txt"));
  ::unsetenv(kFormulaAppDirVariable);
}

// The trace switch and the application folder are read once a thread and
// followed: after every change of the environment (a variable added at the
// end, one changed, one removed before or after them, a removal and then an
// addition, which may reuse the array in place) each answers what the
// environment says now, and the module's log file moves with the folder.
TEST(DesktopBuildRules, TheTraceSwitchAndTheFolderFollowEveryChangeOfTheEnvironment) {
  // Both variables start unset whatever the surrounding environment holds, so the first step
  // already has a known answer.
  const suitetest::ScopedEnv trace("SUITE_DEBUG_TRACE", nullptr);
  const suitetest::ScopedEnv appDir(kFormulaAppDirVariable, nullptr);
  suitetest::TempInstallDir program;
  suitetest::TempDir a;
  suitetest::TempDir b;
  // The using-declaration makes WriteFormulaLog callable from the test.
  struct LogWriter : rt_test::LambdaFormula {
    using FormulaBase::WriteFormulaLog;
  };
  // "A" and "B" are placeholders, swapped for the temporary folders in the loop because their
  // paths are known only at run time.
  const struct {
    const char* name;
    const char* value;  // nullptr: unset
  } steps[] = {
      {"SUITE_DEBUG_TRACE", nullptr},
      {"ENV_WATCH_BEFORE", "1"},
      {"SUITE_DEBUG_TRACE", "1"},
      {kFormulaAppDirVariable, "A"},
      {"SUITE_DEBUG_TRACE", "2"},
      {"ENV_WATCH_BEFORE", nullptr},
      {kFormulaAppDirVariable, "B"},
      {"SUITE_DEBUG_TRACE", nullptr},
      {"ENV_WATCH_AFTER", "1"},
      {"ENV_WATCH_AFTER", nullptr},
      {"SUITE_DEBUG_TRACE", "3"},
      {kFormulaAppDirVariable, nullptr},
      {"ENV_WATCH_BEFORE", "2"},
      {kFormulaAppDirVariable, "A"},
      {"SUITE_DEBUG_TRACE", nullptr},
      {"ENV_WATCH_BEFORE", nullptr},
  };
  // One writer for all steps, so a log path kept from an earlier folder would show up as a missing
  // line.
  LogWriter writer;
  int line = 0;
  for (const auto& step : steps) {
    std::string value = step.value != nullptr ? step.value : "";
    if (value == "A") value = a.path();
    // Folder B is given with a trailing '/' and A without, so both spellings are followed through
    // changes.
    if (value == "B") value = b.path() + "/";
    if (step.value == nullptr)
      ::unsetenv(step.name);
    else
      ::setenv(step.name, value.c_str(), 1);
    const std::string what = std::string(step.name) + "=" + (step.value != nullptr ? value : "(unset)");
    // The switch depends on the variable being present, not on its value: "1", "2" and "3" all
    // count as on.
    EXPECT_EQ(Formula_DebugTraceOn(), std::getenv("SUITE_DEBUG_TRACE") != nullptr) << what;
    const char* dir = std::getenv(kFormulaAppDirVariable);
    std::string folder = dir != nullptr ? dir : program.path();
    // The expected folder is worked out here from the environment; the size check keeps a bare "/"
    // from becoming empty.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    EXPECT_EQ(Formula_GetAppPath1(), folder) << what;
    // The counter makes every text unique, so a line left in the same folder by an earlier step
    // cannot satisfy the search.
    const std::string text = "line " + std::to_string(++line) + "\n";
    writer.WriteFormulaLog(text);
    std::string written;
    // If the file cannot be opened, written stays empty and the check below fails for this step.
    if (std::FILE* f = std::fopen((folder + "/system/error/formula.txt").c_str(), "rb")) {
      char buffer[4096];
      // At most six of these short texts land in any one folder, so a single read into the buffer
      // is enough.
      written.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
      std::fclose(f);
    }
    EXPECT_NE(written.find(text), std::string::npos) << what;
  }
}
#endif

#ifdef FORMULA_PHONE_BUILD
// The phone build has no fallback folder: while the global is empty FileAppend fails, and once it
// is set the same call succeeds without a new formula object.
TEST(PhoneBuildRules, TheEmbeddingProgramSetsTheApplicationFolder) {
  suitetest::TempDir folder;
  Rig rig;
  EXPECT_FALSE(rig.f.FileAppend("a.txt", "x"));  // no folder yet: nothing written anywhere
  g_Formula_AppPath = folder.path();
  EXPECT_EQ(Formula_GetAppPath1(), folder.path());
  EXPECT_TRUE(rig.f.FileAppend("a.txt", "x"));
  std::FILE* f = std::fopen((folder.path() + "/system/error/FormulaLog/a.txt").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) std::fclose(f);
  // Put back to empty, as the rule table expects no folder and tests may run in another order.
  g_Formula_AppPath.clear();
}
#endif

}  // namespace
