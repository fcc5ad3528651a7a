// The quote side panel at the right edge of a chart: the contract's title,
// best ask and bid, a seven-row quote grid, the big orders found in the
// incoming ticks and the running tick list with each tick's trade nature.
// The figures come from the tick list the chart's quote push keeps; the
// panel reads it (and the big orders) under the tick lock.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "platform/format.h"

namespace {

constexpr int kTitleFont = 180;      // tenths of a point
constexpr int kSmallTitleFont = 160;
constexpr int kQuoteFont = 160;
constexpr int kPanelFont = 110;
constexpr int kBottomStrip = 30;     // pixels left empty under the panel (the replay program's tabs)
constexpr int kBigOrderRows = 9;     // header and eight records
constexpr int kGridRows = 7;
// Tolerance for comparing a trade price with the bid or ask, so that the last bits of a double do
// not move a trade to the other side.
constexpr double kPriceEpsilon = 0.0000001;
constexpr int kTitleShortBytes = 14;  // a shorter name gets the bigger title font

// The width a text has in the two-byte code page the names were measured in:
// a byte per ASCII character, two per other character.
std::size_t CodePageBytes(const std::string& text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast a platform with signed char would see bytes above 0x7F as negative, and
    // they would pass the ASCII test below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++bytes;
    } else if ((c & 0xC0) != 0x80) {
      // Continuation bytes (10xxxxxx) match neither branch and add nothing, so a three-byte
      // character followed by "24" counts 2 + 1 + 1 = 4.
      bytes += 2;  // the lead byte of a character
    }
  }
  return bytes;
}

}  // namespace

// Takes seconds since the epoch in UTC and shows them at UTC+8 (28800 seconds), whatever the
// machine's time zone. The shift is whole hours, so only the hour needs it: 3661 gives 09:01:01.
std::string QuoteTimeText(double time) {
  const auto t = static_cast<std::int64_t>(time);
  const std::int64_t local = static_cast<std::int64_t>(time + 28800);
  // The % operator keeps the sign of its left operand, so -1 % 60 is -1; adding b and reducing
  // again gives 59.
  const auto mod = [](std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; };
  return plat::Format("%02d:%02d:%02d", static_cast<int>(mod(local, 86400) / 3600),
                      static_cast<int>(mod(t, 3600) / 60), static_cast<int>(mod(t, 60)));
}

// Classifies a tick by v, the volume traded since the previous tick (negative when the seller
// started it), and d, the change in open interest. Volume 10 with interest +4 above the bid gives
// "多开", at the bid "空开"; with interest +10 it is "双开" on either side. Volume 10 with interest -4
// above the bid gives "空平".
std::string TradeNature(const QuoteRecord& prev, const QuoteRecord& newest) {
  auto v = static_cast<long long>(newest.volume - prev.volume);
  const auto d = static_cast<long long>(newest.interest - prev.interest);
  // At or below the bid the seller started the trade.
  if (!(newest.close > newest.bidPrice[0] + kPriceEpsilon)) v = -v;
  // Unchanged interest means positions only changed hands. A tick without volume has v = 0 and
  // falls on the "空换" side.
  if (d == 0) return v < 1 ? "空换" : "多换";
  if (d < 0) {
    if (std::llabs(v) == std::llabs(d)) return "双平";
    // Here d is negative, so a negative product means the buyer started the trade. Zero volume
    // gives 0 and ends as "多平".
    return v * d < 0 ? "空平" : "多平";
  }
  if (std::llabs(v) == d) return "双开";
  // With d positive, the product is below 1 exactly when v is zero or negative.
  return v * d < 1 ? "空开" : "多开";
}

// A price equal to the settlement counts as up, so an unchanged price is drawn in the m_up colour.
bool PriceUp(double price, double settlement) { return !(price < settlement); }

// Tests against the ask, while TradeNature tests against the bid. A trade at 101 between bid 100
// and ask 102 is not bought here, yet TradeNature keeps its volume positive.
bool BoughtAtAsk(const QuoteRecord& tick) { return !(tick.close < tick.askPrice[0] - kPriceEpsilon); }

// Returns the x of the five columns' left edges plus the right edge of the last. The widths are
// measured once from sample texts and kept, so another font or DPI shows here only after
// m_panelColumnWidths has been emptied.
std::vector<int> CStockGraph::PanelColumnEdges(gdi::Canvas& dc, int x0) {
  if (m_panelColumnWidths.empty()) {
    const gdi::Font font = gdi::Font::Point(kPanelFont, Graph_Style().fontName, m_nDpi);
    const auto w = [&](const char* text) { return dc.MeasureText(font, text).cx; };
    m_panelColumnWidths = {w("00:00:00"), w("000.000") + 8, w("666") + 16, w("-666") + 8, w("多开") + 8};
  }
  std::vector<int> edges{x0};
  for (const int width : m_panelColumnWidths) edges.push_back(edges.back() + width);
  return edges;
}

// Draws the blocks from top to bottom and stops at the first one that does not fit whole, after
// drawing as many of its rows as there is room for in the grid and the big orders. Planned exits
// inside the try go through finish().
void CStockGraph::DrawQuotePanel(gdi::Canvas& dc, const gdi::RECT& client) {
  const ChartStyle& style = Graph_Style();
  const int x0 = client.right - m_nPanelWidth;
  const int pw = m_nPanelWidth;
  // B is the y where the panel ends and A the height above it: a client from 0 to 600 gives 570
  // for both.
  const int B = client.bottom - kBottomStrip;
  const int A = B - client.top;

  // What the panel shows, copied under the tick lock so the quote push never
  // changes it halfway through a paint.
  std::vector<QuoteRecord> ticks;
  std::vector<BigOrderRecord> bigOrders;
  {
    // The lock's block ends before any drawing starts, so the quote push waits for the copies but
    // not for the paint.
    std::lock_guard lock(m_tickLock);
    if (m_strBigOrderCode != m_instr.contractCode) {
      // Another contract: its big orders start afresh.
      m_strBigOrderCode = m_instr.contractCode;
      m_arryBigOrder.clear();
    }
    // The limit keeps the newest ticks, and also keeps end() - n inside the list when it holds
    // fewer; an empty list gives an empty copy.
    const std::size_t n = std::min<std::size_t>(m_arryTick.size(), kMaxTicks);
    ticks.assign(m_arryTick.end() - static_cast<std::ptrdiff_t>(n), m_arryTick.end());
    const std::size_t k = std::min<std::size_t>(m_arryBigOrder.size(), kBigOrderRows);
    bigOrders.assign(m_arryBigOrder.end() - static_cast<std::ptrdiff_t>(k), m_arryBigOrder.end());
  }
  const int N = static_cast<int>(ticks.size());
  // Volumes, interest changes and trade natures are differences between neighbouring ticks, so one
  // tick is not enough: frames and labels are drawn without figures. The two pointers below are
  // null then, and they point into `ticks`, which must not change afterwards.
  const bool values = N >= 2;
  const QuoteRecord* newest = values ? &ticks.back() : nullptr;
  const QuoteRecord* previous = values ? &ticks[N - 2] : nullptr;

  const gdi::Pen oldPen = dc.SelectPen(gdi::Pen::Solid(style.m_gridRect, 1));
  const gdi::Font oldFont = dc.GetFont();
  dc.SetBkColor(style.m_bk);
  const gdi::Font small = gdi::Font::Point(kPanelFont, style.fontName, m_nDpi);
  // Zero means not measured yet; later paints reuse the three heights.
  if (m_nPanelTitleHeight == 0) {
    m_nPanelTitleHeight = dc.MeasureText(gdi::Font::Point(kTitleFont, style.fontName, m_nDpi), "合约").cy + 8;
    m_nPanelQuoteHeight = dc.MeasureText(gdi::Font::Point(kQuoteFont, style.fontName, m_nDpi), "价格").cy + 8;
    m_nPanelRowHeight = dc.MeasureText(small, "数据").cy + 8;
  }
  const int Ht = m_nPanelTitleHeight;
  const int Hq = m_nPanelQuoteHeight;
  const int Hr = m_nPanelRowHeight;
  const auto frame = [&](int y, int height) { dc.Draw3dRect(x0, y, pw, height, style.m_gridRect, style.m_gridRect); };
  const auto text = [&](int x, int y, const std::string& s, gdi::COLORREF colour) {
    dc.SetTextColor(colour);
    dc.TextOut(x, y, s);
  };
  // Right-aligned so that it ends at `right`.
  const auto rightText = [&](int right, int y, const std::string& s, gdi::COLORREF colour) {
    text(right - dc.GetTextExtent(s).cx, y, s, colour);
  };
  const double S = values ? newest->preSettlement : 0;
  const auto upDown = [&](double price) { return PriceUp(price, S) ? style.m_up : style.m_dowm; };

  // The tabs come first because DrawPanelTabs leaves its own font selected, which the restore
  // below undoes. The catch block restores pen and font itself instead of calling this, since a
  // failure while drawing the tabs also ends there.
  const auto finish = [&] {
    if (rules().panelTabs) DrawPanelTabs(dc, x0, B);
    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
  };

  try {
    // Title.
    if (Ht > A) return finish();
    std::string name = m_instr.contractName;
    // Without a space find() returns npos, and substr then keeps the whole name.
    if (rules().panelTabs) name = name.substr(0, name.find(' '));
    // The full name decides the size, even when only its part before the space is drawn.
    const int titleFont = CodePageBytes(m_instr.contractName) < kTitleShortBytes ? kTitleFont : kSmallTitleFont;
    dc.SelectFont(gdi::Font::Point(titleFont, style.fontName, m_nDpi));
    text(x0 + 2, 5, name + "  " + m_instr.contractCode, style.m_text1);

    // Ask and bid.
    const gdi::Font quoteFont = gdi::Font::Point(kQuoteFont, style.fontName, m_nDpi);
    for (int row = 0; row < 2; ++row) {
      const int y = Ht + row * Hq;
      if (y + Hq > A) return finish();
      // One pixel more than the row height makes neighbouring frames share a border line.
      frame(y, Hq + 1);
      const char* label = row == 0 ? "卖出" : "买入";
      dc.SelectFont(small);
      text(x0 + 2, y + 8, label, style.m_text2);
      if (!values) continue;
      dc.SelectFont(quoteFont);
      const double price = row == 0 ? newest->askPrice[0] : newest->bidPrice[0];
      const double volume = row == 0 ? newest->askVolume[0] : newest->bidVolume[0];
      // The label is measured in the larger quote font selected by now, though it was drawn in the
      // small one, which leaves extra room before the price.
      text(x0 + dc.GetTextExtent(label).cx + 10, y + 3, PriceText(price), upDown(price));
      text(x0 + pw * 3 / 5, y + 3, ChartValueText(volume, 0), style.m_text1);
    }

    // Quote grid.
    dc.SelectFont(small);
    const int g = Ht + 2 * Hq;
    if (rules().panelTabs && m_nPanelMode == 1) {
      // Volume by price: no statistics are attached to the chart, only its frame.
      if (B > g) frame(g, B - g);
      return finish();
    }
    int gridRows = kGridRows;
    const bool gridFits = g + kGridRows * Hr <= A;
    // Only whole rows are drawn: with B = 200, g = 100 and Hr = 18 that is 5 of the 7.
    if (!gridFits) gridRows = (B - g) / Hr;
    if (gridRows >= 1) {
      frame(g, gridRows * Hr + 1);
      dc.MoveTo(x0 + pw / 2, g);
      dc.LineTo(x0 + pw / 2, g + gridRows * Hr);
    }
    static const char* const kLeft[kGridRows] = {"最新", "涨跌", "涨幅", "总手", "现手", "持仓", "日增"};
    static const char* const kRight[kGridRows] = {"昨收", "昨结", "开盘", "最高", "最低", "涨停", "跌停"};
    for (int k = 0; k < gridRows; ++k) {
      const int y = g + k * Hr + 5;
      text(x0 + 2, y, kLeft[k], style.m_text2);
      text(x0 + pw / 2 + 2, y, kRight[k], style.m_text2);
      if (!values) continue;
      const double last = newest->close;
      const gdi::COLORREF D = upDown(last);
      const bool noS = quotefeed::IsNoPrice(S);
      std::string left;
      gdi::COLORREF leftColour = style.m_text1;
      std::string right;
      // The first two rows leave this default, so the previous close and settlement take the last
      // price's colour.
      gdi::COLORREF rightColour = D;
      switch (k) {
        case 0:
          left = PriceText(last), leftColour = D;
          right = quotefeed::IsNoPrice(newest->preClose) ? "--" : PriceText(newest->preClose);
          break;
        case 1:
          left = noS ? "--" : PriceText(last - S), leftColour = D;
          right = noS ? "--" : PriceText(S);
          break;
        case 2:
          // The sign is dropped and only the colour tells the direction: 99 against a settlement
          // of 100 shows 1 percent in m_dowm.
          left = noS ? "--" : ChartValueText(std::fabs((last - S) * 100 / S), 2, "%"), leftColour = D;
          right = noS ? "--" : PriceText(newest->dayOpen), rightColour = upDown(newest->dayOpen);
          break;
        case 3:
          left = ChartValueText(newest->volume, 0);
          right = noS ? "--" : PriceText(newest->high), rightColour = upDown(newest->high);
          break;
        case 4:
          // The tick's volume is a running total, so the last trade is a difference: 1200 then
          // 1215 gives 15.
          left = ChartValueText(newest->volume - previous->volume, 0);
          right = noS ? "--" : PriceText(newest->low), rightColour = upDown(newest->low);
          break;
        case 5:
          left = ChartValueText(newest->interest, 0);
          right = noS || quotefeed::IsNoPrice(newest->upperLimit) ? "--" : PriceText(newest->upperLimit), rightColour = style.m_up;
          break;
        default:
          left = noS ? "--" : ChartValueText(newest->interest - newest->preInterest, 0);
          right = noS || quotefeed::IsNoPrice(newest->lowerLimit) ? "--" : PriceText(newest->lowerLimit), rightColour = style.m_dowm;
          break;
      }
      rightText(x0 + pw / 2 - 4, y, left, leftColour);
      rightText(x0 + pw - 4, y, right, rightColour);
    }
    if (!gridFits || (rules().panelTabs && m_nPanelMode == 2)) return finish();

    // Big orders.
    const std::vector<int> e = PanelColumnEdges(dc, x0);
    // Headers and records both go through this, which keeps them aligned: the time starts at its
    // column's left edge, the others end 2 pixels before their right edge.
    const auto row = [&](int y, const std::string& time, const std::string& price, gdi::COLORREF priceColour,
                         const std::string& volume, gdi::COLORREF volumeColour, const std::string& interest,
                         const std::string& nature, gdi::COLORREF other) {
      text(e[0] + 2, y, time, style.m_text3);
      rightText(e[2] - 2, y, price, priceColour);
      rightText(e[3] - 2, y, volume, volumeColour);
      rightText(e[4] - 2, y, interest, other);
      rightText(e[5] - 2, y, nature, other);
    };
    const auto header = [&](int y, const char* third) {
      row(y, "时间", "价位", style.m_text3, third, style.m_text3, "增仓", "开平", style.m_text3);
    };
    const int b = g + kGridRows * Hr;
    const bool bigFits = b + kBigOrderRows * Hr <= A;
    const int bigRows = bigFits ? kBigOrderRows : (B - b) / Hr;
    if (bigRows >= 1) {
      frame(b, bigRows * Hr);
      header(b + 5, "大单");
      if (values) {
        const int shown = std::min<int>(bigRows - 1, static_cast<int>(bigOrders.size()));
        for (int r = 1; r <= shown; ++r) {
          // One row is the header's. With 9 records copied and 8 shown, r runs over indices 1 to
          // 8, so the newest stands at the bottom.
          const BigOrderRecord& o = bigOrders[bigOrders.size() - shown + r - 1];
          row(b + r * Hr + 5, QuoteTimeText(o.dTime), PriceText(o.dPrice), o.bPriceUp ? style.m_up : style.m_dowm,
              plat::Format("%d", o.nVolume), o.bVolumeUp ? style.m_up : style.m_dowm,
              plat::Format("%d", o.nInterestChange), o.strNature, style.m_text1);
        }
      }
    }
    if (!bigFits) return finish();

    // Tick list.
    const int t = b + kBigOrderRows * Hr;
    // Starts one pixel higher to share the big orders' bottom border; the test avoids a frame
    // without height.
    if (B + 1 > t - 1) frame(t - 1, B + 1 - (t - 1));
    const int R = (B - t) / Hr;
    if (R < 1) return finish();
    header(t + 5, "现手");
    if (values) {
      // R rows hold the header and R - 1 ticks: N = 100 and R = 11 start at 90 and end with the
      // newest, 99. The lower limit of 2 keeps ticks[i - 1] valid and leaves the list empty when N
      // is 2.
      const int first = std::max(2, N + 1 - R);
      for (int i = first; i < N; ++i) {
        const QuoteRecord& q = ticks[i];
        const QuoteRecord& p = ticks[i - 1];
        row(t + (i - first + 1) * Hr + 5, QuoteTimeText(q.tradeTime), PriceText(q.close), upDown(q.close),
            ChartValueText(q.volume - p.volume, 0), BoughtAtAsk(q) ? style.m_up : style.m_dowm,
            ChartValueText(q.interest - p.interest, 0), TradeNature(p, q), style.m_text1);
      }
    }
    finish();
  } catch (const std::exception&) {
    // A drawing failure ends the panel for this paint; the chart goes on.
    dc.SelectPen(oldPen);
    dc.SelectFont(oldFont);
  }
}

// Draws the four tabs below y = B and records their rectangles in m_rcPanelTabs. Font, text colour
// and background mode stay changed on return; the caller puts the font back.
void CStockGraph::DrawPanelTabs(gdi::Canvas& dc, int x0, int B) {
  const ChartStyle& style = Graph_Style();
  static const char* const kTabs[4] = {"明细", "分价", "分笔", "统计"};
  const gdi::Font small = gdi::Font::Point(kPanelFont, style.fontName, m_nDpi);
  dc.SelectFont(small);
  dc.SetBkMode(gdi::TRANSPARENT);
  if (m_nPanelTabWidth == 0) {
    const gdi::SIZE size = dc.MeasureText(small, "明细");
    m_nPanelTabWidth = size.cx + 20;
    m_nPanelTabHeight = size.cy + 6;
  }
  const int W = m_nPanelTabWidth;
  const int H = m_nPanelTabHeight;
  const gdi::Brush oldBrush = dc.SelectBrush(gdi::Brush::Solid(style.m_bk));
  dc.SetTextColor(style.m_text3);
  const auto tab = [&](int k) {
    const int x = x0 + 5 + k * W;
    // The wide edge is on top and reaches 5 pixels past the tab's slot on both sides, so
    // neighbours overlap by 10 pixels and the drawing order decides which one is in front.
    dc.Polygon({{x - 5, B}, {x + 5, B + H}, {x + W - 5, B + H}, {x + W + 5, B}});
    dc.TextOut(x0 + 15 + k * W, B + 2, kTabs[k]);
    // Unlike the outlines, these rectangles adjoin without overlapping, so a point belongs to one
    // tab at most.
    m_rcPanelTabs[k] = gdi::RECT{x, B, x + W, B + 18};
  };
  for (int k = 0; k < 4; ++k) tab(k);
  // Keeps an out-of-range mode from indexing past the four tabs.
  const int mode = std::clamp(m_nPanelMode, 0, 3);
  tab(mode);  // the current tab over its neighbours, its top edge open
  // Paints over the top line between its two corners: with W = 60 the first tab's edge runs from
  // x0 to x0 + 70, and x0 + 1 to x0 + 69 is erased.
  dc.FillSolidRect(x0 + 1 + mode * W, B, W + 9, 1, style.m_bk);
  dc.SelectBrush(oldBrush);
}
