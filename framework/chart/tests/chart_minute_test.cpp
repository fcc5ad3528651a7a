// The minute chart's time grid, value axis and indicators, read from a
// recording canvas (13-pixel font: 6 pixels a Latin character). Positions
// are worked out here from the session times: the plot area is 600 pixels
// wide, so a pixel is the shown trading seconds / 600.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"
#include "foundation/timeutil.h"

using namespace charttest;
using Canvas = charttest::PaintCanvas;

namespace {

constexpr gdi::COLORREF kGridRed = 0x000084;
constexpr gdi::COLORREF kShade = 0x282828;
constexpr gdi::COLORREF kTickColour = gdi::RGB(200, 100, 50);
constexpr gdi::COLORREF kYellow = 0x00FFFF;
constexpr gdi::COLORREF kWhite = 0xFFFFFF;

double Local(int day, int hour, int minute) { return static_cast<double>(Time_MakeLocal(2024, 3, day, hour, minute)); }

MinuteSegment Seg(double from, double to) {
  return MinuteSegment{static_cast<std::int64_t>(from), static_cast<std::int64_t>(to)};
}

// The trading day `day` of March 2024: the night session of the evening
// before, the morning and the afternoon (6 hours).
std::vector<MinuteSegment> TradingDay(int day) {
  return {Seg(Local(day - 1, 21, 0), Local(day - 1, 23, 0)), Seg(Local(day, 9, 0), Local(day, 11, 30)),
          Seg(Local(day, 13, 30), Local(day, 15, 0))};
}

// Plot area (50, 20)-(650, 320); main window (50, 20)-(650, 220) showing
// 90..110 around the reference price 100; optional sub-window 1
// (50, 230)-(650, 320) showing 0..10.
struct MinuteScene {
  explicit MinuteScene(ChartVariant variant = ChartVariant::Terminal) : g(Setup(variant)) {
    UseTestColours();
    Graph_Style().m_tick = kTickColour;
    g.m_rcGraph = gdi::RECT{50, 20, 650, 320};
    g.m_rcMain = gdi::RECT{50, 20, 650, 220};
    g.m_arryKbar = {ChartValueRange{110, 90}};
    g.m_instr.nDot = 1;
    g.m_instr.dRefPrice = 100;
  }
  static ChartSetup Setup(ChartVariant variant) {
    ChartSetup s;
    s.variant = variant;
    return s;
  }
  void Show(std::vector<MinuteSegment> segments, int daysLoaded, int daysShown) {
    g.m_arryMinuteSeg = std::move(segments);
    g.m_nMinuteDayCount = daysLoaded;
    g.m_nMinuteDays = daysShown;
    g.m_dMinuteSpan = g.CalMinuteSpan();
  }
  void WithSubWindow() {
    g.m_arrSubRect = {gdi::RECT{50, 230, 650, 320}};
    g.m_arryKbar.push_back(ChartValueRange{10, 0});
  }
  // A day's first minute bar in the main window: the value axis has prices to show.
  void WithBars() {
    day.AddBars(FlatBars(1, 100));
    g.m_instr.arryIndicatorMinute = {&day.info};
  }
  StyleGuard style;
  CStockGraph g;
  TestIndicator day;
};

std::vector<gdi::Primitive> LinesOf(const gdi::RecordingCanvas& dc, int penStyle, int width = 1) {
  std::vector<gdi::Primitive> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
    if (p.pen.style == penStyle && p.pen.width == width) out.push_back(p);
  }
  return out;
}

std::vector<int> VerticalXs(const std::vector<gdi::Primitive>& lines) {
  std::vector<int> xs;
  for (const gdi::Primitive& p : lines) {
    EXPECT_EQ(p.points[0].x, p.points[1].x);
    EXPECT_EQ(p.points[0].y, 20);
    EXPECT_EQ(p.points[1].y, 320);
    EXPECT_EQ(p.pen.color, kGridRed);
    xs.push_back(p.points[0].x);
  }
  return xs;
}

}  // namespace

// --- time grid ---

TEST(MinuteChart, OneDayHasHourLinesWithLabelsAndSessionEndLines) {
  // 09:00-11:30 and 13:30-15:00: four hours, 24 seconds a pixel.
  MinuteScene s;
  s.Show({Seg(Local(5, 9, 0), Local(5, 11, 30)), Seg(Local(5, 13, 30), Local(5, 15, 0))}, 1, 1);
  Canvas dc;
  s.g.DrawMinuteTimeGrid(dc);
  // 09:00 (on the hour), 10:00, 11:00; 13:30 rounds up to 14:00; 15:00 is the end.
  EXPECT_EQ(VerticalXs(LinesOf(dc, gdi::PS_DOT)), (std::vector<int>{50, 200, 350, 500}));
  EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{{"09:00", 35, 320, kUp},
                                                 {"10:00", 185, 320, kUp},
                                                 {"11:00", 335, 320, kUp},
                                                 {"14:00", 485, 320, kUp}}));
  // The end of every session but the last: 11:30 at 9000 s.
  EXPECT_EQ(VerticalXs(LinesOf(dc, gdi::PS_SOLID)), (std::vector<int>{425}));
  EXPECT_TRUE(dc.Of(gdi::Op::FillRect).empty());
}

TEST(MinuteChart, FourDaysShadeTheEarlierDaysAndMarkOnlyTheSessionOpenings) {
  // Four trading days of six hours: 144 seconds a pixel, a day 150 pixels.
  MinuteScene s;
  std::vector<MinuteSegment> segments;
  for (const int day : {5, 6, 7, 8}) {
    const auto d = TradingDay(day);
    segments.insert(segments.end(), d.begin(), d.end());
  }
  s.Show(segments, 4, 4);
  Canvas dc;
  s.g.DrawMinuteTimeGrid(dc);
  EXPECT_TRUE(LinesOf(dc, gdi::PS_DOT).empty());
  EXPECT_TRUE(dc.Texts().empty());
  const auto fills = dc.Of(gdi::Op::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (gdi::RECT{50, 20, 500, 320}));
  EXPECT_EQ(fills[0].color, kShade);
  // 21:00 and 09:00 of each day (the 13:30 starts and the last session are left out).
  EXPECT_EQ(VerticalXs(LinesOf(dc, gdi::PS_SOLID)), (std::vector<int>{50, 100, 200, 250, 350, 400, 500, 550}));
}

TEST(MinuteChart, HourLinesAndShadingFollowTheDaysShown) {
  struct Case {
    int shown;
    bool hourLines;
    int shadeRight;  // 0: no shading
  };
  // Three days loaded; two shown: 12 hours, 72 seconds a pixel.
  const Case cases[] = {{1, true, 0}, {2, true, 350}, {3, false, 450}};
  for (const Case& c : cases) {
    MinuteScene s;
    std::vector<MinuteSegment> segments;
    for (const int day : {5, 6, 7}) {
      const auto d = TradingDay(day);
      segments.insert(segments.end(), d.begin(), d.end());
    }
    s.Show(segments, 3, c.shown);
    Canvas dc;
    s.g.DrawMinuteTimeGrid(dc);
    EXPECT_EQ(!LinesOf(dc, gdi::PS_DOT).empty(), c.hourLines) << c.shown;
    const auto fills = dc.Of(gdi::Op::FillRect);
    if (c.shadeRight == 0) {
      EXPECT_TRUE(fills.empty()) << c.shown;
    } else {
      ASSERT_EQ(fills.size(), 1u) << c.shown;
      EXPECT_EQ(fills[0].rect.right, c.shadeRight) << c.shown;
    }
  }
}

// --- value axis ---

TEST(MinuteChart, ValueAxisAroundTheReferencePriceWithPercentages) {
  MinuteScene s;
  s.WithSubWindow();
  s.WithBars();
  Canvas dc;
  s.g.DrawMinuteValueAxis(dc);
  // Nine lines a tenth of the height apart; three across the sub-window; then the thick middle line.
  std::vector<int> ys;
  for (const auto& p : LinesOf(dc, gdi::PS_SOLID)) {
    EXPECT_EQ(p.pen.color, kGridRed);
    ys.push_back(p.points[0].y);
  }
  EXPECT_EQ(ys, (std::vector<int>{200, 180, 160, 140, 120, 100, 80, 60, 40, 298, 275, 253}));
  const auto thick = LinesOf(dc, gdi::PS_SOLID, 2);
  ASSERT_EQ(thick.size(), 1u);
  EXPECT_EQ(thick[0].points, (std::vector<gdi::POINT>{{50, 120}, {650, 120}}));
  // A step of 2 (a fifth of 110 - 100): prices ending at the window's left
  // edge, the change in per cent at its right edge.
  EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{
                             {"102.0", 20, 94, kUp},   {"2.00%", 650, 94, kUp},     {"104.0", 20, 74, kUp},
                             {"4.00%", 650, 74, kUp},  {"106.0", 20, 54, kUp},      {"6.00%", 650, 54, kUp},
                             {"108.0", 20, 34, kUp},   {"8.00%", 650, 34, kUp},     {"100.0", 20, 114, kText2},
                             {"0.00%", 650, 114, kText2}, {"98.0", 26, 134, kDown}, {"-2.00%", 650, 134, kDown},
                             {"96.0", 26, 154, kDown}, {"-4.00%", 650, 154, kDown}, {"94.0", 26, 174, kDown},
                             {"-6.00%", 650, 174, kDown}, {"92.0", 26, 194, kDown}, {"-8.00%", 650, 194, kDown},
                             {"2.5", 32, 292, kText3}, {"5.0", 32, 269, kText3},    {"7.5", 32, 247, kText3}}));
}

TEST(MinuteChart, WithoutSubWindowOrReferencePrice) {
  // No sub-window: no sub-window labels and no thick line.
  MinuteScene s;
  s.WithBars();
  Canvas dc;
  s.g.DrawMinuteValueAxis(dc);
  EXPECT_TRUE(LinesOf(dc, gdi::PS_SOLID, 2).empty());
  EXPECT_EQ(LinesOf(dc, gdi::PS_SOLID).size(), 9u);
  EXPECT_EQ(dc.Texts().size(), 18u);

  // Upside down the step changes sign: the upper labels fall.
  MinuteScene inverted;
  inverted.WithBars();
  inverted.g.m_bInvertY = true;
  Canvas down;
  inverted.g.DrawMinuteValueAxis(down);
  EXPECT_EQ(down.Texts()[0], "98.0");
  EXPECT_EQ(down.Texts()[1], "-2.00%");

  // A reference price of 0 has no percentages (never a division by zero).
  MinuteScene zero;
  zero.WithBars();
  zero.g.m_instr.dRefPrice = 0;
  zero.g.m_arryKbar = {ChartValueRange{5, -5}};
  Canvas none;
  zero.g.DrawMinuteValueAxis(none);
  const auto texts = none.Texts();
  ASSERT_EQ(texts.size(), 18u);
  for (std::size_t i = 1; i < texts.size(); i += 2) EXPECT_EQ(texts[i], "--") << i;
  EXPECT_EQ(texts[0], "1.0");
}

TEST(MinuteChart, WithoutBarsTheGridHasNoValueLabels) {
  // No price to centre on (the reference price a placeholder of -1): the
  // lines of both windows, no price, no percentage and no sub-window value.
  const struct {
    const char* what;
    bool indicator;  // the price indicator is there, its bar series empty
  } cases[] = {{"no minute indicator", false}, {"an empty bar series", true}};
  for (const auto& c : cases) {
    MinuteScene s;
    s.WithSubWindow();
    s.g.m_instr.dRefPrice = -1;
    s.g.m_arryKbar[0] = ChartValueRange{4, -6};
    if (c.indicator) {
      s.day.AddBars({});
      s.g.m_instr.arryIndicatorMinute = {&s.day.info};
    }
    Canvas dc;
    s.g.DrawMinuteValueAxis(dc);
    EXPECT_TRUE(dc.Texts().empty()) << c.what;
    EXPECT_EQ(LinesOf(dc, gdi::PS_SOLID).size(), 12u) << c.what;
    EXPECT_EQ(LinesOf(dc, gdi::PS_SOLID, 2).size(), 1u) << c.what;
  }
}

// --- indicators ---

namespace {

void SetName(TestIndicator& ind, const char* name) {
  std::snprintf(ind.info.name, sizeof ind.info.name, "%s", name);
  std::snprintf(ind.info.chName, sizeof ind.info.chName, "%s", name);
}

// Bars and points at the given times (all at 100, the first bar opening at 95).
struct MinuteLines : MinuteScene {
  explicit MinuteLines(ChartVariant variant = ChartVariant::Terminal) : MinuteScene(variant) {
    std::vector<MinuteSegment> segments;
    for (const int day : {5, 6}) {
      const auto d = TradingDay(day);
      segments.insert(segments.end(), d.begin(), d.end());
    }
    Show(segments, 2, 2);
    std::vector<TickValue> bars;
    std::vector<CurveType> average;
    for (const double t : {Local(5, 14, 58), Local(5, 14, 59), Local(5, 21, 0), Local(5, 21, 1)}) {
      bars.push_back(Bar(t, 100, 101, 99, 100));
      average.emplace_back(t, 100, -1);
    }
    bars[0].open = 95;
    SetName(price, "K线");
    price.AddBars(bars);
    SetName(avg, "SP 日内均价线");
    avg.AddCurveTarget(average).lcolor = static_cast<long>(gdi::RGB(1, 200, 3));
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = 3;
    g.m_instr.arryIndicatorMinute = {&price.info, &avg.info};
  }
  TestIndicator price, avg;
};

bool HasPenColour(const gdi::RecordingCanvas& dc, gdi::COLORREF colour) {
  for (const gdi::Primitive& p : dc.primitives()) {
    if ((p.op == gdi::Op::Polyline || p.op == gdi::Op::Line) && p.pen.color == colour) return true;
  }
  return false;
}

}  // namespace

TEST(MinuteChart, PriceIndicatorsReplaceThePriceLineAndColourTheAverageLine) {
  struct Case {
    ChartVariant variant;
    bool colourChanging, traditional;
    gdi::COLORREF average;
    bool priceLine;
  };
  const gdi::COLORREF own = gdi::RGB(1, 200, 3);
  const Case cases[] = {
      {ChartVariant::Terminal, true, true, kYellow, false},
      {ChartVariant::Terminal, true, false, kWhite, false},
      {ChartVariant::Terminal, false, true, kYellow, false},
      {ChartVariant::Terminal, false, false, kYellow, true},
      // The replay program knows neither: the average keeps its colour, the price line stays.
      {ChartVariant::Replay, true, true, own, true},
  };
  for (const Case& c : cases) {
    MinuteLines s(c.variant);
    TestIndicator colourful, plain;
    SetName(colourful, "变色分时 价格");
    SetName(plain, "传统分时");
    if (c.colourChanging) s.g.m_instr.arryIndicatorMinute.push_back(&colourful.info);
    if (c.traditional) s.g.m_instr.arryIndicatorMinute.push_back(&plain.info);
    Canvas dc;
    s.g.DrawMinuteIndicators(dc);
    const std::string what = std::to_string(c.colourChanging) + std::to_string(c.traditional);
    EXPECT_TRUE(HasPenColour(dc, c.average)) << what;
    EXPECT_EQ(HasPenColour(dc, kTickColour), c.priceLine) << what;
    // The host's record keeps its own colour.
    EXPECT_EQ(s.avg.info.arryTarget[0].lcolor, static_cast<long>(own)) << what;
  }
}

TEST(MinuteChart, TheLineIsNotJoinedFrom1459ToTheNext0900ButTo2100) {
  const std::vector<std::pair<int, int>> joined = {{21, 0}, {9, 0}};
  for (const auto& [h, m] : joined) {
    MinuteLines s;
    // The third and fourth bars move to the next morning (or stay in the evening).
    auto& bars = *s.price.bars[0];
    bars[2].tradeTime = h == 9 ? Local(6, 9, 0) : Local(5, 21, 0);
    bars[3].tradeTime = bars[2].tradeTime + 60;
    Canvas dc;
    const ChartPaintWindow win{s.g.m_rcMain, s.g.m_arryKbar[0], false};
    s.g.DrawMinutePriceLine(dc, win, bars);
    const auto runs = dc.Of(gdi::Op::Polyline);
    std::vector<std::size_t> sizes;
    for (const auto& r : runs) sizes.push_back(r.points.size());
    // One run from the first open over every close; or two, the new day apart.
    if (h == 9) {
      EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 2}));
    } else {
      EXPECT_EQ(sizes, (std::vector<std::size_t>{5}));
    }
    // The line starts at the first bar's open (95: y 170), below its close (y 120).
    EXPECT_EQ(runs[0].points[0].y, 170);
    EXPECT_EQ(runs[0].points[0].x, runs[0].points[1].x);
    EXPECT_EQ(runs[0].points[1].y, 120);
  }
}

TEST(MinuteChart, DotWidthsByDaysShownAndTheDotLine) {
  const std::vector<std::pair<int, int>> widths = {{1, 5}, {2, 4}, {3, 3}, {4, 2}, {7, 2}};
  for (const auto& [days, width] : widths) {
    MinuteLines s;
    s.g.m_nMinuteDays = days;
    s.g.m_dMinuteSpan = s.g.CalMinuteSpan();
    Canvas dc;
    const ChartPaintWindow win{s.g.m_rcMain, s.g.m_arryKbar[0], false};
    s.g.DrawMinuteDots(dc, win, *s.avg.curves[0], gdi::RGB(9, 9, 9), false);
    const auto dots = dc.Of(gdi::Op::Line);
    ASSERT_EQ(dots.size(), 4u) << days;
    for (const auto& d : dots) {
      EXPECT_EQ(d.pen.width, width) << days;
      EXPECT_EQ(d.points[0], d.points[1]);  // a dot
    }
  }

  // Line type 9: the dots, then a thin line through them; a point of its own
  // colour switches the pen; the dot starting a new day is left out and the
  // line is not joined to it.
  MinuteLines s;
  auto& points = *s.avg.curves[0];
  points[2].m_time = Local(6, 9, 0);
  points[3].m_time = Local(6, 9, 1);
  points[3].m_color = static_cast<int>(gdi::RGB(7, 7, 7));
  IndicatorProperty& target = s.avg.info.arryTarget[0];
  target.lstyle = static_cast<LINE_TYPE>(kLineTypeDotLine);
  SetName(s.avg, "点线");
  Canvas dc;
  s.g.DrawMinuteIndicators(dc);
  std::vector<gdi::Primitive> dots;
  for (const auto& p : dc.Of(gdi::Op::Line)) {
    if (p.pen.color != kTickColour) dots.push_back(p);
  }
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0].pen.width, 4);
  EXPECT_EQ(dots[2].pen.color, gdi::RGB(7, 7, 7));
  std::vector<std::pair<std::size_t, gdi::COLORREF>> runs;
  for (const auto& p : dc.Of(gdi::Op::Polyline)) {
    if (p.pen.color != kTickColour) runs.push_back({p.points.size(), p.pen.color});
  }
  EXPECT_EQ(runs, (std::vector<std::pair<std::size_t, gdi::COLORREF>>{{2, gdi::RGB(1, 200, 3)},
                                                                       {2, gdi::RGB(7, 7, 7)}}));
}

TEST(MinuteChart, ColumnsStandOnZeroAndCurvesSkipValuesThatAreNoNumbers) {
  MinuteLines s;
  s.WithSubWindow();
  TestIndicator volume(1);
  SetName(volume, "Vol 成交量");
  auto& v = volume.AddCurveTarget({CurveType(Local(5, 14, 58), 4, static_cast<int>(gdi::RGB(5, 5, 5))),
                                   CurveType(Local(5, 14, 59), 8, static_cast<int>(gdi::RGB(6, 6, 6)))});
  v.lstyle = LINE_TYPE_COARSE_COLUMN1;
  v.lcolor = -1;  // each column in its point's colour
  s.g.m_instr.arryIndicatorMinute = {&volume.info};
  Canvas dc;
  s.g.DrawMinuteIndicators(dc);
  const auto columns = dc.Of(gdi::Op::Line);
  ASSERT_EQ(columns.size(), 2u);
  // 0..10 over 230..320: 4 is y 284, 8 is y 248; the foot at y(0) = 320.
  EXPECT_EQ(columns[0].points[0].y, 320);
  EXPECT_EQ(columns[0].points[1].y, 284);
  EXPECT_EQ(columns[1].points[1].y, 248);
  EXPECT_EQ(columns[0].pen.color, gdi::RGB(5, 5, 5));
  EXPECT_EQ(columns[1].pen.color, gdi::RGB(6, 6, 6));

  MinuteLines gap;
  (*gap.avg.curves[0])[1].m_value = std::numeric_limits<double>::quiet_NaN();
  gap.g.m_instr.arryIndicatorMinute = {&gap.avg.info};
  Canvas dc2;
  gap.g.DrawMinuteIndicators(dc2);
  const auto runs = dc2.Of(gdi::Op::Polyline);
  ASSERT_EQ(runs.size(), 1u);  // 21:00 to 21:01; the first point stands alone
  EXPECT_EQ(runs[0].points.size(), 2u);
}

TEST(MinuteChart, ColumnFeetStayInTheirWindowAndSelectedLinesGetSquares) {
  // 2..10 over 230..320: y(0) lies below the window, so the feet stand on its
  // bottom; upside down on its top.
  for (const bool invert : {false, true}) {
    MinuteLines s;
    s.WithSubWindow();
    const ChartPaintWindow win{s.g.m_arrSubRect[0], ChartValueRange{10, 2}, invert};
    Canvas dc;
    s.g.DrawMinuteColumns(dc, win, *s.avg.curves[0], gdi::RGB(5, 5, 5), true);
    const auto columns = dc.Of(gdi::Op::Line);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].points[0].y, invert ? 230 : 320) << invert;
  }

  // The selected indicator marks every E-th point (E = 100 / the bar space): points 0, 9 and 18.
  MinuteScene s;
  s.Show({Seg(Local(5, 9, 0), Local(5, 11, 30))}, 1, 1);
  s.g.m_dBarSpace = 11;
  TestIndicator line;
  SetName(line, "MA");
  std::vector<CurveType> points;
  for (int i = 0; i < 20; ++i) points.emplace_back(Local(5, 9, i), 100, -1);
  line.AddCurveTarget(points);
  s.g.m_instr.arryIndicatorMinute = {&line.info};
  s.g.m_nFirstIndex = 0;
  s.g.m_nLastIndex = 19;
  s.g.m_pSelectedIndicator = &line.info;
  Canvas dc;
  s.g.DrawMinuteIndicators(dc);
  std::vector<int> xs;
  for (const auto& p : dc.Of(gdi::Op::FillRect)) {
    EXPECT_EQ(p.color, Graph_Style().m_selectPointDot);
    xs.push_back(p.rect.left + 2);
  }
  // 9000 s over 600 pixels: a minute is 4 pixels.
  EXPECT_EQ(xs, (std::vector<int>{50, 50 + 36, 50 + 72}));
  s.g.m_pSelectedIndicator = nullptr;
  Canvas plain;
  s.g.DrawMinuteIndicators(plain);
  EXPECT_TRUE(plain.Of(gdi::Op::FillRect).empty());
}
