// Extremes and ranges.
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

}  // namespace
