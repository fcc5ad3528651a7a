/*
 * Checks the formula catalogue in its two forms, an SQLite table and a JSON file, which both
 * deliver ScriptFuncInfo records. The database tests share a fixture that creates and opens an
 * empty catalogue; they add rows by plain insert or through AddFuncInfo and read them back as
 * lists or single lookups. The JSON tests parse a file into rows keyed by function name and then
 * turn these into the same kind of list. The last test reads the catalogue laid out by the build
 * and is skipped where there is none.
 */
#include "foundation/scriptdb.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/installdir.h"
#include "testing/suite_test.h"

namespace {

// Gives each test a fresh installation folder with an empty catalogue open in db. If a step of
// SetUp fails, GoogleTest does not run the test body.
class ScriptDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the file and its tables have to exist before db connects to them.
    ASSERT_TRUE(ScriptDB::CreateCatalogue("userformula.db"));
    ASSERT_EQ(db.Open("userformula.db"), 1);
  }
  // Inserts one row of fourteen columns, eleven bound and three left as empty text. The fixed
  // values come back in the tests as return type 4, isMain 1 and the description "detail"; the
  // file name is the function name plus ".qrx".
  void Row(const char* funcname, int type, int compiled, const char* paraType,
           const char* paraName, const char* display, int subType = 5) {
    ASSERT_EQ(db.ExecuteDML("insert into Function values(?,?,?,?,?,?,?,?,'','','',?,?,?)",
                            {funcname, type, std::string(funcname) + ".qrx", compiled, paraType,
                             paraName, 4, display, subType, 1, "detail"}),
              1);
  }
  // Declared before db, so it is built first and destroyed last: the folder outlives the database
  // object in it.
  suitetest::TempInstallDir dir;
  ScriptDB db;
};

TEST_F(ScriptDBTest, CatalogueFileIsNeverReplaced) {
  EXPECT_FALSE(ScriptDB::CreateCatalogue("userformula.db"));
  EXPECT_EQ(db.IsTableExist("Function"), 1);
  EXPECT_EQ(db.IsTableExist("SortIndicator"), 1);
}

// The type list decides how many parameters there are. A name without a type is dropped, a type
// without a name gets an empty one, and a type is read from its leading digits, so "12x" is 12.
TEST_F(ScriptDBTest, ParameterListsFromRows) {
  struct Case {
    const char* type;
    const char* name;
    std::vector<ScriptParamItem> want;
  } cases[] = {
      {"", "", {}},
      {"", "N", {}},
      {"1,2", "N,M", {{1, "N"}, {2, "M"}}},
      {"4", "", {{4, ""}}},
      {"4,4", "N", {{4, "N"}, {4, ""}}},
      {"12x,3", "a,b,c", {{12, "a"}, {3, "b"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptDB_ParseParams(c.type, c.name), c.want) << c.type << " / " << c.name;
  }
}

TEST_F(ScriptDBTest, IndicatorListsAndLookups) {
  Row("MA", 3, 1, "4,4", "N,M", "均线");
  Row("KD", 3, 0, "", "", "随机");
  Row("Fn", 1, 1, "4", "x", "函数");
  std::vector<ScriptFuncInfo> all, compiled;
  // Only rows of type 3 count as indicators, so Fn with type 1 is in neither list. The flag
  // narrows the result to compiled rows, which drops KD.
  EXPECT_EQ(db.GetAllIndicator(all, false), 1);
  EXPECT_EQ(db.GetAllIndicator(compiled, true), 1);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(compiled.size(), 1u);
  EXPECT_EQ(compiled[0].funcname, "MA");
  EXPECT_EQ(compiled[0].displayname, "均线");
  EXPECT_EQ(compiled[0].filename, "MA.qrx");
  EXPECT_EQ(compiled[0].returnType, 4);
  EXPECT_EQ(compiled[0].sub_type, 5);
  EXPECT_EQ(compiled[0].isMain, 1);
  EXPECT_EQ(compiled[0].detailInfo, "") << "the list does not read the description";
  EXPECT_EQ(compiled[0].params, (std::vector<ScriptParamItem>{{4, "N"}, {4, "M"}}));

  ScriptFuncInfo info;
  // This lookup goes by funcname and ignores letter case, whereas GetFuncInfoByName searches the
  // display name.
  EXPECT_EQ(db.GetFuncInfoByFormulaName("ma", info), 1);
  EXPECT_EQ(info.displayname, "均线");
  EXPECT_EQ(info.detailInfo, "detail");
  EXPECT_EQ(db.GetFuncInfoByName("没有", info), 0);
  std::string detail;
  EXPECT_EQ(db.GetDetailInfoByChName("随机", detail), 1);
  EXPECT_EQ(detail, "detail");
  EXPECT_EQ(db.HasRecord(), 0) << "single-row lookups end their query";
}

TEST_F(ScriptDBTest, SortOrder) {
  std::map<std::string, int> order{{"stale", 1}};
  // An empty table gives -1, and the map is cleared even then, so no stale entry survives.
  EXPECT_EQ(db.GetSortIndicator(order), -1);
  EXPECT_TRUE(order.empty());
  db.ExecuteDML("insert into SortIndicator values('B', 2), ('A', 1), ('C', 7)");
  // The result is the highest position in the table, 7, not the number of rows, 3.
  EXPECT_EQ(db.GetSortIndicator(order), 7);
  EXPECT_EQ(order, (std::map<std::string, int>{{"A", 1}, {"B", 2}, {"C", 7}}));
}

TEST_F(ScriptDBTest, AddFuncInfoAvoidsDisplayNameCollisions) {
  // Eleven fields split by '/'. Counted from 0, field 0 is the function name, 4 and 5 the
  // parameter lists, 7 the display name, 9 the main flag and 10 the description. The sub type is
  // not in the text but comes from the second argument.
  const std::string desc = "MyMa/3/MyMa.qrx/1/4,4/N,M/4/我的均线/x/1/说明|||a|||b";
  ASSERT_EQ(db.AddFuncInfo(desc, 5), 1);
  // The display name is taken, so this row becomes 我的均线_1 and the next one, finding that taken
  // too, 我的均线_2.
  ASSERT_EQ(db.AddFuncInfo("MyMa2/3/f/1/4/N/4/我的均线/x/0/d", 4), 1);
  ASSERT_EQ(db.AddFuncInfo("MyMa3/3/f/1/4/N/4/我的均线/x/0/d", 4), 1);
  ScriptFuncInfo info;
  ASSERT_EQ(db.GetFuncInfoByName("我的均线", info), 1);
  EXPECT_EQ(info.funcname, "MyMa");
  EXPECT_EQ(info.sub_type, 5);
  EXPECT_EQ(info.detailInfo, "说明|||a|||b");
  EXPECT_EQ(info.params.size(), 2u);
  ASSERT_EQ(db.GetFuncInfoByName("我的均线_1", info), 1);
  EXPECT_EQ(info.funcname, "MyMa2");
  EXPECT_EQ(info.isMain, 0);
  ASSERT_EQ(db.GetFuncInfoByName("我的均线_2", info), 1);
  EXPECT_EQ(info.funcname, "MyMa3");

  // Collisions ignore letter case; a wanted name replaces field 7 only when free.
  ASSERT_EQ(db.AddFuncInfo("A/3/f/1///4/ma/x/0/", 0, "Trend"), 1);
  // TREND collides with the Trend of row A, so the wanted name is given up for field 7 with a
  // number. The result is ma_1 even though no row is displayed as plain ma.
  ASSERT_EQ(db.AddFuncInfo("B/3/f/1///4/ma/x/0/", 0, "TREND"), 1);
  EXPECT_EQ(db.GetFuncInfoByName("trend", info), 1);
  EXPECT_EQ(info.funcname, "A");
  EXPECT_EQ(db.GetFuncInfoByName("ma_1", info), 1);
  EXPECT_EQ(info.funcname, "B");
  EXPECT_TRUE(info.params.empty());

  EXPECT_EQ(db.AddFuncInfo("too/few/fields", 0), 0);
  // outside text stays data
  ASSERT_EQ(db.AddFuncInfo("E/3/f/1///4/x'); drop table Function;--/x/0/", 0), 1);
  EXPECT_EQ(db.IsTableExist("Function"), 1);
}

TEST_F(ScriptDBTest, DeleteMatchesLetterCase) {
  Row("MA", 3, 1, "", "", "MA");
  // The 1 says that the statement ran, not that a row went: "ma" matches nothing here, and the row
  // is still found afterwards.
  EXPECT_EQ(db.DelFuncInfo("ma"), 1);
  ScriptFuncInfo info;
  EXPECT_EQ(db.GetFuncInfoByName("MA", info), 1) << "ma does not delete MA";
  EXPECT_EQ(db.DelFuncInfo("MA"), 1);
  EXPECT_EQ(db.GetFuncInfoByName("MA", info), 0);
}

TEST(FuncInfoCatalogTest, JsonRows) {
  suitetest::TempInstallDir dir;
  // The rows hold a duplicate name, members out of name order, numbers and booleans in place of
  // strings, an array as a value and an entry that is no object.
  dir.write("newformula.json", R"({
    // comments are accepted
    "b": [ {"funcname":"Z","compiled":"1","para_type":"4,2","para_name":"N,M","displayname":"甲",
            "type":"3","sub_type":"5","isMain":"1","return":"4","EqualFun":"x"} ],
    "a": [ {"funcname":"Z","compiled":"0","displayname":"first"},
           {"funcname":"Y","compiled":1,"para_type":"","para_name":"","isMain":true,
            "detailInfo":[1,2]},
           "not a row" ]
  })");
  FuncInfoCatalog catalog;
  catalog.SetFilePath(dir / "newformula.json");
  catalog.ParseJson();
  const auto rows = catalog.Rows();
  // Of the three objects two share the name Z, and the plain string is skipped, which leaves Y and
  // Z.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("Z").displayname, "first") << "members are read in name order, first row wins";
  EXPECT_EQ(rows.at("Y").compiled, "1");
  // Values are kept as text: the number 1 becomes "1" and true becomes "true", while an array
  // gives empty text.
  EXPECT_EQ(rows.at("Y").isMain, "true");
  EXPECT_EQ(rows.at("Y").detailInfo, "");

  std::vector<ScriptFuncInfo> all, compiled;
  EXPECT_EQ(catalog.GetFuncInfoList(all, 0), 1);
  EXPECT_EQ(catalog.GetFuncInfoList(compiled, 1), 1);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(compiled.size(), 1u);
  // Here the name list sets the parameter count, unlike ScriptDB_ParseParams, which returns
  // nothing for two empty lists.
  EXPECT_EQ(compiled[0].funcname, "Y");
  // an empty para_name is one parameter with an empty name
  EXPECT_EQ(compiled[0].params, (std::vector<ScriptParamItem>{{0, ""}}));
  // The list follows the order of the names, so Y comes before Z whatever their place in the file.
  EXPECT_EQ(all[1].funcname, "Z");
  EXPECT_EQ(all[1].compiled, 0);
}

TEST(FuncInfoCatalogTest, MissingBrokenAndGbkFiles) {
  suitetest::TempInstallDir dir;
  FuncInfoCatalog catalog;
  dir.write("ok.json", R"({"a":[{"funcname":"F","displayname":"x"}]})");
  catalog.ParseFuncRows(dir / "ok.json");
  EXPECT_EQ(catalog.Rows().size(), 1u);
  // Each parse replaces the earlier rows, so a missing, broken or non-object file empties the
  // catalogue. The good file is read first to give the missing one something to clear.
  catalog.ParseFuncRows(dir / "missing.json");
  EXPECT_TRUE(catalog.Rows().empty());
  dir.write("broken.json", R"({"a":[{"funcname":"F")");
  catalog.ParseFuncRows(dir / "broken.json");
  EXPECT_TRUE(catalog.Rows().empty());
  dir.write("array.json", "[1,2]");
  catalog.ParseFuncRows(dir / "array.json");
  EXPECT_TRUE(catalog.Rows().empty());

  const std::string utf8 = R"({"a":[{"funcname":"F","displayname":"均线指标"}]})";
  // The file holds GBK bytes, and the display name must still come out as UTF-8.
  dir.write("gbk.json", plat::ConvertCodePage(utf8, plat::kCodePageUtf8, plat::kCodePageGbk));
  catalog.ParseFuncRows(dir / "gbk.json");
  ASSERT_EQ(catalog.Rows().size(), 1u);
  EXPECT_EQ(catalog.Rows().at("F").displayname, "均线指标");
  catalog.SetFilePath("");
  catalog.ParseJson();  // no path: nothing happens
  // An empty path differs from a missing file: the rows parsed last stay.
  EXPECT_EQ(catalog.Rows().size(), 1u);
}

}  // namespace

namespace {

// The system catalogue laid out by the build is read through the same class.
TEST(ShippedCatalogueTest, IndicatorsAndSortOrder) {
  std::string suite = suitetest::BuiltSuiteDir();
  if (suite.empty()) {  // beside the test programs: build/tests/../suite
    suite = std::filesystem::path(plat::ExecutablePath()).parent_path().parent_path() / "suite";
  }
  if (!std::filesystem::exists(suite + "/system/formula/lib/formula.db")) {
    GTEST_SKIP() << "no laid-out formula.db";
  }
  // Open resolves its path below the program folder, so the folder has to be set before the call.
  plat::SetProgramDirOverride(suite);
  ScriptDB db;
  ASSERT_EQ(db.Open("\\system\\formula\\lib\\formula.db"), 1);
  EXPECT_EQ(db.CheckIntegrity(), 0);
  EXPECT_EQ(db.IsTableExist("Function"), 1);
  std::vector<ScriptFuncInfo> list;
  EXPECT_EQ(db.GetAllIndicator(list, false), 1);
  EXPECT_FALSE(list.empty());
  for (const auto& info : list) {
    EXPECT_EQ(info.type, 3);
    EXPECT_FALSE(info.funcname.empty());
    EXPECT_GE(info.sub_type, 0);
    EXPECT_LE(info.sub_type, 5);
  }
  std::map<std::string, int> order;
  // A result of -1 would mean that the shipped sort table has no rows.
  EXPECT_GE(db.GetSortIndicator(order), 0);
  ScriptFuncInfo first;
  // Ties the two read paths together: a name taken from the list must lead the single lookup to
  // the same display name.
  EXPECT_EQ(db.GetFuncInfoByFormulaName(list.front().funcname, first), 1);
  EXPECT_EQ(first.displayname, list.front().displayname);
  db.Close();
  plat::SetProgramDirOverride("");
}

}  // namespace
