// The message store: system/error/notify_hub.db under the installation, one
// table "message" whose rows the message centre lists, pops up and mails. Any
// program that opens the store may add rows with MsgDb_AddMessage; notifyhub
// uses every operation. One process-wide connection behind one mutex (the
// window thread and the message poller share it); other processes share the
// file through SQLite's locks and a 60 s busy time-out. No database error
// escapes: an operation that meets one returns -1. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MessageRecord {
  std::string event;
  int level = 0;  // 0 普通, 1 警告, 2 重要, 3 活动
  std::string description;
  std::string time;  // "YYYY-MM-DD hh:mm:ss" local, or a server's text as received
  std::string userid;
  std::string msgid;       // a notice's id; empty for rows of the writer
  std::string msg_status;  // "0" unread, "1" read; empty for rows of the writer
};

// The file below the installation folder.
inline constexpr const char* kMsgDbFile = "system/error/notify_hub.db";
// The line of each limited read: "%Y/%m/%d %X %A %z,<statement>".
inline constexpr const char* kMsgDbFetchLog = "system/error/notify_hub_getrecord.log";

// Opens (creating the file and the table when missing) as `userId`: 1, or -1.
int MsgDb_Open(const std::string& userId);
// A row of the store's user with empty msgid and msg_status: MsgDb_InsertRecord's result.
int MsgDb_AddMessage(const std::string& event, const std::string& description, const std::string& time, int level);
// An empty time becomes the database's local time. 1 (also when the table is
// missing and nothing was written), -1.
int MsgDb_InsertRecord(const MessageRecord& record);
// The highest id into `id` (an empty table leaves it): 1, or -1.
int MsgDb_GetLastId(std::int64_t& id);
// Limit 0: every row; else the rows above `sinceId`, at most `limit`, with a
// line in the fetch log. Newest first, appended to `out`: 1, or -1.
int MsgDb_ReadMessages(std::int64_t sinceId, int limit, std::vector<MessageRecord>& out);
// msg_status "1" where userid and msgid match: 1 (also when none does), -1.
int MsgDb_MarkRead(const std::string& userId, const std::string& msgId);
// Every row deleted, the file compacted: 1, or -1.
int MsgDb_ClearAll();
// Above 10000 rows the 5000 oldest go (the newest stay), the file compacted:
// 1, or -1. Ids keep counting from the highest ever used.
int MsgDb_Trim();
void MsgDb_Close();
// "普通", "警告", "重要", "活动"; "" for any other level.
std::string MsgDb_LevelText(int level);
