// The snippet file and its store: the table's form, old files, titles,
// quoting, time stamps, failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <string>
#include <vector>

#include "library/code_segments.h"
#include "testing/suite_test.h"

namespace {

// Runs SQL on the file directly, as an older editor or another program would.
void Exec(const std::string& path, const std::string& sql) {
  // A connection of its own, closed before returning, so a store that has the file open meets the
  // change as one made from outside. ASSERT_EQ leaves only this helper, not the calling test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The columns of the table, in order.
std::vector<std::string> Columns(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> names;
  // table_info gives one row per column, in table order, with the name in column 1. A missing
  // table gives no rows, so the list is empty.
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(CodeSegments)", -1, &stmt, nullptr) == SQLITE_OK)
    while (sqlite3_step(stmt) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return names;
}

// SQLite keeps the text of CREATE TABLE as it was written, tabs included, and ALTER TABLE ADD
// COLUMN extends that text. The test therefore searches for a part of it instead of comparing the
// whole.
std::string StoredSql(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string sql;
  sqlite3_prepare_v2(db, "select sql from sqlite_master where name='CodeSegments'", -1, &stmt, nullptr);
  if (sqlite3_step(stmt) == SQLITE_ROW) sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return sql;
}

// The same form as the stored time. Fixed width with the largest unit first lets plain string
// comparison follow the order in time.
std::string LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// dir comes before path because the initialiser of path uses it. The fixture does not make the
// folder user; the store has to create it before the file can open.
struct SnippetStore : ::testing::Test {
  suitetest::TempDir dir;
  std::string path = dir.path() + "/user/CodeSegments.db";
};

TEST_F(SnippetStore, ANewFileHasEveryColumnAndTakesASnippetAtOnce) {
  CodeSegmentsManager store(path);
  EXPECT_EQ(store.OpenError(), "");
  EXPECT_EQ(Columns(path), (std::vector<std::string>{"title", "code", "description", "id", "update_time"}));
  // The table is made by the statement with its tabs, then given the time column.
  EXPECT_NE(StoredSql(path).find("(\t\t\t[title] VCHAR(256) NOT NULL,\t\t\t[code] VCHAR(2048) NOT NULL,"
                                 "\t\t\t[description] VCHAR(256),\t\t\t[id] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"),
            std::string::npos)
      << StoredSql(path);
  EXPECT_EQ(store.AddSegment({"均线", "MA(C,5);", "五日均线"}), 1);
  const CodeSegmentList all = store.GetAllSegments();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title, "均线");
  EXPECT_EQ(all[0].description, "五日均线");
  EXPECT_EQ(all[0].update_time.size(), 19u);
}

TEST_F(SnippetStore, AnOldTableGainsItsMissingColumnsOnce) {
  struct Case {
    const char* name;
    const char* create;
    std::vector<std::string> after;
  };
  // Missing columns are appended at the end, description before update_time, so the first table
  // ends up ordered unlike a new file. A table lacking only one column gets only that one.
  const Case cases[] = {
      {"no description", "CREATE TABLE CodeSegments(title TEXT NOT NULL, code TEXT NOT NULL, id INTEGER PRIMARY KEY)",
       {"title", "code", "id", "description", "update_time"}},
      {"no update_time",
       "CREATE TABLE CodeSegments(title TEXT NOT NULL, code TEXT NOT NULL, description TEXT, id INTEGER PRIMARY KEY)",
       {"title", "code", "description", "id", "update_time"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    suitetest::TempDir folder;
    const std::string file = folder.path() + "/CodeSegments.db";
    Exec(file, c.create);
    // Inserted before the store sees the file, so the added columns hold NULL in this row.
    Exec(file, "INSERT INTO CodeSegments(title, code) VALUES('old', 'X;')");
    { CodeSegmentsManager first(file); }
    CodeSegmentsManager second(file);  // the next start adds nothing twice
    EXPECT_EQ(Columns(file), c.after);
    const CodeSegmentList all = second.ReloadSegments();
    ASSERT_EQ(all.size(), 1u);
    // Rows of older versions: NULL reads as "".
    EXPECT_EQ(all[0], (CodeSegment{"old", "X;", "", ""}));
  }
}

TEST_F(SnippetStore, TitlesAreComparedByteForByte) {
  CodeSegmentsManager store(path);
  ASSERT_EQ(store.AddSegment({"Cross", "a;"}), 1);
  // 0 is the refusal of a title already present, apart from 1 for done and -1 for a failed
  // statement.
  EXPECT_EQ(store.AddSegment({"Cross", "other;"}), 0);
  EXPECT_EQ(store.ReloadSegments().size(), 1u) << "a refused title writes nothing";
  EXPECT_EQ(store.ReloadSegments()[0].code, "a;");
  EXPECT_EQ(store.AddSegment({"cross", "b;"}), 1);
  EXPECT_EQ(store.AddSegment({"Cross ", "c;"}), 1);
  EXPECT_EQ(store.ReloadSegments().size(), 3u);
  CodeSegment probe{"Cross ", ""};
  ASSERT_TRUE(store.FindSegment(probe));
  EXPECT_EQ(probe.code, "c;");
  // FindSegment looks up by title and fills in the rest; on no match it returns false and leaves
  // the argument as it was.
  CodeSegment missing{"CROSS", "kept"};
  EXPECT_FALSE(store.FindSegment(missing));
  EXPECT_EQ(missing.code, "kept");
}

TEST_F(SnippetStore, QuotesAndSemicolonsRoundTrip) {
  const CodeSegment tricky{"a 'b' \"c\"; DROP TABLE CodeSegments;--", "S:=\"x\";'y';\r\nT;",
                           "desc \"q\" 'r'; ;", ""};
  {
    CodeSegmentsManager store(path);
    ASSERT_EQ(store.AddSegment(tricky), 1);
  }
  // A second store reads the file anew, so the text has been through SQL and back, not just
  // through the first store's cache.
  CodeSegmentsManager again(path);
  const CodeSegmentList all = again.ReloadSegments();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title, tricky.title);
  EXPECT_EQ(all[0].code, tricky.code);
  EXPECT_EQ(all[0].description, tricky.description);
}

TEST_F(SnippetStore, DeleteRemovesEveryRowOfTheTitleAndAddWorksAgainAtOnce) {
  CodeSegmentsManager store(path);
  ASSERT_EQ(store.AddSegment({"dup", "1;"}), 1);
  ASSERT_EQ(store.AddSegment({"keep", "k;"}), 1);
  // The store's cached list knows one dup while the table now holds two. The delete must work on
  // the table by title and drop both.
  Exec(path, "INSERT INTO CodeSegments(title, code) VALUES('dup', '2;')");  // a second row from elsewhere
  EXPECT_EQ(store.DeleteSegment({"dup", ""}), 1);
  CodeSegmentList all = store.GetAllSegments();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title, "keep");
  EXPECT_EQ(store.DeleteSegment({"none", ""}), 1) << "a missing title changes nothing";
  // Without a reload: the cache already lost the title.
  EXPECT_EQ(store.AddSegment({"dup", "3;"}), 1);
  EXPECT_EQ(store.ReloadSegments().size(), 2u);
}

TEST_F(SnippetStore, UpdatesStampTheLocalTimeOrStoreTheGivenText) {
  CodeSegmentsManager store(path);
  ASSERT_EQ(store.AddSegment({"t", "old;", "d"}), 1);
  // An old time set from outside makes the stamp of the next update recognisable; it must then lie
  // between before and the time after the call.
  Exec(path, "UPDATE CodeSegments SET update_time='2001-01-01 00:00:00'");
  const std::string before = LocalNow();
  ASSERT_EQ(store.UpdateSegment({"t", "new;", "d2"}), 1);
  CodeSegment local{"t", ""};
  ASSERT_TRUE(store.FindSegment(local));
  EXPECT_EQ(local.code, "new;");
  EXPECT_EQ(local.description, "d2");
  EXPECT_GE(local.update_time, before);
  EXPECT_LE(local.update_time, LocalNow());
  // The synchronisation's time is stored as it came.
  ASSERT_EQ(store.UpdateFromServer({"t", "srv;", "d3", "2023-07-10 07:54:42"}), 1);
  ASSERT_TRUE(store.FindSegment(local));
  EXPECT_EQ(local, (CodeSegment{"t", "srv;", "d3", "2023-07-10 07:54:42"}));
  // An update of a title without a row creates none.
  EXPECT_EQ(store.UpdateSegment({"absent", "x;"}), 1);
  EXPECT_EQ(store.ReloadSegments().size(), 1u);
}

TEST_F(SnippetStore, ChangesWithoutTheTableFailAndKeepTheError) {
  CodeSegmentsManager store(path);
  ASSERT_EQ(store.AddSegment({"a", "1;"}), 1);
  Exec(path, "DROP TABLE CodeSegments");
  EXPECT_EQ(store.UpdateSegment({"a", "2;"}), -1);
  EXPECT_EQ(store.DeleteSegment({"a", ""}), -1);
  // b is not in the cached list, so the result is the failed insert's -1 and not the 0 of a title
  // already present.
  EXPECT_EQ(store.AddSegment({"b", "2;"}), -1);
  EXPECT_NE(store.LastError(), "");
  EXPECT_EQ(store.GetAllSegments().size(), 1u) << "a failed change leaves the cached list";
}

TEST_F(SnippetStore, AFileThatCannotOpenLeavesAnEmptyStoreWhoseChangesFail) {
  suitetest::TempDir folder;
  const std::string blocked = folder.path() + "/file";
  // Exec serves here only to create a plain file; no folder can then be made at that path, so the
  // database below it cannot open.
  Exec(blocked, "CREATE TABLE x(a)");  // a file where the folder should be
  CodeSegmentsManager store(blocked + "/CodeSegments.db");
  EXPECT_NE(store.OpenError(), "");
  EXPECT_TRUE(store.GetAllSegments().empty());
  EXPECT_EQ(store.AddSegment({"a", "1;"}), -1);
}

}  // namespace
