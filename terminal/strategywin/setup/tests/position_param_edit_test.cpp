// The position edit's texts and what its OK passes on; the parameter panel's
// rebuild and save rules in embedded and standalone use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/position_param_edit.h"

namespace {

TEST(PositionParamEdit, APriceWithoutLotsPassesZeroAndTextsThatAreNoNumberToo) {
  PositionEdit::Texts texts;
  texts.lots = {"0", "-2", "3", "1"};
  texts.prices = {"3500", "3612.5", "abc", "3400.25"};
  const StrategyPositionData d = PositionEdit::Read(texts);
  EXPECT_EQ(d.actualLong, 0);
  EXPECT_DOUBLE_EQ(d.actualLongAvg, 0);  // 0 lots: its 3500 does not pass
  EXPECT_EQ(d.actualShort, -2);          // negative lots pass unchecked
  EXPECT_DOUBLE_EQ(d.actualShortAvg, 3612.5);
  EXPECT_EQ(d.theoryLong, 3);
  EXPECT_DOUBLE_EQ(d.theoryLongAvg, 0);  // no number
  EXPECT_EQ(d.theoryShort, 1);
  EXPECT_DOUBLE_EQ(d.theoryShortAvg, 3400.25);

  std::vector<std::pair<int, StrategyPositionData>> applied;
  PositionEdit::Apply(4, d, [&](int index, const StrategyPositionData& v) { applied.emplace_back(index, v); });
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].first, 4);
  EXPECT_EQ(applied[0].second, d);
}

TEST(PositionParamEdit, TheBoxesShowLotsWholeAndPricesWithTwoDecimals) {
  const PositionEdit::Texts t = PositionEdit::Show({2, 1, 3, 0, 3500.5, 3612, 3499.126, 0});
  EXPECT_EQ(t.lots, (std::array<std::string, 4>{"2", "1", "3", "0"}));
  EXPECT_EQ(t.prices, (std::array<std::string, 4>{"3500.50", "3612.00", "3499.13", "0.00"}));
}

TEST(PositionParamEdit, ReshowingOneStrategyKeepsItsEditsAnotherRebuilds) {
  ParamPanel embedded(false);
  EXPECT_TRUE(embedded.SetParamData({{"N", "5"}, {"M", "20"}}, "A", false));
  EXPECT_EQ(embedded.Values(), (std::vector<std::string>{"5", "20"}));
  // Every accepted value reaches the owner at once.
  EXPECT_TRUE(embedded.TakeValues({"7", "20"}));
  EXPECT_FALSE(embedded.SetParamData({{"N", "5"}, {"M", "20"}}, "A", false));
  EXPECT_EQ(embedded.Values(), (std::vector<std::string>{"7", "20"}));
  EXPECT_TRUE(embedded.SetParamData({{"P", "1"}}, "B", true));
  EXPECT_EQ(embedded.Values(), std::vector<std::string>{"1"});
  EXPECT_FALSE(embedded.SaveEnabled());
  EXPECT_EQ(embedded.Caption(), "B说明");
  EXPECT_FALSE(embedded.Save({"2"}));  // embedded: 保存 does not close
  EXPECT_EQ(embedded.Values(), std::vector<std::string>{"2"});

  ParamPanel standalone(true);
  standalone.SetParamData({{"N", "5"}}, "A", false);
  EXPECT_TRUE(standalone.SaveEnabled());
  EXPECT_FALSE(standalone.TakeValues({"6"}));  // no owner to tell
  EXPECT_TRUE(standalone.Save({"6"}));         // 保存 closes with OK
  EXPECT_EQ(standalone.Values(), std::vector<std::string>{"6"});
}

}  // namespace
