// Visible bars and value ranges: which bars each paint shows and the value
// range of every window, computed after the layout and before any painter.
// Every scan runs over the visible bars only, never over the loaded history.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "chart/stock_graph.h"

namespace {

constexpr double kNoBarsTime = 99999999999.0;  // newest-bar time of a chart without bars
constexpr double kKlineEmpty = 99999999;       // range sentinels of the K-line and close-line charts
constexpr double kMinuteEmpty = 999999;        // ... of the minute and plain-curve charts
constexpr int kMarginPixels = 20;              // data extremes stay this far inside a window
constexpr int kMarkRoom = 16;                  // a high's price mark: its top 14 pixels above the high, and a gap

int TargetCount(const IndicatorInfo& ind) { return std::clamp(ind.nArryTargetSize, 0, IndicatorInfo::kMaxTargets); }

// The first target of an indicator when it has one of `style`.
void Widen(ChartValueRange& r, double high, double low) {
  if (IsChartValue(high) && high > r.dMax) r.dMax = high;
  if (IsChartValue(low) && low < r.dMin) r.dMin = low;
}

template <class T>
int Count(const std::vector<T>& v) {
  return static_cast<int>(std::min<std::size_t>(v.size(), std::numeric_limits<int>::max()));
}

// Places the visible range for a series of c items (bars or curve points)
// whose oldest and newest times are t0 and t1; b whole slots fit beside the
// blank. More than `minGrowth` new items at once into a chart that had items
// keep the same items in view (history inserted in front).
void PlaceVisible(CStockGraph& g, int c, double t0, double t1, int minGrowth, bool chainedClamps, int b) {
  if (g.m_nBarCount + minGrowth < c && std::fabs(g.m_dFirstBarTime) > 1) g.m_nLastIndex += c - g.m_nBarCount;
  g.m_nBarCount = c;
  g.m_dFirstBarTime = c > 0 ? t0 : 0;
  g.m_dLastBarTime = c > 0 ? t1 : kNoBarsTime;
  if (g.m_nLastIndex >= c - 1) g.m_bFollowLast = true;
  if (g.m_bFollowLast && g.m_nLastIndex < c - 1) g.m_nLastIndex = c - 1;
  // The user may scroll right until one bar is left at the left edge.
  const int rightmost = b + c - 2;
  if (chainedClamps) {
    if (g.m_nLastIndex < 0) g.m_nLastIndex = c - 1;
    if (g.m_nLastIndex < 1) g.m_nLastIndex = 1;
    if (g.m_nLastIndex > rightmost) g.m_nLastIndex = rightmost;
  } else if (g.m_nLastIndex < 0) {
    g.m_nLastIndex = c - 1;
  } else if (g.m_nLastIndex < 1) {
    g.m_nLastIndex = 1;
  } else if (g.m_nLastIndex > rightmost) {
    g.m_nLastIndex = rightmost;
  }
  g.m_nEdgeIndex = ChartTrunc(g.m_nRightBlank / g.m_dBarSpace) + g.m_nLastIndex;
}

// Whole bar slots beside the blank right of the newest bar.
int SlotsBesideBlank(const CStockGraph& g) {
  return ChartTrunc((g.m_rcMain.Width() - g.m_nRightBlank) / g.m_dBarSpace);
}

void ResetRanges(CStockGraph& g, double sentinel) {
  g.m_arryKbar.assign(g.m_arrSubRect.size() + 1, ChartValueRange{-sentinel, sentinel});
}

ChartValueRange* RangeOf(CStockGraph& g, unsigned window) {
  return window < g.m_arryKbar.size() ? &g.m_arryKbar[window] : nullptr;
}

// A window that shows volumes: it holds the volume indicator, or every
// indicator in it draws only volume columns.
bool IsVolumeWindow(const CStockGraph& g, unsigned window) {
  bool any = false;
  for (const IndicatorInfo* ind : g.m_instr.arryIndicator) {
    if (ind == nullptr || ind->numShowRect != window) continue;
    any = true;
    if (IndicatorName(*ind) == "Vol 成交量") continue;
    const int n = TargetCount(*ind);
    if (n == 0) return false;
    for (int t = 0; t < n; ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_CURVE || target.lstyle != LINE_TYPE_COARSE_COLUMN1) return false;
    }
  }
  return any;
}

// A window whose bars get the price marks of their highs and lows.
bool ShowsBars(const CStockGraph& g, unsigned window) {
  for (const IndicatorInfo* ind : g.m_instr.arryIndicator) {
    if (ind == nullptr || ind->numShowRect != window) continue;
    for (int t = 0; t < TargetCount(*ind); ++t) {
      if (ind->arryTarget[t].targetStyle == DRAW_K_LINE) return true;
    }
  }
  return false;
}

// The indicators' legend row at the top of every window: the titles are
// written 3 pixels down in the chart font, one title-line height.
int LegendRow(const CStockGraph& g) { return std::max(g.m_nTitleHeight, 0); }

// A volume window's range starts at 0 and ends where the highest visible
// value (1 when none is above 0) stays below the legend row: a column's
// height is its volume's share of the highest.
bool ZeroBasedVolumeRange(const CStockGraph& g, std::size_t window, int h, ChartValueRange& r) {
  if (!IsVolumeWindow(g, static_cast<unsigned>(window)) || r.dMax < r.dMin) return false;
  r.dMin = 0;
  if (!(r.dMax > 0)) r.dMax = 1;
  const int room = LegendRow(g);
  if (h > 2 * room) r.dMax = r.dMax * h / (h - room);
  return true;
}

// Widens r so that its highest value lies `top` pixels under the window's
// top edge and its lowest `bottom` pixels above its bottom edge (the other
// way round upside down); a window too small for both keeps half its height
// for the values.
void PlaceExtremes(ChartValueRange& r, int h, double top, double bottom, bool upsideDown) {
  if (upsideDown) std::swap(top, bottom);
  if (2 * (top + bottom) > h) {
    const double shrink = h / (2 * (top + bottom));
    top *= shrink;
    bottom *= shrink;
  }
  const double span = (r.dMax - r.dMin) * h / (h - top - bottom);
  r.dMax += span * top / h;
  r.dMin -= span * bottom / h;
}

// At least one price step high, then widened so the extremes lie 20 pixels
// inside the window. A window with bars keeps the legend row and a high's
// price mark above its highest bar; volume windows start at 0 instead.
void AddMargins(CStockGraph& g) {
  for (std::size_t i = 0; i < g.m_arryKbar.size(); ++i) {
    ChartValueRange& r = g.m_arryKbar[i];
    const gdi::RECT* rc = g.WindowRect(static_cast<int>(i));
    const int h = rc != nullptr ? rc->Height() : 0;
    if (ZeroBasedVolumeRange(g, i, h, r)) continue;
    if (g.m_instr.unitChange > std::fabs(r.dMax - r.dMin)) {
      r.dMax += g.m_instr.unitChange;
      r.dMin -= g.m_instr.unitChange;
    }
    if (h <= 0) continue;
    if (r.dMax >= r.dMin && ShowsBars(g, static_cast<unsigned>(i))) {
      PlaceExtremes(r, h, LegendRow(g) + kMarkRoom, kMarginPixels, g.WindowUpsideDown(static_cast<int>(i)));
      continue;
    }
    const double d = (r.dMax - r.dMin) * kMarginPixels / h;
    r.dMax += d;
    r.dMin -= d;
  }
}

void WidenByPoints(ChartValueRange& r, const std::vector<CurveType>& points, int i0, int i1) {
  const int last = std::min(i1, Count(points) - 1);
  for (int i = i0; i <= last; ++i) Widen(r, points[i].m_value, points[i].m_value);
}

void WidenByBars(ChartValueRange& r, const std::vector<TickValue>& bars, int i0, int i1, bool closes) {
  const int last = std::min(i1, Count(bars) - 1);
  for (int i = i0; i <= last; ++i) {
    if (closes) {
      Widen(r, bars[i].close, bars[i].close);
    } else {
      Widen(r, bars[i].high, bars[i].low);
    }
  }
}

// Drawing records of a strategy: its candles (one per bar, by index) and the
// sticks drawn at the visible bars (a stick belongs to the bar of its time).
void WidenByDrawings(ChartValueRange& r, const IndicatorProperty& target, const std::vector<TickValue>* bars, int i0,
                     int i1) {
  if (const auto* candles = target.colourBarVecPtr) {
    const int last = std::min(i1, Count(*candles) - 1);
    for (int i = i0; i <= last; ++i) Widen(r, (*candles)[i].price1, (*candles)[i].price2);
  }
  const auto* sticks = target.lineDrawVecPtr;
  if (bars == nullptr || sticks == nullptr || bars->empty() || sticks->empty()) return;
  const int last = std::min(i1, Count(*bars) - 1);
  if (i0 > last) return;
  auto j = std::lower_bound(sticks->begin(), sticks->end(), (*bars)[i0].tradeTime,
                            [](const DrawingRecord& s, double t) { return s.time < t; });
  for (int e = i0; e <= last && j != sticks->end(); ++e) {
    const double t = (*bars)[e].tradeTime;
    while (j != sticks->end() && j->time < t) ++j;  // between two bars: never drawn
    for (; j != sticks->end() && j->time == t; ++j) {
      Widen(r, j->price1, j->price1);
      Widen(r, j->price2, j->price2);
    }
  }
}

std::string LocalDateText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return std::string(text, n);
}

}  // namespace

bool IsChartValue(double v) { return v > -DBL_MAX && v < DBL_MAX; }

const IndicatorProperty* ChartFirstTarget(const IndicatorInfo* ind, DRAW_TYPE style) {
  if (ind == nullptr || TargetCount(*ind) < 1 || ind->arryTarget[0].targetStyle != style) return nullptr;
  return &ind->arryTarget[0];
}

int ChartTrunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void CStockGraph::CalVisibleBars() {
  const int b = SlotsBesideBlank(*this);
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    const IndicatorProperty* target = ChartFirstTarget(ind, DRAW_K_LINE);
    if (target == nullptr) continue;
    const auto* bars = target->KBarTypeVecPtr;
    const int c = bars != nullptr ? Count(*bars) : 0;
    PlaceVisible(*this, c, c > 0 ? bars->front().tradeTime : 0, c > 0 ? bars->back().tradeTime : 0, 30, false, b);
    m_nFirstIndex = m_nLastIndex - b + 1;  // negative: the view starts before the oldest bar
  }
}

void CStockGraph::CalVisibleCurve() {
  const int b = SlotsBesideBlank(*this);
  const IndicatorProperty* target =
      m_instr.arryIndicator.empty() ? nullptr : ChartFirstTarget(m_instr.arryIndicator.front(), DRAW_NO);
  if (target != nullptr && target->CurveTypeVecPtr != nullptr) {
    const auto& points = *target->CurveTypeVecPtr;
    const int d = Count(points);
    PlaceVisible(*this, d, d > 0 ? points.front().m_time : 0, d > 0 ? points.back().m_time : 0, 0, true, b);
  }
  m_nFirstIndex = m_nLastIndex - b + 1;
}

int CStockGraph::FirstShownMinuteSegment() const {
  const int s = Count(m_arryMinuteSeg);
  if (s == 0 || m_nMinuteDayCount <= 0) return -1;
  const int k = s - (s / m_nMinuteDayCount) * m_nMinuteDays;
  if (k >= s) return -1;       // fewer segments than days, or no day shown
  return std::max(k, 0);       // more days asked than loaded: all of them
}

void CStockGraph::CalMinuteData() {
  const IndicatorProperty* target =
      m_instr.arryIndicatorMinute.empty() ? nullptr : ChartFirstTarget(m_instr.arryIndicatorMinute.front(), DRAW_K_LINE);
  if (target == nullptr) return;
  const auto* bars = target->KBarTypeVecPtr;
  const int c = bars != nullptr ? Count(*bars) : 0;
  if (c == 0) {
    m_dFirstBarTime = 0;
    m_dLastBarTime = kNoBarsTime;
    return;
  }
  m_dFirstBarTime = bars->front().tradeTime;
  m_dLastBarTime = bars->back().tradeTime;
  const int k = FirstShownMinuteSegment();
  if (k < 0) return;  // without segments only the bar times are set

  // The shown days start with the first bar at or after the segment's start.
  const auto showFrom = [&](int segment) {
    const double t0 = static_cast<double>(m_arryMinuteSeg[segment].start);
    const auto after = std::upper_bound(bars->begin(), bars->end(), t0,
                                        [](double t, const TickValue& bar) { return t < bar.tradeTime; });
    if (after == bars->begin()) return;  // no bar at or before the start: nothing changes
    const int i = static_cast<int>(after - bars->begin()) - 1;
    m_nFirstIndex = (*bars)[i].tradeTime == t0 ? i : i + 1;
    m_nLastIndex = c - 1;
  };
  showFrom(k);
  if (m_nLastIndex == -1 && k + 1 < Count(m_arryMinuteSeg) && !m_strTradingDay.empty() &&
      LocalDateText(Now()) == m_strTradingDay) {
    showFrom(k + 1);
  }
  if (m_instr.dRefPrice <= 0 && m_nFirstIndex >= 0 && m_nFirstIndex < c) {
    m_instr.dRefPrice = (*bars)[m_nFirstIndex].open;
  }
}

void CStockGraph::CalMinMaxPrice(bool closeLine) {
  ResetRanges(*this, kKlineEmpty);
  // Found again on every pass, so it never outlives the indicator it came from.
  m_pKbarData = nullptr;
  const int i0 = std::max(m_nFirstIndex, 0);
  const int i1 = m_nLastIndex;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    ChartValueRange* range = RangeOf(*this, ind->numShowRect);
    if (range == nullptr) continue;  // its window is not laid out
    for (int t = 0; t < TargetCount(*ind); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      switch (target.targetStyle) {
        case DRAW_CURVE:
          if (target.CurveTypeVecPtr != nullptr) WidenByPoints(*range, *target.CurveTypeVecPtr, i0, i1);
          break;
        case DRAW_K_LINE:
          if (target.KBarTypeVecPtr == nullptr) break;
          WidenByBars(*range, *target.KBarTypeVecPtr, i0, i1, closeLine);
          m_pKbarData = target.KBarTypeVecPtr;
          break;
        case DRAW_IMAGE:
          if (!closeLine) WidenByDrawings(*range, target, m_pKbarData, i0, i1);
          break;
        default:
          break;
      }
    }
  }
  AddMargins(*this);
}

void CStockGraph::CalMinuteMinMax() {
  ResetRanges(*this, kMinuteEmpty);
  double reach = 0;  // largest distance of the main window's data from the reference price
  if (m_nLastIndex >= m_nFirstIndex) {
    const int i0 = std::max(m_nFirstIndex, 0);
    const int i1 = m_nLastIndex;
    for (const IndicatorInfo* ind : m_instr.arryIndicatorMinute) {
      if (ind == nullptr) continue;
      ChartValueRange* range = RangeOf(*this, ind->numShowRect);
      if (range == nullptr) continue;
      for (int t = 0; t < TargetCount(*ind); ++t) {
        const IndicatorProperty& target = ind->arryTarget[t];
        if (target.targetStyle == DRAW_CURVE && target.CurveTypeVecPtr != nullptr) {
          WidenByPoints(*range, *target.CurveTypeVecPtr, i0, i1);
        } else if (target.targetStyle == DRAW_K_LINE && target.KBarTypeVecPtr != nullptr) {
          WidenByBars(*range, *target.KBarTypeVecPtr, i0, i1, false);
        }
      }
    }
    const ChartValueRange& main = m_arryKbar[0];
    reach = std::max(std::fabs(main.dMax - m_instr.dRefPrice), std::fabs(m_instr.dRefPrice - main.dMin));
  }
  // Five whole steps of the price tick up and down from the reference price:
  // the least multiple e of the tick with 5e >= reach (the quotient's last
  // bits of rounding do not add a step).
  double tick = m_instr.detail.dMinChange;
  if (!(tick > 0)) tick = m_instr.unitChange > 0 ? m_instr.unitChange : 1;
  const double step = tick * std::max(1.0, std::ceil(reach / (5 * tick) - 1e-9));
  m_arryKbar[0] = {m_instr.dRefPrice + 5 * step, m_instr.dRefPrice - 5 * step};
}

void CStockGraph::CalCurveMinMax() {
  ResetRanges(*this, kMinuteEmpty);
  const int i0 = std::max(m_nFirstIndex, 0);
  const int i1 = m_nLastIndex;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    const IndicatorProperty* target = ChartFirstTarget(ind, DRAW_NO);
    if (target == nullptr || target->CurveTypeVecPtr == nullptr) continue;
    if (ChartValueRange* range = RangeOf(*this, ind->numShowRect)) {
      WidenByPoints(*range, *target->CurveTypeVecPtr, i0, i1);
    }
  }
  AddMargins(*this);
}
