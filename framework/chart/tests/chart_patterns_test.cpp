// The two- and three-point figures read from a recording canvas: the visible
// part of an item's line, arcs, rectangles, ellipses, fans with their angle
// and slope texts, ratio levels, the time series and the wave ruler.
// Expected points come from the scene's geometry (tool_fixture.h): bar i at
// x = 10 i + 30 while bar 55 is the last shown, price p at y = (110 - p) x 10 + 20.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tool_fixture.h"

using toolstest::DrawnText;
using toolstest::MarkedPoints;
using toolstest::TextsOf;
using toolstest::ToolScene;
using Line = std::pair<gdi::POINT, gdi::POINT>;

namespace {

constexpr gdi::COLORREF kItem = gdi::RGB(200, 100, 50);

ToolTwoPointItem TwoPointItem(int kind, ToolPoint a, ToolPoint b) {
  ToolTwoPointItem item;
  item.kind = kind;
  item.points = {a, b};
  item.style.color = kItem;
  return item;
}

// Lines in the item's colour drawn with a pen of the given style.
std::vector<Line> LinesOf(const gdi::RecordingCanvas& dc, int penStyle = gdi::PS_SOLID) {
  std::vector<Line> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
    if (p.pen.color == kItem && p.pen.style == penStyle) out.emplace_back(p.points[0], p.points[1]);
  }
  return out;
}

std::vector<std::string> TextContents(const gdi::RecordingCanvas& dc) { return dc.Texts(); }

// Width of a text of narrow characters in the scene's 13-pixel font.
int Narrow(const std::string& text) { return 6 * static_cast<int>(text.size()); }

void PaintOne(ToolScene& s, gdi::RecordingCanvas& dc, ToolTwoPointItem item) {
  s.set.arryLine = {item};
  dc.Clear();
  s.Paint(dc);
}

}  // namespace

TEST(ChartPatterns, TheVisiblePartOfATwoPointLine) {
  struct Case {
    const char* what;
    int kind;
    int lastIndex;
    ToolPoint a, b;
    std::vector<Line> lines;
  };
  // With bar 40 the last shown, bars 45 and 50 lie right of the window at
  // x 630 and 680; their line (y 120 and 80) enters at the bottom at
  // x = 630 - 100 / 0.8 = 505 and leaves through the right edge at
  // y = 120 + 0.8 x 20 = 136.
  const Case cases[] = {
      {"horizontal", 0, 55, ToolScene::At(10, 100), ToolScene::At(20, 100), {{{40, 120}, {610, 120}}}},
      {"vertical", 0, 55, ToolScene::At(10, 104), ToolScene::At(10, 96), {{{130, 220}, {130, 20}}}},
      {"trend line off the right", 0, 40, ToolScene::At(45, 100), ToolScene::At(50, 104), {{{505, 220}, {610, 136}}}},
      {"ray off the right", 2, 40, ToolScene::At(45, 100), ToolScene::At(50, 104), {{{505, 220}, {610, 136}}}},
      {"segment off the right", 3, 40, ToolScene::At(45, 100), ToolScene::At(50, 104), {}},
      {"segment inside", 3, 55, ToolScene::At(10, 104), ToolScene::At(20, 100), {{{130, 80}, {230, 120}}}},
      // From bar 30 to bar 59 (x 620): cut at the right edge.
      {"segment leaving the window", 3, 55, ToolScene::At(30, 100), ToolScene::At(59, 100), {{{610, 120}, {330, 120}}}},
      {"segment entering the window", 3, 55, ToolScene::At(59, 100), ToolScene::At(30, 100), {{{610, 120}, {330, 120}}}},
      {"upright segment through the top", 3, 55, ToolScene::At(10, 112), ToolScene::At(10, 100), {{{130, 20}, {130, 120}}}},
      {"kind 1 draws nothing", 1, 55, ToolScene::At(10, 104), ToolScene::At(20, 100), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolScene s;
    s.g.m_nLastIndex = c.lastIndex;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(c.kind, c.a, c.b));
    EXPECT_EQ(LinesOf(dc), c.lines);
  }
}

TEST(ChartPatterns, ALineMissingTheMainWindowHasNoFigureAndNoMarksButKeepsItsPoints) {
  ToolScene s;
  s.g.m_nHitType = 5;
  s.g.m_nHitItem = 0;
  // A level line at 115 lies 30 pixels above the window's top.
  gdi::RecordingCanvas dc;
  PaintOne(s, dc, TwoPointItem(0, ToolScene::At(10, 115), ToolScene::At(20, 115)));
  EXPECT_TRUE(dc.primitives().empty());
  EXPECT_EQ(s.set.arryLine[0].screen[0], (gdi::POINT{130, -30}));
  EXPECT_EQ(s.set.arryLine[0].screen[1], (gdi::POINT{230, -30}));

  // The same item inside the window carries its marks.
  s.set.arryLine[0].points = {ToolScene::At(10, 105), ToolScene::At(20, 105)};
  gdi::RecordingCanvas dc2;
  s.Paint(dc2);
  EXPECT_EQ(MarkedPoints(dc2), (std::set<std::pair<int, int>>{{130, 70}, {230, 70}}));
}

TEST(ChartPatterns, ArcsLieOnTheSideOfTheFirstPoint) {
  // P2 at (230, 120); P1 100 pixels from it: radii 50, 40 and 60.
  struct Case {
    const char* what;
    ToolPoint p1;
    bool upper;  // counter-clockwise from east to west
  };
  const Case cases[] = {
      {"level", ToolScene::At(10, 100), true},
      {"above", ToolScene::At(20, 110), true},
      {"below", ToolScene::At(20, 90), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolScene s;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(4, c.p1, ToolScene::At(20, 100)));
    const auto arcs = dc.Of(gdi::Op::Arc);
    ASSERT_EQ(arcs.size(), 3u);
    const int radii[] = {50, 40, 60};
    for (int n = 0; n < 3; ++n) {
      const int r = radii[n];
      EXPECT_EQ(arcs[n].rect, (gdi::RECT{230 - r, 120 - r, 230 + r, 120 + r}));
      const gdi::POINT east{230 + r, 120}, west{230 - r, 120};
      EXPECT_EQ(arcs[n].points, (c.upper ? std::vector<gdi::POINT>{east, west} : std::vector<gdi::POINT>{west, east}));
    }
  }
}

TEST(ChartPatterns, RectangleAndEllipseSpanBothPoints) {
  ToolScene s;
  // P1 (230, 80) right of and above P2 (130, 150).
  gdi::RecordingCanvas dc;
  PaintOne(s, dc, TwoPointItem(5, ToolScene::At(20, 104), ToolScene::At(10, 97)));
  const auto outlines = dc.Of(gdi::Op::Polyline);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].points,
            (std::vector<gdi::POINT>{{130, 80}, {130, 150}, {230, 150}, {230, 80}, {130, 80}}));

  PaintOne(s, dc, TwoPointItem(6, ToolScene::At(20, 104), ToolScene::At(10, 97)));
  const auto arcs = dc.Of(gdi::Op::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].rect, (gdi::RECT{130, 80, 230, 150}));
  EXPECT_EQ(arcs[0].points, (std::vector<gdi::POINT>{{230, 150}, {230, 150}}));
}

TEST(ChartPatterns, RatioLevelsWithTheirPricesAndRatios) {
  // P1 (130, 120) at 100, P2 (230, 40) at 108: dy = -80, a price span of 8.
  struct Level {
    int y;
    std::string price;
    std::string ratio;
  };
  struct Case {
    int kind;
    std::vector<Level> levels;
  };
  const Case cases[] = {
      {9,
       {{104, "101.5", "0.191"},  // 120 - 15.28; 100 + 1.528
        {89, "103.1", "0.382"},   // 120 - 30.56; 100 + 3.056
        {80, "104.0", "0.5"},
        {70, "104.9", "0.618"},   // 120 - 49.44; 100 + 4.944
        {55, "106.5", "0.809"}}}, // 120 - 64.72; 100 + 6.472
      {10, {{100, "102.0", "25.0%"}, {80, "104.0", "50.0%"}, {60, "106.0", "75.0%"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ToolScene s;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(c.kind, ToolScene::At(10, 100), ToolScene::At(20, 108)));
    EXPECT_EQ(LinesOf(dc, gdi::PS_DOT), (std::vector<Line>{{{130, 120}, {230, 40}}}));
    std::vector<Line> lines{{{130, 120}, {610, 120}}};
    std::vector<DrawnText> texts;
    for (const Level& level : c.levels) {
      lines.push_back({{130, level.y}, {610, level.y}});
      texts.push_back({level.price, {610 - Narrow(level.price), level.y - 14}});
      texts.push_back({level.ratio, {610 - Narrow(level.ratio), level.y + 1}});
    }
    lines.push_back({{130, 40}, {610, 40}});
    EXPECT_EQ(LinesOf(dc), lines);
    EXPECT_EQ(TextsOf(dc), texts);
  }
}

TEST(ChartPatterns, TheFibonacciTimeSeriesEndsWith55UnlessRoomIsLeft) {
  struct Case {
    int lastIndex;
    std::vector<std::string> numbers;
  };
  const std::vector<std::string> to55{"0", "1", "2", "3", "5", "8", "13", "21", "34", "55"};
  std::vector<std::string> to89 = to55;
  to89.push_back("89");
  // P1 on bar 0: after 55 the next number only while 0 + 55 < the last bar shown.
  const Case cases[] = {{54, to55}, {55, to55}, {56, to89}, {59, to89}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastIndex);
    ToolScene s;
    s.g.m_nLastIndex = c.lastIndex;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(12, ToolScene::At(0, 100), ToolScene::At(3, 105)));
    EXPECT_EQ(TextContents(dc), c.numbers);
    // Bar 0 lies at x = 580 - 10 x lastIndex; line k at x1 + 10 k from top to bottom.
    const int x1 = 580 - 10 * c.lastIndex;
    const auto lines = LinesOf(dc);
    ASSERT_EQ(lines.size(), c.numbers.size() + 1);
    EXPECT_EQ(lines[0], (Line{{x1, 120}, {x1 + 10, 120}}));
    for (std::size_t n = 0; n < c.numbers.size(); ++n) {
      const int x = x1 + 10 * std::stoi(c.numbers[n]);
      EXPECT_EQ(lines[n + 1], (Line{{x, 20}, {x, 220}}));
      EXPECT_EQ(TextsOf(dc)[n].at, (gdi::POINT{x, 206}));
    }
  }
}

TEST(ChartPatterns, CycleLinesRepeatFromTheFirstPointTowardsTheSecond) {
  struct Case {
    const char* what;
    int bar1, bar2;
    std::vector<int> bars;  // where the numbered lines stand
  };
  const Case cases[] = {
      {"rightwards", 40, 45, {40, 45, 50, 55}},
      {"leftwards", 20, 12, {4, 12, 20}},
      {"one bar", 30, 30, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolScene s;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(11, ToolScene::At(c.bar1, 100), ToolScene::At(c.bar2, 104)));
    const gdi::POINT p1{ToolScene::X(c.bar1), 120}, p2{ToolScene::X(c.bar2), 80};
    std::vector<Line> lines{{p1, p2}};
    std::vector<DrawnText> texts;
    for (const int bar : c.bars) {
      const int x = ToolScene::X(bar);
      lines.push_back({{x, 20}, {x, 220}});
      texts.push_back({std::to_string(bar - c.bar1), {x, 206}});
    }
    EXPECT_EQ(LinesOf(dc), lines);
    EXPECT_EQ(TextsOf(dc), texts);
  }
}

TEST(ChartPatterns, AStatisticsLineCountsTheBarsBetweenItsPoints) {
  struct Case {
    int bar1, bar2;
    std::string count;
    double w;
    int x1, x2;   // the points' slot centres
    int counted;  // the second upright line: trunc(x1 + w x count)
  };
  // At 7.5 pixels a slot the centre of bar i is trunc(585 - 7.5 (55 - i)) - 3:
  // bar 31 at 402, but 9 bars from bar 22 (334) end at 401.
  const Case cases[] = {{22, 30, "8", 10, 250, 330, 330},
                        {30, 22, "-8", 10, 330, 250, 250},
                        {22, 31, "9", 7.5, 334, 402, 401}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ToolScene s;
    s.g.m_dBarSpace = c.w;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(13, ToolScene::At(c.bar1, 100), ToolScene::At(c.bar2, 102)));
    EXPECT_EQ(LinesOf(dc), (std::vector<Line>{{{c.x1, 120}, {c.x2, 100}},
                                              {{c.x1, 20}, {c.x1, 220}},
                                              {{c.counted, 20}, {c.counted, 220}}}));
    EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{{c.count, {c.x1, 206}}}));
  }
}

TEST(ChartPatterns, FansWithTheirAngleAndSlopeTexts) {
  // P1 (130, 120) at 100, P2 (170, 150) at 97: a 3-4-5 triangle, 36.87
  // degrees downwards, -0.75 a bar rounded to -1.
  const std::string angle = "36.87度（角度）";
  const std::string slope = "变动单位-1/周期（斜率）";
  // Texts end at x1: narrow characters 6, wide ones 13 pixels.
  const int angleWidth = 5 * 6 + 5 * 13;
  const int slopeWidth = 3 * 6 + 10 * 13;
  struct Case {
    int kind;
    int bar2;
    double price2;
    std::vector<DrawnText> texts;
    std::size_t fanLines;
  };
  const Case cases[] = {
      {7, 14, 97, {{angle, {130 - angleWidth, 120}}, {slope, {130 - slopeWidth, 134}}}, 9},
      {8, 14, 97, {{angle, {130 - angleWidth, 120}}, {slope, {130 - slopeWidth, 134}}}, 3},
      // Both points on one bar: straight down, no slope.
      {7, 10, 97, {{"90.00度（角度）", {130 - angleWidth, 120}}}, 9},
      {8, 10, 97, {{"90.00度（角度）", {130 - angleWidth, 120}}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bar " << c.bar2);
    ToolScene s;
    gdi::RecordingCanvas dc;
    PaintOne(s, dc, TwoPointItem(c.kind, ToolScene::At(10, 100), ToolScene::At(c.bar2, c.price2)));
    EXPECT_EQ(TextsOf(dc), c.texts);
    EXPECT_EQ(dc.Of(gdi::Op::Polyline).size(), 1u);  // the rectangle
    const auto lines = LinesOf(dc);
    ASSERT_EQ(lines.size(), c.fanLines);
    for (const Line& l : lines) EXPECT_EQ(l.first, (gdi::POINT{130, 120}));
  }

  // The fan of 甘氏线 with dx = 40, dy = 30: directions (dx f, dy), (dx, dy f), (dx, dy), 2000 times.
  ToolScene s;
  gdi::RecordingCanvas dc;
  PaintOne(s, dc, TwoPointItem(7, ToolScene::At(10, 100), ToolScene::At(14, 97)));
  std::vector<Line> fan;
  for (const double f : {0.125, 0.25, 0.33, 0.5}) {
    fan.push_back({{130, 120}, {static_cast<int>(std::trunc(130 + 2000 * (40 * f))), 120 + 2000 * 30}});
  }
  for (const double f : {0.125, 0.25, 0.33, 0.5}) {
    fan.push_back({{130, 120}, {130 + 2000 * 40, static_cast<int>(std::trunc(120 + 2000 * (30 * f)))}});
  }
  fan.push_back({{130, 120}, {130 + 2000 * 40, 120 + 2000 * 30}});
  EXPECT_EQ(LinesOf(dc), fan);

  // 阻速线: (dx, dy f) for f = 0.33, 0.66 and 1.
  PaintOne(s, dc, TwoPointItem(8, ToolScene::At(10, 100), ToolScene::At(14, 97)));
  std::vector<Line> speed;
  for (const double f : {0.33, 0.66, 1.0}) {
    speed.push_back({{130, 120}, {130 + 2000 * 40, static_cast<int>(std::trunc(120 + 2000 * (30 * f)))}});
  }
  EXPECT_EQ(LinesOf(dc), speed);
}

TEST(ChartPatterns, AGuideArrowEndsInAnArrowheadAtTheSecondPoint) {
  ToolScene s;
  gdi::RecordingCanvas dc;
  PaintOne(s, dc, TwoPointItem(14, ToolScene::At(10, 100), ToolScene::At(20, 100)));
  // The segment (130, 120)-(230, 120), then two barbs from the tip back to
  // 10 pixels before it, 10 pixels to either side.
  const auto lines = LinesOf(dc);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Line{{130, 120}, {230, 120}}));
  for (int n = 1; n < 3; ++n) {
    EXPECT_NEAR(lines[n].first.x, 230, 1);
    EXPECT_NEAR(lines[n].first.y, 120, 1);
    EXPECT_NEAR(lines[n].second.x, 220, 1);
    EXPECT_NEAR(std::abs(lines[n].second.y - 120), 10, 1);
  }
  EXPECT_NE(lines[1].second.y, lines[2].second.y);
}

TEST(ChartPatterns, ThreePointFigures) {
  // P1 (130, 120) at 100, P2 (170, 70) at 105, P3 (210, 100) at 102.
  const ToolPoint a = ToolScene::At(10, 100), b = ToolScene::At(14, 105), c = ToolScene::At(18, 102);
  const auto paint = [&](ToolScene& s, gdi::RecordingCanvas& dc, int kind) {
    ToolThreePointItem item;
    item.kind = kind;
    item.points = {a, b, c};
    item.style.color = kItem;
    s.set.arryTra = {item};
    s.Paint(dc);
  };
  {
    SCOPED_TRACE("channel");
    ToolScene s;
    gdi::RecordingCanvas dc;
    paint(s, dc, kThreePointChannel);
    // Along P1P2 (40, -50) two thousand times each way, through P1 and P3.
    EXPECT_EQ(LinesOf(dc), (std::vector<Line>{{{130 + 80000, 120 - 100000}, {130 - 80000, 120 + 100000}},
                                              {{210 + 80000, 100 - 100000}, {210 - 80000, 100 + 100000}}}));
  }
  {
    SCOPED_TRACE("triangle");
    ToolScene s;
    s.g.m_nHitType = 6;
    s.g.m_nHitItem = 0;
    gdi::RecordingCanvas dc;
    paint(s, dc, kThreePointTriangle);
    EXPECT_EQ(LinesOf(dc), (std::vector<Line>{{{130, 120}, {170, 70}}, {{170, 70}, {210, 100}}, {{130, 120}, {210, 100}}}));
    EXPECT_EQ(MarkedPoints(dc), (std::set<std::pair<int, int>>{{130, 120}, {170, 70}, {210, 100}}));
  }
  {
    SCOPED_TRACE("wave ruler");
    ToolScene s;
    gdi::RecordingCanvas dc;
    paint(s, dc, kThreePointWaveRuler);
    EXPECT_EQ(LinesOf(dc, gdi::PS_DOT), (std::vector<Line>{{{130, 120}, {170, 70}}, {{170, 70}, {210, 100}}}));
    // u = y1 - y2 = 50 pixels, a wave of 5: levels from P3 at y3 - u f and 102 + 5 f.
    struct Level {
      int y;
      std::string price;
      std::string ratio;
    };
    const Level levels[] = {{100, "102.0", "0.000"},
                            {80, "103.9", "0.382"},  // 100 - 19.1; 102 + 1.91
                            {75, "104.5", "0.500"},
                            {69, "105.1", "0.618"},  // 100 - 30.9; 102 + 3.09
                            {50, "107.0", "1.000"}};
    std::vector<Line> lines;
    std::vector<DrawnText> texts;
    for (const Level& l : levels) {
      lines.push_back({{170, l.y}, {610, l.y}});
      texts.push_back({l.price, {610 - Narrow(l.price), l.y - 14}});
      texts.push_back({l.ratio, {610 - Narrow(l.ratio), l.y + 1}});
    }
    EXPECT_EQ(LinesOf(dc), lines);
    EXPECT_EQ(TextsOf(dc), texts);
  }
}
