/*
 * Builds the system function tree from a small hand-made list and reads it back. Build sorts the
 * rows under sixteen fixed categories; Roots, ListFunctions and CodeText then read what it built,
 * so it has to come first. PrototypeOf is static and searches the rows themselves, without a tree.
 * The second test covers a list with no rows.
 */
#include "editor/shell/system_function_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text 1 of a node is its name, 2 its description and 3 the text to copy.
std::vector<std::string> Names(const FuncTreeData& root) {
  std::vector<std::string> names;
  for (const auto& child : root.Children()) names.push_back(child->GetText(1));
  return names;
}

TEST(SystemFunctionTree, SixteenCategoriesWithTheirFunctions) {
  const std::vector<std::string> order = {"变量类型", "K线数据", "指标函数", "即时行情", "策略交易", "策略状态",
                                          "策略性能", "商品属性", "金融统计", "绘图函数", "颜色函数", "数学函数",
                                          "时间函数", "字符串函数", "数组函数", "其他函数"};
  // The rows are mixed on purpose: K线数据 comes in two separate places, 未知分类 is not among the
  // sixteen categories, and Close appears in two of them.
  const SysFuncList rows = {{"K线数据", "Numeric", "Close", "(Numeric offset)", "收盘价"},
                            {"数学函数", "Numeric", "Sin", "(Numeric x)", ""},
                            {"未知分类", "Numeric", "Hidden", "()", "not shown"},
                            {"K线数据", "Numeric", "Open", "(Numeric offset)", "开盘价"},
                            {"其他函数", "int", "Close", "()", "second Close"}};
  SystemFunctionTree tree;
  EXPECT_FALSE(tree.Built());
  ASSERT_TRUE(tree.Build(rows));
  ASSERT_EQ(tree.Roots().size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(tree.Roots()[i]->GetText(1), order[i]);
    EXPECT_EQ(tree.Roots()[i]->GetText(2), "");
  }
  // Within a category the rows keep their list order: Close is the first row and Open the fourth.
  EXPECT_EQ(Names(*tree.Roots()[1]), (std::vector<std::string>{"Close", "Open"}));
  EXPECT_EQ(Names(*tree.Roots()[11]), (std::vector<std::string>{"Sin"}));
  const FuncTreeData& close = *tree.Roots()[1]->Children()[0];
  EXPECT_EQ(close.GetText(2), "收盘价");
  // The last line is put together from the row's type, name and parameter text: "Numeric", a
  // space, "Close" and "(Numeric offset)". PrototypeOf below gives the same with a semicolon.
  EXPECT_EQ(close.GetText(3), "功能：\n收盘价\n语法：\nNumeric Close(Numeric offset)");

  // Every function shown (its description is never empty), in category order.
  std::vector<std::string> names = {"given"};
  tree.ListFunctions(names);
  EXPECT_EQ(names, (std::vector<std::string>{"given", "Close", "Open", "Sin", "Close"}));
  // The copy text of a name is the first function's; a name not shown has none.
  ASSERT_NE(tree.CodeText("Close"), nullptr);
  EXPECT_EQ(*tree.CodeText("Close"), close.GetText(3));
  EXPECT_EQ(tree.CodeText("Hidden"), nullptr);

  EXPECT_EQ(SystemFunctionTree::PrototypeOf(rows, "Close"), "Numeric Close(Numeric offset);");
  EXPECT_EQ(SystemFunctionTree::PrototypeOf(rows, "Sin"), "Numeric Sin(Numeric x);");
  // The lookup is exact in letter case, and a miss gives nullopt, not an empty string.
  EXPECT_EQ(SystemFunctionTree::PrototypeOf(rows, "sin"), std::nullopt);

  // Built once.
  tree.Build({{"数学函数", "Numeric", "Cos", "()", "x"}});
  // The second Build changes nothing, so Cos does not appear beside Sin.
  EXPECT_EQ(Names(*tree.Roots()[11]), (std::vector<std::string>{"Sin"}));
}

TEST(SystemFunctionTree, AnEmptyListGivesEmptyCategories) {
  SystemFunctionTree tree;
  // False reports that there were no functions, yet the sixteen roots are still made.
  EXPECT_FALSE(tree.Build({}));
  ASSERT_EQ(tree.Roots().size(), 16u);
  for (const auto& root : tree.Roots()) EXPECT_TRUE(root->Children().empty());
  std::vector<std::string> names;
  tree.ListFunctions(names);
  EXPECT_TRUE(names.empty());
}

}  // namespace
