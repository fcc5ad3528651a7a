// Running sums and averages: warm-up, lengths, invalid inputs, update passes
// within a bar and replay after a clear.
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "function_fixture.h"

namespace {
using namespace fntest;


TEST(SumsAndAverages, ValueTables) {
  const double N = kNaN;
  ExpectSeries({N, N, 6, 9, 12},
               Feed<SummationFC>({1, 2, 3, 4, 5}, [](SummationFC& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({N, N, 6}, Feed<Summation>({1, 2, 3}, [](Summation& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({0, 0, 0}, Feed<Summation>({1, 2, 3}, [](Summation& f, double x) { return f.Calculate(x, 0); }));
  // A fractional length reaches ceil(Length) values back.
  ExpectSeries({N, N, 6, 9},
               Feed<Summation>({1, 2, 3, 4}, [](Summation& f, double x) { return f.Calculate(x, 2.5); }));
  ExpectSeries({N, N, 2, 3}, Feed<Average>({1, 2, 3, 4}, [](Average& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({N, N, 2, 3},
               Feed<AverageFC>({1, 2, 3, 4}, [](AverageFC& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({N, N, 2, 3}, Feed<MA>({1, 2, 3, 4}, [](MA& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({10, 15, 22.5}, Feed<XAverage>({10, 20, 30}, [](XAverage& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({10, 15, 22.5}, Feed<EMA>({10, 20, 30}, [](EMA& f, double x) { return f.Calculate(x, 3); }));
  ExpectSeries({N, N}, Feed<XAverage>({10, 20}, [](XAverage& f, double x) { return f.Calculate(x, 0); }));
  ExpectSeries({3, 4, 17.0 / 3},
               Feed<SMA>({3, 6, 9}, [](SMA& f, double x) { return f.Calculate(x, 3, 1); }), 1e-12);
  ExpectSeries({N, N}, Feed<SMA>({3, 6}, [](SMA& f, double x) { return f.Calculate(x, 0, 1); }));
  ExpectSeries({1, 3, 6}, Feed<Cum>({1, 2, 3}, [](Cum& f, double x) { return f.Calculate(x); }));
}

TEST(SumsAndAverages, ZeroLengthAveragesAreInvalid) {
  for (double v : Feed<Average>({1, 2}, [](Average& f, double x) { return f.Calculate(x, 0); })) EXPECT_TRUE(std::isnan(v));
  for (double v : Feed<AverageFC>({1, 2}, [](AverageFC& f, double x) { return f.Calculate(x, 0); }))
    EXPECT_TRUE(std::isnan(v));
  for (double v : Feed<MA>({1, 2, 3}, [](MA& f, double x) { return f.Calculate(x, 0); })) EXPECT_TRUE(std::isnan(v));
  // Negative or non-numeric lengths give the invalid value instead of reading outside the series.
  for (double len : {-2.0, kNaN}) {
    for (double v : Feed<SummationFC>({1, 2, 3}, [len](SummationFC& f, double x) { return f.Calculate(x, len); }))
      EXPECT_TRUE(std::isnan(v));
  }
}

// A length (or weight) that changes between calls takes effect on its own
// call; a call with length 0 is invalid and leaves the average where it was.
TEST(SumsAndAverages, LengthsMayChangeFromCallToCall) {
  const double closes[] = {10, 14, 9, 20, 17, 25, 23};
  const double lengths[] = {3, 7, 7, 0, 3, 1.5, 1.5};
  const double weights[] = {1, 1, 2, 1, 1, 1, 0.5};
  Host<XAverage> x;
  Host<SMA> s;
  double ex = 0, es = 0;
  for (int i = 0; i < 7; ++i) {
    const double c = closes[i], l = lengths[i], w = weights[i];
    x.NewBar(c);
    s.NewBar(c);
    const double vx = x.fn.Calculate(c, l), vs = s.fn.Calculate(c, l, w);
    if (l == 0) {
      EXPECT_TRUE(std::isnan(vx) && std::isnan(vs)) << i;
      continue;
    }
    ex = i == 0 ? c : ex + 2 / (l + 1) * (c - ex);
    es = i == 0 ? c : es + (c - es) * (w / l);
    EXPECT_EQ(vx, ex) << i;
    EXPECT_EQ(vs, es) << i;
  }
}

TEST(SumsAndAverages, InvalidInputCountsAsZeroLater) {
  const double N = kNaN;
  ExpectSeries({N, 1, 3}, Feed<SummationFC>({1, N, 3}, [](SummationFC& f, double x) { return f.Calculate(x, 2); }));
  ExpectSeries({1, 1, 4}, Feed<Cum>({1, N, 3}, [](Cum& f, double x) { return f.Calculate(x); }));
  ExpectSeries({N, N, 4}, Feed<Summation>({N, 1, 3}, [](Summation& f, double x) { return f.Calculate(x, 3); }));
  // The exponential average reads an invalid input and an invalid value of
  // the bar before as 0 (an infinite price makes the next one invalid).
  const double inf = std::numeric_limits<double>::infinity();
  ExpectSeries({10, 5, 12.5, inf, N, 15},
               Feed<XAverage>({10, N, 20, inf, 30, 30}, [](XAverage& f, double x) { return f.Calculate(x, 3); }));
}

TEST(SumsAndAverages, UpdatePassesRecomputeTheSameBar) {
  Host<XAverage> x;
  Host<SummationFC> s;
  Host<Cum> c;
  Host<SMA> m;
  const std::vector<double> closes{10, 20, 30, 40};
  std::vector<double> xs, ss, cs, ms;
  for (double v : closes) {
    x.NewBar(v);
    s.NewBar(v);
    c.NewBar(v);
    m.NewBar(v);
    x.fn.Calculate(v + 7, 3);
    s.fn.Calculate(v + 7, 2);
    c.fn.Calculate(v + 7);
    m.fn.Calculate(v + 7, 3, 1);
    for (double noise : {-5.0, 100.0}) {
      x.Update();
      s.Update();
      c.Update();
      m.Update();
      x.fn.Calculate(v + noise, 3);
      s.fn.Calculate(v + noise, 2);
      c.fn.Calculate(v + noise);
      m.fn.Calculate(v + noise, 3, 1);
    }
    x.Update();
    s.Update();
    c.Update();
    m.Update();
    xs.push_back(x.fn.Calculate(v, 3));
    ss.push_back(s.fn.Calculate(v, 2));
    cs.push_back(c.fn.Calculate(v));
    ms.push_back(m.fn.Calculate(v, 3, 1));
  }
  ExpectSeries({10, 15, 22.5, 31.25}, xs);
  ExpectSeries({kNaN, 30, 50, 70}, ss);
  ExpectSeries({10, 30, 60, 100}, cs);
  EXPECT_TRUE(Same(10, ms[0]));
  EXPECT_TRUE(Same(10 + 10.0 / 3, ms[1], 1e-12));
  EXPECT_EQ(x.fn.XAvgValue.size(), 4u);
  EXPECT_EQ(s.fn.SumValue.size(), 4u);
}

// The averages built on another function object hand it their own input
// series instead of a copy: the results are those of a copy (over update
// passes, with a NaN input read as 0 later) and the inner object keeps no
// series of its own.
TEST(SumsAndAverages, InnerObjectsReadTheirOwnersSeries) {
  const std::vector<double> xs{4, 8, kNaN, 6, 10, 2, 9};
  Host<Average> a;
  Host<AverageFC> afc;
  Host<MA> ma;
  Host<EMA> ema;
  std::vector<double> ra, rafc, rma, rema;
  for (const double x : xs) {
    a.NewBar(x);
    afc.NewBar(x);
    ma.NewBar(x);
    ema.NewBar(x);
    // A first pass with another value, then the bar's own.
    a.fn.Calculate(x + 50, 3);
    afc.fn.Calculate(x + 50, 3);
    ma.fn.Calculate(x + 50, 3);
    ema.fn.Calculate(x + 50, 3);
    a.Update();
    afc.Update();
    ma.Update();
    ema.Update();
    ra.push_back(a.fn.Calculate(x, 3));
    rafc.push_back(afc.fn.Calculate(x, 3));
    rma.push_back(ma.fn.Calculate(x, 3));
    rema.push_back(ema.fn.Calculate(x, 3));
  }
  // Means of the last three values (NaN as 0); the average with factor 1/2.
  const std::vector<double> means{kNaN, kNaN, 4, 14.0 / 3, 16.0 / 3, 6, 7};
  ExpectSeries(means, ra, 1e-12);
  ExpectSeries(means, rafc, 1e-12);
  ExpectSeries(means, rma, 1e-12);
  ExpectSeries({4, 6, 3, 4.5, 7.25, 4.625, 6.8125}, rema, 1e-12);
  EXPECT_EQ(a.fn.Price.size(), xs.size());
  EXPECT_TRUE(a.fn.summation.Price.empty());
  EXPECT_TRUE(afc.fn.summationfc.Price.empty());
  EXPECT_TRUE(ma.fn.summationfc1.Price.empty());
}

TEST(SumsAndAverages, ExponentialAverageReadsOnlyAStoredInput) {
  // A first call on another pass of the first bar stores no input: invalid.
  // The next bar's input is the first that reads (the average before it
  // lies outside its series: invalid), after that the invalid average reads
  // as 0 and a NaN input as 0 too. Factor 2 / (3 + 1).
  Host<XAverage> x;
  Host<EMA> e;
  std::vector<double> rx, re;
  const std::vector<double> xs{10, 20, 30, kNaN, 40};
  for (size_t i = 0; i < xs.size(); ++i) {
    x.NewBar(xs[i]);
    e.NewBar(xs[i]);
    if (i == 0) {
      x.Update();
      e.Update();
    }
    rx.push_back(x.fn.Calculate(xs[i], 3));
    re.push_back(e.fn.Calculate(xs[i], 3));
  }
  const std::vector<double> want{kNaN, kNaN, 15, 7.5, 23.75};
  ExpectSeries(want, rx, 1e-12);
  ExpectSeries(want, re, 1e-12);
}

TEST(SumsAndAverages, FirstCallAfterTheFirstBar) {
  // Called first on bar 5: the previous average lies before its series.
  Host<XAverage> h;
  std::vector<double> out;
  for (int bar = 0; bar < 7; ++bar) {
    h.NewBar(8.0);
    if (bar >= 5) out.push_back(h.fn.Calculate(8.0, 3));
  }
  ExpectSeries({kNaN, 4.0}, out);
}

TEST(SumsAndAverages, ReplayAfterClearGivesTheSameValues) {
  Host<MA> ma;
  Host<XAverage> xa;
  std::vector<double> first, second;
  for (int run = 0; run < 2; ++run) {
    auto& out = run == 0 ? first : second;
    for (int bar = 0; bar < 30; ++bar) {
      const double v = 100 + std::sin(bar) * 5;
      ma.NewBar(v);
      xa.NewBar(v);
      out.push_back(ma.fn.Calculate(v, 5));
      out.push_back(xa.fn.Calculate(v, 9));
    }
    ma.Restart();
    xa.Restart();
  }
  ExpectSeries(first, second, 0);
}

TEST(SumsAndAverages, Names) {
  EXPECT_EQ(SummationFC().m_fomulaChName, "快速求和");
  EXPECT_EQ(Summation().m_fomulaChName, "Summation");
  EXPECT_EQ(EMA().m_fomulaName, "EMA");
  EXPECT_EQ(SMA().m_fomulaChName, "求移动平均");
}

// Summation called on its own against a sum the test adds afresh on every
// call, bit for bit: the newest ceil(Length) values newest first from +0, a
// NaN as 0, NaN while the window reaches past the first value. The values are
// the bar's close (read where the bars keep it) or another value (kept by the
// object), whole half-ticks or tenths, with further passes of a bar, a changed
// length and a new run.
// The whole sixty-fourths a kept sum and the extremes' window may keep
// (their sums exact in any order): at most 2^25 in size; a NaN, an
// infinity and the values just past the bounds are not.
TEST(Sums, WholeSixtyFourthsAreThoseOfAtMostTwoToTheTwentyFive) {
  const double top = 33554432.0;  // 2^25
  const struct {
    double v;
    bool whole;
  } rows[] = {
      {0.0, true}, {-0.0, true}, {3000.0, true}, {3000.5, true}, {-2000.25, true}, {1.0 / 64, true},
      {-1.0 / 64, true}, {top - 1.0 / 64, true}, {-top, true}, {3000.2, false}, {1.0 / 128, false},
      {top, false}, {-top - 1.0 / 64, false}, {1e15, false}, {kNaN, false},
      {std::numeric_limits<double>::infinity(), false}, {-std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::denorm_min(), false}, {-9.3e18, false},
  };
  for (const auto& row : rows) EXPECT_EQ(formula_fn::WholeSixtyFourths(row.v), row.whole) << row.v;
}

// The in-place calls in a formula's passes step armed from bar to bar; a
// tick's pass of the same bar, a skipped pass and a value that is not whole
// end the steps, and the call after them must carry on from what the steps
// kept (Length 1 too, whose kept sum holds no value): Summation and Average
// against the sum the test adds afresh, bit for bit.
TEST(Sums, InPlaceCallsCarryOnAfterTheirArmedSteps) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> step(-4, 4), odd(0, 99);
  for (const double length : {1.0, 2.0, 20.0}) {
    Host<Summation> s(true);
    Host<Average> a(true);
    std::vector<double> closes;  // the closes the calls read, one a call's bar
    double price = 3000;
    const auto fresh = [&] {
      const auto wanted = static_cast<size_t>(length);
      if (wanted > closes.size()) return kNaN;
      double sum = 0.0;
      for (size_t k = 0; k < wanted; ++k) sum += closes[closes.size() - 1 - k];
      return sum;
    };
    for (int bar = 0; bar < 1500; ++bar) {
      price += step(rng) * 0.5;
      const int kind = odd(rng);
      const double x = kind < 2 ? price + 0.1 : price;
      s.NewBar(x);
      a.NewBar(x);
      if (kind == 99) continue;  // a bar no pass calls on (its close is no value of the calls)
      closes.push_back(x);
      for (int tick = 0; tick < (kind < 10 ? 2 : 0) + 1; ++tick) {
        if (tick > 0) {
          const double y = price + step(rng) * 0.25;
          s.Update(Bar{y, y, y, y});
          a.Update(Bar{y, y, y, y});
          closes.back() = y;
        }
        const double sum = s.Run([&] { return s.fn.CalculateOn(SeriesInput::kClose, length); });
        const double mean = a.Run([&] { return a.fn.CalculateOn(SeriesInput::kClose, length); });
        const double want = fresh();
        ASSERT_EQ(std::bit_cast<uint64_t>(sum), std::bit_cast<uint64_t>(want))
            << length << " bar " << bar << " tick " << tick;
        ASSERT_EQ(std::bit_cast<uint64_t>(mean), std::bit_cast<uint64_t>(want / length))
            << length << " bar " << bar << " tick " << tick;
      }
    }
  }
}

TEST(Sums, SummationOnItsOwnAgreesWithAFreshSum) {
  const auto fresh = [](const std::vector<double>& stored, double length) {
    if (!(length > 0)) return 0.0;
    const size_t wanted = static_cast<size_t>(std::ceil(length));
    if (wanted > stored.size()) return kNaN;
    double sum = 0.0;
    for (size_t k = 0; k < wanted; ++k) {
      const double v = stored[stored.size() - 1 - k];
      sum += std::isnan(v) ? 0.0 : v;
    }
    return sum;
  };
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> step(-4, 4), odd(0, 99);
  for (const bool close : {true, false}) {
    for (const double length : {1.0, 3.0, 20.0, 2.5}) {
      Host<Summation> h;
      std::vector<double> stored;
      double price = 3000;
      double len = length;
      for (int bar = 0; bar < 2000; ++bar) {
        if (bar == 1200) {
          h.Restart();
          stored.clear();
        }
        if (bar == 700) len = length + 4;
        if (bar == 900) len = length;
        price += step(rng) * 0.5;
        const int kind = odd(rng);
        const double x = kind == 0 ? kNaN : kind < 4 ? price + 0.1 : price;
        const double other = price - 1;  // a bar price no call hands
        h.NewBar(close ? Bar{x, x, x, x} : Bar{other, other, other, other});
        stored.push_back(x);
        const double got = h.fn.Calculate(x, len);
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(fresh(stored, len)))
            << close << " " << length << " bar " << bar << ": " << got;
        if (odd(rng) < 10) {  // another pass of the bar with another value
          const double y = price + step(rng);
          h.Update(close ? Bar{y, y, y, y} : Bar{other, other, other, other});
          stored.back() = y;
          const double again = h.fn.Calculate(y, len);
          EXPECT_EQ(std::bit_cast<uint64_t>(again), std::bit_cast<uint64_t>(fresh(stored, len)))
              << close << " " << length << " pass bar " << bar;
        }
      }
    }
  }
}

// Values that are not whole sixty-fourths (a half-tick price plus 0.1, 0.7,
// ...) come in a burst and leave the window again: while one is in the
// window the sum must be the newest-first rescan's, and once the last has
// left, the kept sum takes over with those bits again. Summation on its own
// and Average (through its summation), in passes of the formula, against a
// sum the test adds afresh; the border bar also gets further passes (a
// whole value, then one that is not, then a whole one). The fixture bites: a
// sum kept through the burst (add the newest, take away the one that left)
// gives other bits on some of these bars.
TEST(Sums, TheKeptSumTakesOverExactlyOnceTheLastInexactValueLeaves) {
  const auto fresh = [](const std::vector<double>& stored, size_t length) {
    if (length > stored.size()) return kNaN;
    double sum = 0.0;
    for (size_t k = 0; k < length; ++k) sum += stored[stored.size() - 1 - k];
    return sum;
  };
  struct Row {
    size_t length;
    std::vector<int> burst;  // bars whose value is not a whole sixty-fourth
  };
  const std::vector<Row> rows = {
      {1, {10, 11}},     {2, {10}},         {2, {10, 11, 12}}, {2, {10, 12}},         {3, {10}},
      {3, {10, 11, 12}}, {3, {10, 12}},     {4, {10, 13}},     {5, {10, 11}},         {20, {10, 12}},
      {20, {4, 30}},     {20, {10, 11, 12, 13}},               {7, {3, 5, 6, 8, 9, 11, 14}},
  };
  const double offsets[] = {0.1, 0.7, 0.35, 0.9, 0.2, 0.55, 0.05};
  bool keptDiffers = false;  // a sum kept through the burst went wrong somewhere
  for (const Row& row : rows) {
    const int last = row.burst.back();
    const int border = last + static_cast<int>(row.length);  // the first bar without the burst
    Host<Summation> sum(true);
    Host<Average> avg(true);
    std::vector<double> stored;
    double kept = 0.0;
    std::mt19937 rng(static_cast<unsigned>(row.length * 100 + row.burst.size()));
    std::uniform_int_distribution<int> step(-4, 4);
    const double length = static_cast<double>(row.length);
    double price = 3000;
    for (int bar = 0; bar < border + 25; ++bar) {
      price += step(rng) * 0.5;
      double x = price;
      for (size_t k = 0; k < row.burst.size(); ++k)
        if (row.burst[k] == bar) x = price + offsets[k % std::size(offsets)];
      std::vector<double> passes{x};
      if (bar == border) passes = {x, x + 1, x + 0.3, x - 1};  // the bar's further passes
      for (size_t pass = 0; pass < passes.size(); ++pass) {
        const double v = passes[pass];
        if (pass == 0) {
          sum.NewBar(v);
          avg.NewBar(v);
          stored.push_back(v);
          kept += v;
          if (stored.size() > row.length) kept -= stored[stored.size() - 1 - row.length];
        } else {
          sum.Update(Bar{v, v, v, v});
          avg.Update(Bar{v, v, v, v});
          kept += v - stored.back();
          stored.back() = v;
        }
        const double want = fresh(stored, row.length);
        const double gotSum = sum.Run([&] { return sum.fn.Calculate(v, length); });
        const double gotAvg = avg.Run([&] { return avg.fn.Calculate(v, length); });
        EXPECT_EQ(std::bit_cast<uint64_t>(gotSum), std::bit_cast<uint64_t>(want))
            << "length " << row.length << " bar " << bar << " pass " << pass << ": " << gotSum << " " << want;
        EXPECT_EQ(std::bit_cast<uint64_t>(gotAvg), std::bit_cast<uint64_t>(want / length))
            << "length " << row.length << " bar " << bar << " pass " << pass;
        if (stored.size() >= row.length && std::bit_cast<uint64_t>(kept) != std::bit_cast<uint64_t>(want))
          keptDiffers = true;
      }
    }
  }
  EXPECT_TRUE(keptDiffers);
}

// Sums whose values are the bars' closes read them where the bars keep them,
// but they sum what they were handed: a value that is not its bar's close,
// and a close the host changed after the call without another pass, stay
// in the window as they were handed until they leave it. Whole closes, so
// that the kept sum serves; Summation and Average, in passes of the formula
// and on their own, against the newest-first sum of the handed values.
TEST(Sums, AWindowOverTheClosesKeepsWhatWasHanded) {
  struct Row {
    const char* name;
    int handedOther;  // the bar whose value is its close plus 1 (-1: none)
    int changedAfter;  // the bar whose close becomes 2 more after its call (-1: none)
    double length;
  };
  const Row rows[] = {
      {"a value not its bar's close", 12, -1, 5},
      {"a close changed after the call", -1, 20, 5},
      {"both, in a window of one", 12, 20, 1},
      {"both, in a long window", 12, 20, 16},
  };
  for (const bool passes : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (passes ? " in the formula's passes" : " called on its own"));
      Host<Summation> sum(passes);
      Host<Average> avg(passes);
      std::vector<double> handed;
      double close = 3000;
      for (int bar = 0; bar < 48; ++bar) {
        close += (bar * 7 % 5 - 2) * 0.5;
        sum.NewBar(close);
        avg.NewBar(close);
        const double v = bar == row.handedOther ? close + 1 : close;
        handed.push_back(v);
        const double gotSum = sum.Run([&] { return sum.fn.Calculate(v, row.length); });
        const double gotAvg = avg.Run([&] { return avg.fn.Calculate(v, row.length); });
        if (bar == row.changedAfter) {
          sum.data->KBarData.MutableBack().close = close + 2;
          avg.data->KBarData.MutableBack().close = close + 2;
        }
        const auto window = static_cast<size_t>(row.length);
        double want = kNaN;
        if (handed.size() >= window) {
          want = 0.0;
          for (size_t k = 1; k <= window; ++k) want += handed[handed.size() - k];
        }
        EXPECT_EQ(std::bit_cast<uint64_t>(gotSum), std::bit_cast<uint64_t>(want)) << "bar " << bar;
        EXPECT_EQ(std::bit_cast<uint64_t>(gotAvg), std::bit_cast<uint64_t>(want / row.length)) << "bar " << bar;
      }
    }
  }
}

// The running sums (SummationFC, and AverageFC and MA through theirs) against
// the rule they follow, kept here as a plain model: on a new bar the sums
// take a copy of the bar before's sum and the input its value; from the bar
// Length (truncated) on, the sum is the one before plus the new value less
// the one that left, each read with a NaN as 0 and an invalid value before
// the first; before, the newest values are added afresh. Values with tenths,
// so that the running sums are not exact and only the same additions in the
// same order give the same bits; invalid values, lengths that change (one
// back to a window longer than the values), further passes of a bar and a
// bar without a call; in the formula's passes and on their own.
TEST(Sums, RunningSumsFollowTheirRecurrenceBitForBit) {
  struct Model {
    std::vector<double> in, sums;
    static double Right(const std::vector<double>& s, long k) {
      if (k < 0 || static_cast<size_t>(k) >= s.size()) return kNaN;
      const double v = s[s.size() - 1 - static_cast<size_t>(k)];
      return std::isnan(v) ? 0 : v;
    }
    double Call(double value, double length, bool newBar, size_t bars) {
      if (newBar && sums.size() < bars) sums.push_back(sums.empty() ? 0.0 : sums.back());
      if (newBar && in.size() < bars) {
        in.push_back(value);
      } else if (!in.empty()) {
        in.back() = value;
      }
      const long n = std::isnan(length) ? -1 : length <= -1 ? -1 : static_cast<long>(length);
      const long b = static_cast<long>(bars) - 1;
      double& now = sums.back();
      if (b >= n) {
        now = Right(sums, 1) + Right(in, 0) - Right(in, n);
      } else {
        now = 0.0;
        for (long j = 0; j < n; ++j) {
          if (static_cast<size_t>(j) >= in.size()) {
            now = kNaN;
            break;
          }
          now = Right(sums, 0) + Right(in, j);
        }
      }
      return now;
    }
  };
  // The last length reaches past the first value again (the bar without a
  // call leaves the input a value short): invalid sums, then read as 0.
  const auto lengthAt = [](int bar) {
    return bar < 20 ? 5.0 : bar < 40 ? 3.0 : bar < 52 ? 8.7 : bar < 56 ? 1.0 : 58.0;
  };
  const auto valueAt = [](int bar) {
    if (bar == 7 || bar == 30 || bar == 31) return kNaN;
    return 3000 + (bar * 37 % 23) * 0.1 - (bar % 4) * 0.7;
  };
  for (const bool passes : {true, false}) {
    SCOPED_TRACE(passes ? "in the formula's passes" : "called on its own");
    Host<SummationFC> sum(passes);
    Host<AverageFC> avg(passes);
    Host<MA> ma(passes);
    Model model;
    const auto call = [&](double v, double length, bool newBar, int bar) {
      const double want = model.Call(v, length, newBar, sum.data->KBarData.size());
      const double gotSum = sum.Run([&] { return sum.fn.Calculate(v, length); });
      const double gotAvg = avg.Run([&] { return avg.fn.Calculate(v, length); });
      const double gotMa = ma.Run([&] { return ma.fn.Calculate(v, length); });
      EXPECT_EQ(std::bit_cast<uint64_t>(gotSum), std::bit_cast<uint64_t>(want)) << "bar " << bar << ": " << gotSum;
      EXPECT_EQ(std::bit_cast<uint64_t>(gotAvg), std::bit_cast<uint64_t>(want / length)) << "bar " << bar;
      EXPECT_EQ(std::bit_cast<uint64_t>(gotMa), std::bit_cast<uint64_t>(want / length)) << "bar " << bar;
    };
    for (int bar = 0; bar < 64; ++bar) {
      const double v = valueAt(bar);
      sum.NewBar(v);
      avg.NewBar(v);
      ma.NewBar(v);
      if (bar == 45) continue;  // no call on this bar
      call(v, lengthAt(bar), true, bar);
      if (bar % 9 == 4) {  // further passes of the bar, the last with its value
        for (const double again : {v + 1.3, v}) {
          sum.Update();
          avg.Update();
          ma.Update();
          call(again, lengthAt(bar), false, bar);
        }
      }
    }
  }
}

}  // namespace
