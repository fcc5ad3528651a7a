// The template browser's logic: the list read (array, null, other kinds),
// the tree in GBK order of categories and file order of templates, the
// first of a name, the arrow keys' templates, the caption and the size.
#include <gtest/gtest.h>

#include <fstream>

#include "library/template_catalog.h"
#include "testing/suite_test.h"

namespace {

std::string Element(const std::string& type, const std::string& name, const std::string& file = "",
                    const std::string& pos = "") {
  return "{\"func_type\":\"" + type + "\",\"func_name\":\"" + name + "\",\"file_name\":\"" + file +
         "\",\"comment\":\"说明" + name + "\",\"pos\":\"" + pos + "\"}";
}

// Four categories whose GBK order (反 B7B4, 均 BEF9, 趋 C7F7, 形 D0CE) is not
// their UTF-8 order (形 E5BDA2 before 趋 E8B6).
const std::string kList = "// the shipped list\n[" + Element("形态", "早晨之星", "a.cz") + "," +
                          Element("趋势", "均线买入", "b.cz", "主图") + "," + Element("反转", "RSI买入", "c.cz") + "," +
                          Element("形态", "黄昏之星", "d.cz", "主图") + "," + Element("均线", "双均线", "e.cz") + "," +
                          Element("趋势", "均线买入", "f.cz") + "," + Element("形态", "四连阳", "g.cz") + "," +
                          Element("趋势", "趋势突破", "h.cz") + "]";

TEST(TemplateCatalog, CategoriesInGbkOrderTemplatesInFileOrder) {
  TemplateCatalog catalog;
  ASSERT_TRUE(catalog.Parse(kList));
  ASSERT_EQ(catalog.Tree().size(), 4u) << "a category shared by several elements is one node";
  const std::vector<std::string> categories = {"反转", "均线", "趋势", "形态"};
  for (std::size_t i = 0; i < categories.size(); ++i) EXPECT_EQ(catalog.Tree()[i].name, categories[i]);
  EXPECT_EQ(catalog.Tree()[3].templates, (std::vector<std::string>{"早晨之星", "黄昏之星", "四连阳"}));
  EXPECT_EQ(catalog.Tree()[2].templates, (std::vector<std::string>{"均线买入", "均线买入", "趋势突破"}));
  EXPECT_EQ(catalog.FirstTemplate(), "RSI买入");
}

TEST(TemplateCatalog, TheListsThatReadAndThoseThatFail) {
  struct Row {
    const char* text;
    bool read;
  };
  const Row rows[] = {{"null", true},        {"[]", true},   {"[null]", true}, {"{\"func_type\":\"a\"}", false},
                      {"\"text\"", false},   {"3", false},   {"[1,", false},   {"", false},
                      {"/* note */ [] ", true}};
  for (const Row& row : rows) {
    TemplateCatalog catalog;
    EXPECT_EQ(catalog.Parse(row.text), row.read) << row.text;
  }
  TemplateCatalog empty;
  ASSERT_TRUE(empty.Parse("null"));
  EXPECT_TRUE(empty.Tree().empty());
  EXPECT_FALSE(empty.FirstTemplate());
  // Missing members and members of another kind read as empty text.
  TemplateCatalog partial;
  ASSERT_TRUE(partial.Parse("[{\"func_type\":\"趋势\",\"func_name\":7}]"));
  ASSERT_EQ(partial.Elements().size(), 1u);
  EXPECT_EQ(partial.Elements()[0].name, "");
  EXPECT_EQ(partial.Elements()[0].file, "");
  TemplateCatalog missing;
  EXPECT_FALSE(missing.Load("/nonexistent/templatefunc.json"));
  suitetest::TempInstallDir dir;
  dir.write("templatefunc.json", kList);
  EXPECT_TRUE(missing.Load(dir / "templatefunc.json"));
  EXPECT_EQ(missing.Tree().size(), 4u);
}

TEST(TemplateCatalog, AShownNameTakesItsFirstElement) {
  TemplateCatalog catalog;
  ASSERT_TRUE(catalog.Parse(kList));
  const TemplateShown buy = catalog.Show("均线买入");
  EXPECT_EQ(buy.caption, "策略模板 - 均线买入");
  EXPECT_EQ(buy.file, "b.cz") << "both items of the name show the first";
  EXPECT_EQ(buy.comment, "说明均线买入");
  EXPECT_TRUE(buy.mainChart);
  EXPECT_TRUE(catalog.Show("黄昏之星").mainChart) << "the chart of the element found, not of the last";
  const TemplateShown star = catalog.Show("早晨之星");
  EXPECT_EQ(star.caption, "策略模板 - 早晨之星");
  EXPECT_FALSE(star.mainChart) << "a pos other than 主图 is a sub-chart";
  // Without a match: the last element's caption and chart, no package.
  const TemplateShown none = catalog.Show("不存在");
  EXPECT_EQ(none.caption, "策略模板 - 趋势突破");
  EXPECT_EQ(none.file, "");
  EXPECT_EQ(none.comment, "");
}

TEST(TemplateCatalog, TheArrowKeysShowTheTemplateAhead) {
  TemplateCatalog catalog;
  ASSERT_TRUE(catalog.Parse(kList));
  using Key = TemplateCatalog::Key;
  struct Row {
    int category, index;
    Key key;
    std::optional<std::string> shown;
  };
  const Row rows[] = {
      {0, -1, Key::Up, std::nullopt},         // the first category
      {1, -1, Key::Up, "RSI买入"},            // its previous category holds one template
      {3, -1, Key::Up, "趋势突破"},           // the last of the previous category
      {3, -1, Key::Down, "早晨之星"},         // a category's first template
      {3, 0, Key::Up, std::nullopt},          // the first template has no previous sibling
      {3, 1, Key::Up, "早晨之星"},
      {3, 1, Key::Down, "四连阳"},
      {3, 2, Key::Down, std::nullopt},        // the last has no next sibling
      {0, 0, Key::Down, std::nullopt},
      {4, -1, Key::Down, std::nullopt},       // outside the tree
  };
  for (const Row& row : rows)
    EXPECT_EQ(catalog.KeyAhead(row.category, row.index, row.key), row.shown)
        << row.category << "/" << row.index << (row.key == Key::Up ? " up" : " down");
}

TEST(TemplateCatalog, TheLeastSizeFitsTheScreen) {
  EXPECT_EQ(TemplateCatalog::MinimumSize(1920, 1080), std::make_pair(1310, 930));
  EXPECT_EQ(TemplateCatalog::MinimumSize(1366, 768), std::make_pair(1229, 691));
  EXPECT_EQ(TemplateCatalog::MinimumSize(1280, 1024), std::make_pair(1152, 921));
}

}  // namespace
