// The intraday lines: the price line coloured by direction, and the two
// average-price lines across day and night sessions (time zone pinned to
// exchange time by the test environment).
#include <gtest/gtest.h>

#include <cmath>

#include "driver.h"

using shippedtest::At;
using shippedtest::Bar;
using shippedtest::Driver;

namespace {
constexpr int kRed = 255;
constexpr int kYellow = 0xFFFF;
}  // namespace

TEST(ShippedIntraday, PriceLinesPlotEveryCloseAndColourByDirection) {
  const double t0 = At("2024-03-04 09:00:00");
  const std::vector<TickValue> bars = {Bar(t0, 100, 100, 100, 100), Bar(t0 + 60, 100, 100, 100, 100),
                                       Bar(t0 + 120, 100, 100, 99.99, 99.99), Bar(t0 + 180, 99, 101, 99, 101)};
  Driver w("Close_W");
  w.Run(bars);
  EXPECT_EQ(w.Values("Close"), (std::vector<double>{100, 100, 99.99, 101}));
  EXPECT_EQ(w.Colours("Close"), (std::vector<int>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
  Driver c("Close_C");
  c.Run(bars);
  // Nothing on the first bar; unchanged is red, falling yellow.
  EXPECT_EQ(c.Values("Close"), (std::vector<double>{100, 99.99, 101}));
  EXPECT_EQ(c.Colours("Close"), (std::vector<int>{kRed, kYellow, kRed}));
}

TEST(ShippedIntraday, AveragePriceRestartsAtTheTradingDayAcrossTheNight) {
  struct Step {
    const char* time;
    double close;
    double volume;
    double sp;  // SP_C's average after the bar
    double ma;  // ma's average after the bar
  };
  // SP_C restarts on its first bar (previous hour 0), after 15:00 -> 21:00,
  // after 14:59 -> 09:00, and after a bar of the hour 0; ma only after the
  // afternoon. 11:29 -> 13:30 restarts neither.
  const Step steps[] = {
      {"2024-03-04 14:58:00", 100, 10, 100, 100},
      {"2024-03-04 15:00:00", 110, 10, 105, 105},
      {"2024-03-04 21:00:00", 200, 10, 200, 200},
      {"2024-03-04 23:59:00", 100, 10, 150, 150},
      {"2024-03-05 00:59:00", 300, 20, 225, 225},
      {"2024-03-05 01:00:00", 400, 20, 400, 17000 / 60.0},
      {"2024-03-05 11:29:00", 100, 20, 250, 19000 / 80.0},
      {"2024-03-05 13:30:00", 100, 20, 200, 210},
      {"2024-03-05 14:59:00", 50, 10, 12500 / 70.0, 21500 / 110.0},
      {"2024-03-06 09:00:00", 70, 10, 70, 70},
  };
  Driver sp("SP_C");
  Driver ma("ma");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    const TickValue bar = Bar(At(s.time), s.close, s.close, s.close, s.close, s.volume);
    sp.NewBar(bar);
    ma.NewBar(bar);
    EXPECT_NEAR(sp.Values("MA1").back(), s.sp, 1e-9);
    EXPECT_NEAR(ma.Values("MA1").back(), s.ma, 1e-9);
    // An update of the same bar neither computes nor draws.
    TickValue changed = bar;
    changed.close = 1;
    changed.volume = 1000;
    sp.Update(changed);
    ma.Update(changed);
    EXPECT_NEAR(sp.Values("MA1").back(), s.sp, 1e-9);
    EXPECT_NEAR(ma.Values("MA1").back(), s.ma, 1e-9);
  }
  // SP_C: first bar yellow (no previous average), then red while rising.
  const auto colours = sp.Colours("MA1");
  EXPECT_EQ(colours[0], kYellow);
  EXPECT_EQ(colours[1], kRed);
  EXPECT_EQ(colours[3], kYellow);
}

TEST(ShippedIntraday, RuvUzTruncatesTheVolumeAndStartsAfreshOnClear) {
  Driver ma("ma");
  EXPECT_EQ(ma.F().string_type_map.count("default"), 1u);
  ma.NewBar(Bar(At("2024-03-04 14:00:00"), 100, 100, 100, 100, 5));
  // A new day: V = 10 (10.7 truncated), A = 200 x 10.
  ma.NewBar(Bar(At("2024-03-04 21:00:00"), 200, 200, 200, 200, 10.7));
  EXPECT_NEAR(ma.Values("MA1").back(), 200, 1e-9);
  // Later: A += 10.7 x 100, V = int(10.7 + 10) = 20.
  ma.NewBar(Bar(At("2024-03-04 21:01:00"), 100, 100, 100, 100, 10.7));
  EXPECT_NEAR(ma.Values("MA1").back(), (2000 + 1070) / 20.0, 1e-9);

  // After FormulaClear the sums start from zero, not from the old day.
  ma.Clear();
  ma.NewBar(Bar(At("2024-03-05 09:00:00"), 50, 50, 50, 50, 4));
  EXPECT_NEAR(ma.Values("MA1").back(), 50, 1e-9);
  Driver sp("SP_C");
  sp.NewBar(Bar(At("2024-03-04 09:00:00"), 80, 80, 80, 80, 4));
  sp.NewBar(Bar(At("2024-03-04 09:01:00"), 90, 90, 90, 90, 4));
  sp.Clear();
  sp.NewBar(Bar(At("2024-03-04 10:00:00"), 50, 50, 50, 50, 4));
  EXPECT_EQ(sp.Values("MA1"), std::vector<double>{50});
  EXPECT_EQ(sp.Colours("MA1"), std::vector<int>{kYellow});
}
