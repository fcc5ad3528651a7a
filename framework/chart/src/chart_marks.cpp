// Marks on single bars: an indicator's icons (bitmaps anchored beside the
// bar, or small numbers such as a nine-step count) and a strategy's trades
// (buy and sell arrows stacked above the high and under the low).
#include <algorithm>
#include <optional>
#include <string>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"

namespace {

constexpr int kFontTenths = 100;
constexpr int kStack = 16;   // pixels between arrows of one bar
constexpr int kTradeGap = 5; // between an arrow and its anchor

// The icon record's fields as the chart reads them: the run-time keeps the
// colour in m_IconId, the above flag in m_bFlag and the id (a bitmap id, a
// number 1..9, or -1 for none) in m_nValue2.
gdi::COLORREF IconColour(const IconType& icon) { return static_cast<gdi::COLORREF>(icon.m_IconId); }
int IconId(const IconType& icon) { return icon.m_nValue2; }

}  // namespace

void CStockGraph::DrawIconTargets(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                                  const std::vector<IconType>& icons) {
  if (win.rc.Width() < m_nRightBlank || bars.empty() || icons.empty()) return;

  // The first record decides: bitmaps aligned with the bars, or numbers placed by time.
  if (IconId(icons.front()) > 9) {
    const int last = std::min({m_nLastIndex, static_cast<int>(bars.size()) - 1, static_cast<int>(icons.size()) - 1});
    for (int i = std::max(m_nFirstIndex, 0); i <= last; ++i) {
      const IconType& icon = icons[i];
      if (IconId(icon) == -1) continue;
      // m_value is a share of the window's range above the high (positive) or from the low.
      const double offset = (win.range.dMax - win.range.dMin) * icon.m_value / 100;
      const double anchor = (icon.m_value > 0 ? bars[i].high : bars[i].low) + offset;
      if (!IsChartValue(anchor)) continue;
      DrawGraphBmp(dc, IconId(icon), 0, SlotCentre(win.rc, i), WindowY(win, anchor));
    }
    return;
  }

  const std::vector<TickValue>* chief = ChiefKlineSeries();
  if (chief == nullptr || chief->empty()) return;
  const gdi::Font previous = dc.SelectFont(PointFont(kFontTenths));
  for (const IconType& icon : icons) {
    // Only numbers above 0 are written.
    if (IconId(icon) <= 0) continue;
    const int index = TimeToBarIndex(icon.m_time);
    if (index < m_nFirstIndex || index > m_nLastIndex) continue;
    if (icon.m_value != 0 && !IsChartValue(icon.m_value)) continue;
    const gdi::POINT p =
        icon.m_value == 0 ? IconPointAtBar(chief, icon) : IconPointAtTime(icon.m_time, icon.m_value, chief);
    dc.SetTextColor(IconColour(icon));
    dc.TextOut(p.x, p.y, std::to_string(IconId(icon)));
  }
  dc.SelectFont(previous);
}

void CStockGraph::DrawTradeMarks(gdi::Canvas& dc, const std::vector<TradeType>& trades,
                                 const std::vector<TickValue>* bars) {
  if (m_rcMain.Width() < m_nRightBlank || bars == nullptr || bars->empty() || trades.empty() || m_arryKbar.empty()) {
    return;
  }
  const int i0 = std::max(m_nFirstIndex, 0);
  const int i1 = std::min(m_nLastIndex, static_cast<int>(bars->size()) - 1);
  if (i1 < i0) return;
  const double period = static_cast<double>(m_nCycleValue) * m_nCycleUnit;

  // The trades from bar i0's time to the end of bar i1's period (the list is in time order).
  const auto byTime = [](const TradeType& trade, double t) { return trade.tradeTime < t; };
  const auto from = std::lower_bound(trades.begin(), trades.end(), (*bars)[i0].tradeTime, byTime);
  const auto to = std::lower_bound(from, trades.end(), (*bars)[i1].tradeTime + period, byTime);

  // Always the main window and its range, whatever the indicator's window.
  const ChartPaintWindow win{m_rcMain, m_arryKbar[0], UpsideDown()};
  int i = i0;
  // Arrows of one bar stack away from it: sells upwards from the high, buys
  // downwards from the low (upside down the other way).
  int sells = 0;
  int buys = 0;
  std::optional<int> lastY;
  for (auto it = from; it != to; ++it) {
    const double t = it->tradeTime;
    // The bar whose period holds the trade: the last one not after it.
    int j = i;
    while (j < i1 && (*bars)[j + 1].tradeTime <= t) ++j;
    if (j != i) {
      i = j;
      sells = buys = 0;
    }
    const TickValue& bar = (*bars)[i];
    if (!(bar.tradeTime <= t && t < bar.tradeTime + period)) continue;  // in a break: no bar holds it
    if (!IsChartValue(bar.high) || !IsChartValue(bar.low)) continue;
    const int x = SlotCentre(m_rcMain, i);
    const int away = win.invert ? 1 : -1;  // the direction of "above"
    int y = 0;
    int id = kBmpRedUp;
    switch (it->direction) {
      case SHORT_BUY:
      case LONG_SELL:  // sell orders
        y = WindowY(win, bar.high) + away * sells;
        sells += kStack;
        id = it->direction == SHORT_BUY ? kBmpGreenDown : kBmpRedDown;
        break;
      case LONG_BUY:
      case SHORT_SELL:  // buy orders
        y = WindowY(win, bar.low) - away * buys;
        buys += kStack;
        id = it->direction == LONG_BUY ? kBmpRedUp : kBmpGreenUp;
        break;
      default:  // at the previous arrow's height, not stacked
        y = lastY.value_or(WindowY(win, bar.low));
        break;
    }
    DrawGraphBmp(dc, id, kTradeGap, x, y);
    lastY = y;
  }
}
