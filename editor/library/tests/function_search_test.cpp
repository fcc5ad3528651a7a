// The search over snippets and system functions of the finder's page
// "查找函数", without a window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/function_search.h"

namespace {

SysFuncRow Fn(const std::string& name, const std::string& comment, const std::string& params = "()") {
  return SysFuncRow{"数学函数", "Numeric", name, params, comment};
}

class FunctionSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    search.SetSnippets({{"MACD金叉", "If(CrossOver(a, b)) Buy(1, Close);", "金叉买入"},
                        {"Abs", "Value1 = Abs(x);", "绝对值的写法"},
                        {"止损", "Sell(0, Close);", "固定止损"}});
    search.SetFunctions({Fn("Abs", "求绝对值", "(Numeric X)"), Fn("Cos", "余弦"), Fn("Average", "求平均")});
  }
  std::map<std::string, std::string> common{{"常用开仓", "Buy(1, Open);"}};
  FunctionSearch search{&common};
};

using Rows = std::vector<SearchRow>;

TEST_F(FunctionSearchTest, AnEmptyPatternListsEverySnippetThenEveryFunctionEachOnce) {
  // Snippet titles in byte order, then function names in byte order; "Abs"
  // is both, listed once with both texts.
  EXPECT_EQ(search.Search(""), (Rows{{"Abs", "绝对值的写法", "求绝对值"},
                                     {"MACD金叉", "金叉买入"},
                                     {"止损", "固定止损"},
                                     {"Average", "求平均"},
                                     {"Cos", "余弦"}}));
  EXPECT_EQ(search.ColumnCount(), 3) << "the first row's texts";
}

TEST_F(FunctionSearchTest, TitlesAndDescriptionsMatchAsTheTableSays) {
  struct Case {
    const char* pattern;
    Rows rows;
  };
  const Case cases[] = {
      {"macd", {{"MACD金叉", "金叉买入"}}},                     // lower case finds capitals
      {"AVER", {{"Average", "求平均"}}},
      {"金叉", {{"MACD金叉", "金叉买入"}}},                     // title and description: one row
      {"止损", {{"止损", "固定止损"}}},
      {"绝对值", {{"Abs", "绝对值的写法"}}},                    // descriptions only: key and description
      {"余弦", {{"Cos", "余弦"}}},
      {"abs", {{"Abs", "绝对值的写法", "求绝对值"}}},
      {"zzz", {}},                                               // nothing matches: no rows
      {"\xe5", {}},                                              // never inside a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search.Search(c.pattern), c.rows) << c.pattern;
    EXPECT_EQ(search.ColumnCount(), c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size())) << c.pattern;
  }
}

TEST_F(FunctionSearchTest, ADescriptionSharedByTwoEntriesNamesTheLastKey) {
  search.SetSnippets({{"甲", "1;", "同一说明"}, {"乙", "2;", "同一说明"}});
  search.SetFunctions({});
  // "同一说明" matches twice; the reverse map names the later key (甲 sorts after 乙 in UTF-8 bytes).
  EXPECT_EQ(search.Search("同一"), (Rows{{"甲", "同一说明"}}));
}

TEST_F(FunctionSearchTest, APreviewAndAnInsertTextFollowTheCell) {
  EXPECT_EQ(search.PreviewText("止损"), std::optional<std::string>("止损\r\n\r\nSell(0, Close);"));
  EXPECT_EQ(search.PreviewText("Cos"), std::nullopt) << "a function shows no preview";
  EXPECT_EQ(search.PreviewText("常用开仓"), std::optional<std::string>("常用开仓\r\n\r\nBuy(1, Open);"));
  // A snippet's code wins over a function of the same name.
  EXPECT_EQ(search.InsertText("Abs"), std::optional<std::string>("Value1 = Abs(x);"));
  EXPECT_EQ(search.InsertText("Cos"), std::optional<std::string>("Numeric Cos();"));
  EXPECT_EQ(search.InsertText("常用开仓"), std::optional<std::string>("Buy(1, Open);"));
  EXPECT_EQ(search.InsertText("余弦"), std::nullopt) << "a description inserts nothing";
  EXPECT_EQ(search.InsertText(""), std::nullopt);
}

}  // namespace
