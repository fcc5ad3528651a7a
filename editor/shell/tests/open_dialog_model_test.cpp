// What the open dialog shows and decides, without a window: the trees from
// fixture catalogue rows and a category list, the page table, the list
// pages' rows, the choices on a tree item, the cloud list read into the cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/shell/open_dialog_model.h"

namespace {

// Names of equal byte length share a funcname, so "A" and "B" are both "F1", and the expectations
// below rest on displayname instead. Kind 3 behaves as an indicator and kind 4 as a model;
// compiled 0 earns an indicator the （未编译） mark.
ScriptFuncInfo Row(const std::string& name, int kind, int compiled) {
  ScriptFuncInfo row;
  row.displayname = name;
  row.funcname = "F" + std::to_string(name.size());
  row.type = kind;
  row.sub_type = 5;
  row.compiled = compiled;
  return row;
}

using Children = std::vector<std::string>;

// B is placed under 趋势, so it does not come back under the default root. C and D are placed
// nowhere and follow A there. N is placed nowhere either, but its kind is 4, so no root shows it.
TEST(OpenDialogModel, TheUserTreeComesFromTheCategoriesThenTheUnplacedRows) {
  const std::vector<ScriptFuncInfo> rows{Row("A", 3, 1), Row("B", 3, 0), Row("M", 4, 0), Row("N", 4, 1),
                                         Row("C", 3, 1), Row("D", 3, 0)};
  // Empty member names must leave no child: {"", "A"} yields A alone and {""} yields a childless
  // root. Alpha is expected ahead of 趋势 although it is written after it, so the order of this
  // literal is not the order shown.
  const PolicyTypeMap categories{{"默认分类", {"", "A"}}, {"趋势", {"A", "B", "M", "Gone"}}, {"Alpha", {""}}};
  const OpenTree tree = OpenDialogModel::BuildUserTree(rows, categories);
  // ASSERT, because the lines below index up to tree[2] and a shorter tree would be read past its
  // end.
  ASSERT_EQ(tree.size(), 3u) << "默认分类 in the file makes no second root";
  EXPECT_EQ(tree[0].text, "默认分类");
  // The file's members first, then the rows no category lists (a model never).
  EXPECT_EQ(tree[0].children, (Children{"A", "C", "D（未编译）"}));
  EXPECT_EQ(tree[1].text, "Alpha");
  EXPECT_TRUE(tree[1].children.empty());
  EXPECT_EQ(tree[2].text, "趋势");
  // Listed twice, shown twice; a member gone from the catalogue still shows;
  // a listed model shows without the mark.
  EXPECT_EQ(tree[2].children, (Children{"A", "B（未编译）", "M", "Gone"}));

  // No category file at all: the default root with every indicator.
  const OpenTree bare = OpenDialogModel::BuildUserTree(rows, {});
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].children, (Children{"A", "B（未编译）", "C", "D（未编译）"}));
}

TEST(OpenDialogModel, TheSystemTreeListsTheKLineFirstThenTheRowsFromLastToFirst) {
  // K线 is in none of these rows; BuildSystemTree puts it ahead of the reversed list itself.
  const OpenTree tree = OpenDialogModel::BuildSystemTree({Row("MA", 3, 1), Row("MACD", 3, 1), Row("KDJ", 3, 1)});
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].text, "系统指标");
  EXPECT_EQ(tree[0].children, (Children{"K线", "KDJ", "MACD", "MA"}));
}

TEST(OpenDialogModel, EachPageShowsItsChildAndButtons) {
  // user tree, system tree, cloud list, recent list, 删除, 全选, 取消全选, 历史版本
  const std::vector<std::vector<bool>> table{{1, 0, 0, 0, 1, 0, 0, 0},
                                             {0, 1, 0, 0, 0, 0, 0, 0},
                                             {0, 0, 1, 0, 1, 1, 1, 1},
                                             {0, 0, 0, 1, 1, 1, 1, 0}};
  for (int page = 0; page < 4; ++page) {
    const OpenDlgPageControls c = OpenDialogModel::PageControls(page);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ((std::vector<bool>{c.userTree, c.systemTree, c.cloudList, c.recentList, c.deleteButton,
                                 c.checkAllButton, c.uncheckAllButton, c.historyButton}),
              table[page])
        << "page " << page;
  }
}

TEST(OpenDialogModel, TheRecentPageListsTheLastAddedFirst) {
  // The number column counts rows as shown, not as added: "c", added last, gets "1". The header is
  // row 0 of the table and stays when the list is empty.
  EXPECT_EQ(OpenDialogModel::RecentRowsOf({"a", "b", "c"}),
            (GridTable{{"", "序号", "文件名"}, {"", "1", "c"}, {"", "2", "b"}, {"", "3", "a"}}));
  EXPECT_EQ(OpenDialogModel::RecentRowsOf({}), (GridTable{{"", "序号", "文件名"}}));
}

TEST(OpenDialogModel, OpenOnATreeItemByModeAndImportCount) {
  struct Case {
    OpenDlgMode mode;
    const char* parent;
    const char* item;
    int imports;
    TreeChoice want;
  };
  const OpenDlgMode open = OpenDlgMode::Open, pick = OpenDlgMode::PickIndicator;
  // The import count matters only when picking: 19 still picks and 20 is refused, while Open
  // closes with OK even at 20. An uncompiled item is refused at -1 as well, where a compiled one
  // gives CloseOk, so the mark decides before the missing window does.
  const Case cases[] = {
      {open, "", "默认分类", -1, TreeChoice::Nothing},   // a root
      {open, "", "系统指标", -1, TreeChoice::Nothing},
      {open, "", "", -1, TreeChoice::Nothing},           // no selection
      {open, "默认分类", "B（未编译）", -1, TreeChoice::CloseOk},
      {open, "系统指标", "MA", 20, TreeChoice::CloseOk},
      {pick, "系统指标", "MA", 0, TreeChoice::Pick},
      {pick, "系统指标", "MA", 19, TreeChoice::Pick},
      {pick, "系统指标", "MA", 20, TreeChoice::RefuseFull},
      {pick, "默认分类", "B（未编译）", 0, TreeChoice::RefuseUncompiled},
      {pick, "默认分类", "B（未编译）", -1, TreeChoice::RefuseUncompiled},
      {pick, "系统指标", "MA", -1, TreeChoice::CloseOk},  // no strategy-information window
      {pick, "", "系统指标", 0, TreeChoice::Nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OpenDialogModel::Choose(c.mode, c.parent, c.item, c.imports), c.want)
        << c.parent << " / " << c.item << " / " << c.imports;
  EXPECT_EQ(OpenDialogModel::NameOfItem("B（未编译）"), "B");
  EXPECT_EQ(OpenDialogModel::NameOfItem("均线"), "均线");
}

TEST(OpenDialogModel, TheCloudListFillsTheCacheAndRefusesTitlesThatCannotBeNames) {
  CloudPolicyListCache cache;
  // An entry from an earlier list, there to show that filling replaces the cache and does not
  // append to it.
  cache.Append(CloudPolicyListCache::MakeEntry("1", "", "old", ""));
  std::vector<std::string> refused;
  ASSERT_TRUE(OpenDialogModel::FillCloudCache(
      R"([{"id":12,"title":"均线"},{"id":13,"title":"a/b"},{"id":14,"title":"x|y"},{"id":15,"title":"c\\d"},)"
      R"({"id":16,"title":"t\u0001"},{"id":17,"title":""},{"id":18,"title":"双均线"}])",
      cache, &refused));
  ASSERT_EQ(cache.Entries().size(), 2u) << "the old entry went";
  EXPECT_EQ(cache.Entries()[0].id, "12");
  EXPECT_EQ(cache.Entries()[1].id, "18");
  EXPECT_EQ(refused.size(), 5u);
  EXPECT_EQ(OpenDialogModel::CloudRows(cache),
            (GridTable{{"", "序号", "策略名"}, {"", "1", "均线"}, {"", "2", "双均线"}}));

  // A reply that is not JSON returns false and still empties the cache, so the two entries from
  // the fill above must be gone.
  EXPECT_FALSE(OpenDialogModel::FillCloudCache("<html>500</html>", cache));
  EXPECT_TRUE(cache.Entries().empty());
  EXPECT_EQ(OpenDialogModel::CloudRows(cache), (GridTable{{"", "序号", "策略名"}}));
}

TEST(OpenDialogModel, TheCacheStoresADownloadByIdAndReadsIdTexts) {
  CloudPolicyListCache cache;
  cache.Append(CloudPolicyListCache::MakeEntry("12", "", "均线", ""));
  // "12" is the beginning of "120", so a store that matched ids by prefix would put the code in
  // the wrong entry.
  cache.Append(CloudPolicyListCache::MakeEntry("120", "", "均线二", ""));
  cache.StoreDownloaded(CloudPolicyListCache::MakeEntry("120", "s", "均线二", "Begin End"));
  EXPECT_EQ(cache.Entries()[0].code, "");
  EXPECT_EQ(cache.Entries()[1].code, "Begin End");
  EXPECT_EQ(cache.Entries()[1].second, "s");
  cache.StoreDownloaded(CloudPolicyListCache::MakeEntry("7", "", "x", "y"));  // no such id: nothing
  EXPECT_EQ(cache.Titles(), (std::vector<std::string>{"均线", "均线二"}));
  // 均线 also begins 均线二. The second removal must fail and leave the longer title, which the lookup
  // below dereferences.
  EXPECT_TRUE(cache.RemoveByTitle("均线"));
  EXPECT_FALSE(cache.RemoveByTitle("均线"));
  EXPECT_EQ(cache.FindByTitle("均线二")->id, "120");
  // Leading blanks and a sign are accepted and reading stops at the first other character. Twenty
  // nines exceed a long long and give 0, the same as a text without a number.
  for (const auto& [text, id] : std::vector<std::pair<std::string, long long>>{
           {"12", 12}, {"  12abc", 12}, {"+7", 7}, {"-3", -3}, {"", 0}, {"x1", 0}, {"99999999999999999999", 0}})
    EXPECT_EQ(CloudPolicyListCache::IdOf(text), id) << text;
}

}  // namespace
