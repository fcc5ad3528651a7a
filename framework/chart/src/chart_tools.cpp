// The drawn items of the K-line chart: items are held in bar time and price
// and located on the bars at every paint (their screen points are stored for
// the mouse handling and the hit tests); this file paints the signal arrows
// and the one-point items (horizontal and vertical lines, text labels), the
// selection marks, the bounds of a range selection, and deletes the selected
// item. The two- and three-point figures are in chart_patterns.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_style.h"
#include "chart/chart_tools.h"
#include "chart/stock_graph.h"
#include "tool_paint.h"

namespace {

constexpr int kLabelLineGap = 3;
constexpr int kMarkSize = 14;

bool PointsDown(int kind) {
  return kind == kSignalLongClose || kind == kSignalShortOpen || kind == kSignalLongToShort;
}

gdi::COLORREF SignalColour(int kind) {
  const ChartStyle& style = Graph_Style();
  switch (kind) {
    case kSignalLongOpen:
    case kSignalLongClose:
      return style.m_up;
    case kSignalShortOpen:
    case kSignalShortClose:
      return style.m_dowm;
    default:
      return style.m_turn;
  }
}

// Calls line(text, top offset) for each line of `text` (a CR before a line
// feed is not part of the line); returns the widest width line() gave and
// the height of all lines.
template <class LineFn>
gdi::SIZE ForEachLine(gdi::Canvas& dc, std::string_view text, int gap, LineFn&& line) {
  const int lineHeight = dc.GetTextExtent("").cy + gap;
  int width = 0;
  int lines = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    width = std::max(width, line(part, lines * lineHeight));
    ++lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {width, lines * lineHeight};
}

}  // namespace

// --- helpers shared with the figure painters ---

namespace toolpaint {

gdi::POINT WithinReach(gdi::POINT p) {
  return {std::clamp(p.x, -kFarPixels, kFarPixels), std::clamp(p.y, -kFarPixels, kFarPixels)};
}

Located Locate(const CStockGraph& g, const std::vector<TickValue>& bars, const ToolPoint& p) {
  Located out;
  out.index = FindBarAtTime(bars, p.time);
  out.pt = WithinReach(g.BarToPoint(p.price, out.index));
  out.pt.x -= ChartTrunc(0.5 * g.m_dBarSpace);
  return out;
}

double MainValueAtY(const CStockGraph& g, int y) {
  if (g.m_arryKbar.empty()) return 0.0;
  const ChartValueRange& r = g.m_arryKbar[0];
  // The y of both ends of the range give the direction of the axis.
  const int yMax = g.ValueToY(r.dMax, g.m_rcMain, r);
  const int yMin = g.ValueToY(r.dMin, g.m_rcMain, r);
  if (yMax == yMin) return r.dMax;
  return r.dMax + (r.dMin - r.dMax) * (y - yMax) / (yMin - yMax);
}

bool IsMarked(const CStockGraph& g, int index, const MarkRule& rule) {
  if (index != g.m_nHitItem) return false;
  return g.m_nHitType == rule.hitKind || (g.m_nDragMode >= rule.firstDragMode && g.m_nDragMode <= rule.lastDragMode);
}

void DrawMark(gdi::Canvas& dc, gdi::POINT p) {
  const gdi::COLORREF colour = Graph_Style().m_toolPoint;
  dc.Draw3dRect(p.x - kMarkSize / 2, p.y - kMarkSize / 2, kMarkSize, kMarkSize, colour, colour);
}

gdi::Pen PenOf(const ToolStyle& style) { return gdi::Pen{style.penStyle, style.width, style.color, false}; }

void TextRightAt(gdi::Canvas& dc, int right, int top, std::string_view text) {
  dc.TextOut(right - dc.GetTextExtent(text).cx, top, text);
}

void FormatPrice(char (&out)[32], double price) {
  std::snprintf(out, sizeof out, "%s", ChartValueText(price, 1).c_str());
}

}  // namespace toolpaint

// --- free drawing helpers ---

std::optional<ToolShape> ToolShapeOf(int tool) {
  // 趋势线 射线 水平线 竖线 线段 通道线 弧线 矩形 椭圆 三角形 甘氏线 阻速线 黄金率
  // 百分比线 波浪尺 周期线 斐波那契时间序列 统计线 指引线 标注
  static constexpr std::array<ToolShape, 20> kShapes{{{2, 0}, {2, 2}, {1, 0}, {1, 1}, {2, 3}, {3, 0}, {2, 4},
                                                      {2, 5}, {2, 6}, {3, 1}, {2, 7}, {2, 8}, {2, 9}, {2, 10},
                                                      {3, 2}, {2, 11}, {2, 12}, {2, 13}, {2, 14}, {1, 2}}};
  if (tool < 1 || tool > static_cast<int>(kShapes.size())) return std::nullopt;
  return kShapes[tool - 1];
}

std::array<gdi::POINT, 7> SignalArrowOutline(int kind, int x, int y) {
  // A box 12 wide and 14 high: a head 6 high, the shaft from x0 + 3 to x0 + 9.
  const int x0 = x - 6;
  if (PointsDown(kind)) {
    const int y0 = y - 12;
    return {{{x0 + 3, y0 + 8}, {x0, y0 + 8}, {x0 + 6, y0 + 14}, {x0 + 12, y0 + 8}, {x0 + 9, y0 + 8}, {x0 + 9, y0},
             {x0 + 3, y0}}};
  }
  const int y0 = y;
  return {{{x0 + 3, y0 + 6}, {x0, y0 + 6}, {x0 + 6, y0}, {x0 + 12, y0 + 6}, {x0 + 9, y0 + 6}, {x0 + 9, y0 + 14},
           {x0 + 3, y0 + 14}}};
}

void DrawSignalArrow(gdi::Canvas& dc, ToolSignalItem& item, int x, int y) {
  item.polygon = SignalArrowOutline(item.kind, x, y);
  const gdi::COLORREF colour = SignalColour(item.kind);
  const gdi::Pen pen = dc.SelectPen(gdi::Pen::Dc());
  const gdi::Brush brush = dc.SelectBrush(gdi::Brush::Dc());
  const gdi::COLORREF penColour = dc.SetDCPenColor(colour);
  const gdi::COLORREF brushColour = dc.SetDCBrushColor(colour);
  dc.Polygon(std::vector<gdi::POINT>(item.polygon.begin(), item.polygon.end()));
  dc.SetDCPenColor(penColour);
  dc.SetDCBrushColor(brushColour);
  dc.SelectBrush(brush);

  // Closing signals: two bars across the shaft, 3 pixels apart.
  if (item.kind == kSignalLongClose || item.kind == kSignalShortClose) {
    const int x0 = x - 6;
    const bool down = item.kind == kSignalLongClose;
    const int y0 = down ? y - 12 : y;
    dc.SelectPen(gdi::Pen::Solid(Graph_Style().m_bk));
    for (const int bar : {down ? y0 + 2 : y0 + 11, down ? y0 + 5 : y0 + 8}) {
      dc.MoveTo(x0 + 3, bar);
      dc.LineTo(x0 + 10, bar);
    }
  }
  dc.SelectPen(pen);
}

gdi::SIZE DrawMultiLineText(gdi::Canvas& dc, int x, int y, std::string_view text, int gap) {
  return ForEachLine(dc, text, gap, [&](std::string_view line, int dy) {
    dc.TextOut(x, y + dy, line);
    return dc.GetTextExtent(line).cx;
  });
}

gdi::SIZE MeasureMultiLineText(gdi::Canvas& dc, std::string_view text, int gap) {
  return ForEachLine(dc, text, gap, [&](std::string_view line, int) { return dc.GetTextExtent(line).cx; });
}

// --- the engine's tool painters ---

void CStockGraph::DrawToolItems(gdi::Canvas& dc) {
  if (m_pToolData == nullptr) return;
  const std::vector<TickValue>* bars = ChiefKlineSeries();
  if (bars == nullptr || bars->empty()) return;
  const ChartStyle& style = Graph_Style();
  const gdi::Pen pen = dc.GetPen();
  // Texts without a colour of their own (prices, ratios, counts) are in the
  // chart's text colour, whatever the painters before left selected.
  dc.SetTextColor(style.m_text1);
  // A failure while drawing ends that pass quietly; the next pass still runs.
  const auto pass = [&](auto&& draw) {
    try {
      dc.SetBkColor(style.m_bk);
      draw();
    } catch (...) {
      dc.SelectPen(pen);
    }
  };
  pass([&] { DrawToolSignals(dc, *bars); });
  pass([&] { DrawToolPoints(dc, *bars); });
  pass([&] { toolpaint::DrawTwoPointItems(*this, dc, *bars); });
  pass([&] { toolpaint::DrawThreePointItems(*this, dc, *bars); });
  dc.SelectPen(pen);
}

void CStockGraph::DrawToolSignals(gdi::Canvas& dc, const std::vector<TickValue>& bars) {
  const int first = std::max(0, m_nFirstIndex);
  const int last = std::min(m_nLastIndex, static_cast<int>(bars.size()) - 1);
  for (ToolSignalItem& signal : m_pToolData->arrySignal) {
    if (!m_bShowSignals || first > last || signal.time < bars[first].tradeTime || signal.time > bars[last].tradeTime) {
      // Off the visible bars: no outline from an earlier paint stays for
      // the hit test to find where other bars are shown now.
      signal.polygon = {};
      continue;
    }
    const toolpaint::Located at = toolpaint::Locate(*this, bars, {signal.time, signal.price});
    DrawSignalArrow(dc, signal, at.pt.x, at.pt.y);
  }
}

void CStockGraph::DrawToolPoints(gdi::Canvas& dc, const std::vector<TickValue>& bars) {
  const ChartStyle& style = Graph_Style();
  const int L = m_rcMain.left, T = m_rcMain.top, R = m_rcMain.right, B = m_rcMain.bottom;
  auto& items = m_pToolData->arryPoint;
  for (std::size_t k = 0; k < items.size(); ++k) {
    ToolPointItem& item = items[k];
    if (item.anchor.time < m_dFirstBarTime) continue;
    item.ptAnchor = toolpaint::Locate(*this, bars, item.anchor).pt;
    const int x = item.ptAnchor.x;
    const int y = item.ptAnchor.y;
    const gdi::Pen previous = dc.SelectPen(toolpaint::PenOf(item.style));
    bool drawn = false;
    switch (item.kind) {
      case kPointHorizontalLine:
        if (T < y && y < B) {
          dc.MoveTo(L, y);
          dc.LineTo(R, y);
          char price[32];
          toolpaint::FormatPrice(price, item.anchor.price);
          toolpaint::TextRightAt(dc, R, y - 14, price);
          drawn = true;
        }
        break;
      case kPointVerticalLine:
        if (L < x && x < R) {
          dc.MoveTo(x, T);
          dc.LineTo(x, B);
          drawn = true;
        }
        break;
      case kPointTextLabel:
        if (L < x && x < R) {
          DrawToolLabel(dc, item);
          dc.SetTextColor(style.m_text1);
          drawn = true;
        }
        break;
      default:
        break;
    }
    dc.SelectPen(previous);
    if (drawn && toolpaint::IsMarked(*this, static_cast<int>(k), toolpaint::kPointMarks)) {
      toolpaint::DrawMark(dc, item.ptAnchor);
    }
  }
}

void CStockGraph::DrawToolLabel(gdi::Canvas& dc, ToolPointItem& item) {
  const gdi::POINT anchor = item.ptAnchor;
  const gdi::Font previousFont = dc.SelectFont(item.style.font);
  if (item.box.time <= 0) {
    // Placed once beside the anchor, towards the middle of the window; then
    // the box keeps its own time and price. Measured in the label's font.
    const gdi::SIZE size = MeasureMultiLineText(dc, item.text, kLabelLineGap);
    const int middle = (m_rcMain.top + m_rcMain.bottom) / 2;
    const gdi::POINT box{anchor.x - 15, anchor.y < middle ? anchor.y + size.cy + 20 : anchor.y - size.cy - 20};
    item.box = ToolPoint{PointToBarTime(box), toolpaint::MainValueAtY(*this, box.y)};
  }
  dc.SetTextColor(item.style.color);
  item.ptBox = toolpaint::WithinReach(TimeToPoint(item.box.time, item.box.price));
  const gdi::POINT box = item.ptBox;
  item.boxSize = DrawMultiLineText(dc, box.x, box.y, item.text, kLabelLineGap);
  const gdi::SIZE size = item.boxSize;
  if (item.style.border != 0) {
    dc.Draw3dRect(box.x - 5, box.y - 5, size.cx + 10, size.cy + 10, item.style.color, item.style.color);
  }
  item.ptLeader = box.y >= anchor.y ? gdi::POINT{box.x + 10, box.y - 5} : gdi::POINT{box.x + 10, box.y + size.cy + 5};
  dc.MoveTo(item.ptLeader);
  dc.LineTo(anchor);
  dc.SelectFont(previousFont);
}

void CStockGraph::DrawSelRectBounds(gdi::Canvas& dc) {
  if (!m_bSelRect || m_pSelRect == nullptr) return;
  const std::vector<TickValue>* bars = ChiefKlineSeries();
  if (bars == nullptr || bars->empty()) return;
  for (const ToolPoint& corner : m_pSelRect->corners) {
    if (corner.time < m_dFirstBarTime) return;
  }
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Solid(gdi::RGB(255, 255, 255)));
  for (std::size_t k = 0; k < m_pSelRect->corners.size(); ++k) {
    m_pSelRect->screen[k] = toolpaint::Locate(*this, *bars, m_pSelRect->corners[k]).pt;
    dc.MoveTo(m_pSelRect->screen[k].x, m_rcGraph.top);
    dc.LineTo(m_pSelRect->screen[k].x, m_rcGraph.bottom);
  }
  dc.SelectPen(previous);
}

bool CStockGraph::DeleteSelectedToolItem() {
  if (m_pToolData == nullptr) return false;
  const auto remove = [this](auto& list) {
    if (m_nHitItem < 0 || m_nHitItem >= static_cast<int>(list.size())) return false;
    list.erase(list.begin() + m_nHitItem);
    return true;
  };
  bool removed = false;
  switch (m_nHitType) {
    case 3:
      removed = remove(m_pToolData->arrySignal);
      break;
    case 4:
      removed = remove(m_pToolData->arryPoint);
      break;
    case 5:
      removed = remove(m_pToolData->arryLine);
      break;
    case 6:
      removed = remove(m_pToolData->arryTra);
      break;
    default:
      break;
  }
  if (removed) PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeToolItems, {}});
  return removed;
}
