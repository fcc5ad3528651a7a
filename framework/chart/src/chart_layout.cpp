// The plot area and its windows: the main window on top, the sub-windows
// stacked below it, placed from one ratio per sub-window (kept in the page
// file, so a chart reopens with the user's split), and their frames.
#include <algorithm>
#include <cmath>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"

namespace {

// The highest sub-window number of a list (0 when none), at most the windows a chart lays out.
unsigned HighestWindow(const std::vector<IndicatorInfo*>& list) {
  unsigned n = 0;
  for (const IndicatorInfo* ind : list) {
    if (ind != nullptr) n = std::max(n, std::min(ind->numShowRect, kMaxChartSubWindows));
  }
  return n;
}

// Ratios that can place n sub-windows: one each, rising, inside the plot area.
bool UsableRates(const std::vector<double>& rates, std::size_t n) {
  if (rates.size() != n) return false;
  double previous = 0;
  for (const double r : rates) {
    if (!(r > previous && r < 1)) return false;
    previous = r;
  }
  return true;
}

// The pixel offset of a ratio of the plot height; the ratios of an equal split
// come back to the same pixels (172/360 x 360 may fall just below 172).
int OffsetOf(double H, double rate) { return ChartTrunc(H * rate + 1e-7); }

}  // namespace

void CStockGraph::LayoutWindows(const std::vector<IndicatorInfo*>& list, bool renumber) {
  const unsigned n = HighestWindow(list);
  bool changed = false;
  if (m_arrSubRect.size() != n) {
    m_arrSubRect.assign(n, gdi::RECT{});
    changed = true;
  } else if (n == 0) {
    m_rcMain = m_rcGraph;
  }
  // Ratios that cannot place the windows (too few, or out of order in a
  // damaged page file) are made again.
  if (!UsableRates(m_vRectRate, m_arrSubRect.size())) {
    if (renumber) ReLayoutSubGraphs();
    SplitWindows();
  } else if (changed) {
    SplitWindows();
  }
  ApplyRectRates();
}

void CStockGraph::MeasureMargins(gdi::Canvas& dc, int chartType) {
  if (chartType < 0 || chartType > 2) return;
  const gdi::Font font = gdi::Font::Point(100, Graph_Style().fontName, m_nDpi);
  m_nTitleHeight = dc.MeasureText(font, "合约名").cy + 4;
  m_nTimeAxisHeight = dc.MeasureText(font, "时间").cy + 4;
  m_nAxisWidth = dc.MeasureText(font, "12310101").cx + 4;
  // The minute chart writes its percentages left of the plot.
  m_nLeftMargin = chartType == 1 ? dc.MeasureText(font, "999.999").cx + 4 : 3;
}

void CStockGraph::FitTimeAxisToLabels(gdi::Canvas& dc) {
  m_nTimeAxisHeight = std::max(m_nTimeAxisHeight, dc.MeasureText(KLineFont(), "03/06 14:00").cy + 4);
}

void CStockGraph::LayoutKline(const gdi::RECT& client) {
  LayoutPlotArea(client);
  LayoutWindows(m_instr.arryIndicator, true);
}

void CStockGraph::LayoutMinute(const gdi::RECT& client) {
  LayoutPlotArea(client);
  LayoutWindows(m_instr.arryIndicatorMinute, false);
}

void CStockGraph::LayoutPlotArea(const gdi::RECT& client) {
  // The quote panel, when shown, takes the place of the right gap.
  m_rcClient = client;
  m_rcGraph = gdi::RECT{m_nLeftMargin, m_nTitleHeight,
                        client.right - (m_bShowQuotation ? m_nPanelWidth : m_nRightGap) - m_nAxisWidth,
                        client.bottom - m_nTimeAxisHeight};
}

void CStockGraph::SplitWindows() {
  const std::size_t n = m_arrSubRect.size();
  // Stored ratios that fit are kept: ApplyRectRates places the windows from them.
  if (UsableRates(m_vRectRate, n)) return;
  const int H = m_rcGraph.Height();
  const int h = ChartTrunc(H / (static_cast<double>(n) + 1.8));
  m_rcMain = m_rcGraph;
  m_rcMain.bottom = m_rcGraph.bottom - static_cast<int>(n) * h;
  int top = m_rcMain.bottom;
  for (gdi::RECT& sub : m_arrSubRect) {
    sub = gdi::RECT{m_rcGraph.left, top, m_rcGraph.right, top + h};
    top += h;
  }
  CalRectRates();
}

void CStockGraph::CalRectRates() {
  const double H = m_rcGraph.Height();
  m_vRectRate.clear();
  for (const gdi::RECT& sub : m_arrSubRect) m_vRectRate.push_back(H > 0 ? (sub.top - m_rcGraph.top) / H : 0.0);
}

void CStockGraph::ApplyRectRates() {
  if (m_vRectRate.empty()) return;
  const int top = m_rcGraph.top;
  const double H = m_rcGraph.Height();
  const std::size_t n = std::min(m_vRectRate.size(), m_arrSubRect.size());
  m_rcMain = m_rcGraph;
  m_rcMain.bottom = top + OffsetOf(H, m_vRectRate[0]);
  for (std::size_t i = 0; i < n; ++i) {
    gdi::RECT& sub = m_arrSubRect[i];
    sub.left = m_rcGraph.left;
    sub.right = m_rcGraph.right;
    sub.top = OffsetOf(H, m_vRectRate[i]) + top;
    sub.bottom = i + 1 < n ? OffsetOf(H, m_vRectRate[i + 1]) + top : m_rcGraph.bottom;
  }
}

void CStockGraph::DrawFrames(gdi::Canvas& dc, const gdi::RECT& main, const std::vector<gdi::RECT>& subs) {
  const gdi::COLORREF grid = Graph_Style().m_gridRect;
  dc.Draw3dRect(main, grid, grid);
  dc.FillSolidRect(main.right, main.top, m_nAxisWidth, 1, grid);
  for (const gdi::RECT& sub : subs) dc.Draw3dRect(sub.left, sub.top - 1, sub.Width(), sub.Height() + 1, grid, grid);
}
