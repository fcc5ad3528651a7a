// A strategy description file: what it sets, what it refuses with a
// message, and the strategy names the new-strategy rule takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator_install.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// The delimiter J is needed because the text itself holds a bracket followed by a quote, as in
// (12,26,9)", which would end a plain raw string early. shortSellSameFlag is left out on purpose
// of the options, so that its default can be checked.
constexpr const char* kMacd = R"J({
  "name": "均线测试",
  "options": {"openCloseVol": 2, "addPrice": 3, "marketPriceType": 1, "usePreBar": 0, "nVar": 1, "tipType": 2,
              "nVar1": 0, "longSellSameFlag": true},
  "conditions": {"开多条件": [{"indicator": "MACD 平滑异同移动平均线(12,26,9)", "condition": "DIF上穿DEA"}],
                 "平多条件": [{"indicator": "MACD 平滑异同移动平均线(12,26,9)", "condition": "DIF下穿DEA"}]},
  "timeFilters": ["[不交易时段]09:00:00至09:30:00"],
  "stopRules": ["固定止盈 100 跳 (按一手计算)"]
})J";

// The conditions object is keyed by kind, but the result is one flat list in which each item
// carries its kind number: 开多条件 gives 0 and 平多条件 gives 1.
TEST(StrategyDescriptionFile, ReadsEveryPart) {
  StrategyDescription d;
  std::string error;
  ASSERT_TRUE(ParseStrategyDescription(kMacd, d, error)) << error;
  EXPECT_EQ(d.name, "均线测试");
  EXPECT_EQ(d.options.openCloseVol, 2);
  EXPECT_EQ(d.options.addPrice, 3);
  EXPECT_EQ(d.options.marketPriceType, 1);
  EXPECT_EQ(d.options.usePreBar, 0);
  EXPECT_EQ(d.options.nVar, 1);
  EXPECT_EQ(d.options.tipType, 2);
  EXPECT_EQ(d.options.nVar1, 0);
  EXPECT_TRUE(d.options.longSellSameFlag);
  // Not in the text, so this false is the default of the options.
  EXPECT_FALSE(d.options.shortSellSameFlag);
  // An ASSERT, because the lines below index into the list and must not run on a shorter one.
  ASSERT_EQ(d.conditions.size(), 2u);
  EXPECT_EQ(d.conditions[0].kind, 0);
  EXPECT_EQ(d.conditions[1].kind, 1);
  EXPECT_EQ(d.conditions[1].condition, "DIF下穿DEA");
  EXPECT_EQ(d.timeFilters, std::vector<std::string>{"[不交易时段]09:00:00至09:30:00"});
  EXPECT_EQ(d.stopRules, std::vector<std::string>{"固定止盈 100 跳 (按一手计算)"});
}

// Each message names the place of the fault, such as options.nVar, so the texts are compared
// whole. "[1]" is valid JSON but no object and gets the same message as text that does not parse.
TEST(StrategyDescriptionFile, RefusesWhatIsNoDescription) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"not json", "描述文件不是JSON对象"},
      {"[1]", "描述文件不是JSON对象"},
      {R"J({"options": {"nVar": "zero"}})J", "options.nVar: 不是整数"},
      {R"J({"conditions": {"开多": []}})J", "conditions: 未知的条件种类 开多"},
      {R"J({"conditions": {"开多条件": [{"condition": "K>1"}]}})J", "conditions.开多条件: 每项须有 indicator 与 condition 文字"},
      {R"J({"stopRules": "固定止盈"})J", "stopRules: 不是文字列表"},
  };
  for (const Case& c : cases) {
    StrategyDescription d;
    // A marker value: a parser that cleared or refilled the description before finding the fault
    // would lose it.
    d.name = "kept";
    std::string error;
    EXPECT_FALSE(ParseStrategyDescription(c.text, d, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
    EXPECT_EQ(d.name, "kept") << "left as it was";
  }
}

TEST(StrategyDescriptionFile, StrategyNamesOfTheNewStrategyRule) {
  for (const char* good : {"MA_cross1", "均线策略", "_a", "ABC"}) EXPECT_TRUE(IsValidPolicyName(good)) << good;
  // Paired with the good names above: a digit may follow but not lead, and a non-ASCII character
  // alone is not enough, since "a\xC2\x80" is valid UTF-8 for a control character and is refused
  // while 均线策略 passes.
  for (const char* bad : {"", "1MA", "MA cross", "MA-cross", "a\xC2\x80", "a.b"}) EXPECT_FALSE(IsValidPolicyName(bad)) << bad;
}

TEST(StrategyDescriptionFile, ProblemsFoundBeforeAnythingIsMade) {
  suitetest::TempInstallDir install;
  // No paramType is given, so the catalogue holds the FunCall row of MACD without a Function row;
  // that is enough for the check of the description.
  generatortest::WriteMacdCatalogue(install, "MacdFun(%s,%s);");
  AutoCreatIndicator gen("u1");
  StrategyDescription d;
  std::string error;
  ASSERT_TRUE(ParseStrategyDescription(kMacd, d, error));
  EXPECT_EQ(gen.DescriptionProblem(d), "");
  // The second condition is changed and the first stays known, so the check has to look past the
  // first item.
  d.conditions[1].indicator = "KDJ 随机指标(9,3,3)";
  EXPECT_EQ(gen.DescriptionProblem(d), "未知的指标 KDJ 随机指标(9,3,3)");
  // The time filter and the stop rule are still in d; they do not make up for missing conditions.
  d.conditions.clear();
  EXPECT_EQ(gen.DescriptionProblem(d), "没有开平仓条件数据,请确认!");
  // Applied: the options and lists of the strategy become the description's.
  ASSERT_TRUE(ParseStrategyDescription(kMacd, d, error));
  gen.SetCurrentName("均线测试");
  gen.ApplyDescription(d);
  // Parsed afresh above, because the earlier steps had altered d. The 2 comes from the
  // description's openCloseVol.
  EXPECT_EQ(gen.Options().openCloseVol, 2);
  EXPECT_EQ(gen.GetConditionMap("开多条件")->size(), 1u);
  EXPECT_EQ(gen.GetConditionMap("平多条件")->size(), 1u);
  EXPECT_EQ(gen.TimeFilters().size(), 1u);
  EXPECT_EQ(gen.ProfitLosses().size(), 1u);
}

}  // namespace
