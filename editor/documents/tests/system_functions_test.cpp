/*
 * Loads lists of built-in functions from JSON and checks their rows, the texts built from them and
 * the lookup by name. One form of the load fills a list the caller owns, the other publishes the
 * installation's file as a list shared by the whole process. That shared list is loaded once and
 * handed out as snapshots, so the tests that touch it clear it first. The last test compares the
 * generated list with the compiler's own table.
 */
#include "documents/system_functions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/suite_test.h"

namespace {

TEST(SystemFunctionList, RowsInFileOrderWithTheirTexts) {
  suitetest::TempInstallDir dir;
  // The input mixes what the loader has to tolerate: a comment line before the array, an unknown
  // key, a row without a comment, a comment that is a number, and a name used twice.
  dir.write("list.json",
            "// built-in functions\n"
            "[{\"func_type\":\"K线数据\",\"return_type\":\"Numeric\",\"func_name\":\"Close\",\"params\":\"(Numeric "
            "offset)\",\"comment\":\"收盘价\",\"extra\":1},\n"
            " {\"func_type\":\"数学函数\",\"return_type\":\"Numeric\",\"func_name\":\"Sin\",\"params\":\"(Numeric x)\"},\n"
            " {\"func_type\":\"数学函数\",\"return_type\":\"int\",\"func_name\":\"Close\",\"params\":\"()\","
            "\"comment\":7}]");
  SysFuncList rows;
  ASSERT_TRUE(SysFunc_LoadFuncList(rows, dir / "list.json"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].func_type, "K线数据");
  EXPECT_EQ(rows[0].Prototype(), "Numeric Close(Numeric offset);");
  // The description joins the same parts as the prototype but leaves out the final ";".
  EXPECT_EQ(rows[0].Description(), "功能：\n收盘价\n语法：\nNumeric Close(Numeric offset)");
  // No comment (and a comment that is no text) read as empty.
  EXPECT_EQ(rows[1].Description(), "功能：\n\n语法：\nNumeric Sin(Numeric x)");
  EXPECT_EQ(rows[2].comment, "");

  // Both rows named Close are kept; a lookup finds the first.
  SysFuncRow found;
  found.func_name = "left over";
  EXPECT_TRUE(SysFunc_FindByName(rows, "Close", found));
  EXPECT_EQ(found.return_type, "Numeric");
  // Names are compared with their letter case. A failed lookup also empties the row, so a caller
  // that ignores the result cannot go on with the row found before.
  EXPECT_FALSE(SysFunc_FindByName(rows, "close", found));
  EXPECT_EQ(found.func_name, "");
  // An empty row still gets the fixed blank and ";", so callers have to go by the lookup's result
  // and not by an empty prototype.
  EXPECT_EQ(found.Prototype(), " ;");
}

TEST(SystemFunctionList, BadFilesGiveAnEmptyList) {
  suitetest::TempInstallDir dir;
  dir.write("object.json", "{\"func_name\":\"Close\"}");
  dir.write("broken.json", "[{\"func_name\":\"Close\"");
  // Elements that are no objects are skipped without failing the file, whereas a wrong root or a
  // broken array gives up the whole list.
  dir.write("mixed.json", "[1, \"Close\", {\"func_name\":\"Open\"}]");
  // A directory under a file's name can exist and still not be read as a list.
  std::filesystem::create_directories(dir / "folder.json");
  for (const char* name : {"missing.json", "object.json", "broken.json", "folder.json"}) {
    SysFuncList rows;
    EXPECT_FALSE(SysFunc_LoadFuncList(rows, dir / name)) << name;
    EXPECT_TRUE(rows.empty()) << name;
  }
  SysFuncList rows;
  EXPECT_TRUE(SysFunc_LoadFuncList(rows, dir / "mixed.json"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].func_name, "Open");

  // The start-up step with no file below the installation publishes nothing.
  SysFunc_ClearFuncList();
  EXPECT_FALSE(SysFunc_LoadFuncList());
  // The returned pointer can be used even when nothing is published; it then leads to an empty
  // list.
  EXPECT_TRUE(SysFunc_GetFuncList()->empty());
}

TEST(SystemFunctionList, PublishedOnceAndWhole) {
  suitetest::TempInstallDir dir;
  dir.write(kSystemFunctionFile, "[{\"func_name\":\"A\"},{\"func_name\":\"B\"}]");
  SysFunc_ClearFuncList();
  // Holding this pointer across the load shows that publishing puts a new list in place and does
  // not fill the one already handed out.
  const auto before = SysFunc_GetFuncList();
  ASSERT_TRUE(SysFunc_LoadFuncList());
  EXPECT_TRUE(before->empty()) << "a snapshot taken earlier stays as it was";
  ASSERT_EQ(SysFunc_GetFuncList()->size(), 2u);
  dir.write(kSystemFunctionFile, "[{\"func_name\":\"C\"}]");
  EXPECT_FALSE(SysFunc_LoadFuncList()) << "never reloaded";
  // The file now has a single row, so a second row named B can only come from the first load.
  EXPECT_EQ(SysFunc_GetFuncList()->at(1).func_name, "B");
  // Leaves no published list for the tests that follow in this process.
  SysFunc_ClearFuncList();
}

// The generated list holds every function of the compiler's table that has
// a category, with the table's types and parameter names.
TEST(SystemFunctionList, GeneratedFromTheCompilersTable) {
  SysFuncList rows;
  ASSERT_TRUE(SysFunc_LoadFuncList(rows, std::string(FORMULA_LIB_DIR) + "/sysfunc.json"));
  std::ifstream table(SCRIPTCC_CATALOGUE_TABLE);
  std::vector<std::vector<std::string>> described;
  for (std::string line; std::getline(table, line);) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string piece; std::getline(ss, piece, '\t');) f.push_back(piece);
    // Only lines marked F or C with at least 16 pieces count; piece 1 is the name and piece 14 the
    // category. getline yields no piece after a final tab, so a line whose 16th column is empty
    // has 15 pieces and is left out.
    if (f.size() >= 16 && (f[0] == "F" || f[0] == "C")) described.push_back(f);
  }
  // An assertion and not an expectation, because the loop below uses one index for both lists.
  ASSERT_EQ(rows.size(), described.size());
  // Keeps the comparison from passing on two empty lists, for instance when the table cannot be
  // opened.
  ASSERT_GT(rows.size(), 140u);
  const std::set<std::string> categories = {"变量类型", "K线数据", "指标函数", "即时行情", "策略交易", "策略状态",
                                            "策略性能", "商品属性", "金融统计", "绘图函数", "颜色函数", "数学函数",
                                            "时间函数", "字符串函数", "数组函数", "其他函数"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Comparing by index also fixes the order: the rows must follow the table line by line.
    EXPECT_EQ(rows[i].func_name, described[i][1]);
    EXPECT_EQ(rows[i].func_type, described[i][14]);
    EXPECT_TRUE(categories.count(rows[i].func_type)) << rows[i].func_name;
    EXPECT_FALSE(rows[i].comment.empty()) << rows[i].func_name;
  }
  SysFuncRow row;
  ASSERT_TRUE(SysFunc_FindByName(rows, "Q_AskPrice", row));
  EXPECT_EQ(row.Prototype(), "Numeric Q_AskPrice(String strCode, Numeric nIndex);");
  ASSERT_TRUE(SysFunc_FindByName(rows, "CanTrade", row));
  // A function without parameters still needs its "()" in the params field, or the prototype would
  // lose it.
  EXPECT_EQ(row.Prototype(), "Bool CanTrade();");
  EXPECT_EQ(row.func_type, "策略交易");
}

}  // namespace
