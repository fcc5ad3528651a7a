// GeneratorTrees: the system tree's roots from a catalogue written by hand,
// the user's strategy tree from entries and a category map, the compiled
// mark, a deleted category's strategies, and which clicks are reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stratforge/logic/strategy_trees.h"

namespace {

using Texts = std::vector<std::string>;

std::vector<IndicatorEntry> Catalogue(int categories) {
  std::vector<IndicatorEntry> list;
  for (int i = 0; i < categories; ++i) {
    IndicatorEntry e;
    e.kind = i;
    e.name = i < 6 ? kIndicatorCategoryNames[i] : "其他";
    for (const char* n : {"A", "B"}) {
      IndicatorFileInfo info;
      info.displayName = std::string(n) + std::to_string(i);
      e.list.push_back(info);
    }
    list.push_back(e);
  }
  IndicatorFileInfo kline;
  kline.displayName = kline.modulePath = kKlinePseudoIndicator;
  list[0].list.insert(list[0].list.begin(), kline);
  return list;
}

TEST(GeneratorTrees, SystemTreeShowsCommonFormulasAndTheFirstFourCategories) {
  // Five categories or fewer: nothing at all, 常用指标 included.
  for (int n : {1, 5}) EXPECT_TRUE(Generator_SystemTreeRoots(Catalogue(n), {"MA"}, "条件公式", {"F"}).empty()) << n;
  const auto roots = Generator_SystemTreeRoots(Catalogue(6), {"MA", "", "KDJ"}, "条件公式", {"均线多头", "金叉"});
  const std::vector<GeneratorTreeRoot> expected = {
      {"常用指标", {"MA", "KDJ"}, false},
      {"条件公式", {"均线多头", "金叉"}, true},
      {"K线指标（主图）", {"A0", "B0"}, true},  // no leaf for the K-line itself
      {"趋势指标（主图）", {"A1", "B1"}, true},
      {"摆动指标", {"A2", "B2"}, true},
      {"量仓指标", {"A3", "B3"}, true},
  };
  EXPECT_EQ(roots, expected);
}

TEST(GeneratorTrees, EntryNamesAndMarks) {
  EXPECT_EQ(Generator_StripCompileMark("甲（未编译）"), "甲");
  EXPECT_EQ(Generator_StripCompileMark("甲（已编译）"), "甲");
  EXPECT_EQ(Generator_StripCompileMark("甲"), "");
  EXPECT_EQ(Generator_EntryName("a（b）（已编译）"), "a（b）");
  EXPECT_EQ(Generator_EntryName("默认分类"), "");
}

TEST(GeneratorTrees, StrategyTreeGroupsByCategory) {
  const PolicyTypeMap categories = {
      {"默认分类", {"丁"}}, {"趋势", {"乙", "戊"}}, {"震荡", {"丙"}}, {"重复", {"乙"}}};
  GeneratorStrategyTree tree;
  tree.Fill({"甲（未编译）", "丙（已编译）", "乙（未编译）", "丁（未编译）", "无标记", "戊（已编译）"}, categories, "乙");
  // 默认分类 first, then the roots in the order their first strategy comes;
  // 乙 under the first category (map order) that lists it.
  const std::vector<GeneratorTreeRoot> expected = {
      {"默认分类", {"甲（未编译）", "丁（未编译）", "无标记"}, true},
      {"震荡", {"丙（已编译）"}, true},
      {"趋势", {"乙（未编译）", "戊（已编译）"}, true},
  };
  EXPECT_EQ(tree.Roots(), expected);
  EXPECT_EQ(tree.Selected(), (std::pair<int, int>{2, 0}));
  // The selected one may be the first of a root made in this fill.
  tree.Fill({"甲（未编译）", "丙（已编译）"}, categories, "丙");
  EXPECT_EQ(tree.Selected(), (std::pair<int, int>{1, 0}));
  tree.Fill({"甲（未编译）"}, categories, "");
  EXPECT_EQ(tree.Selected(), (std::pair<int, int>{-1, -1}));
}

TEST(GeneratorTrees, MarkCompiledChangesOnlyTheBuiltOne) {
  GeneratorStrategyTree tree;
  tree.Fill({"MA（未编译）", "MA2（未编译）", "MA（未编译）"}, {}, "");
  EXPECT_TRUE(tree.MarkCompiled("MA"));
  EXPECT_EQ(tree.Roots()[0].leaves, (Texts{"MA（已编译）", "MA2（未编译）", "MA（未编译）"}));
  EXPECT_TRUE(tree.MarkCompiled("MA"));
  EXPECT_EQ(tree.Roots()[0].leaves[0], "MA（已编译）") << "one mark only";
  EXPECT_EQ(tree.Roots()[0].leaves[2], "MA（未编译）") << "only the first";
  EXPECT_FALSE(tree.MarkCompiled("M"));
}

TEST(GeneratorTrees, ADeletedCategorysStrategiesGoToTheEndOfTheDefault) {
  const PolicyTypeMap categories = {{"趋势", {"乙", "丙", "丁"}}};
  GeneratorStrategyTree tree;
  tree.Fill({"甲（未编译）", "乙（未编译）", "丙（已编译）", "丁（未编译）"}, categories, "甲");
  ASSERT_EQ(tree.FindRoot("趋势"), 1);
  EXPECT_EQ(tree.MoveCategoryToDefault(1), (Texts{"乙（未编译）", "丙（已编译）", "丁（未编译）"}));
  tree.RemoveRoot(1);
  ASSERT_EQ(tree.Roots().size(), 1u);
  EXPECT_EQ(tree.Roots()[0].leaves, (Texts{"甲（未编译）", "乙（未编译）", "丙（已编译）", "丁（未编译）"}));
  EXPECT_EQ(tree.Selected(), (std::pair<int, int>{0, 0})) << "the selected item stays";
  // The default category is never moved into itself.
  EXPECT_TRUE(tree.MoveCategoryToDefault(0).empty());
  EXPECT_EQ(tree.Roots()[0].leaves.size(), 4u);
}

TEST(GeneratorTrees, SystemTreeClicksReportEachLeafOnce) {
  GeneratorSystemTreeClicks clicks;
  EXPECT_EQ(clicks.Click(false, false, "", ""), "") << "a click on no item";
  EXPECT_EQ(clicks.Click(true, true, "", "摆动指标"), "") << "a category";
  EXPECT_EQ(clicks.Click(true, false, "摆动指标", "MACD"), "摆动指标|MACD");
  EXPECT_EQ(clicks.Click(true, false, "摆动指标", "MACD"), "");
  EXPECT_EQ(clicks.Click(true, false, "摆动指标", "KDJ"), "摆动指标|KDJ");
  EXPECT_EQ(clicks.Click(true, false, "摆动指标", "MACD"), "摆动指标|MACD");
  clicks.Refused();
  EXPECT_EQ(clicks.Click(true, false, "摆动指标", "MACD"), "摆动指标|MACD") << "after -1 again";
}

}  // namespace
