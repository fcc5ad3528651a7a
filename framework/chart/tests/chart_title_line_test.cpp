// The chart's title line and its hit tests, the data windows, the latest
// close labels, the local high and low marks, the splitter drag line and the
// count-down corner, read from a recording canvas (13-pixel font: 6 pixels a
// Latin character, 13 a Chinese one; positions worked out here by hand).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

using charttest::Bar;
using charttest::StyleGuard;
using charttest::TestIndicator;
using charttest::TextsOf;
using Canvas = charttest::PaintCanvas;

namespace {

using namespace charttest;  // the test colours


ChartSetup Setup(ChartVariant variant, int dpi = 96) {
  ChartSetup s;
  s.variant = variant;
  s.dpi = dpi;
  return s;
}

// Main window (3, 20)-(603, 220) showing 90..110, sub-window 1 (3, 220)-
// (603, 320) showing 0..10, bars at 10 pixels a slot, 30 pixels blank.
struct Scene {
  explicit Scene(ChartVariant variant = ChartVariant::Terminal, int dpi = 96) : g(Setup(variant, dpi)) {
    UseTestColours();
    LayOutTestWindows(g, 3, 220);
    g.m_nAxisWidth = 50;
  }
  static int Y(double v) { return static_cast<int>(std::trunc((110 - v) * 200 / 20 + 20)); }

  StyleGuard style;
  CStockGraph g;
};

}  // namespace

// --- title line ---

TEST(ChartTitleLine, ContractPeriodAndContractButtons) {
  Scene s;
  TestIndicator k;
  s.g.m_instr.arryIndicator = {&k.info};
  s.g.m_instr.contractName = "螺纹";
  s.g.m_instr.marketName = "上期所";
  s.g.m_instr.contractCode = "rb2505";
  s.g.m_nCycleValue = 5;
  s.g.m_nCycleUnit = 60;
  Canvas dc;
  s.g.DrawTitleLine(dc, false);
  // The name 6 pixels in, the rest 18 pixels after it, piece after piece.
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"螺纹", 9, 3, kText2},
                                          {"(", 53, 3, kText2},
                                          {"上期所", 59, 3, kText2},
                                          {" ", 98, 3, kText2},
                                          {"rb2505", 104, 3, kText2},
                                          {") ", 140, 3, kText2},
                                          {"5", 152, 3, kText2},
                                          {"分钟﹀", 158, 3, kText2},
                                          {"   ", 197, 3, kText2},
                                          {"上一合约︽", 215, 3, kText2},
                                          {"   ", 280, 3, kText2},
                                          {"︾下一合约", 298, 3, kText2}}));
  EXPECT_EQ(s.g.m_rcCycleSel, (gdi::RECT{152, 3, 197, 20}));
  EXPECT_EQ(s.g.m_rcPrevContract, (gdi::RECT{215, 3, 280, 20}));
  EXPECT_EQ(s.g.m_rcNextContract, (gdi::RECT{298, 3, 363, 20}));
  struct Hit {
    int x, y;
    bool in;
  };
  for (const Hit h : {Hit{152, 3, true}, Hit{196, 19, true}, Hit{197, 10, false}, Hit{170, 20, false},
                      Hit{151, 10, false}}) {
    EXPECT_EQ(s.g.HitTestCycleSelector(h.x, h.y), h.in) << h.x << "," << h.y;
  }
  // Without the period and the buttons.
  s.g.m_bShowContractButtons = false;
  Canvas plain;
  s.g.DrawTitleLine(plain, true);
  EXPECT_EQ(plain.Texts(), (std::vector<std::string>{"螺纹", "(", "上期所", " ", "rb2505", ") "}));
  // Nothing without indicators.
  s.g.m_instr.arryIndicator.clear();
  Canvas none;
  s.g.DrawTitleLine(none, false);
  EXPECT_TRUE(none.primitives().empty());
}

TEST(ChartTitleLine, PeriodWords) {
  struct Case {
    int value, unit;
    std::string number, word;
  };
  const Case cases[] = {{1, 0, "1", "TICK﹀"},     {30, 1, "30", "秒﹀"},     {5, 60, "5", "分钟﹀"},
                        {2, 3600, "2", "小时﹀"},  {1, 86400, "1", "日﹀"},  {1, 432000, "1", "周﹀"},
                        {1, 2592000, "1", "月﹀"}, {1, 25920000, "1", "年﹀"},
                        {3, 7, "21", "秒﹀"}};  // a unit not in the table: the period in seconds
  for (const Case& c : cases) {
    Scene s;
    TestIndicator k;
    s.g.m_instr.arryIndicator = {&k.info};
    s.g.m_bShowContractButtons = false;
    s.g.m_nCycleValue = c.value;
    s.g.m_nCycleUnit = c.unit;
    Canvas dc;
    s.g.DrawTitleLine(dc, false);
    const auto texts = dc.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], c.number) << c.unit;
    EXPECT_EQ(texts.back(), c.word) << c.unit;
  }
}

TEST(ChartTitleLine, MinuteTitleLineAndTitleHitTests) {
  Scene s;
  s.g.m_instr.contractName = "螺纹";
  s.g.m_instr.marketName = "上期所";
  s.g.m_instr.contractCode = "rb2505";
  gdi::RecordingCanvas dc;
  dc.SetBkMode(gdi::TRANSPARENT);
  const gdi::Font before = gdi::Font::Point(140, "宋体");
  dc.SelectFont(before);
  s.g.DrawMinuteTitleLine(dc);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"螺纹", "(", "上期所", " ", "rb2505", ")"}));
  EXPECT_EQ(TextsOf(dc)[1].x, 53);  // measured in the 10-point font
  EXPECT_EQ(dc.GetFont(), before);

  s.g.m_mapTitleRect = {{2, gdi::RECT{10, 20, 80, 45}}, {5, gdi::RECT{100, 20, 150, 45}}};
  EXPECT_EQ(s.g.HitTestTitleRects(50, 30), 2);
  EXPECT_EQ(s.g.HitTestTitleRects(149, 44), 5);
  EXPECT_EQ(s.g.HitTestTitleRects(80, 30), -1);
  EXPECT_EQ(s.g.HitTestTitleRects(120, 45), -1);
}

TEST(ChartTitleLine, ANarrowChartEndsItsTitleBeforeThePanelGlyphAndTheQuotePanel) {
  // The title's groups of pieces, in order, shown whole or not at all (the
  // close-line chart has no period).
  using Group = std::vector<std::string>;
  const std::vector<Group> kline = {{"螺纹"}, {"(", "上期所", " ", "rb2505", ") "}, {"5", "分钟﹀"},
                                    {"   ", "上一合约︽"}, {"   ", "︾下一合约"}};
  const std::vector<Group> closeLine = {kline[0], kline[1], kline[3], kline[4]};
  struct Case {
    int chartType;
    bool panel;
    int width;          // of the client, beyond the quote panel when it is shown
    std::size_t shown;  // whole groups left of the glyph (or of the panel)
  };
  // Without the panel the glyph (two 16-pixel characters) sits 32 pixels
  // from the right; the K-line title's groups end at 35, 152, 197, 280 and
  // 363. With the panel the glyph sits 25 pixels left of it. The close-line
  // chart has no glyph: its title ends at the panel, its groups at 35, 152,
  // 235 and 318.
  const Case cases[] = {{0, false, 400, 5}, {0, false, 380, 4}, {0, false, 300, 3}, {0, false, 200, 2},
                        {0, false, 100, 1}, {0, true, 400, 5},  {0, true, 300, 3},  {2, true, 200, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.chartType << " panel " << c.panel << " width " << c.width);
    const std::vector<Group>& groups = c.chartType == 2 ? closeLine : kline;
    StyleGuard style;
    CStockGraph g;
    TestIndicator k;
    k.AddBars(charttest::FlatBars(5, 100));
    g.m_instr.arryIndicator = {&k.info};
    g.m_instr.contractName = "螺纹";
    g.m_instr.marketName = "上期所";
    g.m_instr.contractCode = "rb2505";
    g.m_nCycleValue = 5;
    g.m_nCycleUnit = 60;
    g.m_bShowQuotation = c.panel;
    Canvas first;
    g.DrawChart(c.chartType, first, gdi::RECT{0, 0, 2000, 400});  // measures the panel
    const int panel = c.panel ? g.m_nPanelWidth : 0;
    const gdi::RECT client{0, 0, c.width + panel, 400};
    Canvas dc;
    g.DrawChart(c.chartType, dc, client);

    int limit = client.right - panel;
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) {
      if (p.text == "╠╣" || p.text == "├┤") limit = p.rect.left;
    }
    std::vector<std::string> title;
    gdi::Primitive last;
    for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) {
      if (p.rect.top != 3 || p.rect.left >= client.right - panel) continue;
      title.push_back(p.text);
      last = p;
      EXPECT_LE(p.rect.right, limit) << p.text;
    }
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.shown; ++i) expected.insert(expected.end(), groups[i].begin(), groups[i].end());
    EXPECT_EQ(title, expected);
    if (c.shown < groups.size()) {
      // The first group left out would have passed the limit (the bracket
      // starts 18 pixels after the name).
      int width = c.shown == 1 ? 18 : 0;
      for (const std::string& piece : groups[c.shown]) width += gdi::NullCanvas::FixedTextExtent(last.font, piece).cx;
      EXPECT_GT(last.rect.right + width, limit);
    }
    // A selector or button that is not shown is not hit where it would be.
    if (c.chartType == 0) {
      EXPECT_EQ(g.m_rcCycleSel.Width() > 0, c.shown >= 3);
      EXPECT_EQ(g.HitTestCycleSelector(170, 10), c.shown >= 3);
      EXPECT_EQ(g.m_rcPrevContract.Width() > 0, c.shown >= 4);
      EXPECT_EQ(g.m_rcNextContract.Width() > 0, c.shown >= 5);
    }
  }
}

// --- data windows ---

namespace {

// Bars 0 and 1 of the data window tests.
std::vector<TickValue> DataBars() {
  TickValue a = Bar(charttest::kT0, 101, 103, 99, 100);
  a.volume = 80;
  a.interest = 900;
  TickValue b = Bar(charttest::kT0 + 60, 99, 104, 98, 100);
  b.volume = 50;
  b.interest = 1000;
  return {a, b};
}

// The cursor x over bar c (of last index 1).
int CursorOver(int c) { return 603 - 30 - (1 - c) * 10 - 5; }

// With the cursor away from the left edge the data window sits at the main
// window's left edge (one pixel inside its frame), 25 pixels below its top
// (under the title row), as wide as the value axis; its texts start one
// pixel further right.
constexpr int kBoxX = 3 + 1;
constexpr int kTextX = kBoxX + 1;
constexpr int kDrop = 25;

// The two bars in the main window, the cursor over bar c.
struct DataScene : Scene {
  explicit DataScene(int c, ChartVariant variant = ChartVariant::Terminal, int dpi = 96) : Scene(variant, dpi) {
    k.AddBars(DataBars());
    g.m_instr.arryIndicator = {&k.info};
    g.m_nLastIndex = 1;
    g.m_ptCursor = {CursorOver(c), 100};
  }
  TestIndicator k;
};

}  // namespace

TEST(ChartTitleLine, TheDataWindowOnTheFirstBarKeepsTheLabelColoursAndLeavesTheChangesEmpty) {
  DataScene s(0);
  Canvas dc;
  s.g.DrawKlineDataWindow(dc);
  const auto fills = dc.Of(gdi::Op::FillRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, (gdi::RECT{kBoxX, 20 + kDrop, kBoxX + 50, 285 + kDrop}));
  EXPECT_EQ(fills[0].color, kBk);
  // 11-15 01:13 local time; rows 15 pixels apart from y 27.
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"11150613", kTextX, 27 + kDrop, kCross},
                                          {"开盘", kTextX, 42 + kDrop, kCross},
                                          {"101.0", kTextX, 57 + kDrop, kCross},
                                          {"最高", kTextX, 72 + kDrop, kText2},
                                          {"103.0", kTextX, 87 + kDrop, kText2},
                                          {"最低", kTextX, 102 + kDrop, kText2},
                                          {"99.0", kTextX, 117 + kDrop, kText2},
                                          {"收盘", kTextX, 132 + kDrop, kText2},
                                          {"100.0", kTextX, 147 + kDrop, kText2},
                                          {"总手", kTextX, 192 + kDrop, kText2},
                                          {"80", kTextX, 207 + kDrop, kText1},
                                          {"持仓", kTextX, 237 + kDrop, kText2},
                                          {"900", kTextX, 252 + kDrop, kText1}}));
  EXPECT_EQ(dc.Of(gdi::Op::Text)[0].font.height, gdi::Font::Point(93, "宋体").height);
  EXPECT_EQ(dc.Of(gdi::Op::Text)[1].font.height, 13);
  // Framed last.
  EXPECT_EQ(fills.back().color, kCross);
}

TEST(ChartTitleLine, TheDataWindowColoursValuesAgainstThePreviousClose) {
  DataScene s(1);
  Canvas dc;
  s.g.DrawKlineDataWindow(dc);
  // Previous close 100: the open 99 falls, the close 100 does not.
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"11150614", kTextX, 27 + kDrop, kCross},
                                          {"开盘", kTextX, 42 + kDrop, kCross},
                                          {"99.0", kTextX, 57 + kDrop, kDown},
                                          {"最高", kTextX, 72 + kDrop, kText2},
                                          {"104.0", kTextX, 87 + kDrop, kUp},
                                          {"最低", kTextX, 102 + kDrop, kText2},
                                          {"98.0", kTextX, 117 + kDrop, kDown},
                                          {"收盘", kTextX, 132 + kDrop, kText2},
                                          {"100.0", kTextX, 147 + kDrop, kUp},
                                          {"0.0", kTextX, 162 + kDrop, kUp},
                                          {"0.00%", kTextX, 177 + kDrop, kUp},
                                          {"总手", kTextX, 192 + kDrop, kText2},
                                          {"50", kTextX, 207 + kDrop, kText1},
                                          {"-30", kTextX, 222 + kDrop, kDown},
                                          {"持仓", kTextX, 237 + kDrop, kText2},
                                          {"1000", kTextX, 252 + kDrop, kText1},
                                          {"100", kTextX, 267 + kDrop, kUp}}));
}

TEST(ChartTitleLine, DataWindowBoxesByScaleAndInTheReplayProgramByTextHeight) {
  // At 120 pixels an inch the terminal's rows are trunc(15 x 1.25) = 18 apart
  // and its box ends at trunc(285 x 1.25); the replay program's rows are the
  // text height of "高度" + 2 apart, its box 17 rows + 5 below the main
  // window's top.
  const int replayRow = gdi::NullCanvas::FixedTextExtent(gdi::Font::Point(100, "宋体", 120), "高度").cy + 2;
  struct Case {
    ChartVariant variant;
    int bottom, firstRow, row, interestGap;
  };
  const double scale = CStockGraph::ScaleForDpi(120);
  const int drop = static_cast<int>(kDrop * scale);  // the title row at this scale
  const Case cases[] = {
      {ChartVariant::Terminal, static_cast<int>(285 * scale) + drop, 20 + drop + static_cast<int>(7 * scale),
       static_cast<int>(15 * scale), 15},
      {ChartVariant::Replay, 20 + drop + 17 * replayRow + 5, 20 + drop + 7, replayRow, replayRow},
  };
  for (const Case& c : cases) {
    DataScene s(1, c.variant, 120);
    Canvas dc;
    s.g.DrawKlineDataWindow(dc);
    EXPECT_EQ(dc.Of(gdi::Op::FillRect)[0].rect, (gdi::RECT{kBoxX, 20 + drop, kBoxX + 50, c.bottom}));
    const auto texts = TextsOf(dc);
    ASSERT_EQ(texts.size(), 17u);
    EXPECT_EQ(texts[0].y, c.firstRow);
    EXPECT_EQ(texts[1].y, c.firstRow + c.row);
    EXPECT_EQ(texts[14].text, "持仓");
    EXPECT_EQ(texts[15].y, texts[14].y + c.interestGap);
    EXPECT_EQ(texts[16].y, texts[15].y + c.row);
  }
}

TEST(ChartTitleLine, OutsideTheBarsNoDataWindowHidesTheBars) {
  DataScene s(1);
  // Right of the bars (the right blank, the value axis) and left of them: no box, not even a blank one
  // over the bars at the window's edge, and no box is left recorded from the last drawn one.
  Canvas over;
  s.g.DrawKlineDataWindow(over);  // over bar 1
  ASSERT_GT(s.g.m_rcDataWindow.Width(), 0);
  for (const int x : {CursorOver(1) + 20, 603 + 20, 10}) {
    s.g.m_ptCursor = {x, 100};
    Canvas dc;
    s.g.DrawKlineDataWindow(dc);
    EXPECT_TRUE(dc.primitives().empty()) << x;
    EXPECT_EQ(s.g.m_rcDataWindow, gdi::RECT{}) << x;
  }
}

TEST(ChartTitleLine, TheDataWindowStaysInsideTheMainWindowOutOfTheCursorsWay) {
  // Main window (3, 20)-(603, 220); the box 50 wide and 285 - 20 high, 25 below the top.
  struct Case {
    int cursorX;
    bool crossDrawn;  // the cross-hair's value box measured (42 + 2 wide at the left edge)
    int boxLeft;
  };
  const Case cases[] = {
      {kBoxX + 51, false, kBoxX},          // the cursor right of the box's place: the box at the left edge
      {kBoxX + 50, false, 603 - 1 - 50},   // over its last column: to the right edge
      {CursorOver(1), true, 3 + 1 + 44},   // beside the cross-hair's value box (42 + 2 wide)
      {3 + 1 + 44 + 50, true, 603 - 1 - 50},
  };
  for (const Case& c : cases) {
    DataScene s(1);
    // Bars across the whole window, so one lies under each cursor.
    *s.k.bars[0] = charttest::FlatBars(60, 100);
    s.g.m_nLastIndex = 59;
    s.g.m_ptCursor = {c.cursorX, 100};
    Canvas dc;
    if (c.crossDrawn) s.g.DrawCross(dc, false);
    Canvas box;
    s.g.DrawKlineDataWindow(box);
    const gdi::RECT want{c.boxLeft, 45, c.boxLeft + 50, 310};
    EXPECT_EQ(box.Of(gdi::Op::FillRect).at(0).rect, want) << c.cursorX;
    EXPECT_EQ(s.g.m_rcDataWindow, want);
    for (const gdi::Primitive& p : box.primitives()) {
      // Within the plot area, left of the value axis.
      EXPECT_TRUE(p.rect.left >= 3 && p.rect.right <= 603 && p.rect.top >= 20 && p.rect.bottom <= 320)
          << c.cursorX << " " << p.text;
    }
  }
}

TEST(ChartTitleLine, TheDataWindowMovesUpOverTheTitleRowWhenThatKeepsItInTheMainWindow) {
  // 265 pixels high: 25 below the top it would end below a main window 20..300; moved up it ends
  // one pixel above the bottom. A main window that cannot hold it keeps it under the title row.
  struct Case {
    int mainBottom;
    int top;
  };
  for (const Case& c : {Case{300, 299 - 265}, Case{320, 45}, Case{280, 45}}) {
    DataScene s(1);
    s.g.m_rcMain.bottom = c.mainBottom;
    Canvas dc;
    s.g.DrawKlineDataWindow(dc);
    EXPECT_EQ(s.g.m_rcDataWindow, (gdi::RECT{kBoxX, c.top, kBoxX + 50, c.top + 265})) << c.mainBottom;
  }
}

TEST(ChartTitleLine, TheDataWindowIsWideEnoughForItsLongestValue) {
  // A close of 1e300 after one of 100: its change and percentage in exponent form, the
  // percentage "1.0e+300%" the longest (9 characters of 6 pixels) and wider than the axis.
  DataScene s(1);
  (*s.k.bars[0])[1].close = 1e300;
  Canvas dc;
  s.g.DrawKlineDataWindow(dc);
  const gdi::RECT box = s.g.m_rcDataWindow;
  EXPECT_EQ(box.right - box.left, 1 + 9 * 6 + 1 + 2);  // a pixel clear of the frame on each side
  const auto texts = TextsOf(dc);
  ASSERT_EQ(texts.size(), 17u);
  EXPECT_EQ(texts[8].text, "1.0e+300");   // the close
  EXPECT_EQ(texts[10].text, "1.0e+300%");  // the percentage
  for (const gdi::Primitive& p : dc.Of(gdi::Op::Text)) {
    EXPECT_LT(p.rect.right, box.right - 1) << p.text;  // left of the frame
    EXPECT_LE(p.text.size(), 16u);
  }
}

TEST(ChartTitleLine, TheDataWindowReadsTheMainWindowsBars) {
  // The first main-window bars, unless a later main-window indicator's first target holds bars.
  Scene s;
  TestIndicator first, sub(1), later, laterSecond;
  first.AddBars({Bar(charttest::kT0, 1, 1, 1, 1), Bar(charttest::kT0 + 60, 11, 11, 11, 11)});
  sub.AddBars({Bar(charttest::kT0, 2, 2, 2, 2), Bar(charttest::kT0 + 60, 22, 22, 22, 22)});
  laterSecond.AddCurve({CurveType(0, 5, -1)});
  laterSecond.AddBars({Bar(charttest::kT0, 3, 3, 3, 3), Bar(charttest::kT0 + 60, 33, 33, 33, 33)});
  later.AddBars({Bar(charttest::kT0, 4, 4, 4, 4), Bar(charttest::kT0 + 60, 44, 44, 44, 44)});
  s.g.m_nLastIndex = 1;
  s.g.m_ptCursor = {CursorOver(1), 100};
  struct Case {
    std::vector<IndicatorInfo*> list;
    std::string open;
  };
  const Case cases[] = {{{&sub.info, &first.info}, "11.0"},
                        {{&first.info, &laterSecond.info}, "11.0"},
                        {{&first.info, &later.info}, "44.0"}};
  for (const Case& c : cases) {
    s.g.m_instr.arryIndicator = c.list;
    Canvas dc;
    s.g.DrawKlineDataWindow(dc);
    EXPECT_EQ(TextsOf(dc).at(2).text, c.open);
  }
}

TEST(ChartTitleLine, TheMinuteDataWindowKeepsTheBarItFoundLastPerChart) {
  // Two minute charts over the same bars (at 120 pixels an inch); the
  // cursor's time comes from the session segment 06:13:20-06:18:20 spread
  // over the main window, and is no time beyond it.
  const auto chart = [](Scene& s, TestIndicator& k) {
    k.AddBars(DataBars());
    s.g.m_instr.arryIndicatorMinute = {&k.info};
    s.g.m_nLastIndex = 1;
    s.g.m_bShowCross = true;
    s.g.m_arryMinuteSeg = {MinuteSegment{static_cast<std::int64_t>(charttest::kT0),
                                         static_cast<std::int64_t>(charttest::kT0) + 300}};
    s.g.m_nMinuteDays = 1;
    s.g.m_nMinuteDayCount = 1;
    s.g.m_dMinuteSpan = s.g.CalMinuteSpan();
  };
  Scene a(ChartVariant::Terminal, 120), b(ChartVariant::Terminal, 120);
  TestIndicator ka, kb;
  chart(a, ka);
  chart(b, kb);
  // a: at the right end, bar 1.
  a.g.m_ptCursor = {600, 100};
  Canvas dcA;
  a.g.DrawMinuteDataWindow(dcA);
  EXPECT_EQ(TextsOf(dcA).at(2).text, "99.0");
  EXPECT_EQ(a.g.m_nMinuteDataIndex, 1);
  a.g.m_ptCursor = {700, 100};
  Canvas again;
  a.g.DrawMinuteDataWindow(again);
  EXPECT_EQ(TextsOf(again).at(2).text, "99.0");
  // b has found no bar yet: bar 0, not the bar a found.
  b.g.m_ptCursor = {700, 100};
  Canvas dcB;
  b.g.DrawMinuteDataWindow(dcB);
  const auto texts = TextsOf(dcB);
  EXPECT_EQ(texts.at(2).text, "101.0");
  // The open interest one scaled row below its label.
  EXPECT_EQ(texts.back().y, texts[texts.size() - 2].y + static_cast<int>(15 * CStockGraph::ScaleForDpi(120)));
  // Without the cross-hair nothing.
  b.g.m_bShowCross = false;
  Canvas off;
  b.g.DrawMinuteDataWindow(off);
  EXPECT_TRUE(off.primitives().empty());
}

// --- price marks ---

TEST(ChartTitleLine, LastValueLabelsAtTheRightEdgeOfEachWindow) {
  Scene s;
  TestIndicator main, sub(1);
  main.AddBars({Bar(charttest::kT0, 100, 105, 95, 101), Bar(charttest::kT0 + 60, 101, 106, 100, 104)});
  sub.AddBars({Bar(charttest::kT0, 5, 6, 4, 5), Bar(charttest::kT0 + 60, 5, 8, 4, 7)});
  s.g.m_instr.arryIndicator = {&main.info, &sub.info};
  Canvas dc;
  s.g.DrawLastValueLabels(dc);
  const int yMain = Scene::Y(104);
  const int ySub = static_cast<int>(std::trunc((10 - 7) * 100 / 10.0 + 220));
  EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{"104.0", 603, yMain - 13, kTurn}, {"7.0", 603, ySub - 13, kTurn}}));
  const auto lines = dc.Of(gdi::Op::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points, (std::vector<gdi::POINT>{{603 + 30 + 5, yMain}, {603, yMain}}));
  EXPECT_EQ(lines[1].points, (std::vector<gdi::POINT>{{603 + 18 + 5, ySub}, {603, ySub}}));
  EXPECT_EQ(lines[0].pen, gdi::Pen::Solid(kTurn));
}

TEST(ChartTitleLine, ValueTextsAreAtMostSixteenCharacters) {
  struct Case {
    double v;
    int decimals;
    const char* suffix;
    std::string text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {3520, 0, "", "3520"},
      {1234567890123.45, 2, "", "1234567890123.45"},     // 16 characters: as it is
      {12345678901234.5, 2, "", "1.2e+13"},              // 17: exponent form
      {1e300, 1, "", "1.0e+300"},
      {-1e300, 0, "", "-1.0e+300"},
      {123456789012.34, 2, "%", "123456789012.34%"},     // the suffix counts
      {1234567890123.4, 2, "%", "1.2e+12%"},
      {std::nan(""), 2, "", ""},
      {inf, 2, "", ""},
      {-inf, 0, "%", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChartValueText(c.v, c.decimals, c.suffix), c.text) << c.v;

  // A bar the bar reader takes with a close of 1e300: its latest-close label in exponent form.
  Scene s;
  TestIndicator k;
  k.AddBars({Bar(charttest::kT0, 100, 100, 100, 1e300)});
  s.g.m_instr.arryIndicator = {&k.info};
  s.g.m_arryKbar[0] = {2e300, 0};  // the range the bar gives its window
  Canvas dc;
  s.g.DrawLastValueLabels(dc);
  ASSERT_EQ(dc.Texts().size(), 1u);
  EXPECT_EQ(dc.Texts()[0], "1.0e+300");
}

namespace {

std::vector<TickValue> BarsWithHighs(const std::vector<double>& highs) {
  std::vector<TickValue> bars;
  for (std::size_t i = 0; i < highs.size(); ++i) {
    bars.push_back(Bar(charttest::kT0 + 60.0 * i, highs[i] - 1, highs[i], highs[i] - 2, highs[i] - 1));
  }
  return bars;
}

struct Mark {
  std::string text;
  int bar;
  bool high;
};

// The texts DrawHighLowMarks writes in the scene over bars of these highs,
// the newest bar the last shown.
std::vector<charttest::DrawnText> HighLowMarksOf(Scene& s, const std::vector<double>& highs) {
  TestIndicator k;
  k.AddBars(BarsWithHighs(highs));
  s.g.m_instr.arryIndicator = {&k.info};
  s.g.m_nLastIndex = static_cast<int>(highs.size()) - 1;
  Canvas dc;
  s.g.DrawHighLowMarks(dc);
  s.g.m_instr.arryIndicator.clear();  // the indicator ends here
  return TextsOf(dc);
}

}  // namespace

TEST(ChartTitleLine, HighAndLowMarksAreTheRightmostExtremesWithinAHundredPixels) {
  struct Case {
    double w;  // 10: 10 bars each way; 25: 4 bars
    std::vector<double> highs;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      // Equal highs 2 bars apart: only the right one; the last bar is the lowest.
      {10, {100, 101, 105, 102, 105, 103, 101, 100, 99, 98}, {{"105.0", 4, true}, {"96.0", 9, false}}},
      // Equal highs 12 bars apart: both.
      {10, {100, 101, 105, 102, 101, 100, 99, 98, 99, 100, 101, 102, 103, 104, 105, 103},
       {{"105.0", 2, true}, {"96.0", 7, false}, {"105.0", 14, true}}},
      // Four bars each way: local extremes close together.
      {25, {100, 101, 105, 102, 105, 103, 101, 100, 99, 98},
       {{"98.0", 0, false}, {"105.0", 4, true}, {"96.0", 9, false}}},
  };
  for (const Case& c : cases) {
    Scene s;
    s.g.m_dBarSpace = c.w;
    const std::vector<charttest::DrawnText> got = HighLowMarksOf(s, c.highs);
    std::vector<charttest::DrawnText> want;
    for (const Mark& m : c.marks) {
      const int x = static_cast<int>(std::trunc(603 - 30 - (s.g.m_nLastIndex - m.bar) * c.w - 0.5 * c.w));
      const double v = std::stod(m.text);
      const int width = static_cast<int>(m.text.size()) * 6;
      want.push_back({m.text, x - width / 2, m.high ? Scene::Y(v) - 14 : Scene::Y(v), m.high ? kUp : kDown1});
    }
    EXPECT_EQ(got, want) << c.w << " " << c.highs.size();
  }
}

TEST(ChartTitleLine, HighAndLowMarksUpsideDownAndInTheReplayProgram) {
  for (const ChartVariant variant : {ChartVariant::Terminal, ChartVariant::Replay}) {
    Scene s(variant);
    TestIndicator k;
    k.AddBars(BarsWithHighs({100, 105, 100}));
    s.g.m_instr.arryIndicator = {&k.info};
    s.g.m_nLastIndex = 2;
    s.g.m_bInvertY = true;
    Graph_SetUpsideDown(true);
    Canvas dc;
    s.g.DrawHighLowMarks(dc);
    Graph_SetUpsideDown(false);
    const auto texts = TextsOf(dc);
    ASSERT_EQ(texts.size(), 2u);
    // Upside down the high's text hangs below it and the low's stands above.
    const int yHigh = static_cast<int>(std::trunc(220 - (110 - 105) * 200 / 20.0));
    const int yLow = static_cast<int>(std::trunc(220 - (110 - 98) * 200 / 20.0));
    EXPECT_EQ(texts[0], (charttest::DrawnText{"105.0", 603 - 30 - 10 - 5 - 15, yHigh, variant == ChartVariant::Replay ? kUp1 : kUp}));
    EXPECT_EQ(texts[1], (charttest::DrawnText{"98.0", 603 - 30 - 5 - 12, yLow - 14, kDown1}));
  }
}

TEST(ChartTitleLine, AHighMarkAtTheWindowsEdgeStaysWholeInsideIt) {
  // The main window runs from x 3 to 603; a mark is 6 pixels a character.
  struct Case {
    const char* what;
    std::vector<double> highs;
    int rightBlank;
    std::string text;
    int left;  // the mark's left edge
  };
  std::vector<double> falling;  // the oldest bar the highest, its slot centred at x -2
  for (int i = 0; i < 58; ++i) falling.push_back(200 - i);
  const Case cases[] = {
      {"at the left edge", falling, 30, "200.0", 3},                               // centred: -17
      {"at the right edge", {100, 101, 102, 103, 104, 105}, 0, "105.0", 603 - 30},  // centred: 583
      {"inside", {100, 101, 102, 103, 104, 105}, 30, "105.0", 603 - 30 - 5 - 15},
  };
  for (const Case& c : cases) {
    Scene s;
    s.g.m_nRightBlank = c.rightBlank;
    std::vector<charttest::DrawnText> highs;
    for (const auto& t : HighLowMarksOf(s, c.highs)) {
      if (t.colour == kUp) highs.push_back(t);
    }
    ASSERT_EQ(highs.size(), 1u) << c.what;
    EXPECT_EQ(highs[0].text, c.text) << c.what;
    EXPECT_EQ(highs[0].x, c.left) << c.what;
  }
}

// --- splitter and corner ---

TEST(ChartTitleLine, SplitterLineOnlyWhileASplitterIsDragged) {
  Scene s;
  s.g.m_nSplitterY = 150;
  for (const int mode : {0, 2, 3}) {
    s.g.m_nDragMode = mode;
    Canvas dc;
    s.g.DrawSplitterDragLine(dc);
    const auto lines = dc.Of(gdi::Op::Line);
    if (mode != 2) {
      EXPECT_TRUE(lines.empty()) << mode;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<gdi::POINT>{{3, 150}, {603, 150}}));
    EXPECT_EQ(lines[0].pen, gdi::Pen::Solid(kSplitter));
  }
}

// The K-line countdown sits at the main window's lower right unless a price
// mark or the latest price's tag lies there: then just above it (and above
// the next it meets), never above the main window.
TEST(ChartTitleLine, TheCountdownMovesUpClearOfThePriceMarksAndTags) {
  Scene s;
  Canvas dc;
  const gdi::SIZE size = dc.GetTextExtent("30秒");
  const int right = s.g.m_rcGraph.right - 2, left = right - size.cx, bottom = s.g.m_rcMain.bottom - 14 + size.cy;
  const auto mark = [](gdi::RECT r) { return ChartMark{false, 100, r}; };
  struct Case {
    const char* what;
    std::vector<ChartMark> marks;
    std::vector<ChartLastValueTag> tags;
    int bottom;
  };
  const std::vector<Case> cases = {
      {"nothing there", {}, {}, bottom},
      {"a mark elsewhere", {mark({left - 60, 190, left - 10, 214})}, {}, bottom},
      {"a low mark under it", {mark({left + 4, 200, left + 40, 214})}, {}, 199},
      {"two stacked", {mark({left + 4, 200, left + 40, 214}), mark({right - 8, 190, right + 20, 199})}, {}, 189},
      {"a sub-window's tag", {}, {{1, left, 210, 200, 100}}, bottom},
      {"the main window's tag over it", {}, {{0, left - 10, 210, 200, 100}}, 199},
      {"a mark as high as the window", {mark({left, s.g.m_rcMain.top, right, s.g.m_rcMain.bottom})}, {},
       s.g.m_rcMain.top + size.cy},
  };
  for (const Case& c : cases) {
    const gdi::RECT box = s.g.CountDownBox(dc, "30秒", c.marks, c.tags);
    EXPECT_EQ(box.left, left) << c.what;
    EXPECT_EQ(box.right, right) << c.what;
    EXPECT_EQ(box.bottom, c.bottom) << c.what;
    EXPECT_EQ(box.bottom - box.top, size.cy) << c.what;
  }
}

TEST(ChartTitleLine, TheMinuteCornerKeepsWhatFollowsTheFirstMinuteSign) {
  struct Case {
    std::string countDown;
    bool secondsOnly;
    std::string shown;
  };
  const Case cases[] = {{"2分30秒", true, "30秒"}, {"2分30秒", false, "2分30秒"}, {"45秒", true, "45秒"},
                        {"1分2分", true, "2分"},   {"", true, ""}};
  for (const Case& c : cases) {
    Scene s;
    s.g.m_strCountDown = c.countDown;
    Canvas dc;
    s.g.DrawCornerText(dc, c.secondsOnly);
    EXPECT_EQ(s.g.m_strCountDownShown, c.shown);
    if (c.shown.empty()) {
      EXPECT_TRUE(dc.Of(gdi::Op::Text).empty());
      continue;
    }
    const int width = gdi::NullCanvas::FixedTextExtent(dc.GetFont(), c.shown).cx;
    EXPECT_EQ(TextsOf(dc), (std::vector<charttest::DrawnText>{{c.shown, 603 - 2 - width, 220 - 14, kText1}}));
  }
}
