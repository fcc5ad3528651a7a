// The generator's store in a throw-away installation: the built templates,
// the ModalOption row a save makes and updates, the password's protected
// form, the indicators used last, the compiled marks of the strategy list,
// and a missing store that is never made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/password.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// Works on copies of the databases from the built suite, so the tests run against the shipped
// table layouts and cannot change the originals.
class GeneratorStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path built = suitetest::BuiltSuiteDir();
    // The folders come first, since copy_file does not create missing parents and throws instead.
    fs::create_directories(install / "system/formula/lib");
    fs::create_directories(install / "resource/Template");
    fs::create_directories(install / "user/u1");
    fs::copy_file(built / "system/formula/lib/formula.db", install / "system/formula/lib/formula.db");
    // The user catalogue is put down as a template alone; the generator's constructor makes the
    // user's copy from it.
    for (const char* db : {"userformula.db", "AutoFormula.db"})
      fs::copy_file(built / "resource/Template" / db, fs::path(install / "resource/Template") / db);
    // The user's store has to be in place already, because the generator does not create a missing
    // one.
    fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
    File_SetLogFilePath("system/error/stratforge.txt");
  }
  std::string Log() const { return install.read("system/error/stratforge.txt"); }
  // One column of the store's ModalOption rows, in row order.
  std::vector<std::string> Column(const std::string& column) {
    // The column name is joined into the SQL because an identifier cannot be bound as a parameter.
    // Callers pass fixed names from this file.
    SQLite db;
    EXPECT_TRUE(db.Open("user/u1/AutoFormula.db"));
    std::vector<std::string> out;
    EXPECT_TRUE(db.ExcuteQuery("select " + column + " from ModalOption order by id"));
    // The query already stands on its first row, so the value is read before NextRecord moves on.
    for (; db.HasRecord(); db.NextRecord()) {
      std::string v;
      // Numbers are fetched as text too, which is why the tests compare with "5" or "0.0".
      db.GetFieldString(0, v);
      out.push_back(v);
    }
    return out;
  }

  suitetest::TempInstallDir install;
};

TEST_F(GeneratorStore, TheModalOptionColumnsAreInTheFilesOrder) {
  SQLite db;
  ASSERT_TRUE(db.Open("user/u1/AutoFormula.db"));
  std::vector<std::string> names;
  // Here cid is the position in the table definition, so a column that is added, dropped or moved
  // makes the comparison fail.
  ASSERT_TRUE(db.ExcuteQuery("select name from pragma_table_info('ModalOption') order by cid"));
  for (; db.HasRecord(); db.NextRecord()) {
    std::string v;
    db.GetFieldString(0, v);
    names.push_back(v);
  }
  const std::vector<std::string> expected = {
      "id", "modalName", "openCloseVol", "addPrice", "marketPriceType", "usePreBar", "tipType",
      "longBuyOption", "longSellOption", "shortBuyOption", "shortSellOption", "passWord", "longSellSameFlag",
      "shortSellSameFlag", "content", "nVar", "nVar1", "dVar", "dVar1", "strVar", "strVar1"};
  EXPECT_EQ(names, expected);
}

TEST_F(GeneratorStore, ASaveMakesOneRowAndUpdatesIt) {
  AutoCreatIndicator gen("u1");
  ASSERT_TRUE(gen.StoreOpen()) << Log();
  ModalOptionData record;
  // No current strategy: nothing written.
  EXPECT_FALSE(gen.SaveModalOption(record));
  EXPECT_TRUE(Column("modalName").empty());

  gen.SetCurrentName("甲");
  // The row is named by SetCurrentName and not by the record, as the next check shows.
  record.modalName = "ignored";
  record.openCloseVol = 3;
  record.content = "说明";
  ASSERT_TRUE(gen.SaveModalOption(record)) << Log();
  EXPECT_EQ(Column("modalName"), (std::vector<std::string>{"甲"}));
  // Empty condition maps and an empty password are stored as empty text.
  for (const char* c : {"longBuyOption", "longSellOption", "shortBuyOption", "shortSellOption", "passWord"})
    EXPECT_EQ(Column(c), (std::vector<std::string>{""})) << c;

  // Again with conditions (keys in GBK byte order: 啊 B0A1 before 中 D6D0), time filters and stop rules.
  gen.Conditions(0)["中:K>80"] = {"中:K>80", "中", "K#>#80#1"};
  gen.Conditions(0)["啊:DIF上穿DEA"] = {"啊:DIF上穿DEA", "啊", "DIF#上穿#DEA#2"};
  // The entry is left empty on purpose of the check: saving writes the map's key, MA(5):x, and
  // needs nothing from the value. Map 3 goes to shortSellOption, as map 0 goes to longBuyOption.
  gen.Conditions(3)["MA(5):x"] = {};
  // The list is stored in strVar as one text, with a line feed between the entries.
  gen.TimeFilters() = {"[不交易时段]09:00:00至09:30:00", "[清仓时间]14:55:00至14:59:00"};
  gen.ProfitLosses() = {"固定止盈 10 跳 (按一手计算)"};
  record.openCloseVol = 5;
  ASSERT_TRUE(gen.SaveModalOption(record));
  EXPECT_EQ(Column("modalName"), (std::vector<std::string>{"甲"})) << "one row, its name unchanged";
  EXPECT_EQ(Column("openCloseVol"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(Column("longBuyOption"), (std::vector<std::string>{"啊:DIF上穿DEA|中:K>80"}));
  EXPECT_EQ(Column("shortSellOption"), (std::vector<std::string>{"MA(5):x"}));
  EXPECT_EQ(Column("strVar"), (std::vector<std::string>{"[不交易时段]09:00:00至09:30:00\n[清仓时间]14:55:00至14:59:00"}));
  EXPECT_EQ(Column("dVar"), (std::vector<std::string>{"0.0"}));

  // Read back into a fresh generator; a name without a row leaves the record.
  AutoCreatIndicator other("u1");
  ModalOptionData read;
  // The odd value 42 shows whether a read without a matching row touches the record.
  read.openCloseVol = 42;
  // True means the query ran, not that a row was found. A store that is not open gives false, as
  // AMissingStoreIsNeverMade checks.
  EXPECT_TRUE(other.ReadModalOptionFromPolicyName("无此策略", read));
  EXPECT_EQ(read.openCloseVol, 42);
  EXPECT_TRUE(other.ReadModalOptionFromPolicyName("甲", read));
  EXPECT_EQ(read.modalName, "甲");
  EXPECT_EQ(read.openCloseVol, 5);
  EXPECT_EQ(read.content, "说明");
  EXPECT_EQ(read.longBuyOption, "啊:DIF上穿DEA|中:K>80");
  // Reading a row also fills the generator's own filter and stop lists, besides the record passed
  // in.
  EXPECT_EQ(other.TimeFilters().size(), 2u);
  EXPECT_EQ(other.ProfitLosses(), gen.ProfitLosses());
  // The saved options became the defaults of a new strategy.
  ModalOptionData defaults;
  other.GetUserVar(defaults);
  EXPECT_EQ(defaults.openCloseVol, 5);
  EXPECT_TRUE(other.DelModalOption("甲"));
  EXPECT_TRUE(Column("modalName").empty());
}

TEST_F(GeneratorStore, APasswordIsKeptOnlyInItsProtectedForm) {
  AutoCreatIndicator gen("u1");
  gen.SetCurrentName("甲");
  ModalOptionData record;
  record.passWord = "secret";
  ASSERT_TRUE(gen.SaveModalOption(record));
  // With no row, at(0) throws and fails the test instead of reading past the end.
  const std::string stored = Column("passWord").at(0);
  EXPECT_EQ(stored.find("secret"), std::string::npos) << stored;
  EXPECT_TRUE(Password_Matches("secret", stored));
  // Saving writes the protected form back into the caller's record, so the clear text is gone from
  // there as well.
  EXPECT_EQ(record.passWord, stored);
  // Saved again without a new one (the record as read): written back unchanged.
  ModalOptionData read;
  ASSERT_TRUE(gen.ReadModalOptionFromPolicyName("甲", read));
  // The record now carries the protected form. Protecting it a second time would lock out the real
  // password, so the stored text must come back byte for byte.
  ASSERT_TRUE(gen.SaveModalOption(read));
  EXPECT_EQ(Column("passWord").at(0), stored);
  // A typed text that looks like some protected form is a new password like any other.
  read.passWord = Password_Protect("other");
  const std::string typed = read.passWord;
  ASSERT_TRUE(gen.SaveModalOption(read));
  EXPECT_NE(Column("passWord").at(0), typed);
  EXPECT_TRUE(Password_Matches(typed, Column("passWord").at(0)));
  // An empty password stays empty.
  read.passWord.clear();
  ASSERT_TRUE(gen.SaveModalOption(read));
  EXPECT_EQ(Column("passWord").at(0), "");
  EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_F(GeneratorStore, TheTenIndicatorsUsedLastNewestFirst) {
  std::int64_t now = 4102444800;  // 2100-01-01: past 2038, whole
  // Each call takes the current second and moves the clock on by one, so no two uses share a time
  // and the order is certain.
  AutoCreatIndicator gen("u1", [&now] { return now++; });
  // Eleven names are one more than the list holds: I0 at 4102444800 is the oldest and drops out,
  // I10 is at 4102444810.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(gen.SeCommonIndicator("I" + std::to_string(i)));
  ASSERT_TRUE(gen.SeCommonIndicator("I3"));  // used again: the newest
  // The old content must be gone afterwards: this call replaces the list, while GetModalList adds
  // to it.
  std::vector<std::string> names{"stale"};
  ASSERT_TRUE(gen.GetCommonIndicator(names));
  EXPECT_EQ(names, (std::vector<std::string>{"I3", "I10", "I9", "I8", "I7", "I6", "I5", "I4", "I2", "I1"}));
  SQLite db;
  ASSERT_TRUE(db.Open("user/u1/AutoFormula.db"));
  ASSERT_TRUE(db.ExcuteQuery("select userFreq from CommonIndicator where indicatorName='I3'"));
  std::int64_t when = 0;
  db.GetFieldInt64(0, when);
  // Eleven calls came before, so the second use of I3 has 4102444800 + 11. The value does not fit
  // a signed 32-bit integer.
  EXPECT_EQ(when, 4102444811);
  // Ends the select before the generator writes. An unfinished read can keep a lock on the file
  // and make the write fail.
  db.Finalize();
  // The last values of an indicator: one row, updated.
  EXPECT_TRUE(gen.SetIndicatorSetting("MACD", {"12", "26", "9"}));
  // The new values replace the old ones as a whole: 12, 26, 9 becomes 5, with nothing merged.
  EXPECT_TRUE(gen.SetIndicatorSetting("MACD", {"5"}));
  // With one row expected, max(varVec) is simply that row's text, so a single query checks both
  // count and content.
  ASSERT_TRUE(db.ExcuteQuery("select count(*), max(varVec) from IndicatorSetting"));
  int rows = 0;
  std::string values;
  db.GetFieldInt(0, rows);
  db.GetFieldString(1, values);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(values, "5");
}

TEST_F(GeneratorStore, TheListMarksOnlyCompiledCatalogueRows) {
  {
    AutoCreatIndicator gen("u1");  // copies the user catalogue from its template
    // Three stored strategies, of which the catalogue will know two: 甲 compiled, 乙 not compiled,
    // and 丙 without a row.
    for (const char* name : {"甲", "乙", "丙"}) {
      gen.SetCurrentName(name);
      ModalOptionData record;
      ASSERT_TRUE(gen.SaveModalOption(record));
    }
  }
  ScriptDB catalogue;
  ASSERT_TRUE(catalogue.Open("system/user/u1/userformula.db"));
  ScriptFuncInfo row;
  row.type = 3;
  row.sub_type = 5;
  // The funcname differs from the strategy's name, so the list can match the row through
  // displayname alone.
  row.funcname = "JIA";
  row.displayname = "甲";
  row.compiled = 1;
  ASSERT_TRUE(catalogue.InsertFuncInfo(row));
  row.funcname = "YI";
  row.displayname = "乙";
  row.compiled = 0;
  ASSERT_TRUE(catalogue.InsertFuncInfo(row));
  catalogue.Close();
  AutoCreatIndicator gen("u1");
  std::vector<std::string> list{"kept"};
  ASSERT_TRUE(gen.GetModalList(list));
  // A strategy without a catalogue row counts as not compiled, and the entry that was there before
  // stays in front.
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "甲（已编译）", "乙（未编译）", "丙（未编译）"}));
  ScriptFuncInfo found;
  ASSERT_TRUE(gen.QryUserPolicyInfo("甲", found));
  EXPECT_EQ(found.sub_type, 5);
  // The test never set these two fields in its row; the lookup fills them in to tell which
  // catalogue and folder the strategy belongs to.
  EXPECT_EQ(found.userCatalog, 1);
  EXPECT_EQ(found.moduleDir, "system/user/u1/");
}

TEST_F(GeneratorStore, AMissingStoreIsNeverMade) {
  // Removed before the constructor runs, since that is where the store is opened.
  fs::remove(install / "user/u1/AutoFormula.db");
  AutoCreatIndicator gen("u1");
  EXPECT_FALSE(gen.StoreOpen());
  EXPECT_NE(Log().find("<AUTO_CREAT_INDICATOR::AutoCreatIndicator::CheckDbValidate>:组合策略打开autoformula.db错误"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("组合策略用户数据库打开错误!"), std::string::npos);
  gen.SetCurrentName("甲");
  ModalOptionData record;
  std::vector<std::string> list;
  EXPECT_FALSE(gen.SaveModalOption(record));
  EXPECT_FALSE(gen.GetModalList(list));
  EXPECT_FALSE(gen.SeCommonIndicator("MACD"));
  // A closed store fails here too, in contrast to a missing row, which reads as true.
  EXPECT_FALSE(gen.ReadModalOptionFromPolicyName("甲", record));
  // SQLite by default creates a missing file when it opens one, so the file's absence after all
  // these calls has to be checked.
  EXPECT_FALSE(fs::exists(install / "user/u1/AutoFormula.db"));
  // The system catalogue missing: nothing else is opened.
  fs::remove(install / "system/formula/lib/formula.db");
  // Built just for what its constructor logs.
  AutoCreatIndicator none("u1");
  EXPECT_NE(Log().find("组合策略系统数据库打开错误!"), std::string::npos);
  // A user id that could leave the user folders opens nothing.
  AutoCreatIndicator unsafe("../u1");
  EXPECT_FALSE(unsafe.StoreOpen());
}

TEST(GeneratorTexts, TheCodedValuesTexts) {
  EXPECT_EQ(GetPriceTypeText(0), "现价");
  EXPECT_EQ(GetPriceTypeText(1), "对手价");
  // A value outside the known codes gives an empty text, below zero as well as above the range.
  EXPECT_EQ(GetPriceTypeText(2), "");
  EXPECT_EQ(GetOpenJudgeText(1), "以收盘价计算");
  EXPECT_EQ(GetTipTypeText(2), "只声音提示不开仓");
  EXPECT_EQ(GetTipTypeText(-1), "");
  EXPECT_EQ(GetBarControlText(0), "只开一次多只开一次空");
  EXPECT_EQ(GetBarControlText(1), "不控制开仓次数");
}

}  // namespace
