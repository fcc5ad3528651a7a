// The tab "多周期指标" without a window: units, spins, period rules, rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/import_tab_model.h"

namespace {

TEST(ImportTabRules, UnitsSpinsAndThePeriodKeptInRange) {
  EXPECT_EQ(ImportTabModel::Units(), (std::vector<std::string>{"秒", "分钟", "小时", "日"}));
  EXPECT_EQ(ImportTabModel::SpinFor("秒"), (ImportSpin{5, 5, 60, 5}));
  EXPECT_EQ(ImportTabModel::SpinFor("分钟"), (ImportSpin{1, 1, 120, 1}));
  EXPECT_EQ(ImportTabModel::SpinFor("小时"), (ImportSpin{1, 1, 4, 1}));
  EXPECT_EQ(ImportTabModel::SpinFor("日"), (ImportSpin{1, 1, 1, 1}));
  struct Case {
    const char* unit;
    const char* typed;
    const char* kept;
  };
  // The lower bound is 1 for every known unit, also for seconds. An empty text stays empty so that
  // typing can go on, the unknown unit "周" is left alone, and the twenty-digit number ends at 120
  // instead of overflowing.
  const Case cases[] = {
      {"秒", "0", "1"},    {"秒", "60", "60"},   {"秒", "61", "60"},   {"秒", "20", "20"},
      {"分钟", "150", "120"}, {"分钟", "120", "120"}, {"分钟", "-3", "1"}, {"分钟", "90", "90"},
      {"小时", "5", "4"},  {"小时", "4", "4"},   {"日", "2", "1"},     {"日", "0", "1"},
      {"日", "1", "1"},    {"秒", "", ""},       {"周", "99", "99"},   {"分钟", "99999999999999999999", "120"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportTabModel::ClampPeriod(c.unit, c.typed), c.kept) << c.unit << c.typed;
  for (const char* ok : {"5", "10", "15", "30"}) EXPECT_EQ(ImportTabModel::CheckPeriod("秒", ok), "") << ok;
  // Staying in range is not enough: 20 and 60 seconds pass the clamp unchanged but are refused
  // here.
  for (const char* refused : {"20", "60", "1", ""})
    EXPECT_EQ(ImportTabModel::CheckPeriod("秒", refused), "单位为秒的时候，数值应该为5,10,15,30") << refused;
  EXPECT_EQ(ImportTabModel::CheckPeriod("分钟", "20"), "");
}

TEST(ImportTabRules, PeriodTextsAndSeconds) {
  struct Case {
    const char* text;
    int seconds;
    const char* shown;
  };
  // The largest unit that divides evenly is shown: 7200 is 2小时, but 5400 is no whole number of
  // hours and stays 90分钟.
  const Case cases[] = {{"15秒", 15, "15秒"},       {"5分钟", 300, "5分钟"},   {"90分钟", 5400, "90分钟"},
                        {"2小时", 7200, "2小时"},    {"1日", 86400, "1日"},     {"1分钟", 60, "1分钟"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ImportTabModel::PeriodSeconds(c.text), c.seconds) << c.text;
    EXPECT_EQ(ImportTabModel::PeriodText(c.seconds), c.shown) << c.seconds;
  }
  // Filled with other values first, so the checks show that a failed split resets both outputs.
  int count = 7;
  std::string unit = "x";
  EXPECT_FALSE(ImportTabModel::SplitPeriod("分钟", count, unit));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(unit, "");
  EXPECT_EQ(ImportTabModel::PeriodSeconds("5周"), 0) << "a unit without a letter";
}

TEST(ImportTabRules, RowsAreNamedByTheirNumberAndAtMostTwenty) {
  ImportTabModel model;
  std::string message;
  ASSERT_TRUE(model.AddIndicatorRow("MA", "(5,10)", message));
  ASSERT_TRUE(model.AddIndicatorRow("KDJ", "无参数", message));
  EXPECT_EQ(model.Rows(), (std::vector<ImportTabRow>{{"MA", "1分钟", "Ref_1", "(5,10)"}, {"KDJ", "1分钟", "Ref_2", "无参数"}}));
  // The name's number is the row count plus one, not a running counter. With KDJ (Ref_2) as the
  // one row left, RSI is named Ref_2 as well.
  model.Rows().erase(model.Rows().begin());
  ASSERT_TRUE(model.AddIndicatorRow("RSI", "(6)", message));
  EXPECT_EQ(model.Rows().back().refName, "Ref_2");
  while (model.Rows().size() < 20) ASSERT_TRUE(model.AddIndicatorRow("MA", "(5)", message));
  EXPECT_FALSE(model.AddIndicatorRow("MA", "(5)", message));
  EXPECT_EQ(message, "导入数不允许超过20个。");
  EXPECT_EQ(model.Rows().size(), 20u);
  model.Rows().resize(2);
  model.Rows()[1].period = "2小时";
  // The contract is given once and put on both records, while the period texts become seconds: 1分钟
  // is 60, 2小时 is 7200.
  EXPECT_EQ(model.Records("rb2405"), (std::vector<ImportRecord>{{"KDJ", 60, "Ref_2", "无参数", "rb2405"},
                                                                  {"RSI", 7200, "Ref_2", "(6)", "rb2405"}}));
  // Fill replaces the rows instead of appending, and turns 300 back into 5分钟.
  model.Fill({{"MA", 300, "Ref_1", "(5)", ""}});
  EXPECT_EQ(model.Rows(), (std::vector<ImportTabRow>{{"MA", "5分钟", "Ref_1", "(5)"}}));
}

}  // namespace
