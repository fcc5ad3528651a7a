// Extremes and ranges.
#include <limits>
#include <random>

#include "function_fixture.h"

namespace {
using namespace fntest;

TEST(Extremes, HighestAndLowestOverAWindow) {
  Host<Highest> hi;
  Host<Lowest> lo;
  Host<HighestFC> hfc;
  Host<LowestFC> lfc;
  std::vector<double> h, l, h2, l2;
  for (double x : {5, 3, 4, 2}) {
    hi.NewBar(x);
    lo.NewBar(x);
    hfc.NewBar(x);
    lfc.NewBar(x);
    h.push_back(hi.fn.Calculate(x, 3));
    l.push_back(lo.fn.Calculate(x, 3));
    h2.push_back(hfc.fn.Calculate(x, 3));
    l2.push_back(lfc.fn.Calculate(x, 3));
  }
  ExpectSeries({5, 5, 5, 4}, h);
  ExpectSeries({5, 3, 3, 2}, l);
  ExpectSeries(h, h2);
  ExpectSeries(l, l2);
}

TEST(Extremes, ValueAndOffsetPairs) {
  struct Case {
    std::vector<double> xs;
    std::vector<std::pair<double, double>> expected;
  } cases[] = {
      {{5, 3, 4, 2, 1, 0}, {{5, 0}, {5, 1}, {5, 2}, {4, 1}, {4, 2}, {2, 2}}},
      {{5, 5}, {{5, 0}, {5, 0}}},  // the most recent equal value wins
  };
  for (const Case& c : cases) {
    Host<Extremes> h;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      h.NewBar(c.xs[i]);
      double bar = -1;
      const double v = h.fn.Calculate(c.xs[i], 3, 1, bar);
      EXPECT_EQ(v, c.expected[i].first) << i;
      EXPECT_EQ(bar, c.expected[i].second) << i;
    }
  }
}

TEST(Extremes, InvalidEarlierValuesNeverWin) {
  Host<Highest> h;
  std::vector<double> out;
  for (double x : {-3.0, kNaN, -4.0}) {
    h.NewBar(x);
    out.push_back(h.fn.Calculate(x, 3));
  }
  // The NaN bar itself starts its search as 0.0; later it is skipped.
  ExpectSeries({-3, 0, -3}, out);
}

TEST(Extremes, MaxMinAndBetweenTolerance) {
  Max mx;
  Min mn;
  EXPECT_EQ(mx.Calculate(1, 1.000001), 1.000001);
  EXPECT_EQ(mx.Calculate(kNaN, 5), 5);
  EXPECT_TRUE(std::isnan(mx.Calculate(5, kNaN)));
  EXPECT_EQ(mx.Calculate(2, 1), 2);
  EXPECT_EQ(mn.Calculate(1, 2), 1);
  EXPECT_EQ(mn.Calculate(1.000001, 1), 1);
  // Values below -100000 are not comparable.
  EXPECT_EQ(mx.Calculate(5, -200000), -200000);
}

TEST(Extremes, PercentR) {
  Host<PercentR> h;
  const Bar bars[] = {{10, 5, 7}, {12, 6, 11}, {11, 8, 9}};
  double v = 0;
  for (const Bar& b : bars) {
    h.NewBar(b);
    v = h.fn.Calculate(3);
  }
  EXPECT_NEAR(v, 57.142857142857, 1e-9);
  Host<PercentR> flat;
  for (int i = 0; i < 3; ++i) {
    flat.NewBar(Bar{7, 7, 7});
    EXPECT_EQ(flat.fn.Calculate(3), 0.0);
  }
}

TEST(Extremes, TrueRangeFamily) {
  Host<TrueRange> tr;
  Host<TrueHigh> th;
  tr.NewBar(Bar{13, 11, 12});
  th.NewBar(Bar{13, 11, 12});
  EXPECT_EQ(tr.fn.Calculate(), 2);
  EXPECT_TRUE(std::isnan(th.fn.Calculate()));
  tr.NewBar(Bar{10, 8, 9});
  EXPECT_EQ(tr.fn.Calculate(), 4);  // previous close 12 above the high
}

// Among equal extremes the newest stays: +0 and -0 are equal, and the sign of
// the answer shows which of them won.
TEST(Extremes, EqualExtremesKeepTheNewest) {
  struct Case {
    std::vector<double> xs;
    bool highest;
    bool negativeZero;  // the answer at the last bar
  } cases[] = {
      {{0.0, -0.0}, true, true},        // the current value against an equal older one
      {{-0.0, 0.0}, true, false},
      {{0.0, -0.0, -5}, true, true},    // two equal older values: the newer
      {{-0.0, 0.0, -5}, true, false},
      {{0.0, -0.0, 5}, false, true},
      {{-0.0, 0.0, 5}, false, false},
      {{-0.0, 0.0, 5, 6}, false, false},  // still the newer after a bar more
  };
  for (const Case& c : cases) {
    double v = 1;
    if (c.highest) {
      Host<Highest> h;
      for (double x : c.xs) {
        h.NewBar(x);
        v = h.fn.Calculate(x, 5);
      }
    } else {
      Host<Lowest> h;
      for (double x : c.xs) {
        h.NewBar(x);
        v = h.fn.Calculate(x, 5);
      }
    }
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(std::signbit(v), c.negativeZero) << c.xs.size() << (c.highest ? " highest" : " lowest");
  }
}

// The value-and-offset form: among equal extremes the newest one's offset,
// also when the extreme left the window and the window is searched again;
// a window longer than the bars seen covers them all.
TEST(Extremes, OffsetOfEqualExtremesAndShortHistories) {
  struct Case {
    std::vector<double> xs;
    double length;
    bool max;
    std::vector<std::pair<double, double>> expected;
  } cases[] = {
      // the 6 leaves at the fourth bar; of the two 2s the newer (offset 1) stays
      {{6, 2, 2, 1, 0}, 3, true, {{6, 0}, {6, 1}, {6, 2}, {2, 1}, {2, 2}}},
      {{1, 5, 5, 6, 7}, 3, false, {{1, 0}, {1, 1}, {1, 2}, {5, 1}, {5, 2}}},
      {{3, 7, 5}, 10, true, {{3, 0}, {7, 0}, {7, 1}}},
      {{3, 7, 5}, 10, false, {{3, 0}, {3, 1}, {3, 2}}},
  };
  for (const Case& c : cases) {
    Host<Extremes> h;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      h.NewBar(c.xs[i]);
      double bar = -1;
      const double v = h.fn.Calculate(c.xs[i], c.length, c.max ? 1 : 0, bar);
      EXPECT_EQ(v, c.expected[i].first) << i;
      EXPECT_EQ(bar, c.expected[i].second) << i;
    }
  }
}

// A window longer than the bars seen takes every bar so far.
TEST(Extremes, WindowLongerThanTheBarsSeen) {
  const std::vector<double> xs = {3, 7, 5, 1, 9};
  ExpectSeries({3, 7, 7, 7, 9}, Feed<Highest>(xs, [](Highest& f, double x) { return f.Calculate(x, 500); }));
  ExpectSeries({3, 3, 3, 1, 1}, Feed<Lowest>(xs, [](Lowest& f, double x) { return f.Calculate(x, 500); }));
}

// Highest and Lowest against a window searched afresh by the test on every
// call: a walk of whole and half ticks with invalid values, values that are
// not whole sixty-fourths, values closer than the comparison tolerance,
// further passes of a bar that change its value, a length that changes and
// a new run from the first bar.
TEST(Extremes, WindowAgreesWithAFreshSearch) {
  const auto comparable = [](double v) { return v >= -100000 && v <= std::numeric_limits<double>::max(); };
  // The rule: the current value (a NaN as 0) stays unless an older value of
  // offsets 1 .. round(Length - 1) beats it by more than the tolerance; a
  // value that does not compare never wins and is never beaten.
  const auto fresh = [&](const std::vector<double>& stored, double length, bool max) {
    double best = std::isnan(stored.back()) ? 0.0 : stored.back();
    const double last = std::round(length - 1);
    for (size_t off = 1; static_cast<double>(off) <= last && off < stored.size(); ++off) {
      const double v = stored[stored.size() - 1 - off];
      if (!comparable(v) || !comparable(best)) continue;
      if (max ? v - best > 1e-5 : v - best < -1e-5) best = v;
    }
    return best;
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> step(-4, 4), odd(0, 99);
  for (const double length : {1.0, 2.0, 3.0, 7.0, 20.0, 20.5, 64.0}) {
    Host<Highest> hi;
    Host<Lowest> lo;
    std::vector<double> stored;
    double price = 3000;
    double len = length;
    for (int bar = 0; bar < 3000; ++bar) {
      if (bar == 1500) {  // a new run
        hi.Restart();
        lo.Restart();
        stored.clear();
      }
      if (bar == 1000) len = length + 3;
      if (bar == 2500) len = length;
      price += step(rng) * 0.5;
      const int kind = odd(rng);
      const double x = kind == 0   ? std::numeric_limits<double>::quiet_NaN()
                       : kind == 1 ? -200000.0
                       : kind == 2 ? std::numeric_limits<double>::infinity()
                       : kind == 3 ? price + 0.1
                       : kind == 4 ? price + 0.000001
                                   : price;
      hi.NewBar(x);
      lo.NewBar(x);
      stored.push_back(x);
      EXPECT_EQ(hi.fn.Calculate(x, len), fresh(stored, len, true)) << length << " bar " << bar;
      EXPECT_EQ(lo.fn.Calculate(x, len), fresh(stored, len, false)) << length << " bar " << bar;
      if (odd(rng) < 10) {  // another pass of the bar with another value
        const double y = price + step(rng);
        hi.Update();
        lo.Update();
        stored.back() = y;
        EXPECT_EQ(hi.fn.Calculate(y, len), fresh(stored, len, true)) << length << " pass bar " << bar;
        EXPECT_EQ(lo.fn.Calculate(y, len), fresh(stored, len, false)) << length << " pass bar " << bar;
      }
    }
  }
}

// The value-and-offset form against its carry rule worked by the test on
// every call: the extreme of the previous bar carried while it stays in the
// window, the window searched again when it leaves (or while the bars are
// fewer than the window), every comparison within the tolerance. The walk
// holds invalid values, values that are not whole sixty-fourths, values
// closer than the tolerance, further passes of a bar, a length that changes,
// a length that is not whole (whose carry never searches again) and a new run.
// HighestFC and LowestFC hand the search the values as read, a stored NaN as 0,
// so a NaN bar's 0 can win their window where it never wins Extremes'.
TEST(Extremes, CarryAgreesWithTheRuleWorkedAfresh) {
  const auto comparable = [](double v) { return v >= -100000 && v <= std::numeric_limits<double>::max(); };
  const auto holds = [&](double x, double y, int type) {  // type: 1 >, -1 <, 2 >=, -2 <=, 0 ==
    if (!comparable(x) || !comparable(y)) return false;
    const double z = x - y;
    switch (type) {
      case 1: return z > 1e-5;
      case -1: return z < -1e-5;
      case 2: return z > -1e-5;
      case -2: return z < 1e-5;
      default: return std::fabs(z) < 1e-5;
    }
  };
  struct Rule {
    std::vector<double> val, bar;
    std::pair<double, double> Step(const std::vector<double>& stored, double length, bool max, double currentBar,
                                   bool newBar, const decltype(holds)& holds) {
      if (newBar) {
        val.push_back(0);
        bar.push_back(0);
      }
      const size_t n = stored.size();
      const double current = std::isnan(stored.back()) ? 0.0 : stored.back();
      const double L = length - 1;
      const bool rescan = holds(currentBar, L, -2) || (n >= 2 && holds(bar[n - 2], L, 0));
      double v = current, b = 0;
      if (!rescan) {
        if (!holds(current, val[n - 2], max ? 2 : -2)) {
          v = val[n - 2];
          b = bar[n - 2] + 1;
        }
      } else {
        for (size_t off = 1; static_cast<double>(off) <= std::round(L) && off < n; ++off) {
          const double x = stored[n - 1 - off];
          if (holds(x, v, max ? 1 : -1)) {
            v = x;
            b = static_cast<double>(off);
          }
        }
      }
      val.back() = v;
      bar.back() = b;
      return {v, b};
    }
  };
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> step(-4, 4), odd(0, 99);
  for (const double length : {1.0, 2.0, 3.0, 7.0, 20.0, 20.5, 64.0}) {
    Host<Extremes> hi, lo;
    Host<HighestFC> hfc;
    Host<LowestFC> lfc;
    Rule rhi, rlo, rhfc, rlfc;
    // The FC forms hand their inner search the value as read, a NaN as 0.
    std::vector<double> stored, storedFc;
    double price = 3000, len = length, currentBar = -1;
    for (int bar = 0; bar < 3000; ++bar) {
      if (bar == 1500) {  // a new run
        hi.Restart();
        lo.Restart();
        hfc.Restart();
        lfc.Restart();
        stored.clear();
        storedFc.clear();
        rhi = rlo = rhfc = rlfc = {};
        currentBar = -1;
      }
      if (bar == 1000) len = length + 3;
      if (bar == 2500) len = length;
      price += step(rng) * 0.5;
      const int kind = odd(rng);
      const double x = kind == 0   ? std::numeric_limits<double>::quiet_NaN()
                       : kind == 1 ? -200000.0
                       : kind == 2 ? std::numeric_limits<double>::infinity()
                       : kind == 3 ? price + 0.1
                       : kind == 4 ? price + 0.000001
                                   : price;
      for (auto* h : {&hi, &lo}) h->NewBar(x);
      hfc.NewBar(x);
      lfc.NewBar(x);
      stored.push_back(x);
      storedFc.push_back(std::isnan(x) ? 0.0 : x);
      currentBar += 1;
      for (int pass = 0; pass < 2; ++pass) {
        const double y = stored.back();
        const auto wantHi = rhi.Step(stored, len, true, currentBar, pass == 0, holds);
        const auto wantLo = rlo.Step(stored, len, false, currentBar, pass == 0, holds);
        const auto wantHfc = rhfc.Step(storedFc, len, true, currentBar, pass == 0, holds);
        const auto wantLfc = rlfc.Step(storedFc, len, false, currentBar, pass == 0, holds);
        double barHi = -1, barLo = -1;
        EXPECT_EQ(hi.fn.Calculate(y, len, 1, barHi), wantHi.first) << length << " bar " << bar << " pass " << pass;
        EXPECT_EQ(barHi, wantHi.second) << length << " bar " << bar << " pass " << pass;
        EXPECT_EQ(lo.fn.Calculate(y, len, 0, barLo), wantLo.first) << length << " bar " << bar << " pass " << pass;
        EXPECT_EQ(barLo, wantLo.second) << length << " bar " << bar << " pass " << pass;
        EXPECT_EQ(hfc.fn.Calculate(y, len), wantHfc.first) << length << " bar " << bar << " pass " << pass;
        EXPECT_EQ(lfc.fn.Calculate(y, len), wantLfc.first) << length << " bar " << bar << " pass " << pass;
        if (pass == 1 || odd(rng) >= 10) break;
        // another pass of the bar with another value
        for (auto* h : {&hi, &lo}) h->Update();
        hfc.Update();
        lfc.Update();
        stored.back() = storedFc.back() = price + step(rng);
      }
    }
  }
}

}  // namespace
