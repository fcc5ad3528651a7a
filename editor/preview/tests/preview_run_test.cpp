// The quick evaluation's checks and hand-over, the result tabs' rows, widths
// and colours, the kept indicator list and the chart's indicator menu.
#include <gtest/gtest.h>

#include "foundation/timeutil.h"
#include "platform/json.h"
#include "preview/preview_indicators.h"
#include "preview/preview_run.h"
#include "preview/result_tabs.h"
#include "reports/evaluation_report.h"
#include "reports/probability.h"
#include "testing/suite_test.h"
#include "catalogue_fixture.h"

namespace {

// --- PreviewRunChecks ---

const std::int64_t kNow = Time_StringToTime("2025-06-04 10:00:00", 0);
// The result is midnight of the date, while kNow is 10:00 in the morning. That makes the day of
// kNow count as already begun and the day after as still to come, which the end-date cases rely
// on.
std::int64_t Day(const char* date) { return Time_StringToTime(std::string(date) + " 00:00:00", 0); }

// The fields start out valid, so a test changes just the one it is about and any refusal comes
// from that change. GoogleTest builds a new fixture for each TEST_F, but the rows of a table
// inside one test share the panes and the recorded asks.
struct PreviewRunChecks : ::testing::Test {
  SidePanes panes;
  // SetUp does not empty this list, so a loop that compares or expects no asks has to mind what
  // earlier rows left in it.
  std::vector<std::string> tradeDayAsks;
  PreviewRun::HasTradeDays tradeDays = [this](const std::string& code, const std::string& s, const std::string& e) {
    tradeDayAsks.push_back(code + " " + s + "-" + e);
    return s != "20250531";  // a weekend alone
  };
  // The parameter texts equal the values SetUp stores in the panes, so a run with unchanged fields
  // leaves the stored parameters as they are.
  PreviewRunFields Fields() const {
    PreviewRunFields f;
    f.gridTexts = {"3", "20"};
    f.start = Day("2025-03-03");
    f.end = Day("2025-03-07");
    f.capital = "1000000";
    f.code = "rb2505";
    f.cycleCount = 1;
    f.unitIndex = 1;
    return f;
  }
  // The loops also call this by hand, because an accepted run writes the typed parameters back
  // into the panes and the next row must start from N = 3 again.
  void SetUp() override { panes.SetParams({{"N", "3"}, {"M", "20"}}); }
  PreviewRefusal Run(const PreviewRunFields& f, PreviewRunOrder& order) {
    return PreviewRun::Check(f, kNow, panes, tradeDays, true, order);
  }
};

// A value is accepted up to and including 10000000; 10000000.5 and -1 are refused and the stored
// text stays "3". An accepted change is stored with six decimals, so "1.5" becomes "1.500000".
TEST_F(PreviewRunChecks, ParameterValuesAreCheckedAndStoredAsTheRunnerGetsThem) {
  struct Case {
    std::string text;
    std::string refusal;  // "" passes
    std::string stored;
  } cases[] = {
      {"10000000.5", SidePanes::kParamRangeMessage, "3"},
      {"-1", SidePanes::kParamRangeMessage, "3"},
      {"10000000", "", "10000000.000000"},
      {"3.000000001", "", "3"},  // equal within 1e-8: the text stays
      {"1.5", "", "1.500000"},
  };
  for (const Case& c : cases) {
    // Without this reset the row "10000000" would leave N at that value, and "3.000000001" would
    // then no longer be compared with 3.
    SetUp();
    PreviewRunFields f = Fields();
    f.gridTexts[0] = c.text;
    PreviewRunOrder order;
    const PreviewRefusal r = Run(f, order);
    EXPECT_EQ(r.text, c.refusal) << c.text;
    EXPECT_EQ(panes.Params()[0].second, c.stored) << c.text;
    if (!c.refusal.empty()) {
      EXPECT_EQ(r.caption, "温馨提示");
      EXPECT_TRUE(order.values.empty()) << "nothing handed over";
      // This holds because the refused rows stand first in the table. The list is not cleared
      // between rows, so a refused row placed after a passing one would find the earlier question
      // here and fail.
      EXPECT_TRUE(tradeDayAsks.empty()) << "later checks not reached";
    } else {
      ASSERT_EQ(order.values.size(), 2u) << c.text;
      // The runner's number has to come from the stored text, not the typed one: for "3.000000001"
      // the order must hold 3, and the typed value would lie outside the few rounding steps this
      // comparison allows.
      EXPECT_DOUBLE_EQ(order.values[0], std::atof(c.stored.c_str()));
      EXPECT_DOUBLE_EQ(order.values[1], 20);
    }
  }
}

// Start and end may be the same day, and the end may be the day of kNow but not the next. Capital
// must be above 0 and at most 10^12: 1000000000000 passes and one more is refused. Empty text and
// letters get the same message as 0.
TEST_F(PreviewRunChecks, DatesCapitalAndTradingDaysInTheirOrder) {
  struct Case {
    const char* what;
    const char* start;
    const char* end;
    std::string capital;
    std::string refusal;
  } cases[] = {
      {"one day", "2025-03-04", "2025-03-04", "1000000", ""},
      {"end today", "2025-03-04", "2025-06-04", "1000000", ""},
      {"end tomorrow", "2025-03-04", "2025-06-05", "1000000", PreviewRun::kDateMessage},
      {"end before start", "2025-03-05", "2025-03-04", "1000000", PreviewRun::kDateMessage},
      {"capital 0", "2025-03-03", "2025-03-07", "0", "初始资金需大于0！"},
      {"capital negative", "2025-03-03", "2025-03-07", "-5", "初始资金需大于0！"},
      {"capital empty", "2025-03-03", "2025-03-07", "", "初始资金需大于0！"},
      {"capital letters", "2025-03-03", "2025-03-07", "abc", "初始资金需大于0！"},
      {"capital 500000000", "2025-03-03", "2025-03-07", "500000000", ""},
      {"beyond 32 bits", "2025-03-03", "2025-03-07", "5000000000", ""},
      {"10^12", "2025-03-03", "2025-03-07", "1000000000000", ""},
      {"above 10^12", "2025-03-03", "2025-03-07", "1000000000001", "初始资金过大"},
      {"far above", "2025-03-03", "2025-03-07", "99999999999999999999999", "初始资金过大"},
      {"no trading day", "2025-05-31", "2025-06-01", "1000000", "您选择的时间段无交易，请重新输入时间！"},
  };
  for (const Case& c : cases) {
    SetUp();
    // The asks of earlier rows are dropped here since SetUp leaves them alone.
    tradeDayAsks.clear();
    PreviewRunFields f = Fields();
    f.start = Day(c.start);
    f.end = Day(c.end);
    f.capital = c.capital;
    PreviewRunOrder order;
    const PreviewRefusal r = Run(f, order);
    EXPECT_EQ(r.text, c.refusal) << c.what;
    if (c.refusal.empty()) {
      EXPECT_EQ(order.startText, Time_TimeToString(f.start, 4)) << c.what;
      EXPECT_EQ(order.endText, Time_TimeToString(f.end, 4)) << c.what;
      // Turning the number back into text catches a capital cut to a narrower type: 5000000000
      // does not fit in 32 bits and would come back as another figure.
      EXPECT_EQ(std::to_string(order.capital), c.capital) << c.what;
    } else {
      EXPECT_EQ(r.caption, "温馨提示") << c.what;
      // This covers the calendar's refusal too, so the day texts must not be left in the order
      // when that late check fails.
      EXPECT_TRUE(order.startText.empty()) << c.what;
    }
  }
  // The trading days are asked of the contract with the two day texts.
  SetUp();
  tradeDayAsks.clear();
  PreviewRunOrder order;
  ASSERT_FALSE(Run(Fields(), order));
  // Comparing the whole list also proves that one run asks the calendar exactly once. The days
  // reach it as eight digits without separators.
  EXPECT_EQ(tradeDayAsks, (std::vector<std::string>{"rb2505 20250303-20250307"}));
}

// The unit index selects the length of a unit in seconds: 0 gives 1, 1 gives 60, 2 gives 3600 and
// 3 gives 86400. Count and unit are judged together, so 3 hours pass while 4 are refused, and of
// the day counts tried 1 passes and 2 does not.
TEST_F(PreviewRunChecks, CycleUnitsAndTheirCheck) {
  struct Case {
    int unitIndex;
    int count;
    int unit;
    bool passes;
  } cases[] = {{0, 5, 1, true}, {0, 7, 1, false}, {1, 120, 60, true}, {2, 3, 3600, true},
               {2, 4, 3600, false}, {3, 1, 86400, true}, {3, 2, 86400, false}};
  for (const Case& c : cases) {
    PreviewRunFields f = Fields();
    f.unitIndex = c.unitIndex;
    f.cycleCount = c.count;
    PreviewRunOrder order;
    const PreviewRefusal r = Run(f, order);
    // A PreviewRefusal tests true when the run was refused, so its negation is what must match the
    // passes column.
    EXPECT_EQ(!r, c.passes) << c.unitIndex << " " << c.count << " " << r.text;
    if (c.passes) {
      EXPECT_EQ(order.cycleUnit, c.unit);
      EXPECT_EQ(order.cycleCount, c.count);
    }
  }
}

TEST_F(PreviewRunChecks, ReportHeaderContractMapAndTheRunsEnd) {
  const ReportHeader h = PreviewRun::Header("MaCross", Day("2025-03-03"), Day("2025-03-07"), "u1", kNow);
  EXPECT_EQ(h.name, "MaCross");
  EXPECT_EQ(h.period, "2025-03-03至2025-03-07");
  EXPECT_EQ(h.account, "u1");
  EXPECT_EQ(h.endTime, "2025-06-04 10:00:00");

  ContractFactsTable facts;
  // The fact 12.5 must arrive as 12 in the integer field, the fraction dropped. The single margin
  // ratio 0.09 has to fill both the long and the short ratio.
  facts.Add("rb2505", {12.5, 0, 1, 0.09}, {});
  TradeType t;
  t.strCode = "rb2505";
  const auto map = PreviewRun::ContractMap({t}, facts);
  ASSERT_EQ(map.count("rb2505"), 1u);
  EXPECT_EQ(map.at("rb2505").nVolumeMultiple, 12);
  EXPECT_DOUBLE_EQ(map.at("rb2505").dLongMarginRatio, 0.09);
  EXPECT_DOUBLE_EQ(map.at("rb2505").dShortMarginRatio, 0.09);
  // The map follows the trades and not the table: with no trades it is empty although the table
  // knows rb2505.
  EXPECT_TRUE(PreviewRun::ContractMap({}, facts).empty());

  // The calls must come in this order, since each expectation depends on the state the last one
  // left. A stop is accepted once, and the run still has to report its end afterwards: the first
  // Tick(true) returns true and clears Running, and a further one returns false.
  PreviewRun run;
  EXPECT_FALSE(run.Stop()) << "no run: nothing";
  run.Started();
  EXPECT_FALSE(run.Tick(false));
  EXPECT_TRUE(run.Stop());
  EXPECT_FALSE(run.Stop()) << "a second stop: nothing";
  EXPECT_TRUE(run.Tick(true));
  EXPECT_FALSE(run.Running());
  EXPECT_FALSE(run.Tick(true)) << "ended once";

  EXPECT_EQ(PreviewRun_EndNote(EvaluationRunState::Complete, ""), "");
  // A stopped run gets a fixed note whatever text is passed in, while a failed one must carry the
  // passed text, here a file name, inside its note.
  EXPECT_EQ(PreviewRun_EndNote(EvaluationRunState::Stopped, "评测被停止"), "评测已停止，结果不完整");
  EXPECT_NE(PreviewRun_EndNote(EvaluationRunState::Failed, "rb2505-f-20250303.dat").find("rb2505-f-20250303.dat"),
            std::string::npos);
}

// --- ResultRows ---

TradeType Fill(SIGNAL_KIND kind, double price, const char* time, double fee = 1.25) {
  TradeType t;
  t.strCode = "rb2505";
  t.direction = kind;
  t.price = price;
  t.vol = 2;
  t.fee = fee;
  // TradeType holds its time as a double, hence the cast from whole seconds.
  t.tradeTime = static_cast<double>(Time_StringToTime(time, 0));
  return t;
}

TEST(ResultRows, TradeRowsFromTheCumulativeLists) {
  const std::vector<TradeType> trades = {
      Fill(LONG_BUY, 3500, "2025-03-03 21:05:00"),  Fill(LONG_SELL, 3497, "2025-03-03 21:30:00"),
      Fill(SHORT_BUY, 3497, "2025-03-03 21:30:00"), Fill(SHORT_SELL, 3494, "2025-03-03 22:00:00"),
      Fill(LONG_BUY, 3494, "2025-03-04 09:05:00"),  Fill(LONG_SELL, 3494, "2025-03-04 09:30:00"),
  };
  // Cumulative points and money per row, as the summary gives them.
  const std::vector<double> points = {0, -3, -3, 0, 0, 0};
  const std::vector<double> money = {0, -60, -60, 0.5, 0.5, 0.5};
  ResultTabs tabs;
  // Column 7 is the step between neighbouring entries of the cumulative points, and columns 8 and
  // 9 show the running totals. Row 1 gives -3 - 0 = -3.0, row 3 gives 0 - (-3) = 3.0. The last
  // argument sets the decimals of prices and points, not of fee and money.
  tabs.BuildTradeRows(trades, points, money, 1);
  const auto& rows = tabs.TradeRows();
  ASSERT_EQ(rows.size(), 6u);
  // The plain "0" in column 7 stands for no difference at all, unlike the "0.0" in row 5, which is
  // a computed difference that happens to be zero.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "rb2505", "买", "开", "3500.0", "2", "1.25", "0", "0.0", "0.00",
                                               "2025-03-03 21:05:00"}));
  EXPECT_EQ(rows[1][2], "卖");
  EXPECT_EQ(rows[1][3], "平");
  EXPECT_EQ(rows[1][7], "-3.0");
  EXPECT_EQ(rows[1][9], "-60.00") << "money with two decimals whatever the price decimals";
  // An opening row: "0" and the cumulative values of the row before.
  EXPECT_EQ(rows[2][2], "卖");
  EXPECT_EQ(rows[2][3], "开");
  EXPECT_EQ(rows[2][7], "0");
  EXPECT_EQ(rows[2][8], "-3.0");
  EXPECT_EQ(rows[2][9], "-60.00");
  EXPECT_EQ(rows[3][2], "买");
  EXPECT_EQ(rows[3][3], "平");
  EXPECT_EQ(rows[3][7], "3.0");
  EXPECT_EQ(rows[5][7], "0.0");

  // The first row never shows a difference, a closing one neither; past the
  // list's end the last two entries give it.
  tabs.BuildTradeRows({Fill(LONG_SELL, 3500, "2025-03-03 21:05:00"), Fill(LONG_SELL, 3501, "2025-03-03 21:06:00"),
                       Fill(LONG_SELL, 3502, "2025-03-03 21:07:00")},
                      {5, 7}, {}, 0);
  // The list {5, 7} is shorter than the three trades. Row 1 gives 7 - 5 = 2; row 2 has no entry of
  // its own, so it repeats that difference and the last total, 7. Row 0 shows "0" although its
  // total is 5.
  EXPECT_EQ(tabs.TradeRows()[0][7], "0");
  EXPECT_EQ(tabs.TradeRows()[1][7], "2");
  EXPECT_EQ(tabs.TradeRows()[2][7], "2");
  EXPECT_EQ(tabs.TradeRows()[2][8], "7");
  EXPECT_EQ(tabs.TradeRows()[2][9], "0.00") << "empty list: 0";
  tabs.BuildTradeRows({Fill(LONG_SELL, 3500, "2025-03-03 21:05:00"), Fill(LONG_SELL, 3501, "2025-03-03 21:06:00")},
                      {5}, {}, 0);
  EXPECT_EQ(tabs.TradeRows()[1][7], "0") << "one entry: no difference";
}

TEST(ResultRows, CellColoursHeaderAndWidths) {
  struct Case {
    int column;
    std::string text;
    std::optional<gdi::COLORREF> colour;
  } cases[] = {
      {8, "-3.00", gdi::RGB(0, 0, 255)}, {8, "3.00", gdi::RGB(255, 0, 0)}, {8, "0", std::nullopt},
      {8, "0.00", gdi::RGB(255, 0, 0)},  {7, "-1", gdi::RGB(0, 0, 255)},   {6, "-3.00", std::nullopt},
      {2, "买", gdi::RGB(255, 0, 0)},    {2, "卖", gdi::RGB(0, 0, 255)},   {9, "-60.00", std::nullopt},
  };
  // The colour is chosen from the column and the text, not from a number: in column 8 "0" has no
  // colour but "0.00" is red like a gain. Of the columns tried, 6 and 9 stay uncoloured even with
  // a minus sign.
  for (const Case& c : cases) EXPECT_EQ(ResultTabs::TextColour(c.column, c.text), c.colour) << c.column << c.text;

  EvaluationReport report;
  ProbabilityAnalysis probability;
  ResultTabs tabs;
  // Before any run "成交记录" shows the header only.
  ASSERT_TRUE(tabs.ShowListForTab("成交记录", report, probability));
  // The header is row 0 of the list, so entry n of TradeRows appears as row n + 1.
  EXPECT_EQ(tabs.RowCount(), 1);
  ASSERT_EQ(tabs.ColumnCount(), 11);
  EXPECT_EQ(tabs.Headers(), ResultTabs::TradeHeaders());
  EXPECT_EQ(tabs.Cell(0, 10).text, "成交时间");
  EXPECT_EQ(tabs.Cell(0, 3).background, gdi::RGB(233, 236, 217));
  // Reading past the last row must give a blank cell instead of failing.
  EXPECT_FALSE(tabs.Cell(1, 0).colour);
  EXPECT_TRUE(tabs.Cell(1, 0).text.empty()) << "beyond the rows";

  tabs.BuildTradeRows({Fill(LONG_BUY, 3500, "2025-03-03 21:05:00")}, {0}, {0}, 0);
  EXPECT_EQ(tabs.RowCount(), 1) << "the built rows show when the tab is chosen";
  // False means that this tab has no list to show.
  EXPECT_FALSE(tabs.ShowListForTab("评测概览", report, probability));
  EXPECT_TRUE(tabs.ShowListForTab("成交记录", report, probability));
  EXPECT_EQ(tabs.RowCount(), 2);
  EXPECT_EQ(tabs.Cell(1, 0).background, gdi::RGB(236, 233, 217));
  EXPECT_EQ(tabs.Cell(1, 1).background, gdi::RGB(255, 255, 255));
  EXPECT_EQ(tabs.Cell(1, 2).colour, gdi::RGB(255, 0, 0));

  // Widths: a text is 10 pixels a byte here.
  const auto width = [](const std::string& t) { return static_cast<int>(t.size()) * 10; };
  const std::vector<int> w = tabs.ColumnWidths(width);
  ASSERT_EQ(w.size(), 11u);
  // The header is two Chinese characters of three bytes each in UTF-8, so 60 pixels plus the usual
  // 30. 成交时间 has four characters, 120 pixels, and comes to 2 * 120 + 50 = 290.
  EXPECT_EQ(w[0], 60 + 30);
  EXPECT_EQ(w[10], 2 * 120 + 50) << "成交时间: twice plus 50";
  // The excursion table's headers.
  ASSERT_TRUE(tabs.ShowListForTab("平仓分析", report, probability));
  ASSERT_EQ(tabs.ColumnCount(), 12);
  const std::vector<int> x = tabs.ColumnWidths(width);
  EXPECT_EQ(x[3], 2 * 120 + 50) << "建仓时间";
  EXPECT_EQ(x[8], 2 * 180 + 2) << "最佳平仓时间: twice plus 2";
  EXPECT_EQ(x[9], 150 + 30);
  EXPECT_EQ(ResultTabs::HeaderHeight(17), 32);
  ASSERT_TRUE(tabs.ShowListForTab("交易记录", report, probability));
  EXPECT_EQ(tabs.ColumnCount(), 21);
  // 交易记录 is a different tab from 成交记录: the fill built above does not appear here, and the empty
  // report leaves just the header.
  EXPECT_EQ(tabs.RowCount(), 1);
}

// --- PreviewIndicators ---

using previewtest::Catalogue;
using previewtest::Entry;

TEST(PreviewIndicators, TheKeptListAddsRemovesByCatalogueName) {
  // The kept list is a file under the install directory, so the temporary one has to exist before
  // the first update.
  suitetest::TempInstallDir install;
  const auto catalogue = Catalogue();
  // The first argument 0 adds and 1 removes. Adding does not look for duplicates, so MA2 is kept
  // twice and the order of the calls is the order of the list.
  ASSERT_TRUE(PreviewIndicatorList_Update(0, "MA2", catalogue));
  ASSERT_TRUE(PreviewIndicatorList_Update(0, "NONE", catalogue));
  ASSERT_TRUE(PreviewIndicatorList_Update(0, "MA2", catalogue));
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"MA2", "NONE", "MA2"}));
  // Indented, the one key "array".
  const std::string text = install.read("config/PreviewIndicator.json");
  EXPECT_NE(text.find("\n\t\"array\" : "), std::string::npos) << text;
  Json::Value root;
  ASSERT_TRUE(plat::ParseJsonObject(text, root));
  EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"array"}));
  EXPECT_EQ(root["array"][1]["key"].asString(), "NONE");
  // The display name gives the indicator name; both entries go.
  ASSERT_TRUE(PreviewIndicatorList_Update(1, "均线二", catalogue));
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"NONE"}));
  // A name matching no display name removes the entries equal to it.
  ASSERT_TRUE(PreviewIndicatorList_Update(0, "KDJ", catalogue));
  ASSERT_TRUE(PreviewIndicatorList_Update(1, "KDJ", catalogue));
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"NONE"}));
  ASSERT_TRUE(PreviewIndicatorList_Update(1, "NONE", catalogue));
  EXPECT_TRUE(PreviewIndicatorList_Read().empty());
}

TEST(PreviewIndicators, TheCatalogueMenuAndItsCommands) {
  std::vector<IndicatorEntry> c = Catalogue();
  const auto menu = PreviewIndicatorMenu(c);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].title, "趋势指标（主图）");
  ASSERT_EQ(menu[0].entries.size(), 2u);
  // Each group owns a thousand command numbers: group 2 starts at 22000 and its entry 1 is 22001.
  // The lookup turns a number back into group and entry and gives null when there is no such
  // entry, as for 22002.
  EXPECT_EQ(menu[0].entries[0], (std::pair<int, std::string>{22000, "均线二"}));
  EXPECT_EQ(menu[0].entries[1].first, 22001);
  EXPECT_EQ(PreviewIndicatorOfCommand(c, 22001)->name, "NONE");
  EXPECT_EQ(PreviewIndicatorOfCommand(c, 22002), nullptr);
  EXPECT_EQ(PreviewIndicatorOfCommand(c, 23000), nullptr);
  EXPECT_EQ(PreviewIndicatorOfCommand(c, 40101), nullptr);
  // Groups from 10 on and entries from 1000 on are not offered.
  c.resize(11);
  // Group 10 gets a name as well, so its absence from the menu comes from its index and not from a
  // blank title.
  for (std::size_t g = 3; g < 11; ++g) c[g].name = "组" + std::to_string(g);
  c[2].list.resize(1001, Entry("X", "X"));
  const auto big = PreviewIndicatorMenu(c);
  ASSERT_EQ(big.size(), 8u) << "groups 2..9";
  EXPECT_EQ(big.back().title, "组9");
  EXPECT_EQ(big[0].entries.size(), 1000u);
  // Entry 999 gets 22000 + 999 = 22999. A further entry would take 23000, which is the first
  // number of group 3, so the list has to stop there.
  EXPECT_EQ(big[0].entries.back().first, 22999);

  EXPECT_TRUE(PreviewOffersIndicatorCommands(true, "MA", "MaCross"));
  EXPECT_FALSE(PreviewOffersIndicatorCommands(true, "MaCross", "MaCross")) << "the strategy's own: the catalogue";
  EXPECT_FALSE(PreviewOffersIndicatorCommands(false, "MA", "MaCross"));
  // Fractions are cut, not rounded, so "7.8" gives 7, and a text that is no number gives 0. The
  // values keep the order of the parameters.
  EXPECT_EQ(PreviewWholeParams({{"N", "7.8"}, {"M", "20.00"}, {"K", "x"}}), (std::vector<double>{7, 20, 0}));
  EXPECT_TRUE(PreviewWholeParams({}).empty());
}

}  // namespace
