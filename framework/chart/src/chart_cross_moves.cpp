// Cross-hair moves from the keyboard and from linked charts, the zoom around
// the cross-hair, the notices that tell the chart's owner and the main window
// which bar the cross-hair stands on and which indicators the chart carries,
// and the tick list of the quote side panel.
#include <algorithm>
#include <cmath>
#include <string>

#include "chart/stock_graph.h"

namespace {

constexpr double kZoomFactor = 1.2;
constexpr double kWidestSlot = 50;   // no zoom in from here on
constexpr double kNarrowestSlot = 1;  // no zoom out from here on
// A quote whose cumulative volume moved by no more than this is no new trade.
constexpr double kSameVolume = 0.02;
// Big orders kept per chart (only the newest rows are ever shown).
constexpr std::size_t kMaxBigOrders = 1000;

int Count(const std::vector<TickValue>& bars) { return static_cast<int>(bars.size()); }

// Calls `f` with each K-line target of the main-window indicators of `list`,
// in order; stops when `f` returns false.
template <typename F>
void ForEachMainKlineTarget(const std::vector<IndicatorInfo*>& list, F&& f) {
  for (const IndicatorInfo* ind : list) {
    if (ind == nullptr || ind->numShowRect != 0) continue;
    const int n = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
    for (int t = 0; t < n; ++t) {
      if (ind->arryTarget[t].targetStyle != DRAW_K_LINE) continue;
      if (!f(ind->arryTarget[t])) return;
    }
  }
}

// The first K-line target of the last main-window indicator of `list` that has one.
const IndicatorProperty* LastMainKlineTarget(const std::vector<IndicatorInfo*>& list) {
  const IndicatorProperty* found = nullptr;
  for (const IndicatorInfo* ind : list) {
    if (ind == nullptr || ind->numShowRect != 0) continue;
    const int n = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
    for (int t = 0; t < n; ++t) {
      if (ind->arryTarget[t].targetStyle == DRAW_K_LINE) {
        found = &ind->arryTarget[t];
        break;
      }
    }
  }
  return found;
}

// The last bar of bars lo..hi whose time is not after t (lo when every one is).
int BarHoldingTime(const std::vector<TickValue>& bars, int lo, int hi, double t) {
  const auto first = bars.begin() + lo;
  const auto last = bars.begin() + hi + 1;
  const auto after = std::upper_bound(first, last, t, [](double v, const TickValue& b) { return v < b.tradeTime; });
  return std::max(lo, static_cast<int>(after - bars.begin()) - 1);
}

}  // namespace

void CStockGraph::MovePointerTo(gdi::POINT point) const {
  if (m_pWnd) m_pWnd->MovePointer(point.x, point.y);
}

// Scrolls the view so that bar n of a series of `count` bars is shown; the
// bar index clamped to the series.
int CStockGraph::ScrollToBar(int n, int count) {
  n = std::max(n, 0);
  if (n < m_nFirstIndex) {
    const int shift = n - m_nFirstIndex;
    m_nLastIndex += shift;
    m_nFirstIndex += shift;
  } else if (m_nLastIndex < n && n < count) {
    m_nFirstIndex += n - m_nLastIndex;
    m_nLastIndex = n;
  }
  return std::min(n, count - 1);
}

void CStockGraph::MoveCrossToBar(int n) {
  ForEachMainKlineTarget(m_instr.arryIndicator, [&](const IndicatorProperty& target) {
    const auto* bars = target.KBarTypeVecPtr;
    if (bars == nullptr || bars->empty()) return false;
    const int bar = ScrollToBar(n, Count(*bars));
    gdi::POINT p = BarToPoint((*bars)[bar].close, bar);
    p.x += ChartTrunc(-0.5 * m_dBarSpace);
    m_ptCursor = p;
    MovePointerTo(p);
    return true;
  });
}

void CStockGraph::MoveMinuteCrossByBars(int step) {
  if (!AcceptKeyMove()) return;
  m_bShowCross = true;
  const IndicatorProperty* target = LastMainKlineTarget(m_instr.arryIndicatorMinute);
  if (target == nullptr || target->KBarTypeVecPtr == nullptr || target->KBarTypeVecPtr->empty()) return;
  const std::vector<TickValue>& bars = *target->KBarTypeVecPtr;
  const double t = MinutePointToTime(m_ptCursor);
  int lo = std::max(1, m_nFirstIndex);
  int hi = std::min(m_nLastIndex, Count(bars) - 1);
  if (hi < lo) return;
  // The bar whose time is the first not earlier than t: time(mid - 1) < t <= time(mid).
  int mid = (lo + hi) / 2;
  while (hi >= lo && bars[hi].tradeTime > bars[lo].tradeTime) {
    if (bars[mid - 1].tradeTime < t && t <= bars[mid].tradeTime) break;
    if (bars[mid].tradeTime >= t) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
    mid = (lo + hi) / 2;
  }
  m_nMinuteTargetBar = mid + step;
  MoveMinuteCrossToBar();
}

void CStockGraph::MoveMinuteCrossToBar() {
  ForEachMainKlineTarget(m_instr.arryIndicatorMinute, [&](const IndicatorProperty& target) {
    const auto* bars = target.KBarTypeVecPtr;
    if (bars == nullptr || bars->empty()) return false;
    const int bar = ScrollToBar(m_nMinuteTargetBar, Count(*bars));
    m_ptCursor = MinuteTimeToPoint((*bars)[bar].tradeTime, (*bars)[bar].close);
    MovePointerTo(m_ptCursor);
    return true;
  });
}

void CStockGraph::SyncCrossToTime() {
  const IndicatorProperty* target = LastMainKlineTarget(m_instr.arryIndicator);
  if (target == nullptr || target->KBarTypeVecPtr == nullptr || target->KBarTypeVecPtr->empty()) return;
  const std::vector<TickValue>& bars = *target->KBarTypeVecPtr;
  const int lo = std::clamp(m_nFirstIndex, 0, Count(bars) - 1);
  const int hi = std::min(m_nLastIndex, Count(bars) - 1);
  if (hi < lo) return;
  // The shown bar in which the linked time falls (a time in the newest shown
  // bar included; before the first shown bar: that bar).
  const int bar = BarHoldingTime(bars, lo, hi, Graph_CrossLink().time);
  gdi::POINT p = BarToPoint(bars[bar].close, bar);
  p.x += ChartTrunc(-0.5 * m_dBarSpace);
  m_ptCursor = p;
}

void CStockGraph::ZoomAtCross(bool zoomIn) {
  m_bFollowLast = false;
  if (zoomIn) {
    if (m_dBarSpace < kWidestSlot) m_dBarSpace *= kZoomFactor;
  } else if (m_dBarSpace > kNarrowestSlot) {
    m_dBarSpace /= kZoomFactor;
  }
  const double right = m_rcMain.right - m_nRightBlank;
  const double q = (right - m_ptCursor.x) / m_dBarSpace;  // bars between the cross-hair and the right end
  if (m_bShowCross || m_nLastIndex - ChartTrunc(q) >= m_nBarCount - 1) {
    const int d = std::min(m_nLastIndex - ChartTrunc(q), m_nBarCount - 1);  // the bar under the cross-hair
    CalVisibleBars();
    CalMinMaxPrice(false);
    // Bring bar d back under the cross-hair.
    const int h = ChartTrunc(right - (m_nLastIndex - d) * m_dBarSpace) - ChartTrunc(0.5 * m_dBarSpace) - m_ptCursor.x;
    m_nLastIndex += ChartTrunc(h / m_dBarSpace);
    MoveCrossToBar(d);
  }
  Invalidate();
  if (rules().zoomPostsCursorTime) PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeCursorTime, {}});
}

bool CStockGraph::IsCursorOnBar() const {
  if (!(m_dBarSpace > 0)) return false;
  const int c = m_nLastIndex - ChartTrunc((m_rcMain.right - m_nRightBlank - m_ptCursor.x) / m_dBarSpace);
  if (c < 0 || c >= m_nBarCount) return false;
  const double v = PointToValue(m_ptCursor);
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    const int n = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
    for (int t = 0; t < n; ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_K_LINE) continue;
      if (target.KBarTypeVecPtr == nullptr || c >= Count(*target.KBarTypeVecPtr)) return false;
      const TickValue& bar = (*target.KBarTypeVecPtr)[c];
      if (bar.low <= v && v <= bar.high) return true;
    }
  }
  return false;
}

void CStockGraph::BroadcastCursorTime() {
  const std::vector<TickValue>* bars = DataWindowBars();
  if (bars == nullptr || !(m_dBarSpace > 0)) return;
  const int c = m_nLastIndex - ChartTrunc((m_rcMain.right - m_nRightBlank - m_ptCursor.x) / m_dBarSpace);
  if (c < 0 || c >= Count(*bars)) return;
  m_cursorTime.barTime = static_cast<std::int64_t>((*bars)[c].tradeTime);
  m_cursorTime.nextBarTime = c + 1 < Count(*bars) ? static_cast<std::int64_t>((*bars)[c + 1].tradeTime) : 0;
  // Each notice carries its own copy: the receivers read it later.
  PostNotice(NoticeTarget::MainWindow, ChartNotice{kNoticeCursorTime, m_cursorTime});
  PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeCursorTime, m_cursorTime});
}

void CStockGraph::BroadcastIndicatorList() {
  if (!m_bIndicatorsChanged) return;
  m_bIndicatorsChanged = false;
  std::string keys;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    if (!keys.empty()) keys += ',';
    keys += std::to_string(ind->indicatorID);
  }
  m_indicatorNotice.time = m_cursorTime;
  m_indicatorNotice.indicatorKeys = keys;
  if (m_instr.arryIndicator.empty() || m_instr.arryIndicator.front() == nullptr) return;
  m_indicatorNotice.ownerValue = m_instr.arryIndicator.front()->ownerKey;
  PostNotice(NoticeTarget::MainWindow, ChartNotice{kNoticeIndicatorList, m_indicatorNotice});
  PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeIndicatorList, m_indicatorNotice});
}

std::vector<double> CStockGraph::GetRectRates() const { return m_vRectRate; }

// --- the tick list ---

void CStockGraph::PushTick(const QuoteRecord& record) {
  std::lock_guard lock(m_tickLock);
  m_bTickBusy = true;
  const std::size_t held = m_arryTick.size();
  const bool replace = held >= 2 && !IsNewTrade(m_arryTick.back(), record);
  if (replace) {
    m_arryTick.back() = record;  // a quote without a new trade replaces the previous quote
  } else {
    m_arryTick.push_back(record);
    if (m_arryTick.size() > kMaxTicks) m_arryTick.erase(m_arryTick.begin());
  }
  if (m_arryTick.size() >= 2) {
    const QuoteRecord& prev = m_arryTick[m_arryTick.size() - 2];
    if (held >= 2) UpdateBigOrderThreshold(prev, m_arryTick.back());
    // Only a new trade can be a big order: a quote that replaced the last
    // one carries the same trade again.
    if (!replace) RecordBigOrder(prev, m_arryTick.back());
  }
  m_bTickBusy = false;
}

bool CStockGraph::IsNewTrade(const QuoteRecord& last, const QuoteRecord& record) const {
  const double change = std::fabs(record.volume - last.volume);
  return rules().exactVolumeTicks ? change != 0 : change > kSameVolume;
}

void CStockGraph::UpdateBigOrderThreshold(const QuoteRecord& prev, const QuoteRecord& newest) {
  if (!rules().averageBigOrders) return;
  // The average of the contract the ticks are of; another contract starts it afresh.
  const std::string code(quotefeed::InstrumentCode(newest));
  if (code != m_strThresholdCode) {
    m_strThresholdCode = code;
    m_nBigOrderSum = 0;
    m_nBigOrderCount = 0;
  }
  m_nBigOrderSum += static_cast<int>(std::fabs(newest.volume - prev.volume));
  ++m_nBigOrderCount;
  m_nBigOrderThreshold = 5 * (m_nBigOrderSum / m_nBigOrderCount);
}

void CStockGraph::RecordBigOrder(const QuoteRecord& prev, const QuoteRecord& newest) {
  const std::string code(quotefeed::InstrumentCode(newest));
  if (m_strBigOrderCode != code) {
    m_strBigOrderCode = code;
    m_arryBigOrder.clear();
  }
  if (!m_arryBigOrder.empty() && std::fabs(m_arryBigOrder.back().dTime - newest.tradeTime) <= 0.01) return;
  const double volume = newest.volume - prev.volume;
  if (rules().averageBigOrders) {
    if (m_nBigOrderThreshold <= 0 || volume < m_nBigOrderThreshold) return;
  } else if (volume < kBigOrderVolume) {
    return;
  }
  BigOrderRecord r;
  r.dTime = newest.tradeTime;
  r.dPrice = newest.close;
  r.bPriceUp = PriceUp(newest.close, newest.preSettlement);
  r.nVolume = static_cast<int>(volume);
  r.bVolumeUp = BoughtAtAsk(newest);
  r.nInterestChange = static_cast<int>(newest.interest - prev.interest);
  r.strNature = TradeNature(prev, newest);
  m_arryBigOrder.push_back(std::move(r));
  if (m_arryBigOrder.size() > kMaxBigOrders) m_arryBigOrder.erase(m_arryBigOrder.begin());
}
