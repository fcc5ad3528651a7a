// Dispersion, crossings, bands and the parabolic SAR.
#include "function_fixture.h"

namespace {
using namespace fntest;

// Type 0 divides by length - 1 and type 1 by length: for 1, 2, 3 the squared distances from the
// mean 2 add up to 2, giving 2 / 2 = 1 and 2 / 3. Until the window is full the answer is NaN.
TEST(Dispersion, VarianceAndDeviation) {
  struct Case {
    std::vector<double> xs;
    double length, type;
    std::vector<double> expected;
  } cases[] = {
      {{1, 2, 3}, 3, 0, {kNaN, kNaN, 1.0}},
      {{1, 2, 3}, 3, 1, {kNaN, kNaN, 2.0 / 3}},
      {{1, 2, 3}, 1, 0, {0, 0, 0}},  // no sample variance of one value
      {{1, 2, 3}, 0, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Host<VariancePS> h;
    std::vector<double> out;
    for (double x : c.xs) {
      h.NewBar(x);
      out.push_back(h.fn.Calculate(x, c.length, c.type));
    }
    ExpectSeries(c.expected, out, 1e-12);
  }
  // For 2, 4, 6 the squared distances from the mean 4 add up to 8; type 0 gives 8 / 2 = 4, whose
  // root is 2.
  Host<StandardDev> sd;
  std::vector<double> out;
  for (double x : {2, 4, 6}) {
    sd.NewBar(x);
    out.push_back(sd.fn.Calculate(x, 3, 0));
  }
  ExpectSeries({kNaN, kNaN, 2}, out, 1e-12);
}

std::vector<double> Cross(bool over, const std::vector<double>& a, const std::vector<double>& b) {
  Host<CrossOver> o;
  Host<CrossUnder> u;
  std::vector<double> out;
  for (size_t i = 0; i < a.size(); ++i) {
    o.NewBar(a[i]);
    u.NewBar(a[i]);
    const double x = o.fn.Calculate(a[i], b[i]);
    const double y = u.fn.Calculate(a[i], b[i]);
    out.push_back(over ? x : y);
  }
  return out;
}

// A cross needs a strict difference now and, looking back past equal bars, a strict difference the
// other way: 1, 1.5, 2 against 1.5 passes over the second bar and finds the 1 below.
TEST(Dispersion, Crossings) {
  ExpectSeries({0, 1}, Cross(true, {1, 2}, {1.5, 1.5}));
  ExpectSeries({0, 0, 1}, Cross(true, {1, 1.5, 2}, {1.5, 1.5, 1.5}));   // the touching bar is skipped
  ExpectSeries({0, 0, 0}, Cross(true, {1.5, 1.5, 2}, {1.5, 1.5, 1.5}));  // equal back to the first bar
  ExpectSeries({0, 1, 0}, Cross(true, {1, 2, 3}, {1.5, 1.5, 1.5}));      // already above
  ExpectSeries({0, 1}, Cross(false, {2, 1}, {1.5, 1.5}));
  ExpectSeries({0, 0, 1}, Cross(false, {2, 1.5, 1}, {1.5, 1.5, 1.5}));
  // An invalid earlier value never compares.
  ExpectSeries({0, 0}, Cross(true, {kNaN, 2}, {1.5, 1.5}));
}

// The caller's own series read in place (CalculateOn): each element as
// NsRight reads it, so a NaN counts as 0.
std::vector<double> CrossOn(bool over, const std::vector<double>& a, const std::vector<double>& b) {
  Host<CrossOver> o;
  Host<CrossUnder> u;
  NumericSeries first, second;
  std::vector<double> out;
  for (size_t i = 0; i < a.size(); ++i) {
    o.NewBar(a[i]);
    u.NewBar(a[i]);
    // Both series must hold the bar's value before the call, since CalculateOn is handed no
    // current value.
    first.push_back(a[i]);
    second.push_back(b[i]);
    const double x = o.fn.CalculateOn(first, second);
    const double y = u.fn.CalculateOn(first, second);
    out.push_back(over ? x : y);
  }
  return out;
}

TEST(Dispersion, CrossingsOfTheCallersSeries) {
  ExpectSeries({0, 1}, CrossOn(true, {1, 2}, {1.5, 1.5}));
  ExpectSeries({0, 0, 0, 1}, CrossOn(true, {1, 1.5, 1.5, 2}, {1.5, 1.5, 1.5, 1.5}));  // touching bars skipped
  ExpectSeries({0, 0, 0}, CrossOn(true, {1.5, 1.5, 2}, {1.5, 1.5, 1.5}));              // equal back to the first bar
  ExpectSeries({0, 1, 0}, CrossOn(true, {1, 2, 3}, {1.5, 1.5, 1.5}));
  ExpectSeries({0, 0, 0, 1}, CrossOn(false, {2, 1.5, 1.5000001, 1}, {1.5, 1.5, 1.5, 1.5}));  // within the tolerance
  ExpectSeries({0, 1}, CrossOn(true, {kNaN, 2}, {1.5, 1.5}));  // the NaN reads as 0, below
  ExpectSeries({0, 0}, CrossOn(true, {-200000, 2}, {1.5, 1.5}));  // a marker value never compares
}

// The bounds are inclusive within a tolerance, so 5.000001 passes for 5 while 5.1 does not, and
// they are not swapped when the first is the larger.
TEST(Dispersion, Between) {
  Between b;
  EXPECT_EQ(b.Calculate(5, 5, 5), 1.0);
  EXPECT_EQ(b.Calculate(5, 6, 4), 0.0);
  EXPECT_EQ(b.Calculate(5.000001, 1, 5), 1.0);
  EXPECT_EQ(b.Calculate(5.1, 1, 5), 0.0);
  EXPECT_EQ(b.Calculate(kNaN, 1, 5), 0.0);
}

TEST(Dispersion, ParabolicSAR) {
  Host<ParabolicSAR> h;
  const Bar bars[] = {{10, 9}, {11, 10}, {12, 11}, {12.5, 9.1}};
  std::vector<double> close, open, pos, trans;
  for (const Bar& b : bars) {
    h.NewBar(b);
    double c = 0, o = 0, p = 0, t = 0;
    EXPECT_EQ(h.fn.Calculate(0.02, 0.2, c, o, p, t), 1.0);
    close.push_back(c);
    open.push_back(o);
    pos.push_back(p);
    trans.push_back(t);
  }
  // At the third bar the factor has grown by 0.02 per new high to 0.06, so the stop moves to 9 +
  // 0.06 * (12 - 9) = 9.18. The fourth bar's low of 9.1 is under that: the position turns to -1
  // and the stop jumps to the highest high, 12.5.
  ExpectSeries({9, 9, 9.18, 12.5}, open, 1e-12);
  ExpectSeries({1, 1, 1, -1}, pos);
  ExpectSeries({1, 0, 0, -1}, trans);
  ExpectSeries({9, 9, 9, 12.5}, close);
}

TEST(Dispersion, ParabolicSARFactorStopsAtTheLimit) {
  for (double start : {0.19, 0.2}) {
    Host<ParabolicSAR> h;
    double c, o, p, t;
    h.NewBar(Bar{10, 9});
    h.fn.Calculate(0.02, 0.2, c, o, p, t);
    // Replaces the factor stored for the first bar, which the next bar builds on. From 0.19 a full
    // step of 0.02 would give 0.21, so it has to be cut to 0.2; from 0.2 it must not move.
    h.fn.Af.back() = start;
    h.NewBar(Bar{11, 10});  // a new high while long
    h.fn.Calculate(0.02, 0.2, c, o, p, t);
    EXPECT_DOUBLE_EQ(h.fn.Af.back(), 0.2) << start;
  }
}

// One host calculates once a bar, the other three times. Each repeat must start again from the
// previous bar's state; if it built on its own bar's result, the factor and the stop would advance
// more than once.
TEST(Dispersion, ParabolicSARUpdatePassesDoNotAdvance) {
  Host<ParabolicSAR> a, b;
  double c, o, p, t, c2, o2, p2, t2;
  for (int i = 0; i < 40; ++i) {
    const Bar bar{100 + 10 * std::sin(i * 0.4) + 1, 100 + 10 * std::sin(i * 0.4) - 1};
    a.NewBar(bar);
    b.NewBar(bar);
    a.fn.Calculate(0.02, 0.2, c, o, p, t);
    b.fn.Calculate(0.02, 0.2, c2, o2, p2, t2);
    b.Update();
    b.fn.Calculate(0.02, 0.2, c2, o2, p2, t2);
    b.fn.Calculate(0.02, 0.2, c2, o2, p2, t2);
    ASSERT_EQ(o, o2);
    ASSERT_EQ(p, p2);
    ASSERT_EQ(t, t2);
  }
}

}  // namespace
