// Around the bars: the dotted value grid with its price labels in every
// window, the date and time labels under the bars, the title line of each
// indicator (name, parameters, the value of each curve) and the cross-hair
// with its time and value boxes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_time.h"
#include "platform/format.h"

namespace {

constexpr int kFontTenths = 100;
constexpr double kMicro = 1000000;
constexpr int kMaxGridLines = 1000;  // far more than a window shows; stops a range beyond double precision
constexpr int kNoLabel = INT_MIN / 2;

// The grid step of a range: the first row whose bound the range is below.
struct StepRow {
  double below;
  double step;
};
constexpr StepRow kSteps[] = {
    {0.4, 0.1},      {0.8, 0.2},       {2, 0.5},         {4, 1},           {8, 2},           {20, 5},
    {40, 10},        {80, 20},         {200, 50},        {400, 100},       {800, 200},       {2000, 500},
    {4000, 1000},    {8000, 2000},     {20000, 5000},    {40000, 10000},   {80000, 20000},   {200000, 50000},
    {400000, 100000}, {800000, 200000}, {2000000, 500000},
};

double AxisStep(double range) {
  for (const StepRow& row : kSteps) {
    if (range < row.below) return row.step;
  }
  return std::trunc(range / 500000) * 500000;
}

int AxisDecimals(double step) {
  if (step >= 1) return 0;
  const auto n = static_cast<std::int64_t>(std::trunc(step * kMicro));
  std::int64_t unit = 100000;
  for (int d = 1; d <= 5; ++d, unit /= 10) {
    if (n % unit == 0) return d;
  }
  return 6;
}

// The first grid value: the whole part (for steps of 1 and more, else the
// millionths) of the minimum less its remainder by the step, plus one step.
// The remainder keeps the minimum's sign (truncating division), so for a
// negative minimum the first line lies one step above the multiple of the
// step toward zero (min -7.5, step 5: 0).
double AxisFirstValue(double min, double step) {
  if (step >= 1) {
    const auto a = static_cast<std::int64_t>(std::trunc(min));
    const auto b = static_cast<std::int64_t>(std::trunc(step));
    return static_cast<double>(a - a % b) + step;
  }
  const auto a = static_cast<std::int64_t>(std::trunc(min * kMicro));
  const auto b = static_cast<std::int64_t>(std::trunc(step * kMicro));
  return static_cast<double>(a - a % b) / kMicro + step;
}

}  // namespace

gdi::Font CStockGraph::PointFont(int tenths) const { return gdi::Font::Point(tenths, "宋体", m_nDpi); }

std::string ChartValueText(double v, int decimals, std::string_view suffix) {
  if (!std::isfinite(v)) return {};
  // Any double with up to 10 decimals fits; the fixed form is kept only when it is short.
  char text[400];
  int n = std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 10), v);
  if (n < 0 || static_cast<std::size_t>(n) + suffix.size() > kMaxChartValueText) {
    n = std::snprintf(text, sizeof text, "%.1e", v);
  }
  std::string out(text, static_cast<std::size_t>(std::max(n, 0)));
  out += suffix;
  return out;
}

std::string CStockGraph::PriceText(double v) const { return ChartValueText(v, m_instr.nDot); }

// --- value axes ---

void CStockGraph::DrawValueAxes(gdi::Canvas& dc, bool drawLines, bool drawLabels) {
  const gdi::Pen previous = dc.GetPen();
  // The latest-close tags are written over the axis later: labels they
  // would cover are left out.
  const std::vector<ChartLastValueTag> tags = drawLabels ? LastValueTags() : std::vector<ChartLastValueTag>{};
  std::vector<int> tagTops;
  for (std::size_t n = 0; n < m_arryKbar.size(); ++n) {
    const gdi::RECT* rc = WindowRect(static_cast<int>(n));
    if (rc == nullptr) break;
    tagTops.clear();
    for (const ChartLastValueTag& tag : tags) {
      if (tag.window == n) tagTops.push_back(tag.top);
    }
    DrawValueAxis(dc, *rc, drawLines, drawLabels, m_arryKbar[n].dMin, m_arryKbar[n].dMax,
                  WindowUpsideDown(static_cast<int>(n)), tagTops);
  }
  dc.SelectPen(previous);
}

void CStockGraph::DrawValueAxis(gdi::Canvas& dc, const gdi::RECT& rect, bool drawLines, bool drawLabels, double min,
                                double max, bool upsideDown, std::span<const int> tagTops) {
  if (!(min < max)) return;
  const double range = max - min;
  // Beyond these the whole parts (or millionths) no longer fit 64 bits.
  const double limit = 9e15;
  if (!std::isfinite(range) || std::fabs(min) >= limit || std::fabs(max) >= limit) return;
  const double step = AxisStep(range);
  if (step < 1 && std::fabs(min) * kMicro >= limit) return;
  const int decimals = AxisDecimals(step);
  const double first = AxisFirstValue(min, step);

  const ChartStyle& style = Graph_Style();
  const gdi::Font previousFont = dc.SelectFont(PointFont(kFontTenths));
  if (drawLines) dc.SelectPen(gdi::Pen{gdi::PS_DOT, 1, style.m_text3, false});
  dc.SetTextColor(style.m_up);
  dc.SetBkColor(style.m_bk);
  const int height = rect.bottom - rect.top;
  // A label and a tag, both one line of this font, meet when their tops
  // are less than a line apart.
  const int line = tagTops.empty() ? 0 : dc.GetTextExtent("0").cy;
  const auto underTag = [&](int top) {
    return std::any_of(tagTops.begin(), tagTops.end(), [&](int tag) { return std::abs(top - tag) < line; });
  };
  for (int k = 0; k < kMaxGridLines; ++k) {
    const double v = first + k * step;
    if (!(v < max)) break;
    const double share = (v - min) / range * height;
    const int y = ChartTrunc(upsideDown ? rect.top + share : rect.bottom - share);
    if (drawLabels && !underTag(y - 6)) dc.TextOut(rect.right, y - 6, ChartValueText(v, decimals));
    if (drawLines) {
      dc.MoveTo(rect.left, y);
      dc.LineTo(rect.right - 1, y);
    }
  }
  dc.SelectFont(previousFont);
}

// --- time axis ---

void CStockGraph::DrawTimeAxis(gdi::Canvas& dc) {
  // The last bar series of the list.
  const std::vector<TickValue>* bars = nullptr;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle == DRAW_K_LINE && target.KBarTypeVecPtr != nullptr) bars = target.KBarTypeVecPtr;
    }
  }
  if (bars == nullptr || bars->empty() || !(m_dBarSpace > 0)) return;
  const int i0 = std::max(m_nFirstIndex, 0);
  const int i1 = std::min(m_nLastIndex, static_cast<int>(bars->size()) - 1);
  if (i1 < i0) return;
  const double w = m_dBarSpace;
  // At least one bar apart, also when a bar is wider than the spacing.
  const int spacing = std::max(1, ChartTrunc(100 / w));
  const double period = static_cast<double>(m_nCycleValue) * m_nCycleUnit;
  const int y = m_rcGraph.bottom + 2;
  dc.SetTextColor(Graph_Style().m_text3);
  const auto label = [&](int j, const std::tm& tm, bool withTime) {
    const int x = ChartTrunc(m_rcMain.right - m_nRightBlank - (m_nLastIndex - j) * w - w);
    dc.TextOut(x, y,
               withTime ? plat::Format("%02d/%02d %02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min)
                        : plat::Format("%02d/%02d", tm.tm_mon + 1, tm.tm_mday));
  };
  std::tm tm{};
  if (period <= 60) {
    // Whole hours.
    int previous = kNoLabel;
    for (int j = i0; j <= i1; ++j) {
      const double t = (*bars)[j].tradeTime;
      if (j - previous < spacing || std::fmod(t, 3600.0) != 0 || !ChartLocalTime(t, tm)) continue;
      label(j, tm, true);
      previous = j;
    }
  } else if (period < 86400) {
    // The first bar of each day (the first shown bar's day has none).
    if (!ChartLocalTime((*bars)[i0].tradeTime, tm)) return;
    int day = tm.tm_mday;
    int previous = kNoLabel;
    for (int j = i0 + 1; j <= i1; ++j) {
      if (j - previous < spacing || !ChartLocalTime((*bars)[j].tradeTime, tm) || tm.tm_mday == day) continue;
      label(j, tm, false);
      previous = j;
      day = tm.tm_mday;
    }
  } else {
    for (int j = i0; j <= i1; j += spacing) {
      if (ChartLocalTime((*bars)[j].tradeTime, tm)) label(j, tm, false);
    }
  }
}

// --- indicator titles ---

void CStockGraph::DrawIndicatorTitles(gdi::Canvas& dc, bool mainWindow) {
  const ChartStyle& style = Graph_Style();
  dc.SetBkColor(style.m_bk);
  // The point shown of each curve: the bar under the cross-hair, else the last.
  int shown = -1;
  if (m_bShowCross && m_dBarSpace > 0) {
    shown = m_nLastIndex - ChartTrunc((m_rcMain.right - m_ptCursor.x - m_nRightBlank) / m_dBarSpace);
  }
  int xs[kMaxChartSubWindows + 1] = {};  // each window's current x, from its left edge
  // The pieces as drawn: the main window's call comes first.
  if (mainWindow) m_titlePieces.clear();
  const int count = static_cast<int>(m_instr.arryIndicator.size());
  for (int k = 0; k < count; ++k) {
    const IndicatorInfo* ind = m_instr.arryIndicator[k];
    if (ind == nullptr || (ind->numShowRect == 0) != mainWindow) continue;
    const std::string_view name = IndicatorName(*ind);
    if (name == "K线" || (!m_strHiddenTitle.empty() && name == m_strHiddenTitle)) continue;
    const int window = static_cast<int>(std::min(ind->numShowRect, kMaxChartSubWindows));
    const gdi::RECT* rc = WindowRect(window);
    if (rc == nullptr) continue;
    int& x = xs[window];
    const int left = rc->left;
    const int y = rc->top + 3;

    // A piece is drawn only when it ends left of the window's right edge.
    const auto piece = [&](std::string_view text, int gap) {
      const gdi::SIZE size = dc.GetTextExtent(text);
      const int width = size.cx;
      if (left + x + gap + width >= rc->right) return false;
      dc.TextOut(left + x + gap, y, text);
      m_titlePieces.push_back({std::string(text), gdi::RectXYWH(left + x + gap, y, width, size.cy), dc.GetTextColor()});
      x += (gap == 1 ? 0 : gap) + width;
      return true;
    };
    const std::string title(ind->chName, strnlen(ind->chName, sizeof ind->chName));
    const int nameLeft = left + x + 6;
    const int textHeight = dc.GetTextExtent(title).cy;
    // A click on the title line selects the indicator.
    const auto hitTest = [&] {
      const gdi::RECT hit{nameLeft, y, left + x, y + textHeight};
      if (hit.Contains(m_ptClick)) {
        m_nHitType = 2;
        m_nDragMode = 3;
        m_nHitIndex = k;
        m_pHitIndicator = ind;
        m_pSelectedIndicator = ind;
      }
    };
    const auto skip = [&] {
      x += 20;
      hitTest();
    };

    dc.SetTextColor(style.m_text1);
    const int titleStart = x;
    if (!piece(title, 6)) {
      skip();
      continue;
    }
    bool ended = false;
    if (ind->nArryParSize <= 0) {
      ended = !piece("﹀", 1);
    } else if (!piece("(", 1)) {
      ended = true;
    } else {
      for (int p = 0; p < std::min(ind->nArryParSize, IndicatorInfo::kMaxParams); ++p) {
        if ((p > 0 && !piece(",", 1)) || !piece(ChartValueText(ind->arryPar[p].par, 0), 1)) {
          skip();
          break;
        }
      }
      ended = !piece(")﹀", 1);
    }
    m_mapTitleRect[k] = gdi::RECT{left + titleStart, rc->top, left + x, rc->top + 25};
    if (ended) {
      skip();
      continue;
    }

    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_CURVE || target.CurveTypeVecPtr == nullptr) continue;
      const std::vector<CurveType>& points = *target.CurveTypeVecPtr;
      if (points.empty()) continue;
      const CurveType& point =
          shown >= 0 && shown < static_cast<int>(points.size()) ? points[shown] : points.back();
      x += 15;
      dc.SetTextColor(point.m_color != -1    ? static_cast<gdi::COLORREF>(point.m_color)
                      : target.lcolor != -1 ? static_cast<gdi::COLORREF>(target.lcolor)
                                            : style.m_text2);
      if (!piece(std::string_view(target.name, strnlen(target.name, sizeof target.name)), 1)) {
        skip();
        continue;
      }
      x += 5;
      if (!piece(IsChartValue(point.m_value) ? ChartValueText(point.m_value, 2) : std::string("无"), 1)) skip();
    }
    hitTest();
    x += 20;
  }
}

// --- cross-hair ---

void CStockGraph::DrawCrossHair(gdi::Canvas& dc, CrossBoxes& boxes, double time, gdi::COLORREF textColour) {
  const ChartStyle& style = Graph_Style();
  const int cx = m_ptCursor.x;
  const int cy = m_ptCursor.y;
  dc.MoveTo(cx, m_rcGraph.top);
  dc.LineTo(cx, m_rcGraph.bottom);
  dc.MoveTo(m_rcGraph.right, cy);
  dc.LineTo(m_rcGraph.left, cy);

  if (!boxes.measured) {
    const gdi::SIZE timeSize = dc.GetTextExtent("2020-00-00 00:00:00");
    boxes.timeWidth = timeSize.cx;
    boxes.height = timeSize.cy;
    boxes.valueWidth = dc.GetTextExtent("666.666").cx;
    boxes.measured = true;
  }
  int x0 = cx;
  if (x0 + boxes.timeWidth + 4 > m_rcGraph.right) x0 = m_rcGraph.right - boxes.timeWidth - 4;
  const gdi::RECT timeBox = gdi::RectXYWH(x0, m_rcGraph.bottom, boxes.timeWidth + 4, boxes.height + 2);
  const gdi::RECT valueBox = gdi::RectXYWH(m_rcGraph.left, cy, boxes.valueWidth + 2, boxes.height + 2);
  for (const gdi::RECT& box : {timeBox, valueBox}) {
    dc.FillSolidRect(box, style.m_bk);
    dc.Draw3dRect(box, style.m_crossLine, style.m_crossLine);
  }

  const gdi::Font previousFont = dc.SelectFont(PointFont(kFontTenths));
  dc.SetBkColor(style.m_bk);
  dc.SetTextColor(textColour);
  std::tm tm{};
  std::string timeText;
  if (ChartLocalTime(time, tm) && tm.tm_year + 1900 >= 1981) {
    timeText = plat::Format("%04d-%02d-%d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
  }
  dc.TextOut(x0 + 2, m_rcGraph.bottom + 1, timeText);
  dc.TextOut(m_rcGraph.left + 2, cy + 1, PriceText(PointToValue(m_ptCursor)));
  dc.SelectFont(previousFont);
}

void CStockGraph::DrawCross(gdi::Canvas& dc, bool storeTime) {
  const double time = PointToBarTime(m_ptCursor);
  if (storeTime) Graph_CrossLink().time = time;
  if (PointToWindow(m_ptCursor) < 0) return;
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Dc());
  dc.SetDCPenColor(Graph_Style().m_crossLine);
  DrawCrossHair(dc, m_klineCrossBoxes, time, Graph_Style().m_crossLine);
  dc.SelectPen(previous);
}

void CStockGraph::DrawMinuteCross(gdi::Canvas& dc) {
  if (PointToWindow(m_ptCursor) < 0) return;
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Solid(Graph_Style().m_crossLine, 1));
  DrawCrossHair(dc, m_minuteCrossBoxes, MinutePointToTime(m_ptCursor), Graph_Style().m_text1);
  dc.SelectPen(previous);
}
