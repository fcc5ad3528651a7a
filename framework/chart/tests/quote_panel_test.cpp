// The quote side panel and the tick list behind it, read from a recording
// canvas. The canvas measures a character below U+0100 half the font's pixel
// height wide and any other the full height: at 11 points (15 pixels) a digit
// is 7 pixels and a Chinese character 15; at 16 points (21 pixels) 21. The
// panel's rows: title 24 + 8 = 32, ask and bid 21 + 8 = 29, grid and lists
// 15 + 8 = 23 pixels; grid at 90, big orders at 251, tick list at 458.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"
#include "foundation/timeutil.h"

using namespace charttest;
using Canvas = charttest::PaintCanvas;

namespace {

constexpr int kX0 = 500;  // panel 300 wide at the right of an 800-pixel chart
constexpr int kGrid = 90;
constexpr int kBig = 251;
constexpr int kTicks = 458;
constexpr int kRow = 23;

// Width of an ASCII text in the 11-point panel font.
int W(const std::string& s) { return static_cast<int>(s.size()) * 7; }

double At(int hour, int minute, int second) {
  return static_cast<double>(Time_MakeLocal(2025, 3, 5, hour, minute, second));
}

QuoteRecord Tick(double time, double last, double volume, double interest = 2000, double bid = 3520,
                 double ask = 3522, const char* code = "rb2505") {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code);
  q.tradeTime = time;
  q.close = last;
  q.volume = volume;
  q.interest = interest;
  q.bidPrice[0] = bid;
  q.bidVolume[0] = 5;
  q.askPrice[0] = ask;
  q.askVolume[0] = 7;
  q.preClose = 3500;
  q.preSettlement = 3510;
  q.dayOpen = 3508;
  q.high = 3530;
  q.low = 3490;
  q.upperLimit = 3861;
  q.lowerLimit = 3159;
  q.preInterest = 1950;
  return q;
}

struct PanelScene {
  explicit PanelScene(ChartVariant variant = ChartVariant::Terminal) : g(Setup(variant)) {
    UseTestColours();
    g.m_nPanelWidth = 300;
    g.m_instr.contractCode = "rb2505";
    g.m_instr.contractName = "螺纹钢";
    g.m_instr.nDot = 0;
  }
  static ChartSetup Setup(ChartVariant variant) {
    ChartSetup s;
    s.variant = variant;
    return s;
  }
  // A panel band whose lowest 30 pixels stay empty.
  void Paint(Canvas& dc, int bottom = 700, int right = 800) { g.DrawQuotePanel(dc, gdi::RECT{0, 0, right, bottom}); }
  StyleGuard style;
  CStockGraph g;
};

const std::vector<std::string> kGridLabels = {"最新", "昨收", "涨跌", "昨结", "涨幅", "开盘", "总手",
                                              "最高", "现手", "最低", "持仓", "涨停", "日增", "跌停"};

std::vector<std::string> Labels(int gridRows, bool bigOrders, bool tickList) {
  std::vector<std::string> t = {"螺纹钢  rb2505", "卖出", "买入"};
  t.insert(t.end(), kGridLabels.begin(), kGridLabels.begin() + 2 * gridRows);
  if (bigOrders) t.insert(t.end(), {"时间", "价位", "大单", "增仓", "开平"});
  if (tickList) t.insert(t.end(), {"时间", "价位", "现手", "增仓", "开平"});
  return t;
}

// The texts drawn at or below y (rows of a list) at the time column's x.
std::vector<std::string> TimesBelow(const gdi::RecordingCanvas& dc, int y) {
  std::vector<std::string> out;
  for (const DrawnText& t : TextsOf(dc)) {
    if (t.y >= y && t.x == kX0 + 2) out.push_back(t.text);
  }
  return out;
}

}  // namespace

// --- trade nature and times ---

TEST(QuotePanel, TradeNatureOfATick) {
  struct Case {
    double last;  // bid 3520, ask 3522
    double volume, interest;  // changes against the previous tick
    const char* nature;
  };
  const Case cases[] = {
      {3520, 3, 1, "空开"},  {3522, 3, 1, "多开"},  {3522, 3, 3, "双开"},  {3520, 3, 3, "双开"},
      {3520, 3, -3, "双平"}, {3522, 3, -1, "空平"}, {3520, 3, -1, "多平"}, {3522, 3, 0, "多换"},
      {3520, 3, 0, "空换"},  {3520, 0, 0, "空换"},  {3522, 0, 0, "空换"},
      // Open interest up without volume: v·d = 0 is below 1.
      {3522, 0, 2, "空开"},
      // Just above the bid is the buyer's trade.
      {3520.000001, 3, 1, "多开"},
  };
  for (const Case& c : cases) {
    const QuoteRecord prev = Tick(At(9, 30, 0), 3521, 100, 2000);
    const QuoteRecord now = Tick(At(9, 30, 1), c.last, 100 + c.volume, 2000 + c.interest);
    EXPECT_EQ(TradeNature(prev, now), c.nature) << c.last << " " << c.volume << " " << c.interest;
  }
}

TEST(QuotePanel, TimesInChinaStandardTime) {
  EXPECT_EQ(QuoteTimeText(At(9, 5, 7)), "09:05:07");
  EXPECT_EQ(QuoteTimeText(At(23, 59, 59) + 0.9), "23:59:59");
  EXPECT_EQ(QuoteTimeText(At(0, 0, 0)), "00:00:00");
}

// --- the panel ---

TEST(QuotePanel, FewerThanTwoTicksShowLabelsFramesAndHeadersWithoutValues) {
  for (const int ticks : {0, 1}) {
    PanelScene s;
    for (int i = 0; i < ticks; ++i) s.g.PushTick(Tick(At(9, 30, i), 3521, 1000 + 100 * i));
    Canvas dc;
    s.Paint(dc);
    EXPECT_EQ(dc.Texts(), Labels(7, true, true)) << ticks;
    EXPECT_FALSE(dc.Of(gdi::Op::FillRect).empty());  // the frames
    EXPECT_TRUE(s.g.m_arryBigOrder.empty());
  }
}

TEST(QuotePanel, TitleAskBidAndTheQuoteGrid) {
  struct Value {
    std::string text;
    gdi::COLORREF colour;
  };
  struct Case {
    double settlement, preClose;
    std::vector<Value> left, right;  // rows 0..6
    bool noLimits = false;           // the exchange sent no price limits
  };
  const Case cases[] = {
      {3510, 3500,
       {{"3521", kUp}, {"11", kUp}, {"0.31%", kUp}, {"1200", kText1}, {"50", kText1}, {"2000", kText1},
        {"50", kText1}},
       {{"3500", kUp}, {"3510", kUp}, {"3508", kDown}, {"3530", kUp}, {"3490", kDown}, {"3861", kUp},
        {"3159", kDown}}},
      // Without a previous settlement or close: dashes.
      {0, 0,
       {{"3521", kUp}, {"--", kUp}, {"--", kUp}, {"1200", kText1}, {"50", kText1}, {"2000", kText1}, {"--", kText1}},
       {{"--", kUp}, {"--", kUp}, {"--", kUp}, {"--", kUp}, {"--", kUp}, {"--", kUp}, {"--", kDown}}},
      // Below the settlement the prices turn to the falling colour.
      {3530, 3500,
       {{"3521", kDown}, {"-9", kDown}, {"0.25%", kDown}, {"1200", kText1}, {"50", kText1}, {"2000", kText1},
        {"50", kText1}},
       {{"3500", kDown}, {"3530", kDown}, {"3508", kDown}, {"3530", kUp}, {"3490", kDown}, {"3861", kUp},
        {"3159", kDown}}},
      // A settlement but no price limits: the limits are dashes, not 0.
      {3510, 3500,
       {{"3521", kUp}, {"11", kUp}, {"0.31%", kUp}, {"1200", kText1}, {"50", kText1}, {"2000", kText1},
        {"50", kText1}},
       {{"3500", kUp}, {"3510", kUp}, {"3508", kDown}, {"3530", kUp}, {"3490", kDown}, {"--", kUp}, {"--", kDown}},
       true},
  };
  for (const Case& c : cases) {
    PanelScene s;
    QuoteRecord prev = Tick(At(9, 30, 0), 3520, 1150, 1990);
    QuoteRecord now = Tick(At(9, 30, 1), 3521, 1200, 2000);
    for (QuoteRecord* q : {&prev, &now}) {
      q->preSettlement = c.settlement;
      q->preClose = c.preClose;
      if (c.noLimits) q->upperLimit = q->lowerLimit = 0;
    }
    s.g.PushTick(prev);
    s.g.PushTick(now);
    Canvas dc;
    s.Paint(dc);
    std::vector<DrawnText> want;
    for (int k = 0; k < 7; ++k) {
      const int y = kGrid + k * kRow + 5;
      want.push_back({c.left[k].text, kX0 + 150 - 4 - W(c.left[k].text), y, c.left[k].colour});
      want.push_back({c.right[k].text, kX0 + 300 - 4 - W(c.right[k].text), y, c.right[k].colour});
    }
    std::vector<DrawnText> got;
    for (const DrawnText& t : TextsOf(dc)) {
      const bool label = std::find(kGridLabels.begin(), kGridLabels.end(), t.text) != kGridLabels.end();
      if (t.y >= kGrid && t.y < kBig && !label) got.push_back(t);
    }
    EXPECT_EQ(got, want) << c.settlement;

    // Title; ask and bid (16 points: the label 42 pixels wide) with their volumes.
    const gdi::COLORREF quoteColour = c.settlement > 3522 ? kDown : kUp;
    const std::vector<DrawnText> all = TextsOf(dc);
    const std::vector<DrawnText> head(all.begin(), all.begin() + 7);
    EXPECT_EQ(head, (std::vector<DrawnText>{{"螺纹钢  rb2505", kX0 + 2, 5, kText1},
                                            {"卖出", kX0 + 2, 40, kText2},
                                            {"3522", kX0 + 52, 35, quoteColour},
                                            {"7", kX0 + 180, 35, kText1},
                                            {"买入", kX0 + 2, 69, kText2},
                                            {"3520", kX0 + 52, 64, quoteColour},
                                            {"5", kX0 + 180, 64, kText1}}));
  }
}

TEST(QuotePanel, ALongNameGetsTheSmallerTitleFont) {
  // Measured as the two-byte code page counts: a Chinese character is two bytes.
  struct Case {
    std::string name;
    int height;  // 18 points: 24 pixels; 16 points: 21
  };
  const Case cases[] = {{"螺纹钢主力合", 24}, {"螺纹钢主力合约", 21}, {"rb2505 abcdef", 24}, {"rb2505 abcdefg", 21}};
  for (const Case& c : cases) {
    PanelScene s;
    s.g.m_instr.contractName = c.name;
    Canvas dc;
    s.Paint(dc);
    const auto texts = dc.Of(gdi::Op::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].font.height, c.height) << c.name;
  }
}

TEST(QuotePanel, BigOrdersAreFoundInEveryPushedTick) {
  PanelScene s;
  const double t0 = At(9, 30, 0);
  s.g.PushTick(Tick(t0, 3521, 1000, 2000));
  s.g.PushTick(Tick(t0 + 1, 3522, 1050, 2010));         // 50 lots: a big order
  s.g.PushTick(Tick(t0 + 1.005, 3522, 1200, 2010));     // at the last big order's time: not again
  s.g.PushTick(Tick(t0 + 2, 3520, 1249, 2005));         // 49 lots: none
  s.g.PushTick(Tick(t0 + 3, 3505, 1299, 1955));         // 50 lots again
  s.g.PushTick(Tick(t0 + 4, 3506, 1299, 1955));         // the same trade quoted again: not a new one
  ASSERT_EQ(s.g.m_arryBigOrder.size(), 2u);
  const BigOrderRecord& a = s.g.m_arryBigOrder[0];
  EXPECT_EQ(a.dTime, t0 + 1);
  EXPECT_EQ(a.dPrice, 3522);
  EXPECT_EQ(a.nVolume, 50);
  EXPECT_EQ(a.nInterestChange, 10);
  EXPECT_EQ(a.strNature, "多开");
  EXPECT_TRUE(a.bPriceUp);
  EXPECT_TRUE(a.bVolumeUp);
  const BigOrderRecord& b = s.g.m_arryBigOrder[1];
  EXPECT_EQ(b.nVolume, 50);
  EXPECT_EQ(b.nInterestChange, -50);
  EXPECT_EQ(b.strNature, "双平");
  EXPECT_FALSE(b.bPriceUp);   // 3505 below the settlement 3510
  EXPECT_FALSE(b.bVolumeUp);  // below the ask

  // Listed oldest first under the header.
  Canvas dc;
  s.Paint(dc);
  const auto texts = TextsOf(dc);
  std::vector<DrawnText> rows;
  for (const DrawnText& t : texts) {
    if (t.y > kBig + 5 && t.y < kTicks) rows.push_back(t);
  }
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (DrawnText{"09:30:01", kX0 + 2, kBig + kRow + 5, kText3}));
  // Price, volume, interest and nature end 2 pixels left of the column edges
  // (00:00:00 56 wide; then 49 + 8, 21 + 16, 28 + 8, 30 + 8).
  EXPECT_EQ(rows[1], (DrawnText{"3522", kX0 + 113 - 2 - W("3522"), kBig + kRow + 5, kUp}));
  EXPECT_EQ(rows[2], (DrawnText{"50", kX0 + 150 - 2 - W("50"), kBig + kRow + 5, kUp}));
  EXPECT_EQ(rows[3], (DrawnText{"10", kX0 + 186 - 2 - W("10"), kBig + kRow + 5, kText1}));
  EXPECT_EQ(rows[4], (DrawnText{"多开", kX0 + 224 - 2 - 30, kBig + kRow + 5, kText1}));
  EXPECT_EQ(rows[6].colour, kDown);
  EXPECT_EQ(rows[7], (DrawnText{"50", kX0 + 150 - 2 - W("50"), kBig + 2 * kRow + 5, kDown}));
  EXPECT_EQ(rows[8].text, "-50");

  // Another contract on the chart: its list starts empty.
  s.g.m_instr.contractCode = "rb2510";
  Canvas other;
  s.Paint(other);
  EXPECT_TRUE(s.g.m_arryBigOrder.empty());
}

TEST(QuotePanel, TheBigOrderListKeepsItsNewestThousand) {
  PanelScene s;
  const double t0 = At(9, 0, 0);
  for (int i = 0; i <= 1002; ++i) s.g.PushTick(Tick(t0 + i, 3521, 1000 + 50.0 * i));
  ASSERT_EQ(s.g.m_arryBigOrder.size(), 1000u);
  EXPECT_EQ(s.g.m_arryBigOrder.front().dTime, t0 + 3);
  EXPECT_EQ(s.g.m_arryBigOrder.back().dTime, t0 + 1002);
}

TEST(QuotePanel, TheTickListShowsTheNewestTicksThatFit) {
  struct Case {
    int ticks;
    std::vector<std::string> times;
  };
  // Six rows (the header and five ticks): B = 458 + 6 x 23.
  const Case cases[] = {{10, {"09:30:05", "09:30:06", "09:30:07", "09:30:08", "09:30:09"}},
                        {4, {"09:30:02", "09:30:03"}}};
  for (const Case& c : cases) {
    PanelScene s;
    for (int i = 0; i < c.ticks; ++i) s.g.PushTick(Tick(At(9, 30, i), 3521, 1000 + i));
    Canvas dc;
    s.Paint(dc, kTicks + 6 * kRow + 30);
    EXPECT_EQ(TimesBelow(dc, kTicks + kRow), c.times) << c.ticks;
  }
  // A row of the list: price, lots against the tick before, interest change, nature.
  PanelScene s;
  s.g.PushTick(Tick(At(9, 30, 0), 3521, 1000, 2000));
  s.g.PushTick(Tick(At(9, 30, 1), 3520, 1000, 2000));
  s.g.PushTick(Tick(At(9, 30, 2), 3520, 1003, 2001));
  Canvas dc;
  s.Paint(dc);
  std::vector<DrawnText> row;
  for (const DrawnText& t : TextsOf(dc)) {
    if (t.y == kTicks + kRow + 5) row.push_back(t);
  }
  EXPECT_EQ(row, (std::vector<DrawnText>{{"09:30:02", kX0 + 2, kTicks + kRow + 5, kText3},
                                         {"3520", kX0 + 111 - W("3520"), kTicks + kRow + 5, kUp},
                                         {"3", kX0 + 148 - W("3"), kTicks + kRow + 5, kDown},
                                         {"1", kX0 + 184 - W("1"), kTicks + kRow + 5, kText1},
                                         {"空开", kX0 + 222 - 30, kTicks + kRow + 5, kText1}}));
}

TEST(QuotePanel, AShortPanelShowsTheRowsThatFitAndNothingBelow) {
  // Three grid rows fit (90 + 3 x 23 <= 164 < 90 + 4 x 23).
  PanelScene s;
  Canvas dc;
  s.Paint(dc, 164 + 30);
  EXPECT_EQ(dc.Texts(), Labels(3, false, false));

  // The grid fits, four big-order rows do: the header and the newest three orders, no tick list.
  PanelScene b;
  for (int i = 0; i <= 5; ++i) b.g.PushTick(Tick(At(9, 30, i), 3521, 1000 + 60.0 * i));
  ASSERT_EQ(b.g.m_arryBigOrder.size(), 5u);
  Canvas dc2;
  b.Paint(dc2, kBig + 4 * kRow + 3 + 30);
  EXPECT_EQ(TimesBelow(dc2, kBig + kRow), (std::vector<std::string>{"09:30:03", "09:30:04", "09:30:05"}));
  for (const DrawnText& t : TextsOf(dc2)) EXPECT_LT(t.y, kBig + 4 * kRow) << t.text;

  // Too short for the title: nothing.
  PanelScene t;
  Canvas none;
  t.Paint(none, 31 + 30);
  EXPECT_TRUE(none.Texts().empty());
}

TEST(QuotePanel, AMovedPanelMovesBothListsColumnsAlike) {
  PanelScene s;
  const auto headerXs = [&](int right) {
    Canvas dc;
    s.Paint(dc, 700, right);
    std::vector<int> xs;
    for (const DrawnText& t : TextsOf(dc)) {
      if (t.y == kBig + 5 || t.y == kTicks + 5) xs.push_back(t.x);
    }
    return xs;
  };
  const std::vector<int> at800 = headerXs(800);
  ASSERT_EQ(at800.size(), 10u);
  EXPECT_EQ(at800[0], kX0 + 2);
  EXPECT_EQ(at800[1], kX0 + 111 - 30);  // "价位" ends at e2 - 2
  std::vector<int> moved = headerXs(900);
  for (int& x : moved) x -= 100;
  EXPECT_EQ(moved, at800);
}

// --- the replay program's panel ---

TEST(QuotePanel, ReplayBigOrdersAreFiveTimesTheAverageTick) {
  // Ten ticks 10 lots apart (the first two only fill the list: eight
  // differences counted); an eleventh x lots on makes the threshold
  // 5 x ((80 + x) / 9).
  const std::vector<std::pair<int, bool>> cases = {{94, false}, {95, true}};
  for (const auto& [lots, big] : cases) {
    PanelScene s(ChartVariant::Replay);
    double volume = 1000;
    for (int i = 0; i < 10; ++i) {
      s.g.PushTick(Tick(At(9, 30, i), 3521, volume));
      volume += 10;
    }
    EXPECT_TRUE(s.g.m_arryBigOrder.empty());
    s.g.PushTick(Tick(At(9, 30, 10), 3521, volume - 10 + lots));
    EXPECT_EQ(s.g.m_arryBigOrder.size(), big ? 1u : 0u) << lots;
  }
  // The first two records only fill the list: no threshold yet, however
  // the volume moves; the same trade quoted again is no new one.
  PanelScene z(ChartVariant::Replay);
  z.g.PushTick(Tick(At(9, 30, 0), 3521, 1000));
  z.g.PushTick(Tick(At(9, 30, 1), 3521, 5000));
  z.g.PushTick(Tick(At(9, 30, 2), 3521, 5000));
  EXPECT_EQ(z.g.m_nBigOrderThreshold, 20000);
  EXPECT_TRUE(z.g.m_arryBigOrder.empty());
}

TEST(QuotePanel, ReplayTitleTabsAndModes) {
  PanelScene s(ChartVariant::Replay);
  s.g.m_instr.contractName = "螺纹 钢主力";
  Canvas dc;
  s.Paint(dc);
  auto texts = dc.Texts();
  EXPECT_EQ(texts.front(), "螺纹  rb2505");
  // Four tabs of 30 + 20 pixels hanging from B = 670, the current one drawn again.
  EXPECT_EQ(std::vector<std::string>(texts.end() - 5, texts.end()),
            (std::vector<std::string>{"明细", "分价", "分笔", "统计", "明细"}));
  EXPECT_EQ(s.g.m_rcPanelTabs[2], (gdi::RECT{kX0 + 5 + 100, 670, kX0 + 5 + 150, 688}));
  EXPECT_EQ(dc.Of(gdi::Op::Polygon).size(), 5u);

  struct Mode {
    int mode;
    bool grid, lists;
  };
  for (const Mode& m : {Mode{1, false, false}, Mode{2, true, false}, Mode{0, true, true}}) {
    s.g.m_nPanelMode = m.mode;
    Canvas mdc;
    s.Paint(mdc);
    const auto t = mdc.Texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "最新"), m.grid ? 1 : 0) << m.mode;
    EXPECT_EQ(std::count(t.begin(), t.end(), "大单"), m.lists ? 1 : 0) << m.mode;
    EXPECT_EQ(t.back(), (std::vector<std::string>{"明细", "分价", "分笔"})[m.mode]) << m.mode;
  }
}

// --- the tick list ---

TEST(TickList, AQuoteWithoutANewTradeReplacesTheLastRecord) {
  struct Case {
    ChartVariant variant;
    double volume;  // of the third quote; the second has 110
    std::size_t size;
  };
  const Case cases[] = {{ChartVariant::Terminal, 110, 2},    {ChartVariant::Terminal, 110.02, 2},
                        {ChartVariant::Terminal, 110.03, 3}, {ChartVariant::Terminal, 109.9, 3},
                        {ChartVariant::Replay, 110, 2},      {ChartVariant::Replay, 110.01, 3}};
  for (const Case& c : cases) {
    PanelScene s(c.variant);
    s.g.PushTick(Tick(At(9, 30, 0), 3521, 100));
    s.g.PushTick(Tick(At(9, 30, 1), 3521, 110));
    s.g.PushTick(Tick(At(9, 30, 2), 3522, c.volume));
    ASSERT_EQ(s.g.m_arryTick.size(), c.size) << c.volume;
    EXPECT_EQ(quotefeed::Value(s.g.m_arryTick.back().tradeTime), At(9, 30, 2));
  }
  // With one record held a second is appended, even at the same volume.
  PanelScene one;
  one.g.PushTick(Tick(At(9, 30, 0), 3521, 100));
  one.g.PushTick(Tick(At(9, 30, 1), 3521, 100));
  EXPECT_EQ(one.g.m_arryTick.size(), 2u);
}

TEST(TickList, TheFortyFirstTickDropsTheOldest) {
  PanelScene s;
  for (int i = 0; i < 41; ++i) s.g.PushTick(Tick(At(9, 30, i), 3521, 100 + i));
  ASSERT_EQ(s.g.m_arryTick.size(), 40u);
  EXPECT_EQ(quotefeed::Value(s.g.m_arryTick.front().tradeTime), At(9, 30, 1));
  EXPECT_EQ(quotefeed::Value(s.g.m_arryTick.back().tradeTime), At(9, 30, 40));
}

TEST(TickList, AWorkerPushesWhileThePanelPaints) {
  PanelScene s;
  std::atomic<bool> done{false};
  constexpr int kPushes = 3000;
  std::thread worker([&] {
    for (int i = 0; i < kPushes; ++i) s.g.PushTick(Tick(At(9, 0, 0) + i, 3500 + i % 30, 1000 + 60.0 * i));
    done = true;
  });
  int paints = 0;
  do {
    Canvas dc;
    s.Paint(dc);
    ++paints;
  } while (!done);
  worker.join();
  EXPECT_GE(paints, 1);
  std::lock_guard lock(s.g.m_tickLock);
  ASSERT_EQ(s.g.m_arryTick.size(), 40u);
  EXPECT_EQ(quotefeed::Value(s.g.m_arryTick.back().tradeTime), At(9, 0, 0) + kPushes - 1);
  EXPECT_EQ(s.g.m_arryBigOrder.size(), 1000u);
}
