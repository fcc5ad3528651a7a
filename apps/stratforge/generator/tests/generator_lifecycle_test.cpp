// A generated strategy's life in a throw-away installation: its class name
// from the clock, its catalogue and sort rows, its files, opening, restoring
// stored conditions, and deleting in the order that loses nothing.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "generator_install.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// Seconds of a local time.
std::int64_t Local(int y, int mo, int d, int h, int mi, int s) {
  // Zero-filling first leaves no indeterminate field for mktime to read.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 2023-08 goes in as 123 and 7.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // With -1 mktime works out itself whether summer time applies. A fixed 0 or 1 could shift the
  // hour in some time zones, and the class names below would then end in other digits.
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

// Google Test builds a new fixture for every test, so each one has its own installation and clock.
// The helpers open their own connections and so see what is in the files, not what a generator
// holds in memory.
class GeneratorLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first %s of the call format takes the parameters, the second the output variables.
    generatortest::WriteMacdCatalogue(install, "MACD(%s,%s);");
    generatortest::LayOutUserStore(install);
  }
  std::unique_ptr<AutoCreatIndicator> Make() {
    // The clock lambda keeps the fixture's this and reads now on each call, so a generator must
    // not outlive its test.
    return std::make_unique<AutoCreatIndicator>("u1", [this] { return now; });
  }
  // Gives the first column of the first row, which suits the count(*) queries used here.
  int Rows(const std::string& sql, const SqlParams& params = {}) {
    ScriptDB db;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns int.
    EXPECT_TRUE(db.Open("system/user/u1/userformula.db"));
    EXPECT_TRUE(db.ExcuteQuery(sql, params));
    int n = 0;
    db.GetFieldInt(0, n);
    return n;
  }
  int ModalRows(const std::string& name) {
    SQLite db;
    EXPECT_TRUE(db.Open("user/u1/AutoFormula.db"));
    EXPECT_TRUE(db.ExcuteQuery("select count(*) from ModalOption where modalName=?", {name}));
    int n = 0;
    db.GetFieldInt(0, n);
    return n;
  }
  suitetest::TempInstallDir install;
  // This instant is where the suffix 20230808151618 in the names, rows and paths below comes from.
  std::int64_t now = Local(2023, 8, 8, 15, 16, 18);
};

TEST_F(GeneratorLifecycle, ClassNamesFromTheNameAndTheClock) {
  const std::int64_t t = Local(2023, 8, 8, 15, 16, 18);
  EXPECT_EQ(Generator_FuncName("ABC", t), "ABC_20230808151618");
  EXPECT_EQ(Generator_FuncName("均线", t), "junxian_20230808151618");
  // A class name cannot begin with a digit, so S is put in front: 3均线 gives S3junxian.
  EXPECT_EQ(Generator_FuncName("3均线", t), "S3junxian_20230808151618");
  // A character with no usable spelling is dropped. Nothing remains of this name, and S stands in
  // for it.
  EXPECT_EQ(Generator_FuncName("★", t), "S_20230808151618");
  EXPECT_EQ(Generator_FuncName("a b-c", t), "abc_20230808151618");
}

TEST_F(GeneratorLifecycle, CreateAndOpen) {
  auto gen = Make();
  ASSERT_TRUE(gen->CreatNewPolicy("ABC"));
  EXPECT_EQ(gen->CurrentName(), "ABC");
  EXPECT_EQ(gen->ScriptPath(), install.path() + "/system/user/u1/ABC_20230808151618.qrx");
  // The class name is the key of the catalogue row and of the file name. Type 3 with sub_type 5
  // marks a generated strategy, and compiled starts at 0.
  EXPECT_EQ(Rows("select count(*) from Function where funcname='ABC_20230808151618' and type=3 and sub_type=5 "
                 "and isMain=1 and compiled=0 and filename='ABC_20230808151618.qrx'"),
            1);
  EXPECT_EQ(Rows("select count(*) from SortIndicator where funcname='ABC_20230808151618'"), 1);
  EXPECT_EQ(ModalRows("ABC"), 1);
  // Another letter case is the same name.
  EXPECT_FALSE(gen->CreatNewPolicy("abc"));
  EXPECT_NE(install.read("system/error/stratforge.txt").find("策略指标已经存在!"), std::string::npos);
  // Opening the open strategy keeps its unsaved conditions.
  ConditionEntry e;
  // This condition exists in memory alone until SaveModalOption runs, so a reload from the store
  // would lose it.
  gen->AddCondition("开多条件", "MACD 平滑异同移动平均线(12,26,9)", "DIF上穿DEA", e);
  ModalOptionData options;
  // The result 2 means the strategy was open already and nothing was reloaded; a real load returns
  // 1, as further down.
  EXPECT_EQ(gen->OpenPolicy("ABC", options), 2);
  EXPECT_EQ(gen->GetConditionMap("开多条件")->size(), 1u);
  // Saved, then opened by a fresh generator: the conditions come back from the stored text.
  ModalOptionData record = gen->Options();
  ASSERT_TRUE(gen->SaveModalOption(record));
  auto other = Make();
  EXPECT_EQ(other->OpenPolicy("ABC", options), 1);
  ASSERT_EQ(other->GetConditionMap("开多条件")->size(), 1u);
  // The store holds just the key text. The form with # is rebuilt on opening, and its last piece
  // is the fresh generator's own counter, which starts at 1.
  EXPECT_EQ(other->GetConditionMap("开多条件")->begin()->second.strChangeOption, "DIF#上穿#DEA#1");
  EXPECT_EQ(other->ScriptPath(), gen->ScriptPath());
  // A ModalOption row without a catalogue row: a new strategy with the defaults.
  SQLite store;
  ASSERT_TRUE(store.Open("user/u1/AutoFormula.db"));
  ASSERT_TRUE(store.ExecuteDML("insert into ModalOption (modalName, openCloseVol) values ('孤儿', 9)"));
  // Closed before the generator writes to the same file over its own connection.
  store.Close();
  EXPECT_EQ(other->OpenPolicy("孤儿", options), 1);
  EXPECT_EQ(Rows("select count(*) from Function where displayname='孤儿'"), 1);
  EXPECT_EQ(other->Options().openCloseVol, 1) << "the defaults, not the orphan row's";
}

TEST_F(GeneratorLifecycle, StoredConditionsKeepOnlyKnownCalls) {
  auto gen = Make();
  ConditionMap map;
  // The stored text is split at |, and the indicator before the colon is looked up in the
  // catalogue. 已删指标 is not there, so its condition is dropped, yet the call still returns true.
  EXPECT_TRUE(gen->ChangeStringToShowMap("MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA|已删指标(5):K>1", map));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "MACD 平滑异同移动平均线(12,26,9):DIF上穿DEA");
  EXPECT_EQ(map.begin()->second.strIndicator, "MACD 平滑异同移动平均线(12,26,9)");
}

TEST_F(GeneratorLifecycle, DeleteTakesTheCatalogueFirstAndTheStoreLast) {
  auto gen = Make();
  ASSERT_TRUE(gen->CreatNewPolicy("ABC"));
  const std::string base = install.path() + "/system/user/u1/ABC_20230808151618";
  for (const char* ext : {".qrx", ".txt", ".json", ".so"}) install.write("system/user/u1/ABC_20230808151618" + std::string(ext), "x");
  // Earlier content makes it visible below that the deletion first moves the old file to
  // UpdatePolicy.bak and then writes 1.
  install.write("system/user/u1/UpdatePolicy", "old");
  ASSERT_TRUE(gen->DeletePolicy("ABC"));
  for (const char* ext : {".qrx", ".txt", ".json", ".so"}) EXPECT_FALSE(fs::exists(base + ext)) << ext;
  EXPECT_EQ(Rows("select count(*) from Function where displayname='ABC'"), 0);
  EXPECT_EQ(Rows("select count(*) from SortIndicator where funcname='ABC_20230808151618'"), 0);
  EXPECT_EQ(ModalRows("ABC"), 0);
  EXPECT_EQ(install.read("system/user/u1/UpdatePolicy"), "1");
  EXPECT_EQ(install.read("system/user/u1/UpdatePolicy.bak"), "old");
  // A row that is no generated strategy: only the ModalOption row goes.
  ScriptDB db;
  ASSERT_TRUE(db.Open("system/user/u1/userformula.db"));
  ScriptFuncInfo f;
  f.funcname = "MINE";
  f.displayname = "自编";
  f.type = 3;
  // The sub_type 4 is what sets this row apart from a generated strategy, which has 5.
  // DeletePolicy still returns true for it but leaves the catalogue row alone.
  f.sub_type = 4;
  ASSERT_TRUE(db.InsertFuncInfo(f));
  db.Close();
  SQLite store;
  ASSERT_TRUE(store.Open("user/u1/AutoFormula.db"));
  ASSERT_TRUE(store.ExecuteDML("insert into ModalOption (modalName) values ('自编')"));
  store.Close();
  ASSERT_TRUE(gen->DeletePolicy("自编"));
  EXPECT_EQ(Rows("select count(*) from Function where displayname='自编'"), 1);
  EXPECT_EQ(ModalRows("自编"), 0);
}

TEST_F(GeneratorLifecycle, AFailingCatalogueDeleteLosesNothing) {
  auto gen = Make();
  ASSERT_TRUE(gen->CreatNewPolicy("ABC"));
  install.write("system/user/u1/ABC_20230808151618.qrx", "x");
  // The catalogue refuses deletes.
  {
    // The inner scope ends this connection before the generator tries its delete. The trigger is
    // part of the database file and stays in force.
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/user/u1/userformula.db"));
    // Raise(abort) makes the delete statement itself fail, so DeletePolicy meets an ordinary
    // database error at its first step.
    ASSERT_TRUE(db.ExecuteDML("create trigger keep before delete on Function begin select raise(abort, 'kept'); end"));
  }
  EXPECT_FALSE(gen->DeletePolicy("ABC"));
  // The script survives because the failed catalogue step ends the deletion before files or store
  // are touched. Removing files first would leave a catalogue row without its script.
  EXPECT_TRUE(fs::exists(install / "system/user/u1/ABC_20230808151618.qrx"));
  EXPECT_EQ(ModalRows("ABC"), 1) << "the stored conditions stay with the strategy";
}

}  // namespace
