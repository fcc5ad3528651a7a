/*
 * Checks the conversions between pixels and data in both directions: values to y, bars and times
 * to x, and session times along the minute chart's axis. The tests write rectangles, ranges and
 * bar indexes straight into a CStockGraph instead of painting, so each conversion depends on just
 * the state set up beside it. Entry 0 of m_arryKbar is the main window's range and entry i + 1
 * that of sub-window i. The last test calls the same conversions while that state is still
 * incomplete and expects neutral results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/stock_graph.h"
#include "chart_fixture.h"

using charttest::Bar;
using charttest::FlatBars;
using charttest::kT0;
using charttest::TestIndicator;

namespace {

// Main window and two sub-windows; the second leaves a 5-pixel gap above it.
constexpr gdi::RECT kMain{3, 18, 583, 218};
constexpr gdi::RECT kSub1{3, 218, 583, 318};
constexpr gdi::RECT kSub2{3, 323, 583, 423};

}  // namespace

TEST(ChartMapping, ValuesAndPointsAreInverseInEveryWindow) {
  const std::vector<ChartValueRange> ranges = {{4100, 3900}, {2000, 0}, {50, -50}};
  const gdi::RECT rects[] = {kMain, kSub1, kSub2};
  const double values[] = {4100, 4037.5, 3900, 1999, 250, 0, 50, 12.5, -49};
  for (const bool invert : {false, true}) {
    CStockGraph g;
    g.m_rcMain = kMain;
    g.m_arrSubRect = {kSub1, kSub2};
    g.m_arryKbar = ranges;
    g.m_bInvertY = invert;
    for (int w = 0; w < 3; ++w) {
      const gdi::RECT& rc = rects[w];
      const ChartValueRange& r = ranges[w];
      const double h = rc.bottom - rc.top;
      for (int i = 0; i < 3; ++i) {
        const double v = values[w * 3 + i];
        const double fromTop = (r.dMax - v) * h / (r.dMax - r.dMin);
        const int y = static_cast<int>(invert ? rc.bottom - fromTop : rc.top + fromTop);
        EXPECT_EQ(g.ValueToY(v, rc, r), y) << "window " << w << " value " << v << " inverted " << invert;
        if (y >= rc.bottom) continue;  // the bottom edge belongs to no window
        const double back = g.PointToValue({100, y});
        // Truncating to a pixel loses less than one pixel, so the way back may be off by the value
        // of one pixel: 1 in the main window, 20 in the first sub-window.
        EXPECT_NEAR(back, v, (r.dMax - r.dMin) / h) << "window " << w << " value " << v << " inverted " << invert;
      }
    }
    // BarToPoint: slot edge of a bar and the main window's y.
    g.m_nLastIndex = 99;
    const gdi::POINT p = g.BarToPoint(4037.5, 97);
    // Bar 97 lies two slots of 11 pixels left of the last visible bar, whose slot ends 30 pixels
    // before the window's right edge: 583 - 30 - 22 = 531.
    EXPECT_EQ(p.x, 583 - 30 - 2 * 11);
    EXPECT_EQ(p.y, g.ValueToY(4037.5, kMain, ranges[0]));
    EXPECT_NEAR(g.PointToValue(p), 4037.5, 200.0 / 200);

    EXPECT_EQ(g.PointToValue({100, 320}), -999999.0) << "the gap between two windows";
    EXPECT_EQ(g.PointToValue({600, 100}), -999999.0) << "right of every window";
    EXPECT_EQ(g.PointToWindow({100, 320}), -1);
    // Top and left edges belong to a window and the bottom does not, so y 218, where kMain ends
    // and kSub1 begins, falls in window 1.
    EXPECT_EQ(g.PointToWindow({3, 218}), 1);
    EXPECT_EQ(g.PointToWindow({3, 217}), 0);
  }
}

TEST(ChartMapping, PointsAndTimesOfBars) {
  CStockGraph g;
  g.m_rcMain = kMain;
  g.m_arryKbar = {{4100, 3900}};
  TestIndicator k;
  const auto& bars = k.AddBars(FlatBars(100, 4000));
  g.m_instr.arryIndicator.push_back(&k.info);
  g.m_nBarCount = 100;
  const int right = kMain.right - 30;  // right edge of the newest visible bar's slot

  const struct {
    int last;
    int x;
    double time;  // -1: no bar
  } points[] = {
      {99, right - 1, bars[99].tradeTime},
      {99, right - 11, bars[98].tradeTime},
      {99, right + 10, bars[99].tradeTime},  // within one slot right of the edge
      {99, right + 11, -1.0},                // right of the newest bar
      {20, right - 20 * 11 - 5, bars[0].tradeTime},
      {20, right - 21 * 11 - 5, -1.0},  // left of the oldest bar
  };
  for (const auto& c : points) {
    // Slots are counted back from m_nLastIndex and truncated towards zero, which is why 10 pixels
    // right of the edge still hit the last bar and 11 do not. With 20 as the last index, 225
    // pixels left are 20 slots, bar 0.
    g.m_nLastIndex = c.last;
    EXPECT_EQ(g.PointToBarTime({c.x, 100}), c.time) << "x " << c.x << " last " << c.last;
    g.m_ptCursor = {c.x, 50};
    EXPECT_EQ(g.CursorBarTime(), c.time);
  }

  const struct {
    double time;
    int index;
  } times[] = {
      {kT0 - 1000, 0},
      {kT0 + 1e6, 99},
      {bars[40].tradeTime + 0.005, 40},
      {bars[40].tradeTime + 20, 40},  // between bars: the nearer one
      {bars[40].tradeTime + 40, 41},
  };
  // Times outside the series clamp to the first or last bar. With bars a minute apart, 20 seconds
  // past bar 40 is nearer to 40, and 40 seconds past it nearer to 41.
  for (const auto& c : times) EXPECT_EQ(g.TimeToBarIndex(c.time), c.index) << c.time - kT0;

  g.m_nLastIndex = 99;
  EXPECT_EQ(g.TimeToPoint(bars[97].tradeTime, 4000), gdi::POINT{}) << "nothing without drawn items";
  ToolDataSet items;
  g.m_pToolData = &items;
  const gdi::POINT centre = g.TimeToPoint(bars[97].tradeTime, 4000);
  EXPECT_EQ(centre.x, right - 2 * 11 - 5);
  EXPECT_EQ(centre.y, g.ValueToY(4000, kMain, g.m_arryKbar[0]));
}

TEST(ChartMapping, BarTimesComeFromTheFirstAndTheChiefSeries) {
  CStockGraph g;
  g.m_rcMain = kMain;
  g.m_arryKbar = {{4100, 3900}};
  TestIndicator first;
  first.AddBars(FlatBars(10, 4000, kT0));
  TestIndicator curves;
  curves.AddCurve({CurveType(kT0, 1, 0)});
  TestIndicator chief;
  chief.AddBars(FlatBars(10, 4000, kT0 + 100000));
  // The curve indicator has no bars and must be passed over. A point gives a time of the first
  // series, while a time is looked up in the third, 100000 seconds later, so the two calls are not
  // inverse here.
  g.m_instr.arryIndicator = {&first.info, &curves.info, &chief.info};
  g.m_nBarCount = 10;
  g.m_nLastIndex = 9;
  EXPECT_EQ(g.PointToBarTime({kMain.right - 31, 100}), kT0 + 9 * 60);
  EXPECT_EQ(g.TimeToBarIndex(kT0 + 100000 + 120), 2);
  EXPECT_EQ(g.TimeToBarIndex(kT0 + 120), 0) << "before the chief series";
}

namespace {

// Two trading days of session segments (night 21:00-23:00, 09:00-11:30,
// 13:30-15:00), one-minute bars at each minute's start.
struct MinuteChart {
  MinuteChart() {
    for (int d = 0; d < 2; ++d) {
      const double day = kDay + d * 86400.0;
      // Hours count from midnight of the trading day, so -3 to -1 is the evening before. Segment
      // ends are exclusive for the bars: 120 + 150 + 90 = 360 a day, 720 in all.
      const std::pair<double, double> hours[] = {{-3, -1}, {9, 11.5}, {13.5, 15}};
      for (const auto& [from, to] : hours) {
        g.m_arryMinuteSeg.push_back(
            {static_cast<std::int64_t>(day + from * 3600), static_cast<std::int64_t>(day + to * 3600)});
      }
    }
    for (const auto& s : g.m_arryMinuteSeg) {
      for (auto t = s.start; t < s.end; t += 60) bars.push_back(Bar(static_cast<double>(t), 1, 1, 1, 1));
    }
    price.AddBars(bars);
    g.m_instr.arryIndicatorMinute.push_back(&price.info);
    g.m_nMinuteDayCount = 2;
    g.m_rcMain = {3, 18, 603, 218};
    g.m_arryKbar = {{4100, 3900}};
  }
  // Midnight of the first day (Asia/Shanghai, UTC+8).
  static constexpr double kDay = 1'699'891'200;  // 2023-11-14 00:00 +08:00
  CStockGraph g;
  TestIndicator price;
  std::vector<TickValue> bars;
};

}  // namespace

TEST(ChartMapping, MinuteTimesAlongTheSessions) {
  MinuteChart m;
  CStockGraph& g = m.g;
  const double day = MinuteChart::kDay + 86400;  // the shown day
  const double night = day - 3 * 3600;
  const double span = 2 * 3600 + 2.5 * 3600 + 1.5 * 3600;
  EXPECT_EQ(g.MinuteTimeToRate(night), 0.0) << "no span before the first paint";
  EXPECT_EQ(g.CalMinuteSpan(), span);
  // CalMinuteSpan returns the seconds of the shown sessions, 21600 for one day, but
  // MinuteTimeToRate reads them from m_dMinuteSpan, so the field has to be set before the cases
  // run.
  g.m_dMinuteSpan = g.CalMinuteSpan();

  const struct {
    const char* what;
    double time;
    double rate;
  } cases[] = {
      {"first shown segment's start", night, 0.0},
      {"before it", night - 1, -1.0},
      {"one hour into the night", night + 3600, 3600 / span},
      {"end of the night session", day - 3600, 7200 / span},
      {"night break", day + 3600, 7200 / span},
      {"morning start", day + 9 * 3600, 7200 / span},
      {"lunch break", day + 12 * 3600, (7200 + 9000) / span},
      {"last segment's end", day + 15 * 3600, 1.0},
      {"one second later", day + 15 * 3600 + 1, -1.0},
  };
  for (const auto& c : cases) {
    // Breaks take no width: a time within one gets the rate at which the previous session ended,
    // so the lunch break sits at 16200 / 21600 = 0.75, x 453. A rate of -1 marks a time outside
    // the shown sessions.
    EXPECT_DOUBLE_EQ(g.MinuteTimeToRate(c.time), c.rate) << c.what;
    if (c.rate >= 0) {
      const gdi::POINT p = g.MinuteTimeToPoint(c.time, 4000);
      EXPECT_EQ(p.x, static_cast<int>(c.rate * 600 + 3)) << c.what;
    }
  }

  // Points back to times: the first shown bar not earlier than the time under the point.
  g.CalMinuteData();
  ASSERT_EQ(g.m_nLastIndex, static_cast<int>(m.bars.size()) - 1);
  const int xs[] = {3, 4, 150, 300, 301, 450, 602};
  for (const int x : xs) {
    const double along = (x - 3) * span / 600;
    double t = 0;
    double sum = 0;
    // Segments 3 to 5 are the second day, the only one shown. A pixel is 36 seconds: x 150 is 5292
    // seconds into the night, which gives the bar at 5340.
    for (std::size_t s = 3; s < 6; ++s) {
      const double len = static_cast<double>(g.m_arryMinuteSeg[s].end - g.m_arryMinuteSeg[s].start);
      if (sum + len > along) {
        t = static_cast<double>(g.m_arryMinuteSeg[s].start) + (along - sum);
        break;
      }
      sum += len;
    }
    // The last bar starts 60 seconds before the close, so x 602, at 21564 of 21600 seconds, has no
    // later bar and gets the last one.
    double expected = m.bars.back().tradeTime;
    for (int i = std::max(1, g.m_nFirstIndex); i <= g.m_nLastIndex; ++i) {
      if (m.bars[i].tradeTime >= t) {
        expected = m.bars[i].tradeTime;
        break;
      }
    }
    EXPECT_EQ(g.MinutePointToTime({x, 100}), expected) << "x " << x;
  }
  EXPECT_EQ(g.MinutePointToTime({603, 100}), 0.0) << "beyond the last segment";

  // Shown days: one more, never more than loaded.
  g.AddMinuteDay();
  EXPECT_EQ(g.m_nMinuteDays, 2);
  EXPECT_EQ(g.CalMinuteSpan(), 2 * span);
  g.AddMinuteDay();
  EXPECT_EQ(g.m_nMinuteDays, 2);
}

TEST(ChartMapping, ConversionsBeforeTheFirstRangeComputation) {
  CStockGraph g;
  TestIndicator k;
  k.AddBars(FlatBars(10, 4000));
  g.m_instr.arryIndicator.push_back(&k.info);
  g.m_instr.arryIndicatorMinute.push_back(&k.info);
  g.m_arrSubRect = {{0, 0, 100, 100}};  // laid out, but no range yet
  ToolDataSet items;
  // Drawn items are supplied because TimeToPoint returns an empty point without them; the result
  // below then comes from the missing range.
  g.m_pToolData = &items;
  EXPECT_EQ(g.BarToPoint(4000, 5), gdi::POINT{});
  EXPECT_EQ(g.TimeToPoint(kT0, 4000), gdi::POINT{});
  EXPECT_EQ(g.MinuteTimeToPoint(kT0, 4000), gdi::POINT{});
  EXPECT_EQ(g.PointToValue({50, 50}), 0.0);
  EXPECT_EQ(g.PointToBarTime({50, 50}), -1.0) << "no bar counted yet";
  EXPECT_EQ(g.CalMinuteSpan(), 0.0);
  EXPECT_EQ(g.MinuteTimeToRate(kT0), 0.0);
  EXPECT_EQ(g.MinutePointToTime({50, 50}), 0.0);

  g.m_arryKbar = {{4100, 3900}};
  // The single range covers the main window alone. The point does lie in a window, so the answer
  // is 0 and not the -999999 of a miss.
  EXPECT_EQ(g.PointToValue({50, 50}), 0.0) << "a sub-window without its range";

  // Segments without days, or more days asked than loaded or segments per day.
  g.m_arryMinuteSeg = {{1000, 2000}, {3000, 4000}};
  EXPECT_EQ(g.CalMinuteSpan(), 0.0);
  g.m_nMinuteDayCount = 3;  // fewer segments than days
  EXPECT_EQ(g.CalMinuteSpan(), 0.0);
  g.m_nMinuteDayCount = 1;
  g.m_nMinuteDays = 4;
  EXPECT_EQ(g.CalMinuteSpan(), 2000.0) << "all the loaded days";
  g.m_dMinuteSpan = 2000;
  EXPECT_EQ(g.MinuteTimeToRate(3500), 0.75);
  EXPECT_EQ(g.MinutePointToTime({50, 50}), 0.0) << "the main window has no width";
}
