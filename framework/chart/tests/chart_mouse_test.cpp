// The mouse and the arrow keys on the chart: hit kinds and cursors, the
// cross-hair toggle, panning, splitters, moving drawn items, the range
// selection's zoom and statistics, the minute chart's press and release,
// and the replay program's panel tabs, key-repeat limit and minute presses.
// The K-line scene of scene_fixture.h: value v at y = (110 - v) x 10 + 20 in
// the main window, sub-window 1 from y 230.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "scene_fixture.h"

using namespace charttest;

namespace {

// The scene with drawn items and the order marks of its contract: an order
// line at 101 (y 110), a long position of 0 lots at 104 (y 80) and a short
// one at 96 (y 160); a signal arrow around (200, 100).
struct MouseScene : KlineScene {
  explicit MouseScene(ChartVariant variant = ChartVariant::Terminal, std::function<std::int64_t()> tickClock = {})
      : KlineScene(variant, std::move(tickClock)) {
    g.m_pToolData = &tools;
    g.m_nDragMode = 1;
    g.m_rcCycleSel = gdi::RECT{100, 0, 150, 15};
    ToolSignalItem s;
    s.polygon = {gdi::POINT{195, 95}, {205, 95}, {205, 105}, {195, 105}, {195, 105}, {195, 105}, {195, 95}};
    tools.arrySignal.push_back(s);
    auto held = marks.Lock();
    OrderMarkEntry& e = marks.FindOrAdd(g.m_instr.contractCode, held);
    e.arryDraworderdata.push_back(DrawOrderLine{kLineBuy, 101, 1, true, 7, "rbZL"});
    e.longLine = DrawOrderLine{kLineLongPosition, 104, 0, false, 0, "rbZL"};
    e.shortLine = DrawOrderLine{kLineShortPosition, 96, 2, false, 0, "rbZL"};
    g.m_pOrderData = &e;
  }
  DrawOrderLine& OrderLine() { return g.m_pOrderData->arryDraworderdata[0]; }
  void Click(gdi::POINT down, gdi::POINT up) {
    g.OnKlineLButtonDown(down);
    g.OnChartMouseMove(up);
    g.OnKlineLButtonUp(up);
  }
  ToolDataSet tools{"rbZL", 60};
};

int CodeCount(const RecordingSink& sink, int code) {
  int n = 0;
  for (const auto& [target, notice] : sink.posted) n += notice.code == code;
  return n;
}

}  // namespace

TEST(ChartMouse, HitOrderAndCursorKinds) {
  struct Case {
    gdi::POINT p;
    int kind;
    int item;  // m_nHitItem where it matters (-1: not checked)
    ChartCursor cursor;
  };
  const Case cases[] = {
      {{300, 230}, 1, -1, ChartCursor::SizeNS},  // splitter of sub-window 1
      {{300, 236}, 1, -1, ChartCursor::SizeNS},
      {{200, 100}, 3, 0, ChartCursor::Hand},     // the signal arrow
      {{300, 110}, 7, 0, ChartCursor::Hand},     // the order line
      {{300, 113}, 7, 0, ChartCursor::Hand},     // 3 pixels off: still
      {{300, 114}, 0, -1, ChartCursor::Arrow},   // 4 pixels off
      {{10, 110}, 0, -1, ChartCursor::Arrow},    // on the main window's left edge
      {{609, 110}, 7, 0, ChartCursor::Hand},
      {{300, 80}, 8, 1, ChartCursor::Hand},      // long position of 0 lots: hit at its price
      {{300, 157}, 8, 2, ChartCursor::Hand},     // short position
      {{120, 5}, 10, -1, ChartCursor::SizeWE},   // cycle selector: cursor kept
      {{300, 50}, 0, -1, ChartCursor::Arrow},
  };
  for (const Case& c : cases) {
    MouseScene s;
    s.g.m_nCursorId = ChartCursor::SizeWE;
    s.g.OnChartMouseMove(c.p);
    EXPECT_EQ(s.g.m_nHitType, c.kind) << c.p.x << "," << c.p.y;
    if (c.item >= 0) {
      EXPECT_EQ(s.g.m_nHitItem, c.item) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(s.g.m_nCursorId, c.cursor) << c.p.x << "," << c.p.y;
  }

  // An arrow over an order line wins; the order line over a position line.
  MouseScene s;
  s.tools.arrySignal[0].polygon = {gdi::POINT{295, 105}, {305, 105}, {305, 115}, {295, 115}, {295, 115}, {295, 115}, {295, 105}};
  s.g.OnChartMouseMove({300, 110});
  EXPECT_EQ(s.g.m_nHitType, 3);
  s.g.m_pOrderData->longLine.price = 101;
  s.g.OnChartMouseMove({350, 110});
  EXPECT_EQ(s.g.m_nHitType, 7);

  // A position line counts only on a chart with indicators.
  MouseScene bare;
  bare.g.m_instr.arryIndicator.clear();
  bare.g.OnChartMouseMove({300, 157});
  EXPECT_EQ(bare.g.m_nHitType, 0);

  // A change of the hit kind repaints; the same kind again does not.
  MouseScene r;
  r.g.OnChartMouseMove({300, 110});
  r.g.OnChartMouseMove({301, 110});
  r.g.OnChartMouseMove({300, 50});
  EXPECT_EQ(r.sink.invalidations, 2);
}

TEST(ChartMouse, OrderLinesNeedARange) {
  MouseScene s;
  s.g.m_arryKbar.clear();  // no range computed yet
  s.g.OnChartMouseMove({300, 110});
  EXPECT_EQ(s.g.m_nHitType, 0);
  EXPECT_FALSE(s.g.HitTestConditionMarkers(300, 110));
  EXPECT_FALSE(s.g.HitTestPositionLines(300, 80));
}

TEST(ChartMouse, ClickTogglesTheCrossHair) {
  MouseScene s;
  s.Click({300, 100}, {301, 100});  // 1 pixel: a click
  EXPECT_TRUE(s.g.m_bShowCross);
  EXPECT_EQ(s.g.m_nDragMode, 1);
  EXPECT_EQ(s.g.m_nLastIndex, 66);
  EXPECT_EQ(CodeCount(s.sink, kNoticeCursorTime), 2);     // main window and chart window
  EXPECT_EQ(CodeCount(s.sink, kNoticeIndicatorList), 2);  // a plain click names the chart
  EXPECT_EQ(s.g.m_ptClick, (gdi::POINT{300, 100}));
  s.Click({300, 100}, {300, 100});
  EXPECT_FALSE(s.g.m_bShowCross);

  // A release outside the plot area toggles nothing.
  MouseScene out;
  out.g.OnKlineLButtonDown({300, 100});
  out.g.OnKlineLButtonUp({300, 330});
  EXPECT_FALSE(out.g.m_bShowCross);
}

TEST(ChartMouse, PanningMovesTwoBarsPerBarWidth) {
  struct Case {
    int dx;
    int last;
    int mode;
  };
  const Case cases[] = {
      {30, 60, 0},    // three bar widths right: six bars back
      {-30, 72, 0},
      {29, 61, 0},    // -5.8 bars: truncated toward zero
      {-2, 66, 0},    // 2 pixels start panning
      {1, 66, 1},     // 1 pixel does not
      {2000, 1, 0},   // never below 1
  };
  for (const Case& c : cases) {
    MouseScene s;
    s.g.m_bShowCross = false;
    s.g.OnKlineLButtonDown({300, 100});
    s.g.m_bShowCross = true;
    s.g.OnChartMouseMove({300 + c.dx, 100});
    EXPECT_EQ(s.g.m_nLastIndex, c.last) << c.dx;
    EXPECT_EQ(s.g.m_nDragMode, c.mode) << c.dx;
    if (c.mode == 0) {
      EXPECT_FALSE(s.g.m_bShowCross) << c.dx;
      EXPECT_FALSE(s.g.m_bFollowLast) << c.dx;
      EXPECT_EQ(s.g.m_nCursorId, ChartCursor::SizeWE) << c.dx;
      s.g.OnKlineLButtonUp({300 + c.dx, 100});
      EXPECT_EQ(s.g.m_nDragMode, 1) << c.dx;
      EXPECT_FALSE(s.g.m_bShowCross) << c.dx;
    }
  }
}

TEST(ChartMouse, SplitterStaysInsideItsNeighboursAndStoresItsRatio) {
  MouseScene s;
  s.g.OnKlineLButtonDown({300, 230});
  ASSERT_EQ(s.g.m_nDragMode, 2);
  const struct {
    int y, kept;
  } moves[] = {{5, 25}, {24, 25}, {26, 26}, {400, 315}, {316, 315}, {250, 250}};
  for (const auto& m : moves) {
    s.g.OnChartMouseMove({300, m.y});
    EXPECT_EQ(s.g.m_nSplitterY, m.kept) << m.y;
  }
  s.g.OnKlineLButtonUp({300, 250});
  ASSERT_EQ(s.g.m_vRectRate.size(), 1u);
  EXPECT_DOUBLE_EQ(s.g.m_vRectRate[0], (250.0 - 20) / 300);
  EXPECT_EQ(s.g.m_arrSubRect[0].top, 250);
  EXPECT_EQ(s.g.m_nDragMode, 1);
  EXPECT_FALSE(s.g.m_bShowCross);
}

TEST(ChartMouse, PressOnATwoPointItemPicksThePointOrTheWhole) {
  struct Case {
    gdi::POINT p;
    int mode;
  };
  const Case cases[] = {{{106, 152}, 9}, {{107, 156}, 9}, {{108, 150}, 8}, {{394, 148}, 10}, {{250, 150}, 8}};
  for (const Case& c : cases) {
    MouseScene s;
    ToolTwoPointItem item;
    item.points = {ToolPoint{s.TimeOf(30), 96}, ToolPoint{s.TimeOf(60), 96}};
    item.screen = {gdi::POINT{100, 150}, gdi::POINT{400, 150}};
    s.tools.arryLine.push_back(item);
    s.g.OnKlineLButtonDown(c.p);
    EXPECT_EQ(s.g.m_nHitType, 5) << c.p.x;
    EXPECT_EQ(s.g.m_nDragMode, c.mode) << c.p.x;
    EXPECT_EQ(s.tools.arryLine[0].saved, item.points) << c.p.x;
  }
}

TEST(ChartMouse, OnePointItemsByKindAndGrip) {
  // Pressed at `press`, moved to `to`; value at y: 110 - (y - 20) / 10.
  struct Case {
    int kind;
    gdi::POINT press, to;
    int mode;
    ToolPoint anchor, box;  // afterwards
  };
  const double t10 = kT0 + 600, t20 = kT0 + 1200;
  MouseScene probe;
  const double bar41 = probe.TimeOf(41), bar58 = probe.TimeOf(58);
  const Case cases[] = {
      // A price line: along its line moves the price only; on its point, the point.
      {kPointHorizontalLine, {500, 121}, {500, 100}, 5, {t10, 102}, {t20, 95}},
      {kPointHorizontalLine, {303, 122}, {330, 90}, 6, {bar41, 103}, {t20, 95}},
      // A time line: the time only.
      {kPointVerticalLine, {301, 180}, {500, 60}, 5, {bar58, 100}, {t20, 95}},
      // A label: the box's corner moves the box; the leader moves both by bars and value.
      {kPointTextLabel, {240, 70}, {260, 60}, 7, {t10, 100}, {kT0 + 1320, 96}},
      {kPointTextLabel, {200, 105}, {220, 95}, 5, {kT0 + 720, 101}, {kT0 + 1320, 96}},
  };
  for (const Case& c : cases) {
    MouseScene s;
    ToolPointItem item;
    item.kind = c.kind;
    item.anchor = {t10, 100};
    item.box = {t20, 95};
    item.ptAnchor = {300, 120};
    item.ptBox = {200, 60};
    item.boxSize = {80, 20};
    item.ptLeader = {200, 70};
    if (c.kind == kPointTextLabel) item.ptAnchor = {200, 140};
    s.tools.arryPoint.push_back(item);
    s.g.OnKlineLButtonDown(c.press);
    ASSERT_EQ(s.g.m_nHitType, 4) << c.kind << " " << c.press.x;
    EXPECT_EQ(s.g.m_nDragMode, c.mode) << c.kind << " " << c.press.x;
    s.g.OnChartMouseMove(c.to);
    const ToolPointItem& got = s.tools.arryPoint[0];
    EXPECT_EQ(got.anchor, c.anchor) << c.kind << " " << c.press.x;
    EXPECT_EQ(got.box, c.box) << c.kind << " " << c.press.x;
  }
}

TEST(ChartMouse, MovingAThreePointItemKeepsItsTimesWhenAPointWouldLeaveTheBars) {
  struct Case {
    int x;
    std::array<int, 3> bars;  // bars of the three points afterwards
  };
  // Pressed at (300, 100) = 102; moved to y 90 = 103: every value up by 1.
  const Case cases[] = {
      {320, {4, 52, 99}},  // two bars right: all inside
      {330, {2, 50, 97}},  // three bars: the last point would be bar 100
      {279, {0, 48, 95}},  // -2.1 bars: two back
      {270, {2, 50, 97}},  // three back: the first point would be bar -1
  };
  for (const Case& c : cases) {
    MouseScene s;
    ToolThreePointItem item;
    item.points = {ToolPoint{s.TimeOf(2), 100}, ToolPoint{s.TimeOf(50), 101}, ToolPoint{s.TimeOf(97), 102}};
    item.saved = item.points;
    s.tools.arryTra.push_back(item);
    s.g.m_nDragMode = 11;
    s.g.m_nHitIndex = 0;
    s.g.m_bLButtonDown = true;
    s.g.m_ptPress = {300, 100};
    s.g.OnChartMouseMove({c.x, 90});
    const ToolThreePointItem& got = s.tools.arryTra[0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(got.points[k].price, 101.0 + k) << c.x << " " << k;
      EXPECT_DOUBLE_EQ(got.points[k].time, s.TimeOf(c.bars[k])) << c.x << " " << k;
    }
    s.g.OnKlineLButtonUp({c.x, 90});
    EXPECT_EQ(s.g.m_nDragMode, 1);
  }
}

TEST(ChartMouse, OrderLineDragFollowsTheMouseInTheMainWindow) {
  MouseScene s;
  s.g.OnKlineLButtonDown({300, 110});
  ASSERT_EQ(s.g.m_nDragMode, 15);
  EXPECT_FALSE(s.OrderLine().active);  // paused while dragged
  s.g.OnChartMouseMove({300, 70});
  EXPECT_DOUBLE_EQ(s.OrderLine().price, 105);
  s.g.OnChartMouseMove({300, 260});  // sub-window: the price stays
  EXPECT_DOUBLE_EQ(s.OrderLine().price, 105);

  // Holding a position line shows the preview until the release.
  MouseScene p;
  p.g.OnKlineLButtonDown({300, 160});
  EXPECT_EQ(p.g.m_nDragMode, 16);
  EXPECT_EQ(p.g.m_nHitIndex, 2);
  EXPECT_TRUE(p.g.m_bDrawOrderPreview);
  p.g.OnKlineLButtonUp({300, 120});
  EXPECT_FALSE(p.g.m_bDrawOrderPreview);
  EXPECT_EQ(p.g.m_nDragMode, 1);
}

namespace {

// Bars 20..23 of the scene replaced: rising, falling, flat, rising.
struct StatScene : MouseScene {
  StatScene() {
    auto& b = *kline.bars[0];
    const double rows[4][6] = {
        {100, 103, 99, 102, 10, 500}, {102, 104, 97, 98, 20, 510}, {98, 99, 96, 98, 5, 505}, {98, 101, 95.5, 100.5, 7, 520}};
    for (int i = 0; i < 4; ++i) {
      TickValue& bar = b[20 + i];
      bar.open = rows[i][0];
      bar.high = rows[i][1];
      bar.low = rows[i][2];
      bar.close = rows[i][3];
      bar.volume = rows[i][4];
      bar.interest = rows[i][5];
    }
    g.m_pSelRect = &sel;
    g.m_bSelRect = true;
  }
  ChartSelection sel;
};

}  // namespace

TEST(ChartMouse, SelectionStatisticsEitherDirection) {
  const double t20 = kT0 + 60 * 20;
  const double t23 = kT0 + 60 * 23;
  const std::pair<double, double> corners[] = {{t20, t23}, {t23, t20}, {t23 + 10, t20 - 25}};
  for (const auto& [a, b] : corners) {
    StatScene s;
    s.sel.corners = {ToolPoint{a, 100}, ToolPoint{b, 97}};
    const SelRectStat st = s.g.CalSelRectStat();
    EXPECT_EQ(st.nDot, 1);
    EXPECT_DOUBLE_EQ(st.startTime, t20);
    EXPECT_DOUBLE_EQ(st.endTime, t23);
    EXPECT_EQ(st.barCount, 4);
    EXPECT_EQ(st.risingCount, 2);
    EXPECT_EQ(st.fallingCount, 1);
    EXPECT_EQ(st.flatCount, 1);
    EXPECT_DOUBLE_EQ(st.firstOpen, 100);
    EXPECT_DOUBLE_EQ(st.lastClose, 100.5);
    EXPECT_DOUBLE_EQ(st.highest, 104);
    EXPECT_DOUBLE_EQ(st.lowest, 95.5);
    EXPECT_DOUBLE_EQ(st.volumeSum, 42);
    EXPECT_DOUBLE_EQ(st.firstInterest, 500);
    EXPECT_DOUBLE_EQ(st.lastInterest, 520);
    EXPECT_DOUBLE_EQ(st.averageClose, (102 + 98 + 98 + 100.5) / 4);
    // Corner screen points on their bars' slot centres.
    EXPECT_EQ(s.sel.screen[0].x, KlineScene::SlotCentre(66, a == t20 ? 20 : 23));
    EXPECT_EQ(s.sel.screen[0].y, KlineScene::Y(100));
  }
  // No selection, or a corner before the first bar: all zero.
  StatScene none;
  none.sel.corners = {ToolPoint{t20, 100}, ToolPoint{t23, 97}};
  none.g.m_bSelRect = false;
  EXPECT_EQ(none.g.CalSelRectStat().barCount, 0);
  StatScene early;
  early.sel.corners = {ToolPoint{kT0 - 1, 100}, ToolPoint{t23, 97}};
  const SelRectStat zero = early.g.CalSelRectStat();
  EXPECT_EQ(zero.barCount, 0);
  EXPECT_DOUBLE_EQ(zero.lowest, 0);
}

TEST(ChartMouse, ZoomToSelection) {
  struct Case {
    int a, b;
    int last;
    double space;
  };
  const Case cases[] = {{20, 40, 40, 30}, {40, 20, 40, 30}, {20, 33, 33, 46}, {20, 25, 25, 50}, {30, 30, 30, 50}};
  for (const Case& c : cases) {
    StatScene s;
    s.sel.corners = {ToolPoint{s.TimeOf(c.a), 100}, ToolPoint{s.TimeOf(c.b), 97}};
    ASSERT_TRUE(s.g.ZoomToSelRect()) << c.a << "-" << c.b;
    EXPECT_EQ(s.g.m_nLastIndex, c.last) << c.a << "-" << c.b;
    EXPECT_TRUE(std::isfinite(s.g.m_dBarSpace));
    EXPECT_DOUBLE_EQ(s.g.m_dBarSpace, c.space) << c.a << "-" << c.b;
    EXPECT_FALSE(s.g.m_bFollowLast);
  }
  StatScene off;
  off.g.m_bSelRect = false;
  EXPECT_FALSE(off.g.ZoomToSelRect());
}

TEST(ChartMouse, MinutePressAndRelease) {
  // A release toggles the cross-hair wherever it is, and posts no cursor time.
  MouseScene s;
  s.g.OnMinuteLButtonDown({300, 100});
  EXPECT_EQ(s.g.m_nDragMode, 1);
  EXPECT_EQ(s.g.m_nPressLastIndex, 0);  // not taken by the minute press
  s.sink.posted.clear();
  s.g.OnMinuteLButtonUp({700, 400});
  EXPECT_TRUE(s.g.m_bShowCross);
  EXPECT_TRUE(s.sink.posted.empty());
  EXPECT_FALSE(s.g.m_bLButtonDown);

  // The splitter: held only while the button is.
  MouseScene sp;
  sp.g.OnMinuteLButtonDown({300, 230});
  ASSERT_EQ(sp.g.m_nDragMode, 2);
  sp.g.OnMinuteMouseMove({300, 2});
  EXPECT_EQ(sp.g.m_nSplitterY, 25);
  sp.g.OnMinuteLButtonUp({300, 2});
  EXPECT_DOUBLE_EQ(sp.g.m_vRectRate[0], 5.0 / 300);
  EXPECT_EQ(sp.g.m_nDragMode, 1);
  EXPECT_FALSE(sp.g.m_bShowCross);

  // The panel edge only changes the cursor.
  MouseScene edge;
  edge.g.OnMinuteMouseMove({610 + 50 + 2, 100});
  EXPECT_EQ(edge.g.m_nHitType, 9);
  EXPECT_EQ(edge.g.m_nCursorId, ChartCursor::SizeNWSE);

  // Order and position lines: picked up on the replay program's minute chart only.
  struct Case {
    ChartVariant variant;
    gdi::POINT p;
    int mode;
  };
  const Case cases[] = {{ChartVariant::Terminal, {300, 110}, 1},
                        {ChartVariant::Replay, {300, 110}, 15},
                        {ChartVariant::Replay, {300, 160}, 16}};
  for (const Case& c : cases) {
    MouseScene m(c.variant);
    m.g.OnMinuteLButtonDown(c.p);
    EXPECT_EQ(m.g.m_nDragMode, c.mode) << c.p.y;
    EXPECT_EQ(m.OrderLine().active, c.mode != 15) << c.p.y;
    EXPECT_EQ(m.g.m_bDrawOrderPreview, c.mode == 16) << c.p.y;
  }
}

TEST(ChartMouse, ReplayPanelTabsTakeThePress) {
  for (ChartVariant v : {ChartVariant::Replay, ChartVariant::Terminal}) {
    for (int tab = 0; tab < 4; ++tab) {
      MouseScene s(v);
      s.g.m_bShowQuotation = true;
      for (int i = 0; i < 4; ++i) s.g.m_rcPanelTabs[i] = gdi::RECT{620 + 40 * i, 300, 660 + 40 * i, 315};
      s.g.m_nDragMode = 3;
      s.g.OnKlineLButtonDown({630 + 40 * tab, 305});
      if (v == ChartVariant::Terminal) {
        EXPECT_EQ(CodeCount(s.sink, kNoticeStatistics) + CodeCount(s.sink, kNoticeLeftPress), 0);
        EXPECT_EQ(s.g.m_nPanelMode, 0);
        continue;
      }
      ASSERT_EQ(s.sink.posted.size(), 1u) << tab;
      const ChartNotice& n = s.sink.posted[0].second;
      EXPECT_EQ(s.sink.posted[0].first, NoticeTarget::ChartWindow);
      EXPECT_EQ(s.g.m_nDragMode, 3) << tab;  // the mode is not changed
      if (tab == 3) {
        EXPECT_EQ(n.code, kNoticeStatistics);
        EXPECT_EQ(std::get<std::string>(n.record), "rbZL");
        EXPECT_FALSE(s.g.m_bLButtonDown);
        EXPECT_EQ(s.g.m_nPanelMode, 0);
      } else {
        EXPECT_EQ(n.code, kNoticeLeftPress);
        EXPECT_EQ(std::get<int>(n.record), tab);
        EXPECT_EQ(s.g.m_nPanelMode, tab);
      }
    }
  }
}

TEST(ChartMouse, KeyMoves) {
  // Cross-hair off: switched on at the last shown bar; on: by bars from its own.
  MouseScene s;
  s.g.MoveCrossByBars(1);
  EXPECT_TRUE(s.g.m_bShowCross);
  EXPECT_EQ(s.g.m_ptCursor.x, KlineScene::SlotCentre(66, 66));
  s.g.MoveCrossByBars(-3);
  EXPECT_EQ(s.g.m_ptCursor.x, KlineScene::SlotCentre(66, 63));
  s.g.MoveCrossByBars(4);  // bar 67: scrolls one bar
  EXPECT_EQ(s.g.m_nLastIndex, 67);
  EXPECT_FALSE(s.g.m_bFollowLast);

  // The replay program: at most one move per 50 ms, shared by all charts and
  // the minute chart's moves.
  std::int64_t now = 5'000'000'000;
  const auto clock = [&now] { return now; };
  RecordingSink sink2;
  ChartSetup setup = SetupWith(sink2, ChartVariant::Replay);
  setup.tickClock = clock;
  CStockGraph other(setup);
  MouseScene r(ChartVariant::Replay, clock);
  CStockGraph& replay = r.g;
  replay.MoveCrossByBars(1);
  ASSERT_TRUE(replay.m_bShowCross);
  const struct {
    std::int64_t at;
    int bar;  // where the cross-hair stands afterwards
  } steps[] = {{10, 66}, {49, 66}, {50, 67}, {99, 67}, {200, 68}};
  const std::int64_t base = now;
  for (const auto& st : steps) {
    now = base + st.at;
    replay.MoveCrossByBars(1);
    EXPECT_EQ(replay.m_ptCursor.x, KlineScene::SlotCentre(replay.m_nLastIndex, st.bar)) << st.at;
  }
  // Another chart's minute move 10 ms later is refused as well.
  now += 10;
  other.MoveMinuteCrossByBars(1);
  EXPECT_FALSE(other.m_bShowCross);
  now += 50;
  other.MoveMinuteCrossByBars(1);
  EXPECT_TRUE(other.m_bShowCross);
}
