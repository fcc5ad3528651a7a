// Icons, number marks and trade arrows on their bars, read from a recording
// canvas. The picture loader gives every bitmap its own size, so a drawn
// picture tells its id; anchors are worked out here from the bars.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "chart/chart_bitmaps.h"
#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

using charttest::Bar;
using charttest::StyleGuard;
using charttest::TestIndicator;

namespace {

constexpr double kT0 = charttest::kT0;

// Bitmap `id` is (2 x (id % 100) + 6) x (2 x (id / 100) + 4) pixels (even sides: exact halves).
gdi::SIZE BitmapSize(int id) { return {2 * (id % 100) + 6, 2 * (id / 100) + 4}; }

bool SizedLoader(const std::string& path, gdi::Image& out) {
  for (const auto& [id, file] : ChartBitmaps::FileTable()) {
    if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0) {
      out = gdi::Image(BitmapSize(id).cx, BitmapSize(id).cy, 0xFF0000FF);
      return true;
    }
  }
  return false;
}

// A drawn bitmap: its id (by size) and the anchor it was drawn at: the top
// edge for pictures hanging below the anchor, the bottom edge (+ gap) for
// pictures above it, the centre otherwise; horizontally the centre.
struct Drawn {
  int id;
  int x;
  int y;
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "{" << d.id << ", " << d.x << ", " << d.y << "}";
}

std::vector<Drawn> Bitmaps(const gdi::RecordingCanvas& dc, int gap) {
  std::vector<Drawn> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Image)) {
    int id = -1;
    for (const auto& [candidate, file] : ChartBitmaps::FileTable()) {
      if (BitmapSize(candidate) == p.imageSize) id = candidate;
    }
    const int w = p.imageSize.cx;
    const int h = p.imageSize.cy;
    const bool above = id == 101 || id == 102 || id == 104;
    const bool below = id == 100 || id == 103 || id == 105;
    const int y = above ? p.rect.top + h + gap : below ? p.rect.top - gap : p.rect.top + h / 2;
    out.push_back({id, p.rect.left + w / 2, y});
  }
  return out;
}

// Main window (10, 20)-(610, 220) showing 90..110, sub-window 1 below it
// showing 0..10; five one-minute bars at 10 pixels a slot, 30 pixels blank.
struct Scene {
  explicit Scene(std::vector<TickValue> bars = Bars()) : g(Setup()) {
    g.m_dBarSpace = 10;
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = static_cast<int>(bars.size()) - 1;
    g.m_nRightBlank = 30;
    g.m_nCycleValue = 1;
    g.m_nCycleUnit = 60;
    g.m_rcMain = gdi::RECT{10, 20, 610, 220};
    g.m_arrSubRect = {gdi::RECT{10, 220, 610, 320}};
    g.m_arryKbar = {ChartValueRange{110, 90}, ChartValueRange{10, 0}};
    k.AddBars(std::move(bars));
    g.m_instr.arryIndicator = {&k.info};
    win = ChartPaintWindow{g.m_rcMain, g.m_arryKbar[0], false};
  }
  static ChartSetup Setup() {
    ChartSetup s;
    s.installDir = "/suite";
    s.imageLoader = SizedLoader;
    return s;
  }
  // Bar i: high 100 + i, low 96 + i.
  static std::vector<TickValue> Bars() {
    std::vector<TickValue> bars;
    for (int i = 0; i < 5; ++i) bars.push_back(Bar(kT0 + 60.0 * i, 98 + i, 100 + i, 96 + i, 99 + i));
    return bars;
  }
  const std::vector<TickValue>& bars() const { return *k.bars[0]; }
  double Edge(int i) const { return 610 - 30 - (g.m_nLastIndex - i) * 10.0; }
  int Centre(int i) const { return static_cast<int>(std::trunc(std::trunc(Edge(i)) - 5)); }
  static int Y(double v) { return static_cast<int>(std::trunc((110 - v) * 200 / 20 + 20)); }
  static int DownY(double v) { return static_cast<int>(std::trunc(220 - (110 - v) * 200 / 20)); }

  StyleGuard style;
  CStockGraph g;
  TestIndicator k;
  ChartPaintWindow win;
};

IconType Icon(double time, int id, int colour = 0, bool above = false, double value = 0) {
  IconType icon;
  icon.m_time = time;
  icon.m_value = value;
  icon.m_IconId = colour;  // the run-time's record keeps the colour here
  icon.m_bFlag = above;
  icon.m_nValue2 = id;
  return icon;
}

TradeType Trade(double time, SIGNAL_KIND direction) {
  TradeType t;
  t.direction = direction;
  t.tradeTime = time;
  return t;
}

}  // namespace

TEST(ChartMarks, AFirstIdOfNineOrLessWritesEveryRecordAsANumber) {
  Scene s;
  const int red = static_cast<int>(gdi::RGB(255, 0, 0));
  const int green = static_cast<int>(gdi::RGB(0, 255, 0));
  const std::vector<IconType> icons = {
      Icon(kT0 + 60, 5, red, true),           // above the high of bar 1
      Icon(kT0 + 120, 150, green, false),     // an id above 9 is a number too: under the low of bar 2
      Icon(kT0 + 180, 0, red, true),          // 0 writes nothing
      Icon(kT0 + 240, 3, green, false, 102),  // at the price 102 of bar 4
      Icon(kT0 - 600, 7, red, true),          // before the bars: bar 0, not shown below
  };
  s.g.m_nFirstIndex = 1;
  gdi::RecordingCanvas dc;
  dc.SetBkMode(gdi::TRANSPARENT);
  s.g.DrawIconTargets(dc, s.win, s.bars(), icons);
  // x: the slot edge less trunc(10 x 0.5 + 4) = 9; 16 pixels off the high or low.
  const auto texts = dc.Of(gdi::Op::Text);
  ASSERT_EQ(texts.size(), 3u);
  const auto at = [&](int i) { return static_cast<int>(std::trunc(s.Edge(i))) - 9; };
  EXPECT_EQ(texts[0].text, "5");
  EXPECT_EQ(texts[0].rect.left, at(1));
  EXPECT_EQ(texts[0].rect.top, Scene::Y(101) - 16);
  EXPECT_EQ(texts[0].textColor, static_cast<gdi::COLORREF>(red));
  EXPECT_EQ(texts[1].text, "150");
  EXPECT_EQ(texts[1].rect.top, Scene::Y(98) + 16);
  EXPECT_EQ(texts[1].textColor, static_cast<gdi::COLORREF>(green));
  EXPECT_EQ(texts[2].text, "3");
  EXPECT_EQ(texts[2].rect.left, at(4));
  EXPECT_EQ(texts[2].rect.top, Scene::Y(102));
  EXPECT_EQ(texts[0].font.height, 13);
  EXPECT_TRUE(dc.Of(gdi::Op::Image).empty());
}

TEST(ChartMarks, BitmapIconsStandAtTheirBarsByTheRangePercentage) {
  Scene s;
  // Record i belongs to bar i; the range is 20, so 10 % is 2 above the high
  // and -5 % is 1 below the low.
  const std::vector<IconType> icons = {Icon(0, 100, 0, false, 10), Icon(0, -1), Icon(0, 102, 0, false, -5),
                                       Icon(0, 200, 0, false, 0), Icon(0, 103, 0, false, 50)};
  s.g.m_nLastIndex = 3;  // bar 4 is not shown
  gdi::RecordingCanvas dc;
  s.g.DrawIconTargets(dc, s.win, s.bars(), icons);
  EXPECT_EQ(Bitmaps(dc, 0), (std::vector<Drawn>{{100, s.Centre(0), Scene::Y(102)},
                                               {102, s.Centre(2), Scene::Y(97)},
                                               {200, s.Centre(3), Scene::Y(99)}}));
  EXPECT_TRUE(dc.Of(gdi::Op::Text).empty());
  // Nothing in a window narrower than the right blank.
  gdi::RecordingCanvas narrow;
  ChartPaintWindow small = s.win;
  small.rc.right = small.rc.left + 29;
  s.g.DrawIconTargets(narrow, small, s.bars(), icons);
  EXPECT_TRUE(narrow.primitives().empty());
}

TEST(ChartMarks, TradeArrowsStackPerBarAboveTheHighAndUnderTheLow) {
  struct Case {
    const char* what;
    bool upsideDown;
    std::vector<TradeType> trades;
    std::vector<Drawn> want;  // anchors before the 5-pixel gap
  };
  const auto hi = [](int bar) { return Scene::Y(100 + bar); };
  const auto lo = [](int bar) { return Scene::Y(96 + bar); };
  const auto hiDown = [](int bar) { return Scene::DownY(100 + bar); };
  const auto loDown = [](int bar) { return Scene::DownY(96 + bar); };
  Scene s;
  const Case cases[] = {
      {"two sells in one bar",
       false,
       {Trade(kT0 + 60, SHORT_BUY), Trade(kT0 + 70, LONG_SELL)},
       {{kBmpGreenDown, s.Centre(1), hi(1)}, {kBmpRedDown, s.Centre(1), hi(1) - 16}}},
      {"a buy and a sell",
       false,
       {Trade(kT0 + 120, LONG_BUY), Trade(kT0 + 130, SHORT_BUY), Trade(kT0 + 150, SHORT_SELL)},
       {{kBmpRedUp, s.Centre(2), lo(2)}, {kBmpGreenDown, s.Centre(2), hi(2)}, {kBmpGreenUp, s.Centre(2), lo(2) + 16}}},
      {"stacks start again on every bar",
       false,
       {Trade(kT0 + 60, LONG_SELL), Trade(kT0 + 180, LONG_SELL)},
       {{kBmpRedDown, s.Centre(1), hi(1)}, {kBmpRedDown, s.Centre(3), hi(3)}}},
      {"another direction at the previous arrow's height",
       false,
       {Trade(kT0 + 60, LONG_BUY), Trade(kT0 + 61, SIGNAL_WARNING), Trade(kT0 + 62, LONG_BUY)},
       {{kBmpRedUp, s.Centre(1), lo(1)}, {kBmpRedUp, s.Centre(1), lo(1)}, {kBmpRedUp, s.Centre(1), lo(1) + 16}}},
      {"upside down the offsets change roles",
       true,
       {Trade(kT0 + 60, SHORT_BUY), Trade(kT0 + 70, LONG_SELL), Trade(kT0 + 80, LONG_BUY), Trade(kT0 + 90, LONG_BUY)},
       {{kBmpGreenDown, s.Centre(1), hiDown(1)},
        {kBmpRedDown, s.Centre(1), hiDown(1) + 16},
        {kBmpRedUp, s.Centre(1), loDown(1)},
        {kBmpRedUp, s.Centre(1), loDown(1) - 16}}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.g.m_bInvertY = c.upsideDown;
    gdi::RecordingCanvas dc;
    scene.g.DrawTradeMarks(dc, c.trades, &scene.bars());
    EXPECT_EQ(Bitmaps(dc, 5), c.want) << c.what;
  }
}

TEST(ChartMarks, ATradeIsDrawnOnTheBarWhosePeriodHoldsItOrNowhere) {
  // Bars at 0, 60, 120 and, after a break, 600 and 660 seconds.
  std::vector<TickValue> bars = Scene::Bars();
  bars[3].tradeTime = kT0 + 600;
  bars[4].tradeTime = kT0 + 660;
  Scene s(bars);
  const std::vector<TradeType> trades = {Trade(kT0 - 1, LONG_BUY),  Trade(kT0 + 179, LONG_BUY),
                                         Trade(kT0 + 180, LONG_BUY), Trade(kT0 + 300, LONG_BUY),
                                         Trade(kT0 + 600, LONG_BUY), Trade(kT0 + 720, LONG_BUY)};
  gdi::RecordingCanvas dc;
  s.g.DrawTradeMarks(dc, trades, &s.bars());
  EXPECT_EQ(Bitmaps(dc, 5), (std::vector<Drawn>{{kBmpRedUp, s.Centre(2), Scene::Y(98)},
                                               {kBmpRedUp, s.Centre(3), Scene::Y(99)}}));
  // Only the shown bars.
  s.g.m_nFirstIndex = 3;
  gdi::RecordingCanvas shown;
  s.g.DrawTradeMarks(shown, trades, &s.bars());
  EXPECT_EQ(Bitmaps(shown, 5), (std::vector<Drawn>{{kBmpRedUp, s.Centre(3), Scene::Y(99)}}));
}

TEST(ChartMarks, TradesOfASubWindowIndicatorAreMarkedInTheMainWindow) {
  Scene s;
  TestIndicator strategy(1);
  std::vector<TradeType> trades = {Trade(kT0 + 60, LONG_SELL)};
  strategy.AddTarget(DRAW_TRADE).TradeDataVecPtr = &trades;
  s.g.m_instr.arryIndicator.push_back(&strategy.info);
  gdi::RecordingCanvas dc;
  s.g.DrawKlineIndicators(dc, false, false);
  EXPECT_EQ(Bitmaps(dc, 5), (std::vector<Drawn>{{kBmpRedDown, s.Centre(1), Scene::Y(101)}}));
}
