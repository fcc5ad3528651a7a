// The strategy library's tree: the roots and categories, what a double click
// picks and what "删除" does to the tree, the category file and the catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/policytypes.h"
#include "store/policy_tree_model.h"
#include "testing/suite_test.h"

namespace {

IndicatorEntry Group(int kind, const std::vector<std::string>& names) {
  IndicatorEntry group;
  group.kind = kind;
  for (const auto& name : names) {
    IndicatorFileInfo info;
    info.kind = kind;
    info.displayName = name;
    group.list.push_back(info);
  }
  return group;
}

std::vector<std::string> Texts(const PolicyTreeNode& node) {
  std::vector<std::string> texts;
  for (const auto& child : node.children) texts.push_back(child.text);
  return texts;
}

class PolicyTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The six groups in their order; only 4 and 5 make roots.
    groups = {Group(0, {"MA"}), Group(1, {}), Group(2, {}), Group(3, {}), Group(4, {"下载甲", "下载乙"}),
              Group(5, {"自编甲", "自编乙", "自编丙", "孤单"})};
    // In GBK 默 (C4AC) < 趋 (C7F7) < 突 (CDBB); their UTF-8 bytes (E9, E8,
    // E7) would give the reverse order.
    categories = {{"突破", {"自编乙", "孤单"}}, {"趋势", {"自编甲", "自编丙"}}, {kDefaultPolicyType, {""}}};
    services.confirm = [this](const std::string& text, const std::string& caption) {
      questions.push_back(text + "|" + caption);
      return answer;
    };
    services.message = [this](const std::string& text) { messages.push_back(text); };
    services.deleteStrategy = [this](const std::string& name) {
      deleted.push_back(name);
      return true;
    };
    services.saveCategories = [this](const PolicyTypeMap& map) {
      saved.push_back(map);
      return true;
    };
  }
  const PolicyTreeNode& Own() { return model.Roots().at(1); }

  std::vector<IndicatorEntry> groups;
  PolicyTypeMap categories;
  PolicyTreeModel model;
  PolicyTreeServices services;
  bool answer = true;
  std::vector<std::string> questions, messages, deleted;
  std::vector<PolicyTypeMap> saved;
};

TEST_F(PolicyTree, TwoRootsAndTheCategoriesInTheirGbkOrder) {
  model.Build(groups, categories);
  ASSERT_EQ(model.Roots().size(), 2u);
  EXPECT_EQ(model.Roots()[0].text, "下载的策略");
  EXPECT_EQ(Texts(model.Roots()[0]), (std::vector<std::string>{"下载甲", "下载乙"}));
  EXPECT_EQ(Own().text, "自编的策略");
  // GBK: 默 C4AC, 趋 C7F7, 突 CDBB.
  EXPECT_EQ(Texts(Own()), (std::vector<std::string>{"默认分类", "趋势", "突破"}));
  EXPECT_EQ(Texts(Own().children[1]), (std::vector<std::string>{"自编甲", "自编丙"}));
  EXPECT_EQ(Texts(Own().children[2]), (std::vector<std::string>{"自编乙", "孤单"}));
}

TEST_F(PolicyTree, AStrategyInNoCategoryGoesUnderTheDefault) {
  categories = {{"趋势", {"自编甲"}}};  // the file lacks the default category
  model.Build(groups, categories);
  EXPECT_EQ(Texts(Own()), (std::vector<std::string>{"默认分类", "趋势"}));
  EXPECT_EQ(Texts(Own().children[0]), (std::vector<std::string>{"自编乙", "自编丙", "孤单"}));
}

TEST_F(PolicyTree, ADoubleClickPicksOnlyAStrategy) {
  categories["空类"] = {};
  model.Build(groups, categories);
  struct Case {
    PolicyTreePath path;
    std::string picked;
  };
  const Case cases[] = {
      {{0, 1}, "下载乙"},     // a downloaded strategy
      {{1, 2, 0}, "自编甲"},  // a strategy under its category (空类 BFD5 comes first, then 默认分类, 趋势)
      {{0}, ""},              // a root
      {{1}, ""},              // the other root
      {{1, 2}, ""},           // a category with strategies
      {{1, 0}, ""},           // a category without strategies (no children, yet a category)
      {{1, 1}, ""},           // the default category, empty here
      {{1, 9}, ""},           // nothing
  };
  ASSERT_EQ(Texts(Own()), (std::vector<std::string>{"空类", "默认分类", "趋势", "突破"}));
  for (const auto& c : cases) EXPECT_EQ(model.Pick(c.path), c.picked) << c.path.size();
  // A downloaded root without strategies is no strategy either.
  groups[4].list.clear();
  model.Build(groups, categories);
  EXPECT_EQ(model.Pick({0}), "");
}

TEST_F(PolicyTree, DeletingACategoryMovesItsStrategiesToTheEndOfTheDefault) {
  categories[kDefaultPolicyType] = {"孤单"};
  categories["突破"] = {"自编乙"};
  model.Build(groups, categories);
  ASSERT_EQ(Texts(Own().children[0]), (std::vector<std::string>{"孤单"}));
  const PolicyTreePath next = model.Delete({1, 1}, services);  // 趋势: 自编甲, 自编丙
  EXPECT_EQ(questions, std::vector<std::string>{"是否删除？|提示"});
  EXPECT_EQ(Texts(Own()), (std::vector<std::string>{"默认分类", "突破"}));
  EXPECT_EQ(Texts(Own().children[0]), (std::vector<std::string>{"孤单", "自编甲", "自编丙"}));
  ASSERT_EQ(saved.size(), 1u);
  const PolicyTypeMap expected = {{kDefaultPolicyType, {"孤单", "自编甲", "自编丙"}}, {"突破", {"自编乙"}}};
  EXPECT_EQ(saved[0], expected);
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(next, (PolicyTreePath{1, 0}));
}

TEST_F(PolicyTree, TheDefaultCategoryStaysAndCancelKeepsACategory) {
  model.Build(groups, categories);
  answer = false;
  model.Delete({1, 1}, services);
  EXPECT_EQ(Texts(Own()).size(), 3u);
  EXPECT_TRUE(saved.empty());
  answer = true;
  groups[5].list.push_back(Group(5, {"无类"}).list[0]);
  model.Build(groups, categories);
  ASSERT_EQ(Texts(Own().children[0]), std::vector<std::string>{"无类"});
  questions.clear();
  model.Delete({1, 0}, services);
  EXPECT_EQ(questions, std::vector<std::string>{"是否删除？|提示"});
  EXPECT_EQ(messages, std::vector<std::string>{"不能删除默认分类。"});
  EXPECT_EQ(Texts(Own()), (std::vector<std::string>{"默认分类", "趋势", "突破"}));
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(deleted.empty());
}

TEST_F(PolicyTree, DeletingAStrategyRemovesItFromTheTreeAndTheCatalogueOnly) {
  categories["突破"] = {"孤单"};
  groups[5].list.erase(groups[5].list.begin() + 1);  // 自编乙 gone: 孤单 is alone in 突破
  model.Build(groups, categories);
  ASSERT_EQ(Texts(Own().children[2]), std::vector<std::string>{"孤单"});
  EXPECT_EQ(model.Delete({1, 2, 0}, services), (PolicyTreePath{1, 2}));
  EXPECT_EQ(Own().children[2].text, "突破");
  EXPECT_TRUE(Own().children[2].children.empty());
  EXPECT_EQ(deleted, std::vector<std::string>{"孤单"});
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(saved.empty());
  // A downloaded strategy: its next sibling, else the previous one, is selected next.
  EXPECT_EQ(model.Delete({0, 0}, services), (PolicyTreePath{0, 0}));
  EXPECT_EQ(Texts(model.Roots()[0]), std::vector<std::string>{"下载乙"});
  EXPECT_EQ(model.Delete({0, 0}, services), (PolicyTreePath{0}));
  EXPECT_EQ(deleted, (std::vector<std::string>{"孤单", "下载甲", "下载乙"}));
  // A root: nothing.
  EXPECT_TRUE(model.Delete({1}, services).empty());
  EXPECT_EQ(model.Roots().size(), 2u);
}

TEST_F(PolicyTree, TheUsersCategoryFileFollowsACategoryDelete) {
  suitetest::TempInstallDir install;
  ASSERT_EQ(File_SavePolicyTypeList(categories, "u1"), 0);
  PolicyTypeMap read;
  File_ReadPolicyTypeList(read, "u1");
  model.Build(groups, read);
  PolicyTreeServices user = PolicyTreeModel::UserServices(
      "u1", [](const std::string&, const std::string&) { return true; }, {});
  model.Delete({1, 2}, user);  // 突破: 自编乙, 孤单
  PolicyTypeMap after;
  File_ReadPolicyTypeList(after, "u1");
  EXPECT_EQ(after.count("突破"), 0u);
  EXPECT_EQ(after[kDefaultPolicyType], (std::vector<std::string>{"", "自编乙", "孤单"}));
}

}  // namespace
