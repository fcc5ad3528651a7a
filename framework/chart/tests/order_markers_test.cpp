// Order and position markers across the main window: texts, ticks and
// lines, the preview of a draw-line order, the upside-down axis, empty
// ranges, and the replay program's working orders and minute chart.
// The K-line scene: main window (10, 20)-(610, 220) showing 90..110.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "scene_fixture.h"

using namespace charttest;

namespace {

constexpr int kFont = 13;  // the recording canvas: Latin characters half as wide

// Width of a text by the recording canvas's rule, counted here by hand:
// ASCII characters 6 pixels, the others 13.
int WidthOf(const std::string& s) {
  int w = 0;
  // Walks the UTF-8 text one character at a time; the lead byte gives the length: four bytes from
  // 0xF0, three from 0xE0, otherwise two. Continuation bytes are not checked, so the text must be
  // valid UTF-8. "多单3手 104.5" has three wide and seven ASCII characters: 3 x 13 + 7 x 6 = 81
  // pixels.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      w += kFont / 2;
      i += 1;
    } else {
      w += kFont;
      i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    }
  }
  return w;
}

// Sets just the fields given here; the contract code and the id keep their defaults, because these
// lines go straight into an entry and not through the store.
DrawOrderLine Line(int kind, double price, int volume) {
  DrawOrderLine line;
  line.kind = kind;
  line.price = price;
  line.volume = volume;
  return line;
}

// The 200-pixel window shows 20 price units, so one unit is 10 pixels, counted down from 110 at y
// 20: 104.5 gives 5.5 x 10 + 20 = 75. The fraction is cut off, not rounded.
int Y(double price) { return static_cast<int>(std::trunc((110 - price) * 10 + 20)); }

// A K-line scene whose chart points at its contract's entry in the mark store. Tests fill the
// entry directly and without the lock, which works because one thread does both the filling and
// the painting.
struct MarkerScene : KlineScene {
  explicit MarkerScene(ChartVariant v = ChartVariant::Terminal) : KlineScene(v) {
    // FindOrAdd takes the held lock as an argument. The lock ends with the constructor while the
    // entry pointer stays in use, so this relies on the store keeping its entries in place.
    auto held = marks.Lock();
    entry = &marks.FindOrAdd(g.m_instr.contractCode, held);
    g.m_pOrderData = entry;
  }
  void Add(int kind, double price, int volume) { entry->arryDraworderdata.push_back(Line(kind, price, volume)); }
  void Paint(PaintCanvas& dc) { g.DrawOrderMarkers(dc); }
  bool DrawsNoLine() {
    PaintCanvas dc;
    g.DrawOrderMarkers(dc);
    return dc.Of(gdi::Op::Line).empty();
  }
  // Gives the top of the first text drawn, or -1 when there is none, so a missing marker fails the
  // comparison instead of reading past an empty list.
  int FirstTextTop() {
    PaintCanvas dc;
    g.DrawOrderMarkers(dc);
    const auto texts = TextsOf(dc);
    return texts.empty() ? -1 : texts[0].y;
  }
  // The lines drawn at a height, as from-to x pairs.
  static std::vector<std::pair<int, int>> LinesAt(const gdi::RecordingCanvas& dc, int y) {
    std::vector<std::pair<int, int>> out;
    // Both ends must lie at the height, which leaves out vertical and sloping lines. The pairs
    // keep the drawing order, so the tick comes before the long line.
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
      if (p.points[0].y == y && p.points[1].y == y) out.push_back({p.points[0].x, p.points[1].x});
    }
    return out;
  }
  OrderMarkEntry* entry = nullptr;
};

}  // namespace

// Each marker has a price of its own, so a height identifies one marker and must yield exactly its
// tick and its line.
TEST(OrderMarkers, TextsTicksAndLines) {
  MarkerScene s;
  s.entry->longLine = Line(kLineLongPosition, 104.5, 3);
  s.entry->shortLine = Line(kLineShortPosition, 95, 2);
  struct Row {
    int kind;
    double price;
    const char* text;
  };
  const Row rows[] = {
      {2, 101, "买1手 101.0"},      {3, 102, "卖1手 102.0"},      {4, 103, "止盈1手 103.0"},
      {6, 103.5, "止盈1手 103.5"},  {5, 97, "止损1手 97.0"},      {7, 96.5, "止损1手 96.5"},
      {8, 106, "警 1手 106.0"},     {11, 107, "平多1手 107.0"},   {12, 93, "平空1手 93.0"},
      {14, 92, "平多做空1手 92.0"}, {15, 91, "平空做多1手 91.0"},
  };
  for (const Row& r : rows) s.Add(r.kind, r.price, 1);
  PaintCanvas dc;
  s.Paint(dc);

  // The two position lines come first, long before short, then the list in the order it was
  // filled. A text starts at x 15, where the tick ends, and 5 pixels above the line.
  std::vector<DrawnText> want = {{"多单3手 104.5", 15, Y(104.5) - 5, kCross}, {"空单2手 95.0", 15, Y(95) - 5, kCross}};
  for (const Row& r : rows) want.push_back({r.text, 15, Y(r.price) - 5, kCross});
  EXPECT_EQ(TextsOf(dc), want);
  for (const DrawnText& t : want) {
    // Adds back the 5 pixels to get from the text's top to the line's height. For "多单3手 104.5" the
    // long line then starts at 10 + 81 + 8 = 99.
    const int y = t.y + 5;
    // Tick, then the line from beyond the text to the right edge.
    EXPECT_EQ(MarkerScene::LinesAt(dc, y), (std::vector<std::pair<int, int>>{{10, 15}, {10 + WidthOf(t.text) + 8, 610}}))
        << t.text;
  }
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
    EXPECT_EQ(p.pen.style, gdi::PS_DOT);
    EXPECT_EQ(p.pen.color, kCross);
  }
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) EXPECT_EQ(p.bkColor, kBk);
}

// A kind without a text keeps its tick but gets neither text nor long line, while a position of 0
// lots draws nothing.
TEST(OrderMarkers, KindsWithoutTextAndEmptyPositions) {
  MarkerScene s;
  s.entry->longLine = Line(kLineLongPosition, 104, 0);  // 0 lots
  s.Add(9, 101, 1);
  s.Add(13, 99, 1);
  PaintCanvas dc;
  s.Paint(dc);
  EXPECT_TRUE(TextsOf(dc).empty());
  EXPECT_EQ(MarkerScene::LinesAt(dc, Y(101)), (std::vector<std::pair<int, int>>{{10, 15}}));
  EXPECT_EQ(MarkerScene::LinesAt(dc, Y(99)), (std::vector<std::pair<int, int>>{{10, 15}}));
  EXPECT_TRUE(MarkerScene::LinesAt(dc, Y(104)).empty());
  // The 0-lot long line is still found at its price.
  EXPECT_TRUE(s.g.HitTestPositionLines(300, Y(104) + 3));
  EXPECT_EQ(s.g.m_nHitItem, 1);
  EXPECT_FALSE(s.g.HitTestPositionLines(10, Y(104)));
}

TEST(OrderMarkers, PreviewLineWithItsPrice) {
  MarkerScene s;
  s.g.m_bDrawOrderPreview = true;
  // Height 70 reads as 110 - (70 - 20) / 10 = 105. The five characters of "105.0" are 30 pixels
  // wide, so the long line starts at 48.
  s.g.m_ptDrawOrder = {300, 70};  // 105
  PaintCanvas dc;
  s.Paint(dc);
  EXPECT_EQ(TextsOf(dc), (std::vector<DrawnText>{{"105.0", 15, 65, kCross}}));
  const auto lines = MarkerScene::LinesAt(dc, 70);
  EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{10, 15}, {10 + 30 + 8, 610}}));
  // The solid pen tells the preview from placed orders, which are dotted.
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) EXPECT_EQ(p.pen.style, gdi::PS_SOLID);

  // Outside every window the price is not above 0: no preview.
  s.g.m_ptDrawOrder = {300, 400};
  EXPECT_TRUE(s.DrawsNoLine());
}

// With the usual range the price 100 sits at height 120, where the hit tests point, so a miss
// there comes from the range or the missing entry and not from a wrong position.
TEST(OrderMarkers, EmptyOrMissingRange) {
  MarkerScene s;
  s.entry->longLine = Line(kLineLongPosition, 100, 2);
  s.Add(kLineBuy, 100, 1);
  s.g.m_arryKbar[0] = ChartValueRange{100, 100};  // empty: nowhere to place a price
  EXPECT_TRUE(s.DrawsNoLine());
  EXPECT_FALSE(s.g.HitTestConditionMarkers(300, 120));
  s.g.m_arryKbar.clear();  // before the first range
  EXPECT_TRUE(s.DrawsNoLine());
  // A usable range, higher value first, is put back so that the null entry alone explains why
  // nothing is drawn.
  s.g.m_arryKbar = {ChartValueRange{110, 90}};
  s.g.m_pOrderData = nullptr;
  EXPECT_TRUE(s.DrawsNoLine());
  EXPECT_FALSE(s.g.HitTestConditionMarkers(300, 120));
}

// Drawing, hit testing and dragging must share the same upside-down conversion; if one of them
// used the upright axis, a line would jump when grabbed or dropped.
TEST(OrderMarkers, UpsideDownLinesSitWhereTheirPriceIsRead) {
  MarkerScene s;
  s.g.m_bInvertY = true;
  s.g.m_nDragMode = 1;
  s.Add(kLineBuy, 101, 1);
  // Upside down the height counts from the bottom edge: 220 - 90 = 130, where the upright axis
  // would give 110.
  const int y101 = static_cast<int>(std::trunc(220 - (110 - 101) * 10.0));  // 130
  EXPECT_EQ(s.FirstTextTop(), y101 - 5);
  s.g.OnKlineLButtonDown({300, y101 + 2});
  // The press 2 pixels below the line has to switch to drag mode 15; without that the move below
  // would not change the price.
  ASSERT_EQ(s.g.m_nDragMode, 15);
  s.g.OnChartMouseMove({300, 100});
  const double price = s.entry->arryDraworderdata[0].price;
  EXPECT_DOUBLE_EQ(price, 90 + 20 * (80.0 / 200));  // 98, read upside down
  EXPECT_DOUBLE_EQ(price, s.g.PointToValue({300, 100}));
  EXPECT_EQ(s.FirstTextTop(), 100 - 5);  // shown where it was dropped
}

TEST(OrderMarkers, ReplayWorkingOrders) {
  for (ChartVariant v : {ChartVariant::Replay, ChartVariant::Terminal}) {
    MarkerScene s(v);
    // Kinds 16 to 19 inside the range are shown. The orders at 110 and 90 lie exactly on the
    // range's ends and are left out, as is kind 20.
    s.entry->arryEntrust = {{16, 101, 1}, {17, 102, 2}, {18, 103, 3}, {19, 104, 4}, {16, 110, 1}, {17, 90, 1}, {20, 100, 1}};
    PaintCanvas dc;
  s.Paint(dc);
    if (v == ChartVariant::Terminal) {
      EXPECT_TRUE(TextsOf(dc).empty());
      continue;
    }
    const ChartStyle& st = Graph_Style();
    const std::vector<DrawnText> want = {{"委托开多1手 101.0", 15, Y(101) - 5, st.m_clrEntrustBuy},
                                         {"委托开空2手 102.0", 15, Y(102) - 5, st.m_clrEntrustSell},
                                         {"委托平多3手 103.0", 15, Y(103) - 5, st.m_clrEntrustSell},
                                         {"委托平空4手 104.0", 15, Y(104) - 5, st.m_clrEntrustBuy}};
    EXPECT_EQ(TextsOf(dc), want);
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
      EXPECT_EQ(p.pen.style, gdi::PS_DOT);
      // Opening long (101) and closing short (104) are both purchases and share the buy colour;
      // the other two use the sell colour.
      const bool buy = p.points[0].y == Y(101) || p.points[0].y == Y(104);
      EXPECT_EQ(p.pen.color, buy ? st.m_clrEntrustBuy : st.m_clrEntrustSell);
    }
  }
}

TEST(OrderMarkers, ReplayMinuteChartDrawsThem) {
  for (ChartVariant v : {ChartVariant::Replay, ChartVariant::Terminal}) {
    MarkerScene s(v);
    std::vector<std::string> steps;
    // The chart reports its paint steps by name through this callback. It captures the list by
    // reference, so the list must outlive the painting.
    s.g.m_paintTrace = [&](const char* step) { steps.emplace_back(step); };
    PaintCanvas dc;
    s.g.DrawMinuteChart(dc, gdi::RECT{0, 0, 800, 400});
    const bool drawn = std::find(steps.begin(), steps.end(), "DrawOrderMarkers") != steps.end();
    EXPECT_EQ(drawn, v == ChartVariant::Replay);
    if (v == ChartVariant::Replay) {
      EXPECT_EQ(s.g.m_pOrderData, s.entry);
    }
  }
}
