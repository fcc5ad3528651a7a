// Conversions between screen points, bar indexes, bar times and values, on
// the K-line chart (equal bar slots counted back from the newest visible bar)
// and on the minute chart (continuous trading time across the session
// segments of the shown days). They read the layout and the ranges of the
// last paint and change nothing; before the first range computation they
// answer 0 (or -999999.0 outside every window) without reading any range.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/stock_graph.h"

namespace {

constexpr double kOutsideValue = -999999.0;
constexpr double kNoBarTime = -1.0;
constexpr double kSameTime = 0.01;  // seconds within which a time is the bar's

// The target count is clamped before use, so a count outside 0..kMaxTargets cannot index past the
// array. A K-line target with a null series is passed over, and a later one can still answer.
const std::vector<TickValue>* KlineTargetOf(const IndicatorInfo* ind) {
  if (ind == nullptr) return nullptr;
  const int n = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
  for (int t = 0; t < n; ++t) {
    const IndicatorProperty& target = ind->arryTarget[t];
    if (target.targetStyle == DRAW_K_LINE && target.KBarTypeVecPtr != nullptr) return target.KBarTypeVecPtr;
  }
  return nullptr;
}

}  // namespace

// The name may fill its whole array without a terminator, so the length search stops at the array
// size. The view points into `indicator` and must not outlive it.
std::string_view IndicatorName(const IndicatorInfo& indicator) {
  return {indicator.name, strnlen(indicator.name, sizeof indicator.name)};
}

// The whole name has to match, byte for byte; a renamed indicator loses its upright axis.
bool IsUprightIndicator(const IndicatorInfo& indicator) {
  const std::string_view name = IndicatorName(indicator);
  return name == "Vol 成交量" || name == "MV 均量线" || name == "OPI 持仓量指标";
}

// Needs bars in rising time order. Answers -1 only for an empty series, otherwise the nearest bar,
// with a tie going to the earlier one: with bars at 100 and 160, time 130 gives the first and 131
// the second.
int FindBarAtTime(const std::vector<TickValue>& bars, double time) {
  int lo = 0;
  int hi = static_cast<int>(bars.size()) - 1;
  if (hi < 0) return -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const double t = bars[mid].tradeTime;
    if (std::fabs(t - time) <= kSameTime) return mid;
    if (time < t) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // Between bars hi and lo (= hi + 1), or beyond an end.
  if (hi < 0) return 0;
  // Both end cases must be settled before the distances are compared, since that reads bars hi and
  // lo.
  if (lo >= static_cast<int>(bars.size())) return hi;
  return time - bars[hi].tradeTime <= bars[lo].tradeTime - time ? hi : lo;
}

const std::vector<TickValue>* CStockGraph::FirstKlineSeries() const {
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (const auto* bars = KlineTargetOf(ind)) return bars;
  }
  return nullptr;
}

// Searches from the back of the list, where FirstKlineSeries searches from the front; the two
// differ only when more than one indicator carries a K-line series.
const std::vector<TickValue>* CStockGraph::ChiefKlineSeries() const {
  for (auto it = m_instr.arryIndicator.rbegin(); it != m_instr.arryIndicator.rend(); ++it) {
    if (const auto* bars = KlineTargetOf(*it)) return bars;
  }
  return nullptr;
}

const std::vector<TickValue>* CStockGraph::MinuteKlineSeries() const {
  for (const IndicatorInfo* ind : m_instr.arryIndicatorMinute) {
    if (ind == nullptr || ind->numShowRect != 0) continue;
    if (const auto* bars = KlineTargetOf(ind)) return bars;
  }
  return nullptr;
}

// Window 0 is the main window and window i is m_arrSubRect[i - 1]; any other number gives null.
// The pointer refers to the layout's own storage, so do not keep it across a LayoutWindows call,
// which may rebuild the list.
const gdi::RECT* CStockGraph::WindowRect(int window) const {
  if (window == 0) return &m_rcMain;
  if (window < 0 || window > static_cast<int>(m_arrSubRect.size())) return nullptr;
  return &m_arrSubRect[window - 1];
}

bool CStockGraph::UpsideDown() const { return rules().sharedUpsideDown ? Graph_IsUpsideDown() : m_bInvertY; }

bool CStockGraph::WindowUpsideDown(int window) const {
  if (!UpsideDown()) return false;
  if (window == 0 || !rules().uprightVolumeIndicators) return true;
  // A sub-window that holds a volume indicator keeps its axis upright.
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind != nullptr && ind->numShowRect == static_cast<unsigned>(window) && IsUprightIndicator(*ind)) return false;
  }
  return true;
}

// Takes the chart-wide direction, which fits the main window. A sub-window that WindowUpsideDown
// keeps upright needs the overload with `invert`.
int CStockGraph::ValueToY(double v, const gdi::RECT& rc, const ChartValueRange& r) const {
  return ValueToY(v, rc, r, UpsideDown());
}

// Linear between the window's edges, so dMax and dMin must differ. With top 100, bottom 300 and a
// range of 10 to 20, value 18 has offset 40 and lands at y 140, or at 260 when inverted.
int CStockGraph::ValueToY(double v, const gdi::RECT& rc, const ChartValueRange& r, bool invert) const {
  const double offset = (r.dMax - v) * (rc.bottom - rc.top) / (r.dMax - r.dMin);
  return ChartTrunc(invert ? rc.bottom - offset : offset + rc.top);
}

// The x is the right edge of the bar's slot, not its centre: with the right end at 800, slots of 8
// and last bar 99, bar 97 gives 784. Callers that want the centre take off half a slot.
gdi::POINT CStockGraph::BarToPoint(double value, int barIndex) const {
  if (m_arryKbar.empty()) return {};
  const double right = m_rcMain.right - m_nRightBlank;
  return {ChartTrunc(right - (m_nLastIndex - barIndex) * m_dBarSpace), ValueToY(value, m_rcMain, m_arryKbar[0])};
}

gdi::POINT CStockGraph::TimeToPoint(double time, double value) const {
  if (m_pToolData == nullptr || m_arryKbar.empty()) return {};
  const auto* bars = ChiefKlineSeries();
  if (bars == nullptr || bars->empty()) return {};
  gdi::POINT p = BarToPoint(value, FindBarAtTime(*bars, time));
  p.x -= ChartTrunc(m_dBarSpace * 0.5);
  return p;
}

double CStockGraph::PointToBarTime(gdi::POINT point) const {
  const double right = m_rcMain.right - m_nRightBlank;
  const int index = m_nLastIndex - ChartTrunc((right - point.x) / m_dBarSpace);
  // The index is checked against m_nBarCount and again against the series itself, as the two
  // lengths are held separately.
  if (index < 0 || index >= m_nBarCount) return kNoBarTime;
  const auto* bars = FirstKlineSeries();
  if (bars == nullptr || index >= static_cast<int>(bars->size())) return kNoBarTime;
  return (*bars)[index].tradeTime;
}

int CStockGraph::TimeToBarIndex(double time) const {
  const auto* bars = ChiefKlineSeries();
  if (bars == nullptr || bars->empty()) return -1;
  if (time < bars->front().tradeTime) return 0;
  if (time > bars->back().tradeTime) return static_cast<int>(bars->size()) - 1;
  return FindBarAtTime(*bars, time);
}

int CStockGraph::PointToWindow(gdi::POINT point) const {
  if (m_rcMain.Contains(point)) return 0;
  for (std::size_t i = 0; i < m_arrSubRect.size(); ++i) {
    if (m_arrSubRect[i].Contains(point)) return static_cast<int>(i) + 1;
  }
  return -1;
}

// The inverse of ValueToY, using the direction of the window under the point. With top 100, bottom
// 300 and a range of 10 to 20, y 140 is a share of 0.2: 18 upright, 12 upside down.
double CStockGraph::PointToValue(gdi::POINT point) const {
  if (m_arryKbar.empty()) return 0.0;
  const int window = PointToWindow(point);
  if (window < 0) return kOutsideValue;
  if (window >= static_cast<int>(m_arryKbar.size())) return 0.0;  // no range for it yet
  // WindowRect cannot be null here, because PointToWindow returned a window that exists.
  const gdi::RECT& rc = *WindowRect(window);
  const ChartValueRange& r = m_arryKbar[window];
  const double share = static_cast<double>(point.y - rc.top) / (rc.bottom - rc.top);
  return WindowUpsideDown(window) ? r.dMin + (r.dMax - r.dMin) * share : r.dMax - (r.dMax - r.dMin) * share;
}

// Breaks between segments are not counted: segments 0..9000 and 10000..17200 give 16200. The
// result is only returned; the conversions below read m_dMinuteSpan, which must match the same
// shown segments.
double CStockGraph::CalMinuteSpan() const {
  const int f = FirstShownMinuteSegment();
  if (f < 0) return 0.0;
  double span = 0;
  for (std::size_t i = f; i < m_arryMinuteSeg.size(); ++i) {
    span += static_cast<double>(m_arryMinuteSeg[i].end - m_arryMinuteSeg[i].start);
  }
  return span;
}

// The share of trading time elapsed, or -1 outside the shown segments. With segments 0..9000 and
// 10000..17200, time 11000 gives (9000 + 1000) / 16200, about 0.617.
double CStockGraph::MinuteTimeToRate(double time) const {
  const int f = FirstShownMinuteSegment();
  if (f < 0 || m_dMinuteSpan <= 0) return 0.0;
  if (time < static_cast<double>(m_arryMinuteSeg[f].start) ||
      time > static_cast<double>(m_arryMinuteSeg.back().end)) {
    return -1.0;
  }
  double seconds = 0;
  for (std::size_t i = f; i < m_arryMinuteSeg.size(); ++i) {
    const auto start = static_cast<double>(m_arryMinuteSeg[i].start);
    const auto end = static_cast<double>(m_arryMinuteSeg[i].end);
    if (end < time) {
      seconds += end - start;
      continue;
    }
    // A time in the break before a segment lies at that segment's start.
    if (time > start) seconds += time - start;
    break;
  }
  return seconds / m_dMinuteSpan;
}

// A time outside the shown segments has rate -1, which puts x one full plot width left of the
// plot.
gdi::POINT CStockGraph::MinuteTimeToPoint(double time, double value) const {
  if (m_arryKbar.empty()) return {};
  const double rate = MinuteTimeToRate(time);
  return {ChartTrunc(rate * (m_rcMain.right - m_rcMain.left) + m_rcMain.left),
          ValueToY(value, m_rcMain, m_arryKbar[0])};
}

double CStockGraph::MinutePointToTime(gdi::POINT point) const {
  const int f = FirstShownMinuteSegment();
  const int width = m_rcMain.right - m_rcMain.left;
  if (f < 0 || m_dMinuteSpan <= 0 || width <= 0) return 0.0;
  const double along = static_cast<double>(point.x - m_rcMain.left) * m_dMinuteSpan / width;
  double sum = 0;
  double time = 0;
  bool found = false;
  for (std::size_t i = f; i < m_arryMinuteSeg.size() && !found; ++i) {
    sum += static_cast<double>(m_arryMinuteSeg[i].end - m_arryMinuteSeg[i].start);
    // Strictly greater, so a point exactly on a border belongs to the start of the next segment.
    // For segments 0..9000 and 10000..17200, 10000 seconds along gives 17200 - 6200 = 11000.
    if (sum > along) {
      time = static_cast<double>(m_arryMinuteSeg[i].end) - (sum - along);
      found = true;
    }
  }
  if (!found) return 0.0;  // beyond the last segment

  // Snapped to the first shown bar not earlier than that time.
  const auto* bars = MinuteKlineSeries();
  if (bars == nullptr) return time;
  const int count = static_cast<int>(bars->size());
  // Bar 0 is left out, as in MoveMinuteCrossByBars, which reads the bar before the one it tests.
  const int lo = std::max(1, m_nFirstIndex);
  const int hi = std::min(m_nLastIndex, count - 1);
  if (hi < lo) return lo < count ? (*bars)[lo].tradeTime : 0.0;
  const auto first = bars->begin() + lo;
  // Bar hi stays outside the searched range, so a search that finds nothing ends on a real bar
  // that can be read.
  const auto last = bars->begin() + hi;
  const auto it = std::lower_bound(first, last, time, [](const TickValue& b, double t) { return b.tradeTime < t; });
  return it->tradeTime;  // bar hi when every shown bar is earlier
}

// Stops at m_nMinuteDayCount. Only the number of days changes here; m_dMinuteSpan keeps its value
// until it is computed again.
void CStockGraph::AddMinuteDay() {
  if (m_nMinuteDays < m_nMinuteDayCount) ++m_nMinuteDays;
}
