// Candles, sticks, texts and pictures that formulas draw, and the record
// searches, read from a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

using charttest::kT0;
using charttest::StyleGuard;
using charttest::TestIndicator;

namespace {

// The price slots change meaning with the drawing call: a candle reads high, low and the two ends
// of its body, a stick reads its two ends from p1 and p2, and a text reads only p1.
DrawingRecord Record(double time, int colour, double p1, double p2 = 0, double p3 = 0, double p4 = 0) {
  DrawingRecord r;
  r.time = time;
  r.colour = colour;
  r.price1 = p1;
  r.price2 = p2;
  r.price3 = p3;
  r.price4 = p4;
  return r;
}

DrawingRecord Text(double time, const std::string& text, double price) {
  DrawingRecord r = Record(time, static_cast<int>(gdi::RGB(250, 250, 0)), price);
  r.text = text;
  return r;
}

// Pictures of a fixed size instead of files: 6 x 4 chart icons, 10 x 8 formula images.
bool FakeLoader(const std::string& path, gdi::Image& out) {
  // The size tells the two kinds of picture apart in the recorded rectangles. Because every path
  // loads, a name that draws nothing was turned down for its name and not for a failed load.
  out = path.find("graphImage") != std::string::npos ? gdi::Image(10, 8, 0xFF00FF00) : gdi::Image(6, 4, 0xFF0000FF);
  return true;
}

// Main window (10, 20)-(610, 220) showing 90..110; five bars a minute apart
// at 10 pixels a slot, the newest 30 pixels from the right edge.
struct Scene {
  explicit Scene(ChartVariant variant = ChartVariant::Terminal) : g(Setup(variant)) {
    g.m_dBarSpace = 10;
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = 4;
    g.m_nRightBlank = 30;
    g.m_rcMain = gdi::RECT{10, 20, 610, 220};
    g.m_arryKbar = {ChartValueRange{110, 90}};
    win.rc = g.m_rcMain;
    win.range = g.m_arryKbar[0];
    bars = charttest::FlatBars(5, 100);
  }
  static ChartSetup Setup(ChartVariant variant) {
    ChartSetup s;
    s.variant = variant;
    s.installDir = "/suite";
    s.imageLoader = FakeLoader;
    return s;
  }
  static double Time(int bar) { return kT0 + 60.0 * bar; }
  // Right edge of slot i, counted back from the newest bar: Edge(4) = 580, Edge(2) = 560, Edge(0)
  // = 540. The scene's numbers are written in, so it holds only while the bar space, right blank
  // and rectangle stay as the constructor sets them.
  static double Edge(int i) { return 610 - 30 - (4 - i) * 10.0; }
  // 20 price units fill 200 pixels, higher prices further up: Y(110) = 20, Y(100) = 120, Y(90) =
  // 220.
  static int Y(double v) { return static_cast<int>(std::trunc((110 - v) * 200 / 20 + 20)); }

  // Declared first, so it is built before the graph and destroyed after the other members.
  StyleGuard style;
  CStockGraph g;
  ChartPaintWindow win;
  std::vector<TickValue> bars;
};

}  // namespace

TEST(ChartRecords, TwoCandleRecordsOnOneBarAreBothDrawnTheLaterOnTop) {
  Scene s;
  const int a = static_cast<int>(gdi::RGB(0, 200, 0));
  const int b = static_cast<int>(gdi::RGB(200, 0, 200));
  // The second body (99 to 101) lies inside the first (98 to 102), so the paint order decides
  // whether it can be seen.
  const std::vector<DrawingRecord> records = {Record(Scene::Time(2), a, 105, 95, 98, 102),
                                              Record(Scene::Time(2), b, 104, 96, 101, 99)};
  gdi::RecordingCanvas dc;
  s.g.DrawKlineRecords(dc, s.win, s.bars, records);
  // The right and bottom of a RECT are exclusive, hence the + 1. Prices 98 and 102 on bar 2 give
  // {551, 100, 560, 141}. Min and max are needed because p3 may be the lower end, as in the first
  // record, or the upper, as in the second.
  const auto body = [&](double p3, double p4) {
    const double xe = Scene::Edge(2);
    return gdi::RECT{static_cast<int>(std::trunc(xe - 9)), std::min(Scene::Y(p3), Scene::Y(p4)),
                     static_cast<int>(std::trunc(xe - 1)) + 1, std::max(Scene::Y(p3), Scene::Y(p4)) + 1};
  };
  // Positions in the recorded list stand for the paint order; -1 means that the body was not
  // found.
  int fillA = -1, fillB = -1;
  const auto& prims = dc.primitives();
  for (int i = 0; i < static_cast<int>(prims.size()); ++i) {
    if (prims[i].op != gdi::Op::FillRect) continue;
    if (prims[i].rect == body(98, 102) && prims[i].color == static_cast<gdi::COLORREF>(a)) fillA = i;
    if (prims[i].rect == body(101, 99) && prims[i].color == static_cast<gdi::COLORREF>(b)) fillB = i;
  }
  ASSERT_GE(fillA, 0);
  ASSERT_GE(fillB, 0);
  EXPECT_LT(fillA, fillB);
  // The wicks in each record's colour, from the high and the low.
  const auto lines = dc.Of(gdi::Op::Line);
  // Two wicks a candle, so the first pair belongs to the first record and the last pair to the
  // second.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].pen.color, static_cast<gdi::COLORREF>(a));
  EXPECT_EQ(lines[0].points[0], (gdi::POINT{static_cast<int>(std::trunc(Scene::Edge(2) - 5)), Scene::Y(105)}));
  EXPECT_EQ(lines[3].pen.color, static_cast<gdi::COLORREF>(b));
}

TEST(ChartRecords, AHollowCandleRecordIsOutlined) {
  Scene s;
  DrawingRecord r = Record(Scene::Time(1), static_cast<int>(gdi::RGB(0, 0, 255)), 105, 95, 98, 102);
  r.hollow = true;
  gdi::RecordingCanvas dc;
  s.g.DrawKlineRecords(dc, s.win, s.bars, {r});
  int outline = 0;
  // A hollow body comes out as four fills in the record's colour instead of one solid fill.
  for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) outline += p.color == gdi::RGB(0, 0, 255) ? 1 : 0;
  EXPECT_EQ(outline, 4);
}

TEST(ChartRecords, AHidingStickLeavesAGapAndTheNextColourTakesItsOwnPen) {
  Scene s;
  const gdi::COLORREF red = gdi::RGB(255, 0, 0);
  const gdi::COLORREF blue = gdi::RGB(0, 0, 255);
  // The middle record's colour, 0x010101, hides its stick: it has valid prices and a visible bar,
  // yet yields no line.
  std::vector<DrawingRecord> records = {Record(Scene::Time(0), static_cast<int>(red), 95, 105),
                                        Record(Scene::Time(1), 0x010101, 95, 105),
                                        Record(Scene::Time(2), static_cast<int>(blue), 96, 104)};
  // Only the first record's style counts: the third one sets no style of its own and is still
  // expected dotted, while its width and colour are its own.
  records[0].lineStyle = 1;  // the first record's style: dotted sticks
  records[2].width = 2;
  gdi::RecordingCanvas dc;
  s.g.DrawStickRecords(dc, s.win, s.bars, records, false);
  const auto lines = dc.Of(gdi::Op::Line);
  ASSERT_EQ(lines.size(), 2u);
  const auto x = [](int i) { return static_cast<int>(std::trunc(std::trunc(Scene::Edge(i)) - 5)); };
  EXPECT_EQ(lines[0].points, (std::vector<gdi::POINT>{{x(0), Scene::Y(95)}, {x(0), Scene::Y(105)}}));
  EXPECT_EQ(lines[0].pen, (gdi::Pen{gdi::PS_DOT, 1, red, false}));
  EXPECT_EQ(lines[1].points, (std::vector<gdi::POINT>{{x(2), Scene::Y(96)}, {x(2), Scene::Y(104)}}));
  EXPECT_EQ(lines[1].pen, (gdi::Pen{gdi::PS_DOT, 2, blue, false}));
  // Pens are kept under the style name, width and decimal colour joined without separators.
  EXPECT_TRUE(s.g.m_mapPen.count("虚线2" + std::to_string(static_cast<int>(blue))));
}

TEST(ChartRecords, TextsNameChartIconsPicturesOrAreWrittenCentredOnTheBar) {
  struct Case {
    ChartVariant variant;
    bool icons;
  };
  // Both variants get the same four records. The first bitmap is drawn by Terminal only, the
  // second by neither, and the picture and the plain text by both.
  for (const Case c : {Case{ChartVariant::Terminal, true}, Case{ChartVariant::Replay, false}}) {
    Scene s(c.variant);
    const std::vector<DrawingRecord> records = {Text(Scene::Time(1), "牛头.bmp", 100), Text(Scene::Time(2), "别的.bmp", 100),
                                                Text(Scene::Time(3), "logo.png", 100), Text(Scene::Time(4), "买入", 102)};
    gdi::RecordingCanvas dc;
    s.g.DrawTextImageRecords(dc, s.win, s.bars, records);
    const auto x = [](int i) { return static_cast<int>(std::trunc(Scene::Edge(i) - 5)); };
    std::vector<gdi::RECT> images;
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Image)) images.push_back(p.rect);
    std::vector<gdi::RECT> expected;
    // Bar 1 has its centre at x = 545 and price 100 at y = 120, so the 6 x 4 icon starts at (542,
    // 118).
    if (c.icons) expected.push_back(gdi::RectXYWH(x(1) - 3, Scene::Y(100) - 2, 6, 4));  // bitmap 201, centred
    expected.push_back(gdi::RectXYWH(x(3) - 5, Scene::Y(100) - 4, 10, 8));              // the picture, centred
    EXPECT_EQ(images, expected);
    const auto texts = dc.Of(gdi::Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "买入");
    // Centred across the bar only: the price marks the top of the text, not its middle.
    EXPECT_EQ(texts[0].rect.left, x(4) - dc.GetTextExtent("买入").cx / 2);
    EXPECT_EQ(texts[0].rect.top, Scene::Y(102));
    EXPECT_EQ(texts[0].textColor, gdi::RGB(250, 250, 0));
  }
}

TEST(ChartRecords, ARecordBetweenTwoBarsIsNeverDrawn) {
  Scene s;
  // Half a minute past bar 2. A record's time has to equal a bar's time; it is not moved to the
  // nearest bar.
  const double between = Scene::Time(2) + 30;
  DrawingRecord candle = Record(between, 255, 105, 95, 98, 102);
  DrawingRecord stick = Record(between, 255, 95, 105);
  DrawingRecord text = Text(between, "卖出", 100);
  gdi::RecordingCanvas dc;
  s.g.DrawKlineRecords(dc, s.win, s.bars, {candle});
  s.g.DrawStickRecords(dc, s.win, s.bars, {stick}, true);
  s.g.DrawTextImageRecords(dc, s.win, s.bars, {text});
  EXPECT_TRUE(dc.primitives().empty());
}

TEST(ChartRecords, RecordsOfBarsLeftOfTheViewAreSkippedAndEveryRecordOfAVisibleBarIsDrawn) {
  Scene s;
  // Bars 0 and 1 are now out of view, and bar 2 is in view without a record. The walk has to pass
  // both the old records and that gap, then take all three records of bar 3.
  s.g.m_nFirstIndex = 2;
  const std::vector<DrawingRecord> records = {Text(Scene::Time(0), "a", 100), Text(Scene::Time(1), "b", 100),
                                              Text(Scene::Time(3), "c", 100), Text(Scene::Time(3), "d", 100),
                                              Text(Scene::Time(3), "e", 100), Text(Scene::Time(4), "f", 100)};
  gdi::RecordingCanvas dc;
  s.g.DrawTextImageRecords(dc, s.win, s.bars, records);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"c", "d", "e", "f"}));
}

TEST(ChartRecords, DrawingsNeedTheBarsDrawnBeforeThem) {
  Scene s;
  TestIndicator drawings, curve;
  drawings.AddDrawings({Record(Scene::Time(2), 255, 105, 95, 98, 102)}, {});
  curve.AddCurve({CurveType(0, 100, -1), CurveType(0, 101, -1)});
  TestIndicator k;
  k.AddBars(s.bars);
  // Without bars drawn before it, a drawing target ends the pass.
  s.g.m_instr.arryIndicator = {&drawings.info, &curve.info};
  gdi::RecordingCanvas none;
  s.g.DrawKlineIndicators(none, false, true);
  EXPECT_TRUE(none.primitives().empty());
  s.g.m_instr.arryIndicator = {&k.info, &drawings.info, &curve.info};
  gdi::RecordingCanvas all;
  s.g.DrawKlineIndicators(all, false, true);
  EXPECT_EQ(all.Of(gdi::Op::Polyline).size(), 1u);
  bool candle = false;
  for (const gdi::Primitive& p : all.Of(gdi::Op::FillRect)) candle = candle || p.color == 255;
  EXPECT_TRUE(candle);
}

TEST(ChartRecords, SearchesByTime) {
  std::vector<DrawingRecord> records;
  for (const double t : {10, 20, 20, 20, 30, 40}) records.push_back(Record(t, 0, 0));
  struct Case {
    int start, count;
    std::int64_t time;
    int first;  // FindFirstRecordAtTime
    bool any;   // FindRecordAtTime finds a record of that time (else returns start)
  };
  // Positions 0 to 5 hold 10, 20, 20, 20, 30, 40. Time 20 gives 1 from start 0 but 2 from start 2,
  // and a count of 4 keeps 30, at position 4, out of reach. A miss returns start, so a caller must
  // compare the time found there: from start 0, position 0 is a hit for 10 and a miss for 25.
  const Case cases[] = {
      {0, 6, 20, 1, true},  {0, 6, 25, 0, false}, {2, 6, 20, 2, true},  {0, 6, 40, 5, true},
      {0, 4, 30, 0, false}, {3, 6, 10, 3, false}, {0, 6, 10, 0, true},  {5, 6, 50, 5, false},
      {0, 9, 40, 5, true},  // a count beyond the records stops at the last one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFirstRecordAtTime(records, c.start, c.count, c.time), c.first) << c.start << " " << c.time;
    const int any = FindRecordAtTime(records, c.start, c.count, c.time);
    if (c.any) {
      // Any of several equal records may come back, so the time is compared and not the position.
      EXPECT_EQ(records[any].time, static_cast<double>(c.time)) << c.start << " " << c.time;
      EXPECT_GE(any, c.start);
    } else {
      EXPECT_EQ(any, c.start) << c.start << " " << c.time;
    }
  }
}

TEST(ChartRecords, NumberMarkAnchorsBesideTheBar) {
  Scene s;
  TestIndicator k;
  std::vector<TickValue>& bars = k.AddBars(s.bars);
  bars[2].high = 104;
  bars[2].low = 96;
  s.g.m_instr.arryIndicator = {&k.info};
  const int x = static_cast<int>(Scene::Edge(2)) - 9;  // the slot edge less trunc(0.5 x 10 + 4)
  EXPECT_EQ(s.g.IconPointAtTime(Scene::Time(2), 101, &bars), (gdi::POINT{x, Scene::Y(101)}));
  IconType icon;
  icon.m_time = Scene::Time(2);
  icon.m_bFlag = true;
  // The flag picks the side: true puts the anchor 16 pixels above the high (60 - 16 = 44), false
  // 16 pixels below the low (160 + 16 = 176).
  EXPECT_EQ(s.g.IconPointAtBar(&bars, icon), (gdi::POINT{x, Scene::Y(104) - 16}));
  icon.m_bFlag = false;
  EXPECT_EQ(s.g.IconPointAtBar(&bars, icon), (gdi::POINT{x, Scene::Y(96) + 16}));
  const std::vector<TickValue> empty;
  // With an empty or null bar list the anchor is the zero point.
  EXPECT_EQ(s.g.IconPointAtTime(Scene::Time(2), 101, &empty), (gdi::POINT{}));
  EXPECT_EQ(s.g.IconPointAtBar(nullptr, icon), (gdi::POINT{}));
}
