// The positions and working orders of the chart's contract as horizontal
// lines across the main window, each with its text at the left edge, the
// preview line of a draw-line order being placed, and the hit tests that let
// the mouse pick an order line up or hold a position line.
//
// Markers use the main window's value mapping, upside down included, so a
// line dragged to a y gets the price PointToValue reads at that y, and the
// marker shows there.
#include <cmath>
#include <cstdlib>
#include <string>

#include "chart/chart_style.h"
#include "chart/order_marks.h"
#include "chart/stock_graph.h"
#include "platform/format.h"

namespace {

constexpr int kTick = 5;       // the tick at the left edge
constexpr int kTextRise = 5;   // the text's top above the line
constexpr int kTextGap = 8;    // from the text's left to the line, beyond the text
constexpr int kLineReach = 3;  // a line is hit this close (inclusive)

const char* EntrustFormat(int kind) {
  switch (kind) {
    case kEntrustOpenLong: return "委托开多%d手 %s";
    case kEntrustOpenShort: return "委托开空%d手 %s";
    case kEntrustCloseLong: return "委托平多%d手 %s";
    case kEntrustCloseShort: return "委托平空%d手 %s";
    default: return nullptr;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string MarkerText(const char* format, int volume, double price) {
  return plat::Format(format, volume, OrderMarkPriceText(price).c_str());
}
#pragma GCC diagnostic pop

bool RangeUsable(const ChartValueRange& r) {
  return std::isfinite(r.dMax) && std::isfinite(r.dMin) && r.dMax != r.dMin;
}

}  // namespace

int CStockGraph::MarkerY(double price) const {
  if (m_arryKbar.empty()) return 0;
  return ValueToY(price, m_rcMain, m_arryKbar[0], WindowUpsideDown(0));
}

void CStockGraph::DrawMarkerLine(gdi::Canvas& dc, int y, const std::string& text) {
  const int L = m_rcMain.left;
  dc.MoveTo(L, y);
  dc.LineTo(L + kTick, y);
  if (text.empty()) return;
  dc.TextOut(L + kTick, y - kTextRise, text);
  const int width = dc.GetTextExtent(text).cx;
  dc.MoveTo(L + width + kTextGap, y);
  dc.LineTo(m_rcMain.right, y);
}

void CStockGraph::DrawOrderMarkers(gdi::Canvas& dc) {
  // The paint holds the order marks lock while it draws.
  if (m_pOrderData == nullptr || m_arryKbar.empty()) return;
  const ChartStyle& style = Graph_Style();
  const ChartValueRange& range = m_arryKbar[0];
  const bool usable = RangeUsable(range);
  const gdi::Pen previous = dc.SelectPen(gdi::Pen{gdi::PS_DOT, 1, style.m_crossLine, false});
  dc.SetBkColor(style.m_bk);
  dc.SetTextColor(style.m_crossLine);

  // Nothing can be placed in an empty range: positions and orders wait for one.
  if (usable) {
    const OrderMarkEntry& e = *m_pOrderData;
    if (e.longLine.volume != 0) {
      DrawMarkerLine(dc, MarkerY(e.longLine.price), MarkerText("多单%d手 %s", e.longLine.volume, e.longLine.price));
    }
    if (e.shortLine.volume != 0) {
      DrawMarkerLine(dc, MarkerY(e.shortLine.price), MarkerText("空单%d手 %s", e.shortLine.volume, e.shortLine.price));
    }
    for (const DrawOrderLine& line : e.arryDraworderdata) DrawMarkerLine(dc, MarkerY(line.price), DrawOrderLineText(line));
  }

  if (m_bDrawOrderPreview) {
    const double price = PointToValue(m_ptDrawOrder);
    if (price > 0) {
      dc.SelectPen(gdi::Pen::Solid(style.m_crossLine, 1));
      DrawMarkerLine(dc, m_ptDrawOrder.y, ChartValueText(price, 1));
    }
  }

  if (rules().workingOrderMarkers && usable) {
    for (const EntrustMark& order : m_pOrderData->arryEntrust) {
      const char* format = EntrustFormat(order.kind);
      if (format == nullptr || !(range.dMin < order.price && order.price < range.dMax)) continue;
      const bool buyColour = order.kind == kEntrustOpenLong || order.kind == kEntrustCloseShort;
      const gdi::COLORREF colour = buyColour ? style.m_clrEntrustBuy : style.m_clrEntrustSell;
      SelectCachedPen(dc, "虚线", 1, colour);
      dc.SetTextColor(colour);
      DrawMarkerLine(dc, MarkerY(order.price), MarkerText(format, order.volume, order.price));
    }
  }
  dc.SelectPen(previous);
}

bool CStockGraph::HitTestConditionMarkers(int x, int y) {
  if (m_pOrderData == nullptr || m_arryKbar.empty() || !RangeUsable(m_arryKbar[0])) return false;
  if (!(m_rcMain.left < x && x < m_rcMain.right)) return false;
  DRAWORDREALTIME::Held held = orderMarks().Lock();
  const auto& lines = m_pOrderData->arryDraworderdata;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::llabs(static_cast<long long>(MarkerY(lines[i].price)) - y) <= kLineReach) {
      m_nHitItem = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CStockGraph::HitTestPositionLines(int x, int y) {
  if (m_pOrderData == nullptr || m_arryKbar.empty() || !RangeUsable(m_arryKbar[0])) return false;
  if (!(m_rcMain.left < x && x < m_rcMain.right)) return false;
  DRAWORDREALTIME::Held held = orderMarks().Lock();
  // Tested at their stored prices whether or not a position is open.
  const auto near = [&](double price) { return std::llabs(static_cast<long long>(MarkerY(price)) - y) <= kLineReach; };
  if (near(m_pOrderData->longLine.price)) {
    m_nHitItem = 1;
    return true;
  }
  if (near(m_pOrderData->shortLine.price)) {
    m_nHitItem = 2;
    return true;
  }
  return false;
}
