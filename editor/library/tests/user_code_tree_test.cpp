// The user-code pane's groups, the code a title stands for, the code map
// and the menu's entries, without a window.
#include <gtest/gtest.h>

#include <fstream>

#include "library/user_code_tree.h"
#include "testing/suite_test.h"

namespace {

// Each test gets its own temporary folder holding the snippet database and the cache path, so no
// state passes between tests. A test changes the store or the cache file, calls Rebuild, then
// reads the groups through Roots and the codes through FindCode or codeMap. Members initialise in
// declaration order: dir must precede the paths built from it, and store, cache and codeMap must
// precede tree, which is constructed from them.
struct UserCodeTreeTest : ::testing::Test {
  suitetest::TempDir dir;
  CodeSegmentsManager store{dir.path() + "/CodeSegments.db"};
  std::string cache = dir.path() + "/commoncodecache.json";
  std::map<std::string, std::string> codeMap;
  UserCodeTree tree{store, cache, codeMap};

  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // following Rebuild.
  void WriteCache(const std::string& text) { std::ofstream(cache, std::ios::binary | std::ios::trunc) << text; }
  std::vector<std::string> Groups() {
    std::vector<std::string> names;
    for (const auto& root : tree.Roots()) names.push_back(root->GetText(1));
    return names;
  }
  std::vector<std::string> Titles(size_t group) {
    std::vector<std::string> titles;
    // at() throws for a group that is not there, so check the group count before asking for a
    // later group.
    for (const auto& child : tree.Roots().at(group)->Children()) titles.push_back(child->GetText(1));
    return titles;
  }
};

TEST_F(UserCodeTreeTest, TheCacheFileDecidesTheCommonGroup) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::vector<std::string> groups;
    std::vector<std::string> common;
  };
  // Only a cache that parses to null drops the common group; an absent, broken or non-list file
  // leaves it present but empty.
  const Case cases[] = {
      {"no file", std::nullopt, {"用户代码", "常用代码"}, {}},
      {"no JSON", "[{oops", {"用户代码", "常用代码"}, {}},
      {"null", "null", {"用户代码"}, {}},
      {"an object", R"({"title":"x"})", {"用户代码", "常用代码"}, {}},
      {"a list with a comment", "// server list\n[{\"title\":\"均线\",\"code\":\"MA;\"},{\"title\":\"b\"}]",
       {"用户代码", "常用代码"}, {"均线", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous row's file, so a row without one can stand anywhere in the table.
    std::remove(cache.c_str());
    if (c.file) WriteCache(*c.file);
    tree.Rebuild();
    EXPECT_EQ(Groups(), c.groups);
    EXPECT_TRUE(Titles(0).empty()) << "an empty store: the user group without entries";
    if (c.groups.size() > 1) {
      EXPECT_EQ(Titles(1), c.common);
    }
  }
}

TEST_F(UserCodeTreeTest, TheUsersSnippetWinsOverCommonCodeOfItsTitle) {
  ASSERT_EQ(store.AddSegment({"交叉", "USER;", "mine"}), 1);
  ASSERT_EQ(store.AddSegment({"only user", "U;"}), 1);
  WriteCache(R"([{"title":"交叉","code":"COMMON;","description":"c"},{"title":"only common","code":"C;"}])");
  tree.Rebuild();
  EXPECT_EQ(Titles(0), (std::vector<std::string>{"交叉", "only user"}));
  EXPECT_EQ(tree.Roots()[0]->Children()[0]->GetText(2), "mine");
  EXPECT_EQ(tree.Roots()[0]->Children()[0]->GetText(3), "USER;");
  EXPECT_EQ(tree.FindCode("交叉"), "USER;");
  EXPECT_EQ(tree.FindCode("only common"), "C;");
  EXPECT_EQ(tree.FindCode("nowhere"), std::nullopt);
  EXPECT_EQ(codeMap.at("交叉"), "USER;") << "the first code seen stays";
  // The map only grows: a title gone from the store keeps its entry.
  store.DeleteSegment({"only user", ""});
  tree.Rebuild();
  EXPECT_EQ(codeMap.at("only user"), "U;");
  EXPECT_EQ(Titles(0), (std::vector<std::string>{"交叉"}));
}

TEST_F(UserCodeTreeTest, TheMenuOffersChangesOnTheUsersSnippetsOnly) {
  using V = std::vector<UserCodeMenu>;
  // Vector equality also fixes the order of the entries.
  EXPECT_EQ(UserCodeTree::MenuFor(true, "用户代码"), (V{kMenuCopy, kMenuAdd, kMenuModify, kMenuDelete}));
  EXPECT_EQ(UserCodeTree::MenuFor(true, "常用代码"), (V{kMenuCopy}));
  EXPECT_EQ(UserCodeTree::MenuFor(false, "用户代码"), V{});
  EXPECT_STREQ(UserCodeTree::MenuText(kMenuDelete), "删除");
}

}  // namespace
