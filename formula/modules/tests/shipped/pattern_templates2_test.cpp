// Breakout, consolidation, alignment, gap, candle and drawing templates: one
// table of fixtures for the marker templates, the exact records of the line
// style, candle and picture templates.
#include <gtest/gtest.h>

#include <array>

#include "driver.h"
#include "formula/shipped_modules.h"
#include "template_helpers.h"

using namespace shippedtest;

namespace {

using Row = std::array<double, 5>;  // open, high, low, close, volume
// Turns rows into bars one minute apart. A row's position becomes its bar index, which is what the
// marked lists refer to.
std::vector<TickValue> Rows(const std::vector<Row>& rows) {
  std::vector<TickValue> bars;
  const double t0 = At("2024-03-04 09:00:00");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    bars.push_back(Bar(t0 + 60.0 * static_cast<double>(i), r[0], r[1], r[2], r[3], r[4]));
  }
  return bars;
}
// A bar with this open and close, a wick of 0.5 each side.
Row Body(double o, double c, double v = 100) { return {o, std::max(o, c) + 0.5, std::min(o, c) - 0.5, c, v}; }

// One fixture of the marker test. The rows below fill it by position, and cls names the template
// to load.
struct Case {
  const char* name;
  const char* cls;
  // Names only the parameters that differ from the template's defaults; empty keeps them all.
  std::map<std::string, double> params;
  std::vector<TickValue> bars;
  // Bar indexes in the order the markers are drawn, compared as a whole: an extra marker fails as
  // much as a missing one. Empty means no marker may appear.
  std::vector<size_t> marked;
};

// Still bars closing at 100 between 99 and 101, so a close above 101 or below 99 leaves the range.
std::vector<Row> Flat(int n) { return std::vector<Row>(static_cast<size_t>(n), Row{100, 101, 99, 100, 100}); }
// Takes a by value and appends to that copy. The first bar of b gets index a.size(), so one bar
// after Flat(8) is bar 8.
std::vector<Row> Plus(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Open equals close here, so these bars have no body. They suit templates that look at closes or
// ranges, not at a bar's direction.
std::vector<Row> Closes(const std::vector<double>& c) {
  std::vector<Row> rows;
  for (double x : c) rows.push_back({x, x + 0.5, x - 0.5, x, 100});
  return rows;
}

// Many fixtures sit in pairs on the two sides of a limit, so a small change to a price can move
// one off the case it is named for. An open of 104 after a close of 100 is marked when the
// previous high is 101, but not when it is 105. The rise after four falling closes is marked on
// volume 150 and not on 100. In the falling-bar case the doji at index 3 restarts the count, hence
// marks at 2 and 6.
std::vector<Case> Cases() {
  return {
      {"long consolidation broken upwards", "template_tupo_changqi_panzheng_20230103160337", {{"N", 5}},
       Rows(Plus(Flat(8), {{100, 103, 100, 102, 100}})), {8}},
      {"breakout before N bars exist", "template_tupo_changqi_panzheng_20230103160337", {{"N", 5}},
       Rows(Plus(Flat(4), {{100, 103, 100, 102, 100}})), {}},
      {"platform: a range of exactly N1 % counts", "template_pingtaizhengli_20221229142319", {{"N", 3}},
       Rows(Closes({100, 111, 100, 111, 100, 111})), {4, 5}},
      {"platform: a wider range does not", "template_pingtaizhengli_20221229142319", {{"N", 3}},
       Rows(Closes({100, 112, 100, 112, 100, 112})), {}},
      {"strong consolidation after a rise", "template_qiangshizhengli_20221229143712", {},
       Rows({Body(100, 100), Body(100, 106), Body(106, 106.5), Body(106.5, 106.8)}), {3}},
      {"four-week rule with a tie", "template_sizhoufaze_20221229163457", {{"N", 3}},
       Rows({{10, 10, 9, 10, 1}, {10, 12, 9, 11, 1}, {11, 11, 9, 10, 1}, {10, 12, 9, 11, 1}, {11, 13, 10, 12, 1}, {9, 9, 8, 8, 1}}),
       {0, 1, 3, 4}},
      {"four falling closes then a rise on more volume", "template_xd_Nday_and_sz_20230103160440", {},
       Rows({{10, 10.5, 9.5, 10, 100}, {9, 9.5, 8.5, 9, 100}, {8, 8.5, 7.5, 8, 100}, {7, 7.5, 6.5, 7, 100},
             {6, 6.5, 5.5, 6, 100}, {6, 7.5, 6, 7, 150}}),
       {5}},
      {"the same rise on equal volume", "template_xd_Nday_and_sz_20230103160440", {},
       Rows({{10, 10.5, 9.5, 10, 100}, {9, 9.5, 8.5, 9, 100}, {8, 8.5, 7.5, 8, 100}, {7, 7.5, 6.5, 7, 100},
             {6, 6.5, 5.5, 6, 100}, {6, 7.5, 6, 7, 100}}),
       {}},
      {"gap up above the high and N %", "template_tiaokonggaodikai_20221229174458", {},
       Rows({{100, 101, 99, 100, 1}, {104, 105, 103, 104, 1}, {104, 105, 103, 104, 1}}), {1}},
      {"gap of 4 % not above the previous high", "template_tiaokonggaodikai_20221229174458", {},
       Rows({{100, 105, 99, 100, 1}, {104, 105, 103, 104, 1}}), {}},
      {"gap down with a negative N", "template_tiaokonggaodikai_20221229174458", {{"N", -3}},
       Rows({{100, 101, 99, 100, 1}, {96, 97, 95, 96, 1}}), {1}},
      {"N = 0 marks any open below the low and the close", "template_tiaokonggaodikai_20221229174458", {{"N", 0}},
       Rows({{100, 101, 99.8, 100, 1}, {99.5, 100, 99, 99.6, 1}}), {1}},
      {"low open, big rise: both limits inclusive", "template_dikaidayangxian_20221229154946", {},
       Rows({Body(100, 100), Body(96, 96 * 1.07)}), {1}},
      {"low open template on a first bar rising 8 %", "template_dikaidayangxian_20221229154946", {},
       Rows({Body(100, 108)}), {0}},
      {"three falling bars, a doji breaks", "template_lianxu_N_yin_20230103155914", {},
       Rows({Body(10, 9), Body(9, 8), Body(8, 7), Body(7, 7), Body(7, 6), Body(6, 5), Body(5, 4)}), {2, 6}},
      {"sudden volume: first bar, strictly more than M times", "template_turang_fangliang_20230103160307", {{"N", 2}},
       Rows({Body(1, 1, 10), Body(1, 1, 10), Body(1, 1, 30), Body(1, 1, 91)}), {0, 3}},
      {"evening star", "template_huanghunzhixing_20221229141320", {},
       Rows({Body(100, 104), Body(105, 105.5), Body(105, 102)}), {2}},
      {"evening star with a middle body of exactly 2 %", "template_huanghunzhixing_20221229141320", {},
       Rows({Body(100, 104), Body(107.1, 105), Body(105, 102)}), {}},
      {"morning star", "template_zaochenzhixing_20221229105838", {},
       Rows({Body(100, 94), Body(93, 93.5), Body(94, 96)}), {2}},
  };
}

}  // namespace

// Loads a fresh driver for each case, so no state passes from one fixture to the next, and
// compares the marked bars exactly.
TEST(PatternTemplates2, MarkTheBarsOfTheirPattern) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Driver d(c.cls);
    ASSERT_TRUE(d.Loaded()) << d.Error();
    // Must succeed before the run, or the case would not be testing the parameters it names.
    ASSERT_TRUE(d.Params(c.params));
    EXPECT_EQ(BarsOf(RunMarkers(d, c.bars)), c.marked);
  }
}

TEST(PatternTemplates2, MovingAverageBreakoutMarksTheLastCrossOfTheOrder) {
  // A long fall, then a steady rise: MA5 crosses MA10, then MA30, then MA10
  // crosses MA30, which is the marked bar.
  std::vector<double> closes;
  // Closes fall from 200 to 141, then climb from 142 to 240 by 2 a bar. The single turn lets each
  // pair of averages cross upwards once.
  for (int i = 0; i < 60; ++i) closes.push_back(200 - i);
  for (int i = 1; i <= 50; ++i) closes.push_back(140 + 2 * i);
  const auto bars = Rows(Closes(closes));
  Driver d("template_tupo_20221230090415");
  const auto markers = RunMarkers(d, bars);
  auto mean = [&](size_t i, size_t n) {
    double s = 0;
    // The window holds n bars ending at i. Since the indexes are unsigned, i + 1 must be at least
    // n; the loop below asks for index 60 at the lowest, with n at most 30.
    for (size_t k = i + 1 - n; k <= i; ++k) s += closes[k];
    return s / static_cast<double>(n);
  };
  // 0 means not found, and the assertion after the loop rejects it, so the marker is never
  // compared with a missing cross.
  size_t cross = 0;
  for (size_t i = 61; i < closes.size(); ++i)
    if (mean(i, 10) > mean(i, 30) && mean(i - 1, 10) < mean(i - 1, 30)) cross = i;
  ASSERT_GT(cross, 0u);
  // One marker for the whole series: the two earlier crosses alone draw nothing.
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].bar, cross);
  EXPECT_EQ(markers[0].text, "突破");
  EXPECT_EQ(markers[0].price, TwoDecimals(closes[cross]));
}

TEST(PatternTemplates2, LowPointSearchFollowsItsRangePosition) {
  const auto bars = WalkBars(600, 8);
  Driver d("template_didiansousuo_20221229162344");
  d.Params({{"N", 1}});
  const auto got = BarsOf(RunMarkers(d, bars));
  // X = (lowest low - close) / (highest high - lowest low) x 100 over 45 bars.
  std::vector<double> x;
  for (size_t i = 0; i < bars.size(); ++i) {
    // The window is the current bar and up to 44 before it. Its start is held at 0 for early bars
    // because i - 44 would wrap round in an unsigned type.
    double lo = bars[i].low, hi = bars[i].high;
    for (size_t k = i >= 44 ? i - 44 : 0; k <= i; ++k) lo = std::min(lo, bars[k].low), hi = std::max(hi, bars[k].high);
    // Runs from 0 for a close at the low to -100 for one at the high. With a range of 90 to 110, a
    // close of 95 gives (90 - 95) / 20 x 100 = -25.
    x.push_back((lo - bars[i].close) / (hi - lo) * 100);
  }
  std::vector<size_t> expected;
  // The limit -5 is passed as a constant series long enough for index i, as Crosses works on two
  // series. From bar 50 on the 45-bar window is full.
  for (size_t i = 50; i < bars.size(); ++i)
    if (Crosses(std::vector<double>(i + 1, -5), x, i, true)) expected.push_back(i);
  // Markers before bar 50 are dropped to match the start of the expected list.
  std::vector<size_t> late;
  for (size_t b : got)
    if (b >= 50) late.push_back(b);
  EXPECT_EQ(late, expected);
  // Without this, two empty lists would agree and the test would prove nothing.
  EXPECT_FALSE(expected.empty());
}

TEST(PatternTemplates2, AlignmentNeedsThreeBarsAndADirectionalBar) {
  struct Side {
    const char* cls;
    const char* text;
    // The sign turns the same price path into a rise or a fall, so one loop serves both templates.
    double step;
  };
  for (const Side& s : {Side{"template_junxianduotoupailie1_20221229111047", "多头排列", 1},
                        Side{"template_junxiankongtoupailie_20221229141025", "空头排列", -1}}) {
    SCOPED_TRACE(s.cls);
    std::vector<Row> rows;
    double p = 100;
    // Each bar opens where the last one closed. After 40 bars p is 140 or 60, and the last bar of
    // the run has index 39.
    for (int i = 0; i < 40; ++i, p += s.step) rows.push_back(Body(p, p + s.step));
    rows.push_back(Body(p, p));  // a doji: no marker
    rows.push_back(Body(p, p + s.step));
    Driver d(s.cls);
    const auto markers = RunMarkers(d, Rows(rows));
    const auto bars = BarsOf(markers);
    // Index 39 ends the run, 40 is the doji and 41 resumes the direction. Counting to exactly 1
    // also catches a bar marked twice.
    EXPECT_EQ(std::count(bars.begin(), bars.end(), 39), 1);
    EXPECT_EQ(std::count(bars.begin(), bars.end(), 40), 0);
    EXPECT_EQ(std::count(bars.begin(), bars.end(), 41), 1);
    for (const auto& m : markers) EXPECT_EQ(m.text, s.text);
  }
  // Two averages equal within the tolerance break the order: flat prices never align.
  Driver flat("template_junxiankongtoupailie_20221229141025");
  EXPECT_TRUE(RunMarkers(flat, Rows(Flat(40))).empty());
}

TEST(PatternTemplates2, ColouredAverageSendsItsLineStyleEveryRun) {
  const auto bars = Rows(Closes({10, 11, 12, 13, 14, 15, 14, 13, 12, 14, 16}));
  Driver d("template_biansejunxian_20221229145954");
  size_t styles = 0;
  for (const TickValue& b : bars) {
    d.NewBar(b);
    // NewBar and Update each run the template, so Take returns two style records per bar: 22 for
    // these 11 bars, as checked after the loop.
    d.Update(b);  // a second pass leaves one point for the bar
    for (const Record& r : d.Take()) {
      EXPECT_EQ(r.text, "2|均线|3|0|1");
      // A time of 0 ties the record to no bar: the style belongs to the line as a whole.
      EXPECT_EQ(r.time, 0.0);
      EXPECT_EQ(r.id, 7);
      ++styles;
    }
  }
  EXPECT_EQ(styles, 2 * bars.size());
  const auto ma = d.Values("均线");
  const auto colours = d.Colours("均线");
  ASSERT_EQ(ma.size(), bars.size());
  // Index 4 is the first with a full 5-bar average. A close less than 0.00001 below the average
  // still gets the colour of one on or above it.
  for (size_t i = 4; i < bars.size(); ++i) EXPECT_EQ(colours[i], bars[i].close - ma[i] > -1e-5 ? 255 : 65280) << i;
  // A close equal to MA5 is red, 0.001 below it green.
  Driver eq("template_biansejunxian_20221229145954");
  // The last average is (4 x 10 + 9.999) / 5 = 9.9998, which is 0.0008 above the close and far
  // beyond that tolerance.
  eq.Run(Rows(Closes({10, 10, 10, 10, 10, 9.999})));
  EXPECT_EQ(eq.Colours("均线")[4], 255);
  EXPECT_EQ(eq.Colours("均线")[5], 65280);

  Driver c("template_close_20221229143019");
  for (const TickValue& b : bars) {
    c.NewBar(b);
    c.Update(b);
  }
  EXPECT_TRUE(c.Take().empty());
  // Two passes over each bar still leave one point for it.
  EXPECT_EQ(c.Values("收盘线").size(), bars.size());
  EXPECT_EQ(c.Values("收盘线").back(), 16);
}

TEST(DrawingTemplates, CandleAndPictureRecordsAreExact) {
  const double t0 = At("2024-03-04 09:00:00");
  // K-line: a falling bar is drawn like a rising one.
  Driver k("template_Kline_20221229103439");
  k.NewBar(Bar(t0, 12, 13, 9, 10));
  auto recs = k.Take();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].text, "0|13.00000000|9.00000000|12.00000000|10.00000000|65280|1|0");
  EXPECT_EQ(recs[0].time, t0);

  Driver c("template_bianseKline_20221229143348");
  // This close is above the open by only 0.000005 and gets the same treatment as no rise. The next
  // bar rises by 0.01, and both its colour and the field after it change.
  c.NewBar(Bar(t0, 10, 11, 9, 10.000005));
  c.NewBar(Bar(t0 + 60, 10, 11, 9, 10.01));
  recs = c.Take();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].text, "0|11.00000000|9.00000000|10.00000000|10.00000500|255|0|0");
  EXPECT_EQ(recs[1].text, "0|11.00000000|9.00000000|10.00000000|10.01000000|65280|1|0");

  struct Picture {
    std::array<double, 4> previous;  // open, high, low, close
    const char* name;                // nullptr: no picture
  };
  // The second bar is the same for each picture, so the choice shown here comes from the previous
  // bar alone.
  const Picture pictures[] = {{{10, 12, 9, 12}, "牛头"}, {{12, 12, 9, 12}, "笑脸"}, {{12, 13, 10, 10}, "哭脸"},
                              {{12, 13, 10, 11}, "熊头"}, {{11, 12, 10, 11}, nullptr}};
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name ? p.name : "none");
    Driver d("template_drawicon_20230202173514");
    d.NewBar(Bar(t0, p.previous[0], p.previous[1], p.previous[2], p.previous[3]));
    EXPECT_TRUE(d.Take().empty());  // no previous bar on the first
    // A close of 11.456 shows the rounding: the record has to say 11.46.
    d.NewBar(Bar(t0 + 60, 11, 12, 10, 11.456));
    recs = d.Take();
    // Has to come before the text below is built, since a null name cannot be added to a string.
    if (p.name == nullptr) {
      EXPECT_TRUE(recs.empty());
      continue;
    }
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].text, std::string("3|") + p.name + ".png|11.46|0|0|0");
    EXPECT_EQ(recs[0].time, t0 + 60);
    // The picture is sent as a record and leaves the icon list empty.
    EXPECT_TRUE(d.Icons().empty());
  }
}

TEST(ShippedTable, HoldsAllSeventyFiveModules) {
  size_t templates = 0;
  for (const auto& m : formula::kShippedModules)
    if (m.kind == formula::ShippedKind::Template) ++templates;
  // The 75 are the 52 templates here plus the 23 indicators counted in the indicator tests, so
  // adding a module means changing the total and one of the two.
  EXPECT_EQ(std::size(formula::kShippedModules), 75u);
  EXPECT_EQ(templates, 52u);
}
