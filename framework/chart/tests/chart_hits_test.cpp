// What the mouse finds: splitters, indicator curves, signal arrows, one-,
// two- and three-point items, from screen points set by hand as a paint
// leaves them; the arrowhead and the minute chart's first segment start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "chart/chart_tools.h"
#include "tool_fixture.h"

using toolstest::ToolScene;

namespace {

constexpr int kUnset = -77;  // what a miss must leave in the members a hit writes

struct HitScene : ToolScene {
  HitScene() {
    g.m_nHitItem = kUnset;
    g.m_nSplitterY = kUnset;
    g.m_nSplitterIndex = kUnset;
  }
};

ToolPointItem OnePoint(int kind, gdi::POINT anchor) {
  ToolPointItem item;
  item.kind = kind;
  item.ptAnchor = anchor;
  return item;
}

ToolTwoPointItem TwoPoint(int kind, gdi::POINT a, gdi::POINT b) {
  ToolTwoPointItem item;
  item.kind = kind;
  item.screen = {a, b};
  return item;
}

ToolThreePointItem ThreePoint(int kind, gdi::POINT a, gdi::POINT b, gdi::POINT c) {
  ToolThreePointItem item;
  item.kind = kind;
  item.screen = {a, b, c};
  return item;
}

}  // namespace

TEST(ChartHits, ASplitterIsGrabbedWithinSixPixelsOfASubWindowTop) {
  struct Case {
    int x, y;
    int index;  // -1: no hit
  };
  // Sub-windows with tops at 230 and 240; the plot area runs from x 40 to 610.
  const Case cases[] = {
      {100, 224, 0}, {100, 223, -1}, {100, 246, 1}, {100, 247, -1},
      {100, 235, 1},  // both within reach: the last one
      {41, 230, 0},   {609, 240, 1},
      {40, 230, -1},  {610, 230, -1},  // on the plot's left or right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HitScene s;
    s.g.m_arrSubRect = {gdi::RECT{40, 230, 610, 240}, gdi::RECT{40, 240, 610, 300}};
    EXPECT_EQ(s.g.HitSplitter(c.x, c.y), c.index >= 0);
    EXPECT_EQ(s.g.m_nSplitterIndex, c.index >= 0 ? c.index : kUnset);
    EXPECT_EQ(s.g.m_nSplitterY, c.index >= 0 ? c.y : kUnset);
  }
}

TEST(ChartHits, AnIndicatorCurveIsHitWithinFourPixelsOfItsSegment) {
  // A second indicator's curve over the main window: 100 (y 120) on every
  // bar but bar 10 at 104 (y 80) and bar 0 at 108 (y 40). The segment from
  // bar 9 (x 120) to bar 10 (x 130) passes (125, 100).
  struct Case {
    int x, y;
    bool hit;
  };
  const Case cases[] = {
      {125, 100, true}, {125, 103, true}, {125, 97, true}, {125, 104, false}, {125, 96, false},
      {130, 80, true},  {120, 120, true},
      {28, 40, false},  // bar 0: no segment ends there
      {35, 80, true},   // the segment from bar 0 (30, 40) to bar 1 (40, 120)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HitScene s;
    charttest::TestIndicator curve;
    std::vector<CurveType> values(60, CurveType{0, 100, 0});
    values[10].m_value = 104;
    values[0].m_value = 108;
    curve.AddCurve(values);
    s.g.m_instr.arryIndicator = {&s.kline.info, &curve.info};
    EXPECT_EQ(s.g.HitIndicatorCurve(c.x, c.y), c.hit);
    EXPECT_EQ(s.g.m_nHitItem, c.hit ? 1 : kUnset);
    EXPECT_EQ(s.g.m_pHitIndicator, c.hit ? &curve.info : nullptr);
  }

  // No ranges laid out yet: nothing is hit.
  HitScene s;
  charttest::TestIndicator curve;
  curve.AddCurve(std::vector<CurveType>(60, CurveType{0, 100, 0}));
  s.g.m_instr.arryIndicator = {&curve.info};
  s.g.m_arryKbar.clear();
  EXPECT_FALSE(s.g.HitIndicatorCurve(125, 120));
}

TEST(ChartHits, AnUprightCurveStepIsHitNearItsEndsOnly) {
  // Half a pixel a bar with bar 59 last: bars 57 and 58 share x 584; the
  // curve steps there from 100 (y 120) to 104 (y 80).
  struct Case {
    int y;
    bool hit;
  };
  for (const Case& c : {Case{120, true}, Case{117, true}, Case{116, false}, Case{100, false}, Case{83, true},
                        Case{80, true}, Case{76, false}}) {
    SCOPED_TRACE(c.y);
    HitScene s;
    s.g.m_dBarSpace = 0.5;
    s.g.m_nLastIndex = 59;
    charttest::TestIndicator curve;
    std::vector<CurveType> values(60, CurveType{0, 100, 0});
    values[58].m_value = 104;
    values[59].m_value = 104;
    curve.AddCurve(values);
    s.g.m_instr.arryIndicator = {&curve.info};
    EXPECT_EQ(s.g.HitIndicatorCurve(584, c.y), c.hit);
  }
}

TEST(ChartHits, SignalArrowsByTheAlternateRule) {
  HitScene s;
  // An up arrow hanging from (130, 120), and over it a five-pointed star
  // drawn in one stroke (its middle is crossed twice: outside by the
  // alternate rule) with its last vertex repeated to make seven points.
  // The fourth was never painted: its outline is cleared.
  s.set.arrySignal = {toolstest::Signal(0, 0), toolstest::Signal(0, 0), toolstest::Signal(0, 0),
                      toolstest::Signal(0, 0)};
  s.set.arrySignal[0].polygon = SignalArrowOutline(kSignalLongOpen, 130, 120);
  s.set.arrySignal[1].polygon = {{{300, 100}, {324, 172}, {262, 128}, {338, 128}, {276, 172}, {276, 172}, {276, 172}}};
  s.set.arrySignal[2].polygon = SignalArrowOutline(kSignalShortOpen, 130, 132);  // overlaps the first
  struct Case {
    int x, y;
    int index;
  };
  const Case cases[] = {
      {130, 121, 0},  // under the tip
      {128, 133, 0},  // in the shaft
      {125, 130, -1}, // beside the shaft
      {137, 125, -1},
      {130, 126, 0},  // in both: the first
      {125, 128, 2},  // the head of the down arrow only
      {300, 110, 1},  // a point of the star
      {300, 140, -1}, // its middle
      {0, 0, -1},     // an outline never painted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    s.g.m_nHitItem = kUnset;
    EXPECT_EQ(s.g.HitArrowMark(c.x, c.y), c.index >= 0);
    EXPECT_EQ(s.g.m_nHitItem, c.index >= 0 ? c.index : kUnset);
  }
}

TEST(ChartHits, OnePointItems) {
  // 0: a level line at y 100; 1: an upright line at x 300; 2: a label
  // anchored at (100, 100) with its box (100, 150) 40 x 20 and its leader
  // from (110, 145); 3: a level line at y 160 (through the label's box).
  HitScene s;
  s.set.arryPoint = {OnePoint(kPointHorizontalLine, {200, 100}), OnePoint(kPointVerticalLine, {300, 60}),
                     OnePoint(kPointTextLabel, {100, 100}), OnePoint(kPointHorizontalLine, {200, 160})};
  ToolPointItem& label = s.set.arryPoint[2];
  label.ptBox = {100, 150};
  label.boxSize = {40, 20};
  label.ptLeader = {110, 145};
  struct Case {
    int x, y;
    int index;
  };
  const Case cases[] = {
      {500, 106, 0}, {500, 94, 0}, {500, 107, -1}, {500, 93, -1},
      {306, 30, 1},  {294, 30, 1}, {307, 30, -1},
      {300, 100, 1},  // on both lines: the last one
      // The box and 5 pixels round it: (95, 145) to (145, 175), right and bottom edges outside.
      {95, 174, 2},  {144, 145, 2}, {94, 170, -1}, {145, 150, -1}, {100, 175, -1},
      {105, 122, 2},  // on the leader
      {113, 135, 2},  // 6 pixels beside it (its x there is 107)
      {114, 135, -1},
      {98, 90, -1},   // on its extension beyond both ends
      {120, 160, 3},  // in the box and on the later line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    s.g.m_nHitItem = kUnset;
    EXPECT_EQ(s.g.HitOnePointTool(c.x, c.y), c.index >= 0);
    EXPECT_EQ(s.g.m_nHitItem, c.index >= 0 ? c.index : kUnset);
  }
}

TEST(ChartHits, TwoPointItemsAndTheSegmentThatEndsTheSearch) {
  struct Case {
    const char* what;
    std::vector<ToolTwoPointItem> items;
    int x, y;
    int index;  // -1: no hit
  };
  const ToolTwoPointItem segment = TwoPoint(3, {100, 100}, {200, 100});
  const ToolTwoPointItem level = TwoPoint(0, {300, 103}, {400, 103});
  const ToolTwoPointItem level300 = TwoPoint(0, {0, 300}, {50, 300});
  const ToolTwoPointItem slanted = TwoPoint(0, {100, 100}, {200, 200});
  const Case cases[] = {
      {"on the segment", {segment, level}, 150, 106, 0},
      {"7 pixels off it", {segment}, 150, 107, -1},
      // The segment's line passes near beyond its end: the search ends there.
      {"beside the segment's end", {segment, level}, 250, 103, -1},
      {"the later line alone", {level}, 250, 103, 0},
      {"a trend line has no ends", {TwoPoint(0, {100, 100}, {200, 100}), level}, 250, 103, 0},
      {"the first of two", {slanted, TwoPoint(0, {300, 0}, {300, 400})}, 300, 300, 0},
      {"beyond an upright segment", {TwoPoint(3, {100, 100}, {100, 200}), level300}, 106, 300, -1},
      {"beyond an upright trend line", {TwoPoint(0, {100, 100}, {100, 200}), level300}, 106, 300, 0},
      {"the line after a missed one", {slanted, level300}, 20, 300, 1},
      {"slanted, 6 pixels below", {slanted}, 150, 156, 0},
      {"slanted, 7 pixels below", {slanted}, 150, 157, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitScene s;
    s.set.arryLine = c.items;
    EXPECT_EQ(s.g.HitTwoPointTool(c.x, c.y), c.index >= 0);
    EXPECT_EQ(s.g.m_nHitItem, c.index >= 0 ? c.index : kUnset);
  }
}

TEST(ChartHits, ThreePointItems) {
  // P1 (100, 100), P2 (100, 200), P3 (200, 150): an upright side, and a
  // side P1-P3 whose extension passes (300, 200).
  const gdi::POINT p1{100, 100}, p2{100, 200}, p3{200, 150};
  struct Case {
    const char* what;
    int kind;
    int x, y;
    bool hit;
  };
  const Case cases[] = {
      {"6 pixels right of the upright side", kThreePointTriangle, 106, 130, true},
      {"6 pixels left of it", kThreePointTriangle, 94, 130, true},
      {"7 pixels right", kThreePointTriangle, 107, 130, false},
      {"7 pixels left", kThreePointTriangle, 93, 130, false},
      {"side P1-P3", kThreePointTriangle, 150, 128, true},
      {"extension of P1-P3", kThreePointTriangle, 300, 200, false},
      {"wave ruler has no side P1-P3", kThreePointWaveRuler, 150, 128, false},
      {"wave ruler, side P2-P3", kThreePointWaveRuler, 150, 175, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitScene s;
    s.set.arryTra = {ThreePoint(c.kind, p1, p2, p3)};
    EXPECT_EQ(s.g.HitTestThreePointTools(c.x, c.y), c.hit);
    EXPECT_EQ(s.g.m_nHitItem, c.hit ? 0 : kUnset);
  }

  // A channel along P1 (100, 100) - P2 (200, 150) through P3 (100, 200): its
  // lines are hit far beyond the points.
  const ToolThreePointItem channel = ThreePoint(kThreePointChannel, {100, 100}, {200, 150}, {100, 200});
  HitScene s;
  s.set.arryTra = {channel};
  EXPECT_TRUE(s.g.HitTestThreePointTools(300, 200));
  EXPECT_TRUE(s.g.HitTestThreePointTools(400, 356));   // the parallel through P3: y 350 at x 400
  EXPECT_FALSE(s.g.HitTestThreePointTools(400, 357));
  EXPECT_TRUE(s.g.HitTestThreePointTools(-200, -50));

  // Every item is tried: the last one hit is found.
  s.set.arryTra = {channel, ThreePoint(kThreePointTriangle, p1, p2, p3), channel,
                   ThreePoint(kThreePointTriangle, {500, 500}, {600, 500}, {550, 600})};
  s.g.m_nHitItem = kUnset;
  EXPECT_TRUE(s.g.HitTestThreePointTools(100, 100));
  EXPECT_EQ(s.g.m_nHitItem, 2);
}

TEST(ChartHits, NothingIsHitWithoutDrawnItems) {
  HitScene s;
  s.g.m_pToolData = nullptr;
  EXPECT_FALSE(s.g.HitArrowMark(0, 0));
  EXPECT_FALSE(s.g.HitOnePointTool(0, 0));
  EXPECT_FALSE(s.g.HitTwoPointTool(0, 0));
  EXPECT_FALSE(s.g.HitTestThreePointTools(0, 0));
  EXPECT_EQ(s.g.m_nHitItem, kUnset);
}

TEST(ChartHits, TheArrowheadOfAHorizontalSegment) {
  struct Case {
    int y;           // of the segment from (0, y) to (100, y)
    int upper, lower;  // y of the two barbs' starts
  };
  // At y 5 the upper barb starts above the canvas and stays there (clipped).
  for (const Case& c : {Case{50, 40, 60}, Case{5, -5, 15}}) {
    SCOPED_TRACE(c.y);
    gdi::RecordingCanvas dc;
    dc.SelectPen(gdi::Pen::Solid(gdi::RGB(1, 1, 1)));
    DrawArrowHead(dc, 0, c.y, 100, c.y);
    const auto lines = dc.Of(gdi::Op::Line);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<int> starts;
    for (const gdi::Primitive& p : lines) {
      EXPECT_EQ(p.pen.color, gdi::RGB(1, 1, 1));
      // One end at the tip, within a pixel; the other 10 pixels back, 10 to the side.
      EXPECT_NEAR(p.points[0].x, 100, 1);
      EXPECT_NEAR(p.points[0].y, c.y, 1);
      EXPECT_NEAR(p.points[1].x, 90, 1);
      starts.push_back(p.points[1].y);
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_NEAR(starts[0], c.upper, 1);
    EXPECT_NEAR(starts[1], c.lower, 1);
  }
  // A segment of no length has no direction: nothing.
  gdi::RecordingCanvas dc;
  DrawArrowHead(dc, 7, 7, 7, 7);
  EXPECT_TRUE(dc.primitives().empty());
}

TEST(ChartHits, TheFirstMinuteSegmentStart) {
  HitScene s;
  EXPECT_EQ(s.g.GetFirstMinuteSegStart(), 0.0);
  s.g.m_arryMinuteSeg = {MinuteSegment{1'700'000'000, 1'700'003'600}, MinuteSegment{1'700'010'000, 1'700'012'000}};
  EXPECT_EQ(s.g.GetFirstMinuteSegStart(), 1'700'000'000.0);
}

TEST(ChartHits, ItemsAtAbsurdPricesArePaintedAndTestedWithoutOverflow) {
  // A damaged file can hold any price: the screen points then lie at the
  // ends of the int range, and nothing may wrap (the sanitizer build stops
  // on a wrapped int).
  const double prices[] = {1e300, -1e300, 1e12, -1e12, std::nan(""), 100};
  HitScene s;
  for (const double a : prices) {
    for (const double b : prices) {
      for (int kind = 0; kind <= 14; ++kind) {
        ToolTwoPointItem item;
        item.kind = kind;
        item.points = {ToolScene::At(10, a), ToolScene::At(kind % 2 == 0 ? 20 : 10, b)};
        s.set.arryLine.push_back(item);
      }
      for (int kind = 0; kind <= 2; ++kind) {
        ToolThreePointItem item;
        item.kind = kind;
        item.points = {ToolScene::At(10, a), ToolScene::At(20, b), ToolScene::At(30, a)};
        s.set.arryTra.push_back(item);
        ToolPointItem point;
        point.kind = kind;
        point.anchor = ToolScene::At(30, a);
        point.SetText("x");
        s.set.arryPoint.push_back(point);
      }
    }
    s.set.arrySignal.push_back(toolstest::Signal(ToolScene::Time(30), a));
  }
  ToolPointItem lost;
  lost.anchor = ToolPoint{std::nan(""), 100};
  lost.kind = kPointTextLabel;
  s.set.arryPoint.push_back(lost);
  gdi::RecordingCanvas dc;
  s.Paint(dc);
  for (const gdi::POINT p : {gdi::POINT{130, 120}, gdi::POINT{0, 0}, gdi::POINT{600, 219}}) {
    s.g.HitArrowMark(p.x, p.y);
    s.g.HitOnePointTool(p.x, p.y);
    s.g.HitTwoPointTool(p.x, p.y);
    s.g.HitTestThreePointTools(p.x, p.y);
  }
  // The sane items among them are still found.
  s.set.arryLine = {TwoPoint(3, {0, 0}, {2'000'000'000, 2'000'000'000}), TwoPoint(0, {100, 100}, {200, 100})};
  s.g.m_nHitItem = kUnset;
  EXPECT_TRUE(s.g.HitTwoPointTool(150, 103));
}
