// The pattern templates: streaks, N-bar and whole-history extremes, volume
// extremes and the high-open falling bar, one table of fixtures each.
#include <gtest/gtest.h>

#include "driver.h"
#include "template_helpers.h"

using namespace shippedtest;

namespace {

// One fixture. An empty params map leaves the template's own defaults in force, and an empty
// marked list demands that no marker is drawn at all.
struct PatternCase {
  const char* name;
  const char* cls;
  std::map<std::string, double> params;
  std::vector<TickValue> bars;
  std::vector<size_t> marked;  // bars (0-based) that get the marker
};

// Bars with explicit open/high/low/close/volume, one minute apart.
std::vector<TickValue> Ohlcv(const std::vector<std::array<double, 5>>& rows) {
  std::vector<TickValue> bars;
  const double t0 = At("2024-03-04 09:00:00");
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    // Row i becomes bar i, so the positions in marked can be read straight off the rows of a
    // fixture.
    bars.push_back(Bar(t0 + 60.0 * static_cast<double>(i), r[0], r[1], r[2], r[3], r[4]));
  }
  return bars;
}
// Bars of these closes with the opens given (high/low around the body).
std::vector<TickValue> OpenClose(const std::vector<std::pair<double, double>>& oc) {
  std::vector<std::array<double, 5>> rows;
  // The wicks reach one point past the body on both sides, so a bar with equal open and close,
  // such as {13, 13}, still has a range, from 12 to 14.
  for (const auto& [o, c] : oc) rows.push_back({o, std::max(o, c) + 1, std::min(o, c) - 1, c, 100});
  return Ohlcv(rows);
}
// Prices stay the same on each bar, so only the volume can decide whether a marker appears.
std::vector<TickValue> Volumes(const std::vector<double>& v) {
  std::vector<std::array<double, 5>> rows;
  for (double x : v) rows.push_back({100, 101, 99, 100, x});
  return Ohlcv(rows);
}
// The whole bar moves with its low: a low of 10 gives open 12, high 13 and close 11.
std::vector<TickValue> Lows(const std::vector<double>& lows) {
  std::vector<std::array<double, 5>> rows;
  for (double l : lows) rows.push_back({l + 2, l + 3, l, l + 1, 100});
  return Ohlcv(rows);
}

std::vector<PatternCase> Cases() {
  // Three templates share this run and differ in their first mark. Four rising bars are complete
  // at bar 3, the default N-bar run at bar 2, and the rising-close run at bar 3 because bar 0 has
  // no earlier close to beat.
  const auto rising6 = OpenClose({{10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}});
  // Bar 3 opens and closes at 13 and ends the run after three bars. Counting restarts at bar 4, so
  // bar 7 is the first to complete four.
  const auto withDoji = OpenClose({{10, 11}, {11, 12}, {12, 13}, {13, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17}});
  const auto falling4 = OpenClose({{20, 19}, {19, 18}, {18, 17}, {17, 16}});
  // Ties and near ties count for the whole-history extremes: 99.000001 after 99 is marked, being
  // within 0.00001. Streaks need a strict change: volumes 5, 6, 7, 7, 8 mark only bar 2. Five
  // falling closes need six bars, so bar 5 comes first. In the last case bar 1 opens at 104.5
  // after a close of 100 and is marked, while bar 3 opens at 103.9 and is not, although it falls
  // further.
  return {
      {"three new lows, marked from the third bar", "template_N_low_20230103155320", {}, Lows({10, 9, 8, 9, 7}), {2, 4}},
      {"three new highs", "template_N_high_20230103155250", {},
       Ohlcv({{10, 11, 9, 10, 1}, {10, 12, 9, 11, 1}, {11, 13, 10, 12, 1}, {12, 12.5, 11, 12, 1}}), {2}},
      {"historical low close, first bar too; N is not read", "template_H_N_lowest_20230103160129", {{"N", 1}},
       BarsFromCloses({100, 101, 99, 99.000001, 100, 98}), {0, 2, 3, 5}},
      {"historical high close", "template_H_N_hightest_20230103160103", {},
       BarsFromCloses({100, 99, 101, 100.999995, 102}), {0, 2, 3, 4}},
      {"100-bar volume high with ties", "template_100_tianliang_20230103160522", {}, Volumes({5, 7, 7, 6, 8}), {0, 1, 2, 4}},
      {"100-bar volume low", "template_100_diliang_20230103160501", {}, Volumes({5, 7, 4, 4, 6}), {0, 2, 3}},
      {"four rising bars", "template_silianyang_20221229161915", {}, rising6, {3, 4, 5}},
      {"a doji breaks the rising run", "template_silianyang_20221229161915", {}, withDoji, {7}},
      {"four falling bars", "template_silianyin_20221229160926", {}, falling4, {3}},
      {"N rising bars", "template_lianxu_N_yang_20230103155855", {}, rising6, {2, 3, 4, 5}},
      {"fractional N never marks", "template_lianxu_N_yang_20230103155855", {{"N", 3.5}}, rising6, {}},
      {"N rising closes: the first bar never counts", "template_N_zhang_20230103155934", {}, rising6, {3, 4, 5}},
      {"five falling closes", "template_lianxu_N_die_20230103155958", {},
       BarsFromCloses({10, 9, 8, 7, 6, 5, 4}), {5, 6}},
      {"rising volumes: the first bar counts as a rise", "template_lianxu_fangliang_20230103160204", {},
       Volumes({5, 6, 7, 7, 8}), {2}},
      {"falling volumes", "template_lianxu_suoliang_20230103160226", {}, Volumes({9, 8, 7, 6, 6}), {3}},
      {"high open, big falling bar", "template_gaokaidayinxian_20221229152816", {},
       Ohlcv({{100, 101, 99, 100, 1}, {104.5, 105, 98, 99, 1}, {100, 101, 99, 100, 1}, {103.9, 104, 98, 98, 1}}), {1}},
  };
}

}  // namespace

TEST(PatternTemplates, MarkTheBarsOfTheirPattern) {
  // Each case gets its own driver, so no running streak or extreme carries over from the case
  // before.
  for (const PatternCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Driver d(c.cls);
    ASSERT_TRUE(d.Loaded()) << d.Error();
    // The parameters must be in place before the bars run. A failed ASSERT leaves the whole test,
    // so the cases after it are not tried.
    ASSERT_TRUE(d.Params(c.params));
    const auto markers = RunMarkers(d, c.bars);
    // The lists are compared in order and in length, so a missing, extra or repeated marker fails
    // as well as a misplaced one.
    EXPECT_EQ(BarsOf(markers), c.marked);
    for (const Marker& m : markers) EXPECT_EQ(m.record.fields[3], "65535");
  }
}

TEST(PatternTemplates, MarkerTextsAndPrices) {
  struct Text {
    const char* cls;
    const char* text;
    // Chooses which price of the marked bar the marker has to carry.
    bool atClose;  // else at High
  };
  const Text texts[] = {
      {"template_N_low_20230103155320", "突破N日低点", false},       {"template_H_N_lowest_20230103160129", "收盘价创历史新低", false},
      {"template_N_high_20230103155250", "突破N日高点", false},      {"template_H_N_hightest_20230103160103", "收盘价创历史新高", false},
      {"template_100_tianliang_20230103160522", "百日天量", false},  {"template_100_diliang_20230103160501", "百日地量", false},
      {"template_silianyang_20221229161915", "四连阳", true},        {"template_silianyin_20221229160926", "四连阴", true},
      {"template_lianxu_N_yang_20230103155855", "连续N日收阳", false}, {"template_N_zhang_20230103155934", "连续N日上涨", false},
      {"template_lianxu_N_die_20230103155958", "连续N日下跌", false},  {"template_lianxu_fangliang_20230103160204", "连续放量", false},
      {"template_lianxu_suoliang_20230103160226", "连续缩量", false},  {"template_gaokaidayinxian_20221229152816", "高开大阴线", true},
  };
  const auto bars = WalkBars(800, 13);
  for (const Text& t : texts) {
    SCOPED_TRACE(t.cls);
    Driver d(t.cls);
    const auto markers = RunMarkers(d, bars);
    for (const Marker& m : markers) {
      EXPECT_EQ(m.text, t.text);
      // The expected price goes through TwoDecimals before the comparison, so digits beyond the
      // second decimal play no part.
      EXPECT_EQ(m.price, TwoDecimals(t.atClose ? bars[m.bar].close : bars[m.bar].high));
    }
  }
}

TEST(PatternTemplates, WholeHistoryExtremesMatchAFullScan) {
  // The running extreme gives what a scan of every close gives.
  const auto bars = WalkBars(3000, 2);
  Driver lo("template_H_N_lowest_20230103160129"), hi("template_H_N_hightest_20230103160103");
  const auto low = BarsOf(RunMarkers(lo, bars));
  const auto high = BarsOf(RunMarkers(hi, bars));
  std::vector<size_t> expLow, expHigh;
  // Both extremes start at the first close, so bar 0 differs from them by 0 and is expected in
  // both lists.
  double mn = bars[0].close, mx = bars[0].close;
  for (size_t i = 0; i < bars.size(); ++i) {
    // The extremes take in the current close before the comparison, so a bar that sets a new one
    // has a difference of 0 and counts.
    mn = std::min(mn, bars[i].close);
    mx = std::max(mx, bars[i].close);
    // A close that comes back to within 0.00001 of the extreme counts again, just as the small
    // fixtures expect.
    if (bars[i].close - mn < 1e-5) expLow.push_back(i);
    if (mx - bars[i].close < 1e-5) expHigh.push_back(i);
  }
  EXPECT_EQ(low, expLow);
  EXPECT_EQ(high, expHigh);
}
