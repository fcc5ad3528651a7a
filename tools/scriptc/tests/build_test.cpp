// From script to running module: scriptc compiles a script and builds it with
// the installation's toolchain; the test host runs the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <json/json.h>
#include <signal.h>
#include <unistd.h>

#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

struct BuildTest : ::testing::Test {
  suitetest::TempDir dir;
  std::string suite = suitetest::BuiltSuiteDir();

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // scriptc --build; its exit status and output.
  int Build(const std::string& script, const std::string& cls, std::string& output,
            const std::string& kind = "formula") {
    return plat::RunProgram(suite + "/scriptc",
                                 {Write(cls + ".txt", script), "--class", cls, "--kind", kind, "--out", dir.path(),
                                  "--build"},
                                 output, true);
  }
  // The test host's JSON lines of one event kind.
  std::vector<Json::Value> Run(const std::string& module, const std::string& bars,
                               const std::vector<std::string>& extra, const std::string& event) {
    std::vector<std::string> args = {module, bars, "--mode", "his", "--code", "rb2405"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    EXPECT_EQ(plat::RunProgram(suite + "/formularun", args, out), 0) << out;
    std::vector<Json::Value> events;
    std::istringstream lines(out);
    Json::CharReaderBuilder reader;
    for (std::string line; std::getline(lines, line);) {
      Json::Value v;
      std::istringstream in(line);
      if (Json::parseFromStream(reader, in, &v, nullptr) && v["event"].asString() == event) events.push_back(v);
    }
    return events;
  }
};

}  // namespace

TEST_F(BuildTest, ScriptWithFunctionsLoopsAndClassesPlotsTheRightAverage) {
  const std::string script = R"(// 均线测试
Function Numeric LoopAvg
Params
  NumericSeries Price(0);
  Numeric Length(5);
Vars
  Numeric i(0);
  Numeric s(0);
Begin
  s = 0;
  For i = 0 To Length - 1
  {
    s = s + Price[i];
  }
  Return s / Length;
End
EndFunction

Params
  Numeric Length(10);
Vars
  NumericSeries mine(0);
  NumericSeries sys(0);
  NumericSeries crosses(0);
Begin
  mine = LoopAvg(Close, Length);
  sys = Average(Close, Length);
  If (CrossOver(Close, sys))
  {
    crosses = crosses + 1;
  }
  PlotNumeric("Mine", mine);
  PlotNumeric("Sys", sys);
  PlotNumeric("Crosses", crosses);
End
)";
  std::string out;
  ASSERT_EQ(Build(script, "AvgProbe", out), 0) << out;
  ASSERT_TRUE(fs::exists(dir.path() + "/AvgProbe.so")) << out;

  // 200 bars of a wave.
  std::ostringstream csv;
  csv << "time,open,high,low,close,volume,openinterest\n";
  std::vector<double> closes;
  for (int i = 0; i < 200; ++i) {
    const double c = 3500 + std::round(40 * std::sin(i / 7.0) + (i % 5) * 3);
    closes.push_back(c);
    char line[128];
    std::snprintf(line, sizeof line, "2024-03-%02d %02d:%02d:00,%.0f,%.0f,%.0f,%.0f,100,20000\n", 4 + i / 60,
                  9 + (i % 60) / 60, i % 60, c, c + 5, c - 5, c);
    csv << line;
  }
  const std::string bars = Write("wave.csv", csv.str());
  const auto plots = Run(dir.path() + "/AvgProbe.so", bars, {"--param", "Length=10"}, "plot");
  std::map<std::string, std::vector<double>> lines;
  for (const auto& p : plots) lines[p["name"].asString()].push_back(p["value"].isNull() ? NAN : p["value"].asDouble());
  ASSERT_EQ(lines["Mine"].size(), 200u);
  ASSERT_EQ(lines["Sys"].size(), 200u);
  int checked = 0;
  for (size_t i = 9; i < 200; ++i) {
    double sum = 0;
    for (size_t k = i - 9; k <= i; ++k) sum += closes[k];
    EXPECT_NEAR(lines["Mine"][i], sum / 10, 1e-6) << i;
    EXPECT_NEAR(lines["Sys"][i], sum / 10, 1e-6) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 191);
  EXPECT_GT(lines["Crosses"].back(), 0);
}

TEST_F(BuildTest, SeriesArgumentsReadAsTheValuesOfEachCall) {
  // A function's series parameter holds the value of each call: a call made
  // on every other bar sees every other value, and a caller's series changed
  // after the call still reads as it was handed over.
  const std::string script = R"(
Function Numeric Back2
Params
  NumericSeries Price(0);
Begin
  Return Price[2];
End
EndFunction

Vars
  NumericSeries s(0);
  NumericSeries evens(0);
  NumericSeries late(0);
  NumericSeries kept(0);
Begin
  s = Close;
  If (CurrentBar % 2 == 0)
  {
    evens = Back2(s);
  }
  late = Back2(Close);
  kept = Back2(s);
  s = 0;
  PlotNumeric("Evens", evens);
  PlotNumeric("Late", late);
  PlotNumeric("Kept", kept);
End
)";
  std::string out;
  ASSERT_EQ(Build(script, "EveryOther", out), 0) << out;
  std::ostringstream csv;
  csv << "time,open,high,low,close,volume,openinterest\n";
  std::vector<double> closes;
  for (int i = 0; i < 40; ++i) {
    const double c = 3000 + (i * 37) % 101;
    closes.push_back(c);
    char line[128];
    std::snprintf(line, sizeof line, "2024-03-04 09:%02d:00,%.0f,%.0f,%.0f,%.0f,100,20000\n", i, c, c, c, c);
    csv << line;
  }
  const auto plots = Run(dir.path() + "/EveryOther.so", Write("bars.csv", csv.str()), {}, "plot");
  std::map<std::string, std::vector<double>> lines;
  for (const auto& p : plots) lines[p["name"].asString()].push_back(p["value"].isNull() ? NAN : p["value"].asDouble());
  ASSERT_EQ(lines["Evens"].size(), closes.size());
  ASSERT_EQ(lines["Late"].size(), closes.size());
  ASSERT_EQ(lines["Kept"].size(), closes.size());
  for (size_t i = 4; i < closes.size(); ++i) {
    EXPECT_EQ(lines["Evens"][i], closes[i - i % 2 - 4]) << i;
    EXPECT_EQ(lines["Late"][i], closes[i - 2]) << i;
    EXPECT_EQ(lines["Kept"][i], closes[i - 2]) << i;
  }
}

TEST_F(BuildTest, CrossingsReadTheValuesOfEachCall) {
  // Crossings called on every pass with series nothing writes afterwards
  // read those series in place; one called on every other bar, and one
  // whose series is overwritten after the call, still see the values each
  // call handed over. All against a plain model of the rule.
  const std::string script = R"(
Vars
  NumericSeries p1(0);
  NumericSeries p2(0);
  NumericSeries q1(0);
  NumericSeries q2(0);
  NumericSeries upward(0);
  NumericSeries downward(0);
  NumericSeries everyOther(0);
  NumericSeries lateUnder(0);
Begin
  p1 = Close;
  p2 = Open;
  upward = CrossOver(p1, p2);
  downward = CrossUnder(p1, p2);
  If (CurrentBar % 2 == 1)
  {
    everyOther = CrossOver(p1, p2);
  }
  q1 = Close;
  q2 = Open;
  lateUnder = CrossUnder(q1, q2);
  q1 = Open + 1;
  PlotNumeric("Up", upward);
  PlotNumeric("Down", downward);
  PlotNumeric("Odd", everyOther);
  PlotNumeric("Late", lateUnder);
End
)";
  std::string out;
  ASSERT_EQ(Build(script, "Crossings", out), 0) << out;
  std::ostringstream csv;
  csv << "time,open,high,low,close,volume,openinterest\n";
  std::vector<double> closes;
  const int bars = 60;
  for (int i = 0; i < bars; ++i) {
    // Around the open of 3000: runs above, below and equal to it.
    static const int kSteps[] = {-2, -1, 0, 0, 1, 2, 1, 0, -1, -1, -2, 0, 0, -1, 1, 1, 0, 2, -2, -1, 0, 1, 0};
    const double c = 3000 + kSteps[i % std::size(kSteps)];
    closes.push_back(c);
    char line[128];
    std::snprintf(line, sizeof line, "2024-03-04 09:%02d:00,3000,3010,2990,%.0f,100,20000\n", i, c);
    csv << line;
  }
  // The crossing of the values x, y handed by the calls so far (newest
  // last), called on bar `bar`: over (or under) now, under (or over) at the
  // latest earlier call where the two differ; a value before the first call
  // compares as nothing.
  auto cross = [](const std::vector<double>& x, const std::vector<double>& y, int bar, bool over) {
    const long n = static_cast<long>(x.size()) - 1;
    auto rel = [&](long back, int sign) {
      if (n - back < 0) return false;
      const double z = x[n - back] - y[n - back];
      return sign > 0 ? z > 1e-5 : sign < 0 ? z < -1e-5 : std::fabs(z) < 1e-5;
    };
    if (!rel(0, over ? 1 : -1)) return 0.0;
    long counter = 1;
    while (rel(counter, 0) && counter < bar) ++counter;
    return rel(counter, over ? -1 : 1) ? 1.0 : 0.0;
  };
  std::map<std::string, std::vector<double>> want;
  std::vector<double> x, y, oddX, oddY;
  double odd = 0;
  for (int i = 0; i < bars; ++i) {
    x.push_back(closes[i]);
    y.push_back(3000);
    want["Up"].push_back(cross(x, y, i, true));
    want["Down"].push_back(cross(x, y, i, false));
    want["Late"].push_back(cross(x, y, i, false));  // the values of the calls, not the 3001 written after
    if (i % 2 == 1) {
      oddX.push_back(closes[i]);
      oddY.push_back(3000);
      odd = cross(oddX, oddY, i, true);
    }
    want["Odd"].push_back(odd);
  }
  const auto plots = Run(dir.path() + "/Crossings.so", Write("cross.csv", csv.str()), {}, "plot");
  std::map<std::string, std::vector<double>> lines;
  // Leading zeros of a line are blanked: read them as 0.
  for (const auto& p : plots) lines[p["name"].asString()].push_back(p["value"].isNull() ? 0 : p["value"].asDouble());
  for (const char* name : {"Up", "Down", "Odd", "Late"}) {
    EXPECT_EQ(lines[name], want[name]) << name;
    EXPECT_GT(std::count(want[name].begin(), want[name].end(), 1.0), 2) << name;
  }
  // Read in place, the late crossing would see 3001 on every earlier bar.
  std::vector<double> overwritten;
  for (int i = 0; i < bars; ++i) overwritten.push_back(i > 0 && closes[i] < 3000 ? 1.0 : 0.0);
  EXPECT_NE(want["Late"], overwritten);
}

TEST_F(BuildTest, TheTradingProbeAsAScriptTradesLikeTheProbe) {
  const std::string script = R"(Params
  Numeric Lots(1);
Vars
  Numeric hh(0);
Begin
  hh = High[1];
  If (MarketPosition == 0 And Close > hh) Buy(Lots, Close);
  If (MarketPosition == 1 And Close < Low[1]) Sell(Lots, Close);
End
)";
  std::string out;
  ASSERT_EQ(Build(script, "BreakoutScript", out), 0) << out;
  const std::string bars = suite + "/system/formula/sample/updown.csv";
  auto strip = [](std::vector<Json::Value> trades) {
    std::vector<std::string> texts;
    for (auto& t : trades) texts.push_back(t["time"].asString() + " " + t["action"].asString() + " " +
                                           std::to_string(t["vol"].asInt()) + " @ " + t["price"].asString());
    return texts;
  };
  const auto mine = strip(Run(dir.path() + "/BreakoutScript.so", bars, {}, "trade"));
  const auto probe = strip(Run(suite + "/system/formula/sample/probe_trade.so", bars, {}, "trade"));
  EXPECT_FALSE(probe.empty());
  EXPECT_EQ(mine, probe);
}

// An installation without the build toolchain: the script compiles, the
// build fails, scriptc says so with status 3 and leaves no module.
TEST_F(BuildTest, AFailedBuildExitsThree) {
  suitetest::TempDir bare;
  for (const char* file : {"scriptc", "libscriptcc.so"})
    fs::copy(suite + "/" + file, bare.path() + "/" + file, fs::copy_options::copy_symlinks);
  for (const auto& entry : fs::directory_iterator(suite))
    if (entry.path().filename().string().rfind("libscriptcc.so.", 0) == 0)
      fs::copy(entry.path(), bare.path() + "/" + entry.path().filename().string(), fs::copy_options::copy_symlinks);
  const auto r = plat::RunProgramCaptured(
      bare.path() + "/scriptc", {Write("Fine.txt", "Vars\n  Numeric a(0);\nBegin\n  a = Close;\nEnd\n"), "--class",
                                 "Fine", "--out", dir.path(), "--lib", suite + "/system/formula/lib", "--build"});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.err.find("scriptc: build of " + dir.path() + "/Fine.so failed"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() + "/Fine.so"));
}

TEST_F(BuildTest, AScriptWithAnErrorBuildsNothing) {
  std::string out;
  const int status = Build("Vars\n  Numeric a(0);\nBegin\n  a = Close +;\nEnd\n", "Broken", out);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(dir.path() + "/Broken.txt:4: "), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir.path() + "/Broken.h"));
  EXPECT_FALSE(fs::exists(dir.path() + "/Broken.so"));
}

// Each build has a folder of its own: two classes built into one output folder
// both link (neither build meets the other's sources) and both run.
TEST_F(BuildTest, TwoClassesBuiltIntoOneFolderBothWork) {
  const std::string bars = suite + "/system/formula/sample/updown.csv";
  std::map<std::string, double> expected = {{"One", 1}, {"Two", 2}};
  for (const auto& [cls, value] : expected) {
    std::string out;
    const std::string script = "Begin\n  PlotNumeric(\"V\", " + std::to_string(static_cast<int>(value)) + ");\nEnd\n";
    ASSERT_EQ(Build(script, cls, out), 0) << out;
  }
  for (const auto& [cls, value] : expected) {
    const auto plots = Run(dir.path() + "/" + cls + ".so", bars, {}, "plot");
    ASSERT_FALSE(plots.empty()) << cls;
    EXPECT_EQ(plots.back()["value"].asDouble(), value) << cls;
  }
}

// A stop sent to scriptc alone while its compiler runs (as a program that
// started it, or a user's kill, sends it): the build's processes end before
// scriptc does, and neither its private build folder nor its script (nor the
// compiler's temporary files) is left in the user's temporary folder, one of
// this test's own here.
TEST_F(BuildTest, AStopDuringTheBuildEndsItsProcessesAndLeavesNoFiles) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : "Ctrl-C";
    const std::string out = dir.path() + "/out-" + std::to_string(signal);
    fs::create_directories(out);
    const std::string script = Write("Stopped" + std::to_string(signal) + ".txt",
                                     "// " + name + " " + std::to_string(::getpid()) +
                                         "\nParams\n  Numeric N(5);\nVars\n  NumericSeries m(0);\nBegin\n"
                                         "  m = Average(Close, N);\n  PlotNumeric(\"M\", m);\nEnd\n");
    const auto stopped =
        suitetest::StopWhileCompiling(suite + "/scriptc", {script, "--class", "Stopped", "--out", out, "--build"},
                                      dir.path() + "/temp-" + std::to_string(signal), signal);
    ASSERT_TRUE(stopped.compiled) << name << ": the compiler never ran: " << stopped.output;
    EXPECT_EQ(stopped.status, 128 + signal) << name << ": " << stopped.output;
    // The user's folder, its module cache and the scripts' folder: empty, no build folder.
    EXPECT_EQ(stopped.Leftovers(), "") << name;
    EXPECT_FALSE(fs::exists(out + "/Stopped.so")) << name;
    EXPECT_NE(stopped.output.find("scriptc: stopped (" + name + "): the build of " + out +
                                  "/Stopped.so was ended; no module is left"),
              std::string::npos)
        << stopped.output;
  }
}
