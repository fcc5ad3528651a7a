// What the K-line chart shows in its windows: the targets of its indicators
// drawn by style and line type (candles, the close line, polylines, columns,
// volume columns and dots), the plain-curve view, and the pens they share.
//
// Only the visible bars are walked; values that are not numbers (NaN, the
// infinities and the formulas' invalid value, the largest double) are never
// drawn.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"

namespace {

// The value has equal low bytes, so it reads the same in either channel order. Only DrawCurveLine
// tests for it, and it still keeps the point as the start of the next segment.
constexpr gdi::COLORREF kHideSegment = 0x010101;  // a point of this colour hides the segment ending there
constexpr gdi::COLORREF kOwnColour = 0xFFFFFFFF;  // -1: each point's own colour
constexpr int kMarkSize = 5;                      // selection squares

// The size is capped before the narrowing, so a huge list cannot give a negative count. For an
// empty list the callers' Count - 1 is -1 and their loops, which start at 0 or later, never run.
int Count(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)); }

// Every E-th point of a selected line is marked (E about 100 pixels of bars).
int MarkEvery(double barSpace) { return std::max(1, ChartTrunc(100 / barSpace)); }

// The square reaches two pixels to each side: a point at (50, 80) covers columns 48 to 52 and rows
// 78 to 82. Points outside rows 1 to 1999 get no mark.
void SelectionMark(gdi::Canvas& dc, int x, int y) {
  if (y < 1 || y > 1999) return;
  dc.FillSolidRect(x - kMarkSize / 2, y - kMarkSize / 2, kMarkSize, kMarkSize, Graph_Style().m_selectPointDot);
}

std::string PenKey(const char* styleWord, int width, gdi::COLORREF colour) {
  return std::string(styleWord) + std::to_string(width) + std::to_string(static_cast<int>(colour));
}

}  // namespace

// --- helpers ---

bool CStockGraph::PaintWindowOf(const IndicatorInfo& indicator, ChartPaintWindow& win) const {
  // The window number is capped before the cast, so a very large one cannot wrap to a negative
  // index. The uncapped number is then tested against the value ranges: an indicator needs both a
  // rectangle and a range, and win is left untouched when either is missing.
  const gdi::RECT* rc = WindowRect(static_cast<int>(std::min(indicator.numShowRect, kMaxChartSubWindows + 1)));
  if (rc == nullptr || indicator.numShowRect >= m_arryKbar.size()) return false;
  win.rc = *rc;
  win.range = m_arryKbar[indicator.numShowRect];
  // An upside-down chart does not flip the indicators that the rules keep upright, so two
  // indicators sharing a window can differ in direction.
  win.invert = UpsideDown() && !(rules().uprightVolumeIndicators && IsUprightIndicator(indicator));
  return true;
}

int CStockGraph::WindowY(const ChartPaintWindow& win, double v) const {
  return ValueToY(v, win.rc, win.range, win.invert);
}

// The right edge of bar i's slot, counted back from the last shown bar, which ends at the right
// blank. With right 800, blank 50, spacing 10 and last index 99, bar 99 ends at 750 and bar 97 at
// 730. The fraction is kept for the caller to cut.
double CStockGraph::SlotEdge(const gdi::RECT& rc, int i) const {
  return rc.right - m_nRightBlank - (m_nLastIndex - i) * m_dBarSpace;
}

// The edge is cut to a whole pixel before the half slot is taken off, and the result is cut again.
// With an edge of 747.6 and spacing 5 this gives 744, while DrawCandle, which cuts once, puts its
// wick at 745.
int CStockGraph::SlotCentre(const gdi::RECT& rc, int i) const {
  return ChartTrunc(ChartTrunc(SlotEdge(rc, i)) - 0.5 * m_dBarSpace);
}

// Pens are made on first use and kept in the map under style word, width and colour, so repaints
// reuse them. Only the word for a dotted line changes the style: the solid word and the dot word
// of DrawDots both give a solid pen.
void CStockGraph::SelectCachedPen(gdi::Canvas& dc, const char* styleWord, int width, gdi::COLORREF colour) {
  m_strPenKey = PenKey(styleWord, width, colour);
  auto it = m_mapPen.find(m_strPenKey);
  if (it == m_mapPen.end()) {
    const int style = std::string_view(styleWord) == "虚线" ? gdi::PS_DOT : gdi::PS_SOLID;
    it = m_mapPen.emplace(m_strPenKey, gdi::Pen{style, width, colour, false}).first;
  }
  dc.SelectPen(it->second);
}

// The canvas's own pen decides whether to select, not m_penState, so the right pen is chosen even
// after other code has selected a different one. m_penState just records the last request.
void CStockGraph::SelectPlainPen(gdi::Canvas& dc, int style, int width, gdi::COLORREF colour) {
  const gdi::Pen pen{style, width, colour, false};
  if (m_penState.style != style || m_penState.width != width || m_penState.color != colour) {
    m_penState = ChartPenState{style, width, colour};
  }
  if (!(dc.GetPen() == pen)) dc.SelectPen(pen);
}

gdi::COLORREF CStockGraph::RisingColour() const {
  return rules().risingInUp1 ? Graph_Style().m_up_1 : Graph_Style().m_up;
}

// --- dispatch ---

void CStockGraph::DrawTarget(gdi::Canvas& dc, const IndicatorInfo& ind, const IndicatorProperty& target,
                             const ChartPaintWindow& win, bool asCloseLine, const std::vector<TickValue>* chiefBars,
                             const std::vector<TickValue>* firstBars, bool& stop) {
  // Selection goes by address: the indicator must be the very object that m_pSelectedIndicator
  // points to, not an equal one.
  const bool selected = &ind == m_pSelectedIndicator;
  switch (target.targetStyle) {
    case DRAW_CURVE: {
      if (target.CurveTypeVecPtr == nullptr) break;
      const auto& points = *target.CurveTypeVecPtr;
      const auto colour = static_cast<gdi::COLORREF>(target.lcolor);
      // This indicator is recognised by its name and drawn as dots whatever line type its target
      // carries.
      if (IndicatorName(ind) == "SAR 止损点") {
        if (win.rc.Width() >= m_nRightBlank) DrawDots(dc, win, points);
        break;
      }
      switch (target.lstyle) {
        case LINE_TYPE_SOLID:
        case LINE_TYPE_DOT:
          DrawCurveLine(dc, win, points, colour, target.lstyle, static_cast<int>(target.lwidth), selected);
          break;
        // A target colour of -1 makes the columns take each point's own colour; any other colour
        // is used for all of them.
        case LINE_TYPE_THIN_COLUMN: DrawThinColumns(dc, win, points, colour, colour != kOwnColour); break;
        case LINE_TYPE_COARSE_COLUMN1: DrawVolumeBars(dc, win, points, chiefBars); break;
        case LINE_TYPE_SOLID_CYCLE:
          if (win.rc.Width() >= m_nRightBlank) DrawDots(dc, win, points);
          break;
        default: break;
      }
      break;
    }
    case DRAW_K_LINE:
      if (target.KBarTypeVecPtr == nullptr) break;
      if (asCloseLine) {
        DrawCloseLine(dc, win, *target.KBarTypeVecPtr);
      } else {
        DrawKLineBars(dc, win, *target.KBarTypeVecPtr);
      }
      // Icon and image targets drawn after this one are placed on these bars. Since targets run
      // from the highest index down to 0, a K-line target must have a higher index than those
      // relying on it, or belong to an earlier indicator.
      m_pKbarData = target.KBarTypeVecPtr;
      break;
    case DRAW_ICON:
      if (target.IconTypeVecPtr != nullptr && m_pKbarData != nullptr) {
        DrawIconTargets(dc, win, *m_pKbarData, *target.IconTypeVecPtr);
      }
      break;
    case DRAW_TRADE:
      // Trade marks get no window argument; the caller has already clipped the canvas to the main
      // window for them.
      if (target.TradeDataVecPtr != nullptr) DrawTradeMarks(dc, *target.TradeDataVecPtr, firstBars);
      break;
    case DRAW_IMAGE: {
      // Without bars an image target ends the whole pass through stop, not just itself. An icon
      // target in the same position is merely skipped.
      if (m_pKbarData == nullptr) {
        stop = true;
        break;
      }
      // The three record lists exclude each other: the first that is not empty is drawn and the
      // rest are ignored.
      const auto nonEmpty = [](const std::vector<DrawingRecord>* v) { return v != nullptr && !v->empty(); };
      if (nonEmpty(target.colourBarVecPtr)) {
        DrawKlineRecords(dc, win, *m_pKbarData, *target.colourBarVecPtr);
      } else if (nonEmpty(target.lineDrawVecPtr)) {
        DrawStickRecords(dc, win, *m_pKbarData, *target.lineDrawVecPtr, selected);
      } else if (nonEmpty(target.textDrawVecPtr)) {
        DrawTextImageRecords(dc, win, *m_pKbarData, *target.textDrawVecPtr);
      }
      break;
    }
    default: break;
  }
}

// One call paints either the main window's indicators (window number 0) or those of all the
// sub-windows, so a full chart takes two calls. Within a call the list order is the paint order,
// and later indicators cover earlier ones.
void CStockGraph::DrawKlineIndicators(gdi::Canvas& dc, bool asCloseLine, bool mainWindow) {
  // Volume columns take their colours from the chart's chief bars; trades
  // sit on the first bars of the list.
  const std::vector<TickValue>* chiefBars = ChiefKlineSeries();
  const std::vector<TickValue>* firstBars = FirstKlineSeries();
  ChartPaintWindow mainWin;
  mainWin.rc = m_rcMain;
  // With no value ranges yet, mainWin keeps its default range; PaintWindowOf then refuses every
  // indicator, so that range is never drawn with.
  if (!m_arryKbar.empty()) mainWin.range = m_arryKbar[0];
  mainWin.invert = UpsideDown();
  bool stop = false;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr || (ind->numShowRect == 0) != mainWindow) continue;
    ChartPaintWindow win;
    if (!PaintWindowOf(*ind, win)) continue;
    // Target 0 is drawn last, on top.
    for (int t = std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets) - 1; t >= 0 && !stop; --t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (!target.flag) continue;
      try {
        // Trades are marked on the main window's bars, whatever the indicator's window.
        const ChartPaintWindow& where = target.targetStyle == DRAW_TRADE ? mainWin : win;
        // Nothing of a target crosses its window's edges into another window or an axis.
        const gdi::ClipScope clip(dc, where.rc);
        DrawTarget(dc, *ind, target, where, asCloseLine, chiefBars, firstBars, stop);
      } catch (const std::exception&) {
        // A target that cannot be drawn is left out; the others are drawn.
      }
    }
    // The flag set by an image target without bars also drops the indicators still to come in this
    // call.
    if (stop) return;
  }
}

// Only target 0 of each indicator is looked at, and only when its style is DRAW_NO, which
// DrawTarget ignores. The same curve is therefore not drawn by both routes.
void CStockGraph::DrawPlainCurves(gdi::Canvas& dc) {
  SelectPlainPen(dc, gdi::PS_SOLID, 1, Graph_Style().m_tick);
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr || ind->nArryTargetSize < 1) continue;
    const IndicatorProperty& target = ind->arryTarget[0];
    if (target.targetStyle != DRAW_NO || target.CurveTypeVecPtr == nullptr) continue;
    if (target.lstyle != LINE_TYPE_SOLID && target.lstyle != LINE_TYPE_DOT) continue;
    ChartPaintWindow win;
    if (!PaintWindowOf(*ind, win)) continue;
    try {
      DrawCurveLine(dc, win, *target.CurveTypeVecPtr, static_cast<gdi::COLORREF>(target.lcolor), target.lstyle,
                    static_cast<int>(target.lwidth), ind == m_pSelectedIndicator);
    } catch (const std::exception&) {
    }
  }
}

// --- candles and the close line ---

void CStockGraph::DrawCandle(gdi::Canvas& dc, const ChartPaintWindow& win, double xe, double open, double close,
                             double high, double low, gdi::COLORREF colour, bool hollow,
                             const gdi::COLORREF* margin) {
  // The wicks use whatever pen is selected, so the caller must set the pen and its colour first;
  // colour and margin apply to the body alone. With spacing 10 and a slot edge of 750 the body
  // covers columns 741 to 749 and the wick stands at 745.
  const double w = m_dBarSpace;
  const int wickX = ChartTrunc(xe - 0.5 * w);
  const int yOpen = WindowY(win, open);
  const int yClose = WindowY(win, close);
  const int yHigh = WindowY(win, high);
  const int yLow = WindowY(win, low);
  // The added 1 makes up for the exclusive right and bottom edges. A bar whose open equals its
  // close still gets a body one row high, and very narrow bars stay one pixel wide.
  const gdi::RECT body{ChartTrunc(xe - 0.9 * w), std::min(yOpen, yClose), ChartTrunc(xe - 0.1 * w) + 1,
                       std::max(yOpen, yClose) + 1};
  // The wicks end at the body's first and last row (upside down: the other way round).
  const int upperEnd = win.invert ? body.bottom - 1 : body.top;
  // On an upside-down chart the high lies below the body, so its wick ends at the bottom row and
  // the low's wick at the top row.
  const int lowerEnd = win.invert ? body.top : body.bottom - 1;
  dc.MoveTo(wickX, yHigh);
  dc.LineTo(wickX, upperEnd);
  dc.MoveTo(wickX, yLow);
  dc.LineTo(wickX, lowerEnd);
  // The body is cleared first so that a hollow candle hides the wick ends and anything drawn
  // earlier behind it.
  dc.FillSolidRect(body, m_clrBk);
  if (hollow) {
    dc.Draw3dRect(body, colour, colour);
  } else {
    dc.FillSolidRect(body, colour);
  }
  if (margin != nullptr) dc.Draw3dRect(body, *margin, *margin);
}

void CStockGraph::DrawKLineBars(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars) {
  if (win.rc.Width() < m_nRightBlank) return;
  const ChartStyle& style = Graph_Style();
  // The visible range is cut to the bars that exist. An empty list gives last = -1 and nothing is
  // drawn.
  const int first = std::max(m_nFirstIndex, 0);
  const int last = std::min(m_nLastIndex, Count(bars.size()) - 1);
  // One pen serves all wicks: SetDCPenColor recolours it for each pass, with no new pen to select.
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Dc());
  // Rising bars first, then falling ones.
  for (const bool rising : {true, false}) {
    const gdi::COLORREF colour = rising ? RisingColour() : style.m_dowm_1;
    dc.SetDCPenColor(style.m_bMargin ? style.m_margin : colour);
    // A set flag means a frame only, despite the names. A style with margins overrides both flags
    // and fills every body.
    const bool hollow = (rising ? style.m_bUpSoild : style.m_bDownSoild) && !style.m_bMargin;
    for (int i = first; i <= last; ++i) {
      const TickValue& bar = bars[i];
      // A bar that closes where it opened counts as rising. Each bar matches exactly one of the
      // two passes, so none is drawn twice.
      if ((bar.close >= bar.open) != rising) continue;
      if (!IsChartValue(bar.open) || !IsChartValue(bar.close) || !IsChartValue(bar.high) || !IsChartValue(bar.low)) {
        continue;
      }
      DrawCandle(dc, win, SlotEdge(win.rc, i), bar.open, bar.close, bar.high, bar.low, colour, hollow,
                 style.m_bMargin ? &style.m_margin : nullptr);
    }
  }
  dc.SelectPen(previous);
}

void CStockGraph::DrawCloseLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars) {
  const gdi::Pen previous = dc.GetPen();
  SelectPlainPen(dc, gdi::PS_SOLID, 1, Graph_Style().m_tick);
  std::vector<gdi::POINT> line;
  const int last = std::min(m_nLastIndex, Count(bars.size()) - 1);
  // The line starts one bar before the first visible one, so it enters from the left instead of
  // beginning inside the window. Its points sit on the slots' right edges, not their centres.
  for (int i = std::max(0, m_nFirstIndex - 1); i <= last; ++i) {
    // A bar without a valid close does not break the line: its neighbours are joined directly.
    if (!IsChartValue(bars[i].close)) continue;
    line.push_back({ChartTrunc(SlotEdge(win.rc, i)), WindowY(win, bars[i].close)});
  }
  dc.Polyline(line);
  dc.SelectPen(previous);
}

// --- lines, columns and dots ---

void CStockGraph::DrawCurveLine(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                gdi::COLORREF colour, int lineType, int width, bool selected) {
  if (win.rc.Width() < m_nRightBlank) return;
  const gdi::Pen previous = dc.GetPen();
  const char* styleWord = lineType == LINE_TYPE_DOT ? "虚线" : "实线";
  // A dotted line is one pixel wide whatever width the target asks for.
  const int penWidth = lineType == LINE_TYPE_DOT ? 1 : width;
  SelectCachedPen(dc, styleWord, penWidth, colour);
  gdi::COLORREF penColour = colour;

  // Joined segments are drawn as one polyline until the pen changes or the line breaks.
  std::vector<gdi::POINT> run;
  const auto flush = [&] {
    dc.Polyline(run);
    run.clear();
  };
  // The marks go by bar index, not screen position, so they stay on the same bars while the chart
  // scrolls. At spacing 8 every 12th bar is marked: 0, 12, 24 and so on.
  const int every = MarkEvery(m_dBarSpace);
  std::vector<gdi::POINT> marks;
  bool havePrevious = false;
  gdi::POINT prev;
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  for (int i = std::max(m_nFirstIndex, 0); i <= last; ++i) {
    const CurveType& point = points[i];
    // An invalid value leaves prev alone, so the next valid point is joined to the last one before
    // the gap.
    if (!IsChartValue(point.m_value)) continue;
    const gdi::POINT p{SlotCentre(win.rc, i), WindowY(win, point.m_value)};
    const auto pointColour = static_cast<gdi::COLORREF>(point.m_color);
    // A segment needs a previous point that is not at (0, 0), an x that does not run backwards and
    // a colour other than the hiding one. Otherwise the run ends here.
    if (havePrevious && !(prev.x == 0 && prev.y == 0) && p.x >= prev.x && pointColour != kHideSegment) {
      // A point of colour -1 keeps the pen in use, which may be an earlier point's colour rather
      // than the target's. Segments ending in points of colour 255, -1 and 128 are drawn as two
      // runs: the first two in 255, the third in 128.
      if (pointColour != kOwnColour && pointColour != penColour) {
        flush();
        SelectCachedPen(dc, styleWord, penWidth, pointColour);
        penColour = pointColour;
      }
      // A new run begins at the previous point, so it touches the run before it when just the pen
      // has changed.
      if (run.empty()) run.push_back(prev);
      run.push_back(p);
      if (selected && i % every == 0) marks.push_back(p);
    } else {
      flush();
    }
    // The point is remembered even when its own segment was hidden or refused; the line can resume
    // from it.
    prev = p;
    havePrevious = true;
  }
  flush();
  // The marks wait until the last run is drawn, or later segments would cover them.
  for (const gdi::POINT& m : marks) SelectionMark(dc, m.x, m.y);
  dc.SelectPen(previous);
}

void CStockGraph::DrawThinColumns(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                  gdi::COLORREF colour, bool fixedColour) {
  if (win.rc.Width() < m_nRightBlank) return;
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Dc());
  // The inner max keeps the upper bound from falling below the lower one in a window less than two
  // rows high, where std::clamp would be undefined.
  const auto clampY = [&](int y) { return std::clamp(y, win.rc.top, std::max(win.rc.top, win.rc.bottom - 2)); };
  // All columns start from the zero line. If zero lies outside the window, they start from the
  // edge that the clamp gives.
  const int y0 = clampY(WindowY(win, 0));
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  for (int i = std::max(m_nFirstIndex, 0); i <= last; ++i) {
    const CurveType& point = points[i];
    if (!IsChartValue(point.m_value)) continue;
    dc.SetDCPenColor(fixedColour ? colour : static_cast<gdi::COLORREF>(point.m_color));
    const int x = SlotCentre(win.rc, i);
    dc.MoveTo(x, y0);
    dc.LineTo(x, clampY(WindowY(win, point.m_value)));
  }
  dc.SelectPen(previous);
}

void CStockGraph::DrawVolumeBars(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points,
                                 const std::vector<TickValue>* bars) {
  if (win.rc.Width() < m_nRightBlank) return;
  const ChartStyle& style = Graph_Style();
  const gdi::COLORREF rising = RisingColour();
  // The bars colour the columns only when they match the points one to one.
  const bool byBars = bars != nullptr && bars->size() == points.size();
  // Here the slot edge is cut before the offsets are taken and no pixel is added on the right: at
  // spacing 10 and edge 750 the column covers 741 to 748, one less than a candle's body.
  const double w = m_dBarSpace;
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  for (int i = std::max(m_nFirstIndex, 0); i <= last; ++i) {
    const double value = points[i].m_value;
    if (!IsChartValue(value) || value <= 0) continue;  // no volume, no column
    const int xe = ChartTrunc(SlotEdge(win.rc, i));
    const int y = WindowY(win, value);
    // Upside down, the column hangs from the window's top to the value; otherwise it stands on the
    // bottom.
    gdi::RECT column{ChartTrunc(xe - 0.9 * w), win.invert ? win.rc.top : y, ChartTrunc(xe - 0.1 * w),
                     win.invert ? y : win.rc.bottom};
    // A column narrower than a pixel is a one-pixel line.
    if (column.right == column.left) column.right = column.left + 1;
    // An unchanged close counts as rising, as for the candles. Rising columns are framed and
    // falling ones filled; without matching bars all are filled in the rising colour.
    if (byBars && (*bars)[i].close >= (*bars)[i].open) {
      dc.Draw3dRect(column, rising, rising);
    } else if (byBars) {
      column.bottom -= 1;
      dc.FillSolidRect(column, style.m_dowm_1);
    } else {
      dc.FillSolidRect(column, rising);
    }
  }
}

void CStockGraph::DrawDots(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<CurveType>& points) {
  const gdi::Pen previous = dc.GetPen();
  // The pen width is the dot's size: spacing 10 gives 9, and spacing 2 is raised to the least
  // size, 3.
  const int d = std::max(3, ChartTrunc(m_dBarSpace / 1.1));
  gdi::COLORREF colour = 0x000001;
  SelectCachedPen(dc, "点", d, colour);
  const int last = std::min(m_nLastIndex, Count(points.size()) - 1);
  for (int i = std::max(m_nFirstIndex, 0); i <= last; ++i) {
    const CurveType& point = points[i];
    if (!IsChartValue(point.m_value)) continue;
    const int x = SlotCentre(win.rc, i);
    const int y = WindowY(win, point.m_value);
    if (x == 0 && y == 0) continue;
    const auto pointColour = static_cast<gdi::COLORREF>(point.m_color);
    // A pen is looked up only when the colour changes. Points of colour -1 keep the last one used,
    // or the starting colour if none came before.
    if (pointColour != kOwnColour && pointColour != colour) {
      colour = pointColour;
      SelectCachedPen(dc, "点", d, colour);
    }
    // The line has no length, so the pen's width alone forms the dot.
    dc.MoveTo(x, y);
    dc.LineTo(x, y);
  }
  dc.SelectPen(previous);
}
