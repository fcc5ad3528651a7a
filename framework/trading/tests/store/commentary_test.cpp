// The commentary store: rows per strategy and bar for the panel, their
// batched storage in Commentary.db (driven step by step with a test clock),
// and the row writer's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/sqlite.h"
#include "testing/suite_test.h"
#include "trading/commentary.h"

namespace {

// 2025-05-16 09:00:00 in exchange time (01:00:00 UTC).
constexpr double kBar0900 = 1747357200;

TradeHandleRecord Item(int policyId, int barIndex, double barTime, const std::string& text) {
  TradeHandleRecord r;
  r.id = policyId;
  r.key = barIndex;
  r.time = barTime;
  r.text = text;
  return r;
}

class Commentary : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    store.SetClock([this] { return now; });
    store.CreateCommentaryDB();
  }
  void TearDown() override { File_SetLogFilePath(""); }

  // Rows of a strategy's table as "序号|时间|内容", in insert order; "missing"
  // when the table does not exist.
  std::vector<std::string> Stored(int policyId) {
    SQLite db;
    EXPECT_EQ(db.Open("system/reback/Commentary.db"), 1);
    const std::string table = "PolicyId" + std::to_string(policyId);
    if (!db.IsTableExist(table)) return {"missing"};
    std::vector<std::string> rows;
    db.ExcuteQuery("SELECT \"序号\", \"时间\", \"内容\" FROM " + table + " ORDER BY Id");
    for (; db.HasRecord(); db.NextRecord()) {
      std::string a, b, c;
      db.GetFieldString(0, a);
      db.GetFieldString(1, b);
      db.GetFieldString(2, c);
      rows.push_back(a + "|" + b + "|" + c);
    }
    return rows;
  }
  // Items of one strategy on bars 0..n-1, one minute apart.
  void AddBars(int policyId, int n) {
    for (int i = 0; i < n; ++i) store.AddItem(Item(policyId, i, kBar0900 + 60 * i, "c" + std::to_string(i)));
    store.HandleCommentary();
  }

  suitetest::TempInstallDir install;
  std::int64_t now = 0;
  CommentaryClass store;
};

}  // namespace

TEST_F(Commentary, RowsOfResetStrategiesAreKeptAndStoredOthersDropped) {
  store.ResetPolicy(7);
  store.HandleDbData();  // the table is made when the strategy is reset
  EXPECT_EQ(Stored(7), std::vector<std::string>{});
  store.AddItem(Item(5, 0, kBar0900, "never reset"));
  store.AddItem(Item(7, 0, kBar0900, "突破前高"));
  store.HandleCommentary();
  store.SetWatchList("5,7");
  std::vector<CommentaryRow> rows;
  store.GetWatchedRows(rows);
  EXPECT_EQ(rows, (std::vector<CommentaryRow>{{"1", "2025-05-16 09:00:00", "突破前高"}}));

  now = 2001;
  store.HandleDbData();
  EXPECT_EQ(Stored(7), std::vector<std::string>{"1|2025-05-16 09:00:00|突破前高"});
  EXPECT_EQ(Stored(5), std::vector<std::string>{"missing"});

  // A new run of the strategy starts from an empty entry and an empty table.
  store.ResetPolicy(7);
  store.HandleDbData();
  store.GetWatchedRows(rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(Stored(7), std::vector<std::string>{});
}

TEST_F(Commentary, RowsAreWrittenInBatchesOfMoreThan100OrTwoSecondsAfterTheLastWrite) {
  for (const int id : {3, 4, 5}) store.ResetPolicy(id);
  store.HandleDbData();  // the storage clock starts at 0
  AddBars(3, 101);
  AddBars(4, 100);
  AddBars(5, 5);
  now = 500;
  store.HandleDbData();
  EXPECT_EQ(Stored(3).size(), 101u);  // more than 100 pending: written at once
  EXPECT_EQ(Stored(4).size(), 0u);    // 100 wait
  EXPECT_EQ(Stored(5).size(), 0u);
  now = 2500;  // two seconds after the last write: not yet
  store.HandleDbData();
  EXPECT_EQ(Stored(5).size(), 0u);
  now = 2501;
  store.HandleDbData();
  EXPECT_EQ(Stored(4).size(), 100u);
  ASSERT_EQ(Stored(5).size(), 5u);
  EXPECT_EQ(Stored(5)[4], "5|2025-05-16 09:04:00|c4");
}

TEST_F(Commentary, WatchListPiecesThatAreNotNumbersCountAsZero) {
  for (const int id : {0, 3, 7}) store.ResetPolicy(id);
  store.AddItem(Item(0, 0, kBar0900, "zero"));
  store.AddItem(Item(3, 0, kBar0900, "three"));
  store.AddItem(Item(7, 0, kBar0900, "seven"));
  store.HandleCommentary();
  const struct {
    const char* list;
    std::vector<std::string> texts;
  } cases[] = {{"3,7", {"three", "seven"}}, {"7,3", {"seven", "three"}}, {"3x,7", {"zero", "seven"}}, {"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    store.SetWatchList(c.list);
    EXPECT_EQ(store.GetWatchListText(), c.list);
    std::vector<CommentaryRow> rows;
    store.GetWatchedRows(rows);
    std::vector<std::string> texts;
    for (const auto& r : rows) texts.push_back(r[2]);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(Commentary, WatchedRowsComeStrategyAfterStrategyInBarOrder) {
  store.ResetPolicy(3);
  store.ResetPolicy(7);
  // Out of bar order, and bar 1 of strategy 3 twice: the later item stays.
  store.AddItem(Item(7, 1, kBar0900 + 60, "7b"));
  store.AddItem(Item(3, 1, kBar0900 + 60, "3b-first"));
  store.AddItem(Item(3, 0, kBar0900, "3a"));
  store.AddItem(Item(7, 0, kBar0900, "7a"));
  store.AddItem(Item(3, 1, kBar0900 + 60, "3b"));
  store.HandleCommentary();
  store.SetWatchList("3,7");

  std::vector<CommentaryRow> rows;
  store.GetWatchedRows(rows);
  std::vector<std::string> texts;
  for (const auto& r : rows) texts.push_back(r[0] + ":" + r[2]);
  EXPECT_EQ(texts, (std::vector<std::string>{"1:3a", "2:3b", "1:7a", "2:7b"}));

  store.GetWatchedRowsAtTime(rows, static_cast<std::int64_t>(kBar0900) + 60);
  texts.clear();
  for (const auto& r : rows) texts.push_back(r[2]);
  EXPECT_EQ(texts, (std::vector<std::string>{"3b", "7b"}));
  store.GetWatchedRowsAtTime(rows, static_cast<std::int64_t>(kBar0900) + 30);
  EXPECT_TRUE(rows.empty());
}

TEST_F(Commentary, ThreadsCarryItemsAndStopWritesWhatIsStillPending) {
  store.StartThreads();
  EXPECT_EQ(store.GetCurrentPolicyId(), -1);
  store.SetWatchList("3");
  store.ResetPolicy(3);
  store.AddItem(Item(3, 0, kBar0900, "a"));
  store.AddItem(Item(3, 1, kBar0900 + 60, "b"));
  std::vector<CommentaryRow> rows;
  EXPECT_TRUE(suitetest::WaitUntil([&] {
    store.GetWatchedRows(rows);
    return rows.size() == 2;
  }));
  store.StopThreads();  // the test clock stands still: nothing was due before the stop
  EXPECT_EQ(Stored(3), (std::vector<std::string>{"1|2025-05-16 09:00:00|a", "2|2025-05-16 09:01:00|b"}));
}

TEST(SqliteRowWriter, RefusalsLeaveTheTableAsItWas) {
  suitetest::TempInstallDir install;
  SqliteRowWriter writer;
  EXPECT_EQ(writer.InsertRows({{"a"}}, "T"), SqliteRowWriter::kNotOpen);
  EXPECT_EQ(writer.Open(SqliteRowWriter::kFullPath, false, ""), SqliteRowWriter::kEmptyPath);
  EXPECT_EQ(writer.Open(SqliteRowWriter::kInstallRelative, false, "c.db"), SqliteRowWriter::kFileMissing);
  EXPECT_FALSE(install.exists("c.db"));
  ASSERT_EQ(writer.Open(SqliteRowWriter::kInstallRelative, true, "c.db"), SqliteRowWriter::kOk);
  ASSERT_EQ(writer.ResetTable("PolicyId1", {"序号", "时间", "内容"}), SqliteRowWriter::kOk);

  const struct {
    std::vector<std::vector<std::string>> rows;
    std::string table;
    int code;
  } cases[] = {
      {{{"1", "t"}}, "PolicyId1", SqliteRowWriter::kColumnCount},
      {{}, "PolicyId1", SqliteRowWriter::kNoRows},
      // The second row is short: the whole batch goes.
      {{{"1", "t", "a"}, {"2", "t"}}, "PolicyId1", SqliteRowWriter::kStatementFailed},
      {{{"1", "t", "a"}}, "PolicyId1') ; DROP TABLE PolicyId1; --", SqliteRowWriter::kStatementFailed},
      {{{"1"}}, "NoSuchTable", SqliteRowWriter::kColumnCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(writer.InsertRows(c.rows, c.table), c.code);
  }
  // The transaction of the failed batch is over: the next batch goes in.
  EXPECT_EQ(writer.InsertRows({{"1", "t", "a"}, {"2", "t", "b"}}, "PolicyId1"), SqliteRowWriter::kOk);
  std::vector<std::string> columns;
  EXPECT_EQ(writer.GetTableColumns("PolicyId1", columns), SqliteRowWriter::kOk);
  EXPECT_EQ(columns, (std::vector<std::string>{"序号", "时间", "内容"}));
  writer.Close();

  SQLite db;
  ASSERT_EQ(db.Open("c.db"), 1);
  db.ExcuteQuery("SELECT count(*) FROM PolicyId1");
  int n = -1;
  db.GetFieldInt(0, n);
  EXPECT_EQ(n, 2);
}
