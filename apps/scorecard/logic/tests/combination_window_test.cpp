// The combination window's decisions over the results of a few one-trade
// strategies: the layout worked by hand, the size box's rule, a run ranked
// by score, the double-click by the row's name, the sorts clearing what is
// on view, the detail tabs' rows, the two-record case and a close mid-run.
#include "scorecard/logic/combination_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../../tests/scorecard_fixture.h"
#include "foundation/text.h"

namespace {

using namespace scorecardtest;

// Strategy r: one long lot from 3500 closed 10 r points higher at 10:0r, net 100 r - 5.
std::vector<StrategyResult> Results(int n) {
  std::vector<StrategyResult> out;
  for (int r = 1; r <= n; ++r) {
    const std::string close = Str_Format("2025-03-03 10:%02d:00", r);
    EvaluationStrategy s{"S" + std::to_string(r), "rb2505", 1, 60,
                         {Fill(LONG_BUY, 3500, 1, "2025-03-03 09:30:00"),
                          Fill(LONG_SELL, 3500 + 10 * r, 1, close.c_str())}};
    out.push_back(CalStrategyResult(s, Settings(), Facts()));
  }
  return out;
}

std::vector<std::vector<std::string>> Rows(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= n; ++r)
    rows.push_back({std::to_string(r), "rb2505", "螺纹钢2505", "S" + std::to_string(r), "1", "1 分钟", "有效",
                    "2025-03-03 至 2025-03-07", "K线", "2025-03-10 08:00:00"});
  return rows;
}

void RunToEnd(CombinationWindow& w) {
  while (!w.OnTimer()) ASSERT_TRUE(w.Running());
}

TEST(CombinationWindowLogic, SixRectanglesAndTheLowerPanesClamp) {
  // M = 0 + (1000 - 193) / 2 + 255 = 658.
  const std::vector<GroupRect> rects = CombinationWindow_Layout({0, 0, 1000, 600}, 200);
  const std::vector<GroupRect> expected = {{10, 42, 245, 590},  {255, 42, 990, 395},  {255, 395, 990, 400},
                                           {255, 400, 658, 590}, {658, 400, 663, 590}, {663, 400, 990, 590}};
  EXPECT_EQ(rects, expected);
  EXPECT_EQ(CombinationWindow_Layout({20, 0, 1000, 600}, 200)[3].right, 20 + 403 + 255);

  EXPECT_EQ(CombinationWindow_ClampLower(200, 350), 150);  // B - 200, even below 120
  EXPECT_EQ(CombinationWindow_ClampLower(200, 400), 200);
  EXPECT_EQ(CombinationWindow_ClampLower(201, 400), 200);
  EXPECT_EQ(CombinationWindow_ClampLower(100, 700), 120);
  EXPECT_EQ(CombinationWindow_ClampLower(119, 700), 120);
  EXPECT_EQ(CombinationWindow_ClampLower(121, 700), 121);
}

TEST(CombinationWindowLogic, TheSizeBoxsRule) {
  CombinationWindow w(Rows(5), Results(5), Settings());
  EXPECT_EQ(w.CountLabel(), "一共有5条策略评测纪录，请在里面选择");
  EXPECT_EQ(w.RangeLabel(), "(2~5)条纪录进行优化");
  for (const char* size : {"6", "1", "0", "", "-3", "3x", "abc"}) {
    EXPECT_EQ(w.OnStart(size), CombinationWindow::Start::Refused) << size;
    EXPECT_FALSE(w.Running()) << size;
  }
  EXPECT_EQ(w.RefusalText(), "请选择(2~5)条纪录进行优化");
  EXPECT_TRUE(w.ListRows().empty());
}

TEST(CombinationWindowLogic, ARunRanksByScoreAndADoubleClickShowsTheCombinationItsRowNames) {
  CombinationWindow w(Rows(5), Results(5), Settings());
  ASSERT_EQ(w.OnStart("3"), CombinationWindow::Start::Started);
  RunToEnd(w);
  ASSERT_EQ(w.ListRows().size(), 10u);  // C(5, 3)
  for (std::size_t i = 0; i < w.ListRows().size(); ++i) {
    EXPECT_EQ(w.ListRows()[i][0], std::to_string(i + 1));
    EXPECT_EQ(w.ListRows()[i][1].rfind("组合", 0), 0u);
    if (i > 0) EXPECT_GE(std::atof(w.ListRows()[i - 1][10].c_str()), std::atof(w.ListRows()[i][10].c_str()));
  }
  // The same size again: nothing; the list stays.
  EXPECT_EQ(w.OnStart("3"), CombinationWindow::Start::Nothing);
  EXPECT_EQ(w.ListRows().size(), 10u);

  // Combination 7 in generation order (largest greatest member first):
  // 543 542 541 532 531 521 432 431 421 321 -> 7 is {2, 3, 4}.
  int row7 = 0;
  for (std::size_t i = 0; i < w.ListRows().size(); ++i)
    if (w.ListRows()[i][1] == "组合7") row7 = static_cast<int>(i) + 1;
  ASSERT_GT(row7, 0);
  ASSERT_TRUE(w.OnListDoubleClick(row7));
  EXPECT_EQ(w.ShownNumber(), 7);
  ASSERT_FALSE(w.ShownTexts().empty());
  EXPECT_EQ(w.ShownTexts()[0], "组合7");
  const auto members = w.DetailRows("策略列表");
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0][3], "策略名");
  EXPECT_EQ(members[1][3], "S2");
  EXPECT_EQ(members[2][3], "S3");
  EXPECT_EQ(members[3][3], "S4");
  // Closes at 10:02, 10:03, 10:04 of 195, 295 and 395 (each 100 r - 5).
  const auto closes = w.DetailRows("盈亏统计");
  ASSERT_EQ(closes.size(), 4u);
  EXPECT_EQ(closes[0], (std::vector<std::string>{"序号", "策略名", "单笔盈亏", "总盈亏", "成交时间"}));
  EXPECT_EQ(closes[1], (std::vector<std::string>{"1", "S2", "195.00", "195.00", "2025-03-03 10:02:00"}));
  EXPECT_EQ(closes[3], (std::vector<std::string>{"3", "S4", "395.00", "885.00", "2025-03-03 10:04:00"}));
  ASSERT_EQ(w.ShownCurve().size(), 3u);
  EXPECT_DOUBLE_EQ(w.ShownCurve().back().value, 885);
  EXPECT_TRUE(w.DetailRows("其他").empty());

  // The header and rows past the list do nothing.
  EXPECT_FALSE(w.OnListDoubleClick(0));
  EXPECT_FALSE(w.OnListDoubleClick(11));
  EXPECT_EQ(w.ShownNumber(), 7);

  // A sort leaves nothing on view; ranks renewed.
  ASSERT_TRUE(w.OnListDoubleClick(1));
  w.Sort(3);
  EXPECT_EQ(w.ShownNumber(), 0);
  EXPECT_TRUE(w.ShownTexts().empty());
  EXPECT_TRUE(w.ShownCurve().empty());
  EXPECT_EQ(w.DetailRows("策略列表").size(), 1u);
  EXPECT_EQ(w.ListRows()[0][0], "1");

  // Another size replaces the list.
  ASSERT_EQ(w.OnStart("4"), CombinationWindow::Start::Started);
  RunToEnd(w);
  EXPECT_EQ(w.ListRows().size(), 5u);
}

TEST(CombinationWindowLogic, TwoRecordsShowTheirOnlyCombinationAtOnceAndAgainAfterASort) {
  CombinationWindow w(Rows(2), Results(2), Settings());
  EXPECT_TRUE(w.TwoRecords());
  EXPECT_EQ(w.RangeLabel(), "(2)条纪录进行优化");
  ASSERT_EQ(w.ListRows().size(), 1u);
  EXPECT_EQ(w.ListRows()[0][1], "组合1");
  EXPECT_EQ(w.ShownNumber(), 1);
  EXPECT_EQ(w.DetailRows("策略列表").size(), 3u);
  EXPECT_EQ(w.OnStart("2"), CombinationWindow::Start::Nothing);
  w.Sort(1);
  EXPECT_EQ(w.ShownNumber(), 0);
  ASSERT_TRUE(w.OnListDoubleClick(1));
  EXPECT_EQ(w.ShownNumber(), 1);
  EXPECT_EQ(w.ShownTexts()[0], "组合1");
}

TEST(CombinationWindowLogic, ClosingDuringALargeRunDropsIt) {
  CombinationWindow w(Rows(20), Results(20), Settings());
  ASSERT_EQ(w.OnStart("10"), CombinationWindow::Start::Started);
  EXPECT_EQ(w.Total(), 184756);
  w.Close();
  EXPECT_FALSE(w.Running());
  EXPECT_LT(w.Done(), w.Total());
  EXPECT_FALSE(w.OnTimer());
  EXPECT_TRUE(w.ListRows().empty());
}

}  // namespace
