// The running (FC) variants agree with their plain variants over long random
// series, including update passes within bars.
#include <random>

#include "formula/generated_functions.h"
#include "function_fixture.h"

namespace {
using namespace fntest;

// Holds the plain functions and their running variants in one FunTemplate, so that a single host
// takes them all through the same bars and passes.
struct Pairs : FunTemplate {
  Summation sum;
  SummationFC sumFc;
  Average avg;
  AverageFC avgFc;
  MA ma;
  Highest hi;
  HighestFC hiFc;
  Lowest lo;
  LowestFC loFc;
  void SetFormulaName() override {}
  void InitVar() override {}
  void USE_MAP {
    SET_PTR(sum);
    SET_PTR(sumFc);
    SET_PTR(avg);
    SET_PTR(avgFc);
    SET_PTR(ma);
    SET_PTR(hi);
    SET_PTR(hiFc);
    SET_PTR(lo);
    SET_PTR(loFc);
  }
  void ClearFormulaData() override {}
};

TEST(RunningVariants, AgreeWithPlainOnRandomBars) {
  Host<Pairs> h;
  // A fixed seed repeats the same walk in every run of a build, so the bar number a failed
  // assertion prints can be reached again.
  std::mt19937 rng(20240517);
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  std::uniform_int_distribution<int> passes(0, 2);
  double price = 3000;
  constexpr double kLength = 14;
  for (int bar = 0; bar < 10000; ++bar) {
    h.NewBar(price);
    const int extra = passes(rng);
    for (int pass = 0; pass <= extra; ++pass) {
      if (pass > 0) h.Update();
      // Passes before the last get a value up to 50 away from the price. A running variant that
      // kept such a value in its total would drift from the plain one on later bars.
      const double x = price + (pass == extra ? 0 : step(rng) * 50);
      auto& f = h.fn;
      const double s = f.sum.Calculate(x, kLength), sfc = f.sumFc.Calculate(x, kLength);
      const double a = f.avg.Calculate(x, kLength), afc = f.avgFc.Calculate(x, kLength), m = f.ma.Calculate(x, kLength);
      const double hi = f.hi.Calculate(x, kLength), hfc = f.hiFc.Calculate(x, kLength);
      const double lo = f.lo.Calculate(x, kLength), lfc = f.loFc.Calculate(x, kLength);
      // Earlier passes are not compared, but their calls must still be made to disturb the stored
      // state.
      if (pass != extra) continue;
      ASSERT_TRUE(Same(s, sfc, 1e-6)) << bar;
      ASSERT_TRUE(Same(a, afc, 1e-9)) << bar;
      ASSERT_TRUE(Same(a, m, 1e-9)) << bar;
      ASSERT_EQ(hi, hfc) << bar;
      ASSERT_EQ(lo, lfc) << bar;
    }
    price += step(rng) * 3;
  }
}

}  // namespace
