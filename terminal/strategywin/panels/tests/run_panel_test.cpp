// The run panel's profit curve, fill rows, layout and hover tip. Money is 10
// a price point throughout; fills are given newest first, as the record
// store hands them out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/text.h"
#include "panels/run_panel_model.h"
#include "trading/trade_env.h"
#include "trading/trade_record.h"
#include "testing/suite_test.h"

namespace {

// The trade number is made from the time, so time 40 gives "T40" and a row can be traced back to
// its fill.
TradeFillRecord F(int direction, double price, int lots, double time) {
  TradeFillRecord r;
  r.strCode = "rb2505";
  r.nDirection = direction;
  r.dTradePrice = price;
  r.nTradedVol = lots;
  r.dTradeTime = time;
  r.strTradeNo = "T" + std::to_string(static_cast<int>(time));
  return r;
}

// The contract code is ignored, which keeps expected money at ten times the points.
double TenAPoint(const std::string&, double points) { return points * 10; }

constexpr int kOpenShort = 1, kCloseShort = 2, kOpenLong = 3, kCloseLong = 4;

// The input runs newest first but both expected lists run oldest first. The curve has one point
// per close, while pointsPerFill has one running total per fill, opens included.
struct CurveCase {
  const char* what;
  std::vector<TradeFillRecord> fills;          // newest first
  std::vector<MoneyPoint> curve;               // oldest close first
  std::vector<double> pointsPerFill;           // oldest fill first
};

}  // namespace

// Traced for the first case: the close of 2 lots at 110 takes the open at 105 for 5 points, then
// the one at 100 for 10, giving 15 points and 150 money. In the +10 then -4 case the totals run 0,
// 10, 10, 6, since an open repeats the total before it.
TEST(RunPanel, MatchingCasesGiveTheCurveAndTheRunningPoints) {
  const std::vector<CurveCase> cases = {
      {"a close takes the newest earlier open first, then the next",
       {F(kCloseLong, 110, 2, 40), F(kOpenLong, 105, 1, 30), F(kOpenLong, 100, 1, 20)},
       {{150, 40}},
       {0, 0, 15}},
      {"one lot closed takes the newest open, not the oldest",
       {F(kCloseLong, 110, 1, 40), F(kOpenLong, 105, 1, 30), F(kOpenLong, 100, 1, 20)},
       {{50, 40}},
       {0, 0, 5}},
      {"an open at the close's own time does not match",
       {F(kCloseLong, 110, 1, 30), F(kOpenLong, 100, 1, 30)},
       {{0, 30}},
       {0, 0}},
      {"a close-short gains when the price fell",
       {F(kCloseShort, 95, 1, 20), F(kOpenShort, 100, 1, 10)},
       {{50, 20}},
       {0, 5}},
      {"a close-long never takes an open-short",
       {F(kCloseLong, 110, 1, 20), F(kOpenShort, 100, 1, 10)},
       {{0, 20}},
       {0, 0}},
      {"opens without a close add no point",
       {F(kOpenLong, 101, 1, 20), F(kOpenLong, 100, 1, 10)},
       {},
       {0, 0}},
      {"+10 then -4 points run to 100 and 60",
       {F(kCloseLong, 96, 1, 40), F(kOpenLong, 100, 1, 30), F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)},
       {{100, 20}, {60, 40}},
       {0, 10, 10, 6}},
      {"two closes share one open of two lots",
       {F(kCloseLong, 104, 1, 40), F(kCloseLong, 102, 1, 30), F(kOpenLong, 100, 2, 10)},
       {{20, 30}, {60, 40}},
       {0, 2, 6}},
      {"a close larger than the opens keeps its unmatched rest",
       {F(kCloseLong, 110, 3, 40), F(kOpenLong, 100, 1, 10)},
       {{100, 40}},
       {0, 10}},
      {"fills of other codes take no part",
       {F(kCloseLong, 110, 1, 40), F(5, 1, 1, 35), F(kOpenLong, 100, 1, 10)},
       {{100, 40}},
       {0, 0, 10}},
  };
  for (const CurveCase& c : cases) {
    // A new calculator for each case, because it keeps its running values between calls.
    PlCurveCalc calc(TenAPoint);
    std::vector<MoneyPoint> out;
    calc.GetPlCurveData(c.fills, out);
    // Fatal on a wrong size, since the loop below indexes both lists by the same i.
    ASSERT_EQ(out.size(), c.curve.size()) << c.what;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_DOUBLE_EQ(out[i].money, c.curve[i].money) << c.what << " point " << i;
      EXPECT_DOUBLE_EQ(out[i].time, c.curve[i].time) << c.what << " point " << i;
    }
    ASSERT_EQ(calc.PointsPerFill().size(), c.pointsPerFill.size()) << c.what;
    for (std::size_t i = 0; i < c.pointsPerFill.size(); ++i) {
      EXPECT_DOUBLE_EQ(calc.PointsPerFill()[i], c.pointsPerFill[i]) << c.what << " fill " << i;
      EXPECT_DOUBLE_EQ(calc.MoneyPerFill()[i], c.pointsPerFill[i] * 10) << c.what << " fill " << i;
    }
  }
}

// An empty fill list gives no curve points but does not reset the calculator: the totals 0 and 10
// of the earlier call are still there.
TEST(RunPanel, NoFillsLeaveTheRunningProfitAsItWas) {
  PlCurveCalc calc(TenAPoint);
  std::vector<MoneyPoint> out;
  calc.GetPlCurveData({F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)}, out);
  std::vector<MoneyPoint> none;
  calc.GetPlCurveData({}, none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(calc.PointsPerFill(), (std::vector<double>{0, 10}));
}

// The close at 25 can look only at the open at 5, because the open at 30 is later than it. With
// that open's lots negative it adds 0, and the close at 40 still earns 10 points, or 100 money.
TEST(RunPanel, ADamagedOpenIsLoggedAndTheNextCloseStillMatches) {
  // Created before the log path is set, so the relative path lands in a temporary folder the test
  // can read back.
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  PlCurveCalc calc(TenAPoint);
  std::vector<MoneyPoint> out;
  // The newest close takes the open at 30; the older close reaches the
  // damaged open (negative lots) first and keeps 0.
  calc.GetPlCurveData({F(kCloseLong, 110, 1, 40), F(kOpenLong, 100, 1, 30), F(kCloseLong, 120, 1, 25),
                       F(kOpenLong, 100, -1, 5)},
                      out);
  // The log path is global, so it is cleared before the checks; a failing ASSERT returns early and
  // would otherwise leave it set.
  File_SetLogFilePath("");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0].money, 0);
  EXPECT_DOUBLE_EQ(out[1].money, 100);
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find("<CModelRunDlg::GetPlCurveData>:数据异常 continue"), std::string::npos) << log;
}

TEST(RunPanel, AnExceptionEmptiesTheCurveAndIsLogged) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  PlCurveCalc calc([](const std::string&, double) -> double { throw std::runtime_error("no contract"); });
  // Starts with a point in it to prove that the failure clears what the caller passed in, not
  // merely that nothing is added. The exception itself must not reach the caller.
  std::vector<MoneyPoint> out{{1, 1}};
  calc.GetPlCurveData({F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)}, out);
  File_SetLogFilePath("");
  EXPECT_TRUE(out.empty());
  EXPECT_NE(install.read("system/error/formula.txt").find("获取策略盈亏曲线异常,清除所有的资金数据"), std::string::npos);
}

// The fills earn 0, +10, 0 and -4 points from oldest to newest, so the running totals are 0, 10,
// 10, 6. The rows show them reversed, with serial 1 on the newest fill.
TEST(RunPanel, RowsCountFromTheNewestAndShowTheRunningValuesWithTheContractsDecimals) {
  RunPanelModel model(TenAPoint, [](const std::string&) { return 2; });
  std::vector<TradeFillRecord> fills = {F(kCloseLong, 96, 1, 40), F(kOpenLong, 100, 1, 30),
                                        F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)};
  fills[0].strDirect = "平多";
  // The fee is text in the record and is shown unchanged, whereas points and money are formatted
  // with the contract's decimals.
  fills[0].dCommision = "1.75";
  ASSERT_TRUE(model.RefreshTradeList("成交记录", fills));
  const auto& rows = model.Rows();
  ASSERT_EQ(rows.size(), 4u);
  // serial, points, money of each row, newest on top.
  const std::vector<std::array<std::string, 3>> expected = {
      {"1", "6.00", "60.00"}, {"2", "10.00", "100.00"}, {"3", "10.00", "100.00"}, {"4", "0.00", "0.00"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], expected[i][0]) << i;
    EXPECT_EQ(rows[i][7], expected[i][1]) << i;
    EXPECT_EQ(rows[i][8], expected[i][2]) << i;
  }
  EXPECT_EQ(rows[0][3], "平多");
  EXPECT_EQ(rows[0][6], "1.75") << "the fee as stored";
  EXPECT_EQ(rows[0][11], "T40");
  EXPECT_EQ(rows[3][11], "T10");
}

// Fills of two contracts with 1 and 3 price decimals: every row's running
// values take the decimals of the oldest fill's contract.
TEST(RunPanel, TheDecimalsOfAllRowsAreThoseOfTheOldestFillsContract) {
  const std::map<std::string, int> decimals = {{"rb2505", 1}, {"au2506", 3}};
  auto withCode = [](TradeFillRecord f, const char* code) {
    f.strCode = code;
    return f;
  };
  struct Case {
    const char* oldest;  // the code of the two oldest fills
    const char* newest;  // the code of the two newest
  };
  // Both orders are run so that taking the newest fill's contract, or the larger or smaller number
  // of decimals, would fail one of them.
  for (const Case& c : {Case{"rb2505", "au2506"}, Case{"au2506", "rb2505"}}) {
    RunPanelModel model(TenAPoint, [&](const std::string& code) { return decimals.at(code); });
    // The prices have fractions that show the rounding: 10.26 points read "10.3" with one decimal
    // and "10.260" with three.
    const std::vector<TradeFillRecord> fills = {
        withCode(F(kCloseLong, 96.5, 1, 40), c.newest), withCode(F(kOpenLong, 100, 1, 30), c.newest),
        withCode(F(kCloseLong, 110.26, 1, 20), c.oldest), withCode(F(kOpenLong, 100, 1, 10), c.oldest)};
    ASSERT_TRUE(model.RefreshTradeList("成交记录", fills));
    ASSERT_EQ(model.Rows().size(), 4u);
    // Running points, oldest fill first: 0, 10.26, 10.26, 10.26 - 3.5; money 10 a point.
    const double points[4] = {0, 10.26, 10.26, 10.26 - 3.5};
    const int n = decimals.at(c.oldest);
    for (std::size_t row = 0; row < 4; ++row) {
      const double p = points[3 - row];  // rows run newest first
      EXPECT_EQ(model.Rows()[row][7], Str_Format("%.*f", n, p)) << c.oldest << " row " << row;
      EXPECT_EQ(model.Rows()[row][8], Str_Format("%.*f", n, p * 10)) << c.oldest << " row " << row;
    }
  }
}

// The fill count decides whether the rows are built again, so the same list passed twice answers
// false the second time. An empty list name also answers false and keeps the rows, while another
// list's name clears them and answers true even though the count is unchanged.
TEST(RunPanel, TheListIsRebuiltOnlyWhenTheFillCountChangesAndOtherListsEmptyIt) {
  RunPanelModel model(TenAPoint, [](const std::string&) { return 0; });
  std::vector<TradeFillRecord> fills = {F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)};
  EXPECT_TRUE(model.RefreshTradeList("成交记录", fills));
  EXPECT_FALSE(model.RefreshTradeList("成交记录", fills));
  EXPECT_EQ(model.Rebuilds(), 1);
  EXPECT_FALSE(model.RefreshTradeList("", {}));
  EXPECT_EQ(model.Rows().size(), 2u);
  // Inserted at the front to keep the newest-first order the model expects.
  fills.insert(fills.begin(), F(kOpenLong, 105, 1, 30));
  EXPECT_TRUE(model.RefreshTradeList("成交记录", fills));
  EXPECT_EQ(model.Rows().size(), 3u);
  EXPECT_TRUE(model.RefreshTradeList("其他", fills));
  EXPECT_TRUE(model.Rows().empty());
}

// RefreshCurve takes no fills: it works from those of the last RefreshTradeList, so that call must
// come first. It answers true when the points differ from the ones shown before.
TEST(RunPanel, EqualPointsAreNotDrawnAgain) {
  RunPanelModel model(TenAPoint, [](const std::string&) { return 0; });
  std::vector<TradeFillRecord> fills = {F(kCloseLong, 110, 1, 20), F(kOpenLong, 100, 1, 10)};
  model.RefreshTradeList("成交记录", fills);
  EXPECT_TRUE(model.RefreshCurve());
  EXPECT_FALSE(model.RefreshCurve());
  // The added pair earns 5 points, or 50 money, so the second curve point is 100 + 50 = 150.
  fills.insert(fills.begin(), {F(kCloseLong, 105, 1, 40), F(kOpenLong, 100, 1, 30)});
  model.RefreshTradeList("成交记录", fills);
  EXPECT_TRUE(model.RefreshCurve());
  ASSERT_EQ(model.Curve().size(), 2u);
  EXPECT_DOUBLE_EQ(model.Curve()[1].money, 150);
}

// The colour follows the direction words, buying and long in red, selling and short in blue. 平昨多
// is not among the coloured words and stays black, as does a number.
TEST(RunPanel, CellColoursFollowTheText) {
  struct Case {
    const char* text;
    gdi::COLORREF color;
  };
  const Case cases[] = {{"买", 0x0000FF}, {"开多", 0x0000FF}, {"平多", 0x0000FF}, {"卖", 0xFF0000},
                        {"开空", 0xFF0000}, {"平空", 0xFF0000}, {"平昨多", 0},     {"3.00", 0}};
  for (const Case& c : cases) EXPECT_EQ(RunPanelModel::TextColor(c.text), c.color) << c.text;
  // In these checks a zero in either argument gives the tinted background, and with neither zero
  // it is white.
  EXPECT_EQ(RunPanelModel::Background(0, 3), 0xD9E9ECu);
  EXPECT_EQ(RunPanelModel::Background(2, 0), 0xD9E9ECu);
  EXPECT_EQ(RunPanelModel::Background(2, 1), 0xFFFFFFu);
}

TEST(RunPanel, TheHoverTipComesAtMostOnceASecond) {
  // The throttle reads this variable through the lambda, so the test moves time by changing it
  // instead of sleeping.
  std::int64_t now = 1740963600;
  HoverTipThrottle tips([&] { return now; });
  const MoneyPoint point{150.4, 1740963600};
  // The value is shown without decimals, so 150.4 reads 150. This first tip uses up the current
  // second, and the next call gets nothing until the clock moves on.
  EXPECT_EQ(tips.Tip(point), std::optional<std::string>("数值 : 150\n时间 : 2025-03-03 09:00:00"));
  EXPECT_FALSE(tips.Tip(point).has_value());
  now += 1;
  EXPECT_TRUE(tips.Tip(point).has_value());
}

// The bottom pane starts at 225 and dragging down shrinks it. A drag of 175 leaves 50, which is
// kept; 176 leaves 49, so it becomes half of 600. In a client height of 245 the 225 still fits
// with 20 left over, but in 244 it does not and becomes 122.
TEST(RunPanel, LayoutKeepsTheBottomPaneOrResetsItToHalf) {
  struct Case {
    int drag;  // the edge dragged down by this many pixels before the layout
    int clientHeight;
    int bottom;
  };
  const Case cases[] = {{0, 600, 225}, {176, 600, 300}, {175, 600, 50}, {0, 245, 225}, {0, 244, 122}};
  for (const Case& c : cases) {
    RunPanelLayout layout;
    layout.Drag(c.drag);
    const auto places = layout.Layout({0, 0, 800, c.clientHeight});
    EXPECT_EQ(layout.BottomHeight(), c.bottom) << c.drag << " " << c.clientHeight;
    // The upper pane, the 5 pixel edge and the lower pane meet without gaps inside a margin of 10.
    // With height 600 and bottom 225 the upper ends at 370, the edge at 375 and the lower at 590.
    const int b = c.clientHeight, a = c.bottom;
    EXPECT_EQ(places.upper, (PanelRect{10, 10, 790, b - a - 5}));
    EXPECT_EQ(places.edge, (PanelRect{10, b - a - 5, 790, b - a}));
    EXPECT_EQ(places.lower, (PanelRect{10, b - a, 790, b - 10}));
  }
}

// The ids 1 to 5 are the numbers OnButton takes. The left edges step by 80, a width of 70 and a
// gap of 10; the last button is wider for its longer text.
TEST(RunPanel, ButtonsAndColumnWidths) {
  const auto buttons = RunPanelLayout::Buttons();
  ASSERT_EQ(buttons.size(), 5u);
  const int lefts[] = {90, 170, 250, 330, 410};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i].id, i + 1);
    EXPECT_EQ(buttons[i].place.left, lefts[i]);
    EXPECT_EQ(buttons[i].place.Width(), i == 4 ? 100 : 70);
  }
  EXPECT_STREQ(buttons[4].text, "策略运行信息");
  // W 620: f 20, the last column 620 - 520 - 70 = 30, raised to 12 + 30.
  const auto widths = RunPanelLayout::ColumnWidths(620, [](const std::string&) { return 12; });
  // Each title measures 12 here, so 42 is the least width a title needs; the columns of 50, 60 and
  // 80 already exceed it.
  EXPECT_EQ(widths, (std::vector<int>{50, 42, 42, 42, 42, 42, 42, 42, 60, 80, 80, 42}));
}

TEST(RunPanel, TheFillsComeFromTheTradingCoresRecordStore) {
  tradeEnv = ENV_HIS_SIM;  // no record file
  const std::string name = "面板_rb2505_1分钟";
  RunPanelModel model(TenAPoint, [](const std::string&) { return 0; });
  // The first refresh answers true even with no fills: a new model does not take a count of zero
  // as unchanged.
  EXPECT_TRUE(model.RefreshFromStore("成交记录", name));
  EXPECT_TRUE(model.Rows().empty());
  // The records are added oldest first; the store hands them back newest first, which puts T20 in
  // row 0.
  Trade_GetTradeRecord().AddRecord(name, F(kOpenLong, 100, 1, 10));
  Trade_GetTradeRecord().AddRecord(name, F(kCloseLong, 107, 1, 20));
  EXPECT_TRUE(model.RefreshFromStore("成交记录", name));
  ASSERT_EQ(model.Rows().size(), 2u);
  EXPECT_EQ(model.Rows()[0][11], "T20");
  // The close earns 107 - 100 = 7 points, 70 money, printed with the 0 decimals this model was
  // given.
  EXPECT_EQ(model.Rows()[0][8], "70");
}
