/*
 * Sets up a chart from its setup and supplies its time, DPI scale and window calls, which do
 * nothing when there is no window.
 */
#include "chart/stock_graph.h"

#include <utility>

#include "chart/chart_style.h"
#include "platform/installdir.h"

CStockGraph::CStockGraph(ChartSetup setup)
    : m_dScale(ScaleForDpi(setup.dpi)),
      m_clrBk(Graph_Style().m_bk),
      m_pWnd(setup.window),
      m_variant(setup.variant),
      m_nDpi(setup.dpi),
      m_pResultsLock(setup.resultsLock),
      m_pOrderMarks(setup.orderMarks ? setup.orderMarks : &DRAWORDREALTIME::Instance()),
      m_clock(std::move(setup.clock)),
      m_tickClock(std::move(setup.tickClock)) {
  if (const char* hidden = rules().hiddenTitle) m_strHiddenTitle = hidden;
  const std::string dir = setup.installDir.empty() ? plat::ProgramDir() : setup.installDir;
  m_bitmaps.Load(dir, std::move(setup.imageLoader));
}

std::time_t CStockGraph::Now() const { return m_clock ? m_clock() : std::time(nullptr); }

// 96 dpi gives 1; 144 dpi gives 48 * 1.041666 / 100 + 1 = 1.49999968, just under 1.5, so
// truncating a scaled size can lose a pixel.
double CStockGraph::ScaleForDpi(int dpi) { return (dpi - 96) * 1.041666 / 100 + 1; }

void CStockGraph::Invalidate() const {
  if (m_pWnd) m_pWnd->Invalidate();
}

void CStockGraph::PostNotice(NoticeTarget target, ChartNotice notice) const {
  if (m_pWnd) m_pWnd->PostNotice(target, notice);
}
