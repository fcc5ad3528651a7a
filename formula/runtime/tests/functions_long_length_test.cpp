// A running function's work a bar is bounded by the bars it has seen,
// whatever its length: a length of 2,000,000,000 over a few hundred bars
// gives, bar for bar, what a length well above the bar count gives (the
// window is never full, so both give the "no value" results throughout),
// and the run ends (a rescan of 2e9 values a bar would not). The smoothing
// averages (XAverage, EMA, SMA) take a factor from the length at every bar
// and rescan nothing, so they are not among them.
#include <string>

#include "function_fixture.h"

namespace {

constexpr int kBars = 400;
constexpr double kHuge = 2000000000.0;
constexpr double kAbove = 2 * kBars + 100.0;  // no window of it (nor of its half) fills either

// The closes: a walk of half points, so sums stay whole.
double CloseAt(int i) { return 3500.0 + 0.5 * ((i * 7919) % 41) - 10.0; }

// The results of `call(fn, close, length)` bar by bar with one length.
template <typename Fn, typename Call>
std::vector<double> Run(double length, Call call) {
  fntest::Host<Fn> h;
  std::vector<double> out;
  for (int i = 0; i < kBars; ++i) {
    const double c = CloseAt(i);
    h.NewBar(fntest::Bar{c + 2, c - 2, c, c - 1, 100, 1000});
    out.push_back(call(h.fn, c, length));
  }
  return out;
}

template <typename Fn, typename Call>
void ExpectHugeAsAbove(const char* name, Call call) {
  const std::vector<double> huge = Run<Fn>(kHuge, call);
  const std::vector<double> above = Run<Fn>(kAbove, call);
  ASSERT_EQ(huge.size(), above.size());
  for (size_t i = 0; i < huge.size(); ++i) EXPECT_TRUE(fntest::Same(above[i], huge[i], 0)) << name << " bar " << i;
}

}  // namespace

#define PRICE_LENGTH(Cls) \
  ExpectHugeAsAbove<Cls>(#Cls, [](Cls& f, double c, double n) { return f.Calculate(c, n); })

TEST(RunningFunctions, AHugeLengthCostsWhatTheBarsSeenCost) {
  PRICE_LENGTH(MA);
  PRICE_LENGTH(Highest);
  PRICE_LENGTH(Lowest);
  PRICE_LENGTH(HighestFC);
  PRICE_LENGTH(LowestFC);
  PRICE_LENGTH(Summation);
  PRICE_LENGTH(Average);
  PRICE_LENGTH(SummationFC);
  PRICE_LENGTH(AverageFC);
  PRICE_LENGTH(REF);
  PRICE_LENGTH(SUM);
  PRICE_LENGTH(HHV);
  PRICE_LENGTH(LLV);
  PRICE_LENGTH(TrmaFun);
  PRICE_LENGTH(TsmaFun);
  PRICE_LENGTH(TurnUp);
  PRICE_LENGTH(TurnDown);
  ExpectHugeAsAbove<VariancePS>("VariancePS", [](VariancePS& f, double c, double n) { return f.Calculate(c, n, 1); });
  ExpectHugeAsAbove<StandardDev>("StandardDev", [](StandardDev& f, double c, double n) { return f.Calculate(c, n, 2); });
  ExpectHugeAsAbove<EVERY>("EVERY", [](EVERY& f, double c, double n) { return f.Calculate(c > 3500, n); });
  ExpectHugeAsAbove<PercentR>("PercentR", [](PercentR& f, double, double n) { return f.Calculate(n); });
  ExpectHugeAsAbove<CciFun>("CciFun", [](CciFun& f, double, double n) { Numeric v = 0; f.Calculate(n, v); return v; });
  ExpectHugeAsAbove<WrFun>("WrFun", [](WrFun& f, double, double n) { Numeric v = 0; f.Calculate(n, v); return v; });
  ExpectHugeAsAbove<AtrFun>("AtrFun", [](AtrFun& f, double, double n) {
    Numeric tr = 0, v = 0;
    f.Calculate(n, tr, v);
    return v;
  });
  ExpectHugeAsAbove<MtmFun>("MtmFun", [](MtmFun& f, double, double n) { Numeric v = 0; f.Calculate(n, v); return v; });
  ExpectHugeAsAbove<RsiFun>("RsiFun", [](RsiFun& f, double, double n) { Numeric v = 0; f.Calculate(n, v); return v; });
}

