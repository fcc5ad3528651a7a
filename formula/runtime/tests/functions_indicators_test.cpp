// Directional movement, adaptive averages, composite trend indicators,
// oscillators and volume functions.
#include <algorithm>
#include <random>

#include "function_fixture.h"

namespace {
using namespace fntest;

// Holds the six values that one DirMovement call writes through its reference parameters, so the
// tests can name them.
struct DmOut {
  double plus, minus, dx, adx, adxr, volty;
};

// Runs one calculation on the host's current bar and checks the status on the way: 1.0 is expected
// on each call, during warm-up and for length 0 too. The outputs start at 0, so a value that was
// not written would not pass for the -99999 marker.
DmOut Dm(Host<DirMovement>& h, double length) {
  DmOut o{};
  EXPECT_EQ(h.fn.Calculate(length, o.plus, o.minus, o.dx, o.adx, o.adxr, o.volty), 1.0);
  return o;
}

TEST(DirectionalMovement, WarmUpSeedAndSmoothing) {
  std::mt19937 rng(3);
  // The fixed seed repeats the same bars from run to run. Each high is at least 1 above mid and
  // each low at least 1 below it, so the close stays inside the bar and the range is never zero.
  std::uniform_real_distribution<double> u(-2, 2);
  std::vector<Bar> bars;
  double mid = 100;
  for (int i = 0; i < 20; ++i) {
    mid += u(rng);
    bars.push_back(Bar{mid + 1 + std::fabs(u(rng)), mid - 1 - std::fabs(u(rng)), mid});
  }
  Host<DirMovement> h;
  // Length 14 needs 14 bar-to-bar steps and therefore 15 bars. Bars 0 to 13 must give the marker
  // in all six outputs, not just in the ADX.
  for (int i = 0; i < 14; ++i) {
    h.NewBar(bars[i]);
    const DmOut o = Dm(h, 14);
    for (double v : {o.plus, o.minus, o.dx, o.adx, o.adxr, o.volty}) EXPECT_EQ(v, -99999.0) << i;
  }
  // Bar 14: plain means over the 14 steps ending at bar 14.
  double plus = 0, minus = 0, tr = 0;
  for (int b = 1; b <= 14; ++b) {
    // At most one side is credited per step. With up 1.5 and down 0.5 only plus grows, by 1.5; on
    // equal moves neither grows.
    const double up = bars[b].high - bars[b - 1].high, down = bars[b - 1].low - bars[b].low;
    if (up > down && up > 0) plus += up;
    else if (down > up && down > 0) minus += down;
    // True range: the previous close widens the bar when the price gapped past its high or low.
    tr += std::max(bars[b].high, bars[b - 1].close) - std::min(bars[b].low, bars[b - 1].close);
  }
  h.NewBar(bars[14]);
  const DmOut seed = Dm(h, 14);
  EXPECT_NEAR(seed.volty, tr / 14, 1e-9);
  // Both the movement and the range are means over 14 steps, so the 14 cancels and the raw sums
  // can be divided directly.
  EXPECT_NEAR(seed.plus, 100 * plus / tr, 1e-9);
  EXPECT_NEAR(seed.minus, 100 * minus / tr, 1e-9);
  EXPECT_NEAR(seed.dx, 100 * std::fabs(seed.plus - seed.minus) / (seed.plus + seed.minus), 1e-9);
  // The first ADX has no earlier value to smooth from, so it starts as that bar's DX.
  EXPECT_NEAR(seed.adx, seed.dx, 1e-12);
  // The warm-up bar adds 0 to the average. Mixing in its -99999 marker would swamp the result.
  EXPECT_NEAR(seed.adxr, seed.adx / 2, 1e-12);  // the ADX 13 bars back is a warm-up bar
  // Bar 15 smooths from the seed; ADXR still halves the ADX.
  h.NewBar(bars[15]);
  const DmOut next = Dm(h, 14);
  EXPECT_NEAR(next.adx, seed.adx + (next.dx - seed.adx) / 14, 1e-9);
  EXPECT_NEAR(next.adxr, next.adx / 2, 1e-12);
  // An update pass of bar 15 with the same bar gives the same values.
  h.Update(bars[15]);
  // The update must smooth again from bar 14's state. Smoothing from the ADX already stored for
  // bar 15 would apply the 1/14 step twice and shift the value.
  const DmOut again = Dm(h, 14);
  EXPECT_EQ(again.adx, next.adx);
}

TEST(DirectionalMovement, MoveRules) {
  // The second bar follows a first bar with high 10 and low 8. {11, 6} rises by 1 and falls by 2,
  // so only minus is positive; {12, 7.5} rises by 2 and falls by 0.5, so only plus is.
  struct Case {
    Bar second;
    bool plus, minus;
  } cases[] = {
      {{11, 7, 9}, false, false},  // rise equals fall: neither
      {{11, 6, 9}, false, true},   // a rise with a larger fall: only -DM
      {{12, 7.5, 9}, true, false},
      {{11.000004, 7, 9}, false, false},  // equal within the tolerance
  };
  for (const Case& c : cases) {
    Host<DirMovement> h;
    h.NewBar(Bar{10, 8, 9});
    // The first bar has to be calculated as well, since the second is compared with it. Length 1
    // makes the second bar the seed, so the outputs reflect that single step.
    Dm(h, 1);
    h.NewBar(c.second);
    const DmOut o = Dm(h, 1);
    EXPECT_EQ(o.plus > 0, c.plus) << c.second.high;
    EXPECT_EQ(o.minus > 0, c.minus) << c.second.low;
  }
  Host<DirMovement> zero;  // no usable length: always the warm-up marker
  zero.NewBar(Bar{10, 8, 9});
  EXPECT_EQ(Dm(zero, 0).adx, -99999.0);
}

// Inflexion gets its price as an argument and compares it with the one from the previous bar. Flag
// 1 asks for a rise and flag 0 for a fall; when the move matches, the price comes back, otherwise
// the third argument does. The first bar has nothing to compare with and gives 7.
TEST(AdaptiveAverages, InflexionAndAma) {
  Host<Inflexion> inf;
  inf.NewBar(1);
  EXPECT_EQ(inf.fn.Calculate(10, 1, 7), 7);
  inf.NewBar(1);
  EXPECT_EQ(inf.fn.Calculate(10.000005, 1, 7), 7);  // not a rise
  inf.NewBar(1);
  EXPECT_EQ(inf.fn.Calculate(11, 1, 7), 11);
  inf.NewBar(1);
  EXPECT_EQ(inf.fn.Calculate(9, 0, 7), 9);

  Host<AdaptiveMovAvg> h;
  h.NewBar(100);
  EXPECT_EQ(h.fn.Calculate(100, 3, 2, 30), 100);
  h.NewBar(104);
  // With ratio 0 the smoothing factor is the slow one squared, (2/31)^2 or about 0.00416, so a
  // jump of 4 moves the average by only about 0.017.
  const double slow = std::pow(2.0 / 31, 2);
  EXPECT_NEAR(h.fn.Calculate(104, 3, 2, 30), 100 + slow * 4, 1e-12);  // efficiency ratio 0 during warm-up
  double ama = 100 + slow * 4;
  // At 108 just two changes exist, so the slow factor still holds. From 112 on the factor is
  // (2/3)^2, about 0.444. The expected value is carried from bar to bar, so an early error would
  // show in later bars too.
  for (double p : {108.0, 112.0, 116.0}) {
    h.NewBar(p);
    const double v = h.fn.Calculate(p, 3, 2, 30);
    if (p >= 112) {  // three changes exist and all go one way: ratio 1
      ama += std::pow(2.0 / 3, 2) * (p - ama);
    } else {
      ama += slow * (p - ama);
    }
    EXPECT_NEAR(v, ama, 1e-9) << p;
  }
  Host<AmaFun> a;
  a.NewBar(5);
  double out = 0;
  // AmaFun takes no price argument: the result comes from the host's close of 5 and goes to out,
  // while the return value is a 0.0 status.
  EXPECT_EQ(a.fn.Calculate(10, 2, 30, out), 0.0);
  EXPECT_EQ(out, 5);
}

TEST(TrendIndicators, FirstBarsAndShapes) {
  Host<MacdFun> macd;
  macd.NewBar(3000);
  // The outputs start at 1 so that the zeros below prove they were written. On the first bar both
  // averages equal the close, which makes the difference and its average 0.
  double diff = 1, dea = 1, m = 1;
  EXPECT_EQ(macd.fn.Calculate(12, 26, 9, diff, dea, m), 0.0);
  EXPECT_EQ(diff, 0);
  EXPECT_EQ(dea, 0);
  EXPECT_EQ(m, 0);

  Host<MaFun> ma;
  Host<EmaFun> ema;
  Host<PubuFun> pubu;
  Host<MtmFun> mtm;
  for (int i = 0; i < 30; ++i) {
    const double c = 100 + std::sin(i) * 3;
    ma.NewBar(c);
    ema.NewBar(c);
    pubu.NewBar(c);
    mtm.NewBar(c);
    double a[5], b[5], pb[6], mt;
    ma.fn.Calculate(2, 3, 5, 8, 13, a[0], a[1], a[2], a[3], a[4]);
    ema.fn.Calculate(2, 3, 5, 8, 13, b[0], b[1], b[2], b[3], b[4]);
    // MaFun and EmaFun are held to the same five results on each bar, so a change to the averaging
    // in one has to be matched in the other.
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(Same(a[k], b[k]));
    pubu.fn.Calculate(4, 6, 9, 13, 18, 24, pb[0], pb[1], pb[2], pb[3], pb[4], pb[5]);
    // The first line, of length 4, is NaN through index 14 and valid from index 15, so it needs 16
    // bars, four times its length.
    EXPECT_EQ(std::isnan(pb[0]), i <= 14) << i;
    mtm.fn.Calculate(10, mt);
    EXPECT_EQ(std::isnan(mt), i <= 9) << i;
    if (i > 9) {
      // The momentum is a ratio times 100, not a difference: an unchanged close gives 100, not 0.
      EXPECT_NEAR(mt, c / (100 + std::sin(i - 10) * 3) * 100, 1e-9);
    }
  }

  Host<BollFun> boll;
  std::vector<double> closes;
  double up = 0, down = 0, mid = 0;
  // Exactly 20 bars fill the length-20 window, so the last call can be compared with a mean and
  // deviation over the whole of closes.
  for (int i = 0; i < 20; ++i) {
    closes.push_back(10 + i % 7);
    boll.NewBar(closes.back());
    boll.fn.Calculate(20, 2, up, down, mid);
  }
  double mean = 0, ss = 0;
  for (double c : closes) mean += c / 20;
  for (double c : closes) ss += (c - mean) * (c - mean);
  EXPECT_NEAR(mid, mean, 1e-9);
  EXPECT_NEAR(up, mean + 2 * std::sqrt(ss / 19), 1e-9);  // sample deviation
  EXPECT_NEAR(down, mean - 2 * std::sqrt(ss / 19), 1e-9);

  Host<TrixFun> trix;
  trix.NewBar(50);
  double tv = 1, avg = 1;
  trix.fn.Calculate(12, 2, tv, avg);
  EXPECT_EQ(tv, 0);  // the stored TRIX is invalid and reads as 0
  trix.NewBar(50);
  trix.fn.Calculate(12, 2, tv, avg);
  // A flat price makes the second TRIX 0 as well. Had the first bar's invalid value entered the
  // average, avg would be NaN instead.
  EXPECT_EQ(avg, 0);  // the average received 0 for the first bar

  Host<HclFun> hcl;
  hcl.NewBar(Bar{12, 8, 10});
  double mh, ml, mc;
  // On the first bar the three averages start at that bar's own high, low and close, whatever the
  // length.
  hcl.fn.Calculate(5, mh, ml, mc);
  EXPECT_EQ(mh, 12);
  EXPECT_EQ(ml, 8);
  EXPECT_EQ(mc, 10);
}

TEST(TrendIndicators, DirectionalDeviation) {
  Host<DdiFun> h;
  double ddi, ad, addi;
  h.NewBar(Bar{10, 8, 9});
  h.fn.Calculate(3, 5, 1, 2, ddi, ad, addi);
  // Both bars have a high plus low of 18. The share DIZ then divides 0 by 0 and stays NaN in its
  // field, while the ddi output reads 0.
  h.NewBar(Bar{11, 7, 9});  // H + L unchanged: no directional move; both sums 0
  h.fn.Calculate(3, 5, 1, 2, ddi, ad, addi);
  EXPECT_EQ(h.fn.DMZ, 0);
  EXPECT_EQ(h.fn.DMF, 0);
  EXPECT_TRUE(std::isnan(h.fn.DIZ));
  EXPECT_EQ(ddi, 0);
  h.NewBar(Bar{13, 9, 12});  // up: DMZ = max(|13 - 11|, |9 - 7|)
  h.fn.Calculate(3, 5, 1, 2, ddi, ad, addi);
  EXPECT_EQ(h.fn.DMZ, 2);
  EXPECT_EQ(h.fn.DMF, 0);
  // High plus low rises from 18 to 22, so all the movement in the sums is upward: the up share is
  // 2 / (2 + 0) = 1 and the down share 0. The shares are fractions, not percentages.
  EXPECT_EQ(ddi, 1);
  EXPECT_EQ(addi, ddi);  // before bar N1 the average is the bar's DDI
}

TEST(TrendIndicators, Turns) {
  // Num counts bars, so Num - 1 steps must all go the same way: {1, 2, 3} with Num 3 needs two
  // rises. Num 1 leaves no step to judge and gives 0. A step of 0.000005 does not count as a rise,
  // and a mixed run such as {1, 3, 2} is neither up nor down.
  struct Case {
    std::vector<double> xs;
    double num;
    double up, down;
  } cases[] = {
      {{1, 2, 3}, 1, 0, 0},
      {{1, 2, 3}, 2, 1, 0},
      {{1, 2, 3}, 3, 1, 0},
      {{1, 2, 3}, 4, 0, 0},  // fewer bars than Num
      {{3, 2, 1}, 3, 0, 1},
      {{1, 2, 2.000005}, 2, 0, 0},
      {{1, 3, 2}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    Host<TurnUp> u;
    Host<TurnDown> d;
    double a = 0, b = 0;
    for (double x : c.xs) {
      u.NewBar(x);
      d.NewBar(x);
      // Each bar is calculated, but only the answer on the last one is checked.
      a = u.fn.Calculate(x, c.num);
      b = d.fn.Calculate(x, c.num);
    }
    EXPECT_EQ(a, c.up) << c.num;
    EXPECT_EQ(b, c.down) << c.num;
  }
}

TEST(Oscillators, KdjSeeds) {
  Host<KdjFun> h;
  double k, d, j;
  h.NewBar(Bar{10, 8, 9.5});
  h.fn.Calculate(9, 3, 3, k, d, j);
  // The raw value is (9.5 - 8) / (10 - 8) * 100 = 75. It seeds K and D directly, and J = 3 * 75 -
  // 2 * 75 is 75 as well.
  EXPECT_NEAR(k, 75, 1e-9);
  EXPECT_NEAR(d, 75, 1e-9);
  EXPECT_NEAR(j, 75, 1e-9);
  h.NewBar(Bar{11, 9, 10});
  h.fn.Calculate(9, 3, 3, k, d, j);
  // The window now spans 8 to 11, so the raw value is 2 / 3 * 100 = 66.667. K = (2 * 75 + 66.667)
  // / 3 = 72.222, D = (2 * 75 + 72.222) / 3 = 74.074 and J = 3K - 2D = 68.519.
  EXPECT_NEAR(k, 72.2222, 1e-4);
  EXPECT_NEAR(d, 74.0741, 1e-4);
  EXPECT_NEAR(j, 68.5185, 1e-4);
  Host<KdjFun> flat;
  flat.NewBar(Bar{10, 10, 10});
  flat.fn.Calculate(9, 3, 3, k, d, j);
  // When the window's high equals its low there is no range to divide by, and the raw value counts
  // as 0, not as a midpoint of 50.
  EXPECT_EQ(k, 0);
  EXPECT_EQ(j, 0);
  Host<KdFun> kd;
  kd.NewBar(Bar{10, 8, 9.5});
  kd.fn.Calculate(9, 3, 3, k, d);
  // KdFun has no J output, but it still keeps the value in a field.
  EXPECT_NEAR(kd.fn.JValue, 75, 1e-9);
}

TEST(Oscillators, RsiSeedsAndFlatMarkets) {
  Host<RsiFun> h;
  Host<RsiFun> flat;
  const double closes[] = {10, 11, 10.5, 12, 13, 12.5};
  double rsi = 0, r2 = 0;
  for (int i = 0; i < 6; ++i) {
    h.NewBar(closes[i]);
    flat.NewBar(7);
    h.fn.Calculate(3, rsi);
    flat.fn.Calculate(3, r2);
    // A market without changes would divide 0 by 0; the neutral 50 must come out on each bar,
    // during warm-up and after it.
    EXPECT_EQ(r2, 50);
    if (i < 3) {
      EXPECT_EQ(rsi, 50) << i;
    }
    if (i == 3) {
      // The seed uses three changes: +1, -0.5 and +1.5. Net is 2/3 and the absolute mean is 1, so
      // the RSI is 50 * (2/3 + 1) = 83.33.
      const double net = (12.0 - 10) / 3, tot = (0.5 + 1.5 + 1.0) / 3;
      EXPECT_NEAR(rsi, 50 * (net / tot + 1), 1e-9);
    }
  }
}

TEST(Oscillators, CciWrSarAtrSi) {
  Host<CciFun> cci;
  double v = 1;
  for (int i = 0; i < 5; ++i) {
    cci.NewBar(Bar{10.0 + i, 8.0 - i, 9});  // every sum is 27
    cci.fn.Calculate(3, v);
  }
  // A constant high + low + close leaves no mean deviation to divide by, and the result must be 0.
  // Starting v at 1 shows that it was written.
  EXPECT_EQ(v, 0);

  Host<WrFun> wr;
  const Bar bars[] = {{10, 5, 7}, {12, 6, 11}, {13, 8, 13}};
  for (const Bar& b : bars) {
    wr.NewBar(b);
    wr.fn.Calculate(3, v);
  }
  // The close of 13 is the top of the window from 5 to 13, and the top reads 100: the scale runs
  // upwards from the low.
  EXPECT_EQ(v, 100);

  Host<SarFun> sar;
  Host<ParabolicSAR> plain;
  for (int i = 0; i < 30; ++i) {
    const Bar b{100 + 8 * std::sin(i * 0.3) + 1, 100 + 8 * std::sin(i * 0.3) - 1};
    sar.NewBar(b);
    plain.NewBar(b);
    double s, c, o, p, t;
    // The whole numbers 2 and 2 must act as 0.02 and 0.2 do in ParabolicSAR, so the two parameters
    // are scaled differently. The match is exact, on each of the 30 bars.
    sar.fn.Calculate(2, 2, s);
    plain.fn.Calculate(0.02, 0.2, c, o, p, t);
    EXPECT_EQ(s, c) << i;
  }

  Host<AtrFun> atr;
  double tr, a;
  atr.NewBar(Bar{12, 10, 11});
  atr.fn.Calculate(2, tr, a);
  EXPECT_TRUE(std::isnan(tr));
  atr.NewBar(Bar{10, 8, 9});
  atr.fn.Calculate(2, tr, a);
  // The bar itself spans only 2, but the previous close of 11 lies above its high, so the range is
  // 11 - 8 = 3.
  EXPECT_EQ(tr, 3);
  EXPECT_EQ(a, 1.5);  // the first bar's invalid range counts as 0

  Host<SiFun> si;
  double s;
  // The bar fields run high, low, close, open. The first bar has no predecessor and gives NaN.
  si.NewBar(Bar{10.5, 9.9, 10, 10.2});
  si.fn.Calculate(s);
  EXPECT_TRUE(std::isnan(s));
  si.NewBar(Bar{12, 10.5, 11.5, 11});
  si.fn.Calculate(s);
  // K matches the larger distance from the previous close of 10: the high of 12 is 2 away, the low
  // of 10.5 only 0.5.
  EXPECT_EQ(si.fn.K, 2);
  EXPECT_NEAR(si.fn.R, 1.8, 1e-12);
  EXPECT_NEAR(s, 0.0944, 5e-5);
}

TEST(Oscillators, VolumeFunctions) {
  Host<ObvFun> obv;
  Host<MvFun> mv;
  Host<VolFun> vol;
  Host<OpiFun> opi;
  const Bar bars[] = {{0, 0, 10, 0, 100, 5}, {0, 0, 11, 0, 50, 6}, {0, 0, 11.000001, 0, 70, 7}, {0, 0, 9, 0, 30, 8}};
  std::vector<double> obvs;
  double o, v1, m1, m2, v, oi;
  for (const Bar& b : bars) {
    obv.NewBar(b);
    mv.NewBar(b);
    vol.NewBar(b);
    opi.NewBar(b);
    obv.fn.Calculate(o);
    obvs.push_back(o);
    mv.fn.Calculate(2, 3, v1, m1, m2);
    vol.fn.Calculate(v);
    opi.fn.Calculate(oi);
    EXPECT_EQ(v, b.volume);
    EXPECT_EQ(v1, b.volume);
    EXPECT_EQ(oi, b.interest);
  }
  // The first bar starts at 0 and its volume of 100 is left out. The rise adds 50, the move of
  // 0.000001 counts as unchanged, and the fall takes off 30.
  ExpectSeries({0, 50, 50, 20}, obvs);
  // The last two volumes average (70 + 30) / 2 = 50, and the last three (50 + 70 + 30) / 3 = 50.
  EXPECT_EQ(m1, 50);
  EXPECT_EQ(m2, 50);
}

// Clearing for a new run and feeding the same bars again repeats every value.
TEST(Oscillators, ReplayAfterClearRepeatsTheRun) {
  // The hosts live outside the loop over runs, so the second run depends on Restart having removed
  // everything the first one left behind.
  Host<DirMovement> dm;
  Host<KdjFun> kdj;
  Host<RsiFun> rsi;
  Host<DdiFun> ddi;
  Host<TrixFun> trix;
  Host<CciFun> cci;
  std::vector<double> runs[2];
  for (auto& out : runs) {
    for (int i = 0; i < 60; ++i) {
      // Prices depend on i alone, so both runs see identical bars. The sine and the modulo terms
      // vary direction and range.
      const double m = 100 + 10 * std::sin(i * 0.37) + i * 0.1;
      const Bar b{m + 1 + (i % 3), m - 1 - (i % 2), m + 0.3, m - 0.2, 10.0 + i};
      dm.NewBar(b);
      kdj.NewBar(b);
      rsi.NewBar(b);
      ddi.NewBar(b);
      trix.NewBar(b);
      cci.NewBar(b);
      double a[6];
      Dm(dm, 5);
      out.push_back(dm.fn.sADX.back());
      kdj.fn.Calculate(9, 3, 3, a[0], a[1], a[2]);
      rsi.fn.Calculate(6, a[3]);
      ddi.fn.Calculate(13, 30, 10, 5, a[4], a[5], a[5]);
      out.insert(out.end(), a, a + 6);
      // The slots a[0] to a[2] can be reused here because the insert above has already copied
      // them.
      trix.fn.Calculate(12, 9, a[0], a[1]);
      cci.fn.Calculate(14, a[2]);
      out.insert(out.end(), a, a + 3);
    }
    dm.Restart();
    kdj.Restart();
    rsi.Restart();
    ddi.Restart();
    trix.Restart();
    cci.Restart();
  }
  ExpectSeries(runs[0], runs[1], 0);
}

// MACD, RSI and KDJ against straightforward loops over the definitions.
TEST(Oscillators, IndependentCheckOnRandomBars) {
  constexpr int kBars = 2000;
  std::mt19937 rng(99);
  std::normal_distribution<double> step(0, 4);
  std::uniform_real_distribution<double> wick(0, 3);
  std::vector<Bar> bars;
  double c = 3500;
  for (int i = 0; i < kBars; ++i) {
    // Each bar opens at the previous close, and the wicks only widen it, so the close lies between
    // low and high.
    const double open = c;
    c += step(rng);
    bars.push_back(Bar{std::max(open, c) + wick(rng), std::min(open, c) - wick(rng), c, open});
  }
  Host<MacdFun> macd;
  Host<RsiFun> rsi;
  Host<KdjFun> kdj;
  // The periods are doubles so that 2 / (F + 1) is not an integer division, which would give 0.
  const double F = 12, S = 26, M = 9, RL = 14, KL = 9, KS = 3, KD = 3;
  double eF = 0, eS = 0, eD = 0, net = 0, tot = 0, K = 0, D = 0;
  for (int t = 0; t < kBars; ++t) {
    const double C = bars[t].close;
    // MACD
    eF = t == 0 ? C : eF + 2 / (F + 1) * (C - eF);
    eS = t == 0 ? C : eS + 2 / (S + 1) * (C - eS);
    const double diff = eF - eS;
    eD = t == 0 ? diff : eD + 2 / (M + 1) * (diff - eD);
    // RSI: plain means up to bar RL, then smoothing with 1 / RL.
    double expectedRsi = 50;
    if (t == RL) {
      // The sum of the 14 changes telescopes to last close minus first, so the net needs no loop;
      // the absolute changes do.
      net = (C - bars[0].close) / RL;
      tot = 0;
      for (int k = 1; k <= RL; ++k) tot += std::fabs(bars[k].close - bars[k - 1].close) / RL;
    } else if (t > RL) {
      const double ch = C - bars[t - 1].close;
      // Equivalent to (net * 13 + ch) / 14.
      net += (ch - net) / RL;
      tot += (std::fabs(ch) - tot) / RL;
    }
    if (t >= RL && tot != 0) expectedRsi = 50 * (net / tot + 1);
    // KDJ
    double hh = bars[t].high, ll = bars[t].low;
    // The window is cut off at bar 0: at t = 3 it holds four bars, and from t = 8 on the full
    // nine.
    for (int k = std::max(0, t - static_cast<int>(KL) + 1); k <= t; ++k) {
      hh = std::max(hh, bars[k].high);
      ll = std::min(ll, bars[k].low);
    }
    const double rsv = hh == ll ? 0 : (C - ll) / (hh - ll) * 100;
    K = t == 0 ? rsv : (K * (KS - 1) + rsv) / KS;
    D = t == 0 ? K : (D * (KD - 1) + K) / KD;

    macd.NewBar(bars[t]);
    rsi.NewBar(bars[t]);
    kdj.NewBar(bars[t]);
    double d1, d2, d3, r, k1, k2, k3;
    macd.fn.Calculate(F, S, M, d1, d2, d3);
    rsi.fn.Calculate(RL, r);
    kdj.fn.Calculate(KL, KS, KD, k1, k2, k3);
    // ASSERT stops at the first wrong bar, because the recursion would carry the error on through
    // many later ones. The tolerance allows for rounding from a different order of operations.
    ASSERT_NEAR(d1, diff, 1e-7) << t;
    ASSERT_NEAR(d2, eD, 1e-7) << t;
    // The third output is the plain difference, not doubled.
    ASSERT_NEAR(d3, diff - eD, 1e-7) << t;
    ASSERT_NEAR(r, expectedRsi, 1e-7) << t;
    ASSERT_NEAR(k1, K, 1e-7) << t;
    ASSERT_NEAR(k2, D, 1e-7) << t;
    ASSERT_NEAR(k3, 3 * K - 2 * D, 1e-7) << t;
  }
}

// The values of the recursive indicators to the last bit: EMA(C, 5),
// SMA(C, 5, 2), RSI(5) and MACD(3, 6, 4) over fixed closes, worked out
// beforehand from the definitions with the same operations in the same
// order (factors 2 / (L + 1), W / L and 1 / L; RSI seeded at bar 5 with the
// net change over 5 bars and the sum of the absolute changes taken newest
// first, each divided by 5).
TEST(Oscillators, KnownValuesToTheLastBit) {
  struct Row {
    double close, ema, sma, rsi, diff, dea, macd;
  };
  // Each row builds on the state left by those above it, so the order matters and no row can be
  // dropped. For the second row, the EMA is 3500 + 0.4 * 2/6 = 3500.1333 and the SMA 3500 + 0.4 *
  // 2/5 = 3500.16. At the sixth, the RSI is seeded from net 2.0 and total 4.4: 50 * (2 / 4.4 + 1)
  // = 72.727.
  const Row rows[] = {
      {3500.0, 3500.0, 3500.0, 50.0, 0.0, 0.0, 0.0},
      {3500.4, 3500.133333333333, 3500.16, 50.0, 0.0857142857139479, 0.03428571428557916, 0.05142857142836874},
      {3499.8, 3500.0222222222224, 3500.016, 50.0, -0.024489795918725576, 0.010775510203857263, -0.03526530612258284},
      {3501.2, 3500.4148148148147, 3500.4896, 50.0, 0.23965014577242982, 0.1023253644312863, 0.1373247813411435},
      {3502.6, 3501.143209876543, 3501.33376, 50.0, 0.599750104123359, 0.30129526030811543, 0.2984548438152436},
      {3502.0, 3501.428806584362, 3501.600256, 72.72727272727461, 0.5141072172314125, 0.38642004307743427, 0.12768717415397823},
      {3500.8, 3501.2192043895748, 3501.2801536, 54.23728813559558, 0.1529337265938011, 0.293025516483981, -0.1400917898901799},
      {3501.4, 3501.2794695930497, 3501.3280921600003, 60.5118829981736, 0.13066694756707875, 0.2280820889172201, -0.09741514135014134},
      {3503.8, 3502.1196463953665, 3502.316855296, 76.57266811280068, 0.6183335339765108, 0.3841826669409364, 0.23415086703557442},
      {3503.2, 3502.4797642635776, 3502.6701131776, 67.93769170625804, 0.5755953814114037, 0.46074775272912327, 0.11484762868228038},
      {3504.6, 3503.1865095090516, 3503.4420679065597, 75.87318828281265, 0.7781038438652104, 0.5876901891835581, 0.19041365468165228},
      {3502.2, 3502.8576730060345, 3502.9452407439358, 49.57858315219673, 0.22498488847531917, 0.4426080689002625, -0.21762318042494333},
      {3501.6, 3502.4384486706895, 3502.4071444463616, 44.73390277185359, -0.13326972251752522, 0.2122569523331474, -0.3455266748506726},
      {3502.8, 3502.55896578046, 3502.564286667817, 55.584338169919825, 0.014963591058858583, 0.13333960782343185, -0.11837601676457327},
  };
  Host<EMA> ema;
  Host<SMA> sma;
  Host<RsiFun> rsi;
  Host<MacdFun> macd;
  for (const Row& r : rows) {
    ema.NewBar(r.close);
    sma.NewBar(r.close);
    rsi.NewBar(r.close);
    macd.NewBar(r.close);
    double rsiValue = 0, diff = 0, dea = 0, bar = 0;
    // The comparisons have no tolerance. Regrouping the arithmetic in an indicator, or letting it
    // be fused into multiply-adds, can change the last bit and fail here even though the formula
    // is still right.
    EXPECT_EQ(ema.fn.Calculate(r.close, 5), r.ema) << r.close;
    EXPECT_EQ(sma.fn.Calculate(r.close, 5, 2), r.sma) << r.close;
    rsi.fn.Calculate(5, rsiValue);
    EXPECT_EQ(rsiValue, r.rsi) << r.close;
    macd.fn.Calculate(3, 6, 4, diff, dea, bar);
    EXPECT_EQ(diff, r.diff) << r.close;
    EXPECT_EQ(dea, r.dea) << r.close;
    EXPECT_EQ(bar, r.macd) << r.close;
  }
}

}  // namespace
