// The plot area and its windows, and the order of a paint's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"
#include "chart_fixture.h"
#include "canvas/recording_canvas.h"

using charttest::TestIndicator;

namespace {

// A client rectangle whose plot area is `plotHeight` pixels high with the
// default title (18) and time-axis (15) heights.
gdi::RECT ClientWithPlot(int width, int plotHeight) { return gdi::RECT{0, 0, width, plotHeight + 18 + 15}; }

}  // namespace

TEST(ChartLayout, WithoutSubWindowsTheMainWindowFillsThePlotArea) {
  CStockGraph g;
  TestIndicator k;
  g.m_instr.arryIndicator = {&k.info};
  g.LayoutKline(gdi::RECT{0, 0, 800, 400});
  // Left margin 3, title 18, right gap 5 and axis 50, time axis 15.
  EXPECT_EQ(g.m_rcGraph, (gdi::RECT{3, 18, 745, 385}));
  EXPECT_EQ(g.m_rcMain, g.m_rcGraph);
  EXPECT_TRUE(g.m_arrSubRect.empty());
  EXPECT_TRUE(g.m_vRectRate.empty());
}

TEST(ChartLayout, TwoSubWindowsSplitEquallyBelowATallerMainWindow) {
  CStockGraph g;
  // The constructor argument is the window an indicator belongs to, 0 being the main window;
  // LayoutKline derives the number of sub-windows from it.
  TestIndicator k(0), a(1), b(2);
  g.m_instr.arryIndicator = {&k.info, &a.info, &b.info};
  g.LayoutKline(ClientWithPlot(800, 360));
  // h = trunc(360 / 3.8) = 94: the main window keeps 360 - 2 x 94 = 172 pixels.
  EXPECT_EQ(g.m_rcMain, (gdi::RECT{3, 18, 745, 18 + 172}));
  ASSERT_EQ(g.m_arrSubRect.size(), 2u);
  EXPECT_EQ(g.m_arrSubRect[0], (gdi::RECT{3, 190, 745, 284}));
  EXPECT_EQ(g.m_arrSubRect[1], (gdi::RECT{3, 284, 745, 378}));
  ASSERT_EQ(g.m_vRectRate.size(), 2u);
  // Each ratio is the top of a sub-window, measured from the top of the plot area and divided by
  // its height: (190 - 18) / 360 and (284 - 18) / 360.
  EXPECT_DOUBLE_EQ(g.m_vRectRate[0], 172.0 / 360);
  EXPECT_DOUBLE_EQ(g.m_vRectRate[1], 266.0 / 360);
  // The same layout again places the windows on the same pixels.
  g.LayoutKline(ClientWithPlot(800, 360));
  // The second call starts from the ratios the first one stored, not from an empty list. 172 / 360
  // x 360 must come back as 172; a result truncated just below it would move the window edge up a
  // pixel.
  EXPECT_EQ(g.m_rcMain.bottom, 190);
  EXPECT_EQ(g.m_arrSubRect[1], (gdi::RECT{3, 284, 745, 378}));
}

// Stored ratios that are too few, out of order or beyond 1 are dropped as a whole: the layout
// falls back to the equal split of 172, 94 and 94 pixels and does not repair single entries.
TEST(ChartLayout, StoredRatiosSurviveTheFirstLayoutUnlessTheyCannotPlaceTheWindows) {
  struct Case {
    std::vector<double> stored;
    int mainBottom;
    int secondTop;
  };
  // Plot 18..378 (360 pixels).
  const Case cases[] = {
      {{0.5, 0.75}, 18 + 180, 18 + 270},  // restored from the page file: kept
      {{0.5}, 190, 284},                  // fewer than the sub-windows: equal split
      {{0.8, 0.3}, 190, 284},             // out of order (a damaged file): equal split
      {{0.5, 1.2}, 190, 284},             // beyond the plot area: equal split
  };
  for (const Case& c : cases) {
    CStockGraph g;
    TestIndicator k(0), a(1), b(2);
    g.m_instr.arryIndicator = {&k.info, &a.info, &b.info};
    g.m_vRectRate = c.stored;
    g.LayoutKline(ClientWithPlot(800, 360));
    ASSERT_EQ(g.m_arrSubRect.size(), 2u);
    EXPECT_EQ(g.m_rcMain.bottom, c.mainBottom) << c.stored.size();
    EXPECT_EQ(g.m_arrSubRect[0].top, c.mainBottom);
    EXPECT_EQ(g.m_arrSubRect[1].top, c.secondTop);
    EXPECT_EQ(g.m_arrSubRect[1].bottom, 378);
    EXPECT_EQ(g.m_vRectRate.size(), 2u);
  }
}

TEST(ChartLayout, RemovingTheLastSubWindowGivesThePlotBackToTheMainWindow) {
  CStockGraph g;
  TestIndicator k(0), a(1);
  g.m_instr.arryIndicator = {&k.info, &a.info};
  g.LayoutKline(ClientWithPlot(800, 360));
  ASSERT_LT(g.m_rcMain.bottom, g.m_rcGraph.bottom);
  g.m_instr.arryIndicator = {&k.info};
  g.LayoutKline(ClientWithPlot(800, 360));
  EXPECT_EQ(g.m_rcMain, g.m_rcGraph);
  EXPECT_TRUE(g.m_vRectRate.empty());
}

TEST(ChartLayout, TheQuotePanelNarrowsThePlotArea) {
  CStockGraph g;
  g.m_nPanelWidth = 200;
  const gdi::RECT client{0, 0, 1000, 500};
  g.m_bShowQuotation = true;
  g.LayoutKline(client);
  // An open panel replaces the 5-pixel right gap with its own width, and the 50-pixel value axis
  // stays between plot and panel: 1000 - 200 - 50 = 750, against 945 with the panel closed.
  EXPECT_EQ(g.m_rcGraph.right, 1000 - 200 - 50);
  g.m_bShowQuotation = false;
  g.LayoutKline(client);
  EXPECT_EQ(g.m_rcGraph.right, 1000 - 5 - 50);
  g.LayoutMinute(client);
  EXPECT_EQ(g.m_rcGraph.right, 1000 - 5 - 50);
}

TEST(ChartLayout, FramesOfTheMainWindowAndTheSubWindows) {
  CStockGraph g;
  gdi::RecordingCanvas dc;
  const gdi::COLORREF grid = Graph_Style().m_gridRect;
  // The rectangles are arguments, so no layout is needed beforehand. Each frame is four fills one
  // pixel thick in the order top, left, right, bottom; right and bottom are exclusive, so column
  // 744 is the last of a window ending at 745.
  g.DrawFrames(dc, gdi::RECT{3, 18, 745, 190}, {gdi::RECT{3, 190, 745, 284}});
  std::vector<gdi::RECT> fills;
  for (const gdi::Primitive& p : dc.Of(gdi::Op::FillRect)) {
    EXPECT_EQ(p.color, grid);
    fills.push_back(p.rect);
  }
  const std::vector<gdi::RECT> expected = {
      // The main window's frame.
      {3, 18, 744, 19}, {3, 18, 4, 189}, {744, 18, 745, 190}, {3, 189, 745, 190},
      // The band across the value axis at the main window's top.
      {745, 18, 795, 19},
      // The sub-window from one pixel above its top.
      {3, 189, 744, 190}, {3, 189, 4, 283}, {744, 189, 745, 284}, {3, 283, 745, 284}};
  // Comparing the whole list fixes order and count as well. The sub-window's frame starts at 189
  // rather than 190, so its top edge falls on the main window's bottom edge and the two share a
  // single line.
  EXPECT_EQ(fills, expected);
}

TEST(ChartLayout, AKLinePaintRunsItsStepsInOrderAndBlanksTheBandsBetweenTheWindows) {
  charttest::StyleGuard style;
  // The two colours must differ: the checks at the end pick the volume columns out of the recorded
  // fills by m_up, and frame fills in the same colour would be counted with them.
  Graph_Style().m_up = gdi::RGB(250, 10, 10);
  Graph_Style().m_gridRect = gdi::RGB(90, 0, 0);
  CStockGraph g;
  TestIndicator k(0), vol(1);
  k.AddBars(charttest::FlatBars(20, 100));
  vol.AddCurveTarget(std::vector<CurveType>(20, CurveType(0, 5, -1))).lstyle = LINE_TYPE_COARSE_COLUMN1;
  g.m_instr.arryIndicator = {&k.info, &vol.info};
  std::vector<std::string> steps;
  g.m_paintTrace = [&](const char* step) { steps.emplace_back(step); };
  gdi::RecordingCanvas dc;
  const gdi::RECT client{0, 0, 900, 500};
  // The bands paint the background colour over everything outside the main window, the sub-windows
  // included. They cut off main-window drawing that runs over its edges, while frames and
  // sub-window content have to come after them or be erased, hence the second DrawFrames.
  g.DrawKLineChart(dc, client);
  const std::vector<std::string> expected = {
      "LayoutKline", "DrawFrames", "DrawValueAxes(lines)", "DrawHighLowMarks", "DrawKlineIndicators(main)",
      "DrawOrderMarkers", "DrawToolItems", "Bands", "DrawFrames", "DrawKlineIndicators(sub)",
      "DrawValueAxes(labels)", "DrawTitleLine", "DrawLastValueLabels", "DrawSplitterDragLine", "CountDown",
      "DrawTimeAxis", "DrawSelRectBounds", "PanelGlyph",
      // The cross-hair layer.
      "DrawIndicatorTitles(main)", "DrawIndicatorTitles(sub)"};
  EXPECT_EQ(steps, expected);

  // Primitives: the candles of the main window, then the four bands, then
  // the volume columns of the sub-window.
  const gdi::COLORREF bk = Graph_Style().m_bk;
  const gdi::RECT main = g.m_rcMain;
  // The bands reach the client's edges (900 x 500).
  const std::vector<gdi::RECT> bands = {{0, 0, 900, main.top},
                                        {main.right, 0, 900, 500},
                                        {0, 0, main.left, 500},
                                        {0, main.bottom, 900, 500}};
  const auto& prims = dc.primitives();
  // The canvas records in drawing order, so the iterator to the first band divides the paint into
  // before and after. std::search needs the four fills next to each other and in this sequence;
  // any primitive in between would make it miss.
  const auto bandAt = std::search(prims.begin(), prims.end(), bands.begin(), bands.end(),
                                  [&](const gdi::Primitive& p, const gdi::RECT& r) {
                                    return p.op == gdi::Op::FillRect && p.rect == r && p.color == bk;
                                  });
  ASSERT_NE(bandAt, prims.end());
  const auto wick = [](const gdi::Primitive& p) {
    return p.op == gdi::Op::Line && p.pen.color == Graph_Style().m_up;
  };
  const auto inSub = [&](const gdi::Primitive& p) {
    return p.op == gdi::Op::FillRect && p.color == Graph_Style().m_up && p.rect.top >= g.m_arrSubRect[0].top;
  };
  EXPECT_TRUE(std::any_of(prims.begin(), bandAt, wick));
  EXPECT_FALSE(std::any_of(bandAt, prims.end(), wick));
  EXPECT_FALSE(std::any_of(prims.begin(), bandAt, inSub));
  EXPECT_TRUE(std::any_of(bandAt, prims.end(), inSub));
}

TEST(ChartLayout, TheSidePanelGlyphIsNeverCutByTheRightEdge) {
  // "╠╣" in the 12-point font is two full-height characters wide, more than the 25 pixels it is set in by.
  for (const bool panel : {false, true}) {
    CStockGraph g;
    TestIndicator k(0);
    k.AddBars(charttest::FlatBars(20, 100));
    g.m_instr.arryIndicator = {&k.info};
    g.m_bShowQuotation = panel;
    gdi::RecordingCanvas dc;
    g.DrawKLineChart(dc, gdi::RECT{0, 0, 900, 500});
    const std::string glyph = panel ? "├┤" : "╠╣";
    const int width = gdi::NullCanvas::FixedTextExtent(gdi::Font::Point(120, "宋体"), glyph).cx;
    // With the panel open, the glyph starts 25 pixels left of the panel. With it closed, starting
    // at 900 - 25 = 875 would push a wider glyph past the client's edge, so its own width is
    // subtracted instead.
    const int x = panel ? 900 - g.m_nPanelWidth - 25 : 900 - width;
    EXPECT_EQ(g.m_rcPanelGlyph.left, x) << glyph;
    EXPECT_LE(g.m_rcPanelGlyph.right, 900) << glyph;
  }
}

TEST(ChartLayout, TheOtherChartTypesRunTheirSteps) {
  CStockGraph g;
  TestIndicator k(0);
  k.AddBars(charttest::FlatBars(5, 100));
  g.m_instr.arryIndicator = {&k.info};
  std::vector<std::string> steps;
  g.m_paintTrace = [&](const char* step) { steps.emplace_back(step); };
  gdi::RecordingCanvas dc;
  g.m_bShowCross = true;
  // Type 2 is the close-line chart. It has no "Bands" step and draws axis lines and labels
  // together; m_bShowCross adds the last two steps.
  g.DrawChart(2, dc, gdi::RECT{0, 0, 600, 300});
  EXPECT_EQ(steps, (std::vector<std::string>{"LayoutKline", "DrawFrames", "DrawValueAxes(lines, labels)",
                                             "DrawHighLowMarks", "DrawKlineIndicators(close line)",
                                             "DrawKlineIndicators(sub)", "DrawLastValueLabels", "DrawTitleLine",
                                             "DrawSplitterDragLine", "CountDown", "DrawOrderMarkers", "DrawTimeAxis",
                                             "DrawIndicatorTitles(main)", "DrawIndicatorTitles(sub)", "DrawCross",
                                             "DrawKlineDataWindow"}));
  steps.clear();
  // Type 1 is the minute chart. Its whole sequence runs although arryIndicatorMinute is empty,
  // whereas type 3 below returns before its layout when arryIndicator is empty.
  g.DrawChart(1, dc, gdi::RECT{0, 0, 600, 300});
  EXPECT_EQ(steps, (std::vector<std::string>{"LayoutMinute", "DrawMinuteTimeGrid", "DrawMinuteValueAxis",
                                             "DrawFrames", "DrawMinuteIndicators", "DrawSplitterDragLine",
                                             "DrawCornerText", "DrawMinuteTitleLine", "DrawMinuteCross",
                                             "DrawMinuteDataWindow"}));
  // The plain-curve chart stops after its background without indicators.
  steps.clear();
  g.m_instr.arryIndicator.clear();
  g.DrawChart(3, dc, gdi::RECT{0, 0, 600, 300});
  EXPECT_TRUE(steps.empty());
  g.m_instr.arryIndicator = {&k.info};
  g.DrawChart(3, dc, gdi::RECT{0, 0, 600, 300});
  EXPECT_EQ(steps, (std::vector<std::string>{"LayoutKline", "DrawFrames", "DrawValueAxes(lines, labels)",
                                             "DrawPlainCurves"}));
}

TEST(ChartLayout, ACrossHairMoveRepaintsTheLayerAlone) {
  CStockGraph g;
  TestIndicator k(0);
  k.AddBars(charttest::FlatBars(5, 100));
  g.m_instr.arryIndicator = {&k.info};
  gdi::RecordingCanvas frame;
  // The layer does no layout of its own and relies on what the frame left behind, so a frame must
  // be painted first. The trace hook is set only afterwards, which keeps the frame's steps out of
  // the list.
  g.DrawKLineFrame(frame, gdi::RECT{0, 0, 600, 300});
  std::vector<std::string> steps;
  g.m_paintTrace = [&](const char* step) { steps.emplace_back(step); };
  g.m_bShowCross = true;
  gdi::RecordingCanvas layer;
  g.DrawKLineCrossLayer(layer);
  EXPECT_EQ(steps, (std::vector<std::string>{"DrawIndicatorTitles(main)", "DrawIndicatorTitles(sub)", "DrawCross",
                                             "DrawKlineDataWindow"}));
}

TEST(ChartLayout, TheFirstPaintCreatesTheContractsOrderMarksEntryAndTheNextFindsIt) {
  DRAWORDREALTIME store;
  ChartSetup setup;
  setup.orderMarks = &store;
  CStockGraph g(setup);
  g.m_instr.contractCode = "rb2505";
  gdi::RecordingCanvas dc;
  g.DrawKLineChart(dc, gdi::RECT{0, 0, 600, 300});
  // The first paint leaves the pointer null, though the entry exists in the store from then on;
  // only the second paint picks it up.
  EXPECT_EQ(g.m_pOrderData, nullptr);
  OrderMarkEntry* entry = nullptr;
  {
    auto held = store.Lock();
    entry = store.Find("rb2505", held);
  }
  ASSERT_NE(entry, nullptr);
  g.DrawKLineChart(dc, gdi::RECT{0, 0, 600, 300});
  EXPECT_EQ(g.m_pOrderData, entry);
  // Another contract: the old entry is not kept.
  g.m_instr.contractCode = "ag2506";
  g.DrawCloseLineChart(dc, gdi::RECT{0, 0, 600, 300});
  // A paint for a contract without an entry resets the pointer. Keeping it would tie the entry of
  // rb2505 to the ag2506 chart; the close-line chart follows the same rule as the K-line chart.
  EXPECT_EQ(g.m_pOrderData, nullptr);
}
