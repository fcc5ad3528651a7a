// The editor's writers of the formula catalogue, on a catalogue made from the schema.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/scriptdb.h"
#include "testing/suite_test.h"

namespace {

// Writes formulas, call relations, keywords, constants and policies through ScriptDB and checks
// the stored rows. Every test starts from a new catalogue in a temporary install folder, made and
// opened in SetUp. Writes and checks share one connection, and the helpers read columns with plain
// SQL, so a writer is not judged by its matching reader alone. Where a writer must leave columns
// untouched or fail, the test first prepares that state with ExecuteDML.
class CatalogueWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue must exist before it is opened. A fatal failure in SetUp keeps the test body
    // from running on a closed database.
    ASSERT_TRUE(ScriptDB::CreateCatalogue("userformula.db"));
    ASSERT_EQ(db.Open("userformula.db"), 1);
  }
  // Gives a complete row with compiled 0 and isMain 1, so a test changes just the fields it is
  // about.
  static ScriptFuncInfo Formula(const std::string& name, const std::string& display,
                                std::vector<ScriptParamItem> params = {}) {
    ScriptFuncInfo f;
    f.funcname = name;
    f.type = 3;
    f.filename = name + ".qrx";
    f.compiled = 0;
    f.params = std::move(params);
    f.returnType = 4;
    f.displayname = display;
    f.sub_type = 5;
    f.isMain = 1;
    return f;
  }
  // One column of the row of that display name, as text.
  std::string Column(const char* column, const std::string& display) {
    // The marker tells a missing row from a row whose column is empty. The column name is joined
    // into the statement because a placeholder can bind only a value, while the display name is
    // bound and may hold a quote.
    std::string value = "<none>";
    if (db.ExcuteQuery(std::string("select ") + column + " from Function where displayname=?", {display}) &&
        db.HasRecord()) {
      db.GetFieldString(0, value);
      // Ends the single-row read early, so the next statement does not start with this one still
      // open.
      db.Finalize();
    }
    return value;
  }
  std::vector<std::pair<std::string, int>> SortRows() {
    std::vector<std::pair<std::string, int>> rows;
    db.ExcuteQuery("select funcname, sortIndex from SortIndicator");
    while (db.HasRecord()) {
      std::string name;
      int index = -1;
      db.GetFieldString(0, name);
      db.GetFieldValue(1, index);
      rows.emplace_back(name, index);
      db.NextRecord();
    }
    return rows;
  }
  // Declared before the database so that it is destroyed after it: the folder goes away only once
  // the connection object is gone.
  suitetest::TempInstallDir dir;
  ScriptDB db;
};

TEST_F(CatalogueWriters, InsertWritesParametersAndTheNextSortPosition) {
  ASSERT_EQ(db.InsertFuncInfo(Formula("Plain", "无参数")), 1);
  ASSERT_EQ(db.InsertFuncInfo(Formula("Two", "两参数", {{4, "N"}, {10, "Len"}})), 1);
  // Sort positions start at 0 and follow insertion. Parameters are split into two parallel lists,
  // so {4, N} and {10, Len} become "4,10" and "N,Len".
  EXPECT_EQ(SortRows(), (std::vector<std::pair<std::string, int>>{{"Plain", 0}, {"Two", 1}}));
  EXPECT_EQ(Column("para_type", "无参数"), "");
  EXPECT_EQ(Column("para_name", "无参数"), "");
  EXPECT_EQ(Column("para_type", "两参数"), "4,10");
  EXPECT_EQ(Column("para_name", "两参数"), "N,Len");
  for (const char* empty : {"ret_str", "pre_param", "post_param", "detailInfo"}) {
    EXPECT_EQ(Column(empty, "两参数"), "") << empty;
  }
  EXPECT_EQ(Column("sub_type", "两参数"), "5");

  // A failed Function insert adds no SortIndicator row.
  ASSERT_EQ(db.ExecuteDML("create trigger refuse before insert on Function "
                          "begin select raise(abort, 'refused'); end"),
            1);
  // The trigger aborts the insert into Function, so the call returns 0 and the sort list keeps its
  // two rows instead of gaining one without a formula.
  EXPECT_EQ(db.InsertFuncInfo(Formula("Refused", "拒绝")), 0);
  EXPECT_EQ(SortRows().size(), 2u);
}

TEST_F(CatalogueWriters, UpdateKeepsChartPlaceAndDetail) {
  ASSERT_EQ(db.InsertFuncInfo(Formula("Old", "策略")), 1);
  // Puts text in columns that the update below must keep, although the new values carry none for
  // them.
  ASSERT_EQ(db.ExecuteDML("update Function set detailInfo='a|||p|||d', ret_str='r' where displayname='策略'"), 1);
  ScriptFuncInfo changed = Formula("New", "策略", {{6, "Price"}});
  changed.compiled = 1;
  changed.isMain = 0;
  changed.sub_type = 2;
  // The row is found by the display name in the second argument, so funcname itself can change
  // from Old to New.
  ASSERT_EQ(db.UpdateFuncInfo(changed, "策略"), 1);
  EXPECT_EQ(Column("funcname", "策略"), "New");
  EXPECT_EQ(Column("compiled", "策略"), "1");
  EXPECT_EQ(Column("para_type", "策略"), "6");
  EXPECT_EQ(Column("sub_type", "策略"), "2");
  // The update asked for isMain 0, yet the stored 1 stays, while sub_type does move from 5 to 2.
  EXPECT_EQ(Column("isMain", "策略"), "1");
  EXPECT_EQ(Column("detailInfo", "策略"), "a|||p|||d");
  EXPECT_EQ(Column("ret_str", "策略"), "r");
}

TEST_F(CatalogueWriters, RowTextCarriesElevenFieldsAndReadsBackUnderAFreeName) {
  ScriptFuncInfo f = Formula("MyMa", "O'Neil 均线", {{4, "N"}, {4, "M"}});
  f.isMain = 0;
  ASSERT_EQ(db.InsertFuncInfo(f), 1);
  ASSERT_EQ(db.ExecuteDML("update Function set detailInfo='作者|||电话|||说明' where funcname='MyMa'"), 1);
  // Any letter case finds the row; the compiled field is always "1".
  const std::string text = db.GetPolicyInfoToString("o'neil 均线");
  // The fields are joined by "/", with parameter types and names as two comma lists. The row was
  // stored with compiled 0 but the text says 1.
  EXPECT_EQ(text, "MyMa/3/MyMa.qrx/1/4,4/N,M/4/O'Neil 均线/5/0/作者|||电话|||说明");
  EXPECT_EQ(db.GetPolicyInfoToString("无此名"), "");

  ScriptFuncInfo found;
  ASSERT_EQ(db.GetFuncInfoByName("O'Neil 均线", found), 1);
  EXPECT_EQ(found.funcname, "MyMa");
  // The name and name_1 exist: the text goes in as name_2.
  ASSERT_EQ(db.AddFuncInfo(text, 5), 1);
  // The first call took the suffix _1, so this one finds both names in use and moves on to _2.
  ASSERT_EQ(db.AddFuncInfo(text, 5), 1);
  EXPECT_EQ(db.GetFuncInfoByName("O'Neil 均线_2", found), 1);
  EXPECT_EQ(found.detailInfo, "作者|||电话|||说明");
  EXPECT_EQ(found.params, (std::vector<ScriptParamItem>{{4, "N"}, {4, "M"}}));
}

TEST_F(CatalogueWriters, CallRelationsKeywordsConstantsAndPolicies) {
  ASSERT_EQ(db.InsertCallRelation("Caller", "UserFn"), 1);
  ASSERT_EQ(db.InsertCallRelation("Other", "UserFnX"), 1);
  // The callee must match as a whole: UserFnX starts with UserFn, and its row has to survive.
  ASSERT_EQ(db.DeleteCallRelation("UserFn"), 1);
  db.ExcuteQuery("select caller, becalled from CallRelation");
  ASSERT_TRUE(db.HasRecord());
  std::string caller, called;
  db.GetFieldString(0, caller);
  db.GetFieldString(1, called);
  db.Finalize();
  EXPECT_EQ(caller + ">" + called, "Other>UserFnX");

  ASSERT_EQ(db.ExecuteDML("insert into Keyword values('如果','If',2,'if','IF')"), 1);
  // Starts with three blank entries to show that the call replaces the list; appending would give
  // four.
  std::vector<KeyWordInfo> words(3);
  ASSERT_TRUE(db.GetKeyWordList(words));
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].name + words[0].code + words[0].en_name + words[0].en_code, "如果IfifIF");
  EXPECT_EQ(words[0].type, 2);

  ASSERT_EQ(db.ExecuteDML("insert into constant values('Red','红色',1),('Buy','买',2)"), 1);
  std::vector<ConstantInfo> constants;
  ASSERT_TRUE(db.GetAllConstantInfo(constants, 2));
  ASSERT_EQ(constants.size(), 1u);
  EXPECT_EQ(constants[0].en_name + constants[0].cn_name, "Buy买");
  // An unmatched type returns false and also empties the list, so the earlier result cannot be
  // mistaken for a new one.
  EXPECT_FALSE(db.GetAllConstantInfo(constants, 9));
  EXPECT_TRUE(constants.empty());

  PolicyTableRow model;
  model.id = 7;
  // The quote checks that names reach the statement intact. Both rows share this name and differ
  // in id and type, so lookups by name also need the type.
  model.name = "Model's";
  model.type = 4;
  model.data_source = 2;
  model.comment = "last column";
  PolicyTableRow other = model;
  other.id = 8;
  other.type = 3;
  ASSERT_EQ(db.InsertPolicyInfo(model), 1);
  ASSERT_EQ(db.InsertPolicyInfo(other), 1);
  std::vector<PolicyTableRow> rows;
  ASSERT_TRUE(db.GetAllPolicyInfo(rows));  // type 4 only
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 7);
  // Reading the last column correctly shows that no value has slipped into a neighbouring column.
  EXPECT_EQ(rows[0].comment, "last column");
  EXPECT_EQ(rows[0].data_source, 2);
  model.provider = "new provider";
  model.compiled = 1;
  ASSERT_EQ(db.UpdatePolicyInfo(model), 1);
  ASSERT_TRUE(db.GetPolicyInfoByName(rows, "Model's", 4));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].provider, "new provider");
  EXPECT_EQ(rows[0].compiled, 1);
  // Policy names match by exact case, unlike the display name lookup of GetPolicyInfoToString.
  EXPECT_FALSE(db.GetPolicyInfoByName(rows, "model's", 4));
}

}  // namespace
