// The indicator lists of the K-line and minute charts and the numbering of
// their sub-windows (0 the main window, 1.. the panes stacked below it).
#include <array>

#include "chart/stock_graph.h"

namespace {

constexpr unsigned kMaxSubWindows = 8;

// Closes the gaps in the sub-window numbers of `list`: each number moves down
// by the count of unused numbers below it. `laidOut` sub-windows were laid out.
void CloseNumberGaps(const std::vector<IndicatorInfo*>& list, std::size_t laidOut) {
  std::array<bool, kMaxSubWindows + 1> used{};
  for (const IndicatorInfo* ind : list) {
    if (ind != nullptr && ind->numShowRect >= 1 && ind->numShowRect <= kMaxSubWindows) used[ind->numShowRect] = true;
  }
  std::vector<unsigned> unused;
  for (unsigned u = 1; u <= laidOut + 1; ++u) {
    if (u > kMaxSubWindows || !used[u]) unused.push_back(u);
  }
  for (IndicatorInfo* ind : list) {
    if (ind == nullptr || ind->numShowRect == 0) continue;
    unsigned below = 0;
    for (const unsigned u : unused) below += u < ind->numShowRect ? 1 : 0;
    ind->numShowRect -= below;
  }
}

}  // namespace

void CStockGraph::AddKlineIndicator(IndicatorInfo* indicator, const std::string& code) {
  if (indicator != nullptr && code == m_instr.contractCode) m_instr.arryIndicator.push_back(indicator);
}

void CStockGraph::AddMinuteIndicator(IndicatorInfo* indicator, const std::string& code) {
  if (indicator != nullptr && code == m_instr.contractCode) m_instr.arryIndicatorMinute.push_back(indicator);
}

int CStockGraph::HitSubWindow(int x, int y) const {
  const int window = PointToWindow({x, y});
  return window < 0 ? 0 : window;
}

bool CStockGraph::ReLayoutSubGraphs() {
  m_bIndicatorsChanged = true;
  CloseNumberGaps(m_instr.arryIndicator, m_arrSubRect.size());
  return true;
}

bool CStockGraph::ReLayoutMinuteSubGraphs() {
  CloseNumberGaps(m_instr.arryIndicatorMinute, m_arrSubRect.size());
  return true;
}
