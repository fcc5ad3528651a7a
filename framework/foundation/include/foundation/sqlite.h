// SQLite: the framework's one access class for SQLite database files.
//
// An object wraps one connection and at most one current prepared statement.
// A query runs as: ExcuteQuery, then while HasRecord(): read the row with the
// GetField* accessors, NextRecord(). A caller that wants only the first row
// calls Finalize() after reading it.
//
// Paths are relative to the installation folder ("\" and "/" both separate
// folders). Open never creates a database file. SQL text is UTF-8; every
// outside value (a name, a link, a user's text) is handed over as a bound
// parameter, never pasted into the SQL text.
//
// The wrapper takes no lock of its own: an object shared between threads is
// locked by its callers with GetLock() around a whole query and its row loop.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One value bound to a statement parameter.
class SqlValue {
 public:
  enum class Kind { Null, Integer, Real, Text };

  SqlValue() = default;
  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : m_kind(Kind::Integer), m_int(v) {}
  SqlValue(long v) : m_kind(Kind::Integer), m_int(v) {}
  SqlValue(long long v) : m_kind(Kind::Integer), m_int(v) {}
  SqlValue(unsigned v) : m_kind(Kind::Integer), m_int(v) {}
  SqlValue(unsigned long v) : m_kind(Kind::Integer), m_int(static_cast<std::int64_t>(v)) {}
  SqlValue(unsigned long long v) : m_kind(Kind::Integer), m_int(static_cast<std::int64_t>(v)) {}
  SqlValue(double v) : m_kind(Kind::Real), m_real(v) {}
  SqlValue(std::string v) : m_kind(Kind::Text), m_text(std::move(v)) {}
  SqlValue(std::string_view v) : m_kind(Kind::Text), m_text(v) {}
  SqlValue(const char* v) : m_kind(Kind::Text), m_text(v ? v : "") {}
  SqlValue(std::u16string_view v);

  Kind kind() const { return m_kind; }
  std::int64_t integer() const { return m_int; }
  double real() const { return m_real; }
  const std::string& text() const { return m_text; }

 private:
  Kind m_kind = Kind::Null;
  std::int64_t m_int = 0;
  double m_real = 0;
  std::string m_text;
};

using SqlParams = std::vector<SqlValue>;

// A statement prepared once and run many times with new values (bulk
// inserts). It belongs to the connection that made it and must not outlive it.
class SqlStatement {
 public:
  SqlStatement() = default;
  explicit SqlStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  ~SqlStatement();
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&& other) noexcept;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool Valid() const { return m_stmt != nullptr; }
  // Binds the values and runs the statement to its end; 1 on success.
  int Run(const SqlParams& params);
  // The same for a row of numbers (no value objects built): bulk inserts.
  template <class... Numbers>
  int RunNumbers(Numbers... values) {
    if (!m_stmt) return 0;
    Begin();
    int index = 1;
    const bool bound = (BindNumber(index++, values) && ...);
    return bound ? Finish() : 0;
  }

 private:
  void Begin();
  bool BindNumber(int index, double value);
  bool BindNumber(int index, long long value);
  int Finish();

  sqlite3_stmt* m_stmt = nullptr;
};

class SQLite {
 public:
  SQLite() = default;
  ~SQLite();
  SQLite(const SQLite&) = delete;
  SQLite& operator=(const SQLite&) = delete;

  // Opens an existing database file below the installation folder; 1 opened, 0 not.
  int Open(std::string_view relativePath);
  int Open(std::u16string_view relativePath);
  // The same for reading only: every write on the connection fails.
  int OpenReadOnly(std::string_view relativePath);
  // Opens the database, creating an empty one when the file is missing (its
  // folder must exist); 1 opened, 0 not.
  int OpenOrCreate(std::string_view relativePath);
  // How long a statement waits for another connection's lock (2000 ms after Open).
  void SetBusyTimeout(int milliseconds);
  int IsOpen() const { return m_isOpen; }
  void Close();

  // Runs one statement that yields no rows; 1 on success. A statement that
  // fails while it runs (a constraint violation, a busy database) gives 0.
  int ExecuteDML(std::string_view sql, const SqlParams& params = {});
  int ExecuteDML(std::u16string_view sql, const SqlParams& params = {});

  // A statement to run many times (invalid when the SQL does not prepare).
  SqlStatement PrepareStatement(std::string_view sql);

  // Starts a query; 1 when it runs, 0 when it cannot be prepared (the object
  // is then unchanged) or its first step fails. HasRecord() tells whether
  // there is a row.
  int ExcuteQuery(std::string_view sql, const SqlParams& params = {});
  int ExcuteQuery(std::u16string_view sql, const SqlParams& params = {});

  int HasRecord() const { return m_hasRecord; }
  // Moves to the next row, or ends the statement past the last one: 1. A
  // step that fails (a damaged page, a read error, a busy database) also ends
  // the statement, but is no end of the rows: 0, HasError() says so until the
  // next query, and the error is logged.
  int NextRecord();
  // 1 when the current query ended in an error instead of after its last row.
  int HasError() const { return m_stepError; }
  // Ends the current statement early.
  void Finalize();

  // Column accessors: 1 and the value, or 0 (out value unchanged) when the
  // index is outside the current statement's columns. NULL reads as 0 or "".
  int GetFieldValue(int nCol, int& value);
  int GetFieldInt(int nCol, int& value) { return GetFieldValue(nCol, value); }
  int GetFieldInt64(int nCol, std::int64_t& value);
  int GetFieldDouble(int nCol, double& value);
  int GetFieldBool(int nCol, bool& value);
  int GetFieldString(int nCol, std::string& value);
  int GetFieldStringW(int nCol, std::u16string& value);

  int GetColumnCount() const;
  // Number of tables of that name (0 or 1); 0 when closed.
  int IsTableExist(std::string_view tableName);
  // 1 when the database file is damaged, else 0.
  int CheckIntegrity();
  // Deletes every row of the table; result of ExecuteDML.
  int DeleteAll(std::string_view tableName);
  int DeleteAll(std::u16string_view tableName);

  int BeginTransaction();
  int CommitTransaction();
  // Abandons the open transaction; 1 on success.
  int RollbackTransaction();

  // Rows the last finished insert, update or delete changed (0 while closed).
  int GetChanges() const;
  // Row id of the last successful insert on this connection (0 when none).
  std::int64_t GetLastInsertId() const;

  // The connection's last error text (empty while closed).
  std::u16string GetErrorMsg() const;
  std::string GetErrorMsgA() const;

  // The caller-held lock of an object shared between threads.
  std::mutex& GetLock() { return m_lock; }

 private:
  int OpenWithFlags(std::string_view relativePath, int flags);
  sqlite3_stmt* Prepare(std::string_view sql, const SqlParams& params);
  bool ColumnReadable(int nCol) const;

  std::mutex m_lock;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
  int m_hasRecord = 0;
  int m_stepError = 0;
  int m_fieldNum = 0;
  int m_isOpen = 0;
};
