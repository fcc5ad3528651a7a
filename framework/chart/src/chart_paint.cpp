// The paint routines of the four chart types: lay out the windows, compute
// the visible bars and ranges, then call the painters in a fixed order (the
// order decides what covers what). Each paint is a frame and a cross-hair
// layer drawn over it, so a cross-hair move repaints only the layer.
#include <algorithm>
#include <string>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"

// One step of a paint, named for the trace.
#define PAINT_STEP(name, ...) (Step(name), __VA_ARGS__)

namespace {

constexpr int kFontTenths = 100;       // the chart's 10-point font
constexpr int kPanelFontTenths = 110;  // measures the side panel
constexpr int kGlyphFontTenths = 120;  // the side-panel glyph

}  // namespace

// The one link object of the process, built on the first call and shared by all charts.
// DrawKLineCrossLayer both reads and writes it: the focused chart publishes through it and the
// others follow.
ChartCrossLink& Graph_CrossLink() {
  static ChartCrossLink link;
  return link;
}

namespace {
bool g_upsideDown = false;  // the shared upside-down switch
}  // namespace

// Only the flag changes here; no repaint is requested, so a chart shows the new direction when it
// next paints.
void Graph_SetUpsideDown(bool upsideDown) { g_upsideDown = upsideDown; }
bool Graph_IsUpsideDown() { return g_upsideDown; }

// The lock goes into the caller's held, not a local, because m_pOrderData points into the shared
// marks and is read long after this returns. When the contract has no entry yet, one is added but
// the pointer stays null, so DrawOrderMarkers draws nothing in this frame.
void CStockGraph::LookUpOrderData(DRAWORDREALTIME::Held& held) {
  // Looked up on every paint, so a chart whose contract changed never keeps
  // the old entry; a new entry is found from the next paint on.
  m_pOrderData = nullptr;
  held = orderMarks().Lock();
  m_pOrderData = orderMarks().Find(m_instr.contractCode, held);
  if (m_pOrderData == nullptr) orderMarks().FindOrAdd(m_instr.contractCode, held);
}

// Zero means not measured yet; later paints return at once and keep the width. The sum is 40
// pixels plus one sample text per entry: samples of 50, 45, 20, 25 and 30 pixels would give 210.
void CStockGraph::EnsurePanelWidth(gdi::Canvas& dc) {
  if (m_nPanelWidth != 0) return;
  const gdi::Font font = gdi::Font::Point(kPanelFontTenths, Graph_Style().fontName, m_nDpi);
  int width = 40;
  for (const char* text : {"00:00:00", "000.000", "666", "-666", "多开"}) width += dc.MeasureText(font, text).cx;
  m_nPanelWidth = width;
}

const char* CStockGraph::PanelGlyphText() const { return m_bShowQuotation ? "├┤" : "╠╣"; }

// With client.right 800, a shown panel of 200 and scale 1, the first term is 575 and wins. With
// the panel hidden it is 775, and a glyph 30 wide moves the result to 770 so that its right end
// still fits.
int CStockGraph::PanelGlyphLeft(gdi::Canvas& dc, const gdi::RECT& client) const {
  const gdi::Font font = gdi::Font::Point(kGlyphFontTenths, Graph_Style().fontName, m_nDpi);
  // 25 pixels (scaled) from the right, but never cut by the client's edge.
  return std::min(ChartTrunc(client.right - (m_bShowQuotation ? m_nPanelWidth : 0) - 25 * m_dScale),
                  client.right - dc.MeasureText(font, PanelGlyphText()).cx);
}

// The right limit for the title line on the charts that draw no panel glyph; with the quote panel
// hidden it is the client's edge.
int CStockGraph::PanelLeft(const gdi::RECT& client) const {
  return client.right - (m_bShowQuotation ? m_nPanelWidth : 0);
}

void CStockGraph::DrawPanelGlyph(gdi::Canvas& dc, const gdi::RECT& client) {
  const ChartStyle& style = Graph_Style();
  const int x = PanelGlyphLeft(dc, client);
  // Selected before GetTextExtent below, which measures with the current font. The font must match
  // the one in PanelGlyphLeft, or the glyph could run past the edge that was computed for it.
  dc.SelectFont(gdi::Font::Point(kGlyphFontTenths, style.fontName, m_nDpi));
  dc.SetTextColor(style.m_gridRect);
  const char* glyph = PanelGlyphText();
  const gdi::SIZE size = dc.GetTextExtent(glyph);
  dc.TextOut(x, client.top, glyph);
  // Stored from the position and size just drawn, so the rectangle follows the glyph when the
  // panel opens or closes.
  m_rcPanelGlyph = gdi::RectXYWH(x, client.top, size.cx, size.cy);
  if (m_bShowQuotation) {
    PAINT_STEP("DrawQuotePanel", DrawQuotePanel(dc, client));
  }
}

void CStockGraph::FillBandsAroundMain(gdi::Canvas& dc, const gdi::RECT& client) {
  const gdi::COLORREF bk = Graph_Style().m_bk;
  const int right = std::max(client.right, m_rcMain.right);
  const int bottom = std::max(client.bottom, m_rcMain.bottom);
  dc.FillSolidRect(gdi::RECT{0, 0, right, m_rcMain.top}, bk);
  dc.FillSolidRect(gdi::RECT{m_rcMain.right, 0, right, bottom}, bk);
  dc.FillSolidRect(gdi::RECT{0, 0, m_rcMain.left, bottom}, bk);
  dc.FillSolidRect(gdi::RECT{0, m_rcMain.bottom, right, bottom}, bk);
}

gdi::Font CStockGraph::KLineFont() const { return gdi::Font::Point(kFontTenths, "宋体", m_nDpi); }

void CStockGraph::DrawKLineFrame(gdi::Canvas& dc, const gdi::RECT& client) {
  const ChartStyle& style = Graph_Style();
  const gdi::Font chartFont = KLineFont();
  dc.SetBkMode(gdi::TRANSPARENT);
  // Declared in this scope so the lock lasts until the frame is finished, covering
  // DrawOrderMarkers further down.
  DRAWORDREALTIME::Held held;
  LookUpOrderData(held);
  EnsurePanelWidth(dc);

  dc.FillSolidRect(client, style.m_bk);
  PAINT_STEP("LayoutKline", LayoutKline(client));
  dc.SelectFont(chartFont);

  PAINT_STEP("DrawFrames", DrawFrames(dc, m_rcMain, m_arrSubRect));
  // Bars first, then the ranges over them; the axes, indicators and order markers below are placed
  // by these results, so neither call can move down.
  CalVisibleBars();
  CalMinMaxPrice(false);

  // Only the grid lines now. The labels wait until the bands are filled, since those would blank
  // any text outside the main window.
  PAINT_STEP("DrawValueAxes(lines)", DrawValueAxes(dc, true, false));
  dc.SetBkColor(style.m_bk);
  PAINT_STEP("DrawHighLowMarks", DrawHighLowMarks(dc));

  PAINT_STEP("DrawKlineIndicators(main)", DrawKlineIndicators(dc, false, true));
  PAINT_STEP("DrawOrderMarkers", DrawOrderMarkers(dc));

  dc.SelectFont(chartFont);
  {
    // Drawn items stay inside the main window, whatever the client's size.
    const gdi::ClipScope clip(dc, m_rcMain);
    // The block closes right after this call to lift the clip: the bands lie wholly outside
    // m_rcMain and would not appear under it.
    PAINT_STEP("DrawToolItems", DrawToolItems(dc));
  }

  // Blank the bands around the main window, out to the client's edges (a
  // fixed size would leave the right and bottom of a large window unblanked).
  PAINT_STEP("Bands", FillBandsAroundMain(dc, client));

  // What the bands covered.
  PAINT_STEP("DrawFrames", DrawFrames(dc, m_rcMain, m_arrSubRect));
  // Sub-windows lie outside the main window, so their indicators can only be drawn once the bands
  // are down.
  PAINT_STEP("DrawKlineIndicators(sub)", DrawKlineIndicators(dc, false, false));
  PAINT_STEP("DrawValueAxes(labels)", DrawValueAxes(dc, false, true));
  // The title line stops short of the panel glyph drawn last at its right.
  PAINT_STEP("DrawTitleLine", DrawTitleLine(dc, false, PanelGlyphLeft(dc, client)));
  PAINT_STEP("DrawLastValueLabels", DrawLastValueLabels(dc));
  PAINT_STEP("DrawSplitterDragLine", DrawSplitterDragLine(dc));

  PAINT_STEP("CountDown", DrawCornerText(dc, false));
  PAINT_STEP("DrawTimeAxis", DrawTimeAxis(dc));
  PAINT_STEP("DrawSelRectBounds", DrawSelRectBounds(dc));
  PAINT_STEP("PanelGlyph", DrawPanelGlyph(dc, client));
}

// The indicator titles belong to this layer, not the frame, so a cross-hair move redraws them even
// when no cross is shown.
void CStockGraph::DrawKLineCrossLayer(gdi::Canvas& dc) {
  dc.SetBkMode(gdi::TRANSPARENT);
  dc.SelectFont(gdi::Font::Point(kFontTenths, "宋体", m_nDpi));
  // Emptied before the titles are drawn, so no rectangle of a title from an earlier paint remains.
  m_mapTitleRect.clear();
  PAINT_STEP("DrawIndicatorTitles(main)", DrawIndicatorTitles(dc, true));
  PAINT_STEP("DrawIndicatorTitles(sub)", DrawIndicatorTitles(dc, false));

  ChartCrossLink& link = Graph_CrossLink();
  // While linked, the focused chart decides. If chart A has focus and shows its cross, it sets
  // shown, and chart B then moves its own cross to the shared time at its next paint. Once A hides
  // the cross, B draws none, whatever B's own m_bShowCross says.
  if (link.linked) {
    if (m_pWnd != nullptr && m_pWnd->HasFocus()) {
      link.shown = m_bShowCross;
      if (m_bShowCross) {
        PAINT_STEP("DrawCross(store)", DrawCross(dc, true));
        PAINT_STEP("DrawKlineDataWindow", DrawKlineDataWindow(dc));
      }
    } else if (link.shown) {
      // Must come before DrawCross, which would otherwise draw at this chart's previous position.
      PAINT_STEP("SyncCrossToTime", SyncCrossToTime());
      PAINT_STEP("DrawCross", DrawCross(dc, false));
      PAINT_STEP("DrawKlineDataWindow", DrawKlineDataWindow(dc));
    }
  } else {
    // Cleared while unlinked, so after linking again an unfocused chart draws no cross until a
    // focused one publishes it.
    link.shown = false;
    if (m_bShowCross) {
      PAINT_STEP("DrawCross", DrawCross(dc, false));
      PAINT_STEP("DrawKlineDataWindow", DrawKlineDataWindow(dc));
    }
  }
}

// Unlike the K-line frame, this one fills no bands after the main window, so axis lines and labels
// go out in a single call and nothing is drawn twice. It has no panel glyph either, hence the
// title limit from PanelLeft.
void CStockGraph::DrawCloseLineFrame(gdi::Canvas& dc, const gdi::RECT& client) {
  const ChartStyle& style = Graph_Style();
  DRAWORDREALTIME::Held held;
  LookUpOrderData(held);
  EnsurePanelWidth(dc);
  dc.FillSolidRect(client, style.m_bk);
  PAINT_STEP("LayoutKline", LayoutKline(client));
  dc.SelectFont(gdi::Font::Point(kFontTenths, "宋体", m_nDpi));
  PAINT_STEP("DrawFrames", DrawFrames(dc, m_rcMain, m_arrSubRect));
  CalVisibleBars();
  CalMinMaxPrice(true);
  PAINT_STEP("DrawValueAxes(lines, labels)", DrawValueAxes(dc, true, true));
  PAINT_STEP("DrawHighLowMarks", DrawHighLowMarks(dc));
  PAINT_STEP("DrawKlineIndicators(close line)", DrawKlineIndicators(dc, true, true));
  // The tick chart's volume sits in a sub-window.
  PAINT_STEP("DrawKlineIndicators(sub)", DrawKlineIndicators(dc, true, false));
  PAINT_STEP("DrawLastValueLabels", DrawLastValueLabels(dc));
  PAINT_STEP("DrawTitleLine", DrawTitleLine(dc, true, PanelLeft(client)));
  PAINT_STEP("DrawSplitterDragLine", DrawSplitterDragLine(dc));
  PAINT_STEP("CountDown", DrawCornerText(dc, false));
  PAINT_STEP("DrawOrderMarkers", DrawOrderMarkers(dc));
  PAINT_STEP("DrawTimeAxis", DrawTimeAxis(dc));
  if (m_bShowQuotation) {
    PAINT_STEP("DrawQuotePanel", DrawQuotePanel(dc, client));
  }
}

// Takes no part in the cross link: it neither reads nor changes it, and goes by m_bShowCross
// alone.
void CStockGraph::DrawCloseLineCrossLayer(gdi::Canvas& dc) {
  dc.SelectFont(gdi::Font::Point(kFontTenths, "宋体", m_nDpi));
  m_mapTitleRect.clear();
  PAINT_STEP("DrawIndicatorTitles(main)", DrawIndicatorTitles(dc, true));
  PAINT_STEP("DrawIndicatorTitles(sub)", DrawIndicatorTitles(dc, false));
  if (m_bShowCross) {
    PAINT_STEP("DrawCross", DrawCross(dc, false));
    PAINT_STEP("DrawKlineDataWindow", DrawKlineDataWindow(dc));
  }
}

void CStockGraph::DrawMinuteFrame(gdi::Canvas& dc, const gdi::RECT& client) {
  dc.SetBkMode(gdi::TRANSPARENT);
  DRAWORDREALTIME::Held held;
  // The same rule guards this lookup and the DrawOrderMarkers call below. Keep the two together,
  // because the markers may only be read under the lock taken here.
  if (rules().minuteOrderLines) LookUpOrderData(held);
  EnsurePanelWidth(dc);
  dc.FillSolidRect(client, Graph_Style().m_bk);
  PAINT_STEP("LayoutMinute", LayoutMinute(client));
  CalMinuteData();
  CalMinuteMinMax();
  // Computed after the minute data and its limits, and before the grid and axis are drawn.
  m_dMinuteSpan = CalMinuteSpan();
  PAINT_STEP("DrawMinuteTimeGrid", DrawMinuteTimeGrid(dc));
  PAINT_STEP("DrawMinuteValueAxis", DrawMinuteValueAxis(dc));
  PAINT_STEP("DrawFrames", DrawFrames(dc, m_rcMain, m_arrSubRect));
  PAINT_STEP("DrawMinuteIndicators", DrawMinuteIndicators(dc));
  if (rules().minuteOrderLines) {
    PAINT_STEP("DrawOrderMarkers", DrawOrderMarkers(dc));
  }
  PAINT_STEP("DrawSplitterDragLine", DrawSplitterDragLine(dc));
  PAINT_STEP("DrawCornerText", DrawCornerText(dc, true));
  PAINT_STEP("DrawMinuteTitleLine", DrawMinuteTitleLine(dc, PanelLeft(client)));
  if (m_bShowQuotation) {
    PAINT_STEP("DrawQuotePanel", DrawQuotePanel(dc, client));
  }
}

// With no cross the layer is empty; the titles of this chart type are part of its frame.
void CStockGraph::DrawMinuteCrossLayer(gdi::Canvas& dc) {
  dc.SetBkMode(gdi::TRANSPARENT);
  if (!m_bShowCross) return;
  PAINT_STEP("DrawMinuteCross", DrawMinuteCross(dc));
  PAINT_STEP("DrawMinuteDataWindow", DrawMinuteDataWindow(dc));
}

void CStockGraph::DrawPlainCurveFrame(gdi::Canvas& dc, const gdi::RECT& client) {
  // This changes the chart's own state, not just this paint: the panel stays off until something
  // turns it on again. It is set before the layout and before the early return.
  m_bShowQuotation = false;
  dc.FillSolidRect(client, Graph_Style().m_bk);
  // With no indicator, or a null first one, the paint ends with a blank background, and the layout
  // and ranges keep their earlier values.
  if (m_instr.arryIndicator.empty() || m_instr.arryIndicator.front() == nullptr) return;
  PAINT_STEP("LayoutKline", LayoutKline(client));
  PAINT_STEP("DrawFrames", DrawFrames(dc, m_rcMain, m_arrSubRect));
  CalVisibleCurve();
  CalCurveMinMax();
  PAINT_STEP("DrawValueAxes(lines, labels)", DrawValueAxes(dc, true, true));
  PAINT_STEP("DrawPlainCurves", DrawPlainCurves(dc));
}

void CStockGraph::DrawKLineChart(gdi::Canvas& dc, const gdi::RECT& client) {
  DrawKLineFrame(dc, client);
  DrawKLineCrossLayer(dc);
}

void CStockGraph::DrawMinuteChart(gdi::Canvas& dc, const gdi::RECT& client) {
  DrawMinuteFrame(dc, client);
  DrawMinuteCrossLayer(dc);
}

void CStockGraph::DrawCloseLineChart(gdi::Canvas& dc, const gdi::RECT& client) {
  DrawCloseLineFrame(dc, client);
  DrawCloseLineCrossLayer(dc);
}

void CStockGraph::DrawPlainCurveChart(gdi::Canvas& dc, const gdi::RECT& client) { DrawPlainCurveFrame(dc, client); }

// An unknown type paints nothing, not even the background.
void CStockGraph::DrawChartFrame(int chartType, gdi::Canvas& dc, const gdi::RECT& client) {
  switch (chartType) {
    case 0: DrawKLineFrame(dc, client); break;
    case 1: DrawMinuteFrame(dc, client); break;
    case 2: DrawCloseLineFrame(dc, client); break;
    case 3: DrawPlainCurveFrame(dc, client); break;
    default: break;
  }
}

// Type 3 has no cross-hair layer and ends in the default branch. The layer relies on the layout
// and ranges left by the last frame, so a frame must have been painted first.
void CStockGraph::DrawChartCrossLayer(int chartType, gdi::Canvas& dc) {
  switch (chartType) {
    case 0: DrawKLineCrossLayer(dc); break;
    case 1: DrawMinuteCrossLayer(dc); break;
    case 2: DrawCloseLineCrossLayer(dc); break;
    default: break;
  }
}

void CStockGraph::DrawChart(int chartType, gdi::Canvas& dc, const gdi::RECT& client) {
  DrawChartFrame(chartType, dc, client);
  DrawChartCrossLayer(chartType, dc);
}
