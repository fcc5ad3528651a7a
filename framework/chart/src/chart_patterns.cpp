// The two- and three-point figures of the drawn items (lines, segments,
// arcs, rectangles, ellipses, fans, ratio levels, time series, channels,
// triangles, the wave ruler), drawn after the signals and one-point items.
// Figures are laid out from the items' screen points of this paint; the
// price texts of the ratio levels come from the items' own prices.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "chart/chart_style.h"
#include "chart/chart_tools.h"
#include "tool_paint.h"

namespace toolpaint {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kReach = 2000;  // fan and channel lines run this many times their direction

enum TwoPointKind : int {
  kTrendLine = 0,
  kMarksOnly = 1,
  kRay = 2,
  kSegment = 3,
  kArcs = 4,
  kRectangle = 5,
  kEllipse = 6,
  kGannFan = 7,
  kSpeedLines = 8,
  kGoldenRatio = 9,
  kPercentLines = 10,
  kCycleLines = 11,
  kFibonacciTimes = 12,
  kStatisticsLine = 13,
  kGuideArrow = 14,
};

struct Level {
  double ratio;
  const char* text;
};
constexpr std::array<Level, 5> kGoldenLevels{{{0.191, "0.191"}, {0.382, "0.382"}, {0.5, "0.5"},
                                               {0.618, "0.618"}, {0.809, "0.809"}}};
constexpr std::array<Level, 3> kPercentLevels{{{0.25, "25.0%"}, {0.5, "50.0%"}, {0.75, "75.0%"}}};

void Line(gdi::Canvas& dc, gdi::POINT a, gdi::POINT b) {
  dc.MoveTo(a);
  dc.LineTo(b);
}

gdi::POINT Along(gdi::POINT from, double dx, double dy, double times) {
  return {ChartTrunc(from.x + times * dx), ChartTrunc(from.y + times * dy)};
}

// The visible part S-E of the infinite line through p1 and p2 in the main
// window (edges included); false when the line misses the window.
bool VisibleLine(gdi::POINT p1, gdi::POINT p2, const gdi::RECT& m, gdi::POINT& s, gdi::POINT& e) {
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  // Crossings with the bottom and top edges (none for a horizontal line),
  // and with the left and right edges (none for a vertical one).
  const bool slanted = y1 != y2;
  const bool steep = x1 != x2;
  const int xB = slanted ? ChartTrunc(x1 - (x1 - x2) / (y1 - y2) * (y1 - m.bottom)) : 0;
  const int xT = slanted ? ChartTrunc(x1 - (x1 - x2) / (y1 - y2) * (y1 - m.top)) : 0;
  const int yL = steep ? ChartTrunc(y1 - (y1 - y2) / (x1 - x2) * (x1 - m.left)) : 0;
  const int yR = steep ? ChartTrunc(y1 - (y1 - y2) / (x1 - x2) * (x1 - m.right)) : 0;
  const bool bottom = slanted && m.left <= xB && xB <= m.right;
  const bool top = slanted && m.left <= xT && xT <= m.right;
  const bool left = steep && m.top <= yL && yL <= m.bottom;
  const bool right = steep && m.top <= yR && yR <= m.bottom;
  const gdi::POINT B{xB, m.bottom}, T{xT, m.top}, Lp{m.left, yL}, Rp{m.right, yR};
  if (bottom) {
    s = B;
    e = top ? T : left ? Lp : right ? Rp : B;
  } else if (top) {
    s = T;
    e = left ? Lp : right ? Rp : T;
  } else if (left) {
    s = Lp;
    e = right ? Rp : Lp;
  } else {
    return false;
  }
  return true;
}

// The part of segment p1-p2 that lies on the visible line s-e.
void DrawClippedSegment(gdi::Canvas& dc, gdi::POINT p1, gdi::POINT p2, gdi::POINT s, gdi::POINT e) {
  // Points ordered along the line: by x, or by y on a vertical line.
  const bool byX = p1.x != p2.x;
  const auto key = [byX](gdi::POINT p) { return byX ? p.x : p.y; };
  if (key(p2) < key(p1)) std::swap(p1, p2);
  if (key(e) < key(s)) std::swap(s, e);
  if (key(p2) <= key(s) || key(p1) >= key(e)) return;
  if (key(p1) <= key(s)) {
    Line(dc, s, p2);
  } else if (key(p2) >= key(e)) {
    Line(dc, e, p1);
  } else {
    Line(dc, p1, p2);
  }
}

// Three half circles centred on p2 on p1's side (the upper side when level).
void DrawArcs(gdi::Canvas& dc, gdi::POINT p1, gdi::POINT p2) {
  const int r = ChartTrunc(0.5 * std::hypot(p2.x - p1.x, p2.y - p1.y));
  for (const int rho : {r, ChartTrunc(0.8 * r), ChartTrunc(1.2 * r)}) {
    if (rho <= 0) continue;
    const gdi::RECT box{p2.x - rho, p2.y - rho, p2.x + rho, p2.y + rho};
    const gdi::POINT west{p2.x - rho, p2.y};
    const gdi::POINT east{p2.x + rho, p2.y};
    // Counter-clockwise: west to east runs through the lower half.
    if (p1.y > p2.y) {
      dc.Arc(box, west, east);
    } else {
      dc.Arc(box, east, west);
    }
  }
}

gdi::RECT Spanned(gdi::POINT a, gdi::POINT b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The outline from the top-left corner down, right, up and back.
void DrawRectangle(gdi::Canvas& dc, const gdi::RECT& r) {
  dc.Polyline({{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}});
}

// The angle of p1-p2 and its price change per bar, ending at p1's x.
void DrawAngleTexts(gdi::Canvas& dc, const ToolTwoPointItem& item, gdi::POINT p1, gdi::POINT p2, int i1, int i2) {
  char text[96];
  const float length = std::hypot(static_cast<float>(p2.x - p1.x), static_cast<float>(p2.y - p1.y));
  if (length > 0) {
    // The single-precision length can round below the height of a long upright line.
    const double sine = std::clamp((p2.y - p1.y) / static_cast<double>(length), -1.0, 1.0);
    const double angle = std::asin(sine) * 180 / kPi;
    std::snprintf(text, sizeof text, "%0.2f度（角度）", angle);
    dc.TextOut(p1.x - dc.GetTextExtent(text).cx, p1.y, text);
  }
  if (i1 != i2) {
    const double perBar = (item.points[1].price - item.points[0].price) / (i2 - i1);
    std::snprintf(text, sizeof text, "变动单位%d/周期（斜率）", ChartTrunc(std::round(perBar)));
    dc.TextOut(p1.x - dc.GetTextExtent(text).cx, p1.y + 14, text);
  }
}

// Horizontal levels from x to the right edge, each with its price and ratio
// texts right-aligned at the edge.
template <std::size_t N>
void DrawLevels(gdi::Canvas& dc, const gdi::RECT& m, int x, int y1, int dy, double price1, double priceSpan,
                const std::array<Level, N>& levels) {
  for (const Level& level : levels) {
    const int y = ChartTrunc(y1 + dy * level.ratio);
    char price[32];
    FormatPrice(price, price1 + priceSpan * level.ratio);
    Line(dc, {x, y}, {m.right, y});
    TextRightAt(dc, m.right, y - 14, price);
    TextRightAt(dc, m.right, y + 1, level.text);
  }
}

void DrawVerticalAt(gdi::Canvas& dc, const gdi::RECT& m, int x) { Line(dc, {x, m.top}, {x, m.bottom}); }

void DrawNumberAt(gdi::Canvas& dc, int x, int y, long long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", n);
  dc.TextOut(x, y, text);
}

void DrawTwoPointFigure(CStockGraph& g, gdi::Canvas& dc, ToolTwoPointItem& item, gdi::POINT p1, gdi::POINT p2,
                        int i1, int i2, gdi::POINT s, gdi::POINT e) {
  const gdi::RECT& m = g.m_rcMain;
  const double w = g.m_dBarSpace;
  const int dx = p2.x - p1.x;
  const int dy = p2.y - p1.y;
  switch (item.kind) {
    case kTrendLine:
    case kRay:
      Line(dc, s, e);
      break;
    case kSegment:
      DrawClippedSegment(dc, p1, p2, s, e);
      break;
    case kArcs:
      DrawClippedSegment(dc, p1, p2, s, e);
      DrawArcs(dc, p1, p2);
      break;
    case kRectangle:
      DrawRectangle(dc, Spanned(p1, p2));
      break;
    case kEllipse: {
      const gdi::RECT r = Spanned(p1, p2);
      dc.Arc(r, {r.right, r.bottom}, {r.right, r.bottom});
      break;
    }
    case kGannFan:
      DrawRectangle(dc, Spanned(p1, p2));
      for (const double f : {0.125, 0.25, 0.33, 0.5}) Line(dc, p1, Along(p1, dx * f, dy, kReach));
      for (const double f : {0.125, 0.25, 0.33, 0.5}) Line(dc, p1, Along(p1, dx, dy * f, kReach));
      Line(dc, p1, Along(p1, dx, dy, kReach));
      DrawAngleTexts(dc, item, p1, p2, i1, i2);
      break;
    case kSpeedLines:
      DrawRectangle(dc, Spanned(p1, p2));
      for (const double f : {0.33, 0.66, 1.0}) Line(dc, p1, Along(p1, dx, dy * f, kReach));
      DrawAngleTexts(dc, item, p1, p2, i1, i2);
      break;
    case kGoldenRatio:
    case kPercentLines: {
      const gdi::Pen pen = dc.SelectPen(gdi::Pen{gdi::PS_DOT, 1, item.style.color, false});
      Line(dc, p1, p2);
      dc.SelectPen(pen);
      Line(dc, p1, {m.right, p1.y});
      const double p = item.points[0].price;
      const double span = item.points[1].price - p;
      if (item.kind == kGoldenRatio) {
        DrawLevels(dc, m, p1.x, p1.y, dy, p, span, kGoldenLevels);
      } else {
        DrawLevels(dc, m, p1.x, p1.y, dy, p, span, kPercentLevels);
      }
      Line(dc, {p1.x, p2.y}, {m.right, p2.y});
      break;
    }
    case kCycleLines: {
      Line(dc, p1, p2);
      // Every |p| bars from P1 towards P2 and beyond it, numbered from P1's bar.
      const int p = i1 - i2;
      if (p == 0) break;
      for (int j = g.m_nFirstIndex; j <= g.m_nLastIndex; ++j) {
        const int d = j - i1;
        if (d % p != 0 || (d != 0 && (d > 0) == (p > 0))) continue;
        const int x = g.BarToPoint(item.points[0].price, j).x - ChartTrunc(0.5 * w);
        DrawVerticalAt(dc, m, x);
        DrawNumberAt(dc, x, m.bottom - 14, d);
      }
      break;
    }
    case kFibonacciTimes: {
      Line(dc, p1, {ChartTrunc(p1.x + w), p1.y});
      const auto at = [&](long long k) {
        const int x = ChartTrunc(p1.x + k * w);
        DrawVerticalAt(dc, m, x);
        DrawNumberAt(dc, x, m.bottom - 14, k);
      };
      at(0);
      at(1);
      at(2);
      // 3, 5, 8, ... 55 always; beyond 55 only while the last line drawn
      // lies before the last visible bar.
      long long before = 1, last = 2;
      for (;;) {
        const long long next = before + last;
        if (next > 55 && !(i1 + last < g.m_nLastIndex)) break;
        at(next);
        before = last;
        last = next;
      }
      break;
    }
    case kStatisticsLine: {
      Line(dc, p1, p2);
      const int bars = i2 - i1;
      DrawVerticalAt(dc, m, p1.x);
      DrawNumberAt(dc, p1.x, m.bottom - 14, bars);
      DrawVerticalAt(dc, m, ChartTrunc(p1.x + w * bars));
      break;
    }
    case kGuideArrow:
      Line(dc, p1, p2);
      DrawArrowHead(dc, p1.x, p1.y, p2.x, p2.y);
      break;
    default:  // kind 1 and unknown kinds: the marks alone
      break;
  }
}

}  // namespace

void DrawTwoPointItems(CStockGraph& g, gdi::Canvas& dc, const std::vector<TickValue>& bars) {
  auto& items = g.m_pToolData->arryLine;
  for (std::size_t k = 0; k < items.size(); ++k) {
    ToolTwoPointItem& item = items[k];
    if (item.points[0].time < g.m_dFirstBarTime || item.points[1].time < g.m_dFirstBarTime) continue;
    const Located a = Locate(g, bars, item.points[0]);
    const Located b = Locate(g, bars, item.points[1]);
    item.screen = {a.pt, b.pt};
    gdi::POINT s, e;
    if (!VisibleLine(a.pt, b.pt, g.m_rcMain, s, e)) continue;  // no figure and no marks
    const gdi::Pen pen = dc.SelectPen(PenOf(item.style));
    DrawTwoPointFigure(g, dc, item, a.pt, b.pt, a.index, b.index, s, e);
    dc.SelectPen(pen);
    if (IsMarked(g, static_cast<int>(k), kTwoPointMarks)) {
      DrawMark(dc, a.pt);
      DrawMark(dc, b.pt);
    }
  }
}

void DrawThreePointItems(CStockGraph& g, gdi::Canvas& dc, const std::vector<TickValue>& bars) {
  const gdi::RECT& m = g.m_rcMain;
  auto& items = g.m_pToolData->arryTra;
  for (std::size_t k = 0; k < items.size(); ++k) {
    ToolThreePointItem& item = items[k];
    if (std::any_of(item.points.begin(), item.points.end(),
                    [&](const ToolPoint& p) { return p.time < g.m_dFirstBarTime; })) {
      continue;
    }
    for (std::size_t n = 0; n < 3; ++n) item.screen[n] = Locate(g, bars, item.points[n]).pt;
    const gdi::POINT p1 = item.screen[0], p2 = item.screen[1], p3 = item.screen[2];
    const gdi::Pen pen = dc.SelectPen(PenOf(item.style));
    switch (item.kind) {
      case kThreePointChannel: {
        // Far along P1P2 both ways, through P1 and through P3.
        const long long dx = p2.x - p1.x, dy = p2.y - p1.y;
        const auto far = [&](gdi::POINT from, long long sign) {
          return gdi::POINT{ChartTrunc(static_cast<double>(from.x + sign * kReach * dx)),
                            ChartTrunc(static_cast<double>(from.y + sign * kReach * dy))};
        };
        Line(dc, far(p1, 1), far(p1, -1));
        Line(dc, far(p3, 1), far(p3, -1));
        break;
      }
      case kThreePointTriangle:
        Line(dc, p1, p2);
        Line(dc, p2, p3);
        Line(dc, p1, p3);
        break;
      case kThreePointWaveRuler: {
        dc.SelectPen(gdi::Pen{gdi::PS_DOT, 1, item.style.color, false});
        Line(dc, p1, p2);
        Line(dc, p2, p3);
        dc.SelectPen(PenOf(item.style));
        // Levels from P3 by the ratios of the wave P1-P2.
        static constexpr std::array<Level, 5> kWaveLevels{
            {{0.0, "0.000"}, {0.382, "0.382"}, {0.5, "0.500"}, {0.618, "0.618"}, {1.0, "1.000"}}};
        const double span = item.points[1].price - item.points[0].price;
        DrawLevels(dc, m, p2.x, p3.y, p2.y - p1.y, item.points[2].price, span, kWaveLevels);
        break;
      }
      default:
        break;
    }
    dc.SelectPen(pen);
    if (IsMarked(g, static_cast<int>(k), kThreePointMarks)) {
      for (const gdi::POINT& p : item.screen) DrawMark(dc, p);
    }
  }
}

}  // namespace toolpaint
