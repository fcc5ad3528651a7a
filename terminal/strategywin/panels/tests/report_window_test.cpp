// The strategy report window's data: the period, the figures, the curve, the
// trade rows and their colours, the lower pane's bounds.
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "panels/report_window_model.h"

namespace {

// rb: 10 money a point, no commission, 2 price decimals.
ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("rb2505", {10, 2, 1, 0.1}, {});
  return facts;
}

TradeType T(SIGNAL_KIND direction, double price, int lots, double time) {
  TradeType t;
  t.strCode = "rb2505";
  t.direction = direction;
  t.price = price;
  t.vol = lots;
  t.tradeTime = time;
  return t;
}

// 2025-03-03 09:00 and 10:00 exchange time.
constexpr double kNine = 1740963600, kTen = 1740967200;

ReportWindowModel::Run WithTrades() {
  ReportWindowModel::Run run;
  run.dataText = "120|2025-03-03 09:00:00|2025-03-05 15:00:00";
  run.trades = {T(LONG_BUY, 3500, 1, kNine), T(LONG_SELL, 3510, 1, kTen)};
  run.strategyName = "趋势";
  run.cycleValue = 1;
  run.cycleUnit = 60;
  return run;
}

}  // namespace

TEST(ReportWindow, TheFiguresAreTheReportEnginesAndThePeriodComesFromTheDataText) {
  ReportWindowModel model;
  model.Refill(WithTrades(), Facts());
  EXPECT_EQ(model.PeriodLabel(), "数据时间：2025-03-03 09:00:00至2025-03-05 15:00:00    K线数：120");

  std::vector<TradeType> trades = WithTrades().trades;
  PolicyReportInput input;
  input.capital = 1000000;
  input.start = 1740963600;  // 2025-03-03 09:00:00
  input.end = 1741158000;    // 2025-03-05 15:00:00
  input.strategyName = "趋势";
  input.cycleValue = 1;
  input.cycleUnit = 60;
  PolicyReportResult engine;
  ASSERT_TRUE(CalPolicyReport(trades, input, Facts(), engine));
  // The one close won: no drawdown, whose times the window shows as unknown.
  std::vector<std::string> shown = engine.values;
  shown[28] = shown[29] = "--";
  EXPECT_EQ(model.Values(), shown);
  EXPECT_EQ(model.Values()[0], "趋势");
  ASSERT_EQ(model.Curve().size(), 1u);
  EXPECT_DOUBLE_EQ(model.Curve()[0].value, 100);  // 10 points of 10, no commission
  EXPECT_EQ(model.Curve()[0].time, static_cast<std::int64_t>(kTen));
  ASSERT_EQ(model.TradeRows().size(), 2u);
  EXPECT_EQ(model.TradeRows()[0][0], "1");
  EXPECT_EQ(model.TradeRows()[0][2], "卖");
  EXPECT_EQ(ReportWindowModel::Captions()[0], " 策略名称");
  EXPECT_EQ(ReportWindowModel::Captions()[34], " 期间最小权益");
}

TEST(ReportWindow, TheDrawdownTimesAreThePeakAndTroughOrUnknownWithoutADrawdown) {
  constexpr double kEleven = kTen + 3600, kNoon = kTen + 7200;
  struct Case {
    std::vector<TradeType> trades;
    std::string start, end;
  };
  const Case cases[] = {
      // Two winning closes: the net result only rose.
      {{T(LONG_BUY, 3500, 1, kNine), T(LONG_SELL, 3510, 1, kTen), T(LONG_BUY, 3500, 1, kTen),
        T(LONG_SELL, 3520, 1, kEleven)},
       "--",
       "--"},
      // A win (peak at 10:00) then a loss (trough at 12:00).
      {{T(LONG_BUY, 3500, 1, kNine), T(LONG_SELL, 3510, 1, kTen), T(LONG_BUY, 3510, 1, kEleven),
        T(LONG_SELL, 3505, 1, kNoon)},
       Time_TimeToString(static_cast<std::int64_t>(kTen), 0),
       Time_TimeToString(static_cast<std::int64_t>(kNoon), 0)},
  };
  for (const Case& c : cases) {
    ReportWindowModel::Run run = WithTrades();
    run.trades = c.trades;
    ReportWindowModel model;
    model.Refill(run, Facts());
    EXPECT_EQ(ReportWindowModel::Captions()[28], " 最大回撤时起");
    EXPECT_EQ(model.Values()[28], c.start);
    EXPECT_EQ(ReportWindowModel::Captions()[29], " 最大回撤时止");
    EXPECT_EQ(model.Values()[29], c.end);
  }
}

// 综合评分 is 净值 over the drawdown ratio, never less than 1 %; the row's tip
// says so and names the ratio this report divided by, while 最大连续回撤 shows
// the ratio as it is.
TEST(ReportWindow, TheScoreRowsTipNamesTheDrawdownRatioItDividesBy) {
  constexpr double kEleven = kTen + 3600, kNoon = kTen + 7200;
  constexpr double kCapital = 1000000;
  struct Case {
    const char* what;
    double secondClose;  // a long 3510 closed at this price, after a first close of +10 points
  };
  const Case cases[] = {{"no drawdown", 3530}, {"a drawdown under 1 %", 3504}, {"a drawdown over 1 %", 2400}};
  for (const Case& c : cases) {
    ReportWindowModel::Run run = WithTrades();
    run.trades.push_back(T(LONG_BUY, 3510, 1, kEleven));
    run.trades.push_back(T(LONG_SELL, c.secondClose, 1, kNoon));
    ReportWindowModel model;
    model.Refill(run, Facts());
    // The running result: +100, then 10 a point of the second close (no commission).
    const double peak = 100, second = (c.secondClose - 3510) * 10, last = peak + second;
    const double depth = second < 0 ? -second : 0;
    const double ratio = depth / (kCapital + peak);
    const double divisor = ratio < 0.01 ? 0.01 : ratio;
    const double net = (kCapital + last) / kCapital;
    EXPECT_EQ(model.Values()[27], Str_Format("%.2f %%", ratio * 100)) << c.what << ": 最大连续回撤 as it is";
    EXPECT_EQ(ReportWindowModel::Captions()[ReportWindowModel::kScoreRow], " 综合评分");
    EXPECT_EQ(model.Values()[ReportWindowModel::kScoreRow], Str_Format("%.2f", net / divisor)) << c.what;
    EXPECT_EQ(model.ScoreTip(), ReportWindowModel::ScoreRule() + "\n本报告除以 " + Str_Format("%.2f %%", divisor * 100))
        << c.what;
  }
  EXPECT_NE(ReportWindowModel::ScoreRule().find("净值 ÷ 最大连续回撤"), std::string::npos);
  EXPECT_NE(ReportWindowModel::ScoreRule().find("不足 1.00 % 时按 1.00 % 计"), std::string::npos);
  ReportWindowModel empty;
  EXPECT_EQ(empty.ScoreTip(), ReportWindowModel::ScoreRule()) << "before a report: the rule alone";
}

TEST(ReportWindow, AReportWithoutTradesAfterOneWithTradesShowsNothingOfTheFirst) {
  ReportWindowModel model;
  model.Refill(WithTrades(), Facts());
  ASSERT_FALSE(model.Curve().empty());
  ReportWindowModel::Run empty = WithTrades();
  empty.trades.clear();
  model.Refill(empty, Facts());
  EXPECT_EQ(model.Values(), std::vector<std::string>(35));
  EXPECT_TRUE(model.Curve().empty());
  EXPECT_TRUE(model.TradeRows().empty());
  EXPECT_FALSE(model.ChangedRows().empty());
}

TEST(ReportWindow, ADataTextWithoutThreePiecesShowsNoPeriodAndNoAnnualReturn) {
  ReportWindowModel model;
  model.Refill(WithTrades(), Facts());
  ASSERT_FALSE(model.Values()[3].empty());
  for (const char* text : {"", "120|2025-03-03 09:00:00", "1|2|3|4"}) {
    ReportWindowModel::Run run = WithTrades();
    run.dataText = text;
    model.Refill(run, Facts());
    EXPECT_EQ(model.PeriodLabel(), "数据时间：") << text;
    EXPECT_EQ(model.Start(), 0) << text;
    EXPECT_EQ(model.End(), 0) << text;
    EXPECT_EQ(model.Values()[3], "") << "开始日期 " << text;
    EXPECT_EQ(model.Values()[4], "") << "结束日期 " << text;
    EXPECT_EQ(model.Values()[22], "") << "年收益率 " << text;
    EXPECT_EQ(model.Values()[0], "趋势") << "the other figures stay";
  }
}

TEST(ReportWindow, TheLowerPaneKeeps120PixelsAndLeaves200Above) {
  struct Case {
    int height, bottom, expected;
  };
  const Case cases[] = {{200, 600, 200}, {119, 600, 120}, {120, 600, 120}, {401, 600, 400},
                        {400, 600, 400}, {100, 250, 50}};
  for (const Case& c : cases)
    EXPECT_EQ(ReportWindowModel::ClampLowerPane(c.height, c.bottom), c.expected) << c.height << " " << c.bottom;
}

TEST(ReportWindow, TradeListColours) {
  struct Case {
    int column;
    const char* text;
    gdi::COLORREF color;  // COLORREF: red 0x0000FF, blue 0xFF0000
  };
  const Case cases[] = {{8, "0.00", 0},         {8, "-3.00", 0xFF0000}, {8, "3.00", 0x0000FF},
                        {7, "-3", 0xFF0000},    {7, "3", 0x0000FF},     {4, "3.00", 0},
                        {2, "买", 0x0000FF},    {2, "卖", 0xFF0000},    {8, "", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ReportWindowModel::TextColor(c.column, c.text), c.color) << c.column << " " << c.text;
  EXPECT_EQ(ReportWindowModel::Background(0, 0), 0xD9ECE9u);
  EXPECT_EQ(ReportWindowModel::Background(1, 0), 0xD9E9ECu);
  EXPECT_EQ(ReportWindowModel::Background(1, 5), 0xFFFFFFu);
}

TEST(ReportWindow, ColumnWidths) {
  // w = 480 / 24 = 20; a title of n wide characters is 2n narrow: 6 x 2n + 30
  // ("序号" 54, "手续费" 66, "盈亏金额" 78) beats every share.
  EXPECT_EQ(ReportWindowModel::ColumnWidths(480, 6), (std::vector<int>{54, 54, 54, 54, 54, 54, 66, 78, 78, 78}));
  // A wide tab: the shares win (w = 48).
  EXPECT_EQ(ReportWindowModel::ColumnWidths(1152, 6),
            (std::vector<int>{54, 96, 96, 96, 96, 96, 96, 96, 144, 144}));
  EXPECT_EQ(ReportWindowModel::NarrowLength("rb2505合约"), 10);
}
