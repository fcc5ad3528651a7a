// What lies under the mouse: a splitter, an indicator curve, a signal arrow,
// a one-, two- or three-point drawn item. Each test reads the screen points
// of the last paint, records what it found and says whether it hit; a miss
// changes nothing. They run on every mouse move, so they allocate nothing.
// Also the arrowhead of arrow-style tools and the minute chart's first
// segment start.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/chart_tools.h"
#include "chart/stock_graph.h"

namespace {

constexpr int kSplitterReach = 6;  // pixels above or below a window's top edge
constexpr int kCurveReach = 4;     // a curve is hit closer than this
constexpr int kToolReach = 7;      // one- and two-point items are hit closer than this
constexpr int kFigureReach = 6;    // three-point sides are hit this close or closer
constexpr int kNoCrossing = -100;  // the crossing marker of a level or upright line

// Where the line through a and c crosses height y and column x (in pixels),
// kNoCrossing where it runs level with that height or parallel to the column.
// Points of a damaged item can lie anywhere in the int range: differences
// are taken in double or long long.
int XAtHeight(gdi::POINT a, gdi::POINT c, int y) {
  if (a.y == c.y) return kNoCrossing;
  return ChartTrunc((static_cast<double>(c.x) - a.x) * (static_cast<double>(y) - a.y) /
                        (static_cast<double>(c.y) - a.y) + a.x);
}
int YAtColumn(gdi::POINT a, gdi::POINT c, int x) {
  if (a.x == c.x) return kNoCrossing;
  return ChartTrunc((static_cast<double>(x) - a.x) * (static_cast<double>(c.y) - a.y) /
                        (static_cast<double>(c.x) - a.x) + a.y);
}

long long Distance(int a, int b) { return std::llabs(static_cast<long long>(a) - b); }

bool Between(int v, int a, int b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// The line through a and c passes within `reach` of (x, y), horizontally or vertically.
bool NearLine(gdi::POINT a, gdi::POINT c, int x, int y, int reach, bool inclusive) {
  const long long dx = Distance(x, XAtHeight(a, c, y));
  const long long dy = Distance(y, YAtColumn(a, c, x));
  return inclusive ? (dx <= reach || dy <= reach) : (dx < reach || dy < reach);
}

// A side of a figure: near its line, and not beyond both its x and its y range.
bool NearSide(gdi::POINT a, gdi::POINT c, int x, int y) {
  if (!NearLine(a, c, x, y, kFigureReach, true)) return false;
  return Between(x, a.x, c.x) || Between(y, a.y, c.y);
}

}  // namespace

bool OutlineContains(const gdi::POINT* points, int count, int x, int y) {
  // The pixel's centre against each edge, crossing to the right.
  const double px = x + 0.5;
  const double py = y + 0.5;
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const gdi::POINT a = points[i];
    const gdi::POINT b = points[j];
    if ((a.y > py) == (b.y > py)) continue;
    const double cross =
        a.x + (py - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    if (px < cross) inside = !inside;
  }
  return inside;
}

void DrawArrowHead(gdi::Canvas& dc, int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const double ux = dx / length;
  const double uy = dy / length;
  const double reach = length + 0.5;
  // Points above the top of the canvas stay where they fall (the canvas clips them).
  const gdi::POINT tip{ChartTrunc(x1 + reach * ux), ChartTrunc(y1 + reach * uy)};
  const double baseX = x1 + (reach - 10) * ux;
  const double baseY = y1 + (reach - 10) * uy;
  for (const int side : {1, -1}) {
    // The normal (-uy, ux), ten pixels to either side.
    dc.MoveTo(tip);
    dc.LineTo(ChartTrunc(baseX - side * 10 * uy), ChartTrunc(baseY + side * 10 * ux));
  }
}

bool CStockGraph::HitSplitter(int x, int y) {
  if (!(m_rcGraph.left < x && x < m_rcGraph.right)) return false;
  int found = -1;
  for (std::size_t i = 0; i < m_arrSubRect.size(); ++i) {
    if (Distance(y, m_arrSubRect[i].top) <= kSplitterReach) found = static_cast<int>(i);
  }
  if (found < 0) return false;
  m_nSplitterY = y;
  m_nSplitterIndex = found;
  return true;
}

bool CStockGraph::HitIndicatorCurve(int x, int y) {
  if (m_arryKbar.empty()) return false;
  const double w = m_dBarSpace;
  const int i = m_nLastIndex - ChartTrunc((m_rcMain.right - static_cast<double>(x) - m_nRightBlank - w / 2) / w);
  if (i <= 0) return false;  // bar 0 has no segment before it
  for (std::size_t n = 0; n < m_instr.arryIndicator.size(); ++n) {
    const IndicatorInfo* ind = m_instr.arryIndicator[n];
    ChartPaintWindow win;
    if (ind == nullptr || !PaintWindowOf(*ind, win)) continue;  // window not laid out or without a range
    const int targets = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
    for (int t = 0; t < targets; ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_CURVE) continue;
      const std::vector<CurveType>* points = target.CurveTypeVecPtr;
      if (points == nullptr || i >= static_cast<int>(points->size())) break;  // the rest of this indicator
      const double v0 = (*points)[i - 1].m_value;
      const double v1 = (*points)[i].m_value;
      if (!IsChartValue(v0) || !IsChartValue(v1)) continue;
      // The slot centres as the drawn items locate them (trunc(edge) - trunc(w / 2)).
      const auto centre = [&](int k) { return ChartTrunc(SlotEdge(win.rc, k)) - ChartTrunc(w * 0.5); };
      const gdi::POINT a{centre(i - 1), WindowY(win, v0)};
      const gdi::POINT b{centre(i), WindowY(win, v1)};
      if (a == gdi::POINT{} || b == gdi::POINT{} || x < a.x || x > b.x) continue;
      bool hit = false;
      if (a.x == b.x) {
        // An upright step: only near its ends.
        hit = Distance(a.y, y) < kCurveReach || Distance(b.y, y) < kCurveReach;
      } else {
        const long long lineY = a.y + (static_cast<long long>(b.y) - a.y) * (static_cast<long long>(x) - a.x) /
                                          (static_cast<long long>(b.x) - a.x);
        hit = std::llabs(lineY - y) < kCurveReach;
      }
      if (hit) {
        m_nHitItem = static_cast<int>(n);
        m_pHitIndicator = ind;
        return true;
      }
    }
  }
  return false;
}

bool CStockGraph::HitArrowMark(int x, int y) {
  if (m_pToolData == nullptr) return false;
  const auto& marks = m_pToolData->arrySignal;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const auto& outline = marks[k].polygon;
    if (OutlineContains(outline.data(), static_cast<int>(outline.size()), x, y)) {
      m_nHitItem = static_cast<int>(k);
      return true;
    }
  }
  return false;
}

bool CStockGraph::HitOnePointTool(int x, int y) {
  if (m_pToolData == nullptr) return false;
  const auto& items = m_pToolData->arryPoint;
  int found = -1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const ToolPointItem& item = items[k];
    const gdi::POINT p = item.ptAnchor;
    bool hit = false;
    switch (item.kind) {
      case kPointHorizontalLine:
        hit = Distance(y, p.y) < kToolReach;
        break;
      case kPointVerticalLine:
        hit = Distance(x, p.x) < kToolReach;
        break;
      case kPointTextLabel: {
        // The box and 5 pixels round it (right and bottom edges outside).
        const long long left = item.ptBox.x - 5LL, top = item.ptBox.y - 5LL;
        const bool inFrame = left <= x && x < left + item.boxSize.cx + 10 && top <= y && y < top + item.boxSize.cy + 10;
        // The leader runs from the anchor to its start at the box.
        const gdi::POINT q = item.ptLeader;
        hit = inFrame ||
              (NearLine(p, q, x, y, kToolReach, false) && (Between(x, p.x, q.x) || Between(y, p.y, q.y)));
        break;
      }
      default:
        break;
    }
    if (hit) found = static_cast<int>(k);
  }
  if (found < 0) return false;
  m_nHitItem = found;
  return true;
}

bool CStockGraph::HitTwoPointTool(int x, int y) {
  if (m_pToolData == nullptr) return false;
  const auto& items = m_pToolData->arryLine;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const gdi::POINT a = items[k].screen[0];
    const gdi::POINT b = items[k].screen[1];
    if (!NearLine(a, b, x, y, kToolReach, false)) continue;
    // The first item whose line passes near decides: a segment (kind 3)
    // counts only within its extent, and then no later item is tried.
    if (items[k].kind == 3 && !Between(x, a.x, b.x) && !Between(y, a.y, b.y)) return false;
    m_nHitItem = static_cast<int>(k);
    return true;
  }
  return false;
}

bool CStockGraph::HitTestThreePointTools(int x, int y) {
  if (m_pToolData == nullptr) return false;
  const auto& items = m_pToolData->arryTra;
  int found = -1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const gdi::POINT p1 = items[k].screen[0];
    const gdi::POINT p2 = items[k].screen[1];
    const gdi::POINT p3 = items[k].screen[2];
    bool hit = false;
    switch (items[k].kind) {
      case kThreePointChannel: {
        const gdi::POINT p4{ChartTrunc(p3.x + (static_cast<double>(p2.x) - p1.x)),
                            ChartTrunc(p3.y + (static_cast<double>(p2.y) - p1.y))};
        hit = NearLine(p1, p2, x, y, kFigureReach, true) || NearLine(p3, p4, x, y, kFigureReach, true);
        break;
      }
      case kThreePointTriangle:
        hit = NearSide(p1, p2, x, y) || NearSide(p2, p3, x, y) || NearSide(p1, p3, x, y);
        break;
      case kThreePointWaveRuler:
        hit = NearSide(p1, p2, x, y) || NearSide(p2, p3, x, y);
        break;
      default:
        break;
    }
    if (hit) found = static_cast<int>(k);  // the last item hit wins
  }
  if (found < 0) return false;
  m_nHitItem = found;
  return true;
}

double CStockGraph::GetFirstMinuteSegStart() const {
  return m_arryMinuteSeg.empty() ? 0.0 : static_cast<double>(m_arryMinuteSeg.front().start);
}
