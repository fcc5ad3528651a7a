// The page layout's arithmetic: every rule works on line indices and the
// pixel rectangles of the last ComputePaneRects.
#include "workspace/page_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

bool IsVertical(const LinePoint& line) { return line.x1 == line.x2; }

// The end of `line` with the smaller (or larger) x, or y, set to `value`.
void SetSmallerX(LinePoint& line, int value) { (line.x1 < line.x2 ? line.x1 : line.x2) = value; }
void SetLargerX(LinePoint& line, int value) { (line.x1 < line.x2 ? line.x2 : line.x1) = value; }
void SetSmallerY(LinePoint& line, int value) { (line.y1 < line.y2 ? line.y1 : line.y2) = value; }
void SetLargerY(LinePoint& line, int value) { (line.y1 < line.y2 ? line.y2 : line.y1) = value; }

bool ValidLine(const std::vector<LinePoint>& lines, int index) {
  return index >= 0 && index < static_cast<int>(lines.size());
}

}  // namespace

const std::vector<gdi::RECT>& PageGeometry::ComputePaneRects(std::vector<LinePoint>& lines,
                                                            const std::vector<PaneRect>& panes) {
  if (m_client.Width() == 0) return m_vecPaneRect;
  m_vecPaneRect.clear();
  m_vecPaneRect.reserve(panes.size());
  if (m_bMaximized) {
    for (std::size_t i = 0; i < panes.size(); ++i)
      m_vecPaneRect.push_back(static_cast<int>(i) == m_nMaxPane ? m_client : gdi::RECT{});
    return m_vecPaneRect;
  }
  for (const PaneRect& pane : panes) {
    // A line that does not exist counts as the window's edge.
    auto line = [&](int index) -> LinePoint* { return ValidLine(lines, index) ? &lines[index] : nullptr; };
    LinePoint* top = line(pane.nTop);
    LinePoint* bottom = line(pane.nBottom);
    LinePoint* left = line(pane.nLeft);
    LinePoint* right = line(pane.nRight);
    gdi::RECT r;
    if (left == nullptr) {
      r.left = m_client.left;
      if (top) SetSmallerX(*top, m_client.left);
      if (bottom) SetSmallerX(*bottom, m_client.left);
    } else {
      r.left = left->x1;
    }
    if (right == nullptr) {
      r.right = m_client.right;
      if (top) SetLargerX(*top, m_client.right);
      if (bottom) SetLargerX(*bottom, m_client.right);
    } else {
      r.right = right->x1;
    }
    if (top == nullptr) {
      r.top = m_client.top;
      if (left) SetSmallerY(*left, m_client.top);
      if (right) SetSmallerY(*right, m_client.top);
    } else {
      r.top = top->y1;
    }
    if (bottom == nullptr) {
      r.bottom = m_client.bottom;
      if (left) SetLargerY(*left, m_client.bottom);
      if (right) SetLargerY(*right, m_client.bottom);
    } else {
      r.bottom = bottom->y1;
    }
    m_vecPaneRect.push_back(r);
  }
  return m_vecPaneRect;
}

int PageGeometry::PaneAt(gdi::POINT point) const {
  for (std::size_t i = 0; i < m_vecPaneRect.size(); ++i)
    if (m_vecPaneRect[i].Contains(point)) return static_cast<int>(i);
  return -1;
}

int PageGeometry::PaneEdge(const std::vector<LinePoint>& lines, const PaneRect& pane, Side side) const {
  switch (side) {
    case Side::Left: return ValidLine(lines, pane.nLeft) ? lines[pane.nLeft].x1 : m_client.left;
    case Side::Right: return ValidLine(lines, pane.nRight) ? lines[pane.nRight].x1 : m_client.right;
    case Side::Top: return ValidLine(lines, pane.nTop) ? lines[pane.nTop].y1 : m_client.top;
    case Side::Bottom: return ValidLine(lines, pane.nBottom) ? lines[pane.nBottom].y1 : m_client.bottom;
  }
  return 0;
}

PageGeometry::SplitResult PageGeometry::SplitPane(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes,
                                                  gdi::POINT click, Side side) {
  m_bMaximized = false;
  ComputePaneRects(lines, panes);
  if (static_cast<int>(panes.size()) >= kMaxSplitPanes) return SplitResult::Limit;
  const int p = PaneAt(click);
  if (p < 0 || p >= static_cast<int>(panes.size())) return SplitResult::NoPane;
  const int left = PaneEdge(lines, panes[p], Side::Left);
  const int right = PaneEdge(lines, panes[p], Side::Right);
  const int top = PaneEdge(lines, panes[p], Side::Top);
  const int bottom = PaneEdge(lines, panes[p], Side::Bottom);
  const int newLine = static_cast<int>(lines.size());
  if (side == Side::Left || side == Side::Right) {
    const int m = (left + right) / 2;
    lines.push_back(LinePoint{m, top, m, bottom});
  } else {
    const int m = (top + bottom) / 2;
    lines.push_back(LinePoint{left, m, right, m});
  }
  PaneRect added;
  PaneRect& old = panes[p];
  added.nLeft = old.nLeft;
  added.nRight = old.nRight;
  added.nTop = old.nTop;
  added.nBottom = old.nBottom;
  switch (side) {
    case Side::Left: added.nRight = newLine; old.nLeft = newLine; break;
    case Side::Right: added.nLeft = newLine; old.nRight = newLine; break;
    case Side::Top: added.nBottom = newLine; old.nTop = newLine; break;
    case Side::Bottom: added.nTop = newLine; old.nBottom = newLine; break;
  }
  panes.push_back(std::move(added));  // `old` is not used after this
  ComputePaneRects(lines, panes);
  return SplitResult::Split;
}

int PageGeometry::SideLength(const std::vector<LinePoint>& lines, const PaneRect& pane, const gdi::RECT& rect,
                             Side side) const {
  switch (side) {
    case Side::Left: return ValidLine(lines, pane.nLeft) ? lines[pane.nLeft].Length() : rect.Height();
    case Side::Right: return ValidLine(lines, pane.nRight) ? lines[pane.nRight].Length() : rect.Height();
    case Side::Top: return ValidLine(lines, pane.nTop) ? lines[pane.nTop].Length() : rect.Width();
    case Side::Bottom: return ValidLine(lines, pane.nBottom) ? lines[pane.nBottom].Length() : rect.Width();
  }
  return -1;
}

std::optional<PageGeometry::CloseMerge> PageGeometry::FindCloseMerge(std::vector<LinePoint>& lines,
                                                                    const std::vector<PaneRect>& panes,
                                                                    gdi::POINT click) {
  ComputePaneRects(lines, panes);
  const int c = PaneAt(click);
  if (c < 0 || c >= static_cast<int>(panes.size())) return std::nullopt;
  const PaneRect& pc = panes[c];
  const gdi::RECT& rc = m_vecPaneRect[c];
  for (int n = static_cast<int>(panes.size()) - 1; n >= 0; --n) {
    if (n == c) continue;
    const PaneRect& pn = panes[n];
    const gdi::RECT& rn = m_vecPaneRect[n];
    const bool sameRows = rc.top == rn.top && rc.bottom == rn.bottom;
    const bool sameColumns = rc.left == rn.left && rc.right == rn.right;
    if (pc.nLeft != -1 && pc.nLeft == pn.nRight && rc.Height() == SideLength(lines, pc, rc, Side::Left) && sameRows)
      return CloseMerge{c, n, Side::Left, pc.nLeft};
    if (pc.nRight != -1 && pc.nRight == pn.nLeft && rc.Height() == SideLength(lines, pc, rc, Side::Right) &&
        sameRows)
      return CloseMerge{c, n, Side::Right, pc.nRight};
    if (pc.nTop != -1 && pc.nTop == pn.nBottom && rc.Width() == SideLength(lines, pc, rc, Side::Top) && sameColumns)
      return CloseMerge{c, n, Side::Top, pc.nTop};
    if (pc.nBottom != -1 && pc.nBottom == pn.nTop && rc.Width() == SideLength(lines, pc, rc, Side::Bottom) &&
        sameColumns)
      return CloseMerge{c, n, Side::Bottom, pc.nBottom};
  }
  return std::nullopt;
}

void PageGeometry::ApplyClose(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes, const CloseMerge& merge) {
  const int count = static_cast<int>(panes.size());
  if (merge.closed < 0 || merge.closed >= count || merge.into < 0 || merge.into >= count) return;
  const PaneRect& c = panes[merge.closed];
  PaneRect& n = panes[merge.into];
  switch (merge.side) {
    case Side::Left: n.nRight = c.nRight; break;
    case Side::Right: n.nLeft = c.nLeft; break;
    case Side::Top: n.nBottom = c.nBottom; break;
    case Side::Bottom: n.nTop = c.nTop; break;
  }
  DeleteLine(lines, panes, merge.line);
  panes.erase(panes.begin() + merge.closed);
}

void PageGeometry::DeleteLine(std::vector<LinePoint>& lines, std::vector<PaneRect>& panes, int k) {
  if (!ValidLine(lines, k)) return;
  for (PaneRect& pane : panes) {
    for (int* index : {&pane.nLeft, &pane.nRight, &pane.nTop, &pane.nBottom})
      if (*index > k) --*index;
  }
  lines.erase(lines.begin() + k);
}

bool PageGeometry::ToggleMaximize(std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes,
                                  gdi::POINT click) {
  ComputePaneRects(lines, panes);
  bool any = false;
  for (std::size_t i = 0; i < m_vecPaneRect.size(); ++i) {
    if (!m_vecPaneRect[i].Contains(click)) continue;
    m_nMaxPane = static_cast<int>(i);
    m_bMaximized = !m_bMaximized;
    any = true;
  }
  ComputePaneRects(lines, panes);
  return any;
}

std::pair<int, int> PageGeometry::LineBounds(const std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes,
                                             int i) const {
  int lower = 0;
  int upper = 9999999;
  if (!ValidLine(lines, i)) return {lower, upper};
  const bool vertical = IsVertical(lines[i]);
  bool anyLower = false;
  bool anyUpper = false;
  for (const PaneRect& pane : panes) {
    const int before = vertical ? pane.nRight : pane.nBottom;
    const int after = vertical ? pane.nLeft : pane.nTop;
    if (before == i) {
      const int edge = PaneEdge(lines, pane, vertical ? Side::Left : Side::Top);
      lower = anyLower ? std::max(lower, edge) : edge;
      anyLower = true;
    }
    if (after == i) {
      const int edge = PaneEdge(lines, pane, vertical ? Side::Right : Side::Bottom);
      upper = anyUpper ? std::min(upper, edge) : edge;
      anyUpper = true;
    }
  }
  return {lower, upper};
}

int PageGeometry::MouseMove(const std::vector<LinePoint>& lines, const std::vector<PaneRect>& panes,
                            gdi::POINT point) {
  if (m_bDragging) {
    if (!ValidLine(lines, m_nDragLine)) return m_nCursor;
    const LinePoint& line = lines[m_nDragLine];
    auto clamp = [&](int v) {
      if (v < m_nLowerBound + kDragMargin) return m_nLowerBound + kDragMargin;
      if (v > m_nUpperBound - kDragMargin) return m_nUpperBound - kDragMargin;
      return v;
    };
    if (m_bDragVertical) {
      const int x = clamp(point.x);
      m_lineDrag = LinePoint{x, line.y1, x, line.y2};
    } else {
      const int y = clamp(point.y);
      m_lineDrag = LinePoint{line.x1, y, line.x2, y};
    }
    m_bLineMoved = true;
    return m_nCursor;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LinePoint& line = lines[i];
    const bool vertical = IsVertical(line);
    const bool hit = vertical ? std::abs(line.x1 - point.x) <= kLineHitSlack &&
                                    std::min(line.y1, line.y2) <= point.y && point.y <= std::max(line.y1, line.y2)
                              : std::abs(line.y1 - point.y) <= kLineHitSlack &&
                                    std::min(line.x1, line.x2) <= point.x && point.x <= std::max(line.x1, line.x2);
    if (!hit) {
      m_nCursor = kCursorArrow;
      continue;
    }
    m_nCursor = vertical ? kCursorSizeWE : kCursorSizeNS;
    m_nDragLine = static_cast<int>(i);
    m_bDragVertical = vertical;
    m_lineDrag = line;
    std::tie(m_nLowerBound, m_nUpperBound) = LineBounds(lines, panes, m_nDragLine);
    break;
  }
  return m_nCursor;
}

bool PageGeometry::ButtonDown() {
  if (m_nCursor != kCursorSizeWE && m_nCursor != kCursorSizeNS) return false;
  m_bDragging = true;
  m_bLineMoved = false;
  return true;
}

PageGeometry::Release PageGeometry::ButtonUp(std::vector<LinePoint>& lines) {
  Release release;
  if (m_bDragging && m_bLineMoved && ValidLine(lines, m_nDragLine)) {
    const LinePoint old = lines[m_nDragLine];
    if (m_bDragVertical) {
      const int d = m_lineDrag.x1 - old.x1;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (static_cast<int>(j) == m_nDragLine) continue;
        if (lines[j].x1 == old.x1 && lines[j].x1 != m_client.right) lines[j].x1 += d;
        if (lines[j].x2 == old.x1 && lines[j].x2 != m_client.right) lines[j].x2 += d;
      }
    } else {
      const int d = m_lineDrag.y1 - old.y1;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (static_cast<int>(j) == m_nDragLine) continue;
        if (lines[j].y1 == old.y1 && lines[j].y1 != m_client.bottom) lines[j].y1 += d;
        if (lines[j].y2 == old.y1 && lines[j].y2 != m_client.bottom) lines[j].y2 += d;
      }
    }
    lines[m_nDragLine] = m_lineDrag;
    release.moved = true;
  }
  m_bLineMoved = false;
  release.endedDrag = m_bDragging;
  m_bDragging = false;
  return release;
}

PageGeometry::ChoiceButtons PageGeometry::EmptyPaneButtons(const gdi::RECT& pane) {
  const int width = pane.right - pane.left;
  const int height = pane.bottom - pane.top;
  const int w = width > 139 ? 120 : width - 20;
  int h = 50;
  int gap = 20;
  if (height < 140) {
    gap = 10;
    h = (height - 30) / 2;
  }
  const int x = pane.left + (width - w) / 2;
  const int y1 = pane.top + (height - 2 * h - gap) / 2;
  const int y2 = y1 + h + gap;
  return ChoiceButtons{gdi::RECT{x, y1, x + w, y1 + h}, gdi::RECT{x, y2, x + w, y2 + h}};
}
