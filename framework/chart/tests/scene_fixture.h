// A chart with a window that records what the engine asks of it, and the
// K-line scene of the mouse and cross-hair tests: main window (10, 20)-(610,
// 220) showing 90..110, sub-window 1 (10, 230)-(610, 320), 100 bars a minute
// apart, bars 10 to 66 shown at 10 pixels a slot with the newest 30 pixels
// from the right edge; slot edge of bar i: 580 - (last - i) x 10.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "chart/stock_graph.h"
#include "chart_fixture.h"

namespace charttest {

class RecordingSink : public ChartNoticeSink {
 public:
  void Invalidate() override { ++invalidations; }
  void PostNotice(NoticeTarget target, const ChartNotice& notice) override { posted.push_back({target, notice}); }
  void MovePointer(int x, int y) override { pointer.push_back({x, y}); }
  bool HasFocus() const override { return focus; }
  int invalidations = 0;
  bool focus = false;
  std::vector<std::pair<NoticeTarget, ChartNotice>> posted;
  std::vector<gdi::POINT> pointer;
};

inline ChartSetup SetupWith(RecordingSink& sink, ChartVariant variant, DRAWORDREALTIME* marks = nullptr,
                            std::function<std::int64_t()> tickClock = {}) {
  ChartSetup s;
  s.tickClock = std::move(tickClock);
  s.window = &sink;
  s.variant = variant;
  s.orderMarks = marks;
  return s;
}

// Close of bar i: 95 + i mod 10 (y 170 - 10 x (i mod 10)).
inline double CloseOf(int i) { return 95 + i % 10; }

struct KlineScene {
  explicit KlineScene(ChartVariant variant = ChartVariant::Terminal, std::function<std::int64_t()> tickClock = {})
      : g(SetupWith(sink, variant, &marks, std::move(tickClock))) {
    UseTestColours();
    LayOutTestWindows(g, 10, 230);
    std::vector<TickValue> bars;
    for (int i = 0; i < 100; ++i) bars.push_back(Bar(kT0 + 60.0 * i, CloseOf(i), CloseOf(i) + 1, CloseOf(i) - 1, CloseOf(i)));
    kline.AddBars(bars);
    kline.info.indicatorID = 7;
    kline.info.ownerKey = 4242;
    g.m_instr.arryIndicator = {&kline.info};
    g.m_nBarCount = 100;
    g.m_nFirstIndex = 10;
    g.m_nLastIndex = 66;
  }
  static int SlotCentre(int last, int i) { return 580 - (last - i) * 10 - 5; }
  static int Y(double v) { return static_cast<int>(std::trunc((110 - v) * 10 + 20)); }
  double TimeOf(int i) const { return kT0 + 60.0 * i; }

  StyleGuard style;
  RecordingSink sink;
  DRAWORDREALTIME marks;  // the scene's own order marks store
  CStockGraph g;
  TestIndicator kline;
};

}  // namespace charttest
