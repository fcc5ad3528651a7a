// The SQLite wrapper: one connection, one current statement, typed column
// accessors bound-checked against the current statement's column count.
#include "foundation/sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>

#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/codepage.h"

namespace {

// Wraps one SQLite connection with one current statement. ExcuteQuery steps to the first row, the
// GetField methods read from the current row, and NextRecord moves on until it closes the
// statement after the last one. ExecuteDML, IsTableExist and CheckIntegrity use statements of
// their own and leave the current one alone, while SqlStatement keeps a prepared statement for
// repeated runs. UTF-16 arguments are converted to UTF-8 first. Methods returning int mostly give
// 1 for success and 0 for failure.
std::string ToUtf8(std::u16string_view text) {
  return plat::EncodeFromUtf16(text, plat::kCodePageUtf8);
}

// Truncates toward zero like a C cast, clamped to the integer's range.
template <typename Int>
Int TruncateDouble(double v) {
  // NaN passes neither comparison below, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  // Equality has to clamp as well: the largest 64-bit integer rounds up to 2^63 as a double, and
  // casting that back would overflow.
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// An integer column read exactly; any other column through its double value.
std::int64_t ColumnInt64(sqlite3_stmt* stmt, int col) {
  // A double holds 53 bits exactly, so 9007199254740993 would come back as 9007199254740992 if it
  // went through one.
  if (sqlite3_column_type(stmt, col) == SQLITE_INTEGER) return sqlite3_column_int64(stmt, col);
  return TruncateDouble<std::int64_t>(sqlite3_column_double(stmt, col));
}

}  // namespace

SqlValue::SqlValue(std::u16string_view v) : m_kind(Kind::Text), m_text(ToUtf8(v)) {}

SQLite::~SQLite() { Close(); }

int SQLite::Open(std::u16string_view relativePath) { return Open(ToUtf8(relativePath)); }

int SQLite::Open(std::string_view relativePath) { return OpenWithFlags(relativePath, SQLITE_OPEN_READWRITE); }

int SQLite::OpenReadOnly(std::string_view relativePath) {
  return OpenWithFlags(relativePath, SQLITE_OPEN_READONLY);
}

int SQLite::OpenOrCreate(std::string_view relativePath) {
  return OpenWithFlags(relativePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void SQLite::SetBusyTimeout(int milliseconds) {
  if (m_db) sqlite3_busy_timeout(m_db, milliseconds);
}

int SQLite::OpenWithFlags(std::string_view relativePath, int flags) {
  // The previous connection is given up first, so a failed open leaves the object closed, not on
  // the old database.
  Close();
  const std::string full = File_GetFullPath(std::string(relativePath));
  struct stat st {};
  const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
  if (relativePath.empty()) return 0;
  // An existing path must be a regular file, so a folder is refused; a missing path passes only if
  // creating is allowed.
  if (::stat(full.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : !create) return 0;
  m_isOpen = 1;
  // Only OpenOrCreate creates: otherwise a missing file stays missing.
  if (sqlite3_open_v2(full.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually gives a handle even for a failed open. m_db keeps it so that the error text
    // can be read, and Close frees it by testing m_db, not m_isOpen.
    m_isOpen = 0;
  } else {
    // Several programs share the user's databases: wait a little for a writer.
    sqlite3_busy_timeout(m_db, 2000);
  }
  return m_isOpen;
}

void SQLite::Close() {
  if (m_db) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_hasRecord = 0;
    // Should an SqlStatement still be alive, this form of close keeps the connection until that
    // statement is finalized too.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  m_isOpen = 0;
}

namespace {

bool BindParams(sqlite3_stmt* stmt, const SqlParams& params) {
  // SQLite counts placeholders from 1. Too many values fail with a range error; placeholders
  // without a value stay NULL.
  int index = 1;
  for (const SqlValue& v : params) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case SqlValue::Kind::Null: rc = sqlite3_bind_null(stmt, index); break;
      case SqlValue::Kind::Integer: rc = sqlite3_bind_int64(stmt, index, v.integer()); break;
      case SqlValue::Kind::Real: rc = sqlite3_bind_double(stmt, index, v.real()); break;
      case SqlValue::Kind::Text:
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the values are often
        // temporaries that are gone before the first step.
        rc = sqlite3_bind_text(stmt, index, v.text().data(), static_cast<int>(v.text().size()),
                               SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

}  // namespace

// Gives a bound statement that the caller must finalize, or null. Only the first statement in
// `sql` is compiled; text after it is ignored.
sqlite3_stmt* SQLite::Prepare(std::string_view sql, const SqlParams& params) {
  if (!m_db) return nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
          SQLITE_OK ||
      !stmt) {
    // Blank or comment-only text compiles without error but yields no statement.
    return nullptr;
  }
  if (!BindParams(stmt, params)) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

SqlStatement SQLite::PrepareStatement(std::string_view sql) { return SqlStatement(Prepare(sql, {})); }

SqlStatement::~SqlStatement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

// The source is emptied so that only one of the two destructors finalizes the statement.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
  if (this != &other) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = other.m_stmt;
    other.m_stmt = nullptr;
  }
  return *this;
}

// Starts one run: Begin, then BindNumber for the placeholders, then Finish. It needs a prepared
// statement. A reset alone keeps the old bindings, so clearing them stops a value of the previous
// run from slipping into this one.
void SqlStatement::Begin() {
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

bool SqlStatement::BindNumber(int index, double value) {
  return sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool SqlStatement::BindNumber(int index, long long value) {
  return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

int SqlStatement::Finish() {
  const int rc = sqlite3_step(m_stmt);
  // Resetting at once ends the statement's hold on the database and makes it ready for new
  // bindings.
  sqlite3_reset(m_stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? 1 : 0;
}

int SqlStatement::Run(const SqlParams& params) {
  if (!m_stmt) return 0;
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
  if (!BindParams(m_stmt, params)) return 0;
  const int rc = sqlite3_step(m_stmt);
  sqlite3_reset(m_stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? 1 : 0;
}

int SQLite::ExecuteDML(std::u16string_view sql, const SqlParams& params) {
  return ExecuteDML(ToUtf8(sql), params);
}

// Runs one statement to its first result. 1 means it ran without error, even if it changed no row.
int SQLite::ExecuteDML(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = Prepare(sql, params);
  if (!stmt) return 0;
  sqlite3_step(stmt);
  // Finalizing reports the error of the step, if any.
  return sqlite3_finalize(stmt) == SQLITE_OK ? 1 : 0;
}

int SQLite::ExcuteQuery(std::u16string_view sql, const SqlParams& params) {
  return ExcuteQuery(ToUtf8(sql), params);
}

int SQLite::ExcuteQuery(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = Prepare(sql, params);
  if (!stmt) return 0;
  Finalize();  // a statement left open by the caller would leak
  m_stepError = 0;
  m_stmt = stmt;
  const int rc = sqlite3_step(m_stmt);
  bool ok = true;
  if (rc == SQLITE_ROW) {
    m_hasRecord = 1;
  } else {
    // No rows, or a failed step (a busy or damaged database): the latter is
    // an error, not an empty result.
    ok = rc == SQLITE_DONE;
    m_stepError = ok ? 0 : 1;
    Finalize();
  }
  // Zero after an empty result, as the statement is closed by then, so the GetField methods refuse
  // all columns.
  m_fieldNum = GetColumnCount();
  return ok ? 1 : 0;
}

int SQLite::NextRecord() {
  if (!m_stmt) {
    Log_Default("SQLite::NextRecord", "m_stmt 已经释放,可能有错误!");
    return 0;
  }
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) {
    m_hasRecord = 1;
    return 1;
  }
  if (rc != SQLITE_DONE) {
    // Not the end of the rows: the rest of them could not be read.
    m_stepError = 1;
    Log_Default("SQLite::NextRecord", "读取记录失败: %s", sqlite3_errmsg(m_db));
  }
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  m_hasRecord = 0;
  // A clean end also gives 1, so loops must ask HasRecord, not this result, whether there is
  // another row.
  return m_stepError ? 0 : 1;
}

void SQLite::Finalize() {
  if (m_stmt) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_hasRecord = 0;
  }
}

bool SQLite::ColumnReadable(int nCol) const { return nCol >= 0 && nCol < m_fieldNum; }

int SQLite::GetFieldValue(int nCol, int& value) {
  if (!ColumnReadable(nCol)) {
    Log_Default("SQLite::GetFieldValue", "nCol=%d m_fieldNum=%d", nCol, m_fieldNum);
    return 0;
  }
  // After the last row the column count remains while the statement is gone; a valid column then
  // reads as 0.
  if (!m_stmt) {
    value = 0;
  } else if (sqlite3_column_type(m_stmt, nCol) == SQLITE_INTEGER) {
    value = TruncateDouble<int>(static_cast<double>(sqlite3_column_int64(m_stmt, nCol)));
  } else {
    value = TruncateDouble<int>(sqlite3_column_double(m_stmt, nCol));
  }
  return 1;
}

int SQLite::GetFieldInt64(int nCol, std::int64_t& value) {
  if (!ColumnReadable(nCol)) return 0;
  value = m_stmt ? ColumnInt64(m_stmt, nCol) : 0;
  return 1;
}

int SQLite::GetFieldDouble(int nCol, double& value) {
  if (!ColumnReadable(nCol)) return 0;
  value = m_stmt ? sqlite3_column_double(m_stmt, nCol) : 0.0;
  return 1;
}

int SQLite::GetFieldBool(int nCol, bool& value) {
  if (!ColumnReadable(nCol)) return 0;
  // Fractions are cut before the test, so 0.5 reads as false.
  value = (m_stmt ? ColumnInt64(m_stmt, nCol) : 0) != 0;
  return 1;
}

int SQLite::GetFieldString(int nCol, std::string& value) {
  if (!ColumnReadable(nCol)) return 0;
  const auto* text = m_stmt ? sqlite3_column_text(m_stmt, nCol) : nullptr;
  if (!text) {
    value.clear();
  } else {
    // The length is asked for after the text, so it counts the UTF-8 bytes, and a zero byte inside
    // the text does not cut it short.
    value.assign(reinterpret_cast<const char*>(text),
                 static_cast<size_t>(sqlite3_column_bytes(m_stmt, nCol)));
  }
  return 1;
}

int SQLite::GetFieldStringW(int nCol, std::u16string& value) {
  std::string text;
  if (!GetFieldString(nCol, text)) return 0;
  value = plat::DecodeToUtf16(text, plat::kCodePageUtf8);
  return 1;
}

int SQLite::GetColumnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

int SQLite::IsTableExist(std::string_view tableName) {
  if (!m_isOpen) return 0;
  sqlite3_stmt* stmt =
      Prepare("select count(*) from sqlite_master where type='table' and name=?",
              {SqlValue(tableName)});
  if (!stmt) return 0;
  int count = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  return count;
}

// Returns 1 for damage and 0 otherwise, the reverse of the success codes elsewhere. 0 also covers
// a closed database and a check that could not start for another reason, such as a lock.
int SQLite::CheckIntegrity() {
  if (!m_isOpen) return 0;
  // The check lists its findings as rows; the single row "ok" means sound.
  sqlite3_stmt* stmt = Prepare("PRAGMA integrity_check;", {});
  if (!stmt) {
    const int code = sqlite3_errcode(m_db);
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? 1 : 0;
  }
  bool damaged = false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    if (!text || std::string_view(reinterpret_cast<const char*>(text)) != "ok") damaged = true;
  }
  if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) damaged = true;
  sqlite3_finalize(stmt);
  return damaged ? 1 : 0;
}

int SQLite::DeleteAll(std::u16string_view tableName) { return DeleteAll(ToUtf8(tableName)); }

int SQLite::DeleteAll(std::string_view tableName) {
  if (!m_isOpen) return 0;
  std::string sql = "delete  from \"";
  for (char c : tableName) {
    sql += c;
    // A table name cannot be bound as a parameter, so it is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (c == '"') sql += '"';
  }
  sql += '"';
  return ExecuteDML(sql);
}

namespace {
int ExecFixed(sqlite3* db, const char* sql) {
  if (!db) return 0;
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
}
}  // namespace

int SQLite::BeginTransaction() { return ExecFixed(m_db, "BEGIN TRANSACTION;"); }
int SQLite::CommitTransaction() { return ExecFixed(m_db, "COMMIT TRANSACTION;;"); }
int SQLite::RollbackTransaction() { return ExecFixed(m_db, "ROLLBACK TRANSACTION;"); }

// Counts the rows of the latest insert, update or delete, which tells a change that matched
// nothing from one that did.
int SQLite::GetChanges() const { return m_db ? sqlite3_changes(m_db) : 0; }

std::int64_t SQLite::GetLastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// Copied into a string because SQLite may overwrite its message on the next call.
std::string SQLite::GetErrorMsgA() const { return m_db ? sqlite3_errmsg(m_db) : std::string(); }

std::u16string SQLite::GetErrorMsg() const {
  return plat::DecodeToUtf16(GetErrorMsgA(), plat::kCodePageUtf8);
}
