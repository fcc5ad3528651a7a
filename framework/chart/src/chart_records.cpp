// Drawing records of formulas on the K-line chart: their own candles, sticks
// between two prices, and texts or pictures at a price, each tied to the bar
// of its time. Records are sorted by time; a record whose time is no bar's
// time is never drawn.
#include <algorithm>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "foundation/text.h"

namespace {

constexpr int kNoColour = -1;
constexpr int kHideColour = 0x010101;

bool PricesOk(const DrawingRecord& r, int prices) {
  const double p[4] = {r.price1, r.price2, r.price3, r.price4};
  for (int i = 0; i < prices; ++i) {
    if (!IsChartValue(p[i])) return false;
  }
  return true;
}

int Count(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)); }

// The shared walk over the visible bars: the records of each bar's time, in
// order; `draw` is called with the bar's index and the record.
template <class Draw>
void WalkRecords(const CStockGraph& g, const std::vector<TickValue>& bars, const std::vector<DrawingRecord>& records,
                 Draw&& draw) {
  const int barCount = Count(bars.size());
  const int recordCount = Count(records.size());
  int j = 0;
  for (int i = g.m_nFirstIndex; i <= g.m_nLastIndex; ++i) {
    if (i < 0) continue;
    if (i >= barCount || j >= recordCount) break;
    const double t = bars[i].tradeTime;
    if (t > records[j].time) {
      // Several records may share a bar: the walk starts at its first one.
      j = FindFirstRecordAtTime(records, j, recordCount, static_cast<std::int64_t>(t));
    }
    for (; j < recordCount && records[j].time == t; ++j) draw(i, records[j]);
  }
}

}  // namespace

int FindFirstRecordAtTime(const std::vector<DrawingRecord>& records, int start, int count, std::int64_t time) {
  count = std::min(count, Count(records.size()));
  if (start < 0 || start >= count) return start;
  const auto t = static_cast<double>(time);
  const auto it = std::lower_bound(records.begin() + start, records.begin() + count, t,
                                   [](const DrawingRecord& r, double v) { return r.time < v; });
  if (it == records.begin() + count || it->time != t) return start;
  return static_cast<int>(it - records.begin());
}

int FindRecordAtTime(const std::vector<DrawingRecord>& records, int start, int count, std::int64_t time) {
  count = std::min(count, Count(records.size()));
  const auto t = static_cast<double>(time);
  int lo = std::max(start, 0);
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (records[mid].time == t) return mid;
    if (records[mid].time < t) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return start;
}

void CStockGraph::DrawKlineRecords(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                                   const std::vector<DrawingRecord>& records) {
  if (bars.empty() || records.empty() || win.rc.Width() < m_nRightBlank) return;
  const gdi::Pen previous = dc.GetPen();
  gdi::COLORREF pen = Graph_Style().m_up;
  SelectCachedPen(dc, "实线", 1, pen);
  WalkRecords(*this, bars, records, [&](int i, const DrawingRecord& r) {
    if (r.colour == kNoColour || !PricesOk(r, 4)) return;
    const auto colour = static_cast<gdi::COLORREF>(r.colour);
    if (colour != pen) {
      pen = colour;
      SelectCachedPen(dc, "实线", 1, pen);
    }
    // Price 3 and 4 are the body's ends, price 1 and 2 the wicks' ends.
    DrawCandle(dc, win, SlotEdge(win.rc, i), r.price3, r.price4, r.price1, r.price2, colour, r.hollow, nullptr);
  });
  dc.SelectPen(previous);
}

void CStockGraph::DrawStickRecords(gdi::Canvas& dc, const ChartPaintWindow& win, const std::vector<TickValue>& bars,
                                   const std::vector<DrawingRecord>& records, bool selected) {
  if (bars.empty() || records.empty() || win.rc.Width() < m_nRightBlank) return;
  const gdi::Pen previous = dc.GetPen();
  // The first record's line style is the style of every stick.
  const char* styleWord = records.front().lineStyle == 1 ? "虚线" : "实线";
  const auto widthOf = [](const DrawingRecord& r) { return r.width > 0 ? r.width : 1; };
  int penWidth = widthOf(records.front());
  auto penColour = static_cast<gdi::COLORREF>(records.front().colour);
  SelectCachedPen(dc, styleWord, penWidth, penColour);
  const int every = std::max(1, ChartTrunc(100 / m_dBarSpace));
  WalkRecords(*this, bars, records, [&](int i, const DrawingRecord& r) {
    if (!PricesOk(r, 2)) return;
    const int x = ChartTrunc(ChartTrunc(SlotEdge(win.rc, i)) - 0.5 * m_dBarSpace);
    const int y1 = WindowY(win, r.price1);
    const int y2 = WindowY(win, r.price2);
    if ((x == 0 && y1 == 0) || r.colour == kNoColour || r.colour == kHideColour) return;
    const auto colour = static_cast<gdi::COLORREF>(r.colour);
    if (colour != penColour || widthOf(r) != penWidth) {
      penColour = colour;
      penWidth = widthOf(r);
      SelectCachedPen(dc, styleWord, penWidth, penColour);
    }
    dc.MoveTo(x, y1);
    dc.LineTo(x, y2);
    if (selected && i % every == 0 && y2 >= 1 && y2 <= 1999) {
      dc.FillSolidRect(x - 2, y2 - 2, 5, 5, Graph_Style().m_selectPointDot);
    }
  });
  dc.SelectPen(previous);
}

void CStockGraph::DrawTextImageRecords(gdi::Canvas& dc, const ChartPaintWindow& win,
                                       const std::vector<TickValue>& bars,
                                       const std::vector<DrawingRecord>& records) {
  if (bars.empty() || records.empty() || win.rc.Width() < m_nRightBlank) return;
  WalkRecords(*this, bars, records, [&](int i, const DrawingRecord& r) {
    if (!PricesOk(r, 1)) return;
    const int x = ChartTrunc(SlotEdge(win.rc, i) - 0.5 * m_dBarSpace);
    const int y = WindowY(win, r.price1);
    if (r.text.find(".bmp") != std::string::npos) {
      // A chart icon by its name; other bitmap names draw nothing.
      if (!rules().iconTexts) return;
      if (const int id = m_bitmaps.SignalImageId(r.text)) DrawGraphBmp(dc, id, 0, x, y);
    } else if (r.text.find(".png") != std::string::npos) {
      DrawImageFile(dc, r.text, x, y);
    } else {
      // Formulas may send GBK; UTF-8 passes unchanged.
      const std::string text = Str_GbkToUtf8(r.text);
      dc.SetTextColor(static_cast<gdi::COLORREF>(r.colour));
      dc.TextOut(x - dc.GetTextExtent(text).cx / 2, y, text);
    }
  });
}

gdi::POINT CStockGraph::IconPointAtTime(double time, double price, const std::vector<TickValue>* bars) const {
  if (bars == nullptr || bars->empty()) return {};
  gdi::POINT p = BarToPoint(price, FindBarAtTime(*bars, time));
  p.x -= ChartTrunc(0.5 * m_dBarSpace + 4);
  return p;
}

gdi::POINT CStockGraph::IconPointAtBar(const std::vector<TickValue>* bars, const IconType& icon) const {
  if (bars == nullptr || bars->empty()) return {};
  const int index = TimeToBarIndex(icon.m_time);
  if (index < 0 || index >= Count(bars->size())) return {};
  // The icon record keeps its above flag in m_bFlag.
  const TickValue& bar = (*bars)[index];
  gdi::POINT p = BarToPoint(icon.m_bFlag ? bar.high : bar.low, index);
  p.x -= ChartTrunc(0.5 * m_dBarSpace + 4);
  p.y += icon.m_bFlag ? -16 : 16;
  return p;
}
