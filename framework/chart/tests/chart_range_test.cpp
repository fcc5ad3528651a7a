#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "canvas/recording_canvas.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "foundation/timeutil.h"

using charttest::Bar;
using charttest::FlatBars;
using charttest::kT0;
using charttest::TestIndicator;

namespace {

// A main window 580 pixels wide: with the 30-pixel blank and 11 pixels per
// bar, 50 whole slots.
constexpr gdi::RECT kMain{0, 0, 580, 200};
constexpr int kSlots = (580 - 30) / 11;

// Seconds since 1970 of a local (exchange) time.
double LocalTime(int year, int month, int day, int hour, int minute) {
  return static_cast<double>(Time_MakeLocal(year, month, day, hour, minute));
}

// The widening of a raw range [lo, hi] in a window h pixels high.
ChartValueRange Widened(double hi, double lo, double unitChange, int h) {
  if (unitChange > std::fabs(hi - lo)) {
    hi += unitChange;
    lo -= unitChange;
  }
  const double d = (hi - lo) * 20 / h;
  return {hi + d, lo - d};
}

void ExpectRange(const ChartValueRange& r, ChartValueRange expected, const std::string& what) {
  EXPECT_NEAR(r.dMax, expected.dMax, 1e-6) << what;
  EXPECT_NEAR(r.dMin, expected.dMin, 1e-6) << what;
}

// A window with bars: the legend row (the title-line height, 18 by default)
// and a high's price mark (16) above the highest value, 20 pixels under the
// lowest.
constexpr double kBarsTop = 18 + 16;
constexpr double kBarsBottom = 20;

// Where hi and lo lie in a window h pixels high showing r: pixels under the
// top edge and above the bottom edge.
void ExpectPlaced(const ChartValueRange& r, double hi, double lo, int h, double top, double bottom,
                  const std::string& what) {
  ASSERT_GT(r.dMax, r.dMin) << what;
  EXPECT_NEAR((r.dMax - hi) * h / (r.dMax - r.dMin), top, 1e-6) << what << ": the highest value";
  EXPECT_NEAR((lo - r.dMin) * h / (r.dMax - r.dMin), bottom, 1e-6) << what << ": the lowest value";
}

}  // namespace

TEST(ChartRange, FollowsTheNewestBarUntilScrolledAway) {
  CStockGraph g;
  g.m_rcMain = kMain;
  TestIndicator k;
  auto& bars = k.AddBars(FlatBars(100, 4000));
  g.m_instr.arryIndicator.push_back(&k.info);

  g.CalVisibleBars();
  EXPECT_EQ(g.m_nLastIndex, 99);
  EXPECT_EQ(g.m_nFirstIndex, 99 - kSlots + 1);
  EXPECT_EQ(g.m_nEdgeIndex, 30 / 11 + 99);
  EXPECT_EQ(g.m_nBarCount, 100);
  EXPECT_EQ(g.m_dFirstBarTime, kT0);
  EXPECT_EQ(g.m_dLastBarTime, kT0 + 99 * 60);

  bars.push_back(Bar(kT0 + 100 * 60, 1, 1, 1, 1));
  g.CalVisibleBars();
  EXPECT_EQ(g.m_nLastIndex, 100) << "a new bar scrolls into view";

  g.m_nLastIndex = 80;  // scrolled left, as panning does
  g.m_bFollowLast = false;
  bars.push_back(Bar(kT0 + 101 * 60, 1, 1, 1, 1));
  g.CalVisibleBars();
  EXPECT_EQ(g.m_nLastIndex, 80);
  EXPECT_EQ(g.m_nFirstIndex, 80 - kSlots + 1);
  EXPECT_FALSE(g.m_bFollowLast);

  g.m_nLastIndex = 101;  // the newest bar is in view again
  g.CalVisibleBars();
  EXPECT_TRUE(g.m_bFollowLast);
  bars.push_back(Bar(kT0 + 102 * 60, 1, 1, 1, 1));
  g.CalVisibleBars();
  EXPECT_EQ(g.m_nLastIndex, 102);
}

TEST(ChartRange, HistoryInsertedInFrontKeepsTheSameBarsOnlyBeyondThirty) {
  const struct {
    int inserted;
    int shift;
  } cases[] = {{500, 500}, {31, 31}, {30, 0}, {20, 0}};
  for (const auto& c : cases) {
    CStockGraph g;
    g.m_rcMain = kMain;
    TestIndicator k;
    auto& bars = k.AddBars(FlatBars(1000, 4000));
    g.m_instr.arryIndicator.push_back(&k.info);
    g.CalVisibleBars();
    g.m_nLastIndex = 600;
    g.m_bFollowLast = false;
    bars.insert(bars.begin(), static_cast<std::size_t>(c.inserted), Bar(kT0 - 60, 1, 1, 1, 1));
    g.CalVisibleBars();
    EXPECT_EQ(g.m_nLastIndex, 600 + c.shift) << c.inserted << " bars inserted";
    EXPECT_EQ(g.m_nBarCount, 1000 + c.inserted);
  }
}

TEST(ChartRange, LastIndexClamps) {
  const struct {
    const char* what;
    int bars;
    int last;  // -1: a new chart
    int expected;
  } cases[] = {
      {"one bar: one slot right of it", 1, -1, 1},
      {"scrolled right past the end: one bar left at the left edge", 100, 1000, kSlots + 100 - 2},
      {"right end itself", 100, kSlots + 100 - 2, kSlots + 100 - 2},
      {"scrolled left past the oldest bar", 100, 0, 1},
      {"no bars", 0, -1, -1},
  };
  for (const auto& c : cases) {
    CStockGraph g;
    g.m_rcMain = kMain;
    TestIndicator k;
    k.AddBars(FlatBars(c.bars, 4000));
    g.m_instr.arryIndicator.push_back(&k.info);
    g.m_nLastIndex = c.last;
    g.m_bFollowLast = c.last == -1;
    g.CalVisibleBars();
    EXPECT_EQ(g.m_nLastIndex, c.expected) << c.what;
    EXPECT_EQ(g.m_nFirstIndex, c.expected - kSlots + 1) << c.what;
    if (c.bars == 0) {
      EXPECT_EQ(g.m_dFirstBarTime, 0.0);
      EXPECT_EQ(g.m_dLastBarTime, 99999999999.0);
    }
  }
}

TEST(ChartRange, FlatSeriesIsOneStepHighUnderTheLegendRow) {
  for (const bool closeLine : {false, true}) {
    CStockGraph g;
    g.m_rcMain = kMain;  // 200 pixels high
    g.m_instr.unitChange = 1;
    TestIndicator k;
    k.AddBars(FlatBars(100, 4000));
    g.m_instr.arryIndicator.push_back(&k.info);
    g.CalVisibleBars();
    g.CalMinMaxPrice(closeLine);
    ASSERT_EQ(g.m_arryKbar.size(), 1u);
    // 4001 / 3999, placed under the legend row and 20 pixels above the bottom.
    ExpectPlaced(g.m_arryKbar[0], 4001, 3999, 200, kBarsTop, kBarsBottom, closeLine ? "close line" : "bars");
  }
}

TEST(ChartRange, BarsKeepTheLegendRowAndTheirHighsMarkClearAboveThem) {
  // The room above the highest bar is the title-line height (the legend
  // row) and 16 for the high's price mark; upside down it goes above the
  // lowest bar. A window too small for both rooms keeps half its height.
  struct Case {
    const char* what;
    int height;
    int titleHeight;
    bool upsideDown;
    double highRoom, lowRoom;  // pixels between the highest (lowest) value and its edge of the window
  };
  const Case cases[] = {
      {"upright", 200, 18, false, 18 + 16, 20},
      {"a larger chart font", 200, 22, false, 22 + 16, 20},
      {"upside down: the lowest at the top", 200, 18, true, 20, 18 + 16},
      {"a window 80 high", 80, 18, false, 34 * 40.0 / 54, 20 * 40.0 / 54},
  };
  for (const Case& c : cases) {
    CStockGraph g;
    g.m_rcMain = {0, 0, 580, c.height};
    g.m_nTitleHeight = c.titleHeight;
    g.m_bInvertY = c.upsideDown;
    g.m_instr.unitChange = 1;
    TestIndicator k;
    auto& bars = k.AddBars(FlatBars(100, 4000));
    bars[90].high = 4030;
    bars[80].low = 3980;
    g.m_instr.arryIndicator.push_back(&k.info);
    g.CalVisibleBars();
    g.CalMinMaxPrice(false);
    ExpectPlaced(g.m_arryKbar[0], 4030, 3980, c.height, c.highRoom, c.lowRoom, c.what);
  }
}

TEST(ChartRange, WindowsTakeTheirIndicatorsVisibleValuesOnly) {
  CStockGraph g;
  g.m_rcMain = kMain;
  g.m_arrSubRect = {{0, 200, 580, 300}, {0, 300, 580, 350}};
  g.m_instr.unitChange = 1;
  TestIndicator k;
  auto& bars = k.AddBars(FlatBars(100, 4000));
  bars[70].high = 4006;  // visible: bars 50..99
  bars[71].low = 3997;
  bars[10].high = 9000;  // not visible
  std::vector<CurveType> line(100, CurveType(0, 4000, 0));
  line[60].m_value = 4010;
  line[65].m_value = 3990;
  line[20].m_value = 100;  // not visible
  line[80].m_value = std::nan("");
  line[81].m_value = std::numeric_limits<double>::infinity();
  line[82].m_value = -std::numeric_limits<double>::infinity();
  line[83].m_value = DBL_MAX;  // a formula's invalid value
  line[84].m_value = -DBL_MAX;
  k.AddCurve(line);
  TestIndicator volume(1);
  std::vector<CurveType> v(100, CurveType(0, 20, 0));
  v[99].m_value = 30;
  v[50].m_value = 10;
  volume.AddCurve(v);
  g.m_instr.arryIndicator = {&k.info, &volume.info};
  g.CalVisibleBars();
  g.CalMinMaxPrice(false);

  ASSERT_EQ(g.m_arryKbar.size(), 3u) << "one range per window";
  ExpectPlaced(g.m_arryKbar[0], 4010, 3990, 200, kBarsTop, kBarsBottom, "main window");
  ExpectRange(g.m_arryKbar[1], Widened(30, 10, 1, 100), "sub-window 1");
  ExpectRange(g.m_arryKbar[2], Widened(-99999999, 99999999, 1, 50), "sub-window 2 without data");
  EXPECT_LT(g.m_arryKbar[2].dMax, g.m_arryKbar[2].dMin);
  EXPECT_EQ(g.m_pKbarData, &bars);
}

TEST(ChartRange, DrawnCandlesAndSticksWidenTheRange) {
  CStockGraph g;
  g.m_rcMain = kMain;
  g.m_instr.unitChange = 1;
  TestIndicator k;
  const auto& bars = k.AddBars(FlatBars(100, 4000));  // visible: bars 50..99
  TestIndicator strategy;
  std::vector<DrawingRecord> candles(100);
  for (int i = 0; i < 100; ++i) candles[i] = {bars[i].tradeTime, 0, 4000, 4000, 4000, 4000, false, 1, 0, ""};
  candles[60].price1 = 4050;
  candles[70].price2 = 3960;
  candles[20].price1 = 9000;  // not visible
  const auto stick = [&](double time, double p1, double p2) {
    return DrawingRecord{time, 255, p1, p2, 0, 0, false, 1, 0, ""};
  };
  // Few sticks, matched to the visible bars by their time.
  std::vector<DrawingRecord> sticks = {
      stick(bars[10].tradeTime, 9999, 1),          // not visible
      stick(bars[75].tradeTime, 4070, 4000),
      stick(bars[80].tradeTime + 30, 8000, 8000),  // between two bars: never drawn
      stick(bars[90].tradeTime, 4000, 3940),
  };
  strategy.AddDrawings(candles, sticks);
  g.m_instr.arryIndicator = {&k.info, &strategy.info};
  g.CalVisibleBars();

  g.CalMinMaxPrice(false);
  ExpectPlaced(g.m_arryKbar[0], 4070, 3940, 200, kBarsTop, kBarsBottom, "candles and sticks");
  g.CalMinMaxPrice(true);
  ExpectPlaced(g.m_arryKbar[0], 4001, 3999, 200, kBarsTop, kBarsBottom, "the close line draws no records");
}

TEST(ChartRange, PlainCurveChartShiftsOnEveryNewPoint) {
  CStockGraph g;
  g.m_rcMain = kMain;
  g.m_instr.unitChange = 1;
  TestIndicator curve;
  std::vector<CurveType> points;
  for (int i = 0; i < 100; ++i) points.emplace_back(kT0 + 60.0 * i, 100 + i, 0);
  auto& pts = curve.AddCurve(points, DRAW_NO);
  curve.AddCurve(std::vector<CurveType>(100, CurveType(0, 1e6, 0)), DRAW_NO);  // only the first target counts
  g.m_instr.arryIndicator.push_back(&curve.info);
  g.CalVisibleCurve();
  EXPECT_EQ(g.m_nLastIndex, 99);

  g.m_nLastIndex = 50;
  g.m_bFollowLast = false;
  g.CalVisibleCurve();
  EXPECT_EQ(g.m_nLastIndex, 50);
  pts.emplace_back(kT0 + 6000, 1, 0);
  g.CalVisibleCurve();
  EXPECT_EQ(g.m_nLastIndex, 51) << "one more point shifts the view";
  EXPECT_EQ(g.m_nFirstIndex, 51 - kSlots + 1);

  g.CalCurveMinMax();
  // Visible points 2..51 hold 102..151.
  ExpectRange(g.m_arryKbar[0], Widened(151, 102, 1, 200), "plain curves");
  g.m_arrSubRect = {{0, 200, 580, 260}};
  g.CalCurveMinMax();
  ExpectRange(g.m_arryKbar[1], Widened(-999999, 999999, 1, 60), "a window without data");
}

TEST(ChartRange, MinuteAxisStepsFromTheReferencePrice) {
  const struct {
    double tick;
    double unitChange;
    double high;
    double low;
    double step;
  } cases[] = {
      {1, 0.2, 4012, 3995, 3},       // 5 x 3 >= 12
      {1, 0.2, 4015, 4000, 3},       // exactly five steps
      {1, 0.2, 4005, 3990, 2},       // the low reaches further
      {0, 0.5, 4012, 4000, 2.5},     // no tick: the minimum price change
      {-1, 0, 4012, 4000, 3},        // neither: 1
      {0.0001, 1, 4012, 4000, 2.4},  // a tiny tick ends at once
      {1, 0.2, 4000.5, 4000, 1},     // at least one tick
  };
  for (const auto& c : cases) {
    CStockGraph g;
    g.m_rcMain = kMain;
    g.m_arrSubRect = {{0, 200, 580, 300}};
    g.m_instr.dRefPrice = 4000;
    g.m_instr.detail.dMinChange = c.tick;
    g.m_instr.unitChange = c.unitChange;
    TestIndicator price;
    price.AddBars({Bar(kT0, 4000, c.high, 4000, 4000), Bar(kT0 + 60, 4000, 4000, c.low, 4000)});
    TestIndicator volume(1);
    volume.AddCurve({CurveType(kT0, 50, 0), CurveType(kT0 + 60, 10, 0)});
    g.m_instr.arryIndicatorMinute = {&price.info, &volume.info};
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = 1;
    g.CalMinuteMinMax();
    ASSERT_EQ(g.m_arryKbar.size(), 2u);
    EXPECT_NEAR(g.m_arryKbar[0].dMax, 4000 + 5 * c.step, 1e-9) << c.tick << " " << c.high;
    EXPECT_NEAR(g.m_arryKbar[0].dMin, 4000 - 5 * c.step, 1e-9) << c.tick << " " << c.high;
    EXPECT_EQ(g.m_arryKbar[1].dMax, 50) << "sub-windows keep their raw range";
    EXPECT_EQ(g.m_arryKbar[1].dMin, 10);

    g.m_nLastIndex = -1;  // no bar shown: one step
    g.CalMinuteMinMax();
    const double tick = c.tick > 0 ? c.tick : (c.unitChange > 0 ? c.unitChange : 1);
    EXPECT_NEAR(g.m_arryKbar[0].dMax, 4000 + 5 * tick, 1e-9);
    EXPECT_EQ(g.m_arryKbar[1].dMax, -999999);
  }
}

namespace {

// Three trading days of one-minute bars (each bar at its minute's start):
// night 21:00-23:00 of the evening before, 09:00-11:30 and 13:30-15:00.
struct ThreeDays {
  ThreeDays() {
    for (int d = 0; d < 3; ++d) {
      const double day = LocalTime(2023, 11, 14 + d, 0, 0);
      const std::pair<double, double> hours[] = {{-3, -1}, {9, 11.5}, {13.5, 15}};
      for (const auto& [from, to] : hours) {
        segments.push_back({static_cast<std::int64_t>(day + from * 3600), static_cast<std::int64_t>(day + to * 3600)});
      }
    }
    for (const auto& s : segments) {
      for (auto t = s.start; t < s.end; t += 60) bars.push_back(Bar(static_cast<double>(t), 3000 + bars.size(), 0, 0, 0));
    }
  }
  int FirstBarAtOrAfter(std::int64_t t) const {
    for (std::size_t i = 0; i < bars.size(); ++i) {
      if (bars[i].tradeTime >= static_cast<double>(t)) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<MinuteSegment> segments;
  std::vector<TickValue> bars;
};

}  // namespace

TEST(ChartRange, MinuteChartShowsTheLastDaysOfItsSegments) {
  const struct {
    int days;
    bool nightWithoutTrades;  // the last day's night session has no bars
  } cases[] = {{1, false}, {2, false}, {3, false}, {1, true}};
  for (const auto& c : cases) {
    ThreeDays data;
    const std::int64_t firstShown = data.segments[9 - 3 * c.days].start;
    if (c.nightWithoutTrades) {
      std::erase_if(data.bars, [&](const TickValue& b) {
        return b.tradeTime >= static_cast<double>(firstShown) && b.tradeTime < static_cast<double>(data.segments[6].end);
      });
    }
    const int expectedFirst = data.FirstBarAtOrAfter(firstShown);
    CStockGraph g;
    TestIndicator price;
    price.AddBars(data.bars);
    g.m_instr.arryIndicatorMinute.push_back(&price.info);
    g.m_arryMinuteSeg = data.segments;
    g.m_nMinuteDayCount = 3;
    g.m_nMinuteDays = c.days;
    g.CalMinuteData();
    EXPECT_EQ(g.m_nFirstIndex, expectedFirst) << c.days << " days";
    EXPECT_EQ(g.m_nLastIndex, static_cast<int>(data.bars.size()) - 1);
    EXPECT_EQ(g.m_instr.dRefPrice, data.bars[expectedFirst].open) << "reference: the first shown bar's open";
    EXPECT_EQ(g.m_dFirstBarTime, data.bars.front().tradeTime);
    EXPECT_EQ(g.m_dLastBarTime, data.bars.back().tradeTime);

    g.m_instr.dRefPrice = 4100;  // set by the host: kept
    g.CalMinuteData();
    EXPECT_EQ(g.m_instr.dRefPrice, 4100);
  }

  // Without segments only the bar times are set.
  ThreeDays data;
  CStockGraph g;
  TestIndicator price;
  price.AddBars(data.bars);
  g.m_instr.arryIndicatorMinute.push_back(&price.info);
  g.m_nMinuteDayCount = 3;
  g.CalMinuteData();
  EXPECT_EQ(g.m_nFirstIndex, 0);
  EXPECT_EQ(g.m_nLastIndex, -1);
  EXPECT_EQ(g.m_instr.dRefPrice, 0);
  EXPECT_EQ(g.m_dLastBarTime, data.bars.back().tradeTime);
}

TEST(ChartRange, MinuteChartOnItsTradingDayStartsAtTheNextSegmentWhenTheFirstHasNoBarBefore) {
  // One day whose night session has not traded: no bar lies at or before 21:00.
  ThreeDays data;
  std::vector<MinuteSegment> day(data.segments.begin() + 6, data.segments.end());
  std::vector<TickValue> bars;
  for (const auto& b : data.bars) {
    if (b.tradeTime >= static_cast<double>(day[1].start)) bars.push_back(b);
  }
  const double now = LocalTime(2023, 11, 16, 10, 0);
  for (const bool today : {true, false}) {
    ChartSetup setup;
    setup.clock = [now] { return static_cast<std::time_t>(now); };
    CStockGraph g(std::move(setup));
    g.m_strTradingDay = today ? "20231116" : "20231115";
    TestIndicator price;
    price.AddBars(bars);
    g.m_instr.arryIndicatorMinute.push_back(&price.info);
    g.m_arryMinuteSeg = day;
    g.m_nMinuteDayCount = 1;
    g.CalMinuteData();
    EXPECT_EQ(g.m_nLastIndex, today ? static_cast<int>(bars.size()) - 1 : -1) << today;
    EXPECT_EQ(g.m_nFirstIndex, 0) << today;
  }
}

namespace {

// Ten bars' volumes in sub-window 1, (0, 200)-(580, 400): 200 pixels high.
struct VolumeScene {
  VolumeScene() {
    g.m_rcMain = {0, 0, 580, 200};
    g.m_arrSubRect = {{0, 200, 580, 400}};
    g.m_instr.unitChange = 1;
    g.m_dBarSpace = 10;
    g.m_nRightBlank = 30;
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = 9;
  }
  static std::vector<CurveType> Points(const std::vector<double>& values) {
    std::vector<CurveType> points;
    for (const double v : values) points.emplace_back(0, v, -1);
    return points;
  }
  CStockGraph g;
};

const std::vector<double> kVolumes = {150, 400, 0, 250, 300, 200, 350, 180, 220, 260};

}  // namespace

// A volume window's highest value ends where the legend row (18 pixels of
// the 200) begins: it is 182/200 of the range.
constexpr double kVolumeShare = (200.0 - 18) / 200;

TEST(ChartRange, VolumeWindowsStartAtZeroUnderTheLegendRow) {
  struct Case {
    const char* name;
    bool average;        // a solid line of volume averages (up to 420) beside the columns
    bool columns;        // the volumes as volume columns, else as a solid line
    ChartValueRange want;
  };
  const Case cases[] = {
      {"成交量柱", false, true, {400 / kVolumeShare, 0}},   // only volume columns
      {"Vol 成交量", true, true, {420 / kVolumeShare, 0}},  // the volume indicator, its averages included
      {"成交量线", false, false, Widened(400, 0, 1, 200)}, // a plain line: margins as any window
      {"柱和线", true, true, Widened(420, 0, 1, 200)},     // columns beside another line: margins
  };
  for (const Case& c : cases) {
    VolumeScene s;
    TestIndicator vol(1);
    std::snprintf(vol.info.name, sizeof vol.info.name, "%s", c.name);
    vol.AddCurveTarget(VolumeScene::Points(kVolumes)).lstyle = c.columns ? LINE_TYPE_COARSE_COLUMN1 : LINE_TYPE_SOLID;
    if (c.average) {
      std::vector<double> averages(10, 300);
      averages[4] = 420;
      vol.AddCurveTarget(VolumeScene::Points(averages)).lstyle = LINE_TYPE_SOLID;
    }
    s.g.m_instr.arryIndicator = {&vol.info};
    s.g.CalMinMaxPrice(false);
    ASSERT_EQ(s.g.m_arryKbar.size(), 2u);
    ExpectRange(s.g.m_arryKbar[1], c.want, c.name);
  }
}

TEST(ChartRange, AVolumeColumnIsItsShareOfTheHighestAndNoVolumeDrawsNone) {
  VolumeScene s;
  TestIndicator vol(1);
  vol.AddCurveTarget(VolumeScene::Points(kVolumes)).lstyle = LINE_TYPE_COARSE_COLUMN1;
  s.g.m_instr.arryIndicator = {&vol.info};
  s.g.CalMinMaxPrice(false);
  gdi::RecordingCanvas dc;
  s.g.DrawKlineIndicators(dc, false, false);
  std::vector<gdi::RECT> columns;
  for (const auto& p : dc.Of(gdi::Op::FillRect)) columns.push_back(p.rect);
  // Bar i's slot ends at 580 - 30 - (9 - i) x 10; a column spans 0.1 to 0.9
  // of the slot; the highest (400) is 182 pixels high, under the legend row.
  std::vector<gdi::RECT> want;
  for (int i = 0; i < 10; ++i) {
    if (kVolumes[i] == 0) continue;  // no volume: no column at all
    const int edge = 550 - (9 - i) * 10;
    const int top = static_cast<int>(400 - kVolumes[i] / 400 * 182 + 1e-9);  // 150 -> 68.25 high
    want.push_back({edge - 9, top, edge - 1, 400});
  }
  EXPECT_EQ(columns, want);
  EXPECT_EQ(columns.front(), (gdi::RECT{451, 331, 459, 400}));
  EXPECT_EQ(columns[1].top, 200 + 18) << "the highest column ends under the legend row";
}
