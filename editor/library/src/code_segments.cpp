// The snippet file and its store (see code_segments.h).
#include "library/code_segments.h"

#include <sqlite3.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"

namespace {

// The one parameter is filled by Scalar, which binds the table's name to it.
const char* const kCountTable = "select count(*) from sqlite_master where type='table' and name=?";

// A column number below 0 and an SQL NULL both read as empty text. The length comes from SQLite,
// so a zero byte inside a snippet doesn't cut it short.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  if (column < 0) return {};
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

// Guards g_user alone. It is apart from the store's own lock because the user is set before the
// store exists.
std::mutex g_userLock;
std::string g_user;

}  // namespace

CodeSegmentsDB::~CodeSegmentsDB() {
  if (m_db) sqlite3_close_v2(m_db);
}

// Reports nothing to the caller; a failure stays in m_openError, which Change passes on at the
// next write. If only creating the table fails, the connection stays open.
void CodeSegmentsDB::Open(const std::string& path) {
  m_path = path;
  if (path.empty()) {
    m_openError = "no file";
    return;
  }
  if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails: its message has to be read first,
    // then the handle closed.
    m_openError = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    Log_Default("CodeSegmentsDB::Open", "%s 打不开: %s\n", path.c_str(), m_openError.c_str());
    return;
  }
  // Waits up to a minute for a file locked by another connection. It is set before the first
  // query, so the table check waits too.
  sqlite3_busy_timeout(m_db, 60000);
  if (!HasTable()) {
    if (sqlite3_exec(m_db, kCodeSegmentsCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
      m_openError = std::string(kCodeSegmentsCreateFailed) + ": " + sqlite3_errmsg(m_db);
      Log_Default("CodeSegmentsDB::Open", "%s\n", m_openError.c_str());
      return;
    }
  }
  CheckColumns();
}

// For queries with one parameter that return one number. -1 stands for no connection, a failed
// statement or no row, which callers can thus tell from a count of 0.
int CodeSegmentsDB::Scalar(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) return -1;
  sqlite3_bind_text(stmt, 1, "CodeSegments", -1, SQLITE_STATIC);
  int value = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

// A failed query (-1) counts as no table.
bool CodeSegmentsDB::HasTable() { return Scalar(kCountTable) > 0; }

// Adds the columns that the table's stored CREATE text doesn't mention. LoadAll returns no
// snippets at all unless each of its four columns is there, so a table lacking one would look
// empty. ALTER TABLE changes that stored text as well, so the next start finds the column and
// skips it.
void CodeSegmentsDB::CheckColumns() {
  struct Column {
    const char* probe;
    const char* alter;
    const char* note;
  };
  static const Column kColumns[] = {
      {"select count(*) from sqlite_master where name=? and sql like '%description%'",
       "ALTER TABLE [CodeSegments] ADD [description] VCHAR(256); ", "alter description query.eof()"},
      {"select count(*) from sqlite_master where name=? and sql like '%update_time%'",
       "ALTER TABLE [CodeSegments] ADD [update_time] DATETIME; ", "alter update_time query.eof()"},
  };
  for (const Column& c : kColumns) {
    const int count = Scalar(c.probe);
    if (count < 0) {
      Log_Default("CodeSegmentsDB::CheckColumns", "execQuery alter exception,[description] column exists.\n");
      return;
    }
    if (count > 0) continue;
    if (sqlite3_exec(m_db, c.alter, nullptr, nullptr, nullptr) != SQLITE_OK) {
      Log_Default("CodeSegmentsDB::CheckColumns", "execQuery alter exception,[description] column exists. %s\n",
                  sqlite3_errmsg(m_db));
      // Gives up on the remaining column too; the next Open tries again.
      return;
    }
    Log_Default("CodeSegmentsDB::CheckColumns", "%s\n", c.note);
  }
}

// Columns are found by name, not by position, since SELECT * follows the table's order and a
// column added later stands last. The names must match in letter case. The cache is emptied first,
// so a failed query returns an empty list.
CodeSegmentList CodeSegmentsDB::LoadAll() {
  m_cached.clear();
  sqlite3_stmt* stmt = nullptr;
  if (!m_db || sqlite3_prepare_v2(m_db, "SELECT * FROM CodeSegments", -1, &stmt, nullptr) != SQLITE_OK) {
    if (m_db) m_lastError = sqlite3_errmsg(m_db);
    return m_cached;
  }
  int title = -1, code = -1, description = -1, updateTime = -1;
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
    const std::string name = sqlite3_column_name(stmt, i);
    if (name == "title") title = i;
    if (name == "code") code = i;
    if (name == "description") description = i;
    if (name == "update_time") updateTime = i;
  }
  // A column missing: nothing can be read by its name.
  const bool complete = title >= 0 && code >= 0 && description >= 0 && updateTime >= 0;
  for (int rc = sqlite3_step(stmt); complete && rc == SQLITE_ROW; rc = sqlite3_step(stmt))
    m_cached.emplace_back(ColumnText(stmt, title), ColumnText(stmt, code), ColumnText(stmt, description),
                          ColumnText(stmt, updateTime));
  sqlite3_finalize(stmt);
  return m_cached;
}

// Runs one writing statement, with values bound to its question marks in order. Returns 1 when the
// statement ran, even if its WHERE matched no row, and -1 on failure with the reason in
// m_lastError; 0 never comes from here.
int CodeSegmentsDB::Change(const char* sql, const std::vector<std::string>& values) {
  if (!m_db || !HasTable()) {
    m_lastError = m_openError.empty() ? "no table CodeSegments" : m_openError;
    return -1;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    m_lastError = sqlite3_errmsg(m_db);
    return -1;
  }
  // SQLite counts parameters from 1, hence i + 1. The explicit length lets a value contain zero
  // bytes.
  for (size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    m_lastError = sqlite3_errmsg(m_db);
    return -1;
  }
  // The cache follows the file; a read that fails leaves it as it was read so far.
  LoadAll();
  return 1;
}

// The time is the local time of writing; the segment's own update_time isn't used.
int CodeSegmentsDB::Insert(const CodeSegment& s) {
  return Change("INSERT INTO CodeSegments(title, code, description, update_time) "
                "VALUES(?, ?, ?, DATETIME('now','localtime'))",
                {s.title, s.code, s.description});
}

// An empty update_time is replaced by the current local time, as for a snippet saved in the
// dialog; a filled one is stored as given. The title is both key and value, so a snippet can't be
// renamed this way.
int CodeSegmentsDB::Update(const CodeSegment& s) {
  if (s.update_time.empty())
    return Change("UPDATE CodeSegments SET title=?, code=?, description=?, update_time=DATETIME('now','localtime') "
                  "WHERE title=?",
                  {s.title, s.code, s.description, s.title});
  // The title is bound twice, first as the new value and last for the WHERE.
  return Change("UPDATE CodeSegments SET title=?, code=?, description=?, update_time=? WHERE title=?",
                {s.title, s.code, s.description, s.update_time, s.title});
}

int CodeSegmentsDB::Delete(const CodeSegment& s) {
  return Change("DELETE FROM CodeSegments WHERE title=?", {s.title});
}

// ---- the store ----

CodeSegmentsManager::CodeSegmentsManager(const std::string& path) {
  std::lock_guard lock(m_lock);
  // SQLite creates the file but not its folders. An error here is ignored because Open then fails
  // and records why.
  if (!path.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  }
  m_db.Open(path);
  m_segments = m_db.LoadAll();
}

// Counts only before the first GetInstance; the store made there keeps its file for the rest of
// the process.
void CodeSegmentsManager::CodeSegments_SetUser(const std::string& userId) {
  std::lock_guard lock(g_userLock);
  g_user = userId;
}

// The id is appended directly, so the joined directory has to end with a separator.
std::string CodeSegmentsManager::PathOfUser(const std::string& userId) {
  return Path_JoinSystemUserDir(File_GetInstallDir()) + userId + "/CodeSegments.db";
}

// Without a user the path is empty: the store exists but holds no snippets, and each write returns
// -1 with the reason "no file".
CodeSegmentsManager& CodeSegmentsManager::GetInstance() {
  static CodeSegmentsManager instance([] {
    std::lock_guard lock(g_userLock);
    return g_user.empty() ? std::string() : PathOfUser(g_user);
  }());
  return instance;
}

// Reads the file again while m_loaded is unset, then serves the copy in memory. The list is
// returned by value, so callers can walk it without the lock.
CodeSegmentList CodeSegmentsManager::GetAllSegments() {
  std::lock_guard lock(m_lock);
  if (!m_loaded) {
    m_segments = m_db.LoadAll();
    m_loaded = true;
  }
  return m_segments;
}

// Reads the file whatever m_loaded says, for changes made to it outside this store.
CodeSegmentList CodeSegmentsManager::ReloadSegments() {
  std::lock_guard lock(m_lock);
  m_segments = m_db.LoadAll();
  return m_segments;
}

// Call with m_lock held. Only 1 replaces the list, since Change has then just read the file again;
// after 0 or -1 the list stays as it was.
int CodeSegmentsManager::AfterChange(int result) {
  if (result == 1) m_segments = m_db.GetCachedSegments();
  return result;
}

// Returns 1 when added, 0 when the title is taken, -1 when the file refuses. The title is compared
// with the list in memory, letter case included, and not with the file.
int CodeSegmentsManager::AddSegment(const CodeSegment& segment) {
  std::lock_guard lock(m_lock);
  m_loaded = true;
  for (const CodeSegment& s : m_segments)
    if (s.title == segment.title) return 0;
  return AfterChange(m_db.Insert(segment));
}

// Gives 1 or -1, never 0: a title not in the file changes nothing and still gives 1.
int CodeSegmentsManager::UpdateSegment(const CodeSegment& segment) {
  std::lock_guard lock(m_lock);
  return AfterChange(m_db.Update(segment));
}

// Takes no lock itself because UpdateSegment does. A time filled in by the server is stored
// unchanged.
int CodeSegmentsManager::UpdateFromServer(const CodeSegment& segment) { return UpdateSegment(segment); }

// Only the title of segment matters; its other fields may be empty.
int CodeSegmentsManager::DeleteSegment(const CodeSegment& segment) {
  std::lock_guard lock(m_lock);
  return AfterChange(m_db.Delete(segment));
}

// The title is the key and the other fields are filled from the list in memory. When nothing
// matches, segment stays unchanged.
bool CodeSegmentsManager::FindSegment(CodeSegment& segment) {
  std::lock_guard lock(m_lock);
  for (const CodeSegment& s : m_segments)
    if (s.title == segment.title) {
      segment.code = s.code;
      segment.description = s.description;
      segment.update_time = s.update_time;
      return true;
    }
  return false;
}

bool CodeSegmentsManager::HasTitle(const CodeSegment& segment) {
  std::lock_guard lock(m_lock);
  for (const CodeSegment& s : m_segments)
    if (s.title == segment.title) return true;
  return false;
}

std::string CodeSegmentsManager::OpenError() {
  std::lock_guard lock(m_lock);
  return m_db.OpenError();
}

// Holds the reason of the latest failure, from whichever thread, so ask right after the failed
// call.
std::string CodeSegmentsManager::LastError() {
  std::lock_guard lock(m_lock);
  return m_db.LastError();
}

std::string CodeSegmentsManager::Path() {
  std::lock_guard lock(m_lock);
  return m_db.Path();
}
