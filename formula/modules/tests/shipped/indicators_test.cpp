// The system indicators: names, parameters and outputs of every module, the
// moving-average family against averages computed here, the channel and
// breakout levels, the long-term line and its stick records, the nine-turn
// count.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "driver.h"
#include "frames.h"
#include "reference.h"
#include "formula/shipped_modules.h"

using shippedtest::BarsFromCloses;
using shippedtest::Driver;
using shippedtest::Record;
using shippedtest::WalkBars;

using shippedtest::ref::Closes;
using shippedtest::ref::Ema;
using shippedtest::ref::Mean;

// Counts the table entries of the indicator kind and looks up three paths. The 23 must stay equal
// to the number of rows in Frames(), since the next test loads just the modules listed there.
TEST(ShippedIndicators, TableNamesEveryIndicatorAndItsFile) {
  int indicators = 0;
  for (const auto& m : formula::kShippedModules)
    if (m.kind == formula::ShippedKind::Indicator) ++indicators;
  EXPECT_EQ(indicators, 23);
  // The file name need not follow the class name: ma lives in ruvUz.so, spelt with a small r
  // although the module reports itself as RuvUz.
  EXPECT_EQ(formula::ShippedModulePath("ma"), "system/formula/standard/ruvUz.so");
  EXPECT_EQ(formula::ShippedModulePath("MAGroup"), "system/formula/standard/MAGroup.so");
  // An unknown class gives an empty path, which a caller can test for.
  EXPECT_EQ(formula::ShippedModulePath("nosuch"), "");
}

// Checks each module in three stages that must keep this order: what it reports after loading,
// what it does with no bars bound, and what it draws after a run. The first two need a driver that
// has not run yet.
TEST(ShippedIndicators, EveryModuleHasItsNamesParametersAndOutputs) {
  const auto bars = shippedtest::SampleBars();
  // The longest default length in the table is 60, so more than 100 bars leave each average a good
  // stretch of full windows.
  ASSERT_GT(bars.size(), 100u);
  for (const shippedtest::Frame& fr : shippedtest::Frames()) {
    SCOPED_TRACE(fr.cls);
    Driver d(fr.cls);
    ASSERT_TRUE(d.Loaded()) << d.Error();
    EXPECT_EQ(d.F().m_fomulaName, fr.name);
    EXPECT_EQ(d.F().m_fomulaChName, fr.chName);
    EXPECT_EQ(d.F().m_strCompileEngineVer, "V1.1");
    std::vector<std::string> names;
    std::vector<double> defaults;
    // Splits the pairs into two lists because the module reports names and values separately. Both
    // keep the row's order.
    for (const auto& [n, v] : fr.params) {
      names.push_back(n);
      defaults.push_back(v);
    }
    EXPECT_EQ(d.Instance().ParamNames(), names);
    EXPECT_EQ(d.Instance().ParamValues(), defaults);
    size_t lines = 0;
    // The output lines must exist right after loading, each without points. NineTurn has none at
    // all, since it marks bars with icons.
    for (const auto& [name, points] : d.F().time_Value_type_map) {
      EXPECT_TRUE(points.empty());
      ++lines;
    }
    EXPECT_EQ(lines, fr.outputs.size());
    // Nothing bound: no computation, nothing drawn.
    EXPECT_EQ(d.T().Calculate(), 0.0);
    EXPECT_TRUE(d.records.empty());
    d.Run(bars);
    // A line holds one value per bar, warm-up bars included, so an index into Values is also a bar
    // index. HasLine is asserted first so that a missing name stops the test before its values are
    // read.
    for (const std::string& out : fr.outputs) {
      ASSERT_TRUE(d.HasLine(out)) << out;
      // Close_C skips the first bar, whose previous close does not exist.
      const size_t expected = std::string(fr.cls) == "Close_C" ? bars.size() - 1 : bars.size();
      EXPECT_EQ(d.Values(out).size(), expected) << out;
    }
  }
}

TEST(ShippedIndicators, AverageGroupsFollowPlainAverages) {
  const auto bars = WalkBars(240);
  const auto c = Closes(bars);
  Driver ma("MAGroup");
  // MA3 is moved from its default 20 to 15 to show that a set parameter reaches the calculation;
  // the third entry of lens matches it.
  ma.Params({{"MA3", 15}});
  ma.Run(bars);
  const size_t lens[] = {5, 10, 15, 30, 60};
  for (int line = 0; line < 5; ++line) {
    const auto v = ma.Values("MA" + std::to_string(line + 1));
    ASSERT_EQ(v.size(), bars.size());
    // Starts at the first bar with a full window, for example index 59 for the 60-bar line.
    for (size_t i = lens[line] - 1; i < bars.size(); ++i) EXPECT_NEAR(v[i], Mean(c, i, lens[line]), 1e-6) << i;
  }
  Driver ex("Expma");
  ex.Run(bars);
  const auto e10 = Ema(c, 10);
  const auto v = ex.Values("EMA2");
  // The first 30 bars are left out, so how the average starts up is not pinned here.
  for (size_t i = 30; i < bars.size(); ++i) EXPECT_NEAR(v[i], e10[i], 1e-6) << i;

  // Triangular: MA3 of MA3 for length 5; time series: the least-squares line's next value.
  Driver tr("TRMA");
  tr.Run(bars);
  Driver ts("TSMA");
  ts.Run(bars);
  const auto trma = tr.Values("TRMA1");
  const auto tsma = ts.Values("TSMA1");
  for (size_t i = 10; i < bars.size(); ++i) {
    // Averaging three 3-bar means weights the last five closes 1, 2, 3, 2, 1 over 9. The oldest
    // close used is i - 4, well inside the data as i starts at 10.
    const double inner = (Mean(c, i, 3) + Mean(c, i - 1, 3) + Mean(c, i - 2, 3)) / 3;
    EXPECT_NEAR(trma[i], inner, 1e-6) << i;
    // Sums for a least-squares fit of the last five closes against their bar index.
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (size_t k = 0; k < 5; ++k) {
      const double t = static_cast<double>(i - k), x = c[i - k];
      st += t, sx += x, stt += t * t, stx += t * x;
    }
    // For five consecutive indexes the divisor is 10. With t from 6 to 10 it is 330 - 40 x 40 / 5
    // = 330 - 320.
    const double slope = (stx - sx * st / 5) / (stt - st * st / 5);
    // The mean index is i - 2, so the next bar lies three steps beyond it. Closes 1 to 5 have mean
    // 3 and slope 1, which gives 3 + 3 = 6.
    const double next = sx / 5 + slope * (static_cast<double>(i) + 1 - st / 5);
    EXPECT_NEAR(tsma[i], next, 1e-5) << i;
  }
}

TEST(ShippedIndicators, WaterfallChannelAndLongShortLines) {
  const auto bars = WalkBars(200, 11);
  const auto c = Closes(bars);
  Driver pubu("PUBU");
  pubu.Run(bars);
  const auto e4 = Ema(c, 4);
  const auto pb1 = pubu.Values("PB1");
  // With M1 = 4 the line averages a 4-bar exponential mean and plain means of 8 and 16 bars. Index
  // 15 is the first with 16 bars behind it.
  for (size_t i = 15; i < bars.size(); ++i)
    EXPECT_NEAR(pb1[i], (e4[i] + Mean(c, i, 8) + Mean(c, i, 16)) / 3, 1e-6) << i;

  Driver hcl("HCL");
  hcl.Run(bars);
  std::vector<double> highs;
  for (const auto& b : bars) highs.push_back(b.high);
  const auto eh = Ema(highs, 10);
  const auto mah = hcl.Values("MAH");
  // Compared from bar 0, so the module must start its average just as the reference Ema does.
  for (size_t i = 0; i < bars.size(); ++i) EXPECT_NEAR(mah[i], eh[i], 1e-6);

  Driver dkx("DKX");
  dkx.Run(bars);
  const auto b = dkx.Values("B");
  for (size_t i = 20; i < bars.size(); ++i) {
    // The close counts three times among six parts, so open, high and low together weigh as much
    // as the close.
    auto mid = [&](size_t k) { return (3 * bars[k].close + bars[k].low + bars[k].open + bars[k].high) / 6; };
    double s = 20 * mid(i);
    // The weights run 20 for the current bar, then 19 down to 2 for k = 1 to 18, and finally 1 for
    // bar i - 20; bar i - 19 has no term. They add up to 210, the divisor below.
    for (int k = 1; k <= 18; ++k) s += (20 - k) * mid(i - k);
    s += mid(i - 20);
    EXPECT_NEAR(b[i], s / 210, 1e-6) << i;
  }
  // Before bar 21 the 20-bar look-back does not exist: B is far off.
  EXPECT_TRUE(std::isnan(b[5]) || b[5] < -100000);

  // Equal prices on every bar: B is that price.
  std::vector<TickValue> level(30);
  // Thirty bars leave ten with a full look-back, indexes 20 to 29, as many as DKX's default N.
  for (size_t i = 0; i < level.size(); ++i) level[i] = shippedtest::Bar(1e9 + 60.0 * i, 250, 250, 250, 250);
  Driver eq("DKX");
  eq.Run(level);
  EXPECT_NEAR(eq.Values("B").back(), 250, 1e-9);
  EXPECT_NEAR(eq.Values("D").back(), 250, 1e-6);
}

TEST(ShippedIndicators, TrixAndOnBalanceVolume) {
  const auto bars = WalkBars(150, 5);
  const auto c = Closes(bars);
  Driver trix("TRIX");
  trix.Run(bars);
  const auto e3 = Ema(Ema(Ema(c, 14), 14), 14);
  const auto tv = trix.Values("TRIX");
  // A one-bar change of the triple average in ten-thousandths of its previous value, so 100 to 101
  // would give 100. The first bar has no previous value and is skipped.
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_NEAR(tv[i], (e3[i] - e3[i - 1]) * 10000 / e3[i - 1], 1e-6) << i;
  for (double r : trix.Values("Ref")) EXPECT_EQ(r, 0.0);

  std::vector<TickValue> vb = BarsFromCloses({100, 101, 101, 100, 102});
  // The volumes all differ, so a wrong sign or a skipped bar changes the totals. The first bar's
  // 10 enters none of them.
  const double vols[] = {10, 20, 30, 40, 50};
  for (size_t i = 0; i < vb.size(); ++i) vb[i].volume = vols[i];
  Driver obv("MAOBV");
  obv.Params({{"M", 2}});
  obv.Run(vb);
  // First bar 0 (blanked by the plot's leading-value clean-up once a real
  // value follows), then +20, unchanged close keeps it, -40, +50.
  const auto o = obv.Values("OBV");
  EXPECT_TRUE(std::isnan(o[0]));
  // The first value is checked apart and cut off here, because NaN is not equal to itself and
  // would fail a vector comparison.
  EXPECT_EQ(std::vector<double>(o.begin() + 1, o.end()), (std::vector<double>{20, 20, -20, 30}));
  const auto m = obv.Values("MAOBV");
  // With M = 2 the average at index 2 is (20 + 20) / 2, and at index 4 it is (-20 + 30) / 2 = 5.
  EXPECT_NEAR(m[2], 20, 1e-9);
  EXPECT_NEAR(m[4], 5, 1e-9);
}

TEST(ShippedIndicators, BreakoutLevels) {
  const double t0 = shippedtest::At("2024-03-04 09:00:00");
  // R-Breaker from H1 = 110, L1 = 90, C1 = 100 with the defaults.
  Driver rb("RBreaker");
  rb.Run({shippedtest::Bar(t0, 95, 110, 90, 100), shippedtest::Bar(t0 + 60, 100, 101, 99, 100)});
  // The values follow from the first bar: 113.5 = 110 + 0.35 x 10 and 86.5 = 90 - 0.35 x 10. Then
  // 1.07 x 100 less 0.07 x 90 gives 100.7, and less 0.07 x 110 gives 99.3. The outer two lie 0.25
  // x (113.5 - 86.5) = 6.75 beyond the first pair.
  const std::pair<const char*, double> levels[] = {{"观察卖出", 113.5}, {"观察买入", 99.3}, {"反转卖出", 100.7},
                                                  {"反转买入", 86.5},  {"突破买入", 120.25}, {"突破卖出", 79.75}};
  for (const auto& [name, value] : levels) EXPECT_NEAR(rb.Values(name).back(), value, 1e-9) << name;

  // Dual Thrust: HH 105, LC 95, HC 103, LL 92 over N = 2 bars, open 100.
  Driver dt("DualTrust");
  dt.Params({{"N", 2}});
  dt.Run({shippedtest::Bar(t0, 95, 105, 94, 95), shippedtest::Bar(t0 + 60, 100, 104, 92, 103),
          shippedtest::Bar(t0 + 120, 100, 101, 99, 100)});
  // The range is the larger of 105 - 95 = 10 and 103 - 92 = 11. Ten per cent of 11 is 1.1 on
  // either side of the open, 100.
  EXPECT_NEAR(dt.Values("BuyLine").back(), 101.1, 1e-9);
  EXPECT_NEAR(dt.Values("SellLine").back(), 98.9, 1e-9);
  // Equal ranges take HC - LL: HH 105, LC 95, HC 103, LL 93 -> both 10.
  Driver tie("DualTrust");
  tie.Params({{"N", 2}, {"rK1", 50}, {"rK2", 50}});
  tie.Run({shippedtest::Bar(t0, 95, 105, 94, 95), shippedtest::Bar(t0 + 60, 100, 104, 93, 103),
           shippedtest::Bar(t0 + 120, 100, 101, 99, 100)});
  // Fifty per cent of 10 above the open of 100. A module using strict comparisons both ways would
  // find no range here.
  EXPECT_NEAR(tie.Values("BuyLine").back(), 105, 1e-9);

  // HighLow includes the current bar, PreHighLow and Donchian do not.
  const std::vector<TickValue> three = {shippedtest::Bar(t0, 10, 12, 9, 11), shippedtest::Bar(t0 + 60, 11, 13, 10, 12),
                                        shippedtest::Bar(t0 + 120, 12, 20, 11, 19)};
  Driver hl("HighLow"), phl("PreHighLow"), dc("Donchian");
  // The last bar's high of 20 tops both earlier ones, so a level that wrongly took it in would
  // show. The bar before gives 13 and 10, and the two before it together give 13 and 9.
  hl.Params({{"N", 1}});
  phl.Params({{"N", 1}});
  dc.Params({{"boLength", 2}});
  hl.Run(three);
  phl.Run(three);
  dc.Run(three);
  EXPECT_EQ(hl.Values("阶段最高价").back(), 20);
  EXPECT_EQ(hl.Values("阶段最低价").back(), 11);
  EXPECT_EQ(phl.Values("阶段最高价").back(), 13);
  EXPECT_EQ(phl.Values("阶段最低价").back(), 10);
  EXPECT_EQ(dc.Values("上线").back(), 13);
  EXPECT_EQ(dc.Values("下线").back(), 9);

  // Fei-Ali: the first bar has no previous bar.
  Driver fa("FeiAli");
  fa.Run(three);
  EXPECT_TRUE(std::isnan(fa.Values("昨高")[0]));
  // The open needs no previous bar, so this line has a value where the previous high is still
  // blank.
  EXPECT_EQ(fa.Values("今开")[0], 10);
  EXPECT_EQ(fa.Values("昨高")[2], 13);
  EXPECT_EQ(fa.Values("昨收")[2], 12);
  EXPECT_EQ(fa.Values("昨低")[2], 10);
}

// Checks the LON values against a total computed here, then feeds the same bars again one at a
// time to tie each drawn stick to its bar.
TEST(ShippedIndicators, LongLineFollowsItsAccumulationAndDrawsSticksBySign) {
  const auto bars = WalkBars(300, 3);
  Driver d("Long");
  d.Run(bars);
  // The line computed here: a running total of volume-weighted moves, its
  // 10- and 20-bar smoothings (weight 1) and their difference.
  std::vector<double> lon;
  double total = 0, s10 = 0, s20 = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    if (i >= 1) {
      const double vs = bars[i].volume + bars[i - 1].volume;
      // The range spans both bars, so a gap between them counts. A rise of 1 on a joint volume of
      // 200 over a range of 2 adds 1 x 200 / (2 x 100) = 1.
      const double range = std::max(bars[i].high, bars[i - 1].high) - std::min(bars[i].low, bars[i - 1].low);
      const double rc = (bars[i].close - bars[i - 1].close) * vs / (range * 100);
      // Two bars without any range divide by zero. One infinite or NaN move would spoil the total
      // for the rest of the run, so such a bar adds nothing, nor does one below -100000.
      if (std::isfinite(rc) && rc >= -100000) total += rc;
    }
    // Both smoothings start at the first total, which is 0, so lon begins at 0. A total then
    // rising to 1 gives 0.1 and 0.05, a difference of 0.05.
    s10 = i == 0 ? total : s10 + (total - s10) / 10;
    s20 = i == 0 ? total : s20 + (total - s20) / 20;
    lon.push_back(s10 - s20);
  }
  const auto plotted = d.Values("LON");
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_NEAR(plotted[i], lon[i], 1e-6) << i;

  // One stick per bar by the sign of LON, none within 0.00001 of zero.
  d.Clear();
  // Drops the records left from the first run, so that each Take in the loop returns those of a
  // single bar.
  d.Take();
  for (size_t i = 0; i < bars.size(); ++i) {
    d.NewBar(bars[i]);
    const auto recs = d.Take();
    const double v = d.Values("LON").back();
    // Written as a negated comparison so that a NaN value also counts as no stick.
    if (!(std::fabs(v) > 1e-5)) {
      EXPECT_TRUE(recs.empty()) << i;
      continue;
    }
    ASSERT_EQ(recs.size(), 1u) << i;
    const bool below = v < 0;
    EXPECT_EQ(recs[0].fields.size(), 7u);
    // Field 1, the stick's value, is left out of the exact text and compared below as a number
    // with a tolerance.
    EXPECT_EQ(recs[0].fields[0] + "|" + recs[0].fields[2] + "|" + recs[0].fields[3] + "|" + recs[0].fields[4] + "|" +
                  recs[0].fields[5] + "|" + recs[0].fields[6],
              "1|0.00000000|" + std::string(below ? "15063149" : "255") + "|2|0|" + (below ? "0" : "1"));
    EXPECT_NEAR(std::stod(recs[0].fields[1]), v, 1e-7);
    EXPECT_EQ(recs[0].id, 7);
    EXPECT_EQ(recs[0].time, bars[i].tradeTime);
  }
}

namespace {
// Nine-turn marks of the current icon vector: number and colour per bar.
struct Mark {
  // 0 stands for a bar without a number; such a bar still has an icon.
  int number;
  // For these icons m_IconId carries a colour.
  int colour;
  bool flag;
};
// Copies the icons, so a list taken before another bar or a Clear keeps its old contents.
std::vector<Mark> Marks(Driver& d) {
  std::vector<Mark> out;
  for (const IconType& i : d.Icons()) out.push_back({i.m_nValue2, i.m_IconId, i.m_bFlag});
  return out;
}
constexpr int kMagenta = 0xFF00FF;
constexpr int kGreen = 0x00FF00;
}  // namespace

// A bar counts by comparing its close with the one four bars back, so the four flat bars come
// first and the run starts at index 4. Each case is read twice, before and after the breaking bar.
TEST(ShippedIndicators, NineTurnNumbersRunsAndWipesThemAtBreaks) {
  // Four flat bars, then closes rising for `run` bars, then a fall.
  auto series = [](int run) {
    std::vector<double> c = {100, 100, 100, 100};
    for (int k = 1; k <= run; ++k) c.push_back(100 + k);
    c.push_back(90);
    return c;
  };
  struct Case {
    int run;
    std::vector<int> numbersAtEnd;  // numbers of the run's bars and the breaking bar
    std::vector<int> numbersAtPeak; // numbers when the run is at its longest (before the break)
  };
  // A run of 5 shows nothing. The sixth bar numbers the whole run back to 1, and a break before
  // the ninth wipes those numbers. Once nine is reached the numbers stay.
  const Case cases[] = {
      {5, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {6, {0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
      {9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    const auto bars = BarsFromCloses(series(c.run));
    Driver d("NineTurn");
    std::vector<TickValue> peak(bars.begin(), bars.end() - 1);
    d.Run(peak);
    auto marks = Marks(d);
    // One icon per bar, numbered or not, is what makes 4 + k the index of the run's bar k.
    ASSERT_EQ(marks.size(), peak.size());
    for (size_t k = 0; k < c.numbersAtPeak.size(); ++k) EXPECT_EQ(marks[4 + k].number, c.numbersAtPeak[k]) << k;
    // Goes to the same driver, because the module has to change marks it set on earlier bars.
    d.NewBar(bars.back());
    marks = Marks(d);
    for (size_t k = 0; k < c.numbersAtEnd.size(); ++k) EXPECT_EQ(marks[4 + k].number, c.numbersAtEnd[k]) << k;
    if (c.run == 9) {
      for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(marks[4 + k].colour, kMagenta);
        EXPECT_TRUE(marks[4 + k].flag);
      }
      // Index 12 is the ninth bar of the run, which takes the opposite colour of the eight before
      // it.
      EXPECT_EQ(marks[12].colour, kGreen);
    }
  }
}

TEST(ShippedIndicators, NineTurnDownSideMirrorsAndTenthBarShowsZero) {
  std::vector<double> c = {100, 100, 100, 100};
  // Ten falling closes fill indexes 4 to 13, one more than the count shows.
  for (int k = 1; k <= 10; ++k) c.push_back(100 - k);
  Driver d("NineTurn");
  d.Run(BarsFromCloses(c));
  const auto marks = Marks(d);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(marks[4 + k].number, k + 1);
    EXPECT_EQ(marks[4 + k].colour, kGreen);
    EXPECT_FALSE(marks[4 + k].flag);
  }
  EXPECT_EQ(marks[12].number, 9);
  EXPECT_EQ(marks[12].colour, kMagenta);
  EXPECT_EQ(marks[13].number, 0);  // beyond the ninth bar

  // A close equal to the close four bars earlier ends the run.
  std::vector<double> e = {100, 100, 100, 100, 101, 102, 103, 104, 105, 106, 102};
  Driver eq("NineTurn");
  eq.Run(BarsFromCloses(e));
  const auto m2 = Marks(eq);
  // Closes 101 to 106 make a run of six, the shortest that shows numbers, so the last bar has to
  // wipe them again.
  for (size_t k = 4; k < m2.size(); ++k) EXPECT_EQ(m2[k].number, 0) << k;
}

// Runs the same bars before and after Clear on one driver; state that survived Clear would change
// the second result.
TEST(ShippedIndicators, ClearRunsAgainFromTheFirstBarWithTheSameLines) {
  const auto bars = WalkBars(300, 9);
  for (const char* cls : {"Long", "TRIX", "MAOBV", "Donchian", "SP_C", "ma", "NineTurn"}) {
    SCOPED_TRACE(cls);
    Driver d(cls);
    d.Run(bars, 2);
    std::map<std::string, std::vector<double>> first;
    // Copies the values first, since the second run fills the same lines again.
    for (const auto& [name, pts] : d.F().time_Value_type_map) first[name] = d.Values(name);
    const auto icons = Marks(d);
    d.Clear();
    d.Run(bars, 2);
    for (const auto& [name, values] : first) {
      const auto again = d.Values(name);
      ASSERT_EQ(again.size(), values.size()) << name;
      for (size_t i = 0; i < values.size(); ++i) {
        // A blank in both runs counts as equal. A blank in only one falls through and fails below.
        if (std::isnan(values[i]) && std::isnan(again[i])) continue;
        // Exact equality is right here, as the same bars go through the same arithmetic twice.
        EXPECT_EQ(again[i], values[i]) << name << " " << i;
      }
    }
    // NineTurn has no lines, so for it this count is the whole check.
    EXPECT_EQ(Marks(d).size(), icons.size());
  }
}
