#include "notifystore/msgdb.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "foundation/install.h"
#include "foundation/sqlite.h"

namespace {

constexpr const char* kCreate =
    "CREATE TABLE [message] (\t\t\t\t[event] VARCHAR(10),\t\t\t\t[level] VARCHAR(10),\t\t\t\t[description] "
    "VARCHAR(512),\t\t\t\t[time] VARCHAR(30),\t\t\t\t[userid] VARCHAR(30),\t\t\t\t[msgid] VARCHAR(30),\t\t\t\t"
    "[msg_status] VARCHAR(30),\t\t\t\t[id] INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE); ";
constexpr int kTrimAbove = 10000;
constexpr int kTrimRows = 5000;

struct Store {
  std::mutex lock;
  SQLite db;
  bool open = false;
  std::string user;
};

Store& TheStore() {
  static Store store;
  return store;
}

// 1, 0 when the table is missing, -1 on an error.
int TableState(SQLite& db) {
  if (!db.IsOpen()) return -1;
  if (!db.ExcuteQuery("select count(*) from sqlite_master where type='table' and name='message'")) return -1;
  int count = 0;
  if (db.HasRecord()) db.GetFieldInt(0, count);
  db.Finalize();
  return count > 0 ? 1 : 0;
}

int Dml(SQLite& db, const std::string& sql, const SqlParams& params = {}) {
  return db.ExecuteDML(sql, params) ? 1 : -1;
}

void NoteRead(const std::string& statement) {
  std::FILE* log = std::fopen(File_GetFullPath(kMsgDbFetchLog).c_str(), "a");
  if (!log) return;  // the read goes on without its line
  char when[128];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y/%m/%d %X %A %z", &local);
  std::fprintf(log, "%s,%s\n", when, statement.c_str());
  std::fclose(log);
}

}  // namespace

int MsgDb_Open(const std::string& userId) {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  s.open = false;
  s.user = userId;
  if (!s.db.OpenOrCreate(kMsgDbFile)) return -1;
  s.db.SetBusyTimeout(60000);
  const int table = TableState(s.db);
  if (table < 0 || (table == 0 && Dml(s.db, kCreate) < 0)) {
    s.db.Close();
    return -1;
  }
  s.open = true;
  return 1;
}

int MsgDb_AddMessage(const std::string& event, const std::string& description, const std::string& time, int level) {
  MessageRecord r;
  {
    Store& s = TheStore();
    std::lock_guard guard(s.lock);
    if (!s.open) return -1;
    r.userid = s.user;
  }
  r.event = event;
  r.level = level;
  r.description = description;
  r.time = time;
  return MsgDb_InsertRecord(r);
}

int MsgDb_InsertRecord(const MessageRecord& record) {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  if (!s.open) return -1;
  const int table = TableState(s.db);
  if (table <= 0) return table == 0 ? 1 : -1;
  std::string time = record.time;
  if (time.empty()) {
    if (!s.db.ExcuteQuery("SELECT datetime('now','localtime') as time")) return -1;
    if (s.db.HasRecord()) s.db.GetFieldString(0, time);
    s.db.Finalize();
  }
  return Dml(s.db,
             "insert into message (event, level, description, time, userid, msgid, msg_status) "
             "values (?, ?, ?, ?, ?, ?, ?)",
             {record.event, std::to_string(record.level), record.description, time, record.userid, record.msgid,
              record.msg_status});
}

int MsgDb_GetLastId(std::int64_t& id) {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  if (!s.open) return -1;
  if (!s.db.ExcuteQuery("SELECT id FROM message order by id desc limit 1 offset 0")) return -1;
  if (s.db.HasRecord()) s.db.GetFieldInt64(0, id);
  s.db.Finalize();
  return 1;
}

int MsgDb_ReadMessages(std::int64_t sinceId, int limit, std::vector<MessageRecord>& out) {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  if (!s.open) return -1;
  const int table = TableState(s.db);
  if (table <= 0) return table == 0 ? 1 : -1;
  std::string sql = "SELECT * FROM message order by id desc";
  if (limit != 0) {
    sql = "SELECT * FROM message where id > " + std::to_string(sinceId) + " order by id desc limit " +
          std::to_string(limit) + " offset 0";
    NoteRead(sql);
  }
  if (!s.db.ExcuteQuery(sql)) return -1;
  for (; s.db.HasRecord(); s.db.NextRecord()) {
    MessageRecord r;
    s.db.GetFieldString(0, r.event);
    std::string level;
    s.db.GetFieldString(1, level);
    r.level = std::atoi(level.c_str());
    s.db.GetFieldString(2, r.description);
    s.db.GetFieldString(3, r.time);
    s.db.GetFieldString(4, r.userid);
    s.db.GetFieldString(5, r.msgid);
    s.db.GetFieldString(6, r.msg_status);
    out.push_back(std::move(r));
  }
  return s.db.HasError() ? -1 : 1;
}

int MsgDb_MarkRead(const std::string& userId, const std::string& msgId) {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  const int table = TableState(s.db);
  if (table <= 0) return table == 0 ? 1 : -1;
  return Dml(s.db, "update message set msg_status = '1' where userid = ? and msgid = ?", {userId, msgId});
}

int MsgDb_ClearAll() {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  const int table = TableState(s.db);
  if (table <= 0) return table == 0 ? 1 : -1;
  return Dml(s.db, "delete  from message") < 0 ? -1 : Dml(s.db, "VACUUM");
}

int MsgDb_Trim() {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  const int table = TableState(s.db);
  if (table <= 0) return table == 0 ? 1 : -1;
  if (!s.db.ExcuteQuery("select count(*) as msg_count from message ")) return -1;
  int count = 0;
  if (s.db.HasRecord()) s.db.GetFieldInt(0, count);
  s.db.Finalize();
  if (count <= kTrimAbove) return 1;
  // The oldest go: the newest are what the lists show and the user has not read.
  if (Dml(s.db, "delete from message where id in (select id from message order by id asc limit 0, " +
                    std::to_string(kTrimRows) + ")") < 0)
    return -1;
  return Dml(s.db, "VACUUM");
}

void MsgDb_Close() {
  Store& s = TheStore();
  std::lock_guard guard(s.lock);
  s.db.Close();
  s.open = false;
}

std::string MsgDb_LevelText(int level) {
  switch (level) {
    case 0: return "普通";
    case 1: return "警告";
    case 2: return "重要";
    case 3: return "活动";
    default: return "";
  }
}
