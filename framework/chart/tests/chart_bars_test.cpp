// Candles, the close line, polylines, columns, volume columns and dots of the
// K-line chart, read from a recording canvas against coordinates computed
// here from the window, the range and the bar slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

using charttest::Bar;
using charttest::StyleGuard;
using charttest::TestIndicator;

namespace {

// Each colour differs from the others, so a recorded colour tells which style member the painter
// used. The fixture has constants of the same names, and its kDown has another value. Only Bar,
// StyleGuard and TestIndicator are imported from it, which keeps these names unambiguous.
constexpr gdi::COLORREF kUp = gdi::RGB(240, 20, 20);
constexpr gdi::COLORREF kUp1 = gdi::RGB(255, 128, 0);
constexpr gdi::COLORREF kDown = gdi::RGB(20, 200, 200);
constexpr gdi::COLORREF kMargin = gdi::RGB(200, 200, 200);
constexpr gdi::COLORREF kBk = gdi::RGB(1, 2, 3);

// A main window (10, 20)-(610, 220) showing 90..110, a sub-window below it
// showing 0..10, bars `first`..`last` at `w` pixels a slot, a 30-pixel blank.
struct Scene {
  explicit Scene(double w, int first = 0, int last = 4, ChartVariant variant = ChartVariant::Terminal)
      : g(Setup(variant)), w(w), last(last) {
    // Graph_Style() is shared by the whole process. The style member is declared before g, so it
    // has saved the old values by now and puts them back after g is gone.
    Graph_Style().m_up = kUp;
    Graph_Style().m_up_1 = kUp1;
    Graph_Style().m_dowm_1 = kDown;
    Graph_Style().m_margin = kMargin;
    g.m_clrBk = kBk;
    g.m_dBarSpace = w;
    g.m_nFirstIndex = first;
    g.m_nLastIndex = last;
    g.m_nRightBlank = 30;
    g.m_rcMain = gdi::RECT{10, 20, 610, 220};
    g.m_arrSubRect = {gdi::RECT{10, 220, 610, 320}};
    g.m_arryKbar = {ChartValueRange{110, 90}, ChartValueRange{10, 0}};
    // Tests that call a painter directly pass win or sub, while DrawKlineIndicators works from the
    // members of g. Both must describe the same layout, or the expected coordinates hold for one
    // path only.
    win.rc = g.m_rcMain;
    win.range = g.m_arryKbar[0];
    sub.rc = g.m_arrSubRect[0];
    sub.range = g.m_arryKbar[1];
  }
  static ChartSetup Setup(ChartVariant variant) {
    ChartSetup s;
    s.variant = variant;
    return s;
  }

  // The right edge of a bar's slot, counted back from the newest bar, which ends where the blank
  // begins. With w = 10 and last = 4, bar 4 ends at 580 and bar 0 at 540.
  double Edge(int i) const { return 610 - 30 - (last - i) * w; }
  // Curves cut the edge to a whole pixel before half a slot is taken off, and cut again after.
  // With w = 11 and last = 1, bar 0 has its edge at 569 and its centre at 563 (563.5 cut). Candle
  // bodies and wicks start from the uncut edge instead.
  int Centre(int i) const { return static_cast<int>(std::trunc(std::trunc(Edge(i)) - w / 2)); }
  // Ten pixels a unit, growing downwards: 110 is at 20, 105 at 70, 100 at 120 and 90 at 220.
  static int Y(double v) { return static_cast<int>(std::trunc((110 - v) * 200 / 20 + 20)); }
  // Also ten pixels a unit: 10 is at 220, 5 at 270 and 0 at 320, the bottom of the sub-window.
  static int SubY(double v) { return static_cast<int>(std::trunc((10 - v) * 100 / 10 + 220)); }
  gdi::POINT P(int i, double v) const { return {Centre(i), Y(v)}; }

  StyleGuard style;
  CStockGraph g;
  ChartPaintWindow win;
  ChartPaintWindow sub;
  double w;
  int last;
};

// All points have time 0, as the expected positions depend on the index alone. With colour -1 a
// point has no colour of its own and the line's colour is used.
std::vector<CurveType> Points(const std::vector<double>& values, int colour = -1) {
  std::vector<CurveType> points;
  for (double v : values) points.emplace_back(0, v, colour);
  return points;
}

// Gives the colour as a decimal number. Expected and recorded looks both go through here, so it
// only has to differ between colours.
std::string Hex(gdi::COLORREF c) { return std::to_string(c); }

// What was drawn over a candle's body: "fill:<colour>" for a fill of the
// whole body, "edge:<colour>" for its one-pixel outline (four edge fills).
std::vector<std::string> BodyLook(const gdi::RecordingCanvas& dc, const gdi::RECT& body) {
  std::vector<std::string> look;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) {
    // The exact match has to come first, because a fill of the whole body would also pass the
    // containment test below and be reported as an edge.
    if (p.rect == body) {
      look.push_back("fill:" + Hex(p.color));
    } else if (p.rect.left >= body.left && p.rect.right <= body.right && p.rect.top >= body.top &&
               p.rect.bottom <= body.bottom) {
      const std::string edge = "edge:" + Hex(p.color);
      // Successive edge fills of one colour become a single entry, so a four-sided outline reads
      // as one "edge". The order of the entries is the order of painting.
      if (look.empty() || look.back() != edge) look.push_back(edge);
    }
  }
  return look;
}

// The body runs from 0.9 to 0.1 of a slot left of the slot's right edge. Right and bottom are
// exclusive, hence the + 1, which also keeps a doji one pixel high. For xe = 569, w = 11 and
// prices 98 to 102 it is (559, 100)-(568, 141).
gdi::RECT Body(double xe, double w, int yOpen, int yClose) {
  return gdi::RECT{static_cast<int>(std::trunc(xe - 0.9 * w)), std::min(yOpen, yClose),
                   static_cast<int>(std::trunc(xe - 0.1 * w)) + 1, std::max(yOpen, yClose) + 1};
}

std::vector<std::vector<gdi::POINT>> Polylines(const gdi::RecordingCanvas& dc) {
  std::vector<std::vector<gdi::POINT>> lines;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Polyline)) lines.push_back(p.points);
  return lines;
}

}  // namespace

TEST(ChartBars, ADojiIsOnePixelHighAndAtLeastOnePixelWide) {
  for (const double w : {1.0, 1.5, 11.0, 50.0}) {
    Scene s(w, 0, 5);
    // Bar 4, one slot left of the newest: its edge is not a whole pixel at w = 1.5.
    std::vector<TickValue> bars(6, Bar(0, 100, 100, 100, 100));
    // Only this bar has a range, with open and close equal, so the body shrinks to the row of 100
    // while both wicks stay 50 pixels long.
    bars[4] = Bar(0, 100, 105, 95, 100);
    gdi::RecordingCanvas dc;
    s.g.DrawKLineBars(dc, s.win, bars);
    const gdi::RECT body = Body(s.Edge(4), w, Scene::Y(100), Scene::Y(100));
    EXPECT_EQ(body.Height(), 1) << w;
    EXPECT_GE(body.Width(), 1) << w;
    const std::vector<std::string> look = BodyLook(dc, body);
    ASSERT_FALSE(look.empty()) << w;
    // Only the first fill is checked: on a body one pixel high, an outline's edge can cover the
    // whole body and would then be reported as a fill too.
    EXPECT_EQ(look.front(), "fill:" + Hex(kBk)) << w;
    // The wicks run from the high and the low to the body's row.
    const int x = static_cast<int>(std::trunc(s.Edge(4) - 0.5 * w));
    std::set<std::pair<int, int>> wicks;
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
      // The other bars draw in columns of their own, even at one pixel a slot, so x alone picks
      // out bar 4.
      if (p.points[0].x == x) wicks.insert({p.points[0].y, p.points[1].y});
    }
    EXPECT_TRUE(wicks.count({Scene::Y(105), Scene::Y(100)})) << w;
    EXPECT_TRUE(wicks.count({Scene::Y(95), Scene::Y(100)})) << w;
  }
}

TEST(ChartBars, RisingCandlesHollowFallingFilledAndAllOutlinedWithTheMargin) {
  struct Case {
    bool upHollow, downHollow, margin;
    std::vector<std::string> rising, falling;
    gdi::COLORREF risingWick, fallingWick;
  };
  const std::string bk = "fill:" + Hex(kBk);
  // Each look starts with a background fill of the body. In the last case upHollow is set, yet the
  // rising candle is filled: with the margin on, both candles are filled, outlined in the margin
  // colour, and their wicks take that colour too.
  const Case cases[] = {
      {true, false, false, {bk, "edge:" + Hex(kUp)}, {bk, "fill:" + Hex(kDown)}, kUp, kDown},  // the defaults
      {false, true, false, {bk, "fill:" + Hex(kUp)}, {bk, "edge:" + Hex(kDown)}, kUp, kDown},
      {true, false, true, {bk, "fill:" + Hex(kUp), "edge:" + Hex(kMargin)},
       {bk, "fill:" + Hex(kDown), "edge:" + Hex(kMargin)}, kMargin, kMargin},
  };
  for (const Case& c : cases) {
    Scene s(11, 0, 1);
    // True in m_bUpSoild or m_bDownSoild leaves that direction's candle as an outline; false fills
    // it.
    Graph_Style().m_bUpSoild = c.upHollow;
    Graph_Style().m_bDownSoild = c.downHollow;
    Graph_Style().m_bMargin = c.margin;
    // The two bars mirror each other, 98 to 102 and back, so their bodies cover the same rows and
    // only direction and slot differ.
    const std::vector<TickValue> bars = {Bar(0, 98, 104, 96, 102), Bar(60, 102, 104, 96, 98)};
    gdi::RecordingCanvas dc;
    s.g.DrawKLineBars(dc, s.win, bars);
    EXPECT_EQ(BodyLook(dc, Body(s.Edge(0), 11, Scene::Y(98), Scene::Y(102))), c.rising) << c.margin;
    EXPECT_EQ(BodyLook(dc, Body(s.Edge(1), 11, Scene::Y(102), Scene::Y(98))), c.falling) << c.margin;
    // Rising bars are drawn first, each with its wick colour.
    const auto lines = dc.Of(gdi::Op::Line);
    // Two wicks a candle: the first line belongs to the rising bar and the last to the falling
    // one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].pen.color, c.risingWick);
    EXPECT_EQ(lines[0].points[0].x, static_cast<int>(std::trunc(s.Edge(0) - 5.5)));
    EXPECT_EQ(lines[3].pen.color, c.fallingWick);
  }
}

TEST(ChartBars, ValuesThatAreNoNumbersLeaveAGapOnlyAtTheirOwnSlot) {
  const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), DBL_MAX, -DBL_MAX};
  for (const double v : values) {
    Scene s(10);
    gdi::RecordingCanvas dc;
    s.g.DrawCurveLine(dc, s.win, Points({100, 101, v, 103, 104}), gdi::RGB(1, 1, 200), LINE_TYPE_SOLID, 2, false);
    // The bad value loses its vertex but does not break the line: bar 1 is joined straight to bar
    // 3 in a single polyline.
    EXPECT_EQ(Polylines(dc), (std::vector<std::vector<gdi::POINT>>{
                                 {s.P(0, 100), s.P(1, 101), s.P(3, 103), s.P(4, 104)}}))
        << v;
    ASSERT_EQ(dc.Of(gdi::Op::Polyline).size(), 1u);
    EXPECT_EQ(dc.Of(gdi::Op::Polyline)[0].pen, (gdi::Pen{gdi::PS_SOLID, 2, gdi::RGB(1, 1, 200), false}));
  }
}

TEST(ChartBars, TheHidingColourBreaksTheSegmentBeforeItAndAPointColourSwitchesThePen) {
  Scene s(10);
  auto points = Points({100, 101, 102, 103, 104});
  // This colour removes the segment that ends at point 2, yet point 2 still starts the next one.
  points[2].m_color = 0x010101;
  points[4].m_color = gdi::RGB(0, 0, 255);
  gdi::RecordingCanvas dc;
  const gdi::COLORREF line = gdi::RGB(200, 200, 0);
  s.g.DrawCurveLine(dc, s.win, points, line, LINE_TYPE_DOT, 3, false);
  const auto polylines = dc.Of(gdi::Op::Polyline);
  ASSERT_EQ(polylines.size(), 3u);
  EXPECT_EQ(polylines[0].points, (std::vector<gdi::POINT>{s.P(0, 100), s.P(1, 101)}));
  EXPECT_EQ(polylines[1].points, (std::vector<gdi::POINT>{s.P(2, 102), s.P(3, 103)}));
  // A point's colour applies to the segment ending at it. The new pen therefore starts again from
  // point 3, which both polylines share, and no hole appears.
  EXPECT_EQ(polylines[2].points, (std::vector<gdi::POINT>{s.P(3, 103), s.P(4, 104)}));
  // A dotted line is one pixel wide whatever its width.
  EXPECT_EQ(polylines[0].pen, (gdi::Pen{gdi::PS_DOT, 1, line, false}));
  EXPECT_EQ(polylines[2].pen, (gdi::Pen{gdi::PS_DOT, 1, gdi::RGB(0, 0, 255), false}));
}

TEST(ChartBars, ASelectedLineMarksEveryHundredPixelsOfBars) {
  Scene s(25, 0, 9);  // every trunc(100 / 25) = 4th bar
  TestIndicator ind;
  ind.AddCurve(Points({100, 101, 102, 103, 104, 105, 104, 103, 102, 101}));
  s.g.m_instr.arryIndicator = {&ind.info};
  s.g.m_pSelectedIndicator = &ind.info;
  gdi::RecordingCanvas dc;
  s.g.DrawKlineIndicators(dc, false, true);
  std::vector<gdi::RECT> marks;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) marks.push_back(p.rect);
  // Bar 0 starts the line (no segment ends there); bars 4 and 8 are marked.
  const auto mark = [&](int i, double v) {
    // A five-pixel square around the point, with right and bottom exclusive. For bar 4 the centre
    // is (442, 80) and the mark (440, 78)-(445, 83).
    return gdi::RECT{s.Centre(i) - 2, Scene::Y(v) - 2, s.Centre(i) + 3, Scene::Y(v) + 3};
  };
  EXPECT_EQ(marks, (std::vector<gdi::RECT>{mark(4, 104), mark(8, 102)}));
}

TEST(ChartBars, SarAndCircleTargetsAreDrawnAsDots) {
  struct Case {
    const char* name;
    LINE_TYPE type;
    bool dots;
  };
  // Either the SAR name or the cycle line type is enough for dots; the last case has neither and
  // must give an ordinary polyline.
  const Case cases[] = {{"SAR 止损点", LINE_TYPE_SOLID, true},
                        {"MA", LINE_TYPE_SOLID_CYCLE, true},
                        {"MA", LINE_TYPE_SOLID, false}};
  for (const Case& c : cases) {
    Scene s(11);
    TestIndicator ind;
    std::snprintf(ind.info.name, sizeof ind.info.name, "%s", c.name);
    ind.AddCurveTarget(Points({100, 101, 102}, gdi::RGB(0, 255, 0))).lstyle = c.type;
    s.g.m_instr.arryIndicator = {&ind.info};
    // The graph's last index and the scene's copy must change together, or P() would be two slots,
    // 22 pixels, off.
    s.g.m_nLastIndex = 2;
    s.last = 2;
    gdi::RecordingCanvas dc;
    s.g.DrawKlineIndicators(dc, false, true);
    const auto lines = dc.Of(gdi::Op::Line);
    if (!c.dots) {
      EXPECT_TRUE(lines.empty()) << c.type;
      EXPECT_EQ(dc.Of(gdi::Op::Polyline).size(), 1u);
      continue;
    }
    ASSERT_EQ(lines.size(), 3u) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[i].points[0], s.P(i, 100 + i));
      EXPECT_EQ(lines[i].points[1], s.P(i, 100 + i));  // a zero-length line: a round dot
      // The dot's diameter follows the slot width, with a floor of 3; 11 pixels a slot give 10.
      const int d = std::max(3, static_cast<int>(std::trunc(11 / 1.1)));
      EXPECT_EQ(lines[i].pen, (gdi::Pen{gdi::PS_SOLID, d, gdi::RGB(0, 255, 0), false}));
    }
  }
}

TEST(ChartBars, VolumeColumnsTakeTheBarsColoursOnlyWhenTheCountsMatch) {
  Scene s(10, 0, 1);
  const std::vector<TickValue> two = {Bar(0, 10, 12, 9, 11), Bar(60, 11, 12, 9, 10)};
  const std::vector<TickValue> three = {Bar(0, 10, 12, 9, 11), Bar(60, 11, 12, 9, 10), Bar(120, 10, 10, 10, 10)};
  // Unlike a candle body, a column has no extra pixel on the right. Bar 0 with volume 5 gives
  // (561, 270)-(569, 320).
  const auto column = [&](int i, double v) {
    const double xe = std::trunc(s.Edge(i));
    return gdi::RECT{static_cast<int>(std::trunc(xe - 9)), Scene::SubY(v), static_cast<int>(std::trunc(xe - 1)), 320};
  };
  {
    gdi::RecordingCanvas dc;
    s.g.DrawVolumeBars(dc, s.sub, Points({5, 6}), &two);
    EXPECT_EQ(BodyLook(dc, column(0, 5)), (std::vector<std::string>{"edge:" + Hex(kUp)}));
    // A filled falling column coloured from its bar ends one row higher, at 319, while the
    // outlined rising one reaches 320.
    gdi::RECT falling = column(1, 6);
    falling.bottom -= 1;
    EXPECT_EQ(BodyLook(dc, falling), (std::vector<std::string>{"fill:" + Hex(kDown)}));
  }
  // With a different count or no bars at all, columns cannot be matched to bars, so both are
  // filled in the rising colour down to 320. The cast gives both list elements one type, which the
  // loop needs.
  for (const std::vector<TickValue>* bars : {&three, static_cast<const std::vector<TickValue>*>(nullptr)}) {
    gdi::RecordingCanvas dc;
    s.g.DrawVolumeBars(dc, s.sub, Points({5, 6}), bars);
    EXPECT_EQ(BodyLook(dc, column(0, 5)), (std::vector<std::string>{"fill:" + Hex(kUp)}));
    EXPECT_EQ(BodyLook(dc, column(1, 6)), (std::vector<std::string>{"fill:" + Hex(kUp)}));
  }
}

TEST(ChartBars, ThinColumnsRiseFromZeroInTheirColour) {
  Scene s(10, 0, 1);
  gdi::RecordingCanvas dc;
  auto points = Points({4, -20});
  points[1].m_color = gdi::RGB(9, 9, 9);
  s.g.DrawThinColumns(dc, s.sub, points, static_cast<gdi::COLORREF>(-1), false);
  const auto lines = dc.Of(gdi::Op::Line);
  ASSERT_EQ(lines.size(), 2u);
  // Columns start at 318, two pixels above the window's bottom, and 4 reaches up to 280.
  // Unclamped, -20 would lie at 520.
  EXPECT_EQ(lines[0].points, (std::vector<gdi::POINT>{{s.Centre(0), 318}, {s.Centre(0), Scene::SubY(4)}}));
  // A value below the window stops two pixels above its bottom.
  EXPECT_EQ(lines[1].points, (std::vector<gdi::POINT>{{s.Centre(1), 318}, {s.Centre(1), 318}}));
  EXPECT_EQ(lines[1].pen.color, gdi::RGB(9, 9, 9));
}

TEST(ChartBars, AWindowNarrowerThanTheBlankDrawsOnlyTheCloseLine) {
  Scene s(10, 0, 2);
  s.g.m_rcMain = gdi::RECT{10, 20, 39, 220};  // 29 pixels: narrower than the 30-pixel blank
  TestIndicator ind;
  ind.AddBars({Bar(0, 100, 101, 99, 100), Bar(60, 100, 101, 99, 101), Bar(120, 101, 102, 100, 102)});
  ind.AddCurve(Points({100, 101, 102}));
  // Together with the bars and the plain curve, these targets cover dots and both column types, so
  // each kind of drawing has to hold back.
  ind.AddCurveTarget(Points({100, 101, 102}, 255)).lstyle = LINE_TYPE_SOLID_CYCLE;
  ind.AddCurveTarget(Points({1, 2, 3})).lstyle = LINE_TYPE_COARSE_COLUMN1;
  ind.AddCurveTarget(Points({1, 2, 3})).lstyle = LINE_TYPE_THIN_COLUMN;
  s.g.m_instr.arryIndicator = {&ind.info};
  gdi::RecordingCanvas candles;
  s.g.DrawKlineIndicators(candles, false, true);
  EXPECT_TRUE(candles.primitives().empty());
  gdi::RecordingCanvas closeLine;
  s.g.DrawKlineIndicators(closeLine, true, true);
  ASSERT_EQ(closeLine.primitives().size(), 1u);
  // The close line joins the slots' right edges.
  const auto edge = [&](int i) { return 39 - 30 - (2 - i) * 10; };
  EXPECT_EQ(closeLine.primitives()[0].points,
            (std::vector<gdi::POINT>{{edge(0), Scene::Y(100)}, {edge(1), Scene::Y(101)}, {edge(2), Scene::Y(102)}}));
  EXPECT_EQ(closeLine.primitives()[0].pen.color, Graph_Style().m_tick);
}

namespace {

// Fails on every line drawn in one colour, as a painter's error would.
class FailingCanvas : public gdi::RecordingCanvas {
 public:
  explicit FailingCanvas(gdi::COLORREF failOn) : m_failOn(failOn) {}

 protected:
  void DoPolyline(const std::vector<gdi::POINT>& points) override {
    // Throws before the base class records anything, so a failed polyline leaves no trace among
    // the primitives.
    if (EffectivePen().color == m_failOn) throw std::runtime_error("cannot draw");
    RecordingCanvas::DoPolyline(points);
  }

 private:
  gdi::COLORREF m_failOn;
};

}  // namespace

TEST(ChartBars, ATargetThatFailsDoesNotStopTheNext) {
  Scene s(10);
  TestIndicator first, second;
  // The targets of one indicator are drawn from last to first, so the failure of target 1 comes
  // before target 0 and before the second indicator. Both must still appear.
  first.AddCurveTarget(Points({100, 101, 102})).lcolor = gdi::RGB(0, 200, 0);   // target 0: drawn last
  first.AddCurveTarget(Points({103, 104, 105})).lcolor = gdi::RGB(200, 0, 0);   // target 1: fails
  second.AddCurveTarget(Points({95, 96, 97})).lcolor = gdi::RGB(0, 0, 200);
  s.g.m_instr.arryIndicator = {&first.info, &second.info};
  FailingCanvas dc(gdi::RGB(200, 0, 0));
  s.g.DrawKlineIndicators(dc, false, true);
  std::vector<gdi::COLORREF> drawn;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Polyline)) drawn.push_back(p.pen.color);
  EXPECT_EQ(drawn, (std::vector<gdi::COLORREF>{gdi::RGB(0, 200, 0), gdi::RGB(0, 0, 200)}));
}

TEST(ChartBars, HiddenTargetsAreNotDrawn) {
  Scene s(10);
  TestIndicator ind;
  ind.AddCurveTarget(Points({100, 101, 102})).flag = false;
  s.g.m_instr.arryIndicator = {&ind.info};
  gdi::RecordingCanvas dc;
  s.g.DrawKlineIndicators(dc, false, true);
  EXPECT_TRUE(dc.primitives().empty());
}

TEST(ChartBars, ASecondIdenticalFrameCreatesNoPen) {
  StyleGuard style;
  CStockGraph g;
  TestIndicator k, ma, sar(1);
  k.AddBars(charttest::FlatBars(50, 100));
  std::vector<double> values;
  // The values run from 100 to 106 and repeat, so the lines have slopes to draw.
  for (int i = 0; i < 50; ++i) values.push_back(100 + i % 7);
  ma.AddCurveTarget(Points(values)).lcolor = gdi::RGB(255, 255, 0);
  // The line has no colour here, so its pen must come from the points' own.
  ma.AddCurveTarget(Points(values, gdi::RGB(0, 255, 255))).lcolor = -1;
  std::snprintf(sar.info.name, sizeof sar.info.name, "SAR 止损点");
  sar.AddCurve(Points(values, gdi::RGB(255, 0, 255)));
  g.m_instr.arryIndicator = {&k.info, &ma.info, &sar.info};
  gdi::RecordingCanvas dc;
  g.DrawKLineChart(dc, gdi::RECT{0, 0, 800, 400});
  std::vector<std::string> keys;
  for (const auto& [key, pen] : g.m_mapPen) keys.push_back(key);
  // Without this minimum, two empty key lists would also compare equal.
  EXPECT_GE(keys.size(), 4u);  // at least the yellow and cyan lines and two dot pens
  g.DrawKLineChart(dc, gdi::RECT{0, 0, 800, 400});
  std::vector<std::string> again;
  for (const auto& [key, pen] : g.m_mapPen) again.push_back(key);
  EXPECT_EQ(again, keys);
}

TEST(ChartBars, TheReplayProgramKeepsVolumeWindowsUprightAndPaintsRisingBarsInItsOwnColour) {
  struct Case {
    ChartVariant variant;
    bool volumeInverted;
    gdi::COLORREF rising;
  };
  const Case cases[] = {{ChartVariant::Terminal, true, kUp}, {ChartVariant::Replay, false, kUp1}};
  for (const Case& c : cases) {
    Scene s(11, 0, 0, c.variant);
    // The replay program's charts share one switch.
    s.g.m_bInvertY = c.variant == ChartVariant::Terminal;
    // This switch is process-wide, whereas m_bInvertY belongs to one chart. Each variant gets only
    // its own switch turned on.
    Graph_SetUpsideDown(c.variant == ChartVariant::Replay);
    TestIndicator vol(1), other(1);
    // Both literals decay to const char*, so the two pairs have one type and can share a list.
    for (auto [ind, name] : {std::pair{&vol, "Vol 成交量"}, std::pair{&other, "MACD"}}) {
      std::snprintf(ind->info.name, sizeof ind->info.name, "%s", name);
    }
    ChartPaintWindow win;
    ASSERT_TRUE(s.g.PaintWindowOf(vol.info, win));
    EXPECT_EQ(win.invert, c.volumeInverted);
    ASSERT_TRUE(s.g.PaintWindowOf(other.info, win));
    // MACD is inverted in both programs, which shows that the switch works and that only the
    // volume window is exempt in the replay program.
    EXPECT_TRUE(win.invert);

    gdi::RecordingCanvas dc;
    s.g.DrawKLineBars(dc, s.win, {Bar(0, 98, 104, 96, 102)});
    ASSERT_FALSE(dc.Of(gdi::Op::Line).empty());
    EXPECT_EQ(dc.Of(gdi::Op::Line)[0].pen.color, c.rising);
    gdi::RecordingCanvas columns;
    const std::vector<TickValue> bars = {Bar(0, 10, 12, 9, 11)};
    s.g.DrawVolumeBars(columns, s.sub, Points({5}), &bars);
    EXPECT_EQ(columns.Of(gdi::Op::FillRect)[0].color, c.rising);
  }
  // StyleGuard restores only Graph_Style(), so the switch left on by the replay case is turned off
  // here for the tests that follow.
  Graph_SetUpsideDown(false);
}
