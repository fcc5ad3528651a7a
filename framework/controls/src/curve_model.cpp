// The equity-curve control's rules: see curve_model.h.
#include "controls/curve_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

using gdi::COLORREF;
using gdi::POINT;
using gdi::RECT;
using gdi::RGB;

// Values closer to zero than this count as zero, and ranges narrower than this count as flat.
constexpr double kTiny = 1e-5;
constexpr int kReach = 4;  // a point is within reach closer than this

// The format must take exactly one double. Output beyond 63 bytes is cut by snprintf, which still
// ends the buffer with a null.
std::string FormatNumber(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

bool WithinReach(const CurvePoint& p, int cx, int cy) {
  const double dx = p.x - cx;
  const double dy = p.y - cy;
  // The limit itself is outside: an offset of (2, 3) is about 3.6 and counts, an offset of (4, 0)
  // does not.
  return std::sqrt(dx * dx + dy * dy) < kReach;
}

// The text's code points, one by one.
std::vector<std::string> CodePoints(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    // The lead byte of a UTF-8 sequence gives its length. ASCII and stray continuation bytes count
    // as one, so the loop always advances, and substr shortens a sequence cut off at the end of
    // the text.
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) {
      n = 4;
    } else if (c >= 0xE0) {
      n = 3;
    } else if (c >= 0xC0) {
      n = 2;
    }
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// --- CCurve ---

CurveHit CCurve::HitTest(int cx, int cy, CurveHitMode mode) const {
  const int count = static_cast<int>(m_points.size());
  if (count == 0) return {};
  // Ends as the index of the first point to the right of cx, or count if there is none. With
  // pixels 10, 20, 30 and cx = 20 it is 2.
  int i = 0;
  while (i < count && m_points[i].x <= cx) ++i;
  const CurvePoint& last = m_points.back();
  // A click takes the next point to the right at whatever height the mouse is: with pixels 10, 20,
  // 30 a click at x = 12 picks index 1. Only beyond the last point must the click be close to it.
  if (mode == CurveHitMode::Click) {
    if (i < count) return {CurveHit::Point, i};
    if (WithinReach(last, cx, cy)) return {CurveHit::Point, count - 1};
    return {};
  }
  // Left of the first point and right of the last there is no segment to test, only the end point.
  // These two exits also make i - 1 and i valid below.
  if (i == 0) return WithinReach(m_points[0], cx, cy) ? CurveHit{CurveHit::Point, 0} : CurveHit{};
  if (i == count) return WithinReach(last, cx, cy) ? CurveHit{CurveHit::Point, count - 1} : CurveHit{};
  const CurvePoint& p = m_points[i - 1];
  const CurvePoint& q = m_points[i];
  // When both neighbours are within reach, the right one wins.
  if (WithinReach(q, cx, cy)) return {CurveHit::Point, i};
  if (WithinReach(p, cx, cy)) return {CurveHit::Point, i - 1};
  // Interpolates only between points more than 3 pixels apart, which also keeps the divisor from
  // being zero. Between (10, 100) and (20, 80) the line is at 90 for cx = 15, so cy from 87 to 93
  // hits. Steeper joins are tested by their height span instead.
  if (std::abs(q.x - p.x) > 3) {
    const double lineY = p.y + static_cast<double>(q.y - p.y) * (cx - p.x) / (q.x - p.x);
    // A segment hit carries no point index, so callers must look at the kind before they index
    // m_points.
    if (std::abs(cy - lineY) <= 3.0) return {CurveHit::Segment, -1};
  } else if (cy > std::min(p.y, q.y) && cy < std::max(p.y, q.y)) {
    return {CurveHit::Segment, -1};
  }
  return {};
}

// --- CurveModel ---

CurveModel::CurveModel() = default;

gdi::Font CurveModel::LabelFont() { return gdi::Font::Point(90, "宋体"); }

// The pointer goes into the m_curves vector, so it must not be kept across a call that adds or
// clears curves.
CCurve* CurveModel::Find(const std::string& name) {
  for (CCurve& c : m_curves) {
    if (c.m_strName == name) return &c;
  }
  return nullptr;
}

int CurveModel::AddCurve(const std::string& name, COLORREF color, int /*kind*/, int /*width*/,
                         const std::string& legend, bool addZeroPoint) {
  // The name is the key by which data and marks find their curve, so empty and duplicate names are
  // refused.
  if (name.empty() || Find(name)) return -1;
  CCurve curve;
  curve.m_strName = name;
  curve.m_clr = color;
  curve.m_strLegend = legend;
  m_curves.push_back(std::move(curve));
  const int index = static_cast<int>(m_curves.size()) - 1;
  // AddCurveData looks the curve up by name, so the curve must already be in the list. The zero
  // point is stamped with the current time.
  if (addZeroPoint) AddCurveData(name, 0.0, static_cast<double>(std::time(nullptr)));
  return index;
}

bool CurveModel::SetCurveMark(const std::string& name) {
  CCurve* curve = Find(name);
  if (!curve) return false;
  // The mark has two effects: AddCurveData keeps one free step to the right of the newest point,
  // and DrawCurves also draws the curve when it has a single point. The axis changes only with the
  // next point added.
  curve->m_bEndMark = true;
  return true;
}

bool CurveModel::AddCurveData(const std::string& name, double value, double time) {
  // Infinity or NaN would spoil the shared value range for all curves, so it is refused before any
  // state changes.
  if (name.empty() || !std::isfinite(value)) return false;
  CCurve* curve = Find(name);
  if (!curve) return false;

  const CurveRanges before = m_ranges;
  CurvePoint point;
  point.value = value;
  point.time = time;
  // The position in its own curve, counted from 0, is the point's x on the axis. The time is only
  // shown in texts, so points are evenly spaced however far apart their times are.
  point.number = static_cast<int>(curve->m_points.size());
  curve->m_points.push_back(point);

  // The first value of whichever curve gets data first seeds the range at 30 percent to either
  // side: 200 gives 140 to 260. A value near zero would give no height, so it gets -10 to 10.
  if (!m_bRangeStarted) {
    m_extentValueMax = m_extentValueMin = value;
    if (std::abs(value) < kTiny) {
      m_ranges.valueMin = -10.0;
      m_ranges.valueMax = 10.0;
    } else {
      m_ranges.valueMin = value - 0.3 * std::abs(value);
      m_ranges.valueMax = value + 0.3 * std::abs(value);
    }
    m_bRangeStarted = true;
  }
  m_ranges.xMin = 0.0;
  // The extent only grows, across all curves, until ResetRanges sets it back to 8. Point number 20
  // on a marked curve asks for 21.
  m_extentXMax = std::max(m_extentXMax, static_cast<double>(point.number + (curve->m_bEndMark ? 1 : 0)));
  bool widened = false;
  if (value > m_extentValueMax) {
    m_extentValueMax = value;
    widened = true;
  }
  if (value < m_extentValueMin) {
    m_extentValueMin = value;
    widened = true;
  }
  m_ranges.xMax = m_extentXMax;
  // The first point equals both extremes, so the seeded range stays until a second, different
  // extreme arrives. After 200, a value of 210 refits 140..260 to 199.75..210.25.
  if (widened) {
    const auto [low, high] = FitValueRange(m_extentValueMin, m_extentValueMax);
    m_ranges.valueMin = low;
    m_ranges.valueMax = high;
  }
  // The label width can be measured only with a canvas, so the work is left to the next Paint.
  if (m_ranges.valueMax != before.valueMax || m_ranges.valueMin != before.valueMin) m_bLabelWidthDirty = true;
  return true;
}

void CurveModel::ResetRanges() {
  m_ranges = CurveRanges{};
  m_extentXMax = 8.0;
  m_extentValueMax = 10.0;
  m_extentValueMin = 0.0;
  // With the flag off, the next point overwrites the value extents set above and seeds a new
  // range.
  m_bRangeStarted = false;
}

// Colours and the dot switch stay as they are, while the curve names become free for AddCurve
// again.
void CurveModel::ClearAllCurves() {
  m_curves.clear();
  ResetRanges();
}

void CurveModel::SetColors(COLORREF background, COLORREF grid, COLORREF label, COLORREF highlight) {
  m_settings.background = background;
  m_settings.grid = grid;
  m_settings.label = label;
  m_settings.highlight = highlight;
  m_settings.title = RGB(192, 192, 192);
  // Weighted brightness of the background, from 0 to 255. RGB(236, 233, 217) gives 232 and counts
  // as light, black gives 0.
  const int brightness = static_cast<int>(0.3 * gdi::GetRValue(background) + 0.6 * gdi::GetGValue(background) +
                                          0.1 * gdi::GetBValue(background));
  m_settings.lightScheme = brightness > 127 ? 1 : 0;
}

// Adds 2.5 percent of the span at either end: 100 and 200 give 97.5 to 202.5. A flat range is
// opened by 30 percent, so 50 and 50 give 35 to 65, and around zero it becomes at least -10 to 10
// before the last step.
std::pair<double, double> CurveModel::FitValueRange(double m, double M) {
  double low;
  double high;
  if (std::abs(M - m) < kTiny) {
    low = m - 0.3 * std::abs(m);
    high = M + 0.3 * std::abs(M);
    if (std::abs(m) < kTiny) {
      low = std::min(low, -10.0);
      high = std::max(high, 10.0);
    }
  } else {
    const double pad = (M - m) / 10.0 * 0.25;
    low = m - pad;
    high = M + pad;
  }
  // A lower bound at or below zero moves down by another half: 0 and 100 give -2.5 after padding,
  // then -3.
  if (low < kTiny) low -= 0.5;
  return {low, high};
}

// Gives no point for anything outside the ranges, and for a range without extent, which would
// divide by zero. With x from 0 to 8 on a plot from pixel 50 to 450, x = 2 lands on 150.
std::optional<POINT> CurveModel::ValueToPoint(double x, double value) const {
  const CurveRanges& r = m_ranges;
  if (x < r.xMin || r.xMax - r.xMin <= 0 || x > r.xMax || value < r.valueMin || r.valueMax - r.valueMin <= 0) {
    return std::nullopt;
  }
  const RECT& p = m_plot;
  const int px = p.left + static_cast<int>((p.right - p.left) * (x - r.xMin) / (r.xMax - r.xMin) + 0.5);
  // Pixel rows count downward, so the scaled height is taken off the bottom edge.
  const int py = p.bottom -
                 static_cast<int>((p.bottom - p.top) * (value - r.valueMin) / (r.valueMax - r.valueMin) + 0.5);
  return POINT{px, py};
}

// --- paint ---

void CurveModel::Paint(gdi::Canvas& dc, const RECT& client) {
  // m_plot is state shared by ValueToPoint and the drawing methods, so it must be fully inset
  // before any of them runs.
  m_plot = client;
  const gdi::Font font = LabelFont();
  // Measures the two range ends as labels and makes the left margin fit the wider one plus a
  // 3-pixel gap. It has to happen before the margin is taken off the plot below.
  if (m_bLabelWidthDirty) {
    const int high = dc.MeasureText(font, FormatNumber("%.0lf", m_ranges.valueMax)).cx;
    const int low = dc.MeasureText(font, FormatNumber("%.0lf", m_ranges.valueMin)).cx;
    m_settings.marginLeft = std::max(high, low) + 3;
    m_bLabelWidthDirty = false;
  }
  m_plot.left += m_settings.marginLeft;
  m_plot.top += m_settings.marginTop;
  m_plot.right -= m_settings.marginRight;
  m_plot.bottom -= m_settings.marginBottom;

  dc.SaveDC();
  dc.SelectFont(font);
  dc.SetBkMode(gdi::TRANSPARENT);
  dc.FillSolidRect(RECT{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1}, m_settings.background);
  DrawAxes(dc, client);
  // Needs the final plot and ranges, and DrawCurves needs its result. The mouse and key handlers
  // read the same stored pixels, so they work on what was last painted.
  UpdatePointPositions();
  DrawCurves(dc);
  // The readout is drawn once per selection and the next paint leaves it out. m_selPixel is kept,
  // so the arrow keys can go on from there.
  if (m_bSelectionPending && !m_curves.empty() && !m_curves.front().m_points.empty()) {
    DrawSelectionTip(dc);
    m_bSelectionPending = false;
  }
  dc.RestoreDC(-1);
}

void CurveModel::DrawAxes(gdi::Canvas& dc, const RECT& client) {
  const RECT& plot = m_plot;
  // Straight grid lines stay sharp: no smoothing for them.
  dc.SetAntialias(false);
  dc.SelectPen(gdi::Pen{gdi::PS_DASH, 1, m_settings.grid, false});
  dc.SelectBrush(gdi::Brush::Null());
  dc.Rectangle(plot.left, plot.top, plot.right + 1, plot.bottom + 1);

  dc.SetTextColor(m_settings.title);
  if (!m_settings.xTitle.empty()) {
    // Under the number labels; kept inside the window when the installed
    // face is taller than the bottom margin was laid out for.
    const gdi::SIZE size = dc.GetTextExtent(m_settings.xTitle);
    const int top = std::min(plot.bottom + size.cy + 15, client.bottom - size.cy);
    dc.TextOut((plot.left + plot.right - size.cx) / 2, top, m_settings.xTitle);
  }
  if (!m_settings.yTitle.empty()) {
    // Top to bottom, one character under the other.
    int y = (plot.top + plot.bottom) / 2;
    for (const std::string& ch : CodePoints(m_settings.yTitle)) {
      const gdi::SIZE size = dc.GetTextExtent(ch);
      dc.TextOut(client.left + 7, y, ch);
      y += size.cy;
    }
  }

  // Value grid.
  dc.SetTextColor(m_settings.label);
  const double vMin = m_ranges.valueMin;
  const double top = m_ranges.valueMax > vMin ? m_ranges.valueMax : vMin;
  // At most ten steps, and none smaller than 1, because the labels have no decimals and would
  // repeat. A range of 0 to 4 gets lines at 0, 1, 2, 3 and 4.
  const double step = std::max((top - vMin) / 10.0, 1.0);
  for (int n = 0; n <= 10; ++n) {
    const double v = vMin + n * step;
    // The half unit allows for rounding in v. A line that still lies above the range gets no point
    // from ValueToPoint and is skipped.
    if (v > top + 0.5) break;
    const std::optional<POINT> at = ValueToPoint(m_ranges.xMin, v);
    if (!at) continue;
    dc.MoveTo(plot.left, at->y);
    dc.LineTo(plot.right, at->y);
    const std::string label = FormatNumber("%0.lf", v);
    const gdi::SIZE size = dc.GetTextExtent(label);
    // Right-aligned against the plot's edge and centred on its grid line.
    dc.TextOut(plot.left - size.cx, at->y - size.cy / 2, label);
  }

  // Point-number grid.
  const double xMax = m_ranges.xMax;
  int xStep;
  if (xMax <= 20) {
    xStep = 2;
  } else if (xMax <= 40) {
    xStep = 4;
  } else if (xMax <= 80) {
    xStep = 5;
  } else {
    // The step grows with the range: 250 points give (2.5 + 1) * 10 = 35.
    xStep = static_cast<int>((xMax / 100 + 1) * 10);
  }
  // With more than seven intervals, only odd multiples get a number. An xMax of 18 has step 2 and
  // 9 intervals, so the labels are 2, 6, 10, 14 and 18, while all lines are drawn.
  const bool dense = xMax / xStep > 7;
  for (int n = 0; static_cast<double>(n) * xStep <= xMax; ++n) {
    const int x = n * xStep;
    if (x == 0) continue;
    // Only the x pixel of the result is used. The value just has to lie within the range.
    const std::optional<POINT> at = ValueToPoint(x, vMin + 1);
    if (!at) continue;
    dc.MoveTo(at->x, plot.top);
    dc.LineTo(at->x, plot.bottom);
    if (dense && n % 2 == 0) continue;
    const std::string label = std::to_string(x);
    const gdi::SIZE size = dc.GetTextExtent(label);
    dc.TextOut(at->x - size.cx / 2, plot.bottom + size.cy / 2, label);
  }
}

void CurveModel::UpdatePointPositions() {
  for (CCurve& curve : m_curves) {
    for (CurvePoint& p : curve.m_points) {
      const std::optional<POINT> at = ValueToPoint(p.number, p.value);
      // -1 marks a point off the plot, and DrawCurves tests x < 0 to break the line there.
      p.x = at ? at->x : -1;
      p.y = at ? at->y : -1;
    }
  }
}

namespace {

// The pixels of a run of points for one polyline: consecutive points in one
// pixel column shrink to their first, lowest, highest and last pixel, which
// draws the same line with at most four points per column.
void AppendColumnRun(std::vector<POINT>& line, const std::vector<CurvePoint>& points, std::size_t begin,
                     std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    const int x = points[i].x;
    std::size_t j = i;
    int low = points[i].y;
    int high = points[i].y;
    std::size_t lowAt = i;
    std::size_t highAt = i;
    while (j + 1 < end && points[j + 1].x == x) {
      ++j;
      if (points[j].y < low) {
        low = points[j].y;
        lowAt = j;
      }
      if (points[j].y > high) {
        high = points[j].y;
        highAt = j;
      }
    }
    line.push_back(POINT{x, points[i].y});
    if (j > i) {
      // Sorting the two indexes keeps the points in time order. Heights 5, 9, 2, 7 in one column
      // give 5, 9, 2, 7, with the highest before the lowest because it came first.
      const auto [firstAt, secondAt] = std::minmax(lowAt, highAt);
      for (std::size_t k : {firstAt, secondAt}) {
        const POINT p{x, points[k].y};
        // Drops a pixel equal to the one before it, as when the column's first point is also its
        // lowest.
        if (!(line.back() == p)) line.push_back(p);
      }
      const POINT lastPoint{x, points[j].y};
      if (!(line.back() == lastPoint)) line.push_back(lastPoint);
    }
    i = j + 1;
  }
}

}  // namespace

void CurveModel::DrawCurves(gdi::Canvas& dc) {
  dc.SetAntialias(true);
  for (const CCurve& curve : m_curves) {
    const auto& points = curve.m_points;
    // A single point without an end mark draws nothing, neither dot nor legend. A marked curve
    // without points passes here, and the loops and the empty test below leave it undrawn.
    if (points.size() < 2 && !curve.m_bEndMark) continue;
    dc.SelectPen(gdi::Pen::Solid(curve.m_clr, curve.m_nWidth));
    // Replaces the selected pen and brush, so dots must come after the lines, which rely on the
    // curve's pen selected above. It also puts the dots on top.
    auto drawDot = [&](const CurvePoint& p) {
      dc.SelectPen(gdi::Pen::Null());
      dc.SelectBrush(gdi::Brush::Solid(m_settings.highlight));
      dc.Ellipse(RECT{p.x - 2, p.y - 2, p.x + 3, p.y + 3});
    };
    if (points.size() == 1 && points[0].x >= 0) {
      const CurvePoint& p = points[0];
      dc.FillSolidRect(p.x - 1, p.y - 1, 2, 2, curve.m_clr);
      if (m_bShowDots) drawDot(p);
      if (!curve.m_strLegend.empty()) DrawLegend(dc, curve, p);
      continue;
    }
    // Joined runs of points on the plot; a point off the plot breaks the line.
    std::size_t i = 0;
    while (i < points.size()) {
      while (i < points.size() && points[i].x < 0) ++i;
      std::size_t end = i;
      while (end < points.size() && points[end].x >= 0) ++end;
      // A lone point between two gaps makes no line and shows only when dots are on.
      if (end - i >= 2) {
        std::vector<POINT> line;
        AppendColumnRun(line, points, i, end);
        dc.Polyline(line);
        // The polyline leaves its last pixel out.
        dc.SetPixel(line.back().x, line.back().y, curve.m_clr);
      }
      i = end;
    }
    if (m_bShowDots) {
      for (const CurvePoint& p : points) {
        if (p.x >= 0) drawDot(p);
      }
    }
    // If the newest point is off the plot, its -1 coordinates make DrawLegend put the text in the
    // top left corner of the plot.
    if (!points.empty() && !curve.m_strLegend.empty()) DrawLegend(dc, curve, points.back());
  }
}

void CurveModel::DrawLegend(gdi::Canvas& dc, const CCurve& curve, const CurvePoint& at) {
  const gdi::SIZE size = dc.GetTextExtent(curve.m_strLegend);
  int x = at.x;
  int y = at.y;
  // Text that would cross the right edge ends at the point instead of starting there: with the
  // edge at 450 and a width of 60, x = 420 becomes 360.
  if (x > m_plot.right - size.cx) x -= size.cx;
  if (x < m_plot.left) x = m_plot.left + 1;
  if (y > m_plot.bottom - size.cy) {
    y = m_plot.bottom - size.cy - 1;
  } else if (y < m_plot.top) {
    y = m_plot.top + 1;
  }
  dc.SetTextColor(curve.m_clr);
  dc.TextOut(x, y, curve.m_strLegend);
}

// Takes seconds since the epoch, drops the fraction and prints local time. tm_year counts from
// 1900 and tm_mon from 0, hence the additions.
std::string CurveModel::FormatTime(double time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

void CurveModel::DrawSelectionTip(gdi::Canvas& dc) {
  constexpr unsigned kReadout = gdi::DT_LEFT | gdi::DT_NOPREFIX | gdi::DT_NOCLIP;
  // Paint calls this only when the first curve has points. The values in the readout belong to the
  // selected curve, while the pen width and the drawdown come from the first.
  const CCurve& first = m_curves.front();
  const COLORREF ink = m_settings.highlight;
  dc.SetAntialias(true);
  dc.SelectPen(gdi::Pen::Solid(ink, first.m_nWidth));
  dc.SelectBrush(gdi::Brush::Null());
  dc.Ellipse(RECT{m_selPixel.x - 5, m_selPixel.y - 5, m_selPixel.x + 6, m_selPixel.y + 6});
  dc.SetAntialias(false);
  dc.MoveTo(m_selPixel.x, m_plot.top);
  dc.LineTo(m_selPixel.x, m_plot.bottom + 1);

  dc.SetTextColor(ink);
  // Two lines above the plot: 28 pixels with the 12-pixel lines of the face
  // the texts were laid out for, more with a taller installed face.
  const int lineHeight = dc.GetTextExtent("").cy;
  const int top = m_plot.top - std::max(28, 2 * lineHeight);
  const std::string latest =
      FormatNumber("最新数值：%.0f", m_latestValue) + "\n最新时间：" + FormatTime(m_latestTime);
  dc.DrawText(latest, gdi::RectXYWH(m_plot.right - 175, top, 185, 28), kReadout);
  const std::string selected =
      FormatNumber("选择数值：%.0f", m_selValue) + "\n选择时间：" + FormatTime(m_selTime);
  dc.DrawText(selected, gdi::RectXYWH(m_plot.right - 370, top, 185, 28), kReadout);

  const CurveDrawdown dd = CalcMaxDrawdown(first.m_points);
  // The line appears only if the peak is dated before its trough.
  if (dd.start < dd.end) {
    const std::string text = FormatNumber("最大回撤：%.0f", dd.drawdown) + "\n开始时间：" + FormatTime(dd.start) +
                             " 结束时间：" + FormatTime(dd.end);
    dc.DrawText(text, gdi::RectXYWH(m_plot.right - 740, top, 370, 42), kReadout);
  }
}

// --- selection ---

void CurveModel::Select(const CCurve& curve, const CurvePoint& point) {
  m_selPixel = POINT{point.x, point.y};
  m_selValue = point.value;
  m_selTime = point.time;
  // back() requires a curve with at least one point, which both callers make sure of.
  m_latestValue = curve.m_points.back().value;
  m_latestTime = curve.m_points.back().time;
  m_bSelectionPending = true;
}

void CurveModel::OnLButtonDown(POINT at) {
  // The first curve that reports a hit wins. Click mode accepts any point to the right, so a later
  // curve is reached only if the click lies beyond the earlier ones' last points.
  for (const CCurve& curve : m_curves) {
    const CurveHit hit = curve.HitTest(at.x, at.y, CurveHitMode::Click);
    if (hit.kind == CurveHit::Point) {
      Select(curve, curve.m_points[hit.index]);
      return;
    }
  }
}

bool CurveModel::OnKeyDown(CurveKey key) {
  if (m_curves.empty() || m_curves.front().m_points.empty()) return false;
  const CCurve& first = m_curves.front();
  const auto& points = first.m_points;
  std::size_t index = 0;
  // The selection stores a pixel and no index, so the current point is found again by its
  // position.
  const auto found = std::find_if(points.begin(), points.end(), [&](const CurvePoint& p) {
    return p.x == m_selPixel.x && p.y == m_selPixel.y;
  });
  // With no match, either key selects the first point. At an end of the curve the same point is
  // selected again, which brings its readout back.
  if (found != points.end()) {
    index = static_cast<std::size_t>(found - points.begin());
    if (key == CurveKey::Left) {
      if (index > 0) --index;
    } else if (index + 1 < points.size()) {
      ++index;
    }
  }
  Select(first, points[index]);
  return true;
}

std::optional<CurvePointValue> CurveModel::OnDoubleClick(POINT at) const {
  for (const CCurve& curve : m_curves) {
    const CurveHit hit = curve.HitTest(at.x, at.y, CurveHitMode::Near);
    if (hit.kind == CurveHit::None) continue;
    // The first curve touched decides. A hit on its line between points ends the search, even if a
    // later curve has a point there.
    if (hit.kind == CurveHit::Segment) return std::nullopt;
    const CurvePoint& p = curve.m_points[hit.index];
    return CurvePointValue{p.value, p.time};
  }
  return std::nullopt;
}

// --- menu ---

std::vector<CurveMenuItem> CurveModel::ContextMenu() const {
  // Each text names what a click will do, not the present state: with dots on, the entry offers to
  // hide them.
  return {
      {CURVE_MENU_DOTS, m_bShowDots ? "不显示盈亏数据点" : "显示盈亏数据点"},
      {CURVE_MENU_SCHEME, m_settings.lightScheme != 0 ? "经典黑" : "时尚白"},
  };
}

void CurveModel::OnMenuCommand(int id) {
  if (id == CURVE_MENU_DOTS) {
    m_bShowDots = !m_bShowDots;
    return;
  }
  if (id != CURVE_MENU_SCHEME) return;
  const bool toLight = m_settings.lightScheme != 1;
  COLORREF seriesColor;
  if (toLight) {
    SetColors(RGB(236, 233, 217), RGB(150, 150, 150), RGB(0, 0, 0), RGB(0, 0, 255));
    seriesColor = RGB(255, 0, 0);
  } else {
    SetColors(RGB(0, 0, 0), RGB(150, 150, 150), RGB(255, 255, 255), RGB(255, 255, 255));
    seriesColor = RGB(255, 255, 0);
  }
  // SetColors has already derived this flag from the brightness. Setting it here ties it to the
  // command, since it decides the next toggle and the menu text.
  m_settings.lightScheme = toLight ? 1 : 0;
  // Replaces the colours given to AddCurve for the curves present now. Curves added later keep
  // their own.
  for (CCurve& curve : m_curves) curve.m_clr = seriesColor;
}

// --- drawdown ---

CurveDrawdown CurveModel::CalcMaxDrawdown(const std::vector<CurvePoint>& points) {
  CurveDrawdown best;
  if (points.empty()) return best;
  double peak = points[0].value;
  double peakTime = points[0].time;
  double trough = 0.0;
  double troughTime = 0.0;
  bool declining = false;
  auto closeDecline = [&] {
    // Strictly greater, so the earliest of equal falls is kept.
    if (peak - trough > best.drawdown) {
      best.drawdown = peak - trough;
      best.start = peakTime;
      best.end = troughTime;
    }
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double v = points[i].value;
    const double t = points[i].time;
    // Only a value above the peak starts a new one. Merely reaching it again keeps the earlier
    // peak date.
    if (v > peak) {
      if (declining) closeDecline();
      peak = v;
      peakTime = t;
      declining = false;
    } else if (!declining && v < peak) {
      declining = true;
      trough = v;
      troughTime = t;
    } else if (declining && v < trough) {
      trough = v;
      troughTime = t;
    }
  }
  // A series that ends below its peak never meets a higher one, so its last decline is closed
  // here.
  if (declining) closeDecline();
  return best;
}
