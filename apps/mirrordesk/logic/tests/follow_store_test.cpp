// The copy-trading database in a throw-away installation, over the built
// template: accounts and trades round-trip with the values the test gives,
// the password never lies in the clear, a file without tables or without a
// file gives nothing and writes -1, an older copy gains what it lacks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/sqlite.h"
#include "mirrordesk/logic/follow_store.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

struct Row {
  UserRow row;
  bool paused;
};

class MirrordeskStore : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install / "user/u1");
    fs::copy_file(Template(), install / "user/u1/documentary.db");
    File_SetLogFilePath("system/error/decumentary.txt");
  }
  static fs::path Template() { return fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/documentary.db"; }
  FollowStore Store() {
    return FollowStore("u1", [this](const std::string& f, const std::string& t) { lines.push_back(f + ":" + t); });
  }
  static std::vector<Row> Read(FollowStore& store) {
    std::vector<Row> rows;
    store.Qry_ReadDb([&](const UserRow& r, bool paused) { rows.push_back({r, paused}); });
    return rows;
  }
  std::string Column(const std::string& sql) {
    SQLite db;
    EXPECT_EQ(db.Open("user/u1/documentary.db"), 1);
    std::string v;
    if (db.ExcuteQuery(sql) == 1 && db.HasRecord()) db.GetFieldString(0, v);
    return v;
  }
  static UserRow Account(const std::string& id) {
    UserRow r;
    r.strFutCom = "中信期货";
    r.strId = id;
    r.strPwd = "pw'\"x";
    r.strCodeList = "rb2505,'ag\"2506";
    r.emDirection = 18;
    r.emOperate = 11;
    r.emDtaryPrice = 14;
    r.emType = 15;
    r.nHandnum = 7;
    r.nTimesHandnum = 3;
    r.nJump = 2;
    return r;
  }

  suitetest::TempInstallDir install;
  std::vector<std::string> lines;
};

TEST_F(MirrordeskStore, TheTemplateHoldsFourTables) {
  // The copy in the user's folder is the built template as it is.
  SQLite db;
  ASSERT_EQ(db.Open("user/u1/documentary.db"), 1);
  std::vector<std::string> tables;
  ASSERT_EQ(db.ExcuteQuery("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                           "order by name"),
            1);
  for (; db.HasRecord(); db.NextRecord()) {
    std::string v;
    db.GetFieldString(0, v);
    tables.push_back(v);
  }
  EXPECT_EQ(tables, (std::vector<std::string>{"RevTradeData", "SendTradeData", "Setting", "User"}));
  EXPECT_EQ(Column("select Id || ',' || nCancel || ',' || nRepeatNum || ',' || emRepeat from Setting"), "0,3,0,4");
  std::vector<std::string> names;
  ASSERT_EQ(db.ExcuteQuery("select name from pragma_table_info('User') order by cid"), 1);
  for (; db.HasRecord(); db.NextRecord()) {
    std::string v;
    db.GetFieldString(0, v);
    names.push_back(v);
  }
  const std::vector<std::string> expected = {"Id",      "strFutCom",   "strId",        "strPwd",   "emDirection",
                                             "emDtaryPrice", "emType", "nJump",        "nHandnum", "IsPause",
                                             "strStatus", "strCodeList", "nTimesHandnum", "emOperate"};
  EXPECT_EQ(names, expected);
}

TEST_F(MirrordeskStore, AnAccountRoundTripsWithQuotesAndChineseAndItsPasswordSealed) {
  FollowStore store = Store();
  ASSERT_EQ(store.Qry_OpenDb(), 1);
  EXPECT_EQ(store.Qry_OpenDb(), 0);  // already open
  EXPECT_EQ(store.Qry_AddOneRecord(Account("a'1\"b"), true), 1);
  UserRow second = Account("F2");
  second.strFutCom = kQuarrixCompany;
  EXPECT_EQ(store.Qry_AddOneRecord(second, false), 2);
  const std::vector<Row> rows = Read(store);
  ASSERT_EQ(rows.size(), 2u);
  const UserRow& r = rows[0].row;
  EXPECT_EQ(r.strFutCom, "中信期货");
  EXPECT_EQ(r.strId, "a'1\"b");
  EXPECT_EQ(r.strPwd, "pw'\"x");
  EXPECT_EQ(r.strCodeList, "rb2505,'ag\"2506");
  EXPECT_EQ(r.emDirection, 18);
  EXPECT_EQ(r.emOperate, 11);
  EXPECT_EQ(r.emDtaryPrice, 14);
  EXPECT_EQ(r.emType, 15);
  EXPECT_EQ(r.nHandnum, 7);
  EXPECT_EQ(r.nTimesHandnum, 3);
  EXPECT_EQ(r.nJump, 2);
  EXPECT_TRUE(rows[0].paused);
  EXPECT_FALSE(rows[1].paused);
  EXPECT_TRUE(UserRow_IsQuarrix(rows[1].row));
  // The company lies there as UTF-8; the password only sealed, its key and the file the owner's only.
  EXPECT_EQ(Column("select hex(strFutCom) from User where Id = 1"), "E4B8ADE4BFA1E69C9FE8B4A7");
  const std::string stored = Column("select strPwd from User where Id = 1");
  EXPECT_EQ(stored.find("pw'"), std::string::npos) << stored;
  EXPECT_TRUE(PasswordSealer::IsSealed(stored)) << stored;
  struct stat st {};
  ASSERT_EQ(::stat((install / "user/u1/documentary.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((install / "user/u1/documentary.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A log line for each write, without the password or the statement.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Qry_AddOneRecord:not an error");
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("pw'"), std::string::npos);
    EXPECT_EQ(l.find("INSERT"), std::string::npos);
  }
}

TEST_F(MirrordeskStore, AnUpdateChangesAllThirteenColumnsAndADeleteRemovesTheRow) {
  FollowStore store = Store();
  ASSERT_EQ(store.Qry_OpenDb(), 1);
  UserRow r;
  r.strId = "F9";
  r.strPwd = "old";
  ASSERT_EQ(store.Qry_AddOneRecord(r, true), 1);
  UserRow changed = Account("F9");
  EXPECT_EQ(store.Qry_ModifyOneRecord(changed, false), 1);
  std::vector<Row> rows = Read(store);
  ASSERT_EQ(rows.size(), 1u);
  const UserRow& got = rows[0].row;
  EXPECT_EQ(got.strFutCom, changed.strFutCom);
  EXPECT_EQ(got.strPwd, changed.strPwd);
  EXPECT_EQ(got.strCodeList, changed.strCodeList);
  EXPECT_EQ(std::vector<int>({got.emDirection, got.emDtaryPrice, got.emType, got.nJump, got.nHandnum,
                              got.nTimesHandnum, got.emOperate}),
            std::vector<int>({18, 14, 15, 2, 7, 3, 11}));
  EXPECT_FALSE(rows[0].paused);
  EXPECT_EQ(Column("select strStatus from User"), "");
  EXPECT_EQ(store.Qry_ModifySetting(9, 2, 3), 1);
  EXPECT_EQ(Column("select nCancel || ',' || nRepeatNum || ',' || emRepeat from Setting where Id = 0"), "9,2,3");
  EXPECT_EQ(store.Qry_DelOneRecord("F9"), 1);
  EXPECT_TRUE(Read(store).empty());
  EXPECT_EQ(lines.back(), "Qry_DelOneRecord:not an error");
}

TEST_F(MirrordeskStore, TradesOfBothTablesRoundTrip) {
  FollowStore store = Store();
  ASSERT_EQ(store.Qry_OpenDb(), 1);
  TradeDataRecord t{"F1", "rb2505", 3, "T'1", 3521.5, 2, "2026-12-30 09:01:02"};
  EXPECT_EQ(store.Qry_AddDataToRevTradeData(t), 1);
  t.direction = 1;
  t.tradePrice = 3522;
  EXPECT_EQ(store.Qry_AddDataToSendTradeData(t), 1);
  std::vector<TradeDataRecord> rev, sent;
  EXPECT_EQ(store.Qry_ReadTradeData(rev, "RevTradeData"), 0);
  EXPECT_EQ(store.Qry_ReadTradeData(sent, "SendTradeData"), 0);
  ASSERT_EQ(rev.size(), 1u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(rev[0].strUserId, "F1");
  EXPECT_EQ(rev[0].strCode, "rb2505");
  EXPECT_EQ(rev[0].direction, 3);
  EXPECT_EQ(rev[0].strTradeNo, "T'1");
  EXPECT_DOUBLE_EQ(rev[0].tradePrice, 3521.5);
  EXPECT_EQ(rev[0].tradedVolume, 2);
  EXPECT_EQ(rev[0].tradeTime, "2026-12-30 09:01:02");
  EXPECT_EQ(sent[0].direction, 1);
  EXPECT_DOUBLE_EQ(sent[0].tradePrice, 3522);
  // A trade table of five columns reads no price.
  {
    SQLite db;
    ASSERT_EQ(db.Open("user/u1/documentary.db"), 1);
    ASSERT_EQ(db.ExecuteDML("DROP TABLE RevTradeData"), 1);
    ASSERT_EQ(db.ExecuteDML("CREATE TABLE RevTradeData (Id INTEGER, strUserId TEXT, strCode TEXT, direction INTEGER, "
                            "strTradeNo TEXT)"),
              1);
    ASSERT_EQ(db.ExecuteDML("INSERT INTO RevTradeData VALUES (1, 'F1', 'ag', 2, 'N')"), 1);
  }
  rev.clear();
  store.Qry_ReadTradeData(rev, "RevTradeData");
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_EQ(rev[0].strCode, "ag");
  EXPECT_EQ(rev[0].tradePrice, 0);
}

TEST_F(MirrordeskStore, AnEmptyOrMissingDatabaseGivesNothingAndRefusesWrites) {
  for (bool missing : {false, true}) {
    fs::remove(install / "user/u1/documentary.db");
    if (!missing) install.write("user/u1/documentary.db", "");
    FollowStore store = Store();
    EXPECT_EQ(store.Qry_OpenDb(), missing ? 0 : 1);
    EXPECT_TRUE(Read(store).empty());
    EXPECT_EQ(store.Qry_AddOneRecord(Account("F1"), false), -1);
    EXPECT_EQ(store.Qry_ModifyOneRecord(Account("F1"), false), -1);
    EXPECT_EQ(store.Qry_DelOneRecord("F1"), -1);
    EXPECT_EQ(store.Qry_AddDataToRevTradeData({}), -1);
    std::vector<TradeDataRecord> trades;
    EXPECT_EQ(store.Qry_ReadTradeData(trades, "SendTradeData"), missing ? -1 : 0);
    EXPECT_TRUE(trades.empty());
    // A missing file is not made.
    EXPECT_EQ(install.exists("user/u1/documentary.db"), !missing);
  }
}

TEST_F(MirrordeskStore, AnOlderCopyGainsItsMissingColumnsAndTablesWithItsRowsKept) {
  fs::remove(install / "user/u1/documentary.db");
  {
    SQLite db;
    ASSERT_EQ(db.OpenOrCreate("user/u1/documentary.db"), 1);
    ASSERT_EQ(db.ExecuteDML("CREATE TABLE User (Id INTEGER PRIMARY KEY AUTOINCREMENT, strFutCom TEXT, strId TEXT, "
                            "strPwd TEXT, emDirection INTEGER, emDtaryPrice INTEGER, emType INTEGER, nJump INTEGER, "
                            "nHandnum INTEGER, IsPause INTEGER, strStatus TEXT, strCodeList TEXT)"),
              1);
    // An older copy: the company in GBK, the password in the clear.
    ASSERT_EQ(db.ExecuteDML("INSERT INTO User (strFutCom, strId, strPwd, emDirection, emDtaryPrice, emType, nJump, "
                            "nHandnum, IsPause, strStatus, strCodeList) VALUES (?, 'F1', 'clear', 17, 13, 5, 1, 4, 1, "
                            "'', 'rb')",
                            {std::string("\xD6\xD0\xD0\xC5")}),
              1);
  }
  FollowStore store = Store();
  ASSERT_EQ(store.Qry_OpenDb(), 1);
  std::vector<Row> rows = Read(store);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].row.strId, "F1");
  EXPECT_EQ(rows[0].row.strFutCom, "中信");
  EXPECT_EQ(rows[0].row.strPwd, "clear");
  EXPECT_EQ(rows[0].row.emDirection, 17);
  EXPECT_EQ(rows[0].row.nTimesHandnum, 0);
  EXPECT_TRUE(rows[0].paused);
  EXPECT_EQ(store.Qry_ModifyOneRecord(Account("F1"), false), 1);
  EXPECT_EQ(store.Qry_ModifySetting(3, 0, 4), 1);
  EXPECT_EQ(store.Qry_AddDataToSendTradeData({"F1", "rb", 1, "n", 1, 1, "t", ""}), 1);
  rows = Read(store);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].row.emOperate, 11);
  EXPECT_EQ(rows[0].row.nTimesHandnum, 3);
}

}  // namespace
