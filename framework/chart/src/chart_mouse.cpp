// The mouse and the arrow keys on the chart: what lies under the mouse and
// which cursor it shows, and what a press, a drag and a release do (pan the
// bars, move a splitter, toggle the cross-hair, select an indicator, move or
// reshape drawn items, drag order lines, hold a position line). m_nDragMode
// is the state: 1 idle, set by the press from the hit kind, back to idle at
// the release. Also the zoom onto a range selection and its statistics.
//
// Handlers never paint; they ask the window to repaint.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <type_traits>

#include "chart/stock_graph.h"

namespace {

// Turns mouse and key input into changes of the chart's state. A move records the point and
// classifies what lies under it in m_nHitType; a press turns that kind into m_nDragMode and saves
// the item's starting points; further moves go to DragWithButton, and the release applies or ends
// the drag. Distances are measured from m_ptPress and the saved points, so the press must be
// recorded before a drag step runs. The minute chart has its own, smaller set of handlers, which
// share the splitter and the panel tabs with the candle chart. Order lines are read and changed
// under their lock.
constexpr int kPanStart = 2;       // pixels a press must move sideways before panning
constexpr int kSplitterMargin = 5;  // a splitter stays this far inside its neighbours
constexpr int kPointGrip = 7;      // a press this close (x and y) to an item's point moves the point
constexpr int kBoxGrip = 5;        // a label's box grown by this takes a press on its corner
constexpr int kPanelEdgeReach = 2;  // the minute chart's panel edge
constexpr double kFlat = 0.00001;   // a bar whose close is this close to its open is flat
constexpr double kWidestSlot = 50;

// One stamp for all charts of the process: the last accepted key move (ms).
std::atomic<std::int64_t> g_lastKeyMove{std::numeric_limits<std::int64_t>::min() / 2};

// The reach is inclusive, and the subtraction is done in long long so that distant coordinates
// cannot overflow.
bool Within(int a, int b, int reach) { return std::llabs(static_cast<long long>(a) - b) <= reach; }

}  // namespace

// An empty series is reported as null, so callers that pass the null test may use front() and
// index 0.
const std::vector<TickValue>* CStockGraph::ItemBars() const {
  const std::vector<TickValue>* bars = ChiefKlineSeries();
  return bars != nullptr && !bars->empty() ? bars : nullptr;
}

// Index of the bar at a saved time moved by `bars`; -1 when it falls outside the series.
int CStockGraph::SavedBarMovedBy(double savedTime, int bars) const {
  // Counts from the saved time and not from the item's present place, so repeated moves in one
  // drag do not add up. In a series of 100 bars, index 95 moved by 10 is 105, which gives -1.
  const std::vector<TickValue>* series = ItemBars();
  if (series == nullptr) return -1;
  const long long i = static_cast<long long>(FindBarAtTime(*series, savedTime)) + bars;
  return i >= 0 && i < static_cast<long long>(series->size()) ? static_cast<int>(i) : -1;
}

// The first test that succeeds wins, so the order is the priority: a splitter goes before a curve,
// and two-point tools go before one-point tools. If none succeeds m_nHitType is left alone, so the
// caller has to set it to 0 first.
void CStockGraph::HitTestUnderMouse(gdi::POINT p) {
  const int x = p.x;
  const int y = p.y;
  if (HitSplitter(x, y)) {
    m_nHitType = 1;
  } else if (HitIndicatorCurve(x, y)) {
    m_nHitType = 2;
  } else if (HitArrowMark(x, y)) {
    m_nHitType = 3;
  } else if (HitTwoPointTool(x, y)) {
    m_nHitType = 5;
  } else if (HitOnePointTool(x, y)) {
    m_nHitType = 4;
  } else if (HitTestThreePointTools(x, y)) {
    m_nHitType = 6;
  } else if (HitTestConditionMarkers(x, y)) {
    m_nHitType = 7;
  } else if (!m_instr.arryIndicator.empty() && HitTestPositionLines(x, y)) {
    m_nHitType = 8;
  } else if (HitTestCycleSelector(x, y)) {
    m_nHitType = 10;
  }
  // Moving about within one kind of target does not ask for a repaint; a change of kind does.
  if (m_nHitType != m_nLastHitType) {
    m_nLastHitType = m_nHitType;
    Invalidate();
  }
  switch (m_nHitType) {
    case 0: m_nCursorId = ChartCursor::Arrow; break;
    case 1: m_nCursorId = ChartCursor::SizeNS; break;
    case 9: m_nCursorId = ChartCursor::SizeNWSE; break;
    // The cursor keeps whatever shape it had before.
    case 10: break;
    default: m_nCursorId = ChartCursor::Hand; break;
  }
}

void CStockGraph::OnChartMouseMove(gdi::POINT p) {
  m_ptCursor = p;
  m_ptDrawOrder = p;
  m_nHitType = 0;
  if (!m_rcGraph.Contains(p)) m_bShowCross = false;
  // Hits are looked for while idle without the cross-hair, and in mode 3, which outlasts the
  // release that follows a curve's selection. In the other modes the hit kind stays 0.
  if ((m_nDragMode == 1 && !m_bShowCross) || m_nDragMode == 3) HitTestUnderMouse(p);
  if (m_bLButtonDown) {
    DragWithButton(p);
  } else if (m_nDragMode == 1 && m_bShowCross) {
    Invalidate();
    BroadcastCursorTime();
  }
}

// Carries out one step of the drag named by m_nDragMode. A step that finds its item or data gone
// returns without a repaint.
void CStockGraph::DragWithButton(gdi::POINT p) {
  const auto pan = [&] {
    m_bFollowLast = false;
    if (!(m_dBarSpace > 0)) return;
    // A drag of one bar width moves two bars.
    const double bars = (static_cast<double>(m_ptPress.x) * 2 - static_cast<double>(p.x) * 2) / m_dBarSpace;
    // Dragging left brings in later bars. A press at x 300 moved to 260 with 8 pixels per bar
    // gives (600 - 520) / 8 = 10 bars past the index saved at the press. The result is kept at 1
    // or more.
    m_nLastIndex = std::max(1, ChartTrunc(bars) + m_nPressLastIndex);
  };
  const auto barTime = [&] { return PointToBarTime(p); };
  const double value = PointToValue(p);
  // The value distance from the press and the whole bars from the press, for items that move as a
  // unit. At 8 pixels per bar, 19 pixels to the right give 2 bars.
  const double dv = value - PointToValue(m_ptPress);
  const int db = m_dBarSpace > 0 ? ChartTrunc((static_cast<double>(p.x) - m_ptPress.x) / m_dBarSpace) : 0;
  const std::vector<TickValue>* bars = ItemBars();
  const bool canShift = !m_instr.arryIndicator.empty() && bars != nullptr;
  // Sets a point to the bar and value under the mouse (the time only where a bar is).
  const auto place = [&](ToolPoint& pt) {
    const double t = barTime();
    if (t >= 0) pt.time = t;
    pt.price = value;
  };
  // Dereferences the series, so it may be used only once bars are known to exist.
  const auto timeOf = [&](int i) { return (*bars)[i].tradeTime; };
  // Every value by dv from its saved value; the times by db bars from their
  // saved bars only when every point stays on the bars.
  const auto shiftWhole = [&](auto& points, const auto& saved) {
    // The size comes from the item's own array type, so the same code serves items with two and
    // with three points.
    std::array<int, std::tuple_size_v<std::decay_t<decltype(points)>>> idx{};
    bool inside = true;
    for (std::size_t k = 0; k < idx.size(); ++k) {
      points[k].price = saved[k].price + dv;
      idx[k] = SavedBarMovedBy(saved[k].time, db);
      inside = inside && idx[k] >= 0;
    }
    // All the times move or none do, which keeps the item's width in bars. For points on bars 10
    // and 40 of 50, a shift of 12 would put the second on 52, so both keep their times while the
    // prices still follow the mouse.
    if (!inside) return;
    for (std::size_t k = 0; k < idx.size(); ++k) points[k].time = timeOf(idx[k]);
  };

  switch (m_nDragMode) {
    case 0:
      pan();
      break;
    case 1:
      // Below this distance the press still counts as a click, and its release toggles the
      // cross-hair. Past it the mode becomes 0 and the same move already pans.
      if (std::llabs(static_cast<long long>(p.x) - m_ptPress.x) < kPanStart) return;
      m_bFollowLast = false;
      m_bShowCross = false;
      m_nDragMode = 0;
      m_nCursorId = ChartCursor::SizeWE;
      pan();
      break;
    case 2: {
      if (m_nSplitterIndex < 0 || m_nSplitterIndex >= static_cast<int>(m_arrSubRect.size())) return;
      // Splitter k lies above sub-window k, so splitter 0 has the main window as its upper
      // neighbour.
      const gdi::RECT& above = m_nSplitterIndex == 0 ? m_rcMain : m_arrSubRect[m_nSplitterIndex - 1];
      const gdi::RECT& below = m_arrSubRect[m_nSplitterIndex];
      const int lo = above.top + kSplitterMargin;
      const int hi = below.bottom - kSplitterMargin;
      // std::clamp is undefined when the lower limit exceeds the upper, which happens when the two
      // windows are too low for both margins. The move only records the position; the windows
      // change at the release.
      m_nSplitterY = hi < lo ? lo : std::clamp(p.y, lo, hi);
      break;
    }
    case 4:
      if (m_pToolData == nullptr || m_nHitIndex < 0 || m_nHitIndex >= static_cast<int>(m_pToolData->arrySignal.size())) return;
      {
        ToolSignalItem& s = m_pToolData->arrySignal[m_nHitIndex];
        const double t = barTime();
        if (t >= 0) s.time = t;
        s.price = value;
      }
      break;
    case 5:
    case 6:
    case 7: {
      if (m_pToolData == nullptr || m_nHitIndex < 0 || m_nHitIndex >= static_cast<int>(m_pToolData->arryPoint.size())) return;
      ToolPointItem& item = m_pToolData->arryPoint[m_nHitIndex];
      // A gripped anchor jumps to the mouse's own bar and value, so it needs no saved point.
      if (m_nDragMode == 6) {
        place(item.anchor);
        break;
      }
      // A horizontal line has only a price to move and a vertical line only a time; the other
      // coordinate stays as it was.
      if (m_nDragMode == 5 && item.kind == kPointHorizontalLine) {
        item.anchor.price = value;
        break;
      }
      if (m_nDragMode == 5 && item.kind == kPointVerticalLine) {
        const double t = barTime();
        if (t >= 0) item.anchor.time = t;
        break;
      }
      if (!canShift) return;
      if (m_nDragMode == 5) {
        item.anchor.price = item.savedAnchor.price + dv;
        item.box.price = item.savedBox.price + dv;
        const int a = SavedBarMovedBy(item.savedAnchor.time, db);
        const int b = SavedBarMovedBy(item.savedBox.time, db);
        // Anchor and box change their times together, so the label keeps its distance in bars from
        // the anchor.
        if (a >= 0 && b >= 0) {
          item.anchor.time = timeOf(a);
          item.box.time = timeOf(b);
        }
      } else {
        // Mode 7 moves the label's box and leaves the anchor where it is.
        item.box.price = item.savedBox.price + dv;
        const int b = SavedBarMovedBy(item.savedBox.time, db);
        if (b >= 0) item.box.time = timeOf(b);
      }
      break;
    }
    case 8:
    case 9:
    case 10: {
      if (m_pToolData == nullptr || m_nHitIndex < 0 || m_nHitIndex >= static_cast<int>(m_pToolData->arryLine.size())) return;
      ToolTwoPointItem& item = m_pToolData->arryLine[m_nHitIndex];
      if (m_nDragMode != 8) {
        // Modes 9 and 10 stand for points 0 and 1; mode 8 moves the whole item.
        place(item.points[m_nDragMode - 9]);
      } else if (!canShift) {
        return;
      } else {
        shiftWhole(item.points, item.saved);
      }
      break;
    }
    case 11:
    case 12:
    case 13:
    case 14: {
      if (m_pToolData == nullptr || m_nHitIndex < 0 || m_nHitIndex >= static_cast<int>(m_pToolData->arryTra.size())) return;
      ToolThreePointItem& item = m_pToolData->arryTra[m_nHitIndex];
      if (m_nDragMode != 11) {
        // Modes 12 to 14 stand for points 0 to 2; mode 11 moves the whole item.
        place(item.points[m_nDragMode - 12]);
      } else if (!canShift) {
        return;
      } else {
        shiftWhole(item.points, item.saved);
      }
      break;
    }
    case 15: {
      // The order's price follows the mouse only while it is over window 0; elsewhere the last
      // price stays.
      if (m_pOrderData == nullptr || PointToWindow(p) != 0) return;
      // The lock is taken before the list's size is read and is held until the price is written,
      // so the index stays valid in between.
      DRAWORDREALTIME::Held held = orderMarks().Lock();
      auto& lines = m_pOrderData->arryDraworderdata;
      if (m_nHitIndex < 0 || m_nHitIndex >= static_cast<int>(lines.size())) return;
      lines[m_nHitIndex].price = value;
      break;
    }
    // No data changes here; the repaint below shows the position that the move handler has already
    // stored.
    case 16:
      break;
    default:
      return;
  }
  Invalidate();
}

// Returns true when the press was used up by a tab, and the press handlers then stop before
// choosing a drag mode.
bool CStockGraph::PressOnPanelTabs(gdi::POINT p) {
  if (!rules().panelTabs || !m_bShowQuotation) return false;
  for (int tab = 0; tab < 4; ++tab) {
    if (!m_rcPanelTabs[tab].Contains(p)) continue;
    if (tab == 3) {
      PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeStatistics, m_instr.contractCode});
      // Clears the flag set just before by the press handler, so later moves are not taken for a
      // drag.
      m_bLButtonDown = false;
    } else {
      PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeLeftPress, tab});
      m_nPanelMode = tab;
      Invalidate();
    }
    return true;
  }
  return false;
}

void CStockGraph::OnKlineLButtonDown(gdi::POINT p) {
  // Refreshes the hit kind for the exact press point. It has to run before m_bLButtonDown is set,
  // or the move would be handled as a drag from the previous press point.
  OnChartMouseMove(p);
  // Panning counts from this index for the whole drag.
  m_nPressLastIndex = m_nLastIndex;
  m_bLButtonDown = true;
  m_ptPress = p;
  m_ptClick = p;
  if (PressOnPanelTabs(p)) return;
  if (m_rcPanelGlyph.Contains(p)) {
    m_bShowQuotation = !m_bShowQuotation;
    Invalidate();
  }
  const auto gripsPoint = [&](gdi::POINT screen) {
    return Within(p.x, screen.x, kPointGrip) && Within(p.y, screen.y, kPointGrip);
  };
  switch (m_nHitType) {
    case 0: m_nDragMode = 1; break;
    case 1: m_nDragMode = 2; break;
    case 2:
      m_nDragMode = 3;
      m_nHitIndex = m_nHitItem;
      m_pSelectedIndicator = m_pHitIndicator;
      Invalidate();
      break;
    case 3:
      m_nDragMode = 4;
      m_nHitIndex = m_nHitItem;
      if (m_pToolData != nullptr && m_nHitIndex < static_cast<int>(m_pToolData->arrySignal.size())) {
        ToolSignalItem& s = m_pToolData->arrySignal[m_nHitIndex];
        s.saved = {s.time, s.price};
      }
      break;
    case 4: {
      m_nHitIndex = m_nHitItem;
      if (m_pToolData == nullptr || m_nHitIndex >= static_cast<int>(m_pToolData->arryPoint.size())) break;
      ToolPointItem& item = m_pToolData->arryPoint[m_nHitIndex];
      // Modes 5 and 7 add the mouse's distance to these copies, so they must be taken before the
      // first drag step.
      item.savedAnchor = item.anchor;
      item.savedBox = item.box;
      // The box grows on all four sides, hence one grip off the corner and two added to each
      // dimension.
      const gdi::RECT box = gdi::RectXYWH(item.ptBox.x - kBoxGrip, item.ptBox.y - kBoxGrip,
                                          item.boxSize.cx + 2 * kBoxGrip, item.boxSize.cy + 2 * kBoxGrip);
      // The anchor is tested first, so it wins where its grip overlaps the label's box.
      if (gripsPoint(item.ptAnchor)) {
        m_nDragMode = 6;
      } else if (item.kind == kPointTextLabel && box.Contains(p)) {
        m_nDragMode = 7;
      } else {
        m_nDragMode = 5;
      }
      break;
    }
    case 5: {
      m_nHitIndex = m_nHitItem;
      if (m_pToolData == nullptr || m_nHitIndex >= static_cast<int>(m_pToolData->arryLine.size())) break;
      ToolTwoPointItem& item = m_pToolData->arryLine[m_nHitIndex];
      item.saved = item.points;
      // Where the grips of both points overlap, the first point is taken; a press away from both
      // moves the whole item.
      m_nDragMode = gripsPoint(item.screen[0]) ? 9 : gripsPoint(item.screen[1]) ? 10 : 8;
      break;
    }
    case 6: {
      m_nHitIndex = m_nHitItem;
      if (m_pToolData == nullptr || m_nHitIndex >= static_cast<int>(m_pToolData->arryTra.size())) break;
      ToolThreePointItem& item = m_pToolData->arryTra[m_nHitIndex];
      item.saved = item.points;
      m_nDragMode = gripsPoint(item.screen[0]) ? 12 : gripsPoint(item.screen[1]) ? 13 : gripsPoint(item.screen[2]) ? 14 : 11;
      break;
    }
    case 7:
      m_nHitIndex = m_nHitItem;
      if (m_pOrderData != nullptr) {
        DRAWORDREALTIME::Held held = orderMarks().Lock();
        auto& lines = m_pOrderData->arryDraworderdata;
        // The index is checked again under the lock before the line is marked as not active.
        if (m_nHitIndex >= 0 && m_nHitIndex < static_cast<int>(lines.size())) lines[m_nHitIndex].active = false;
      }
      m_nDragMode = 15;
      break;
    case 8:
      m_nHitIndex = m_nHitItem;
      m_nDragMode = 16;
      m_bDrawOrderPreview = true;
      break;
    // Other hit kinds, such as 9 and 10, leave the drag mode as it was.
    default:
      break;
  }
  m_bIndicatorsChanged = true;
  // The list is sent out only when the chart is idle after the press, not when an item has been
  // taken hold of.
  if (m_nDragMode == 1) BroadcastIndicatorList();
}

void CStockGraph::ApplySplitter() {
  const double H = m_rcGraph.bottom - m_rcGraph.top;
  if (H > 0 && m_nSplitterIndex >= 0 && m_nSplitterIndex < static_cast<int>(m_arrSubRect.size())) {
    // The rates must match the sub-windows one to one before the index is used, so they are worked
    // out anew when the counts differ.
    if (m_vRectRate.size() != m_arrSubRect.size()) CalRectRates();
    // The splitter's place as a share of the graph's height: y 450 with the top at 50 and a height
    // of 800 gives 0.5.
    m_vRectRate[m_nSplitterIndex] = (m_nSplitterY - m_rcGraph.top) / H;
    ApplyRectRates();
  }
  m_nDragMode = 1;
  m_bShowCross = false;
}

// Ends the press. A click that stayed idle toggles the cross-hair, and most drags simply return to
// idle, since their changes were made during the moves.
void CStockGraph::OnKlineLButtonUp(gdi::POINT p) {
  m_bLButtonDown = false;
  if (m_nHitType == 0) m_nHitIndex = 0;
  switch (m_nDragMode) {
    case 1:
      // A release outside the graph leaves the cross-hair unchanged; the mode is already idle.
      if (!m_rcGraph.Contains(p)) return;
      m_bShowCross = !m_bShowCross;
      if (m_bShowCross) BroadcastCursorTime();
      Invalidate();
      break;
    case 2:
      ApplySplitter();
      Invalidate();
      break;
    // Mode 3 is kept on purpose of the selection: the move handler goes on testing for hits in
    // this mode, and the next press replaces it.
    case 3:
      break;
    case 16:
      m_bDrawOrderPreview = false;
      m_nDragMode = 1;
      m_bShowCross = false;
      Invalidate();
      break;
    default:  // 0 and 4..15
      m_nDragMode = 1;
      m_bShowCross = false;
      break;
  }
}

void CStockGraph::OnMinuteMouseMove(gdi::POINT p) {
  m_ptCursor = p;
  m_ptDrawOrder = p;
  if ((m_nDragMode == 1 && !m_bShowCross) || m_nDragMode == 3) {
    // Reset only when a hit test follows; during a drag the earlier kind is kept.
    m_nHitType = 0;
    if (HitSplitter(p.x, p.y)) {
      m_nHitType = 1;
      m_nCursorId = ChartCursor::SizeNS;
    } else if (Within(p.x, m_rcGraph.right + m_nAxisWidth, kPanelEdgeReach)) {
      m_nHitType = 9;
      m_nCursorId = ChartCursor::SizeNWSE;
    } else {
      m_nCursorId = ChartCursor::Arrow;
    }
  }
  if (m_bLButtonDown) {
    // Of the drags, this handler carries out only the splitter's.
    if (m_nDragMode == 2) DragWithButton(p);
  } else if (m_nDragMode == 1 && m_bShowCross) {
    Invalidate();
  }
}

void CStockGraph::OnMinuteLButtonDown(gdi::POINT p) {
  // Runs the full hit test of the candle chart, so kinds beyond the splitter can turn up here;
  // order and position lines are taken only where the rules allow them.
  OnChartMouseMove(p);
  m_bLButtonDown = true;
  m_ptPress = p;
  if (PressOnPanelTabs(p)) return;
  switch (m_nHitType) {
    case 0: m_nDragMode = 1; break;
    case 1: m_nDragMode = 2; break;
    case 7:
    case 8:
      if (!rules().minuteOrderLines) break;
      m_nHitIndex = m_nHitItem;
      if (m_nHitType == 7) {
        if (m_pOrderData != nullptr) {
          DRAWORDREALTIME::Held held = orderMarks().Lock();
          auto& lines = m_pOrderData->arryDraworderdata;
          if (m_nHitIndex >= 0 && m_nHitIndex < static_cast<int>(lines.size())) lines[m_nHitIndex].active = false;
        }
        m_nDragMode = 15;
      } else {
        m_bDrawOrderPreview = true;
        m_nDragMode = 16;
      }
      break;
    default:
      break;
  }
}

void CStockGraph::OnMinuteLButtonUp(gdi::POINT) {
  m_bLButtonDown = false;
  if (m_nHitType == 0) m_nHitIndex = 0;
  if (m_nDragMode == 1) {
    m_bShowCross = !m_bShowCross;
    Invalidate();
  } else if (m_nDragMode == 2) {
    // This also returns the mode to idle.
    ApplySplitter();
    Invalidate();
  }
}

// Limits how fast the keys move the cross-hair, and the stamp is shared, so a move in one chart
// also holds back the others. An interval of 0 or less turns the limit off.
bool CStockGraph::AcceptKeyMove() const {
  const int interval = rules().keyMoveIntervalMs;
  if (interval <= 0) return true;
  const std::int64_t now =
      m_tickClock ? m_tickClock()
                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
  // A clock that went back (another clock source) does not block the keys.
  const std::int64_t since = now - g_lastKeyMove.load();
  // A refused move does not renew the stamp, so a held key still gets through at each interval.
  // With an interval of 50 and the last move at 1000, 1030 is refused and 1050 accepted.
  if (since >= 0 && since < interval) return false;
  g_lastKeyMove.store(now);
  return true;
}

// The first key shows the cross-hair on the last shown bar and does not apply n; later keys move
// it by n bars.
void CStockGraph::MoveCrossByBars(int n) {
  if (!AcceptKeyMove()) return;
  m_bFollowLast = false;
  int target = m_nLastIndex;
  if (m_bShowCross) {
    if (m_dBarSpace > 0) {
      // Finds the bar under the cross-hair by counting back from the right edge. With that edge at
      // 800 after the blank, the cursor at 720 and 8 pixels per bar, it lies 10 bars back: from
      // last index 100 that is 90, and n = 1 gives 91.
      target = m_nLastIndex - ChartTrunc((m_rcMain.right - m_nRightBlank - m_ptCursor.x) / m_dBarSpace) + n;
    }
  } else {
    m_bShowCross = true;
    BroadcastCursorTime();
  }
  MoveCrossToBar(target);
  Invalidate();
}

bool CStockGraph::ZoomToSelRect() {
  const std::vector<TickValue>* bars = ItemBars();
  if (!m_bSelRect || m_pSelRect == nullptr || bars == nullptr) return false;
  ChartSelection& sel = *m_pSelRect;
  const double first = bars->front().tradeTime;
  // A corner before the first bar has no bar to stand on, so the zoom is refused before anything
  // is changed.
  if (first > sel.corners[0].time || first > sel.corners[1].time) return false;
  int idx[2];
  for (int k = 0; k < 2; ++k) {
    idx[k] = FindBarAtTime(*bars, sel.corners[k].time);
    sel.screen[k] = BarToPoint(sel.corners[k].price, idx[k]);
    sel.screen[k].x -= ChartTrunc(m_dBarSpace * 0.5);
  }
  m_bFollowLast = false;
  // The corners may have been set in either order, so the later bar becomes the last one shown.
  m_nLastIndex = std::max(idx[0], idx[1]);
  const int span = std::abs(idx[0] - idx[1]);
  // Both corners on one bar: that bar as wide as a slot may be.
  const double space = span == 0 ? kWidestSlot : std::trunc(static_cast<double>(m_rcMain.right - m_rcMain.left) / span);
  // A width of 800 over a span of 60 bars gives 13 pixels. A span of 10 would give 80 and is held
  // to 50; a span of 1000 would truncate to 0 and is raised to 1.
  m_dBarSpace = std::clamp(space, 1.0, kWidestSlot);
  return true;
}

// Returns a default result when there is no selection, no bars or a corner before the first bar.
// It also refreshes the selection's screen points.
SelRectStat CStockGraph::CalSelRectStat() {
  SelRectStat st;
  const std::vector<TickValue>* bars = ItemBars();
  if (!m_bSelRect || m_pSelRect == nullptr || bars == nullptr) return st;
  ChartSelection& sel = *m_pSelRect;
  const double first = bars->front().tradeTime;
  if (first > sel.corners[0].time || first > sel.corners[1].time) return st;
  int idx[2];
  for (int k = 0; k < 2; ++k) {
    idx[k] = FindBarAtTime(*bars, sel.corners[k].time);
    sel.screen[k] = BarToPoint(sel.corners[k].price, idx[k]);
    // Moves the point half a bar to the left, 4 pixels at a bar width of 8.
    sel.screen[k].x -= ChartTrunc(m_dBarSpace * 0.5);
  }
  const int lo = std::min(idx[0], idx[1]);
  const int hi = std::max(idx[0], idx[1]);
  const std::vector<TickValue>& b = *bars;
  st.nDot = m_instr.nDot;
  st.startTime = b[lo].tradeTime;
  st.endTime = b[hi].tradeTime;
  // Both end bars count: from index 10 to 14 there are 5 bars.
  st.barCount = hi - lo + 1;
  st.firstOpen = b[lo].open;
  st.lastClose = b[hi].close;
  st.firstInterest = b[lo].interest;
  st.lastInterest = b[hi].interest;
  // Starting from the first bar's own high and low avoids an artificial starting value that could
  // win the comparisons.
  st.highest = b[lo].high;
  st.lowest = b[lo].low;
  double closes = 0;
  for (int i = lo; i <= hi; ++i) {
    const TickValue& bar = b[i];
    if (bar.close > bar.open) ++st.risingCount;
    if (bar.close < bar.open) ++st.fallingCount;
    if (std::fabs(bar.close - bar.open) < kFlat) ++st.flatCount;
    st.highest = std::max(st.highest, bar.high);
    st.lowest = std::min(st.lowest, bar.low);
    st.volumeSum += bar.volume;
    closes += bar.close;
  }
  // The count is at least 1, because lo never exceeds hi, so the division is defined.
  st.averageClose = closes / st.barCount;
  return st;
}
