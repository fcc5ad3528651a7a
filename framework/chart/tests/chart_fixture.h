// Indicators with results for the chart tests: the series are owned here,
// the chart only points at them (as it points at the strategy host's).
#pragma once

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "canvas/recording_canvas.h"
#include "formula/public.h"

namespace charttest {

// Keeps the process's chart style and puts it back at the end of a test.
class StyleGuard {
 public:
  StyleGuard() : m_saved(Graph_Style()) {}
  ~StyleGuard() { Graph_Style() = m_saved; }
  StyleGuard(const StyleGuard&) = delete;
  StyleGuard& operator=(const StyleGuard&) = delete;

 private:
  ChartStyle m_saved;
};

// Distinct colours of the style for painter tests (UseTestColours).
inline constexpr gdi::COLORREF kUp = gdi::RGB(240, 20, 20);
inline constexpr gdi::COLORREF kUp1 = gdi::RGB(255, 128, 0);
inline constexpr gdi::COLORREF kDown = gdi::RGB(0, 200, 0);
inline constexpr gdi::COLORREF kDown1 = gdi::RGB(20, 200, 200);
inline constexpr gdi::COLORREF kTurn = gdi::RGB(220, 220, 10);
inline constexpr gdi::COLORREF kText1 = gdi::RGB(200, 200, 0);
inline constexpr gdi::COLORREF kText2 = gdi::RGB(220, 220, 220);
inline constexpr gdi::COLORREF kText3 = gdi::RGB(90, 90, 90);
inline constexpr gdi::COLORREF kCross = gdi::RGB(250, 250, 250);
inline constexpr gdi::COLORREF kSplitter = gdi::RGB(0, 0, 255);
inline constexpr gdi::COLORREF kBk = gdi::RGB(1, 2, 3);

inline void UseTestColours() {
  ChartStyle& st = Graph_Style();
  st.m_up = kUp;
  st.m_up_1 = kUp1;
  st.m_dowm = kDown;
  st.m_dowm_1 = kDown1;
  st.m_turn = kTurn;
  st.m_text1 = kText1;
  st.m_text2 = kText2;
  st.m_text3 = kText3;
  st.m_crossLine = kCross;
  st.m_splitterLine = kSplitter;
  st.m_bk = kBk;
}

// The windows of the painter tests: a main window from x `left` to
// left + 600, y 20 to 220, showing 90..110, and sub-window 1 from `subTop`
// to 320 showing 0..10 (the plot area spans both); five bars at 10 pixels a
// slot, the newest 30 pixels from the right edge; prices with one decimal.
inline void LayOutTestWindows(CStockGraph& g, int left, int subTop) {
  g.m_dBarSpace = 10;
  g.m_nFirstIndex = 0;
  g.m_nLastIndex = 4;
  g.m_nBarCount = 5;
  g.m_nRightBlank = 30;
  g.m_instr.nDot = 1;
  g.m_rcGraph = gdi::RECT{left, 20, left + 600, 320};
  g.m_rcMain = gdi::RECT{left, 20, left + 600, 220};
  g.m_arrSubRect = {gdi::RECT{left, subTop, left + 600, 320}};
  g.m_arryKbar = {ChartValueRange{110, 90}, ChartValueRange{10, 0}};
}

// A whole-second time inside the trading week the tests use.
inline constexpr double kT0 = 1'700'000'000;

inline TickValue Bar(double time, double open, double high, double low, double close) {
  TickValue b;
  b.tradeTime = time;
  b.open = open;
  b.high = high;
  b.low = low;
  b.close = close;
  return b;
}

// n bars one minute apart from `start`, all at `price`.
inline std::vector<TickValue> FlatBars(int n, double price, double start = kT0) {
  std::vector<TickValue> bars;
  for (int i = 0; i < n; ++i) bars.push_back(Bar(start + 60.0 * i, price, price, price, price));
  return bars;
}

// An indicator instance and the result vectors its targets point at.
struct TestIndicator {
  explicit TestIndicator(unsigned window = 0) { info.numShowRect = window; }
  TestIndicator(const TestIndicator&) = delete;

  IndicatorProperty& AddTarget(DRAW_TYPE style) {
    IndicatorProperty t;
    t.targetStyle = style;
    info.arryTarget_push_back(t);
    return info.arryTarget[info.nArryTargetSize - 1];
  }
  std::vector<TickValue>& AddBars(std::vector<TickValue> v) {
    bars.push_back(std::make_unique<std::vector<TickValue>>(std::move(v)));
    AddTarget(DRAW_K_LINE).KBarTypeVecPtr = bars.back().get();
    return *bars.back();
  }
  std::vector<CurveType>& AddCurve(std::vector<CurveType> v, DRAW_TYPE style = DRAW_CURVE) {
    curves.push_back(std::make_unique<std::vector<CurveType>>(std::move(v)));
    AddTarget(style).CurveTypeVecPtr = curves.back().get();
    return *curves.back();
  }
  // The same, giving the target (to set its colour, line type, shown flag).
  IndicatorProperty& AddCurveTarget(std::vector<CurveType> v) {
    AddCurve(std::move(v));
    return info.arryTarget[info.nArryTargetSize - 1];
  }
  // A drawing target with candle and stick records.
  void AddDrawings(std::vector<DrawingRecord> candleRecords, std::vector<DrawingRecord> stickRecords) {
    candles = std::move(candleRecords);
    sticks = std::move(stickRecords);
    IndicatorProperty& t = AddTarget(DRAW_IMAGE);
    t.colourBarVecPtr = &candles;
    t.lineDrawVecPtr = &sticks;
  }

  IndicatorInfo info;
  std::vector<std::unique_ptr<std::vector<TickValue>>> bars;
  std::vector<std::unique_ptr<std::vector<CurveType>>> curves;
  std::vector<DrawingRecord> candles;
  std::vector<DrawingRecord> sticks;
};

// A text as drawn: its string, top left and colour.
struct DrawnText {
  std::string text;
  int x = 0;
  int y = 0;
  gdi::COLORREF colour = 0;
  bool operator==(const DrawnText&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnText& t) {
  return os << "{\"" << t.text << "\", " << t.x << ", " << t.y << ", " << std::hex << t.colour << std::dec << "}";
}

inline std::vector<DrawnText> TextsOf(const gdi::RecordingCanvas& dc) {
  std::vector<DrawnText> out;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) out.push_back({p.text, p.rect.left, p.rect.top, p.textColor});
  return out;
}

// A recording canvas as the paints leave it: transparent text, the chart's
// 10-point font (13 pixels: 6 a Latin character, 13 a Chinese one).
struct PaintCanvas : gdi::RecordingCanvas {
  PaintCanvas() {
    SetBkMode(gdi::TRANSPARENT);
    SelectFont(gdi::Font::Point(100, "宋体"));
  }
};

}  // namespace charttest
