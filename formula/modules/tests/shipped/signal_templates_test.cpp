// The indicator signal templates: their plotted lines equal the textbook
// formulas computed here from the bars; over a long walk every marker stands
// on a bar where the template's condition holds on its plotted lines, and
// every such bar has one; thresholds are strict; the template shape (names,
// log path, no data, repeated runs).
#include <gtest/gtest.h>

#include <functional>

#include "driver.h"
#include "formula/shipped_modules.h"
#include "reference.h"
#include "template_helpers.h"

using namespace shippedtest;

namespace {

using Lines = std::map<std::string, std::vector<double>>;
// One template with the rule its markers must obey. The rule reads the lines the template itself
// plotted, so it ties markers to plots; whether the plots are right is checked separately against
// the reference formulas.
struct SignalCase {
  const char* cls;
  const char* text;
  // The names to fetch from the driver. The rule and the price look lines up with at(), which
  // throws on an unknown name, so each line they use must be listed here.
  std::vector<std::string> lines;
  // The condition on bar i from the plotted lines and the bars.
  std::function<bool(const Lines&, const std::vector<TickValue>&, size_t)> holds;
  // The marker price on bar i.
  std::function<double(const Lines&, const std::vector<TickValue>&, size_t)> price;
  // The default lets most rows of the table leave this out; just the two bias rows set a level.
  std::map<std::string, double> params = {};
};

auto Line(const char* name) {
  // The name is captured as a pointer, so it must outlive the returned function. The string
  // literals in the table do.
  return [name](const Lines& l, const std::vector<TickValue>&, size_t i) { return l.at(name)[i]; };
}
double HighOf(const Lines&, const std::vector<TickValue>& b, size_t i) { return b[i].high; }
// Equal element by element, NaN equal to NaN.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  // NaN never equals itself, so two undefined points need their own test. Defined points must be
  // identical, with no tolerance.
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}
// Turns a fixed level into a series, so that a line crossing a level and a line crossing a line go
// through the same Crosses call. Callers ask for i + 1 values, which makes index i the last one.
std::vector<double> Constant(size_t n, double v) { return std::vector<double>(n, v); }
std::vector<double> ClosesOf(const std::vector<TickValue>& b) {
  std::vector<double> c;
  for (const auto& x : b) c.push_back(x.close);
  return c;
}

// The last argument of Crosses gives the direction: true in the buy rows, false in the sell rows.
// The KD rows also need D past its level by more than 0.00001, so 19.999995 is not yet below 20.
// The bias rows use no cross at all: each bar beyond the level counts, so with LL at 0.3 a bias of
// -0.31 holds and -0.300005 does not.
const std::vector<SignalCase>& Cases() {
  static const std::vector<SignalCase> cases = {
      {"template_bulin_buy_20221229151638", "布林带买入", {"MID", "TOP", "BOTTOM"},
       [](const Lines& l, const auto& b, size_t i) { return Crosses(ClosesOf(b), l.at("BOTTOM"), i, true); }, HighOf},
      {"template_bulin_sell_20221229151655", "布林带卖出", {"MID", "TOP", "BOTTOM"},
       [](const Lines& l, const auto& b, size_t i) { return Crosses(ClosesOf(b), l.at("TOP"), i, false); }, HighOf},
      {"template_kd_buy_20221229153148", "KD买入", {"K", "D"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("K"), l.at("D"), i, true) && l.at("D")[i] - 20 < -1e-5; },
       Line("K")},
      {"template_kd_sell_20221229153201", "KD卖出", {"K", "D"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("K"), l.at("D"), i, false) && l.at("D")[i] - 80 > 1e-5; },
       Line("K")},
      {"template_wr_buy_20221229155222", "WR买入", {"LWR1", "LWR2"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("LWR1"), Constant(i + 1, -80), i, true); }, Line("LWR1")},
      {"template_wr_sell_20221229155244", "WR卖出", {"LWR1", "LWR2"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("LWR1"), Constant(i + 1, -20), i, false); }, Line("LWR1")},
      {"template_kdj_buy_20221229153114", "KDJ买入", {"K", "D", "J"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("J"), Constant(i + 1, 0), i, true); }, Line("J")},
      {"template_kdj_sell_20221229153126", "KDJ卖出", {"K", "D", "J"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("J"), Constant(i + 1, 0), i, false); }, Line("J")},
      {"template_macd_buy_20221229154818", "MACD买入", {"DIFF", "DEA", "MACD"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("DIFF"), l.at("DEA"), i, true); }, Line("DIFF")},
      {"template_macd_sell_20221229154840", "MACD卖出", {"DIFF", "DEA", "MACD"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("DIFF"), l.at("DEA"), i, false); }, Line("DIFF")},
      {"template_rsi_buy_20221229155114", "RSI买入", {"RSI1", "RSI2"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("RSI1"), Constant(i + 1, 20), i, true); }, Line("RSI1")},
      {"template_rsi_sell_20221229155126", "RSI卖出", {"RSI1", "RSI2"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("RSI1"), Constant(i + 1, 80), i, false); }, Line("RSI1")},
      {"template_mtm_buy_20221229155022", "MTM买入", {"MTM", "MTMMA"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("MTMMA"), Constant(i + 1, 0), i, true); }, Line("MTMMA")},
      {"template_mtm_sell_20221229155048", "MTM卖出", {"MTM", "MTMMA"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("MTMMA"), Constant(i + 1, 0), i, false); }, Line("MTMMA")},
      {"template_ma_buy_20221229154928", "MA买入", {"MA5", "MA10"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("MA5"), l.at("MA10"), i, true); }, HighOf},
      {"template_ma_sell_20221229154958", "MA卖出", {"MA5", "MA10"},
       [](const Lines& l, const auto&, size_t i) { return Crosses(l.at("MA5"), l.at("MA10"), i, false); }, HighOf},
      {"template_guailili_buy_20221229154516", "乖离率买入", {"bias"},
       [](const Lines& l, const auto&, size_t i) { return ValidValue(l.at("bias")[i]) && l.at("bias")[i] + 0.3 < -1e-5; }, Line("bias"),
       {{"LL", 0.3}}},
      {"template_guailili_sell_20221229151321", "乖离率卖出", {"bias"},
       [](const Lines& l, const auto&, size_t i) { return ValidValue(l.at("bias")[i]) && l.at("bias")[i] - 0.3 > 1e-5; }, Line("bias"),
       {{"M", 0.3}}},
  };
  return cases;
}

// A walk with long swings, so every indicator crosses many times.
std::vector<TickValue> Swings() {
  auto bars = WalkBars(1500, 4);
  for (size_t i = 0; i < bars.size(); ++i) {
    // A slow wave of 60 points either way, which repeats about every 251 bars.
    const double shift = 60 * std::sin(static_cast<double>(i) / 40.0);
    bars[i].open += shift;
    // On top of the slow wave the close gets the one-bar change of a faster sine, at most about
    // 3.3 points. The open does not, so this part changes the body of the bar.
    bars[i].close += shift + 30 * std::sin(static_cast<double>(i) / 9.0) - 30 * std::sin((static_cast<double>(i) - 1) / 9.0);
    // Open and close must already have been moved, since high and low are widened here to enclose
    // them. The extra point on both sides keeps high at least 2 above low, so a high-low range is
    // never zero.
    bars[i].high = std::max({bars[i].high + shift, bars[i].open, bars[i].close}) + 1;
    bars[i].low = std::min({bars[i].low + shift, bars[i].open, bars[i].close}) - 1;
  }
  return bars;
}

}  // namespace

namespace {

// The lines of both templates of one indicator, from the bars, by the
// textbook definitions with the given parameters.
struct LineCase {
  // The buy and the sell template of an indicator must plot the same lines, so they share one
  // expectation.
  std::vector<const char*> classes;
  // These values are repeated as plain numbers inside the function below, so a change to one must
  // be made in the other too.
  std::map<std::string, double> params;
  std::function<Lines(const std::vector<TickValue>&)> lines;
};

const std::vector<LineCase>& LineCases() {
  using namespace ref;
  // RSV of the stochastics: where the close stands in the n-bar range.
  static const auto rsv = [](const std::vector<TickValue>& b, size_t n, double top) {
    // Near the start the window holds only the bars that exist, so the range is defined from bar
    // 0.
    const Series c = Closes(b), hh = Hhv(Highs(b), n), ll = Llv(Lows(b), n);
    Series out;
    // With top at 0 this measures from the low and runs from 0 to 100; with top at 1 it measures
    // from the high and runs from -100 to 0. For close 8, high 10 and low 5 the results are 60 and
    // -40.
    for (size_t i = 0; i < c.size(); ++i) out.push_back((c[i] - top * hh[i] - (1 - top) * ll[i]) / (hh[i] - ll[i]) * 100);
    return out;
  };
  // The functions in this table capture nothing. They can still call rsv because it is static.
  static const std::vector<LineCase> cases = {
      {{"template_bulin_buy_20221229151638", "template_bulin_sell_20221229151655"},
       {{"N", 20}, {"M", 26}, {"P", 2.5}},
       [](const auto& b) {
         // The mean and the deviation use different lengths, 20 and 26, so a template that mixed
         // up N and M would not match.
         const Series mid = Ma(Closes(b), 20), sd = StdP(Closes(b), 26);
         return Lines{{"MID", mid},
                      {"TOP", Zip(mid, sd, [](double m, double s) { return m + 2.5 * s; })},
                      {"BOTTOM", Zip(mid, sd, [](double m, double s) { return m - 2.5 * s; })}};
       }},
      {{"template_kd_buy_20221229153148", "template_kd_sell_20221229153201"},
       {{"N", 9}, {"M1", 3}, {"M2", 5}},
       [](const auto& b) {
         // Each new value weighs one part in three: from a K of 50, an RSV of 80 gives (80 + 2 x
         // 50) / 3 = 60. D then smooths K the same way with one part in five.
         const Series k = Sma(rsv(b, 9, 0), 3, 1);
         return Lines{{"K", k}, {"D", Sma(k, 5, 1)}};
       }},
      {{"template_kdj_buy_20221229153114", "template_kdj_sell_20221229153126"},
       {{"N", 9}, {"M1", 4}, {"M2", 3}},
       [](const auto& b) {
         // J can leave the 0 to 100 range of K and D: K at 10 and D at 20 give -10. That is what
         // lets the signal templates look for a cross of zero.
         const Series k = Sma(rsv(b, 9, 0), 4, 1), d = Sma(k, 3, 1);
         return Lines{{"K", k}, {"D", d}, {"J", Zip(k, d, [](double x, double y) { return 3 * x - 2 * y; })}};
       }},
      {{"template_wr_buy_20221229155222", "template_wr_sell_20221229155244"},
       {{"N", 14}, {"M1", 3}, {"M2", 5}},
       [](const auto& b) {
         const Series lwr1 = Sma(rsv(b, 14, 1), 3, 1);  // (C - HHV) / (HHV - LLV) x 100
         return Lines{{"LWR1", lwr1}, {"LWR2", Sma(lwr1, 5, 1)}};
       }},
      {{"template_macd_buy_20221229154818", "template_macd_sell_20221229154840"},
       {{"SHORT1", 10}, {"LONG1", 30}, {"M", 9}},
       [](const auto& b) {
         // Both averages start at the first close, so DIFF is 0 on bar 0, and DEA starts from that
         // 0.
         const Series diff = Zip(Ema(Closes(b), 10), Ema(Closes(b), 30), std::minus<double>());
         const Series dea = Ema(diff, 9);
         return Lines{{"DIFF", diff}, {"DEA", dea}, {"MACD", Zip(diff, dea, [](double x, double y) { return (x - y) * 2; })}};
       }},
      {{"template_rsi_buy_20221229155114", "template_rsi_sell_20221229155126"},
       {{"N1", 6}, {"N2", 12}},
       [](const auto& b) {
         // Bar 0 has no previous close, so its change is NaN.
         const Series change = Zip(Closes(b), Ref(Closes(b), 1), std::minus<double>());
         // The NaN is passed on rather than turned into 0. Sma skips it and takes the change of
         // bar 1 as its starting value, as it does for the absolute changes, so the two averages
         // stay in step.
         const Series up = Map(change, [](double x) { return std::isnan(x) ? x : std::max(x, 0.0); });
         const Series moved = Map(change, [](double x) { return std::fabs(x); });
         auto rsi = [&](double n) {
           // The share of upward movement in all movement: averages of 0.6 up and 1.0 in total
           // give 60.
           return Zip(Sma(up, n, 1), Sma(moved, n, 1), [](double u, double a) { return u / a * 100; });
         };
         return Lines{{"RSI1", rsi(6)}, {"RSI2", rsi(12)}};
       }},
      {{"template_mtm_buy_20221229155022", "template_mtm_sell_20221229155048"},
       {{"N", 12}, {"N1", 6}},
       [](const auto& b) {
         const Series mtm = Zip(Closes(b), Ref(Closes(b), 12), std::minus<double>());
         Series mtmma(mtm.size(), kNaN);
         // MTM exists from bar 12 on, so the first full window of six is bars 12 to 17.
         for (size_t i = 12 + 5; i < mtm.size(); ++i) mtmma[i] = Mean(mtm, i, 6);
         return Lines{{"MTM", mtm}, {"MTMMA", mtmma}};
       }},
      {{"template_ma_buy_20221229154928", "template_ma_sell_20221229154958"},
       {{"SHORT1", 7}, {"LONG1", 13}},
       [](const auto& b) { return Lines{{"MA5", Ma(Closes(b), 7)}, {"MA10", Ma(Closes(b), 13)}}; }},
      {{"template_guailili_buy_20221229154516", "template_guailili_sell_20221229151321"},
       {{"N", 12}},
       [](const auto& b) {
         // The distance from the mean in percent of the mean: a close of 103 over a mean of 100
         // gives 3. Bars 0 to 10 are NaN for want of twelve closes.
         return Lines{{"bias", Zip(Closes(b), Ma(Closes(b), 12), [](double c, double m) { return (c - m) / m * 100; })}};
       }},
  };
  return cases;
}

}  // namespace

// Every point after the warm-up (in which the recursive averages' starting
// values fade away) equals the textbook value, bar by bar, with three ticks
// per bar.
TEST(SignalTemplates, PlottedLinesFollowTheTextbookFormulas) {
  const auto bars = WalkBars(2000, 11);
  // The slowest average here is the 30-bar exponential one, which keeps 29/31 of its old value per
  // bar. After 300 bars about 2e-9 of the starting value's weight is left.
  constexpr size_t kWarmUp = 300;
  for (const LineCase& c : LineCases()) {
    const Lines expected = c.lines(bars);
    for (const char* cls : c.classes) {
      SCOPED_TRACE(cls);
      Driver d(cls);
      ASSERT_TRUE(d.Loaded()) << d.Error();
      ASSERT_TRUE(d.Params(c.params));
      // With several ticks per bar, a recursive average that moved on at each tick instead of each
      // bar would drift away from the reference.
      d.Run(bars, 3);
      for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        const auto got = d.Values(name);
        // The loop below indexes both series by bar, so a length mismatch has to stop the test
        // first.
        ASSERT_EQ(got.size(), bars.size());
        size_t wrong = 0;
        for (size_t i = kWarmUp; i < bars.size(); ++i) {
          // Guards the reference itself: an undefined expected value would make the comparison
          // below meaningless.
          ASSERT_TRUE(std::isfinite(want[i])) << i;
          // The test is a negated "within tolerance", so a plotted NaN counts as wrong. The
          // tolerance is relative above 1 and absolute below: 2e-5 for a value of 2000, 1e-8 for
          // 0.5. The counter rises on each mismatch, but only the first three are printed.
          if (!(std::fabs(got[i] - want[i]) <= 1e-8 * std::max(1.0, std::fabs(want[i]))) && wrong++ < 3)
            ADD_FAILURE() << "bar " << i << ": plotted " << got[i] << ", textbook " << want[i];
        }
        EXPECT_EQ(wrong, 0u);
      }
    }
  }
}

TEST(SignalTemplates, MarkersStandExactlyWhereTheConditionHolds) {
  const auto bars = Swings();
  for (const SignalCase& c : Cases()) {
    SCOPED_TRACE(c.cls);
    Driver d(c.cls);
    ASSERT_TRUE(d.Loaded()) << d.Error();
    ASSERT_TRUE(d.Params(c.params));
    // The run has to come first, because the lines read below are what this same driver plotted
    // during it.
    const auto markers = RunMarkers(d, bars);
    Lines lines;
    for (const auto& name : c.lines) {
      lines[name] = d.Values(name);
      ASSERT_EQ(lines[name].size(), bars.size()) << name;
    }
    std::vector<size_t> expected;
    // Bars before 80 are left out here and again in the marker loop. The two limits must stay
    // equal, or the lists would differ for that reason alone.
    for (size_t i = 80; i < bars.size(); ++i)
      if (c.holds(lines, bars, i)) expected.push_back(i);
    std::vector<size_t> got;
    for (const Marker& m : markers) {
      if (m.bar < 80) continue;
      got.push_back(m.bar);
      EXPECT_EQ(m.text, c.text);
      // The price comes from the marked bar itself, either its high or the value plotted there,
      // depending on the row.
      EXPECT_EQ(m.price, TwoDecimals(c.price(lines, bars, m.bar))) << m.bar;
      EXPECT_EQ(m.record.fields[3], "65535");
      EXPECT_EQ(m.record.fields[4], "0");
      EXPECT_EQ(m.record.fields[5], "0");
      EXPECT_EQ(m.record.id, 7);
      EXPECT_EQ(m.record.time, bars[m.bar].tradeTime);
    }
    // Equal lists prove both directions: no marker without the condition, and no bar with the
    // condition left unmarked.
    EXPECT_EQ(got, expected);
    // Without this, a template that never draws would pass on two empty lists.
    EXPECT_FALSE(expected.empty()) << "the fixture never meets the condition";
  }
}

TEST(SignalTemplates, ThresholdsAreStrict) {
  const auto bars = Swings();
  // KD buy: D equal to N1 at a cross draws nothing, D below it draws.
  Driver probe("template_kd_buy_20221229153148");
  // D averages values between 0 and 100, so a limit of 1000 is never in the way and the markers
  // show the upward crosses alone.
  probe.Params({{"N1", 1000}});
  const auto all = RunMarkers(probe, bars);
  ASSERT_FALSE(all.empty());
  // A bar with a known cross, so in the runs below the limit alone decides whether it is marked.
  const size_t bar = all.back().bar;
  const double dValue = probe.Values("D")[bar];
  // With N1 equal to D the difference is 0, which is not below -0.00001. With N1 higher by 0.00002
  // it is -0.00002, which is.
  for (const auto& [n1, marked] : std::vector<std::pair<double, bool>>{{dValue, false}, {dValue + 0.00002, true}}) {
    Driver d("template_kd_buy_20221229153148");
    d.Params({{"N1", n1}});
    const auto m = BarsOf(RunMarkers(d, bars));
    // Only the chosen bar is counted, since the new limit may let other bars through as well.
    EXPECT_EQ(std::count(m.begin(), m.end(), bar), marked ? 1 : 0) << n1;
  }
  // Bias buy: a bias 0.000005 beyond -LL draws nothing, 0.1 beyond draws.
  Driver b("template_guailili_buy_20221229154516");
  b.Run(bars);
  const auto bias = b.Values("bias");
  // The search for the lowest bias starts at bar 100, well past the bars where the mean is not yet
  // defined.
  size_t low = 100;
  for (size_t i = 100; i < bias.size(); ++i)
    if (bias[i] < bias[low]) low = i;
  // For a lowest bias of -5 the limits are 4.999995 and 4.9. Bias plus LL is then -0.000005,
  // inside the tolerance, or -0.1, clearly beyond it.
  for (const auto& [ll, marked] : std::vector<std::pair<double, bool>>{{-bias[low] - 0.000005, false}, {-bias[low] - 0.1, true}}) {
    Driver d("template_guailili_buy_20221229154516");
    d.Params({{"LL", ll}});
    const auto m = BarsOf(RunMarkers(d, bars));
    EXPECT_EQ(std::count(m.begin(), m.end(), low), marked ? 1 : 0) << ll;
  }
}

TEST(SignalTemplates, MacdColoursAndUnreadParameters) {
  const auto bars = Swings();
  Driver d("template_macd_buy_20221229154818");
  const auto markers = BarsOf(RunMarkers(d, bars));
  const auto macd = d.Values("MACD");
  const auto colours = d.Colours("MACD");
  for (size_t i = 0; i < macd.size(); ++i) {
    if (!ValidValue(macd[i])) continue;  // a leading point blanked by the plot
    // The switch lies at -0.00001 rather than at 0, so zero and a tiny negative value such as
    // -0.000005 keep the colour of the positive side.
    EXPECT_EQ(colours[i], macd[i] > -1e-5 ? 255 : 0xFFFF00) << i;
  }
  Driver other("template_macd_buy_20221229154818");
  // This template does not read N1, so setting it must change neither the markers nor the DIFF
  // line.
  other.Params({{"N1", 55}});
  EXPECT_EQ(BarsOf(RunMarkers(other, bars)), markers);
  EXPECT_TRUE(SameValues(other.Values("DIFF"), d.Values("DIFF")));

  // Momentum with N = 6.9 looks 6 bars back; the MA pair keeps its line names.
  Driver m6("template_mtm_buy_20221229155022"), m69("template_mtm_buy_20221229155022");
  // The fraction is dropped, not rounded: a lookback of 7 would give a different line from the
  // default run it is compared with.
  m69.Params({{"N", 6.9}});
  m6.Run(bars);
  m69.Run(bars);
  EXPECT_TRUE(SameValues(m69.Values("MTM"), m6.Values("MTM")));
  Driver pair("template_ma_buy_20221229154928");
  // The names MA5 and MA10 are fixed labels, so lengths of 20 and 60 still plot under them and no
  // MA20 appears.
  pair.Params({{"SHORT1", 20}, {"LONG1", 60}});
  pair.Run(bars);
  EXPECT_EQ(pair.Values("MA5").size(), bars.size());
  EXPECT_EQ(pair.Values("MA10").size(), bars.size());
  EXPECT_FALSE(pair.HasLine("MA20"));
}

TEST(TemplateShape, NamesNoDataAndRepeatedRuns) {
  for (const auto& m : formula::kShippedModules) {
    // The table also lists modules of other kinds, which do not share this shape.
    if (m.kind != formula::ShippedKind::Template) continue;
    SCOPED_TRACE(m.className);
    Driver d(m.className);
    ASSERT_TRUE(d.Loaded()) << d.Error();
    const std::string cls = m.className;
    EXPECT_EQ(d.F().m_fomulaName, cls);
    // The last 15 characters, an underscore and 14 digits, are cut off for the display name. The
    // literal check after the loop confirms this without using the same arithmetic.
    EXPECT_EQ(d.F().m_fomulaChName, cls.substr(0, cls.size() - 15));
    // No bar has been fed yet, so the calculation has to cope with an empty history, return 0 and
    // send nothing.
    EXPECT_EQ(d.T().Calculate(), 0.0);
    EXPECT_TRUE(d.records.empty());
  }
  Driver n("template_N_low_20230103155320");
  EXPECT_EQ(n.F().m_fomulaChName, "template_N_low");

  // A marker bar run twice sends two identical records, both numbered 0.
  const auto bars = BarsFromCloses({110, 108, 106, 104, 102, 100, 99, 98, 100, 103, 107, 112});
  Driver d("template_ma_buy_20221229154928");
  // With lengths 2 and 4 the averages cross once. At bar 8 they are 99 and 99.25, at bar 9 they
  // are 101.5 and 100, and the short one stays above from there on.
  d.Params({{"SHORT1", 2}, {"LONG1", 4}});
  auto markers = RunMarkers(d, bars);
  ASSERT_EQ(markers.size(), 1u);
  Driver again1("template_ma_buy_20221229154928");
  again1.Params({{"SHORT1", 2}, {"LONG1", 4}});
  // The end of the range is exclusive, so the added 1 keeps the marker bar as the last one. It has
  // to be last for the update below to run that bar a second time.
  const std::vector<TickValue> upTo(bars.begin(), bars.begin() + static_cast<long>(markers[0].bar) + 1);
  markers = RunMarkers(again1, upTo);
  ASSERT_EQ(markers.size(), 1u);
  // The same bar with the same values is sent once more, and the template has to draw its marker
  // again rather than remember that it already did.
  again1.Update(upTo.back());
  const auto again = again1.Take();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].text, markers[0].record.text);
  EXPECT_EQ(again[0].fields[5], "0");
}
