// ResultViews over golden trade lists (10 yuan a point, 2 yuan a lot to open
// and 3 to close): what the grid, the trade list, the curve and its
// tool-tip show of one strategy and of the combination, each figure worked
// out by hand from the fills.
#include "scorecard/logic/result_views.h"

#include <gtest/gtest.h>

#include "../../tests/scorecard_fixture.h"

namespace {

using namespace scorecardtest;

EvaluationStrategy Idle() { return {"Idle", "rb2505", 1, 60, {}}; }

TEST(ResultViews, TheCombinationAsksForTwoStrategiesAndARun) {
  ResultViews views;
  views.CalAllResults({StrategyA()}, Settings(), Facts());
  EXPECT_EQ(views.ShowCombined(1, true), "请先添加两条或以上策略，评测后再查看组合结果");
  EXPECT_EQ(views.ShowCombined(0, false), "请先添加两条或以上策略，评测后再查看组合结果");
  EXPECT_EQ(views.ShowCombined(2, false), "请先评测，再查看组合结果");
  EXPECT_FALSE(views.Group().hasResult);
}

TEST(ResultViews, ClosesOfOneSecondMakeOneCombinedPointAndAnIdleStrategyKeepsItsColumn) {
  ResultViews views;
  views.CalAllResults({StrategyA(), Idle(), StrategyB()}, Settings(), Facts());
  ASSERT_EQ(views.Results().size(), 3u);

  // A's first close: +10 points x 10 - 2 - 3 = 95 (03-03 10:00); at 03-04
  // 10:00 A's short close (-10 x 2 lots x 10 - 4 - 6 = -210) and B's close
  // (+50 x 10 - 5 = 495) in one point: 95 + 285 = 380; B's second close
  // (-9 x 10 - 5 = -95): 285.
  ASSERT_EQ(views.ShowCombined(3, true), "");
  const auto& curve = views.CurvePoints();
  ASSERT_EQ(curve.size(), 3u);
  EXPECT_DOUBLE_EQ(curve[0].value, 95);
  EXPECT_DOUBLE_EQ(curve[1].value, 380);
  EXPECT_EQ(curve[1].time, static_cast<std::int64_t>(At("2025-03-04 10:00:00")));
  EXPECT_DOUBLE_EQ(curve[2].value, 285);
  EXPECT_EQ(views.ShownTexts()[0], "组合结果");
  // Two strategies of 100000 combined; their net 95 - 210 + 495 - 95 = 285.
  EXPECT_EQ(views.ShownTexts()[5], "200000.00 RMB");
  EXPECT_EQ(views.ShownTexts()[6], "200285.00 RMB");
  EXPECT_EQ(views.TradeRowCount(), 0u);

  // The idle strategy between them: an empty column; the third shows its own.
  EXPECT_TRUE(views.ShowPolicyResult(1));
  EXPECT_EQ(views.ShownTexts()[0], "A");
  EXPECT_FALSE(views.ShowPolicyResult(2));
  EXPECT_EQ(views.ShownTexts(), std::vector<std::string>(35));
  EXPECT_EQ(views.TradeRowCount(), 0u);
  EXPECT_TRUE(views.CurvePoints().empty());
  ASSERT_TRUE(views.ShowPolicyResult(3));
  EXPECT_EQ(views.ShownTexts()[0], "B");
  EXPECT_EQ(views.ShownTexts()[2], "5 分钟");
  EXPECT_EQ(views.ShownTexts()[6], "100400.00 RMB");  // 100000 + 495 - 95
  ASSERT_EQ(views.CurvePoints().size(), 2u);
  EXPECT_DOUBLE_EQ(views.CurvePoints()[1].value, 400);

  // 删除 of A: the others move up, the combination is the idle and B: none.
  views.ClearResults(0);
  views.CalGroupResult();
  ASSERT_EQ(views.Results().size(), 2u);
  EXPECT_FALSE(views.Group().hasResult);
  EXPECT_EQ(views.ShowCombined(2, true), "");
  EXPECT_EQ(views.ShownTexts(), std::vector<std::string>(35));
}

TEST(ResultViews, TradeListCellsWithColoursAndEmptyProfitsOnOpenings) {
  ResultViews views;
  views.CalAllResults({StrategyA()}, Settings(), Facts());
  ASSERT_TRUE(views.ShowPolicyResult(1));
  ASSERT_EQ(views.TradeRowCount(), 4u);
  const auto row = [&views](std::size_t index) {
    std::vector<std::string> texts;
    for (int c = 0; c < 10; ++c) texts.push_back(views.TradeCell(index, c).text);
    return texts;
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"1", "rb2505", "买", "开", "3500", "1", "2.00", "", "",
                                              "2025-03-03 09:30:00"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"2", "rb2505", "卖", "平", "3510", "1", "3.00", "10", "100",
                                              "2025-03-03 10:00:00"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"4", "rb2505", "买", "平", "3530", "2", "6.00", "-20", "-200",
                                              "2025-03-04 10:00:00"}));
  const struct {
    std::size_t index;
    int column;
    std::uint32_t colour, background;
  } cells[] = {
      {0, 0, 0x000000, 0xE9ECD9},  // 序号 on the header's colour
      {0, 2, 0xFF0000, 0xFFFFFF},  // 买 (kind 3) red
      {2, 2, 0x0000FF, 0xFFFFFF},  // 卖 (kind 1) blue
      {1, 2, 0x0000FF, 0xFFFFFF},  // 卖 (kind 4) blue
      {3, 2, 0xFF0000, 0xFFFFFF},  // 买 (kind 2) red
      {1, 8, 0x0000FF, 0xFFFFFF},  // a profit blue
      {3, 7, 0xFF0000, 0xFFFFFF},  // a loss red
      {0, 8, 0x000000, 0xFFFFFF},  // an opening: empty, black
      {1, 4, 0x000000, 0xFFFFFF},
  };
  for (const auto& c : cells) {
    const TradeCellView cell = views.TradeCell(c.index, c.column);
    EXPECT_EQ(cell.colour, c.colour) << c.index << "," << c.column;
    EXPECT_EQ(cell.background, c.background) << c.index << "," << c.column;
  }
  EXPECT_EQ(views.TradeTime(3), static_cast<std::int64_t>(At("2025-03-04 10:00:00")));
  EXPECT_EQ(views.TradeCell(4, 0).text, "");
  EXPECT_EQ(views.TradeCell(0, 10).text, "");
  EXPECT_EQ(ResultViews::GridLabel(0), " 策略名称");
  EXPECT_EQ(ResultViews::GridLabel(34), " 期间最小权益");
}

TEST(ResultViews, NetValueClampedAwayFromZero) {
  // Capital 100000, 10 lots of 10 yuan a point, no fees: a fall of 1000
  // points loses 100000 (final 0); 1010 points: final -1000 (-0.01);
  // 999 points: final 100 (0.01).
  ContractFactsTable free;
  free.Add("rb2505", {10, 0, 1, 0.1}, {});
  const struct {
    double close;
    const char* final;
    const char* net;
  } cases[] = {{2500, "0.00 RMB", "0.01"}, {2490, "-1000.00 RMB", "-0.01"}, {2501, "100.00 RMB", "0.01"},
               {3500, "100000.00 RMB", "1.00"}};
  for (const auto& c : cases) {
    EvaluationStrategy s{"S", "rb2505", 1, 60,
                         {Fill(LONG_BUY, 3500, 10, "2025-03-03 09:30:00"), Fill(LONG_SELL, c.close, 10,
                                                                                "2025-03-03 10:00:00")}};
    ResultViews views;
    views.CalAllResults({s}, Settings(), free);
    ASSERT_TRUE(views.ShowPolicyResult(1));
    EXPECT_EQ(views.ShownTexts()[6], c.final) << c.close;
    EXPECT_EQ(views.ShownTexts()[19], c.net) << c.close;
  }
}

TEST(ResultViews, ACombinationThatClosedNothingShowsNoWinRate) {
  // Both strategies only opened: neither a win nor a loss.
  ContractFactsTable free;
  free.Add("rb2505", {10, 0, 1, 0.1}, {});
  const EvaluationStrategy opened{"O", "rb2505", 1, 60, {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00")}};
  const EvaluationStrategy flat{"F", "rb2505", 1, 60,
                                {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"),
                                 Fill(LONG_SELL, 3500, 1, "2025-03-03 10:00:00")}};
  for (const EvaluationStrategy& s : {opened, flat}) {
    ResultViews views;
    views.CalAllResults({s, s}, Settings(), free);
    ASSERT_EQ(views.ShowCombined(2, true), "");
    ASSERT_TRUE(views.Group().hasResult) << s.name;
    EXPECT_EQ(views.ShownTexts()[13], "0 笔") << s.name;
    EXPECT_EQ(views.ShownTexts()[14], "0 笔") << s.name;
    EXPECT_EQ(views.ShownTexts()[15], "0.00 %") << s.name;
  }
  EXPECT_DOUBLE_EQ(CombinedWinRate(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(CombinedWinRate(1, 3), 0.25);
}

TEST(ResultViews, OnlyChangedGridRowsAreRewrittenAndTheTipAtMostOnceASecond) {
  ResultViews views;
  views.CalAllResults({StrategyA(), StrategyB()}, Settings(), Facts());
  ASSERT_TRUE(views.ShowPolicyResult(1));
  const std::vector<std::string> showingA = views.ShownTexts();
  EXPECT_TRUE(views.ChangedGridRows(showingA).empty());
  ASSERT_TRUE(views.ShowPolicyResult(2));
  const std::vector<int> changed = views.ChangedGridRows(showingA);
  // Same contract, dates and capital (rows 1, 3, 4, 5) stay; the name and the cycle change.
  for (const int same : {1, 3, 4, 5}) EXPECT_EQ(std::count(changed.begin(), changed.end(), same), 0) << same;
  for (const int other : {0, 2, 6}) EXPECT_EQ(std::count(changed.begin(), changed.end(), other), 1) << other;
  EXPECT_EQ(views.ChangedGridRows({}).size(), 35u);

  const double t = At("2025-03-04 10:00:00");
  EXPECT_EQ(views.CurveTip(380.4, t, 100).value_or("none"), "数值 : 380\n时间 : 2025-03-04 10:00:00");
  EXPECT_FALSE(views.CurveTip(95, t, 100).has_value());
  EXPECT_EQ(views.CurveTip(-95.6, t, 101).value_or("none"), "数值 : -96\n时间 : 2025-03-04 10:00:00");
}

}  // namespace
