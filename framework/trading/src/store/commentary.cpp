// The commentary store: rows per strategy and bar for the panel, and their
// batched storage in Commentary.db.
#include "trading/commentary.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

const char* const kDbPath = "system/reback/Commentary.db";
const std::vector<std::string> kCommentaryColumns{"序号", "时间", "内容"};

// Policy 7 is stored in table "PolicyId7". A negative id would give a minus sign, which
// IsPlainName refuses.
std::string TableName(int policyId) { return "PolicyId" + std::to_string(policyId); }

// An identifier between double quotes (inner quotes doubled).
std::string Quoted(const std::string& name) { return "\"" + Str_ReplaceAll(name, "\"", "\"\"") + "\""; }

// A statement that is finalized when it goes.
struct Statement {
  // Stays null when the SQL cannot be prepared. Users test it before binding, and finalizing null
  // does nothing.
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

// A watch-list piece: a whole decimal number, else 0.
int WatchId(const std::string& piece) {
  // "12" gives 12, while "12a", " 12", an empty piece and a number too large for int all give 0.
  // The end test is what rejects trailing characters.
  int value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  return ec == std::errc() && end == piece.data() + piece.size() ? value : 0;
}

}  // namespace

// ---- SqliteRowWriter --------------------------------------------------------------------

SqliteRowWriter::~SqliteRowWriter() { Close(); }

// Accepts 1 to 64 ASCII letters, digits and underscores, not starting with a digit. Table names
// become part of the SQL text, where they cannot be bound as parameters.
bool SqliteRowWriter::IsPlainName(const std::string& table) {
  if (table.empty() || table.size() > 64 || (table[0] >= '0' && table[0] <= '9')) return false;
  for (const char c : table)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The error codes cover the path only. A database that SQLite cannot open is logged and still
// returns kOk, so callers ask IsOpen() afterwards, as CreateCommentaryDB does.
int SqliteRowWriter::Open(int mode, bool create, const std::string& path) {
  Close();
  std::string file = ":memory:";
  if (mode != kInMemory) {
    if (path.empty()) return kEmptyPath;
    file = mode == kInstallRelative ? File_GetInstallDir() + path : path;
    std::error_code ec;
    // Checked here because the open flags below would create a missing file.
    if (!create && !std::filesystem::exists(file, ec)) return kFileMissing;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    m_db = db;
  } else {
    // SQLite usually hands back a handle even when opening fails. It supplies the message and must
    // then be closed as well.
    Log_Default("SqliteRowWriter::Open", "数据库打开失败 path=%s err=%s", file.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
  }
  return kOk;
}

void SqliteRowWriter::Close() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
  // The cached columns describe tables of the closed database and may not fit the next one.
  m_columns.clear();
}

bool SqliteRowWriter::Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Gives the columns a caller has to fill, in table order. A table that does not exist yields kOk
// with an empty list.
int SqliteRowWriter::GetTableColumns(const std::string& table, std::vector<std::string>& columns) {
  columns.clear();
  if (!m_db) return kNotOpen;
  if (!IsPlainName(table)) return kStatementFailed;
  if (const auto it = m_columns.find(table); it != m_columns.end()) {
    columns = it->second;
    return kOk;
  }
  Statement query(m_db, "SELECT name FROM pragma_table_info(?1)");
  if (!query.stmt) return kStatementFailed;
  sqlite3_bind_text(query.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(query.stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(query.stmt, 0));
    // "Id" is left out because SQLite assigns it, so a row for the commentary table has three
    // values and not four.
    if (name && std::string(name) != "Id") columns.push_back(name);
  }
  if (rc != SQLITE_DONE) {  // a failed read is no shorter table
    columns.clear();
    return kStatementFailed;
  }
  // A missing table is not cached: it may be created later.
  if (!columns.empty()) m_columns[table] = columns;
  return kOk;
}

// Stores all rows or none. The first row's width is compared with the table before anything is
// written, and the width of each row again inside the loop.
int SqliteRowWriter::InsertRows(const std::vector<std::vector<std::string>>& rows, const std::string& table) {
  if (!m_db) return kNotOpen;
  if (rows.empty()) return kNoRows;
  std::vector<std::string> columns;
  if (const int code = GetTableColumns(table, columns); code != kOk) return code;
  if (columns.size() != rows.front().size()) return kColumnCount;

  // For policy 7 this builds INSERT INTO "PolicyId7" ("序号","时间","内容") VALUES (?,?,?). The
  // statement is prepared once and run for each row.
  std::string sql = "INSERT INTO " + Quoted(table) + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? "," : "") + Quoted(columns[i]);
    values += i ? ",?" : "?";
  }
  sql += ") VALUES (" + values + ")";
  Statement insert(m_db, sql);
  if (!insert.stmt || !Exec("BEGIN TRANSACTION;")) return kStatementFailed;
  for (const auto& row : rows) {
    sqlite3_reset(insert.stmt);
    // A reset keeps the old bindings, so without this a short row would carry over values from the
    // row before.
    sqlite3_clear_bindings(insert.stmt);
    // A row shorter than the columns leaves NULL, which the table refuses.
    for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i)
      sqlite3_bind_text(insert.stmt, static_cast<int>(i + 1), row[i].c_str(), static_cast<int>(row[i].size()),
                        SQLITE_TRANSIENT);
    if (row.size() != columns.size() || sqlite3_step(insert.stmt) != SQLITE_DONE) {
      Log_Default("SqliteRowWriter::InsertRows", "插入失败 table=%s err=%s", table.c_str(), sqlite3_errmsg(m_db));
      Exec("ROLLBACK TRANSACTION;");
      return kStatementFailed;
    }
  }
  if (!Exec("COMMIT TRANSACTION;")) {
    // A failed commit can leave the transaction open, and the next BEGIN would then be refused.
    Exec("ROLLBACK TRANSACTION;");
    return kStatementFailed;
  }
  return kOk;
}

// Leaves the table existing and empty. A table that is already there keeps its columns, since
// CREATE IF NOT EXISTS does not alter it, and AUTOINCREMENT goes on counting Ids after the delete.
int SqliteRowWriter::ResetTable(const std::string& table, const std::vector<std::string>& columns) {
  if (!m_db) return kNotOpen;
  if (!IsPlainName(table)) return kStatementFailed;
  std::string sql = "CREATE TABLE IF NOT EXISTS " + Quoted(table) + " (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const auto& c : columns) sql += ", " + Quoted(c) + " TEXT NOT NULL";
  sql += ")";
  // Forgotten before the statement runs, so the next insert reads the columns from the database
  // again.
  m_columns.erase(table);
  if (!Exec(sql.c_str())) return kStatementFailed;
  return Exec(("DELETE FROM " + Quoted(table)).c_str()) ? kOk : kStatementFailed;
}

// ---- CommentaryClass --------------------------------------------------------------------

CommentaryClass::CommentaryClass() = default;

CommentaryClass::~CommentaryClass() { StopThreads(); }

void CommentaryClass::SetClock(Clock clock) { m_clock = std::move(clock); }

// The fallback is the steady clock, so a change of the system time neither forces nor delays a
// flush.
std::int64_t CommentaryClass::NowMs() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CommentaryClass::StartThreads() {
  // The database is opened before the storage thread exists, because m_writer is used without a
  // lock.
  CreateCommentaryDB();
  SetCurrentPolicy(-1, "");
  using namespace std::chrono_literals;
  m_itemThread.Start(
      [this](void*) {
        // Sleeps only when the queue was empty, so a burst of items is handled without pauses.
        if (!HandleCommentary()) std::this_thread::sleep_for(10ms);
        return true;
      },
      "HandleCommentaryCallback");
  m_storageThread.Start(
      [this](void*) {
        HandleDbData();
        std::this_thread::sleep_for(10ms);
        return true;
      },
      "HandleDbDataCallback");
}

// Ends the threads, then finishes their work on the calling thread. A second call finds the writer
// closed and returns early.
void CommentaryClass::StopThreads() {
  m_itemThread.Stop();
  m_storageThread.Stop();
  if (!m_writer.IsOpen()) return;
  // Rows handed over before the stop are not lost.
  HandleCommentary();
  HandleDbData();
  for (auto& [id, rows] : m_pending) WritePending(id);
  m_writer.Close();
}

void CommentaryClass::AddItem(const TradeHandleRecord& item) { m_items.Push(item); }

// Must come before a strategy's items: HandleCommentary drops items whose policy has no entry
// here.
void CommentaryClass::ResetPolicy(int policyId) {
  {
    std::lock_guard lock(m_lock);
    PolicyRows& rows = m_policies[policyId];
    rows.byIndex.clear();
    rows.byTime.clear();
  }
  StorageItem reset;
  reset.policyId = policyId;
  reset.reset = true;
  // The reset travels through the same queue as the rows, so rows queued before it are discarded
  // and rows queued after it are kept.
  m_storage.Push(std::move(reset));
}

void CommentaryClass::SetWatchList(const std::string& text) {
  std::vector<std::string> pieces;
  if (!text.empty()) Str_SplitToVector(text, ",", pieces);
  std::vector<int> ids;
  // "3,x,8" is watched as 3, 0 and 8. A bad piece is kept as 0 and not skipped, while m_watchText
  // holds the text as entered.
  for (const auto& piece : pieces) ids.push_back(WatchId(piece));
  std::lock_guard lock(m_lock);
  m_watchText = text;
  m_watched = std::move(ids);
}

std::string CommentaryClass::GetWatchListText() const {
  std::lock_guard lock(m_lock);
  return m_watchText;
}

// Rows come grouped in watch-list order. An id listed twice gives its rows twice, and one without
// an entry gives none.
void CommentaryClass::GetWatchedRows(std::vector<CommentaryRow>& out) const {
  out.clear();
  std::lock_guard lock(m_lock);
  for (const int id : m_watched) {
    const auto it = m_policies.find(id);
    if (it == m_policies.end()) continue;
    for (const auto& [index, row] : it->second.byIndex) out.push_back(row);
  }
}

void CommentaryClass::GetWatchedRowsAtTime(std::vector<CommentaryRow>& out, std::int64_t barTime) const {
  out.clear();
  std::lock_guard lock(m_lock);
  for (const int id : m_watched) {
    const auto it = m_policies.find(id);
    if (it == m_policies.end()) continue;
    // The bar time must match exactly; a time inside the bar finds nothing.
    const auto at = it->second.byTime.find(barTime);
    if (at == it->second.byTime.end()) continue;
    for (const auto& [index, row] : at->second) out.push_back(row);
  }
}

void CommentaryClass::SetCurrentPolicy(int policyId, const std::string& name) {
  std::lock_guard lock(m_lock);
  m_currentPolicy = policyId;
  m_currentName = name;
}

int CommentaryClass::GetCurrentPolicyId() const {
  std::lock_guard lock(m_lock);
  return m_currentPolicy;
}

std::string CommentaryClass::GetCurrentPolicyName() const {
  std::lock_guard lock(m_lock);
  return m_currentName;
}

void CommentaryClass::SetSelectedBar(std::int64_t time, int index, std::int64_t endTime) {
  std::lock_guard lock(m_lock);
  m_selectedTime = time;
  m_selectedIndex = index;
  m_selectedEnd = endTime;
}

void CommentaryClass::GetSelectedBar(std::int64_t& time, int& index) const {
  std::lock_guard lock(m_lock);
  time = m_selectedTime;
  index = m_selectedIndex;
}

std::int64_t CommentaryClass::GetSelectedBarEnd() const {
  std::lock_guard lock(m_lock);
  return m_selectedEnd;
}

void CommentaryClass::SelectRecord(int policyId, const std::string& name) {
  std::lock_guard lock(m_lock);
  m_currentPolicy = policyId;
  m_currentName = name;
  // Only the index goes back to 0. The selected time and end time stay as SetSelectedBar left
  // them.
  m_selectedIndex = 0;
}

void CommentaryClass::PutText(const std::string& text) {
  std::lock_guard lock(m_lock);
  m_text = text;
}

std::string CommentaryClass::GetText() const {
  std::lock_guard lock(m_lock);
  return m_text;
}

void CommentaryClass::CreateCommentaryDB() {
  if (m_writer.IsOpen()) return;
  std::error_code ec;
  // A failure here is not reported by itself; it shows up when the open below fails.
  std::filesystem::create_directories(std::filesystem::path(File_GetInstallDir() + kDbPath).parent_path(), ec);
  m_writer.Open(SqliteRowWriter::kInstallRelative, true, kDbPath);
  if (!m_writer.IsOpen()) Log_Default("CommentaryClass::CreateCommentaryDB", "commentary数据库建立失败!");
}

void CommentaryClass::InsertData(const std::vector<CommentaryRow>& rows, int policyId) {
  const int re = m_writer.InsertRows(rows, TableName(policyId));
  if (re != SqliteRowWriter::kOk) Log_Default("CommentaryClass::InsertData", "commentary插入数据失败 re=%d!", re);
}

// Moves queued items into the panel's maps and on to the storage queue. Returns whether it took
// anything, which the thread uses to decide on sleeping.
bool CommentaryClass::HandleCommentary() {
  bool any = false;
  TradeHandleRecord item;
  while (m_items.Pop(item)) {
    any = true;
    try {
      // Keys count from 0 and the shown number from 1: key 0 appears as "1". The cast widens
      // before adding, so the largest int key does not overflow.
      const CommentaryRow row{std::to_string(static_cast<std::int64_t>(item.key) + 1),
                              Time_TimeToString(static_cast<TimeValue>(item.time), 0), item.text};
      const auto barTime = static_cast<std::int64_t>(item.time);
      {
        std::lock_guard lock(m_lock);
        const auto it = m_policies.find(item.id);
        if (it == m_policies.end()) continue;  // never reset: not shown, not stored
        // A second item with the same key replaces the row in both maps, but it is queued below as
        // a further row for the database.
        it->second.byIndex[item.key] = row;
        it->second.byTime[barTime][item.key] = row;
      }
      StorageItem stored;
      stored.policyId = item.id;
      stored.row = row;
      // Pushed after m_lock is released, so the panel's readers do not wait for the storage queue.
      m_storage.Push(std::move(stored));
    } catch (const std::exception&) {
      Log_Default("CommentaryClass::HandleCommentary", "============处理 Commentary 数据异常!===============");
    }
  }
  return any;
}

void CommentaryClass::WritePending(int policyId) {
  auto& rows = m_pending[policyId];
  if (rows.empty()) return;
  InsertData(rows, policyId);
  // Cleared whatever the insert returned: a batch that fails is logged and not tried again.
  rows.clear();
}

// Collects rows per strategy and writes them in batches. m_pending has no lock, because only the
// storage thread uses it, and StopThreads after that thread was stopped.
void CommentaryClass::HandleDbData() {
  const std::int64_t now = NowMs();
  // The first call only starts the flush timer.
  if (m_lastWrite < 0) m_lastWrite = now;
  StorageItem item;
  while (m_storage.Pop(item)) {
    if (item.reset) {
      // Rows of the strategy's previous run are not stored any more.
      m_pending.erase(item.policyId);
      const std::string table = TableName(item.policyId);
      if (m_writer.ResetTable(table, kCommentaryColumns) != SqliteRowWriter::kOk)
        Log_Default("CommentaryClass::HandleDbData", "commentary数据建立Table失败. tableName=%s!", table.c_str());
      continue;
    }
    auto& rows = m_pending[item.policyId];
    rows.push_back(std::move(item.row));
    // The write comes with row kBatchRows + 1, and the whole batch goes into one transaction.
    if (rows.size() > kBatchRows) {
      WritePending(item.policyId);
      // The timer is shared, so a full batch of one strategy also postpones the timed flush of the
      // others.
      m_lastWrite = now;
    }
  }
  if (now - m_lastWrite > kFlushAfterMs) {
    // Smaller batches are written here, so a strategy with few comments does not wait for a full
    // one.
    for (auto& [id, rows] : m_pending) WritePending(id);
    m_lastWrite = now;
  }
}

CommentaryClass& Trade_GetCommentary() {
  static CommentaryClass store;
  return store;
}
