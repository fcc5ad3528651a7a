// The user's code snippets: one SQLite file per user,
// "system/user/<user>/CodeSegments.db", table CodeSegments, and the store that
// caches all of its rows.
//
// - The file is made when missing; a new table is made by the statement of
//   kCodeSegmentsCreateTable and every table then gets the columns it lacks
//   (description, update_time), found by a look into its stored definition.
// - Titles are the key: compared byte for byte (case and trailing blanks
//   count); the store refuses a second snippet of one title, the database
//   does not.
// - Every value reaches SQLite bound; texts are stored as given (UTF-8).
// - update_time is "YYYY-MM-DD hh:mm:ss", local time: SQLite's
//   DATETIME('now','localtime') for an edit here, the server's text for a
//   snippet the synchronisation stamps.
// - Changes answer 1 stored, -1 failed (also when the table is missing); the
//   database's text of the last failure is kept for the window that asked.
//
// Threads: the window thread (dialog, pane) and the editor's background
// worker (synchronisation) share the one store; every operation runs under
// the store's one lock and hands out copies, never references into its list.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class CodeSegment {
 public:
  CodeSegment() = default;
  CodeSegment(std::string title, std::string code, std::string description = {}, std::string updateTime = {})
      : title(std::move(title)), code(std::move(code)), description(std::move(description)),
        update_time(std::move(updateTime)) {}

  std::string GetTitle() const { return title; }
  std::string GetCode() const { return code; }
  std::string GetDescription() const { return description; }
  std::string GetUpdateTime() const { return update_time; }
  void SetTitle(std::string v) { title = std::move(v); }
  void SetCode(std::string v) { code = std::move(v); }
  void SetDescription(std::string v) { description = std::move(v); }
  void SetUpdateTime(std::string v) { update_time = std::move(v); }

  bool operator==(const CodeSegment&) const = default;

  std::string title;
  std::string code;
  std::string description;
  std::string update_time;
};

using CodeSegmentList = std::vector<CodeSegment>;

// The statement a new table is made by (the tabs are part of it: the column
// checks search the definition SQLite keeps of it).
inline constexpr const char* kCodeSegmentsCreateTable =
    "CREATE TABLE[CodeSegments](\t\t\t[title] VCHAR(256) NOT NULL,\t\t\t[code] VCHAR(2048) NOT NULL,"
    "\t\t\t[description] VCHAR(256),\t\t\t[id] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT);";
// The message of a table that could not be made (shown by the window thread).
inline constexpr const char* kCodeSegmentsCreateFailed = "execQuery create table exception";

// The file and its rows. Not locked: the manager holds the lock.
class CodeSegmentsDB {
 public:
  CodeSegmentsDB() = default;
  ~CodeSegmentsDB();
  CodeSegmentsDB(const CodeSegmentsDB&) = delete;
  CodeSegmentsDB& operator=(const CodeSegmentsDB&) = delete;

  // Opens (makes) the file, sets a 60-second busy wait, makes the table when
  // it is missing and adds missing columns. An empty path does nothing.
  void Open(const std::string& path);
  // Every row in SQLite's order; NULL texts read "". A failure stops the read
  // (the rows read so far stay), a missing column reads nothing.
  CodeSegmentList LoadAll();
  // 1 stored, -1 failed or no table. Insert stamps the local time; Update
  // changes the rows of the record's title (the local time when the record
  // carries none, else its text); Delete removes every row of the title.
  int Insert(const CodeSegment& segment);
  int Update(const CodeSegment& segment);
  int Delete(const CodeSegment& segment);
  CodeSegmentList GetCachedSegments() const { return m_cached; }

  const std::string& Path() const { return m_path; }
  // "" when the file opened and holds the table; else what went wrong.
  const std::string& OpenError() const { return m_openError; }
  // The database's text of the last failed change or read.
  const std::string& LastError() const { return m_lastError; }

 private:
  bool HasTable();
  void CheckColumns();
  int Change(const char* sql, const std::vector<std::string>& values);
  int Scalar(const char* sql);

  std::string m_path;
  sqlite3* m_db = nullptr;
  CodeSegmentList m_cached;
  std::string m_openError;
  std::string m_lastError;
};

class CodeSegmentsManager {
 public:
  // A store over the file at `path` (opened and read at once).
  explicit CodeSegmentsManager(const std::string& path);
  CodeSegmentsManager(const CodeSegmentsManager&) = delete;
  CodeSegmentsManager& operator=(const CodeSegmentsManager&) = delete;

  // The process's store over "<install>system/user/<user>/CodeSegments.db";
  // the first call makes it (once, whatever the thread). The user is the one
  // of CodeSegments_SetUser, set at start before anything asks.
  static CodeSegmentsManager& GetInstance();
  static void CodeSegments_SetUser(const std::string& userId);
  // "<install>system/user/<user>/CodeSegments.db".
  static std::string PathOfUser(const std::string& userId);

  CodeSegmentList GetAllSegments();
  CodeSegmentList ReloadSegments();
  // 0 the title is there (nothing written), 1 stored, -1 failed.
  int AddSegment(const CodeSegment& segment);
  // 1 stored, -1 failed.
  int UpdateSegment(const CodeSegment& segment);
  int DeleteSegment(const CodeSegment& segment);
  // Fills code, description and update time from the first cached snippet of
  // the record's title; false (the record unchanged) when there is none.
  bool FindSegment(CodeSegment& segment);
  bool HasTitle(const CodeSegment& segment);

  // The synchronisation's direct write (a record carrying the server's time):
  // CodeSegmentsDB::Update, then the cached list follows the file.
  int UpdateFromServer(const CodeSegment& segment);

  std::string OpenError();
  std::string LastError();
  std::string Path();

 private:
  int AfterChange(int result);

  std::mutex m_lock;
  bool m_loaded = false;
  CodeSegmentsDB m_db;
  CodeSegmentList m_segments;
};
