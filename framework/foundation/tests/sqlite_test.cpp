/*
 * Checks the SQLite wrapper from opening a file to reading typed columns, binding values, running
 * transactions and meeting damaged pages. Databases are laid out with the raw library, so the
 * wrapper is not tested against files of its own making. A query stands on its first row at once;
 * the caller tests HasRecord, reads fields and moves on with NextRecord until no record is left,
 * and HasError then tells a failure from a normal end. Open, the queries and the field reads give
 * 1 for success and 0 for failure, whereas CheckIntegrity gives 1 for a damaged file.
 */
#include "foundation/sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "foundation/log.h"
#include "testing/suite_test.h"

namespace {

// Creates a database file below the installation folder with raw SQLite.
void MakeDb(const suitetest::TempInstallDir& dir, const std::string& rel, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / rel).c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // Ends the raw connection, so that the wrapper or a byte patch later finds no other one on the
  // file.
  sqlite3_close(db);
}

// Each test starts with two rows that differ in sign and in the boolean; column n is null in both.
// Table U starts empty.
class SQLiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDb(dir, "t.db",
           "create table T(i integer, r real, s text, b integer, n);"
           "create table U(k text primary key not null);"
           "insert into T values(7, 3.9, '中文', 1, null);"
           "insert into T values(-2, -3.9, 'x', 0, null);");
    ASSERT_EQ(db.Open("t.db"), 1);
  }
  // Declared before db, so the folder is destroyed after the database object that uses a file in
  // it.
  suitetest::TempInstallDir dir;
  SQLite db;
};

TEST(SQLiteOpen, MissingFileIsNotCreated) {
  suitetest::TempInstallDir dir;
  SQLite db;
  // Plain sqlite3_open would create a missing file; here a wrong path has to fail and leave
  // nothing on disk.
  EXPECT_EQ(db.Open("system/none.db"), 0);
  EXPECT_EQ(db.IsOpen(), 0);
  EXPECT_FALSE(dir.exists("system/none.db"));
  // Without a connection these calls return 0, so a caller that missed the failed Open still gets
  // an error from each.
  EXPECT_EQ(db.IsTableExist("T"), 0);
  EXPECT_EQ(db.ExecuteDML("create table X(a)"), 0);
  db.Close();  // closing without a connection is harmless
}

TEST(SQLiteOpen, BackslashAndLeadingSeparatorResolveBelowInstallFolder) {
  suitetest::TempInstallDir dir;
  // SQLite can create a database file but not the folders above it.
  std::filesystem::create_directories(dir / "system/formula/lib");
  MakeDb(dir, "system/formula/lib/formula.db", "create table Function(funcname text);");
  SQLite db;
  // The leading separator does not make the path absolute: it is still taken below the
  // installation folder. This call also uses the UTF-16 overload.
  EXPECT_EQ(db.Open(u"\\system\\formula\\lib\\formula.db"), 1);
  EXPECT_EQ(db.IsTableExist("Function"), 1);
  db.Close();
  EXPECT_EQ(db.Open("system/formula/lib/formula.db"), 1) << "reopen after close";
}

TEST_F(SQLiteTest, ReadsEveryColumnType) {
  ASSERT_EQ(db.ExcuteQuery("select i, r, s, b, n from T order by i desc"), 1);
  // The query has already stepped to its first row; a NextRecord before the first read would lose
  // the row with i = 7.
  ASSERT_EQ(db.HasRecord(), 1);
  int i = 0;
  double r = 0;
  std::string s;
  std::u16string w;
  bool b = false;
  std::int64_t i64 = 0;
  EXPECT_EQ(db.GetFieldValue(0, i), 1);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(db.GetFieldDouble(1, r), 1);
  EXPECT_DOUBLE_EQ(r, 3.9);
  EXPECT_EQ(db.GetFieldValue(1, i), 1);
  EXPECT_EQ(i, 3) << "a real column read as int truncates";
  EXPECT_EQ(db.GetFieldString(2, s), 1);
  EXPECT_EQ(s, "中文");
  EXPECT_EQ(db.GetFieldStringW(2, w), 1);
  EXPECT_EQ(w, u"中文");
  EXPECT_EQ(db.GetFieldBool(3, b), 1);
  EXPECT_TRUE(b);
  // NULL column: empty text, zero number
  s = "keep";
  i = 5;
  // The targets hold "keep" and 5 beforehand, which shows that a null column overwrites them and
  // still counts as a successful read.
  EXPECT_EQ(db.GetFieldString(4, s), 1);
  EXPECT_EQ(s, "");
  EXPECT_EQ(db.GetFieldValue(4, i), 1);
  EXPECT_EQ(i, 0);
  // index equal to the column count is refused and the value kept
  i = 42;
  // Five columns have the indexes 0 to 4.
  EXPECT_EQ(db.GetFieldValue(5, i), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(db.GetFieldValue(-1, i), 0);

  db.NextRecord();
  ASSERT_EQ(db.HasRecord(), 1);
  EXPECT_EQ(db.GetFieldValue(1, i), 1);
  // Conversion cuts towards zero: -3.9 gives -3, not -4.
  EXPECT_EQ(i, -3);
  EXPECT_EQ(db.GetFieldInt64(0, i64), 1);
  EXPECT_EQ(i64, -2);
  db.GetFieldBool(3, b);
  EXPECT_FALSE(b);
  db.NextRecord();
  EXPECT_EQ(db.HasRecord(), 0);
  db.NextRecord();  // no statement any more: only a log line
  EXPECT_EQ(db.HasRecord(), 0);
}

TEST_F(SQLiteTest, MisuseIsLogged) {
  // Has to come before the misuse, or its log lines would not be in the file read below.
  File_SetLogFilePath("system/error/formula.txt");
  db.NextRecord();
  int v = 0;
  ASSERT_EQ(db.ExcuteQuery("select i, r from T"), 1);
  // Two columns were selected, so index 2 is the first one refused; the log line names both
  // numbers.
  EXPECT_EQ(db.GetFieldValue(2, v), 0);
  db.Finalize();
  const std::string log = dir.read("system/error/formula.txt");
  EXPECT_NE(log.find("<SQLite::NextRecord>:m_stmt 已经释放,可能有错误!"), std::string::npos) << log;
  EXPECT_NE(log.find("<SQLite::GetFieldValue>:nCol=2 m_fieldNum=2"), std::string::npos) << log;
}

TEST_F(SQLiteTest, BigIntegersReadExactly) {
  // The value is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
  // on the way in or out would make it 9007199254740992.
  ASSERT_EQ(db.ExecuteDML("insert into T(i) values(?)", {9007199254740993LL}), 1);
  ASSERT_EQ(db.ExcuteQuery("select i from T where i > 100"), 1);
  std::int64_t v = 0;
  ASSERT_EQ(db.GetFieldInt64(0, v), 1);
  EXPECT_EQ(v, 9007199254740993LL);
  int clamped = 0;
  db.GetFieldValue(0, clamped);
  // An int read clamps at 2147483647; keeping just the low 32 bits would give 1.
  EXPECT_EQ(clamped, std::numeric_limits<int>::max());
  db.Finalize();
}

TEST_F(SQLiteTest, QueryWithoutRows) {
  // Finding no row is a success, so the return value alone does not say whether there is something
  // to read; HasRecord does.
  ASSERT_EQ(db.ExcuteQuery("select * from T where i = ?", {12345}), 1);
  EXPECT_EQ(db.HasRecord(), 0);
  EXPECT_EQ(db.GetColumnCount(), 0);
  int v = 9;
  // With no row to read the field access is refused and v keeps its 9.
  EXPECT_EQ(db.GetFieldValue(0, v), 0);
  EXPECT_EQ(v, 9);
}

TEST_F(SQLiteTest, MissingTableLeavesObjectUnchanged) {
  ASSERT_EQ(db.ExcuteQuery("select s from T order by i desc"), 1);
  ASSERT_EQ(db.HasRecord(), 1);
  // The statement fails to prepare, and the one already open must not be given up for it.
  EXPECT_EQ(db.ExcuteQuery("select * from NoSuchTable"), 0);
  EXPECT_NE(db.GetErrorMsgA().find("NoSuchTable"), std::string::npos);
  EXPECT_NE(db.GetErrorMsg().find(u"NoSuchTable"), std::u16string::npos);
  // the earlier query still stands on its row
  std::string s;
  ASSERT_EQ(db.HasRecord(), 1);
  EXPECT_EQ(db.GetFieldString(0, s), 1);
  EXPECT_EQ(s, "中文");
  db.Finalize();
  EXPECT_EQ(db.HasRecord(), 0);
}

TEST_F(SQLiteTest, BoundValuesAreNeverSql) {
  const std::string evil = "x'); drop table T; --";
  ASSERT_EQ(db.ExecuteDML(u"insert into T(s, r) values(?, ?)", {evil, 2.5}), 1);
  EXPECT_EQ(db.IsTableExist("T"), 1);
  // Searching with the same bound text finds the row only if the quote and everything after it
  // were stored unchanged.
  ASSERT_EQ(db.ExcuteQuery("select r from T where s = ?", {evil}), 1);
  double r = 0;
  ASSERT_EQ(db.HasRecord(), 1);
  db.GetFieldDouble(0, r);
  EXPECT_DOUBLE_EQ(r, 2.5);
  db.Finalize();
  // Pasted into a query between quotes, this name would make the condition true for any table; as
  // data it matches none.
  EXPECT_EQ(db.IsTableExist("T' or '1'='1"), 0);
}

TEST_F(SQLiteTest, ConstraintFailureIsAnError) {
  EXPECT_EQ(db.ExecuteDML("insert into U values(?)", {"a"}), 1);
  EXPECT_EQ(db.ExecuteDML("insert into U values(?)", {"a"}), 0);
  EXPECT_NE(db.GetErrorMsgA().find("UNIQUE"), std::string::npos);
  // A nullptr binds SQL NULL, which the not null key refuses.
  EXPECT_EQ(db.ExecuteDML("insert into U values(?)", {nullptr}), 0);
  // The failed inserts leave the id alone, and the rows of T came in through another connection,
  // so this is the single good insert into U.
  EXPECT_EQ(db.GetLastInsertId(), 1);
  const size_t count = 3;
  EXPECT_EQ(db.ExecuteDML("insert into T(i, b) values(?, ?)", {count, true}), 1);
}

TEST_F(SQLiteTest, TablesTransactionsAndDeleteAll) {
  EXPECT_EQ(db.IsTableExist("T"), 1);
  EXPECT_EQ(db.IsTableExist("t2"), 0);
  // A doubled quote inside a quoted SQL name stands for one quote, so the table is called we"ird.
  // DeleteAll is given that bare name and has to quote it itself.
  ASSERT_EQ(db.ExecuteDML("create table \"we\"\"ird\"(a)"), 1);
  ASSERT_EQ(db.ExecuteDML("insert into \"we\"\"ird\" values(1)"), 1);
  EXPECT_EQ(db.DeleteAll("we\"ird"), 1);
  EXPECT_EQ(db.DeleteAll(u"NoSuchTable"), 0);

  ASSERT_EQ(db.BeginTransaction(), 1);
  db.ExecuteDML("insert into U values('t1')");
  ASSERT_EQ(db.RollbackTransaction(), 1);
  ASSERT_EQ(db.BeginTransaction(), 1);
  db.ExecuteDML("insert into U values('t2')");
  ASSERT_EQ(db.CommitTransaction(), 1);
  ASSERT_EQ(db.ExcuteQuery("select group_concat(k) from U"), 1);
  std::string keys;
  db.GetFieldString(0, keys);
  db.Finalize();
  // U was empty at the start, so t2 alone shows that t1 was rolled back and that the second
  // transaction took effect.
  EXPECT_EQ(keys, "t2");
  EXPECT_EQ(db.CommitTransaction(), 0) << "no transaction is open";
}

// A page that cannot be read in the middle of a query ends it with an error,
// never as if the rows had run out.
TEST(SQLiteQuery, AReadErrorHalfWayIsAnErrorNotTheEnd) {
  suitetest::TempInstallDir dir;
  MakeDb(dir, "big.db",
         "pragma page_size=4096; create table R(i integer, s text);"
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3003)"
         " insert into R select i, printf('%0200d', i) from n;");
  // 3003 rows of 200 characters come to about 600000 bytes, or more than 140 pages, so many whole
  // pages come before the damaged one.
  const auto size = std::filesystem::file_size(dir / "big.db");
  const auto pages = size / 4096;
  ASSERT_GT(pages, 100u);
  {
    // Zero the next-to-last page: a leaf holding some of the last rows.
    std::fstream f(dir / "big.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>((pages - 2) * 4096));
    const std::string zeros(4096, '\0');
    f.write(zeros.data(), 4096);
  }
  SQLite db;
  ASSERT_EQ(db.Open("big.db"), 1);
  ASSERT_EQ(db.ExcuteQuery("select i from R order by rowid"), 1);
  int rows = 0, last = 0;
  while (db.HasRecord()) {
    db.GetFieldInt(0, last);
    ++rows;
    // NextRecord returns 0 on a read error, which ends the loop; at a normal end it returns 1 and
    // HasRecord turns 0.
    if (!db.NextRecord()) break;
  }
  EXPECT_GT(rows, 0);
  // Rows before the bad page are delivered normally, so a caller that does not ask HasError would
  // take a short result for a full one.
  EXPECT_LT(rows, 3003);
  EXPECT_EQ(db.HasError(), 1);
  EXPECT_EQ(db.HasRecord(), 0);
  EXPECT_NE(db.GetErrorMsgA().find("malformed"), std::string::npos) << db.GetErrorMsgA();
  // A query that reads to its end has no error.
  ASSERT_EQ(db.ExcuteQuery("select i from R where rowid < 5"), 1);
  while (db.HasRecord()) EXPECT_EQ(db.NextRecord(), 1);
  EXPECT_EQ(db.HasError(), 0);
}

TEST(SQLiteIntegrity, SoundAndDamagedFiles) {
  suitetest::TempInstallDir dir;
  MakeDb(dir, "good.db", "create table A(x); insert into A values(1);");
  SQLite db;
  ASSERT_EQ(db.Open("good.db"), 1);
  EXPECT_EQ(db.CheckIntegrity(), 0);
  db.Close();
  EXPECT_EQ(db.CheckIntegrity(), 0) << "closed";

  // A file that is not a database at all.
  dir.write("junk.db", std::string(4096, 'z'));
  // Opening succeeds on junk because SQLite does not read the header until the first access; the
  // integrity check is what finds it.
  ASSERT_EQ(db.Open("junk.db"), 1);
  EXPECT_EQ(db.CheckIntegrity(), 1);
  db.Close();

  // A database whose second page is overwritten.
  MakeDb(dir, "bad.db",
         "create table A(x); create index ia on A(x);"
         "with recursive c(n) as (select 1 union all select n+1 from c where n<2000)"
         " insert into A select hex(randomblob(40)) from c;");
  {
    std::fstream f(dir / "bad.db", std::ios::in | std::ios::out | std::ios::binary);
    // With pages of 4096 bytes this overwrites the third and fourth page. The first, with the
    // header and the schema, stays whole, so the damage shows only when the tables are walked.
    f.seekp(4096 * 2);
    const std::string garbage(8192, '\x5a');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  ASSERT_EQ(db.Open("bad.db"), 1);
  EXPECT_EQ(db.CheckIntegrity(), 1);
}

}  // namespace
