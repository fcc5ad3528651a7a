// The optimiser's shown results: the four sorts, a clicked row's details, the
// trade grid's cells, and the parameter set saved into the property file.
#include "paramtuner/logic/optimiser_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/strategysettings.h"
#include "testing/suite_test.h"

namespace {

using namespace Paramtuner;

// Builds one grid row whose cells sit at fixed indexes: parameters at 1, score at 2, net value at
// 4, annual return at 5 and drawdown at 9. The values are parsed from the same parameter text, so
// the two can't disagree.
ResultRow Row(const std::string& params, const std::string& score, const std::string& net, const std::string& annual,
              const std::string& drawdown, bool partial = false) {
  ResultRow r;
  r.texts = {"0", params, score, "1.00", net, annual, "1%", "50%", "1.0", drawdown, "0", "0"};
  r.values = ResultStep::ParamValues(params);
  r.partial = partial;
  return r;
}

std::vector<std::string> Column(const OptimiserResults& results, int column) {
  std::vector<std::string> out;
  for (const ResultRow& r : results.Rows()) out.push_back(r.texts[static_cast<std::size_t>(column)]);
  return out;
}

TEST(OptimiserResults, FourSortsRenumberAndTiesGoByParameters) {
  OptimiserResults results;
  // The partial row has the best figure in each of the four sorted columns, yet every expected
  // order puts it last. It proves that partial rows are placed after complete ones before figures
  // are compared.
  results.SetRows({Row("5,20", "12.50", "1.10", "8.00 %", "2.00 %"), Row("3,10", "30.00", "1.05", "12.50 %", "9.00 %"),
                   Row("7,30", "12.50", "1.30", "-3.00 %", "0.50 %"), Row("1,10", "9.00", "0.90", "2.00 %", "4.00 %"),
                   Row("9,9", "99.00", "2.00", "50.00 %", "0.10 %", true)});
  // Net value, annual return and score run from high to low, drawdown from low to high. The cells
  // are texts, but the order is numeric: 12.50 % stands ahead of 8.00 %, and -3.00 % comes last
  // among the complete rows.
  struct Case {
    int id;
    std::vector<std::string> order;
  } cases[] = {
      {kSortNetValue, {"7,30", "5,20", "3,10", "1,10", "9,9"}},
      {kSortAnnual, {"3,10", "5,20", "1,10", "7,30", "9,9"}},
      {kSortDrawdown, {"7,30", "5,20", "1,10", "3,10", "9,9"}},
      {kSortScore, {"3,10", "5,20", "7,30", "1,10", "9,9"}},  // 12.50 twice: 5,20 before 7,30
  };
  // The sorts run one after another on the same object, and the score comes last for a reason. The
  // drawdown sort leaves 7,30 ahead of 5,20, so a stable sort on the score alone would keep them
  // that way round; only the parameter tie rule gives the expected order.
  for (const Case& c : cases) {
    ASSERT_TRUE(results.Sort(c.id));
    EXPECT_EQ(Column(results, 1), c.order) << c.id;
    // Each row came in numbered 0, so 1 to 5 here shows that the sort rewrites the first cell by
    // position.
    EXPECT_EQ(Column(results, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"})) << c.id;
  }
  EXPECT_FALSE(results.Sort(5));
}

ContractFactsTable Facts() {
  ContractFactsTable facts;
  facts.Add("A", ContractTerms{10, 0, 1, 1}, {});
  return facts;
}

// The code has to match the entry added in Facts, and the volume of 1 keeps points and closes easy
// to work by hand.
TradeType Trade(SIGNAL_KIND kind, double price, double time) {
  TradeType t;
  t.strCode = "A";
  t.direction = kind;
  t.price = price;
  t.vol = 1;
  t.tradeTime = time;
  return t;
}

TEST(OptimiserResults, ClickedRowShowsItsReportTradesAndCurve) {
  const ContractFactsTable facts = Facts();
  ResultStep step(facts);
  RunContext context;
  context.capital = 100000;
  context.contractCode = "A";
  step.Reset(context, 1);
  OptimiserResults results;
  EXPECT_FALSE(results.Click(1, step));  // before any result
  // Row v: long 100 -> 100 + v, then short 200 -> 200 - v (two closes each).
  for (int v = 1; v <= 5; ++v) {
    OptimizeResult r;
    // The same run number that Reset was given above.
    r.run = 1;
    r.paramText = std::to_string(v);
    r.trades = {Trade(LONG_BUY, 100, 1741000000), Trade(LONG_SELL, 100 + v, 1741000060),
                Trade(SHORT_BUY, 200, 1741000120), Trade(SHORT_SELL, 200 - v, 1741000180)};
    step.Add(r);
  }
  // The limit of 1000 is far above the five results, so none is cut here.
  results.SetRows(step.Ranked(1000));
  EXPECT_FALSE(results.Click(0, step));   // the header
  EXPECT_FALSE(results.Click(-1, step));  // outside the cells
  EXPECT_FALSE(results.HasShown());
  ASSERT_TRUE(results.Click(3, step));
  EXPECT_EQ(results.ParamTextOf(3), "3");  // the best first: 5, 4, 3
  RunStatisticsResult expected;
  // The expected report comes from the step itself, looked up by parameter text, so this checks
  // that the click picked the right result rather than the figures in it.
  ASSERT_TRUE(step.Report("3", expected));
  EXPECT_EQ(results.Shown().report, expected.report);
  EXPECT_EQ(results.Shown().report.size(), 35u);
  EXPECT_EQ(results.Shown().curve.size(), 2u);  // one point per close
  EXPECT_DOUBLE_EQ(results.Shown().curve.back().value, 60.0);  // 2 closes x 3 points x 10
  // Buy rows red, sell rows blue; open or close; the running points coloured by sign.
  EXPECT_EQ(results.TradeGridCell(0, 8, 0).text, "成交时间");
  EXPECT_EQ(results.TradeGridCell(1, 2, 0).text, "买");
  EXPECT_EQ(results.TradeGridCell(1, 2, 0).colour, 0xFF0000u);
  EXPECT_EQ(results.TradeGridCell(2, 2, 0).text, "卖");
  EXPECT_EQ(results.TradeGridCell(2, 2, 0).colour, 0x0000FFu);
  // A short opens with a sell and closes with a buy, so rows 3 and 4 swap the words of rows 1 and
  // 2 while the open and close column keeps its pattern.
  EXPECT_EQ(results.TradeGridCell(3, 2, 0).text, "卖");
  EXPECT_EQ(results.TradeGridCell(4, 2, 0).text, "买");
  EXPECT_EQ(results.TradeGridCell(1, 3, 0).text, "开");
  EXPECT_EQ(results.TradeGridCell(2, 3, 0).text, "平");
  EXPECT_EQ(results.TradeGridCell(3, 3, 0).text, "开");
  EXPECT_EQ(results.TradeGridCell(4, 3, 0).text, "平");
  // The last argument sets the decimals: 103 with 2 reads 103.00, and the 3 points of the first
  // close with 1 read 3.0.
  EXPECT_EQ(results.TradeGridCell(2, 4, 2).text, "103.00");
  EXPECT_EQ(results.TradeGridCell(2, 7, 1).text, "3.0");
  EXPECT_EQ(results.TradeGridCell(2, 7, 1).colour, 0x0000FFu);
  EXPECT_EQ(results.TradeGridCell(5, 2, 0).text, "");  // beyond the trades
  // A sort empties what is shown.
  results.Sort(kSortScore);
  EXPECT_FALSE(results.HasShown());
  EXPECT_TRUE(results.Shown().trades.empty());
}

// A file that can't be opened reads as an empty string, so a search in the result fails instead of
// throwing.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OptimiserResults, SavedParameterSet) {
  EXPECT_EQ(Optimiser_SavedParamText("5,20,3"), "5/20/3");
  EXPECT_EQ(Optimiser_SavedParamText("5,,3"), "5/3");
  EXPECT_EQ(Optimiser_SavedParamText(",5,"), "5");
  // Property files are named relative to the installation.
  suitetest::TempInstallDir install;
  std::filesystem::create_directories(install / "formula");
  // An existing file keeps its other keys.
  const std::string existing = "formula/MaCross.json";
  {
    PreviewKlineCfg cfg;
    CPreviewKlineFileToJson file;
    // LoadFile takes the address of cfg and SaveData takes no argument, so the changes made to cfg
    // in between are what is written. cfg must therefore outlive the save.
    ASSERT_TRUE(file.LoadFile(PreviewKlineKeyTable, existing, &cfg));
    cfg.strCode = "rb2505";
    cfg.nCycle = 5;
    ASSERT_TRUE(file.SaveData());
  }
  ASSERT_TRUE(Optimiser_SaveParamsToFile(existing, "5,20,3"));
  EXPECT_NE(Read(install / existing).find("\"strParam\":\"5/20/3\""), std::string::npos) << Read(install / existing);
  PreviewKlineCfg back;
  CPreviewKlineFileToJson file;
  ASSERT_TRUE(file.LoadFile(PreviewKlineKeyTable, existing, &back));
  // These two keys were written before the parameters were saved, so they show that the save
  // merges into the file and doesn't replace it.
  EXPECT_EQ(back.strCode, "rb2505");
  EXPECT_EQ(back.nCycle, 5);
  EXPECT_EQ(back.strParam, "5/20/3");
  // A missing file is made with the defaults.
  const std::string missing = "formula/New.json";
  ASSERT_TRUE(Optimiser_SaveParamsToFile(missing, "5,,3"));
  PreviewKlineCfg made;
  CPreviewKlineFileToJson file2;
  ASSERT_TRUE(file2.LoadFile(PreviewKlineKeyTable, missing, &made));
  EXPECT_EQ(made.strParam, "5/3");
  EXPECT_TRUE(std::filesystem::exists(install / missing));
  EXPECT_EQ(made.nCycle, 0);  // the key table's defaults
  EXPECT_EQ(made.strCode, "");
}

}  // namespace
