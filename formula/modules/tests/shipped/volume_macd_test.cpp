// The volume window and MACD against the volume, averages and exponential
// averages computed here.
#include <cmath>
#include <gtest/gtest.h>

#include "driver.h"
#include "reference.h"

using shippedtest::Driver;
using shippedtest::WalkBars;
using shippedtest::ref::Closes;
using shippedtest::ref::Ema;
using shippedtest::ref::Mean;
using shippedtest::ref::Series;

namespace {

// Volumes from hundreds to millions: the column line keeps every one, and the
// averages keep theirs once their first value was plotted.
std::vector<TickValue> VolumeBars() {
  auto bars = WalkBars(60, 5);
  for (size_t i = 0; i < bars.size(); ++i) bars[i].volume = i < 20 ? 100.0 + 37 * i : 2500000.0 + 1000.0 * (i % 7);
  return bars;
}

}  // namespace

TEST(ShippedVolumeMacd, VolumeIsTheBarVolumeWithTwoAverages) {
  const struct {
    std::map<std::string, double> params;
    size_t n1, n2;
  } cases[] = {{{}, 5, 10}, {{{"N1", 3}, {"N2", 20}}, 3, 20}};
  const auto bars = VolumeBars();
  Series v;
  for (const auto& b : bars) v.push_back(b.volume);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n1);
    Driver d("VOL");
    ASSERT_TRUE(d.Loaded()) << d.Error();
    ASSERT_TRUE(d.Params(c.params));
    d.Run(bars, 3);
    const auto vol = d.Values("Vol"), ma1 = d.Values("VolMA1"), ma2 = d.Values("VolMA2");
    ASSERT_EQ(vol.size(), bars.size());
    ASSERT_EQ(ma1.size(), bars.size());
    ASSERT_EQ(ma2.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_DOUBLE_EQ(vol[i], v[i]) << i;
      if (i + 1 >= c.n1) {
        EXPECT_NEAR(ma1[i], Mean(v, i, c.n1), 1e-6) << i;
      }
      if (i + 1 >= c.n2) {
        EXPECT_NEAR(ma2[i], Mean(v, i, c.n2), 1e-6) << i;
      }
    }
  }
}

TEST(ShippedVolumeMacd, MacdIsTheDifferenceOfAveragesItsSignalAndTwiceTheirGap) {
  const struct {
    std::map<std::string, double> params;
    double fast, slow, signal;
  } cases[] = {{{}, 12, 26, 9}, {{{"SHORT", 5}, {"LONG", 35}, {"M", 4}}, 5, 35, 4}};
  const auto bars = WalkBars(200, 13);
  const auto c = Closes(bars);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fast);
    Driver d("MACD");
    ASSERT_TRUE(d.Loaded()) << d.Error();
    ASSERT_TRUE(d.Params(k.params));
    d.Run(bars, 4);
    const auto fast = Ema(c, k.fast), slow = Ema(c, k.slow);
    Series dif;
    for (size_t i = 0; i < c.size(); ++i) dif.push_back(fast[i] - slow[i]);
    const auto dea = Ema(dif, k.signal);
    const auto vDif = d.Values("DIFF"), vDea = d.Values("DEA"), vMacd = d.Values("MACD"), zero = d.Values("零轴");
    ASSERT_EQ(vDif.size(), bars.size());
    ASSERT_EQ(vMacd.size(), bars.size());
    ASSERT_EQ(zero.size(), bars.size());
    // The first bar's averages both start at its close: every line is 0
    // there and blanked by the plot's leading-zero rule, so compare from bar 1.
    for (size_t i = 1; i < bars.size(); ++i) {
      EXPECT_NEAR(vDif[i], dif[i], 1e-6) << i;
      EXPECT_NEAR(vDea[i], dea[i], 1e-6) << i;
      EXPECT_NEAR(vMacd[i], 2 * (dif[i] - dea[i]), 1e-6) << i;
    }
    // The bars are red (0x0000FF) above the zero line and green (0x00FF00) below it.
    const auto colours = d.Colours("MACD");
    ASSERT_EQ(colours.size(), bars.size());
    int above = 0, below = 0;
    for (size_t i = 1; i < bars.size(); ++i) {
      const double bar = 2 * (dif[i] - dea[i]);
      if (std::fabs(bar) < 1e-6) continue;
      EXPECT_EQ(colours[i], bar > 0 ? 0x0000FF : 0x00FF00) << i;
      (bar > 0 ? above : below) += 1;
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
  }
}

TEST(ShippedVolumeMacd, MacdOfAFlatMarketIsZeroAndOfARiseIsPositive) {
  std::vector<double> closes(40, 3500);
  for (int i = 0; i < 20; ++i) closes.push_back(3500 + 10.0 * (i + 1));
  Driver d("MACD");
  ASSERT_TRUE(d.Loaded()) << d.Error();
  d.Run(shippedtest::BarsFromCloses(closes));
  const auto dif = d.Values("DIFF"), macd = d.Values("MACD");
  ASSERT_EQ(dif.size(), closes.size());
  // A steady rise: the fast average leads the slow one and DIFF leads DEA.
  for (size_t i = 41; i < closes.size(); ++i) {
    EXPECT_GT(dif[i], 0) << i;
    EXPECT_GT(macd[i], 0) << i;
  }
  // Ten points up once after a flat run: 10 * (2/13 - 2/27) = DIFF.
  EXPECT_NEAR(dif[40], 10 * (2.0 / 13 - 2.0 / 27), 1e-9);
  EXPECT_NEAR(macd[40], 2 * 10 * (2.0 / 13 - 2.0 / 27) * (1 - 2.0 / 10), 1e-9);
}
