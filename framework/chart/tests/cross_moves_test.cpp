// Cross-hair moves from the keyboard and from linked charts, the zoom around
// the cross-hair, the double-click test and the notices. The K-line scene:
// main window (10, 20)-(610, 220) showing 90..110, 100 bars a minute apart,
// bars 10 to 66 shown at 10 pixels a slot with the newest 30 pixels from the
// right edge; slot edge of bar i: 580 - (last - i) x 10.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "scene_fixture.h"
#include "foundation/timeutil.h"

using namespace charttest;

TEST(CrossMoves, ZoomStepsAndLimits) {
  struct Case {
    bool in;
    double from, once;
  };
  const Case cases[] = {{true, 49, 58.8}, {true, 58.8, 58.8}, {true, 50, 50},
                        {false, 1.1, 1.1 / 1.2}, {false, 1.1 / 1.2, 1.1 / 1.2}, {false, 1, 1}};
  for (const Case& c : cases) {
    KlineScene s;
    s.g.m_dBarSpace = c.from;
    s.g.m_ptCursor = {300, 100};
    s.g.ZoomAtCross(c.in);
    EXPECT_NEAR(s.g.m_dBarSpace, c.once, 1e-12) << c.in << " " << c.from;
    EXPECT_FALSE(s.g.m_bFollowLast);
    EXPECT_EQ(s.sink.invalidations, 1);
    EXPECT_TRUE(s.sink.posted.empty());  // the terminal posts nothing
  }
  EXPECT_NEAR(1.1 / 1.2, 0.917, 0.001);

  // The replay program also posts 17002 without a record to the chart window.
  KlineScene r(ChartVariant::Replay);
  r.g.ZoomAtCross(true);
  ASSERT_EQ(r.sink.posted.size(), 1u);
  EXPECT_EQ(r.sink.posted[0].first, NoticeTarget::ChartWindow);
  EXPECT_EQ(r.sink.posted[0].second.code, kNoticeCursorTime);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.sink.posted[0].second.record));
}

TEST(CrossMoves, ZoomKeepsTheBarUnderTheCrossHairUnderIt) {
  KlineScene s;
  s.g.m_bShowCross = true;
  s.g.m_bFollowLast = false;
  s.g.m_nLastIndex = 66;
  s.g.m_ptCursor = {KlineScene::SlotCentre(66, 40), 100};
  s.g.ZoomAtCross(true);  // 12 pixels a slot
  // Counted with the new slot, the bar (580 - 315) / 12 = 22 slots left of
  // the right end (44) is brought back under the cross-hair.
  const double edge = 580 - (s.g.m_nLastIndex - 44) * 12.0;
  EXPECT_EQ(s.g.m_ptCursor.x, static_cast<int>(std::trunc(edge)) - 6);
  EXPECT_NEAR(s.g.m_ptCursor.x, 315, 12);
  // At its close in the range computed again for the new view.
  const ChartValueRange& r = s.g.m_arryKbar[0];
  EXPECT_EQ(s.g.m_ptCursor.y, static_cast<int>(std::trunc((r.dMax - CloseOf(44)) * 200 / (r.dMax - r.dMin) + 20)));
}

TEST(CrossMoves, MoveCrossToBarScrollsAndMovesThePointer) {
  struct Case {
    int n;
    int last, first;  // the view afterwards
    int bar;          // the bar the cross-hair stands on
  };
  const Case cases[] = {
      {-5, 56, 0, 0},    // 10 bars to the left, the cross on bar 0
      {30, 66, 10, 30},  // in view: no scroll
      {80, 80, 24, 80},  // scrolls right
  };
  for (const Case& c : cases) {
    KlineScene s;
    s.g.MoveCrossToBar(c.n);
    EXPECT_EQ(s.g.m_nLastIndex, c.last) << c.n;
    EXPECT_EQ(s.g.m_nFirstIndex, c.first) << c.n;
    const gdi::POINT want{KlineScene::SlotCentre(c.last, c.bar), KlineScene::Y(CloseOf(c.bar))};
    EXPECT_EQ(s.g.m_ptCursor, want) << c.n;
    // The pointer follows through the window (the control places it on the screen).
    EXPECT_EQ(s.sink.pointer, std::vector<gdi::POINT>{want}) << c.n;
  }
  // Without bars nothing moves.
  KlineScene empty;
  empty.kline.bars[0]->clear();
  empty.g.m_ptCursor = {1, 2};
  empty.g.MoveCrossToBar(3);
  EXPECT_EQ(empty.g.m_ptCursor, (gdi::POINT{1, 2}));
  EXPECT_TRUE(empty.sink.pointer.empty());
}

TEST(CrossMoves, TheDoubleClickTestIsOnTheBarBetweenItsHighAndLow) {
  // Bar 50 (close 95: high 96, low 94) in the slot x 410 < x <= 420.
  struct Case {
    gdi::POINT p;
    bool on;
  };
  const Case cases[] = {
      {{415, KlineScene::Y(95)}, true},   {{415, KlineScene::Y(96)}, true},  {{415, KlineScene::Y(94)}, true},
      {{415, KlineScene::Y(96.5)}, false}, {{415, KlineScene::Y(93.5)}, false},
      {{425, KlineScene::Y(94.5)}, false},  // bar 51 (low 95)
      {{-100, KlineScene::Y(95)}, false},   // left of the oldest bar
  };
  for (const Case& c : cases) {
    KlineScene s;
    s.g.m_ptCursor = c.p;
    EXPECT_EQ(s.g.IsCursorOnBar(), c.on) << c.p.x << "," << c.p.y;
  }
}

TEST(CrossMoves, MinuteLeftAndRightStepOneBar) {
  for (const int step : {-1, 1}) {
    StyleGuard style;
    RecordingSink sink;
    CStockGraph g(SetupWith(sink, ChartVariant::Terminal));
    const double t9 = static_cast<double>(Time_MakeLocal(2024, 3, 5, 9, 0));
    // 09:00-11:30 and 13:30-15:00 over 600 pixels: 24 seconds a pixel.
    g.m_arryMinuteSeg = {MinuteSegment{static_cast<std::int64_t>(t9), static_cast<std::int64_t>(t9 + 9000)},
                         MinuteSegment{static_cast<std::int64_t>(t9 + 16200), static_cast<std::int64_t>(t9 + 21600)}};
    g.m_nMinuteDayCount = 1;
    g.m_nMinuteDays = 1;
    g.m_rcGraph = g.m_rcMain = gdi::RECT{50, 20, 650, 220};
    g.m_arryKbar = {ChartValueRange{110, 90}};
    g.m_dMinuteSpan = g.CalMinuteSpan();
    TestIndicator price;
    std::vector<TickValue> bars;
    for (int i = 0; i < 150; ++i) bars.push_back(Bar(t9 + 60.0 * i, 100, 101, 99, CloseOf(i)));
    price.AddBars(bars);
    g.m_instr.arryIndicatorMinute = {&price.info};
    g.m_nFirstIndex = 0;
    g.m_nLastIndex = 149;
    g.m_ptCursor = {100, 50};  // 1200 s: bar 20
    g.MoveMinuteCrossByBars(step);
    EXPECT_TRUE(g.m_bShowCross);
    const int bar = 20 + step;
    const gdi::POINT want{static_cast<int>(std::trunc(60.0 * bar / 24 + 50)), KlineScene::Y(CloseOf(bar))};
    EXPECT_EQ(g.m_ptCursor, want) << step;
    EXPECT_EQ(sink.pointer, std::vector<gdi::POINT>{want}) << step;
  }
}

TEST(CrossMoves, ALinkedChartFollowsTheSharedTime) {
  struct Case {
    double time;
    int bar;
  };
  const KlineScene times;
  const Case cases[] = {
      {times.TimeOf(40) + 30, 40},  // inside bar 40
      {times.TimeOf(40), 40},
      {times.TimeOf(66) + 5, 66},   // in the newest shown bar
      {times.TimeOf(3), 10},        // before the first shown bar: that bar
  };
  for (const Case& c : cases) {
    KlineScene s;
    ChartCrossLink& link = Graph_CrossLink();
    link = ChartCrossLink{true, true, c.time};
    PaintCanvas dc;
    s.g.DrawKLineCrossLayer(dc);  // another chart has the focus
    EXPECT_EQ(s.g.m_ptCursor, (gdi::POINT{KlineScene::SlotCentre(66, c.bar), KlineScene::Y(CloseOf(c.bar))}))
        << c.bar;
    EXPECT_TRUE(s.sink.pointer.empty());  // the pointer stays where it is
    link = ChartCrossLink{};
  }
}

TEST(CrossMoves, NoticesCarryCopiesOfTheCursorTimesAndTheIndicatorList) {
  KlineScene s;
  s.g.m_ptCursor = {KlineScene::SlotCentre(66, 40), 100};
  s.g.BroadcastCursorTime();
  const CursorTimePair want{static_cast<std::int64_t>(s.TimeOf(40)), static_cast<std::int64_t>(s.TimeOf(41))};
  ASSERT_EQ(s.sink.posted.size(), 2u);
  EXPECT_EQ(s.sink.posted[0].first, NoticeTarget::MainWindow);
  EXPECT_EQ(s.sink.posted[1].first, NoticeTarget::ChartWindow);
  s.g.m_cursorTime = CursorTimePair{1, 2};  // the engine moves on; the notices keep their values
  for (const auto& [target, notice] : s.sink.posted) {
    EXPECT_EQ(notice.code, kNoticeCursorTime);
    EXPECT_EQ(std::get<CursorTimePair>(notice.record), want);
  }

  // On the newest bar the next time is 0; right of the bars nothing is posted.
  KlineScene last;
  last.g.m_nLastIndex = 99;
  last.g.m_ptCursor = {KlineScene::SlotCentre(99, 99), 100};
  last.g.BroadcastCursorTime();
  ASSERT_EQ(last.sink.posted.size(), 2u);
  EXPECT_EQ(std::get<CursorTimePair>(last.sink.posted[0].second.record),
            (CursorTimePair{static_cast<std::int64_t>(last.TimeOf(99)), 0}));
  last.sink.posted.clear();
  last.g.m_ptCursor = {600, 100};
  last.g.BroadcastCursorTime();
  EXPECT_TRUE(last.sink.posted.empty());

  // 17005: after a change only, and only with indicators.
  TestIndicator second;
  second.info.indicatorID = 12;
  s.g.m_instr.arryIndicator.push_back(&second.info);
  s.sink.posted.clear();
  s.g.m_cursorTime = want;
  s.g.BroadcastIndicatorList();  // changed since construction
  ASSERT_EQ(s.sink.posted.size(), 2u);
  const IndicatorNotice notice{want, "7,12", 4242};
  EXPECT_EQ(std::get<IndicatorNotice>(s.sink.posted[0].second.record), notice);
  EXPECT_EQ(std::get<IndicatorNotice>(s.sink.posted[1].second.record), notice);
  s.g.BroadcastIndicatorList();
  EXPECT_EQ(s.sink.posted.size(), 2u);
  s.g.m_bIndicatorsChanged = true;  // a left press on the chart
  s.g.BroadcastIndicatorList();
  EXPECT_EQ(s.sink.posted.size(), 4u);

  KlineScene none;
  none.g.m_instr.arryIndicator.clear();
  none.g.BroadcastIndicatorList();
  EXPECT_TRUE(none.sink.posted.empty());
  EXPECT_FALSE(none.g.m_bIndicatorsChanged);
}
