/*
 * Checks how indicators are assigned to the chart's windows, where 0 is the main window and
 * sub-windows count from 1. Renumbering runs on the K-line list and on the minute list with the
 * same cases, hit testing turns a point into a window number, and adding an indicator depends on
 * its contract. The lists hold raw pointers to indicators owned by the tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chart/stock_graph.h"
#include "chart_fixture.h"

using charttest::TestIndicator;

TEST(SubWindows, RenumberingClosesTheGaps) {
  const struct {
    const char* what;
    std::vector<unsigned> windows;
    int laidOut;  // sub-window rectangles
    std::vector<unsigned> expected;
  } cases[] = {
      {"gaps at 1 and 4", {0, 2, 3, 5}, 5, {0, 1, 2, 3}},
      {"no gaps", {0, 1, 1, 2, 3}, 3, {0, 1, 1, 2, 3}},
      {"sub-window 1 of three removed", {3, 0, 2}, 3, {2, 0, 1}},
      {"empty list", {}, 2, {}},
  };
  for (const bool minute : {false, true}) {
    for (const auto& c : cases) {
      CStockGraph g;
      g.m_arrSubRect.resize(c.laidOut);
      // A new chart starts with this flag set, so it is cleared to show which call sets it. The
      // K-line call sets it even when no number changes.
      g.m_bIndicatorsChanged = false;
      // The list keeps pointers into these objects, so each is allocated on its own and stays in
      // place when the vector grows.
      std::vector<std::unique_ptr<TestIndicator>> indicators;
      auto& list = minute ? g.m_instr.arryIndicatorMinute : g.m_instr.arryIndicator;
      for (const unsigned w : c.windows) {
        indicators.push_back(std::make_unique<TestIndicator>(w));
        list.push_back(&indicators.back()->info);
      }
      EXPECT_TRUE(minute ? g.ReLayoutMinuteSubGraphs() : g.ReLayoutSubGraphs());
      std::vector<unsigned> after;
      for (const IndicatorInfo* ind : list) after.push_back(ind->numShowRect);
      EXPECT_EQ(after, c.expected) << c.what << (minute ? " (minute)" : " (K-line)");
      EXPECT_EQ(g.m_bIndicatorsChanged, !minute) << "only the K-line list is reported again";
    }
  }
}

TEST(SubWindows, HitSubWindow) {
  CStockGraph g;
  g.m_rcMain = {0, 0, 100, 100};
  g.m_arrSubRect = {{0, 100, 100, 150}, {0, 150, 100, 200}};
  const struct {
    int x;
    int y;
    int window;
  } cases[] = {
      {50, 50, 0},    // main window
      {50, 100, 1},   // the main window's bottom edge is sub-window 1's top
      {50, 149, 1},   //
      {50, 150, 2},   // shared edge: the rectangle whose top it is
      {0, 160, 2},    // left edge inside
      {100, 160, 0},  // right edge outside
      {50, 200, 0},   // below every window
      {150, 50, 0},   // right of every window
  };
  for (const auto& c : cases) EXPECT_EQ(g.HitSubWindow(c.x, c.y), c.window) << c.x << "," << c.y;
}

TEST(SubWindows, IndicatorsOfOtherContractsAreNotAdded) {
  CStockGraph g;
  g.m_instr.contractCode = "rb2405";
  TestIndicator mine;
  TestIndicator other;
  // The code passed in is compared with the chart's contract. The two lists get the indicators in
  // opposite order, so acceptance cannot depend on which comes first.
  g.AddKlineIndicator(&mine.info, "rb2405");
  g.AddKlineIndicator(&other.info, "rb2410");
  g.AddMinuteIndicator(&other.info, "rb2410");
  g.AddMinuteIndicator(&mine.info, "rb2405");
  EXPECT_EQ(g.m_instr.arryIndicator, std::vector<IndicatorInfo*>{&mine.info});
  EXPECT_EQ(g.m_instr.arryIndicatorMinute, std::vector<IndicatorInfo*>{&mine.info});
}
