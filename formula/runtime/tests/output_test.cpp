// Plot, icon, text, file and sound output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "harness.h"
#include "testing/suite_test.h"

namespace {

using rt_test::LambdaFormula;
using rt_test::Rig;

std::vector<double> Values(const TimeValueTypeVec& line) {
  std::vector<double> out;
  for (const auto& p : line) out.push_back(p.m_value);
  return out;
}

// Plot `values` on the line `name`, one per new bar.
// `reserve` bars of room in the bar store first (as a host makes for a
// whole history): the line then never grows on the way.
std::vector<double> PlotLine(const std::string& name, const std::vector<double>& values,
                             FormulaBase::RuntimeRevision revision = FormulaBase::kRevisionCurrent,
                             size_t reserve = 0) {
  Rig rig;
  rig.f.m_runtimeRevision = revision;
  rig.data->KBarData.reserve(reserve);
  size_t i = 0;
  rig.f.body = [&](LambdaFormula& f) { f.PlotNumeric(f.Data(0).BarTime(0), name, values[i], 0, 1, 0); };
  for (i = 0; i < values.size(); ++i) rig.Pass(1);
  return Values(rig.f.time_Value_type_map[name]);
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) != std::isnan(b[i])) return false;
    if (!std::isnan(a[i]) && a[i] != b[i]) return false;
  }
  return true;
}

TEST(PlotNumeric, ValueFilterAndLeadingValueCleanUp) {
  const double X = NAN;
  struct Case {
    const char* name;
    std::vector<double> in;
    std::vector<double> out;
    FormulaBase::RuntimeRevision revision = FormulaBase::kRevisionCurrent;
  } cases[] = {
      {"MA5", {2e6, 3500, 2e6}, {X, 3500, 2e6}},      // a new line starts in range, then anything goes
      {"Vol", {2e6, 3}, {2e6, 3}},                    // volume-like names are exempt
      {"OBV", {-5e6, 1}, {X, 1}},                     // exempt from the filter, not from the clean-up
      {"Low", {-2001, -2000}, {X, -2000}},
      {"Z", {0, 0, 0, 12.5}, {X, X, X, 12.5}},        // leading zeros blanked once a real value comes
      {"Z", {0, 0, 0}, {0, 0, 0}},
      {"N", {NAN, INFINITY, 5}, {X, X, 5}},
      {"Z", {0, 12.5, 0}, {X, 12.5, 0}},              // only the leading values
      {"MA5", {2e6, 3}, {2e6, 3}, FormulaBase::kRevisionFirst},
      {"Z", {-20000, 0, -5, 1}, {X, X, -5, 1}, FormulaBase::kRevisionSecond},
      {"Z", {-1e9, 1}, {X, 1}, FormulaBase::kRevisionSecond},
  };
  for (const Case& c : cases) {
    for (const size_t reserve : {0, 64}) {
      const auto got = PlotLine(c.name, c.in, c.revision, reserve);
      EXPECT_TRUE(SameValues(got, c.out)) << c.name << " revision " << c.revision << " room " << reserve;
    }
  }
}

// Once a line's first values passed the filter and its leading values are
// settled, later points take only the rules that still apply: an invalid
// value stays invalid, revision 2 still blanks values below -99999999, and
// nothing else is filtered or blanked.
TEST(PlotNumeric, SettledLinesKeepTheirRules) {
  const double X = NAN;
  struct Case {
    std::vector<double> in;
    std::vector<double> out;
    FormulaBase::RuntimeRevision revision = FormulaBase::kRevisionCurrent;
  } cases[] = {
      {{5, 1, NAN, INFINITY, -1e9, 2e6, 0}, {5, 1, X, X, -1e9, 2e6, 0}},
      {{0, 5, -1e9, -5e7, NAN, 0}, {X, 5, X, -5e7, X, 0}, FormulaBase::kRevisionSecond},
      {{0, 5, 2e6, -1e9, -INFINITY}, {X, 5, 2e6, -1e9, X}, FormulaBase::kRevisionFirst},
  };
  for (const Case& c : cases) {
    for (const size_t reserve : {0, 64}) {
      EXPECT_TRUE(SameValues(PlotLine("S", c.in, c.revision, reserve), c.out))
          << "revision " << c.revision << " room " << reserve;
    }
  }
}

// A line plotted twice in one pass keeps one point a bar, the later value;
// a line given its first point on an update pass of a later bar starts there.
TEST(PlotNumeric, OnePointABar) {
  Rig rig;
  rig.data->KBarData.reserve(64);
  int bar = 0;
  bool late = false;
  rig.f.body = [&](LambdaFormula& f) {
    f.PlotNumeric(f.Data(0).BarTime(0), "T", bar);
    f.PlotNumeric(f.Data(0).BarTime(0), "T", 10 * bar, 0, 3);
    if (late) f.PlotNumeric(f.Data(0).BarTime(0), "U", bar);
  };
  for (bar = 1; bar <= 4; ++bar) rig.Pass(1);
  bar = 5;
  late = true;
  rig.Pass(1, false);
  const auto& t = rig.f.time_Value_type_map["T"];
  EXPECT_EQ(Values(t), (std::vector<double>{10, 20, 30, 50}));
  for (const auto& p : t) EXPECT_EQ(p.m_color, 3);
  EXPECT_TRUE(rig.f.time_Value_type_map["U"].empty());
  bar = 6;
  rig.Pass(1);
  EXPECT_EQ(Values(t), (std::vector<double>{10, 20, 30, 50, 60}));
  EXPECT_EQ(Values(rig.f.time_Value_type_map["U"]), (std::vector<double>{6}));
}

TEST(PlotNumeric, AppendOverwriteAndBarsBack) {
  Rig rig;
  double value = 0;
  int barsBack = 0;
  rig.f.body = [&](LambdaFormula& f) { f.PlotNumeric(f.Data(0).BarTime(0), "L", value, 0, barsBack ? 9 : 1, barsBack); };
  // A name first seen on an update pass gets no point.
  rig.data->KBarData.push_back(rt_test::Bar(1709514000, 1));
  rig.Pass(1, false);
  EXPECT_TRUE(rig.f.time_Value_type_map["L"].empty());
  for (value = 1; value <= 4; ++value) rig.Pass(1);
  EXPECT_EQ(Values(rig.f.time_Value_type_map["L"]), (std::vector<double>{1, 2, 3, 4}));
  value = 40;
  rig.Pass(1, false);  // overwrite the newest point
  EXPECT_EQ(Values(rig.f.time_Value_type_map["L"]), (std::vector<double>{1, 2, 3, 40}));
  rig.Pass(1);  // a fifth point
  barsBack = 2;
  value = 30;
  rig.Pass(1, false);
  const auto& line = rig.f.time_Value_type_map["L"];
  EXPECT_EQ(Values(line), (std::vector<double>{1, 2, 30, 40, 40}));
  EXPECT_EQ(line[2].m_color, 9);
  EXPECT_EQ(line[2].m_time, 1709514000 + 3 * 60);  // its time stays
  barsBack = 5;  // beyond the line: nothing
  rig.Pass(1, false);
  EXPECT_EQ(line.size(), 5u);
}

TEST(PlotNumeric, CleanUpSeesRewrittenPoints) {
  // A point overwritten by an update pass, or rewritten through BarsBack,
  // while the line is still pending counts at the next new bar.
  for (const bool viaBarsBack : {false, true}) {
    Rig rig;
    double value = 0;
    int barsBack = 0;
    rig.f.body = [&](LambdaFormula& f) { f.PlotNumeric(f.Data(0).BarTime(0), "Z", value, 0, 1, barsBack); };
    rig.Pass(1);
    rig.Pass(1);
    rig.Pass(1);
    if (viaBarsBack) {
      barsBack = 1;
      value = 7;
      rig.Pass(1, false);  // the middle point becomes 7
      barsBack = 0;
      value = 0;
    } else {
      value = 7;
      rig.Pass(1, false);  // the newest point becomes 7
      value = 0;
    }
    rig.Pass(1);
    const auto v = Values(rig.f.time_Value_type_map["Z"]);
    ASSERT_EQ(v.size(), 4u);
    const size_t real = viaBarsBack ? 1 : 2;
    for (size_t i = 0; i < real; ++i) EXPECT_TRUE(std::isnan(v[i])) << i;
    EXPECT_EQ(v[real], 7);
  }
}

// Lines named by a literal or a text, plotted in changing order, and a line
// the host takes out of the map between runs: every point lands on its line.
TEST(PlotNumeric, LinesByNameInAnyOrder) {
  Rig rig;
  int bar = 0;
  rig.f.body = [&](LambdaFormula& f) {
    const std::string b = "B";
    if (bar % 3 == 2) {
      f.PlotNumeric(f.Data(0).BarTime(0), b, 100 + bar);
      f.PlotNumeric(f.Data(0).BarTime(0), "A", bar);
    } else {
      f.PlotNumeric(f.Data(0).BarTime(0), "A", bar);
      f.PlotNumeric(f.Data(0).BarTime(0), b, 100 + bar);
    }
  };
  for (bar = 1; bar <= 5; ++bar) rig.Pass(1);
  EXPECT_EQ(Values(rig.f.time_Value_type_map["A"]), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Values(rig.f.time_Value_type_map["B"]), (std::vector<double>{101, 102, 103, 104, 105}));
  rig.f.time_Value_type_map.erase("A");
  rig.Pass(1);
  EXPECT_EQ(Values(rig.f.time_Value_type_map["A"]), (std::vector<double>{6}));
  EXPECT_EQ(rig.f.time_Value_type_map["B"].size(), 6u);
}

// A series takes room for as many values as the bar store has room for (the
// host reserves the store for the whole history once), and grows with it.
TEST(PlotNumeric, SeriesAndLinesGrowWithTheBarStore) {
  Rig rig;
  NumericSeries series;
  rig.f.body = [&](LambdaFormula& f) {
    f.SetNumToNS(1.0, series);
    f.PlotNumeric(f.Data(0).BarTime(0), "L", 1.0);
  };
  rig.data->KBarData.reserve(1000);
  rig.Pass(1);
  EXPECT_EQ(series.capacity(), rig.data->KBarData.capacity());
  EXPECT_EQ(rig.f.time_Value_type_map["L"].capacity(), rig.data->KBarData.capacity());
  while (rig.data->KBarData.size() < 1500) rig.Pass(1);
  EXPECT_EQ(series.size(), 1500u);
  EXPECT_EQ(series.capacity(), rig.data->KBarData.capacity());
}

TEST(PlotNumeric, AWholeHistorysRoomIsBackedAtOnceAndLaterGrowthOnlyAsItFills) {
  // A series' and a line's first room, taken like a history's 600,000 bars
  // (4.8 MB of values), comes in memory before the values do; the room they
  // take when the store doubles for live bars does not.
  constexpr size_t kHistory = 600000;
  Rig rig;
  NumericSeries series;
  rig.f.body = [&](LambdaFormula& f) {
    f.SetNumToNS(1.0, series);
    f.PlotNumeric(f.Data(0).BarTime(0), "L", 1.0);
  };
  rig.data->KBarData.reserve(kHistory);
  rig.Pass(1);
  ASSERT_EQ(series.capacity(), kHistory);
  const auto [seriesIn, seriesPages] = suitetest::ResidentPages(series.data(), kHistory * sizeof(double));
  EXPECT_EQ(seriesIn, seriesPages);
  const auto& line = rig.f.time_Value_type_map["L"];
  const auto [lineIn, linePages] = suitetest::ResidentPages(line.data(), line.capacity() * sizeof(CurveType));
  EXPECT_EQ(lineIn, linePages);
  while (rig.data->KBarData.size() <= kHistory) rig.Pass(1);
  ASSERT_GT(series.capacity(), kHistory + kHistory / 2);
  const auto [grownIn, grownPages] = suitetest::ResidentPages(series.data(), series.capacity() * sizeof(double));
  EXPECT_LT(grownIn, grownPages * 3 / 4) << "the doubled room fills as the bars come";
}

TEST(PlotNumeric, FlagsAndUnplot) {
  Rig rig;
  Bool flag = 1;
  bool unplot = false;
  rig.f.body = [&](LambdaFormula& f) {
    f.PlotBool(f.Data(0).BarTime(0), "F", flag);
    if (unplot) f.UnPlot("F");
  };
  rig.Pass(1);
  flag = 0;
  rig.Pass(1);
  unplot = true;
  rig.Pass(1);
  const auto v = Values(rig.f.time_Value_type_map["F"]);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 0);
  EXPECT_TRUE(std::isnan(v[2]));
  rig.f.UnPlot("none");  // an unknown line is left alone
  EXPECT_EQ(rig.f.time_Value_type_map.count("none"), 0u);
}

// A host that writes long runs out takes the older points of the lines as
// the run goes: what it took, with the later rewrites, and what the formula
// kept are the whole line. Lines whose leading values may still be blanked
// are kept whole.
TEST(PlotNumeric, SpilledPointsMakeTheWholeLine) {
  struct Taken final : PlotSpill {
    std::map<std::string, TimeValueTypeVec> lines;
    void Take(const std::string& name, size_t first, const CurveType* points, size_t count) override {
      EXPECT_EQ(first, lines[name].size()) << name;
      lines[name].insert(lines[name].end(), points, points + count);
    }
    void Rewrite(const std::string& name, size_t index, double value, int color) override {
      ASSERT_LT(index, lines[name].size()) << name;
      lines[name][index].m_value = value;
      lines[name][index].m_color = color;
    }
  };
  const double X = NAN;
  // Every bar, every third bar keeping two, and never.
  for (const auto& [every, keep] : {std::pair<int, size_t>{1, 1}, {3, 2}, {0, 1}}) {
    Rig rig;
    Taken taken;
    double value = 0;
    int barsBack = 0, color = 1;
    rig.f.body = [&](LambdaFormula& f) {
      f.PlotNumeric(f.Data(0).BarTime(0), "Z", value, 0, color, barsBack);
      f.PlotNumeric(f.Data(0).BarTime(0), "Late", 0);
    };
    auto spill = [&] {
      if (every != 0 && rig.data->KBarData.size() % static_cast<size_t>(every) == 0) rig.f.SpillPlots(taken, keep);
    };
    for (int bar = 1; bar <= 8; ++bar) {
      value = bar <= 3 ? 0 : 10 + bar;  // three leading zeros, blanked at bar 4
      rig.Pass(1);
      if (bar == 6) {
        value = 60;  // an update pass changes the newest point
        rig.Pass(1, false);
      }
      if (bar == 7) {
        value = 99, barsBack = 5, color = 9;  // bar 2's point, long taken when spilling every bar
        rig.Pass(1, false);
        barsBack = 0, color = 1;
      }
      spill();
    }
    TimeValueTypeVec z = taken.lines["Z"];
    const TimeValueTypeVec& kept = rig.f.time_Value_type_map["Z"];
    if (every == 1) {
      EXPECT_EQ(kept.size(), keep);
    }
    z.insert(z.end(), kept.begin(), kept.end());
    EXPECT_TRUE(SameValues(Values(z), {X, 99, X, 14, 15, 60, 17, 18})) << every;
    ASSERT_EQ(z.size(), 8u);
    for (size_t i = 0; i < z.size(); ++i) {
      EXPECT_EQ(z[i].m_time, 1709514000 + 60.0 * static_cast<double>(i)) << i;
      EXPECT_EQ(z[i].m_color, i == 1 ? 9 : 1) << i;
    }
    EXPECT_EQ(taken.lines.count("Late"), 0u);
    EXPECT_EQ(rig.f.time_Value_type_map["Late"].size(), 8u);
  }
}

TEST(DrawIcon, PlaceholdersNamesAndReplacement) {
  Rig rig;
  for (int i = 0; i < 4; ++i) rig.data->KBarData.push_back(rt_test::Bar(1709514000 + 60 * i, 1));
  std::string name = "平空";
  rig.f.body = [&](LambdaFormula& f) { f.DrawIcon(f.Data(0).BarTime(0), 3500, name); };
  rig.Pass(1);  // bar 5
  ASSERT_EQ(rig.f.m_iconTypeVec.size(), 5u);
  EXPECT_EQ(rig.f.m_iconTypeVec[4].m_IconId, BUYTOCOVER);
  EXPECT_EQ(rig.f.m_iconTypeVec[4].m_value, 3500);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.f.m_iconTypeVec[i].m_IconId, -1);
  name = "开多";
  rig.Pass(1, false);
  ASSERT_EQ(rig.f.m_iconTypeVec.size(), 5u);
  EXPECT_EQ(rig.f.m_iconTypeVec[4].m_IconId, BUY);
  name = "买入";  // not an icon name: nothing drawn
  rig.Pass(1);
  EXPECT_EQ(rig.f.m_iconTypeVec.size(), 5u);

  const std::pair<const char*, int> names[] = {{"开多", 0}, {"平多", 1}, {"开空", 2}, {"平空", 3},
                                               {"反手做空", 4}, {"反手做多", 5}, {"买入", -1}, {"", -1}};
  for (const auto& [text, id] : names) EXPECT_EQ(FormulaBase::IconIdFromName(text), id) << text;
}

TEST(DrawIcon, RichEntriesWithBarTimesAndBarsBack) {
  Rig rig;
  for (int i = 0; i < 2; ++i) rig.data->KBarData.push_back(rt_test::Bar(1709514000 + 60 * i, 1));
  int barsBack = 0;
  rig.f.body = [&](LambdaFormula& f) { f.DrawIcon(SELL, 1, 77, barsBack, f.Data(0).BarTime(0), 10); };
  rig.Pass(1);
  const auto& icons = rig.f.m_iconTypeVec;
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[0].m_time, 1709514000);
  EXPECT_EQ(icons[1].m_time, 1709514060);
  EXPECT_EQ(icons[1].m_IconId, -1);
  EXPECT_TRUE(icons[2].m_bFlag);
  EXPECT_EQ(icons[2].m_nValue2, 77);
  barsBack = 1;
  rig.Pass(1);
  EXPECT_EQ(icons.size(), 3u);  // rewrote the entry before the last
  EXPECT_EQ(icons[1].m_IconId, SELL);
  EXPECT_EQ(icons[1].m_time, 1709514060);
}

TEST(TextOutput, PlotStringFollowsTheBars) {
  Rig rig;
  std::string text = "a";
  rig.f.body = [&](LambdaFormula& f) { f.PlotString(f.Data(0).BarTime(0), "T", text); };
  rig.Pass(1);
  text = "b";
  rig.Pass(1, false);
  rig.Pass(1);
  ASSERT_EQ(rig.f.string_type_map["T"].size(), 2u);
  EXPECT_EQ(rig.f.string_type_map["T"][0].m_value, "b");
}

TEST(FileOutput, FormulaLogFolderOnly) {
  suitetest::TempInstallDir install;
  Rig rig;
  EXPECT_TRUE(rig.f.FileAppend("a.txt", "one"));
  EXPECT_TRUE(rig.f.FileAppend("a.txt", "two"));
  EXPECT_EQ(install.read("system/error/FormulaLog/a.txt"), "one\r\ntwo\r\n");
  EXPECT_TRUE(rig.f.FileAppend("sub/b.txt", "x"));
  EXPECT_TRUE(install.exists("system/error/FormulaLog/sub/b.txt"));
  for (const char* bad : {"../escape.txt", "/tmp/x.txt", "D:\\x\\a.txt", "sub/../../x", "", "a//b"}) {
    EXPECT_FALSE(rig.f.FileAppend(bad, "x")) << bad;
    EXPECT_FALSE(rig.f.FileDelete(bad)) << bad;
  }
  EXPECT_FALSE(install.exists("system/error/escape.txt"));
  // FileDelete answers whether the name was free: false for an existing
  // file (which is removed), true when there was none.
  EXPECT_FALSE(rig.f.FileDelete("a.txt"));
  EXPECT_FALSE(install.exists("system/error/FormulaLog/a.txt"));
  EXPECT_TRUE(rig.f.FileDelete("a.txt"));
  EXPECT_FALSE(rig.f.FileDelete("sub"));  // a folder is not removed
  EXPECT_TRUE(install.exists("system/error/FormulaLog/sub/b.txt"));
}

TEST(SoundOutput, OnlyLiveRunsReachTheHost) {
  Rig rig;
  rig.recorder.handleAnswer = 3;
  EXPECT_EQ(rig.f.Sound("ding"), -1);
  EXPECT_TRUE(rig.recorder.calls.empty());
  rig.f.m_handleDatahrType = REAL_DATA;
  EXPECT_EQ(rig.f.Sound("ding"), 3);
  ASSERT_EQ(rig.recorder.calls.size(), 1u);
  EXPECT_EQ(rig.recorder.calls[0].text, "ding");
}

}  // namespace
