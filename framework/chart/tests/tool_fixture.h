// A K-line chart laid out by hand for the drawn-item tests: main window
// (40, 20)-(610, 220) showing 90..110 (price 100 at the middle height 120),
// 60 flat bars a minute apart at 10 pixels a slot, 25 pixels of blank at the
// right, bar 55 the last shown and bar 2 the first. The centre of bar i then
// lies at x = 10 i + 30: bar 1 on the left edge, bar 58 on the right edge.
#pragma once

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

namespace toolstest {

class RecordingSink : public ChartNoticeSink {
 public:
  void Invalidate() override {}
  void PostNotice(NoticeTarget target, const ChartNotice& notice) override { posted.push_back({target, notice}); }
  std::vector<std::pair<NoticeTarget, ChartNotice>> posted;
};

inline constexpr gdi::COLORREF kMarkColour = gdi::RGB(1, 2, 3);

struct ToolScene {
  ToolScene() : g(Setup(sink)) {
    bars = &kline.AddBars(charttest::FlatBars(60, 100));
    g.m_instr.arryIndicator = {&kline.info};
    g.m_rcMain = gdi::RECT{40, 20, 610, 220};
    g.m_rcGraph = gdi::RECT{40, 20, 610, 300};
    g.m_dBarSpace = 10;
    g.m_nRightBlank = 25;
    g.m_nFirstIndex = 2;
    g.m_nLastIndex = 55;
    g.m_nBarCount = 60;
    g.m_arryKbar = {ChartValueRange{110, 90}};
    g.m_dFirstBarTime = (*bars)[0].tradeTime;
    g.m_pToolData = &set;
    Graph_Style().m_toolPoint = kMarkColour;
  }
  static ChartSetup Setup(RecordingSink& sink) {
    ChartSetup s;
    s.window = &sink;
    return s;
  }

  static double Time(int bar) { return charttest::kT0 + 60.0 * bar; }
  static ToolPoint At(int bar, double price) { return ToolPoint{Time(bar), price}; }
  // Where the drawn items of this scene lie (last shown bar 55).
  static int X(int bar) { return 10 * bar + 30; }
  static int Y(double price) { return static_cast<int>(std::trunc((110 - price) * 10 + 20)); }

  // Paints the items as the K-line paint does, in its 10-point font.
  void Paint(gdi::RecordingCanvas& dc) {
    dc.SelectFont(gdi::Font::Point(100, "宋体"));
    g.DrawToolItems(dc);
  }

  charttest::StyleGuard style;
  RecordingSink sink;
  charttest::TestIndicator kline;
  std::vector<TickValue>* bars = nullptr;
  ToolDataSet set;
  CStockGraph g;
};

inline ToolSignalItem Signal(double time, double price, int kind = kSignalLongOpen) {
  ToolSignalItem item;
  item.time = time;
  item.price = price;
  item.kind = kind;
  return item;
}

// Lines drawn in a colour, as (from, to).
inline std::vector<std::pair<gdi::POINT, gdi::POINT>> LinesIn(const gdi::RecordingCanvas& dc, gdi::COLORREF colour) {
  std::vector<std::pair<gdi::POINT, gdi::POINT>> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Line)) {
    if (p.pen.color == colour) out.emplace_back(p.points[0], p.points[1]);
  }
  return out;
}

// The points that carry a selection mark (the 14 x 14 square around them).
inline std::set<std::pair<int, int>> MarkedPoints(const gdi::RecordingCanvas& dc) {
  std::set<std::pair<int, int>> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) {
    // The square's top edge: 13 x 1 at (x - 7, y - 7).
    if (p.color == kMarkColour && p.rect.Width() == 13 && p.rect.Height() == 1) {
      out.insert({p.rect.left + 7, p.rect.top + 7});
    }
  }
  return out;
}

// A text drawn: its content and its cell's top left.
struct DrawnText {
  std::string text;
  gdi::POINT at;
  bool operator==(const DrawnText&) const = default;
};
inline std::vector<DrawnText> TextsOf(const gdi::RecordingCanvas& dc) {
  std::vector<DrawnText> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) out.push_back({p.text, {p.rect.left, p.rect.top}});
  return out;
}

}  // namespace toolstest
