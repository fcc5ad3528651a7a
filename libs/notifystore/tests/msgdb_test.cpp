// The message store in a throw-away installation: the table as created, what
// a row keeps, the reads, the trim, and two threads at once.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "foundation/sqlite.h"
#include "notifystore/msgdb.h"
#include "testing/suite_test.h"

namespace {

struct NotifyStore : ::testing::Test {
  suitetest::TempInstallDir install;
  void SetUp() override {
    install.write("system/error/.keep", "");
    ASSERT_EQ(MsgDb_Open(""), 1);
  }
  void TearDown() override { MsgDb_Close(); }
  // A column of the newest row, read past the store.
  std::string Raw(const std::string& sql) {
    SQLite db;
    EXPECT_EQ(db.Open(kMsgDbFile), 1);
    std::string text;
    if (db.ExcuteQuery(sql) && db.HasRecord()) db.GetFieldString(0, text);
    return text;
  }
  void BulkRows(int n) {
    SQLite db;
    ASSERT_EQ(db.Open(kMsgDbFile), 1);
    db.BeginTransaction();
    for (int i = 0; i < n; ++i)
      db.ExecuteDML("insert into message (event, level, description, time) values ('e', '0', ?, 't')",
                    {std::to_string(i)});
    db.CommitTransaction();
  }
};

TEST_F(NotifyStore, TheTableIsCreatedByItsOneStatement) {
  EXPECT_EQ(Raw("select sql from sqlite_master where name='message'") + "; ",
            "CREATE TABLE [message] (\t\t\t\t[event] VARCHAR(10),\t\t\t\t[level] VARCHAR(10),\t\t\t\t"
            "[description] VARCHAR(512),\t\t\t\t[time] VARCHAR(30),\t\t\t\t[userid] VARCHAR(30),\t\t\t\t"
            "[msgid] VARCHAR(30),\t\t\t\t[msg_status] VARCHAR(30),\t\t\t\t[id] INTEGER PRIMARY KEY AUTOINCREMENT "
            "UNIQUE); ");
  MsgDb_Close();
  EXPECT_EQ(MsgDb_Open("u1"), 1) << "an existing table is kept";
  EXPECT_EQ(MsgDb_AddMessage("通知事件", "a", "", 0), 1);
  EXPECT_EQ(Raw("select userid from message"), "u1");
}

TEST_F(NotifyStore, WhatARowKeeps) {
  EXPECT_EQ(MsgDb_AddMessage("通知事件", "now", "", 7), 1);
  EXPECT_TRUE(std::regex_match(Raw("select time from message order by id desc"),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  EXPECT_EQ(Raw("select level from message order by id desc"), "7");
  EXPECT_EQ(MsgDb_LevelText(7), "");
  const struct {
    int level;
    const char* text;
  } levels[] = {{0, "普通"}, {1, "警告"}, {2, "重要"}, {3, "活动"}, {-1, ""}};
  for (const auto& l : levels) EXPECT_EQ(MsgDb_LevelText(l.level), l.text) << l.level;

  MessageRecord odd;
  odd.event = "通知事件";
  odd.level = 2;
  odd.description = "it's \"quoted\", with commas,\nand a line break; drop table message;--";
  odd.time = "not a time";
  odd.userid = "u1";
  odd.msgid = "42";
  odd.msg_status = "0";
  EXPECT_EQ(MsgDb_InsertRecord(odd), 1);
  std::vector<MessageRecord> rows;
  EXPECT_EQ(MsgDb_ReadMessages(0, 0, rows), 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].description, odd.description);
  EXPECT_EQ(rows[0].time, "not a time");
  EXPECT_EQ(rows[0].level, 2);
  EXPECT_EQ(rows[0].msgid, "42");
  EXPECT_EQ(rows[1].level, 7);

  EXPECT_EQ(MsgDb_MarkRead("u1", "41"), 1) << "nothing matches";
  EXPECT_EQ(Raw("select msg_status from message where msgid='42'"), "0");
  EXPECT_EQ(MsgDb_MarkRead("u1", "42"), 1);
  EXPECT_EQ(Raw("select msg_status from message where msgid='42'"), "1");
}

TEST_F(NotifyStore, ReadsSinceAnIdNewestFirstWithTheirLogLine) {
  for (const char* d : {"a", "b", "c"}) ASSERT_EQ(MsgDb_AddMessage("e", d, "t", 0), 1);
  std::int64_t last = -5;
  EXPECT_EQ(MsgDb_GetLastId(last), 1);
  EXPECT_EQ(last, 3);
  std::vector<MessageRecord> rows;
  EXPECT_EQ(MsgDb_ReadMessages(1, 10, rows), 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].description, "c");
  EXPECT_EQ(rows[1].description, "b");
  rows.clear();
  EXPECT_EQ(MsgDb_ReadMessages(last, 10, rows), 1);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(MsgDb_ReadMessages(0, 1, rows), 1);
  ASSERT_EQ(rows.size(), 1u);
  const std::string log = install.read(kMsgDbFetchLog);
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \w+ [+-]\d{4},SELECT \* FROM message where id > 1 )"
                      R"(order by id desc limit 10 offset 0\n)")))
      << log;

  EXPECT_EQ(MsgDb_ClearAll(), 1);
  last = -5;
  EXPECT_EQ(MsgDb_GetLastId(last), 1);
  EXPECT_EQ(last, -5) << "an empty table leaves the value";
}

// The trim keeps the newest rows (the ones the lists show), and the ids go on.
TEST_F(NotifyStore, TrimKeepsTheNewest) {
  BulkRows(10000);
  EXPECT_EQ(MsgDb_Trim(), 1);
  EXPECT_EQ(Raw("select count(*) from message"), "10000") << "10000 rows are left alone";
  BulkRows(1);
  EXPECT_EQ(MsgDb_Trim(), 1);
  EXPECT_EQ(Raw("select count(*) from message"), "5001");
  EXPECT_EQ(Raw("select min(id) from message"), "5001");
  EXPECT_EQ(Raw("select max(id) from message"), "10001");
  ASSERT_EQ(MsgDb_AddMessage("e", "later", "t", 0), 1);
  std::int64_t last = 0;
  MsgDb_GetLastId(last);
  EXPECT_EQ(last, 10002);
}

TEST_F(NotifyStore, AMissingTableOrAClosedStore) {
  {
    SQLite db;
    ASSERT_EQ(db.Open(kMsgDbFile), 1);
    ASSERT_EQ(db.ExecuteDML("drop table message"), 1);
  }
  EXPECT_EQ(MsgDb_AddMessage("e", "lost", "t", 0), 1) << "no table: nothing written, no error";
  std::vector<MessageRecord> rows;
  EXPECT_EQ(MsgDb_ReadMessages(0, 0, rows), 1);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(MsgDb_MarkRead("u", "1"), 1);
  EXPECT_EQ(MsgDb_Trim(), 1);
  MsgDb_Close();
  EXPECT_EQ(MsgDb_AddMessage("e", "x", "t", 0), -1);
  std::int64_t id = 0;
  EXPECT_EQ(MsgDb_GetLastId(id), -1);
  EXPECT_EQ(MsgDb_ReadMessages(0, 0, rows), -1);
  EXPECT_EQ(MsgDb_ClearAll(), -1);
  install.write("system/error/notify_hub.db", "this is no database file, it is text: ");
  EXPECT_EQ(MsgDb_Open(""), -1);
}

// The window thread writes while the poller reads: the one connection is shared safely.
TEST_F(NotifyStore, AWriterAndAPollerAtOnce) {
  std::thread poller([] {
    std::int64_t seen = 0;
    for (int i = 0; i < 400; ++i) {
      std::int64_t last = seen;
      MsgDb_GetLastId(last);
      std::vector<MessageRecord> rows;
      if (last > seen) MsgDb_ReadMessages(seen, 30, rows);
      seen = last;
    }
  });
  for (int i = 0; i < 200; ++i) ASSERT_EQ(MsgDb_AddMessage("e", std::to_string(i), "t", i % 4), 1);
  poller.join();
  EXPECT_EQ(Raw("select count(*) from message"), "200");
}

}  // namespace
