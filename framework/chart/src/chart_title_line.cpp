// The fixed texts around the bars: the chart's title line (contract,
// exchange, period and the buttons to the neighbouring contracts), the data
// window of the bar under the cross-hair, the latest close at the right edge
// of each window, the prices of local highs and lows, the splitter drag line
// and the count-down text; and the hit tests of the title line.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_time.h"
#include "platform/format.h"

namespace {

constexpr int kFontTenths = 100;
constexpr int kDateFontTenths = 93;  // the data window's first line
constexpr int kTitleTop = 3;
constexpr int kTitleBottom = 20;
constexpr int kDataWindowDrop = 25;  // the data window's top below the main window's (the title row)

const std::vector<TickValue>* FirstKlineTarget(const IndicatorInfo& ind) {
  for (int t = 0; t < std::clamp(ind.nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
    const IndicatorProperty& target = ind.arryTarget[t];
    if (target.targetStyle == DRAW_K_LINE && target.KBarTypeVecPtr != nullptr) return target.KBarTypeVecPtr;
  }
  return nullptr;
}

// Pieces of text written one after another along a line that ends at
// `right`: the first group of pieces that would pass it ends the line, so a
// narrow chart shows the start of its title in whole groups (the name, the
// bracket with market and code, the period, each button) and nothing under
// the glyph or the quote panel at its right.
struct TextRun {
  gdi::Canvas& dc;
  int x;
  int y;
  int right;
  bool ended = false;
  // Ends the line unless `group`, the texts of the next pieces, fits.
  bool Room(std::string_view group) {
    if (!ended && x + dc.GetTextExtent(group).cx > right) ended = true;
    return !ended;
  }
  // Writes `text` at the current x; returns where it went, an empty
  // rectangle when the line has ended.
  gdi::RECT Put(std::string_view text) {
    const int width = dc.GetTextExtent(text).cx;
    if (!Room(text)) return gdi::RECT{};
    dc.TextOut(x, y, text);
    const gdi::RECT at{x, kTitleTop, x + width, kTitleBottom};
    x += width;
    return at;
  }
};

// The contract's name at left + 6, then "(market code" 18 pixels after it;
// the run goes on after `closing`.
TextRun ContractTitle(gdi::Canvas& dc, int left, int right, const ChartInstrument& instr,
                      std::string_view closing) {
  TextRun run{dc, left + 6, kTitleTop, right};
  const gdi::RECT name = run.Put(instr.contractName);
  run.x = left + 24 + name.Width();
  const std::string_view pieces[] = {"(", instr.marketName, " ", instr.contractCode, closing};
  std::string bracket;
  for (const std::string_view piece : pieces) bracket += piece;
  if (!run.Room(bracket)) return run;
  for (const std::string_view piece : pieces) run.Put(piece);
  return run;
}

}  // namespace

const char* ChartPeriodWord(int unit) {
  switch (unit) {
    case 0: return "TICK";
    case 1: return "秒";
    case 60: return "分钟";
    case 3600: return "小时";
    case 86400: return "日";
    case 432000: return "周";
    case 2592000: return "月";
    case 25920000: return "年";
    default: return nullptr;
  }
}

// --- title lines ---

void CStockGraph::DrawTitleLine(gdi::Canvas& dc, bool withoutPeriod, int right) {
  if (m_instr.arryIndicator.empty()) return;
  const ChartStyle& style = Graph_Style();
  dc.SetTextColor(style.m_text2);
  dc.SetBkColor(style.m_bk);
  TextRun run = ContractTitle(dc, m_rcMain.left, right, m_instr, ") ");
  if (!withoutPeriod) {
    // A unit outside the table shows the period in seconds.
    const char* word = ChartPeriodWord(m_nCycleUnit);
    const long long number = word != nullptr ? m_nCycleValue : static_cast<long long>(m_nCycleValue) * m_nCycleUnit;
    const std::string count = std::to_string(number);
    const std::string unitText = std::string(word != nullptr ? word : "秒") + "﹀";
    m_rcCycleSel = gdi::RECT{};
    if (run.Room(count + unitText)) {
      const gdi::RECT value = run.Put(count);
      const gdi::RECT unit = run.Put(unitText);
      m_rcCycleSel = gdi::RECT{value.left, kTitleTop, unit.right, kTitleBottom};
    }
  }
  if (m_bShowContractButtons) {
    m_rcPrevContract = m_rcNextContract = gdi::RECT{};
    if (run.Room("   上一合约︽")) {
      run.Put("   ");
      m_rcPrevContract = run.Put("上一合约︽");
    }
    if (run.Room("   ︾下一合约")) {
      run.Put("   ");
      m_rcNextContract = run.Put("︾下一合约");
    }
  }
}

void CStockGraph::DrawMinuteTitleLine(gdi::Canvas& dc, int right) {
  const ChartStyle& style = Graph_Style();
  const gdi::Font previous = dc.SelectFont(PointFont(kFontTenths));
  dc.SetTextColor(style.m_text2);
  dc.SetBkColor(style.m_bk);
  ContractTitle(dc, m_rcMain.left, right, m_instr, ")");
  dc.SelectFont(previous);
}

bool CStockGraph::HitTestCycleSelector(int x, int y) const { return m_rcCycleSel.Contains({x, y}); }

int CStockGraph::HitTestTitleRects(int x, int y) const {
  for (const auto& [index, rect] : m_mapTitleRect) {
    if (rect.Contains({x, y})) return index;
  }
  return -1;
}

// --- data windows ---

const std::vector<TickValue>* CStockGraph::DataWindowBars() const {
  // The first bar series of the main window; a later main-window indicator
  // whose first target holds bars takes over.
  const std::vector<TickValue>* bars = nullptr;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr || ind->numShowRect != 0) continue;
    if (bars == nullptr) {
      bars = FirstKlineTarget(*ind);
    } else if (ind->nArryTargetSize > 0 && ind->arryTarget[0].targetStyle == DRAW_K_LINE &&
               ind->arryTarget[0].KBarTypeVecPtr != nullptr) {
      bars = ind->arryTarget[0].KBarTypeVecPtr;
    }
  }
  return bars;
}

void CStockGraph::DrawDataWindow(gdi::Canvas& dc, const std::vector<TickValue>* bars, int c, bool minute) {
  const ChartStyle& style = Graph_Style();
  const bool byTextHeight = rules().dataWindowByTextHeight;
  if (byTextHeight && m_nDataLineHeight == 0) {
    m_nDataLineHeight = dc.MeasureText(gdi::Font::Point(kFontTenths, style.fontName, m_nDpi), "高度").cy + 2;
  }
  const int h = m_nDataLineHeight;
  const bool hasBar = bars != nullptr && c >= 0 && c < static_cast<int>(bars->size());
  const TickValue* bar = hasBar ? &(*bars)[c] : nullptr;
  const TickValue* before = hasBar && c > 0 ? &(*bars)[c - 1] : nullptr;
  // The value texts, each at most 16 characters; the box is as wide as the
  // value axis, or as the longest of them when that is wider.
  enum { kOpen, kHigh, kLow, kClose, kChange, kPercent, kVolume, kVolumeChange, kInterest, kInterestChange, kTexts };
  std::string texts[kTexts];
  int width = m_nAxisWidth;
  if (bar != nullptr) {
    texts[kOpen] = PriceText(bar->open);
    texts[kHigh] = PriceText(bar->high);
    texts[kLow] = PriceText(bar->low);
    texts[kClose] = PriceText(bar->close);
    texts[kVolume] = ChartValueText(bar->volume, 0);
    texts[kInterest] = ChartValueText(bar->interest, 0);
    if (before != nullptr) {
      const double change = bar->close - before->close;
      texts[kChange] = PriceText(change);
      // Without a close before it there is no percentage.
      if (before->close != 0) texts[kPercent] = ChartValueText(change / before->close * 100, 2, "%");
      texts[kVolumeChange] = ChartValueText(bar->volume - before->volume, 0);
      texts[kInterestChange] = ChartValueText(bar->interest - before->interest, 0);
    }
    const std::string* longest = &texts[0];
    for (const std::string& text : texts) {
      if (text.size() > longest->size()) longest = &text;
    }
    width = std::max(width, dc.GetTextExtent(*longest).cx + 4);  // a pixel clear of the frame on each side
  }
  // Inside the main window under its title row, so the value axis and the
  // latest close's label stay whole: at the left edge beside the cross-hair's
  // value box, or at the right edge when the cursor is over that place.
  const int drop = ChartTrunc(kDataWindowDrop * m_dScale);
  const CrossBoxes& boxes = minute ? m_minuteCrossBoxes : m_klineCrossBoxes;
  int left = m_rcGraph.left + 1 + (boxes.measured ? boxes.valueWidth + 2 : 0);
  if (m_ptCursor.x <= left + width) left = m_rcMain.right - 1 - width;
  // Its height: 17 text rows (the replay program) or 285 scaled pixels from the main window's top.
  const int height = byTextHeight ? 17 * h + 5 : ChartTrunc(m_dScale * 285) - m_rcMain.top;
  int top = m_rcMain.top + drop;
  // Moved up over the title row when that keeps it inside the main window.
  if (top + height > m_rcMain.bottom - 1 && m_rcMain.top + 1 + height <= m_rcMain.bottom - 1) {
    top = m_rcMain.bottom - 1 - height;
  }
  // Without a bar under the cursor (over the right blank or the value axis)
  // there is no box: a blank one would only hide the bars it lies over.
  if (bar == nullptr) {
    m_rcDataWindow = gdi::RECT{};
    return;
  }
  const gdi::RECT box{left, top, left + width, top + height};
  m_rcDataWindow = box;
  dc.FillSolidRect(box, style.m_bk);

  const int step = byTextHeight ? h : ChartTrunc(15 * m_dScale);
  const int x = left + 1;
  int y = top + (byTextHeight ? 7 : ChartTrunc(7 * m_dScale));
  dc.SetBkColor(style.m_bk);

  std::tm tm{};
  const gdi::Font paintFont = dc.SelectFont(PointFont(kDateFontTenths));
  dc.SetTextColor(style.m_crossLine);
  if (ChartLocalTime(bar->tradeTime, tm)) {
    dc.TextOut(x, y, plat::Format("%02d%02d%02d%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min));
  }
  dc.SelectFont(paintFont);

  const auto line = [&](const std::string& text) {
    y += step;
    dc.TextOut(x, y, text);
  };
  const auto label = [&](const char* text) {
    dc.SetTextColor(style.m_text2);
    line(text);
  };
  // On the first bar the values keep their label's colour.
  const auto price = [&](double v, const std::string& text) {
    if (before != nullptr) dc.SetTextColor(before->close > v ? style.m_dowm : style.m_up);
    line(text);
  };

  dc.SetTextColor(style.m_crossLine);
  line("开盘");
  price(bar->open, texts[kOpen]);
  label("最高");
  price(bar->high, texts[kHigh]);
  label("最低");
  price(bar->low, texts[kLow]);
  label("收盘");
  price(bar->close, texts[kClose]);
  if (before != nullptr) {
    line(texts[kChange]);
    line(texts[kPercent]);
  } else {
    y += 2 * step;
  }
  label("总手");
  dc.SetTextColor(style.m_text1);
  line(texts[kVolume]);
  if (before != nullptr) {
    dc.SetTextColor(before->volume > bar->volume ? style.m_dowm : style.m_up);
    line(texts[kVolumeChange]);
  } else {
    y += step;
  }
  label("持仓");
  dc.SetTextColor(style.m_text1);
  y += minute || byTextHeight ? step : 15;
  dc.TextOut(x, y, texts[kInterest]);
  if (before != nullptr) {
    dc.SetTextColor(before->interest > bar->interest ? style.m_dowm : style.m_up);
    line(texts[kInterestChange]);
  }
  dc.Draw3dRect(box, style.m_crossLine, style.m_crossLine);
}

void CStockGraph::DrawKlineDataWindow(gdi::Canvas& dc) {
  const std::vector<TickValue>* bars = DataWindowBars();
  int c = -1;
  if (bars != nullptr && m_dBarSpace > 0) {
    c = m_nLastIndex - ChartTrunc((m_rcMain.right - m_ptCursor.x - m_nRightBlank) / m_dBarSpace);
  }
  DrawDataWindow(dc, bars, c, false);
}

void CStockGraph::DrawMinuteDataWindow(gdi::Canvas& dc) {
  if (!m_bShowCross) return;
  // The last main-window indicator with bars.
  const std::vector<TickValue>* bars = nullptr;
  for (const IndicatorInfo* ind : m_instr.arryIndicatorMinute) {
    if (ind == nullptr || ind->numShowRect != 0) continue;
    if (const auto* found = FirstKlineTarget(*ind)) bars = found;
  }
  if (bars == nullptr || bars->empty()) {
    DrawDataWindow(dc, nullptr, -1, true);
    return;
  }
  // The last shown bar not after the cursor's time; left of every shown bar
  // the bar this chart found last.
  const double t = MinutePointToTime(m_ptCursor);
  const int lo = std::max(m_nFirstIndex, 0);
  const int hi = std::min(m_nLastIndex, static_cast<int>(bars->size()) - 1);
  if (lo <= hi) {
    const auto first = bars->begin() + lo;
    const auto it = std::upper_bound(first, bars->begin() + hi + 1, t,
                                     [](double v, const TickValue& b) { return v < b.tradeTime; });
    if (it != first) m_nMinuteDataIndex = static_cast<int>(it - bars->begin()) - 1;
  }
  DrawDataWindow(dc, bars, m_nMinuteDataIndex, true);
}

// --- price marks ---

std::vector<ChartLastValueTag> CStockGraph::LastValueTags() const {
  std::vector<ChartLastValueTag> tags;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    ChartPaintWindow win;
    if (ind == nullptr || !PaintWindowOf(*ind, win)) continue;
    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_K_LINE) continue;
      if (target.KBarTypeVecPtr == nullptr || target.KBarTypeVecPtr->empty()) break;
      const double close = target.KBarTypeVecPtr->back().close;
      if (!IsChartValue(close)) continue;
      // At the close's height in the window of its indicator.
      const int y = WindowY(win, close);
      tags.push_back({ind->numShowRect, win.rc.right, y, y - 13, close});
    }
  }
  return tags;
}

void CStockGraph::DrawLastValueLabels(gdi::Canvas& dc) {
  const ChartStyle& style = Graph_Style();
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Solid(style.m_turn, 1));
  dc.SetTextColor(style.m_turn);
  dc.SetBkColor(style.m_bk);
  m_paintedTags = LastValueTags();
  for (const ChartLastValueTag& tag : m_paintedTags) {
    const std::string text = PriceText(tag.close);
    dc.TextOut(tag.right, tag.top, text);
    dc.MoveTo(tag.right + dc.GetTextExtent(text).cx + 5, tag.y);
    dc.LineTo(tag.right, tag.y);
  }
  dc.SelectPen(previous);
}

std::vector<ChartMark> CStockGraph::HighLowMarks(gdi::Canvas& dc) {
  std::vector<ChartMark> marks;
  if (!(m_dBarSpace > 0)) return marks;
  const double w = m_dBarSpace;
  const int reach = ChartTrunc(100 / w);  // about 100 pixels of bars each way
  std::vector<char> isHigh;
  std::vector<char> isLow;
  for (const IndicatorInfo* ind : m_instr.arryIndicator) {
    if (ind == nullptr) continue;
    ChartPaintWindow win;
    const bool laidOut = PaintWindowOf(*ind, win);
    for (int t = 0; t < std::clamp(ind->nArryTargetSize, 0, IndicatorInfo::kMaxTargets); ++t) {
      const IndicatorProperty& target = ind->arryTarget[t];
      if (target.targetStyle != DRAW_K_LINE) continue;
      if (target.KBarTypeVecPtr == nullptr || target.KBarTypeVecPtr->empty()) return marks;
      if (!laidOut) continue;
      const std::vector<TickValue>& bars = *target.KBarTypeVecPtr;
      const int count = static_cast<int>(bars.size());
      const int i0 = std::max(m_nFirstIndex, 0);
      const int i1 = std::min(m_nLastIndex, count - 1);
      if (i1 < i0) continue;

      // Bar g is marked when it is the rightmost extreme of g - reach ..
      // g + reach: found with a queue of candidates over the sliding range.
      const auto rightmostExtremes = [&](auto value, auto beats, std::vector<char>& out) {
        out.assign(static_cast<std::size_t>(i1 - i0 + 1), 0);
        std::vector<int>& queue = m_markQueue;
        queue.clear();
        std::size_t head = 0;
        int next = std::max(0, i0 - reach);
        for (int g = i0; g <= i1; ++g) {
          for (const int end = std::min(count - 1, g + reach); next <= end; ++next) {
            while (queue.size() > head && !beats(value(queue.back()), value(next))) queue.pop_back();
            queue.push_back(next);
          }
          while (queue[head] < g - reach) ++head;
          out[g - i0] = queue[head] == g && IsChartValue(value(g));
        }
      };
      const auto high = [&](int i) { return IsChartValue(bars[i].high) ? bars[i].high : -HUGE_VAL; };
      const auto low = [&](int i) { return IsChartValue(bars[i].low) ? bars[i].low : HUGE_VAL; };
      rightmostExtremes(high, [](double a, double b) { return a > b; }, isHigh);
      rightmostExtremes(low, [](double a, double b) { return a < b; }, isLow);

      for (int g = i0; g <= i1; ++g) {
        const bool markHigh = isHigh[g - i0] != 0;
        if (!markHigh && isLow[g - i0] == 0) continue;
        const double v = markHigh ? bars[g].high : bars[g].low;
        const std::string text = PriceText(v);
        const int x = ChartTrunc(win.rc.right - m_nRightBlank - (m_nLastIndex - g) * w - 0.5 * w);
        const int y = WindowY(win, v);
        // Above the high and under the low (the other way round upside down).
        const bool above = markHigh != win.invert;
        // Centred on the bar, moved in to stay whole inside the window.
        const gdi::SIZE size = dc.GetTextExtent(text);
        const int left = std::max(win.rc.left, std::min(x - size.cx / 2, win.rc.right - size.cx));
        marks.push_back({markHigh, v, gdi::RectXYWH(left, above ? y - 14 : y, size.cx, size.cy)});
      }
    }
  }
  return marks;
}

void CStockGraph::DrawHighLowMarks(gdi::Canvas& dc) {
  const ChartStyle& style = Graph_Style();
  m_paintedMarks = HighLowMarks(dc);
  for (const ChartMark& mark : m_paintedMarks) {
    dc.SetTextColor(mark.high ? RisingColour() : style.m_dowm_1);
    dc.TextOut(mark.text.left, mark.text.top, PriceText(mark.value));
  }
}

// --- splitter and corner ---

void CStockGraph::DrawSplitterDragLine(gdi::Canvas& dc) {
  if (m_nDragMode != 2) return;
  const gdi::Pen previous = dc.SelectPen(gdi::Pen::Solid(Graph_Style().m_splitterLine, 1));
  dc.MoveTo(m_rcGraph.left, m_nSplitterY);
  dc.LineTo(m_rcGraph.right, m_nSplitterY);
  dc.SelectPen(previous);
}

void CStockGraph::DrawCornerText(gdi::Canvas& dc, bool secondsOnly) {
  const ChartStyle& style = Graph_Style();
  dc.SetBkColor(style.m_bk);
  {
    // The thread that hands quotes to the charts writes the text under the tick lock.
    std::lock_guard lock(m_tickLock);
    m_strCountDownShown = m_strCountDown;
  }
  static constexpr std::string_view kMinute = "分";
  if (const auto at = m_strCountDownShown.find(kMinute); secondsOnly && at != std::string::npos) {
    m_strCountDownShown.erase(0, at + kMinute.size());
  }
  if (!secondsOnly) m_rcCountDown = gdi::RECT{};
  if (m_strCountDownShown.empty()) return;
  dc.SetTextColor(style.m_text1);
  if (secondsOnly) {
    const int width = dc.GetTextExtent(m_strCountDownShown).cx;
    dc.TextOut(m_rcGraph.right - 2 - width, m_rcMain.bottom - 14, m_strCountDownShown);
    return;
  }
  m_rcCountDown = CountDownBox(dc, m_strCountDownShown, m_paintedMarks, m_paintedTags);
  dc.TextOut(m_rcCountDown.left, m_rcCountDown.top, m_strCountDownShown);
}

gdi::RECT CStockGraph::CountDownBox(gdi::Canvas& dc, const std::string& text, const std::vector<ChartMark>& marks,
                                    const std::vector<ChartLastValueTag>& tags) {
  const gdi::SIZE size = dc.GetTextExtent(text);
  gdi::RECT box{m_rcGraph.right - 2 - size.cx, m_rcMain.bottom - 14, m_rcGraph.right - 2, m_rcMain.bottom - 14 + size.cy};
  std::vector<gdi::RECT> taken;
  for (const ChartMark& m : marks) taken.push_back(m.text);
  for (const ChartLastValueTag& t : tags) {
    if (t.window != 0) continue;
    const gdi::SIZE tag = dc.GetTextExtent(PriceText(t.close));
    taken.push_back(gdi::RECT{t.right, t.top, t.right + tag.cx + 5, t.top + tag.cy});
  }
  // Up, above whatever it meets, until it meets nothing (each step passes one box).
  for (std::size_t step = 0; step <= taken.size(); ++step) {
    const auto met = std::find_if(taken.begin(), taken.end(), [&](const gdi::RECT& r) { return !box.Intersect(r).IsEmpty(); });
    if (met == taken.end()) break;
    const int up = box.bottom - (met->top - 1);
    box.top -= up;
    box.bottom -= up;
  }
  if (box.top < m_rcMain.top) {
    box.bottom += m_rcMain.top - box.top;
    box.top = m_rcMain.top;
  }
  return box;
}
