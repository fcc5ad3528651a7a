// The trade record window's data (EvaluationTradeRecords): period, daily
// curve, summary values, cells and tabs. TZ is Asia/Shanghai.
#include <gtest/gtest.h>

#include "dialogkit/trade_records.h"

namespace {

// 2025-03-03 09:00:00, 14:30:00, 23:59:59, 2025-03-04 00:00:01, 10:00:00 (+08:00).
constexpr double kMar3At9 = 1740963600, kMar3At1430 = 1740983400, kMar3Last = 1741017599;
constexpr double kMar4First = 1741017601, kMar4At10 = 1741053600;

TEST(EvaluationTradeRecords, ThePeriodNeedsThreePieces) {
  EXPECT_EQ(EvaTrade_Period("2025-01-02 - 2025-02-28", "2026-12-27"),
            (std::pair<std::string, std::string>{"2025-01-02", "2025-02-28"}));
  for (const char* text : {"", "2025-01-02", "2025-01-02 2025-02-28", "2025-01-02 - 2025-02-28 x",
                           "2025-01-02  - 2025-02-28"})
    EXPECT_EQ(EvaTrade_Period(text, "2026-12-27"), (std::pair<std::string, std::string>{"2026-12-27", "2026-12-27"}))
        << "[" << text << "]";
  const std::string today = EvaTrade_Today();
  ASSERT_EQ(today.size(), 10u);
  EXPECT_EQ(today[4], '-');
  EXPECT_EQ(today[7], '-');
}

TEST(EvaluationTradeRecords, TheDailyCurveKeepsTheLastPointOfEachDay) {
  EXPECT_TRUE(EvaTrade_DailyCurve({}).empty());
  const std::vector<EvaCurvePoint> oneDay = {{10, kMar3At9}, {-5, kMar3At1430}, {7, kMar3Last}};
  EXPECT_EQ(EvaTrade_DailyCurve(oneDay), (std::vector<EvaCurvePoint>{{7, kMar3Last}}));
  const std::vector<EvaCurvePoint> twoDays = {{10, kMar3At9}, {-5, kMar3At1430}, {3, kMar4First}, {8, kMar4At10}};
  EXPECT_EQ(EvaTrade_DailyCurve(twoDays), (std::vector<EvaCurvePoint>{{-5, kMar3At1430}, {8, kMar4At10}}));
}

TEST(EvaluationTradeRecords, SummaryValuesFollowTheCaptions) {
  HisDataRecord r;
  r.strFormulaName = "双均线";
  r.strCode = "rb2505";
  r.strTimeZone = "2025-01-02 - 2025-02-28";
  r.strSharpeRatio = "1.08";
  r.strReserved1 = "77";
  r.strMaxSpTS = "2025-01-20";
  r.strMinCapital = "98000";
  const EvaSummary v = EvaTrade_SummaryValues(r, "2026-12-27");
  const auto& captions = EvaTrade_SummaryCaptions();
  const auto at = [&](const char* caption) {
    for (std::size_t i = 0; i < captions.size(); ++i)
      if (std::string(captions[i]) == caption) return v[i];
    ADD_FAILURE() << caption;
    return std::string();
  };
  EXPECT_EQ(std::string(captions.front()), " 策略名称");
  EXPECT_EQ(std::string(captions.back()), " 期间最小权益");
  EXPECT_EQ(at(" 策略名称"), "双均线");
  EXPECT_EQ(at(" 测试合约"), "rb2505");
  EXPECT_EQ(at(" 开始日期"), "2025-01-02");
  EXPECT_EQ(at(" 结束日期"), "2025-02-28");
  EXPECT_EQ(at(" 净值"), "1.08");
  EXPECT_EQ(at(" 综合评分"), "77");
  EXPECT_EQ(at(" 最大回撤时起"), "2025-01-20");
  EXPECT_EQ(at(" 期间最小权益"), "98000");

  // A run that never fell: the engine wrote time 0 for both drawdown times.
  r.strMaxSpTS = r.strMaxSpTE = "1970-01-01 08:00:00";
  const EvaSummary none = EvaTrade_SummaryValues(r, "2026-12-27");
  EXPECT_EQ(none[28], "--");
  EXPECT_EQ(none[29], "--");
  EXPECT_EQ(std::string(captions[28]), " 最大回撤时起");
  EXPECT_EQ(std::string(captions[29]), " 最大回撤时止");
  r.strMaxSpTS = "2025-01-20 10:00:00";
  EXPECT_EQ(EvaTrade_SummaryValues(r, "2026-12-27")[28], "2025-01-20 10:00:00");
}

TEST(EvaluationTradeRecords, TradeCellsAndTheirColours) {
  const std::vector<EvaTradeRow> rows = {
      {"双均线", "rb2505", "买", "开多", "3500", "2", "2025-03-03 09:01:00", "3.5", "0", "0"},
      {"双均线", "rb2505", "卖", "平昨多", "3520", "2", "2025-03-03 10:01:00", "3.5", "20", "400"},
      {"双均线", "rb2505", "卖", "开空", "3530", "1", "2025-03-03 11:01:00", "1.7", "-6.5", "-65"}};
  EXPECT_EQ(EvaTrade_CellText({}, 0, 0), "序号");
  EXPECT_EQ(EvaTrade_CellText({}, 0, 9), "成交时间");
  EXPECT_EQ(EvaTrade_CellText(rows, 2, 0), "2");
  EXPECT_EQ(EvaTrade_CellText(rows, 2, 1), "rb2505");
  EXPECT_EQ(EvaTrade_CellText(rows, 2, 6), "3.5") << "手续费 before the profits";
  EXPECT_EQ(EvaTrade_CellText(rows, 2, 8), "400");
  EXPECT_EQ(EvaTrade_CellText(rows, 2, 9), "2025-03-03 10:01:00");
  constexpr gdi::COLORREF red = gdi::RGB(255, 0, 0), blue = gdi::RGB(0, 0, 255), black = 0;
  struct Case {
    int row, column;
    gdi::COLORREF color;
  };
  const Case cases[] = {{1, 2, red},  {2, 2, blue}, {1, 7, red},  {1, 8, red},  {2, 7, blue},
                        {2, 8, blue}, {3, 7, red},  {3, 8, red},  {2, 4, black}, {0, 2, black}};
  for (const Case& c : cases) EXPECT_EQ(EvaTrade_CellColor(rows, c.row, c.column), c.color) << c.row << "," << c.column;
}

TEST(EvaluationTradeRecords, ColumnWidthsShareTheListAndFitTheTitles) {
  // 1050 wide: c = 100; the last takes 1050 - 50 - 800.
  EXPECT_EQ(EvaTrade_ColumnWidths(1050, {}), (std::vector<int>{50, 100, 100, 100, 100, 100, 100, 100, 100, 200}));
  // 250 wide: c = 20, narrower than a 36-pixel title: 46; the last keeps
  // its 250 - 50 - 160 = 40, wide enough.
  const std::vector<int> titles(10, 36);
  EXPECT_EQ(EvaTrade_ColumnWidths(250, titles), (std::vector<int>{50, 46, 46, 46, 46, 46, 46, 46, 46, 40}));
}

TEST(EvaluationTradeRecords, TabsShowTheirContentAndSwitchingKeepsTheData) {
  EvaTradeRecordView view;
  EXPECT_EQ(view.TradeRowCount(), 1) << "no trade rows: the header";
  view.SelectTab(1);
  EXPECT_TRUE(view.CurvePoints().empty());
  view.SelectTab(2);
  EXPECT_TRUE(view.CurvePoints().empty()) << "no points: both curves empty";
  EXPECT_EQ(view.SummaryTexts(), EvaSummary{}) << "no values handed over: empty texts";

  const std::vector<EvaCurvePoint> perTrade = {{10, kMar3At9}, {-5, kMar3At1430}, {8, kMar4At10}};
  const std::vector<EvaCurvePoint> daily = EvaTrade_DailyCurve(perTrade);
  EvaSummary summary{};
  summary[0] = "双均线";
  view.SetData({EvaTradeRow{}, EvaTradeRow{}}, perTrade, daily, summary);
  for (int round = 0; round < 2; ++round) {
    view.SelectTab(0);
    EXPECT_TRUE(view.ShowsTrades());
    EXPECT_EQ(view.TradeRowCount(), 3);
    view.SelectTab(1);
    EXPECT_FALSE(view.ShowsTrades());
    EXPECT_EQ(view.CurvePoints(), perTrade);
    view.SelectTab(2);
    EXPECT_EQ(view.CurvePoints(), (std::vector<EvaCurvePoint>{{-5, kMar3At1430}, {8, kMar4At10}}));
    EXPECT_EQ(view.SummaryTexts()[0], "双均线");
  }
  view.Clear();
  EXPECT_EQ(view.TradeRowCount(), 1);
  EXPECT_TRUE(view.CurvePoints().empty());
  EXPECT_EQ(view.SummaryTexts()[0], "");
}

}  // namespace
