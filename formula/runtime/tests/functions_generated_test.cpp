// The formula language's library functions compiled as function classes.
#include "formula/generated_functions.h"
#include "function_fixture.h"

namespace {
using namespace fntest;


TEST(Generated, Ref) {
  ExpectSeries({kGeneratedInvalid, 5, 6}, Feed<REF>({5, 6, 7}, [](REF& f, double x) { return f.Calculate(x, 1); }));
  ExpectSeries({5, 6}, Feed<REF>({5, 6}, [](REF& f, double x) { return f.Calculate(x, 0); }));
  // A stored NaN is returned as it is.
  ExpectSeries({kGeneratedInvalid, kNaN},
               Feed<REF>({kNaN, 6}, [](REF& f, double x) { return f.Calculate(x, 1); }));
  // A negative look-back gives the invalid value.
  ExpectSeries({kNaN, kNaN}, Feed<REF>({5, 6}, [](REF& f, double x) { return f.Calculate(x, -1); }));
  // First called on bar 10: its own series holds one value.
  Host<REF> late;
  for (int i = 0; i < 10; ++i) late.NewBar(1);
  late.NewBar(2);
  // Ten earlier bars exist in the host, but the function stored none of them, so looking back one
  // value finds nothing. The answer is NaN here, not the kGeneratedInvalid given on the first bar
  // of a run.
  EXPECT_TRUE(std::isnan(late.fn.Calculate(2, 1)));
}

// A window not yet full sums what there is, and length 3 gives 2 + 3 + 4 = 9 on the fourth bar.
// Length 0 sums from the first bar on, a NaN adds 0, and a negative length gives 0.
TEST(Generated, Sum) {
  ExpectSeries({1, 3, 6, 9}, Feed<SUM>({1, 2, 3, 4}, [](SUM& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({1, 3, 6, 10}, Feed<SUM>({1, 2, 3, 4}, [](SUM& f, double x) { return f.Calculate(x, 0); }));
  ExpectSeries({1, 1, 4, 7}, Feed<SUM>({1, kNaN, 3, 4}, [](SUM& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({0, 0}, Feed<SUM>({1, 2}, [](SUM& f, double x) { return f.Calculate(x, -2); }));
}

TEST(Generated, HhvLlvMatchHighestLowest) {
  const std::vector<double> xs{3, 9, 1, 4, 4, 8, 2, 7};
  ExpectSeries(Feed<Highest>(xs, [](Highest& f, double x) { return f.Calculate(x, 2); }),
               Feed<HHV>(xs, [](HHV& f, double x) { return f.Calculate(x, 2); }));
  ExpectSeries(Feed<Lowest>(xs, [](Lowest& f, double x) { return f.Calculate(x, 3); }),
               Feed<LLV>(xs, [](LLV& f, double x) { return f.Calculate(x, 3); }));
}

// EVERY needs a full window of true bars, so the false fourth bar holds it at 0 until the seventh;
// a length of 0 or 2.5 is never met. BARSLAST gives -1 until a first true bar, and BARSLASTCOUNT
// starts again from 0 at a false one.
TEST(Generated, ConditionCounts) {
  const std::vector<double> cond{1, 1, 1, 0, 1, 1, 1};
  ExpectSeries({0, 0, 1, 0, 0, 0, 1},
               Feed<EVERY>(cond, [](EVERY& f, double x) { return f.Calculate(static_cast<Bool>(x), 3); }));
  ExpectSeries({0, 0, 0, 0, 0, 0, 0},
               Feed<EVERY>(cond, [](EVERY& f, double x) { return f.Calculate(static_cast<Bool>(x), 0); }));
  ExpectSeries({0, 0, 0, 0, 0, 0, 0},
               Feed<EVERY>(cond, [](EVERY& f, double x) { return f.Calculate(static_cast<Bool>(x), 2.5); }));
  ExpectSeries({-1, 0, 1, 2, 0, 1}, Feed<BARSLAST>({0, 1, 0, 0, 1, 0}, [](BARSLAST& f, double x) {
                 return f.Calculate(static_cast<Bool>(x));
               }));
  ExpectSeries({1, 2, 0, 1, 2, 3}, Feed<BARSLASTCOUNT>({1, 1, 0, 1, 1, 1}, [](BARSLASTCOUNT& f, double x) {
                 return f.Calculate(static_cast<Bool>(x));
               }));
}

// A true from one pass outlives a later false pass of the same bar, and the next bar counts from
// it. Only a restart brings back the -1.
TEST(Generated, BarsLastKeepsATrueSeenEarlierInTheBar) {
  Host<BARSLAST> h;
  h.NewBar(1);
  EXPECT_EQ(h.fn.Calculate(0), -1);
  h.Update();
  EXPECT_EQ(h.fn.Calculate(1), 0);
  h.Update();
  EXPECT_EQ(h.fn.Calculate(0), 0);
  h.NewBar(1);
  EXPECT_EQ(h.fn.Calculate(0), 1);
  h.Restart();
  h.NewBar(1);
  EXPECT_EQ(h.fn.Calculate(0), -1);
}

TEST(Generated, TriangularAverage) {
  std::vector<double> xs;
  for (int i = 0; i < 20; ++i) xs.push_back(std::cos(i) * 10 + i);
  for (double n : {3.0, 4.0, 5.0}) {
    // The expected value is an average of averages: lengths 2 and 2 for n = 3, 3 and 3 for n = 5,
    // but 2 and then 3 for the even n = 4.
    const double inner = std::trunc(n) == 4 ? 2 : (n + 1) / 2;
    const double outer = std::trunc(n) == 4 ? 3 : (n + 1) / 2;
    Host<TrmaFun> t;
    Host<MA> a;
    Host<MA> b;
    for (double x : xs) {
      t.NewBar(x);
      a.NewBar(x);
      b.NewBar(x);
      const double expected = b.fn.Calculate(a.fn.Calculate(x, inner), outer);
      EXPECT_TRUE(Same(expected, t.fn.Calculate(x, n))) << n;
    }
  }
}

TEST(Generated, LeastSquaresNextValue) {
  Host<TsmaFun> h;
  for (int bar = 0; bar < 8; ++bar) {
    const double x = 2.0 * bar + 1;
    h.NewBar(x);
    const double v = h.fn.Calculate(x, 3);
    if (bar < 3) {
      EXPECT_EQ(v, kGeneratedInvalid) << bar;
    } else {
      EXPECT_NEAR(v, 2.0 * (bar + 1) + 1, 1e-9) << bar;
    }
  }
}

}  // namespace
