// The minute chart: one or more trading days of minute bars against
// continuous trading time. The hour grid and session lines, the value axis
// centred on the reference price with its percentages, and the minute
// indicators: the price line or a coloured price indicator in the main
// window, curves, columns and dots in every window. A line is never joined
// from a day's last bar (14:59) to the next day's 09:00 bar.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <string_view>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_time.h"
#include "platform/format.h"

namespace {

// Paints the minute chart as three separate layers on a canvas: time grid, value axis and
// indicators. A record's x comes from its time through MinuteX and its y from its value through
// WindowY, so m_nFirstIndex and m_nLastIndex choose which records are drawn but not where they
// land. DrawMinuteIndicators walks the instrument's minute indicators and sends each target to a
// drawing method by its style, its name and the chart's rules. The line methods gather points into
// runs and cut a run wherever two records must not be joined. Each drawing method selects its own
// pens.
constexpr gdi::COLORREF kGridColour = 0x000084;
constexpr gdi::COLORREF kEarlierDays = 0x282828;
// A COLORREF is laid out as 0x00BBGGRR, so 0x00FFFF is full red plus full green, which gives
// yellow, and kGridColour 0x000084 is a dark red.
constexpr gdi::COLORREF kAverageYellow = 0x00FFFF;
constexpr gdi::COLORREF kAverageWhite = 0xFFFFFF;
// The set top byte keeps this marker apart from real colours; white is 0x00FFFFFF and does not
// collide with it.
constexpr gdi::COLORREF kOwnColour = 0xFFFFFFFF;  // -1: each point's own colour
constexpr int kFontTenths = 100;
constexpr int kMarkSize = 5;
constexpr int kLabelRise = 6;  // labels sit this far above their line

// The first two names must match a whole name, while the price names below are searched for inside
// an indicator's name. The comparison is by bytes, so these literals and the host's names must
// share one encoding.
constexpr std::string_view kAverageLine = "SP 日内均价线";
constexpr std::string_view kStopDots = "SAR 止损点";
constexpr std::string_view kColourPrice = "变色分时";
constexpr std::string_view kPlainPrice = "传统分时";

// Caps a container size at the largest int. For an empty list, Count(0) - 1 is -1, which falls
// below any first index, so the drawing methods return before touching an element.
int Count(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)); }

// Whether the main window has minute bars: the first target of the first
// minute indicator, a bar series that is not empty.
bool HasMinuteBars(const ChartInstrument& instr) {
  // The emptiness test must come first, because front() on an empty vector is undefined.
  const IndicatorProperty* target =
      instr.arryIndicatorMinute.empty() ? nullptr : ChartFirstTarget(instr.arryIndicatorMinute.front(), DRAW_K_LINE);
  return target != nullptr && target->KBarTypeVecPtr != nullptr && !target->KBarTypeVecPtr->empty();
}

// hh:mm of a time in the computer's local zone (-1 when it is no time).
int LocalMinuteOfDay(double time) {
  // The result -1 equals no real minute of the day, so a failed conversion never counts as 09:00
  // or 14:59. In the grid, -1 / 60 truncates to 0 and likewise matches neither opening hour.
  std::tm tm{};
  if (!ChartLocalTime(time, tm)) return -1;
  return tm.tm_hour * 60 + tm.tm_min;
}

// The division truncates to 2, so the 5 pixel square covers p.x - 2 to p.x + 2 and is centred on
// the point.
void SelectionMark(gdi::Canvas& dc, gdi::POINT p) {
  dc.FillSolidRect(p.x - kMarkSize / 2, p.y - kMarkSize / 2, kMarkSize, kMarkSize, Graph_Style().m_selectPointDot);
}

}  // namespace

// Compares times of day and not dates: 14:59 is minute 899 and 09:00 is minute 540. A 14:59 record
// followed by one at 21:00 is therefore no break, and a line runs on between them.
bool IsMinuteSessionBreak(double previousTime, double time) {
  return LocalMinuteOfDay(previousTime) == 14 * 60 + 59 && LocalMinuteOfDay(time) == 9 * 60;
}

// Dots get thinner as more days share the same width; a count outside 1 to 3 gets the thinnest
// dot.
int MinuteDotWidth(int daysShown) {
  switch (daysShown) {
    case 1: return 5;
    case 2: return 4;
    case 3: return 3;
    default: return 2;
  }
}

// The rate is the share of the window's width that lies before the time. With a rate of 0.25 in a
// window from x 60 to 860, the result is 0.25 * 800 + 60 = 260.
int CStockGraph::MinuteX(const gdi::RECT& rc, double time) const {
  return ChartTrunc(MinuteTimeToRate(time) * (rc.right - rc.left) + rc.left);
}

// --- time grid ---

void CStockGraph::DrawMinuteTimeGrid(gdi::Canvas& dc) {
  // This dotted pen serves the hour lines and is replaced by a solid one before the session lines.
  dc.SelectPen(gdi::Pen{gdi::PS_DOT, 1, kGridColour, false});
  dc.SetBkMode(gdi::TRANSPARENT);
  dc.SetTextColor(Graph_Style().m_up);
  dc.SelectFont(gdi::Font::Point(kFontTenths, "宋体", m_nDpi));
  const int S = Count(m_arryMinuteSeg.size());
  const int first = FirstShownMinuteSegment();
  // Besides having nothing to draw, this keeps a zero day count away from the division below.
  if (S == 0 || m_nMinuteDayCount <= 0 || first < 0) return;
  const gdi::RECT& g = m_rcGraph;

  // The days before the last one shaded.
  if (m_nMinuteDayCount > 1 && m_nMinuteDays > 1) {
    // Index of the last day's first segment, which holds when all days have equally many segments.
    // With 12 segments over 3 days it is 12 - 12 / 3 = 8. The shading is filled before any line,
    // or it would cover the grid.
    const int lastDay = S - S / m_nMinuteDayCount;
    if (lastDay >= 0 && lastDay < S) {
      const int x = MinuteX(g, static_cast<double>(m_arryMinuteSeg[lastDay].start));
      if (x > 0) dc.FillSolidRect(gdi::RECT{g.left, g.top, x, g.bottom}, kEarlierDays);
    }
  }

  // Whole hours, while at most two days are shown.
  if (m_nMinuteDays <= 2) {
    for (int s = first; s < S; ++s) {
      const MinuteSegment& seg = m_arryMinuteSeg[s];
      // Rounds the start up to a whole hour: a segment from 10:30 begins with 11:00, while one
      // from 09:00 keeps 09:00.
      const std::int64_t from = (seg.start + 3599) / 3600 * 3600;
      // The end is excluded; a whole hour that falls on it gets no dotted line or label from this
      // segment.
      for (std::int64_t t = from; t < seg.end; t += 3600) {
        const int x = MinuteX(g, static_cast<double>(t));
        dc.MoveTo(x, g.top);
        dc.LineTo(x, g.bottom);
        // Adds eight hours to a count of seconds, so the label does not depend on the computer's
        // time zone. For t = 3600 the sum is 32400, which gives hour 9. The second modulo brings a
        // negative remainder back into 0 to 86399.
        const int hour = static_cast<int>(((t + 28800) % 86400 + 86400) % 86400 / 3600);
        const std::string label = plat::Format("%02d:%02d", hour, 0);
        // Half the text's width is taken off so that the label is centred under its line.
        dc.TextOut(x - dc.GetTextExtent(label).cx / 2, g.bottom, label);
      }
    }
  }

  // Session ends; from three days on only the day and night openings.
  dc.SelectPen(gdi::Pen::Solid(kGridColour, 1));
  // The last segment gets no line. Up to two days the line stands at a segment's end; from three
  // days on it stands at the start of a segment that opens in the hour from 09:00 or from 21:00.
  for (int s = first; s + 1 < S; ++s) {
    const MinuteSegment& seg = m_arryMinuteSeg[s];
    double at = static_cast<double>(seg.end);
    if (m_nMinuteDays >= 3) {
      const int minute = LocalMinuteOfDay(static_cast<double>(seg.start));
      if (minute / 60 != 9 && minute / 60 != 21) continue;
      at = static_cast<double>(seg.start);
    }
    const int x = MinuteX(g, at);
    dc.MoveTo(x, g.top);
    dc.LineTo(x, g.bottom);
  }
}

// --- value axis ---

void CStockGraph::DrawMinuteValueAxis(gdi::Canvas& dc) {
  if (m_arryKbar.empty()) return;
  const ChartStyle& style = Graph_Style();
  const double ref = m_instr.dRefPrice;
  // One tenth of the axis in price, taken as a fifth of the way from the reference price to the
  // maximum. With dMax 110 and a reference price of 100 it is 2; upside down it becomes -2, so the
  // labels above the middle show 98, 96, 94 and 92. This relies on a range centred on the
  // reference price.
  const double d = (m_arryKbar[0].dMax - ref) / (UpsideDown() ? -5 : 5);
  const gdi::RECT& m = m_rcMain;
  const int H = m.bottom - m.top;
  dc.SelectFont(gdi::Font::Point(kFontTenths, "宋体", m_nDpi));
  dc.SelectPen(gdi::Pen::Solid(kGridColour, 1));
  for (int i = 1; i <= 9; ++i) {
    const int y = m.bottom - H * i / 10;
    dc.MoveTo(m.left, y);
    dc.LineTo(m.right, y);
  }
  // A price at the left (ending at the window's edge) and its distance from
  // the reference price at the right; without a reference price no percentage.
  const auto label = [&](int y, double price, double change, gdi::COLORREF colour) {
    dc.SetTextColor(colour);
    const std::string text = PriceText(price);
    dc.TextOut(m.left - dc.GetTextExtent(text).cx, y, text);
    dc.TextOut(m.right, y, ref != 0 ? ChartValueText(change * 100 / ref, 2, "%") : std::string("--"));
  };
  // Without bars there is no price to centre on: the empty grid only.
  const bool labelled = HasMinuteBars(m_instr);
  if (labelled) {
    // The upper labels sit at 6/10 to 9/10 of the height and the lower ones at 4/10 to 1/10, each
    // beside a grid line. The window's top and bottom edges get no label.
    for (int f = 1; f <= 4; ++f) label(m.bottom - H * (f + 5) / 10 - kLabelRise, ref + f * d, f * d, style.m_up);
    label(ChartTrunc(m.bottom - H * 0.5 - kLabelRise), ref, 0, style.m_text2);
    for (int j = 1; j <= 4; ++j) label(m.bottom - H * (5 - j) / 10 - kLabelRise, ref - j * d, -(j * d), style.m_dowm);
  }

  if (m_arrSubRect.empty() || m_arryKbar.size() < 2) return;
  const gdi::RECT& sub = m_arrSubRect[0];
  // The range at index 0 belongs to the main window, so the first sub-window's range is at index
  // 1. That is why two ranges are required above.
  const ChartValueRange& r = m_arryKbar[1];
  dc.SetTextColor(style.m_text3);
  for (int f = 1; f <= 3; ++f) {
    const int y = sub.bottom - (sub.bottom - sub.top) * f / 4;
    dc.MoveTo(sub.left, y);
    dc.LineTo(sub.right, y);
    // The grid lines are drawn even without bars; only the text depends on them.
    if (!labelled) continue;
    // Quarters of the range: from 0 to 200, the third line reads 150.
    const std::string text = ChartValueText(r.dMin + (r.dMax - r.dMin) * f / 4, 1);
    dc.TextOut(m.left - dc.GetTextExtent(text).cx, y - kLabelRise, text);
  }
  // Drawn last with a thicker pen, so that it covers the thin fifth line in the middle of the main
  // window.
  dc.SelectPen(gdi::Pen::Solid(kGridColour, 2));
  const int middle = m.bottom - H / 2;
  dc.MoveTo(m.left, middle);
  dc.LineTo(m.right, middle);
}

// --- indicators ---

void CStockGraph::DrawMinuteIndicators(gdi::Canvas& dc) {
  // The drawing methods below leave their own pens selected, so the caller's pen is kept here and
  // put back after the loop.
  const gdi::Pen previous = dc.GetPen();
  // The colour-changing and the traditional price indicators replace the
  // plain price line and decide the average line's colour.
  bool colourPrice = false;
  bool plainPrice = false;
  // A pass of its own, because a price indicator may stand after the price line or the average
  // line in the list. With the rule off both flags stay false and the plain price line is drawn.
  if (rules().minutePriceIndicators) {
    for (const IndicatorInfo* ind : m_instr.arryIndicatorMinute) {
      if (ind == nullptr) continue;
      const std::string_view name = IndicatorName(*ind);
      colourPrice = colourPrice || name.find(kColourPrice) != std::string_view::npos;
      plainPrice = plainPrice || name.find(kPlainPrice) != std::string_view::npos;
    }
  }
  for (const IndicatorInfo* ind : m_instr.arryIndicatorMinute) {
    if (ind == nullptr) continue;
    ChartPaintWindow win;
    if (!PaintWindowOf(*ind, win)) continue;
    const bool selected = ind == m_pSelectedIndicator;
    const bool average = IndicatorName(*ind) == kAverageLine;
    // Keeps a negative or oversized count from the host within the bounds of arryTarget.
    const int n = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets);
    for (int t = 0; t < n; ++t) {
      // A target that fails to draw is left out; the next one is drawn.
      try {
        const IndicatorProperty& target = ind->arryTarget[t];
        if (target.targetStyle == DRAW_K_LINE) {
          if (target.KBarTypeVecPtr != nullptr && !(colourPrice || plainPrice)) {
            DrawMinutePriceLine(dc, win, *target.KBarTypeVecPtr);
          }
          continue;
        }
        if (target.targetStyle != DRAW_CURVE || target.CurveTypeVecPtr == nullptr) continue;
        const std::vector<CurveType>& points = *target.CurveTypeVecPtr;
        auto colour = static_cast<gdi::COLORREF>(target.lcolor);
        // The average line's colour is chosen here, never written into the host's record.
        if (average && t == 0 && rules().minutePriceIndicators) {
          // White needs the colour-changing indicator alone; with both price indicators present,
          // or neither, the line is yellow.
          colour = colourPrice && !plainPrice ? kAverageWhite : kAverageYellow;
        }
        // The name is tested before the line style, so these points become dots whatever style the
        // target carries.
        if (std::string_view(target.name) == kStopDots) {
          DrawMinuteDots(dc, win, points, colour, selected);
          continue;
        }
        switch (static_cast<int>(target.lstyle)) {
          case LINE_TYPE_SOLID:
          case LINE_TYPE_DOT: DrawMinuteCurve(dc, win, points, colour, selected); break;
          case LINE_TYPE_THIN_COLUMN:
          // The last argument is true when the target has a colour of its own; otherwise each
          // column takes its point's colour.
          case LINE_TYPE_COARSE_COLUMN1: DrawMinuteColumns(dc, win, points, colour, colour != kOwnColour); break;
          case LINE_TYPE_SOLID_CYCLE: DrawMinuteDots(dc, win, points, colour, selected); break;
          case kLineTypeDotLine: DrawMinuteDotLine(dc, win, points, colour, selected); break;
          default: break;
        }
      } catch (const std::exception&) {
      }
    }
  }
  dc.SelectPen(previous);
}

void CStockGraph::DrawMinutePriceLine(gdi::Canvas& dc, const ChartPaintWindow& win,
                                      const std::vector<TickValue>& bars) {
  const int i0 = std::max(m_nFirstIndex, 0);
  // The shown range may reach past this series, so the last index is held to its end. A range left
  // empty draws nothing.
  const int last = std::min(m_nLastIndex, Count(bars.size()) - 1);
  if (i0 > last) return;
  dc.SelectPen(gdi::Pen::Solid(Graph_Style().m_tick, 1));
  std::vector<gdi::POINT> run;
  // A run of one point has no segment and is dropped. Clearing it here lets the next run start
  // afresh.
  const auto flush = [&] {
    if (run.size() > 1) dc.Polyline(run);
    run.clear();
  };
  // From the first shown bar's open to its close, then close to close.
  run.push_back({MinuteX(win.rc, bars[i0].tradeTime), WindowY(win, bars[i0].open)});
  for (int i = i0; i <= last; ++i) {
    const gdi::POINT p{MinuteX(win.rc, bars[i].tradeTime), WindowY(win, bars[i].close)};
    // The run is drawn before the new day's point is added, so that point starts the next run. The
    // first bar is not tested, because its run already begins with its own open.
    if (i > i0 && IsMinuteSessionBreak(bars[i - 1].tradeTime, bars[i].tradeTime)) flush();
    run.push_back(p);
  }
  flush();
}

// Joins neighbouring valid records. With switchColours off the whole line keeps the given colour;
// with it on, each segment takes the colour of the point it ends at, unless that point carries
// kOwnColour.
void CStockGraph::DrawMinuteLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                 gdi::COLORREF colour, bool switchColours, bool selected) {
  const int i0 = std::max(m_nFirstIndex, 0);
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  if (i0 > last) return;
  gdi::COLORREF penColour = colour;
  dc.SelectPen(gdi::Pen::Solid(penColour, 1));
  // Spaces the selection marks about 100 pixels apart, going by the bar width: at 8 pixels per
  // bar, every twelfth record. Wide bars would give 0, which the maximum raises to 1 so that the
  // modulo below stays defined.
  const int every = std::max(1, ChartTrunc(100 / m_dBarSpace));
  std::vector<gdi::POINT> run;
  // The marks wait until the line is finished, so that they lie on top of it.
  std::vector<gdi::POINT> marks;
  const auto flush = [&] {
    if (run.size() > 1) dc.Polyline(run);
    run.clear();
  };
  bool havePrevious = false;
  gdi::POINT prev;
  double prevTime = 0;
  for (int i = i0; i <= last; ++i) {
    const CurveType& point = points[i];
    // An invalid value leaves a gap and is not bridged: values 1, 2, invalid, 3, 4 give two lines,
    // 1 to 2 and 3 to 4.
    if (!IsChartValue(point.m_value)) {
      flush();
      havePrevious = false;
      continue;
    }
    const gdi::POINT p{MinuteX(win.rc, point.m_time), WindowY(win, point.m_value)};
    const auto pointColour = static_cast<gdi::COLORREF>(point.m_color);
    // The old run must be drawn before the pen changes, or it would appear in the new colour. The
    // emptied run then restarts from the previous point below, so the line stays joined.
    if (switchColours && pointColour != kOwnColour && pointColour != penColour) {
      flush();
      penColour = pointColour;
      dc.SelectPen(gdi::Pen::Solid(penColour, 1));
    }
    // Points are joined only when x does not run backwards and no session break lies between them.
    if (havePrevious && prev.x <= p.x && !IsMinuteSessionBreak(prevTime, point.m_time)) {
      if (run.empty()) run.push_back(prev);
      run.push_back(p);
    } else {
      flush();
    }
    if (selected && i % every == 0) marks.push_back(p);
    prev = p;
    prevTime = point.m_time;
    havePrevious = true;
  }
  flush();
  for (const gdi::POINT& m : marks) SelectionMark(dc, m);
}

void CStockGraph::DrawMinuteCurve(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                  gdi::COLORREF colour, bool selected) {
  DrawMinuteLine(dc, win, points, colour, false, selected);
}

// Draws one vertical stroke per valid record, from the zero line to the value.
void CStockGraph::DrawMinuteColumns(gdi::Canvas& dc, const ChartPaintWindow& win,
                                    const std::vector<CurveType>& points, gdi::COLORREF colour, bool fixedColour) {
  const int i0 = std::max(m_nFirstIndex, 0);
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  if (i0 > last) return;
  int base = WindowY(win, 0);
  // When zero lies beyond the window, the columns start at its edge: with zero at y 900 and the
  // bottom at 600, the base is 600. Upside down, the top edge takes that part.
  base = win.invert ? std::max(base, static_cast<int>(win.rc.top)) : std::min(base, static_cast<int>(win.rc.bottom));
  gdi::COLORREF penColour = colour;
  dc.SelectPen(gdi::Pen::Solid(penColour, 1));
  for (int i = i0; i <= last; ++i) {
    const CurveType& point = points[i];
    if (!IsChartValue(point.m_value)) continue;
    const gdi::COLORREF c = fixedColour ? colour : static_cast<gdi::COLORREF>(point.m_color);
    if (c != penColour) {
      penColour = c;
      dc.SelectPen(gdi::Pen::Solid(penColour, 1));
    }
    const int x = MinuteX(win.rc, point.m_time);
    dc.MoveTo(x, base);
    dc.LineTo(x, WindowY(win, point.m_value));
  }
}

void CStockGraph::DrawMinuteDots(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                 gdi::COLORREF colour, bool selected) {
  const int i0 = std::max(m_nFirstIndex, 0);
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  if (i0 > last) return;
  const int width = MinuteDotWidth(m_nMinuteDays);
  gdi::COLORREF penColour = colour;
  dc.SelectPen(gdi::Pen::Solid(penColour, width));
  const int every = std::max(1, ChartTrunc(100 / m_dBarSpace));
  std::vector<gdi::POINT> marks;
  for (int i = i0; i <= last; ++i) {
    const CurveType& point = points[i];
    if (!IsChartValue(point.m_value)) continue;
    const gdi::POINT p{MinuteX(win.rc, point.m_time), WindowY(win, point.m_value)};
    if (p.x == 0 && p.y == 0) continue;
    const auto pointColour = static_cast<gdi::COLORREF>(point.m_color);
    if (pointColour != kOwnColour && pointColour != penColour) {
      penColour = pointColour;
      dc.SelectPen(gdi::Pen::Solid(penColour, width));
    }
    if (selected && i % every == 0) marks.push_back(p);
    // The opening 09:00 record after a 14:59 one gets no dot. The preceding record is looked at
    // even when it lies before the shown range.
    if (i > 0 && IsMinuteSessionBreak(points[i - 1].m_time, point.m_time)) continue;
    // A line without length leaves a dot as wide as the pen.
    dc.MoveTo(p);
    dc.LineTo(p);
  }
  for (const gdi::POINT& m : marks) SelectionMark(dc, m);
}

void CStockGraph::DrawMinuteDotLine(gdi::Canvas& dc, const ChartPaintWindow& win,
                                    const std::vector<CurveType>& points, gdi::COLORREF colour, bool selected) {
  // The dots are drawn without marks and the line with them, so the marks appear once and on top
  // of both.
  DrawMinuteDots(dc, win, points, colour, false);
  DrawMinuteLine(dc, win, points, colour, true, selected);
}
