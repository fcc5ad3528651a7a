// The replay tick database.
#include "marketdata/replaydb.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/sqlite.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "marketdata/history.h"

namespace {

constexpr const char* kDefaultPath = "system/reback/reback.db";
constexpr int kReplayPeriod = 60;
constexpr size_t kChunkRecords = 40000;
// Must hold kChunkRecords whole TickValue records, since one read fills the block up to that many:
// 4800120 / 40000 allows up to 120 bytes a record. Blocks from the pool hook need at least this
// size too, so change the two constants together.
constexpr size_t kBlockBytes = 4800120;

// The one replay session of the process: the database, the table being filled, the table being
// read and the read position. The lock is recursive because the public functions call each other
// while holding it, as Data_SaveOneFileToDb does with Data_QueryHisDbFromIndex.
struct ReplayState {
  std::recursive_mutex lock;
  SQLite db;
  std::string saveTable;
  std::string readTable;
  int newIndex = 1;    // row id of the next record to read
  // While it equals newIndex the open query is in the right place; when the two differ, the next
  // read opens the query again at newIndex. It is counted up per row, not read from the database,
  // which works because rows are only appended or cleared all at once, so row ids have no gaps.
  int readCursor = 1;  // row id the open read query delivers next
  std::function<char*(const char*)> getBlock;
  std::function<void(char*)> releaseBlock;
};

ReplayState& S() {
  static ReplayState state;
  return state;
}

// A table name as a quoted identifier: embedded quotes are doubled.
std::string Quoted(const std::string& name) { return "\"" + Str_ReplaceAll(name, "\"", "\"\"") + "\""; }

// Applied to times both when storing and when searching, so that an equality test on a DOUBLE
// column can match: 100.126 is stored as 100.13 and looked up as 100.13.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// A 64-bit column of a 32-bit truncation, kept in range.
long long Trunc32(double v) {
  // Written as a negated range test so that NaN fails it as well and gives 0; casting such a value
  // would be undefined. 12.9 gives 12, 3000000000 gives 0.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
  return static_cast<long long>(static_cast<std::int32_t>(v));
}

std::string Utf8(const std::u16string& text) { return Str_WideToMultiByte(text, 65001); }
std::u16string Wide(const std::string& text) { return Str_MultiByteToWide(text, 65001); }

std::int32_t DateValue(const std::string& text) {
  // Text that is not eight characters long, such as 2024-01-02, gives 0 instead of being parsed.
  return text.size() == 8 ? static_cast<std::int32_t>(Time_ParseCompactDate(text)) : 0;
}

// A block of the fixed-block pool, or a buffer of our own without the pool.
class Block {
 public:
  explicit Block(ReplayState& s) : m_state(s) {
    if (s.getBlock) {
      // A pool that returns null is not replaced by a buffer of our own: data() is then null and
      // the caller has to check it.
      m_pooled = s.getBlock("Data_SaveOneFileToDb");
    } else {
      m_own = std::make_unique<char[]>(kBlockBytes);
    }
  }
  ~Block() {
    if (m_pooled != nullptr && m_state.releaseBlock) m_state.releaseBlock(m_pooled);
  }
  // A copy would hand the same pooled block back twice.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* data() const { return m_pooled != nullptr ? m_pooled : m_own.get(); }

 private:
  ReplayState& m_state;
  char* m_pooled = nullptr;
  std::unique_ptr<char[]> m_own;
};

// A table that exists is accepted as it is, without a look at its columns. The column order
// matters: the insert in Data_SaveOneFileToDb gives its values by position.
bool CreateSeriesTable(SQLite& db, const std::string& table) {
  if (db.IsTableExist(table) > 0) return true;
  if (db.ExecuteDML("CREATE TABLE " + Quoted(table) +
                    " (tradeTime DOUBLE NOT NULL, open DOUBLE NOT NULL, close DOUBLE NOT NULL, high DOUBLE NOT NULL,"
                    " low DOUBLE NOT NULL, volume INT64 NOT NULL, interest INT64 NOT NULL, buyPrice DOUBLE NOT NULL,"
                    " buyVolume DOUBLE NOT NULL, sellPrice DOUBLE NOT NULL, sellVolume DOUBLE NOT NULL)") != 1)
    return false;
  // Seeks by trade time and the duplicate-block check read this index.
  return db.ExecuteDML("CREATE INDEX " + Quoted(table + "_time") + " ON " + Quoted(table) + " (tradeTime)") == 1;
}

}  // namespace

void Data_SetReplayBlockHooks(std::function<char*(const char*)> get, std::function<void(char*)> release) {
  // Data_SaveOneFileToDb holds this lock for as long as it has a block, so another thread cannot
  // swap the hooks between getting and releasing it.
  std::lock_guard guard(S().lock);
  S().getBlock = std::move(get);
  S().releaseBlock = std::move(release);
}

// Replaces the file with the template of the same name. It neither takes the lock nor closes the
// database, so the caller must have it closed first. "a/b.db" splits into folder "a/" and name
// "b.db"; a path without a slash has an empty folder.
void Data_RebuildHisDb(const std::string& path) {
  const std::string rel = path.empty() ? kDefaultPath : path;
  std::remove(File_GetFullPath(rel).c_str());
  const auto slash = rel.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
  File_CopyResourceToDir("resource/Template/", folder, name, 1);
}

bool Data_HisDbInit(const std::string& path) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  // An open database is kept whatever path is passed; switching to another one needs
  // Data_HisDbClose first.
  if (s.db.IsOpen()) return true;
  const std::string rel = path.empty() ? kDefaultPath : path;
  const long long size = File_FileSize(File_GetFullPath(rel));
  if (size < 0 || size > kReplayDbMaxBytes) {
    Log_Default("Data_HisDbInit", "回放数据大于300M,重新生成");
    Data_RebuildHisDb(rel);
  }
  s.db.Open(rel);
  // A non-zero result counts as damage here. The database is closed before the rebuild because its
  // file is about to be removed.
  if (s.db.IsOpen() && s.db.CheckIntegrity()) {
    s.db.Close();
    Log_Default("Data_HisDbInit", "回放数据错误了,重新生成");
    Data_RebuildHisDb(rel);
    s.db.Open(rel);
  }
  if (s.db.IsOpen()) {
    // A cache that is rebuilt when damaged: no waiting for the disk.
    s.db.ExecuteDML("PRAGMA synchronous = OFF");
    // With the rollback journal only in memory, a process that dies inside a transaction can leave
    // a damaged file; the integrity check above is what deals with that at the next start.
    s.db.ExecuteDML("PRAGMA journal_mode = MEMORY");
  }
  return s.db.IsOpen() != 0;
}

void Data_HisDbClose() {
  std::lock_guard guard(S().lock);
  S().db.Close();
  S().saveTable.clear();
  S().readTable.clear();
  S().newIndex = S().readCursor = 1;
}

// The row is both key and result: instrument, period and the two date texts go in, and on a match
// the whole row is overwritten with the stored one. Without a match it stays unchanged. The query
// narrows by instrument and period, the loop compares the dates.
bool Data_ReadHisDbInfo(TickInfoRow& row) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen()) return false;
  Log_Default("Data_ReadHisDbInfo", "%s", (Utf8(row.instrument) + " " + std::to_string(row.period)).c_str());
  if (!s.db.ExcuteQuery("SELECT Instrument, Period, StartTime, EndTime, nStartTime, nEndTime, TableName FROM "
                        "TickInfo WHERE Instrument = ? AND Period = ?",
                        {Utf8(row.instrument), row.period}))
    return false;
  for (; s.db.HasRecord(); s.db.NextRecord()) {
    TickInfoRow found;
    s.db.GetFieldStringW(0, found.instrument);
    s.db.GetFieldInt(1, found.period);
    s.db.GetFieldStringW(2, found.startTime);
    s.db.GetFieldStringW(3, found.endTime);
    s.db.GetFieldInt(4, found.nStartTime);
    s.db.GetFieldInt(5, found.nEndTime);
    s.db.GetFieldStringW(6, found.tableName);
    if (found.startTime == row.startTime && found.endTime == row.endTime) {
      s.db.Finalize();
      row = found;
      return true;
    }
  }
  return false;
}

bool Data_InsertTickInfo(const TickInfoRow& row) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen()) return false;
  return s.db.ExecuteDML("INSERT INTO TickInfo (Instrument, Period, StartTime, EndTime, nStartTime, nEndTime, "
                         "TableName) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {Utf8(row.instrument), row.period, Utf8(row.startTime), Utf8(row.endTime), row.nStartTime,
                          row.nEndTime, Utf8(row.tableName)}) == 1;
}

bool Data_SaveTvToHisDbInit(const std::string& code, const std::string& startDate, const std::string& endDate) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  Log_Default("Data_SaveTvToHisDbInit", "Data_SaveTvToHisDbInit");
  if (!s.db.IsOpen()) return false;
  TickInfoRow row;
  row.instrument = Wide(code);
  row.period = kReplayPeriod;
  row.startTime = Wide(startDate);
  row.endTime = Wide(endDate);
  row.nStartTime = DateValue(startDate);
  row.nEndTime = DateValue(endDate);
  // SQLite numbers rows from 1 again once such a table is empty, so reading starts at 1 after the
  // clearing below.
  s.newIndex = s.readCursor = 1;
  if (Data_ReadHisDbInfo(row)) {
    s.saveTable = Utf8(row.tableName);
    s.db.DeleteAll(s.saveTable);
    return true;
  }
  // The name carries code and period but no dates, for example TickTable_rb2405_60, so different
  // ranges of one code share a table. It is therefore emptied even when it already existed, or
  // bars of the earlier range would mix with the new ones.
  s.saveTable = "TickTable_" + code + "_" + std::to_string(kReplayPeriod);
  if (!CreateSeriesTable(s.db, s.saveTable)) return false;
  s.db.DeleteAll(s.saveTable);
  Log_Default("Data_SaveTvToHisDbInit", "Data_SaveTvToHisDbInit END");
  row.tableName = Wide(s.saveTable);
  return Data_InsertTickInfo(row);
}

// Appends one bar file to the table chosen by Data_SaveTvToHisDbInit, which must have run before.
// The result tells whether the read query could be opened again at the end, not how many rows were
// added.
bool Data_SaveOneFileToDb(const std::string& filePath) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen() || s.saveTable.empty()) return false;
  Block block(s);
  if (block.data() == nullptr) return false;
  // Download (when missing) and check that the file is bar data, not an error page.
  if (Data_DownloadFileFromFileName(filePath) != 1) return false;
  // The day-file lists give absolute paths, other callers paths below the installation.
  std::FILE* file = std::fopen(Data_AbsolutePath(filePath).c_str(), "rb");
  if (file == nullptr) return false;
  const std::string table = Quoted(s.saveTable);
  SqlStatement insert = s.db.PrepareStatement("INSERT INTO " + table + " VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  if (!insert.Valid()) {
    std::fclose(file);
    return false;
  }
  s.db.BeginTransaction();
  auto* records = reinterpret_cast<TickValue*>(block.data());
  for (;;) {
    // Counts whole records only, so a cut-off record at the end of the file is dropped. A file of
    // 90000 records comes as 40000, 40000 and 10000, and each block gets its own duplicate check.
    const size_t count = std::fread(records, sizeof(TickValue), kChunkRecords, file);
    if (count == 0) break;
    // A block whose first record is stored already was saved before.
    const bool known = s.db.ExcuteQuery("SELECT 1 FROM " + table + " WHERE tradeTime = ? LIMIT 1",
                                        {Round2(records[0].tradeTime)}) &&
                       s.db.HasRecord();
    s.db.Finalize();
    if (!known) {
      for (size_t i = 0; i < count; ++i) {
        const TickValue& t = records[i];
        if (insert.RunNumbers(Round2(t.tradeTime), Round2(t.open), Round2(t.close), Round2(t.high), Round2(t.low),
                              Trunc32(t.volume), Trunc32(t.interest), Round2(t.buyPrice), Round2(t.buyVolume),
                              Round2(t.sellPrice), Round2(t.sellVolume)) != 1)
          break;
      }
    }
    if (count < kChunkRecords) break;
  }
  std::fclose(file);
  insert = SqlStatement();
  s.db.CommitTransaction();
  // The duplicate check took the place of the open read query. Opening it again at newIndex lets a
  // reader go on where it was: after 500 ticks read it continues at row 501, with the appended
  // rows now included.
  return Data_QueryHisDbFromIndex(s.saveTable, s.newIndex);
}

// Succeeds even when no row lies at or after rowId; the reader finds that out through HasRecord.
// The read table and position change only when the query has opened.
bool Data_QueryHisDbFromIndex(const std::string& tableName, int rowId) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen()) return false;
  if (!s.db.ExcuteQuery("SELECT tradeTime, open, close, high, low, volume, interest, buyPrice, buyVolume, sellPrice,"
                        " sellVolume FROM " + Quoted(tableName) + " WHERE rowid >= ? ORDER BY rowid",
                        {rowId}))
    return false;
  s.readTable = tableName;
  s.newIndex = s.readCursor = rowId;
  return true;
}

bool Data_ReadNextTickFromDb(TickValue& tick) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen()) return false;
  if (s.newIndex != s.readCursor && !Data_QueryHisDbFromIndex(s.readTable, s.newIndex)) return false;
  // At the end of the data the tick and both counters stay as they are, so a later call can
  // continue after more rows are saved.
  if (!s.db.HasRecord()) return false;
  // Same order as the columns of the SELECT in Data_QueryHisDbFromIndex; change both together.
  double* fields[] = {&tick.tradeTime, &tick.open,     &tick.close,     &tick.high,
                      &tick.low,       &tick.volume,   &tick.interest,  &tick.buyPrice,
                      &tick.buyVolume, &tick.sellPrice, &tick.sellVolume};
  for (int i = 0; i < 11; ++i) s.db.GetFieldDouble(i, *fields[i]);
  ++s.readCursor;
  ++s.newIndex;
  s.db.NextRecord();
  return true;
}

// Moves the read position to a trade time and returns its row id. With times 100, 101, 103 in rows
// 1 to 3, 101 gives 2, 102 gives 3 (the row after the last earlier one), 200 gives 4, where
// reading finds nothing, and 99 gives -1. Of several rows with the same time, an exact match takes
// the first.
int Data_ReadIndexFromTradeTimeFromDb(double tradeTime) {
  ReplayState& s = S();
  std::lock_guard guard(s.lock);
  if (!s.db.IsOpen() || s.readTable.empty()) return -1;
  const double t = Round2(tradeTime);
  const std::string table = Quoted(s.readTable);
  // The open read query is replaced; reading reopens it at the new index.
  if (!s.db.ExcuteQuery("SELECT rowid, tradeTime FROM " + table + " WHERE tradeTime = ? ORDER BY rowid LIMIT 1", {t}))
    return -1;
  int rowId = 0;
  double rowTime = 0;
  if (s.db.HasRecord()) {
    s.db.GetFieldInt(0, rowId);
    s.db.GetFieldDouble(1, rowTime);
    s.db.Finalize();
    Log_Default("Data_ReadIndexFromTradeTimeFromDb", "111 g_reBackDbNewIndex=%d rowid=%d time1=%2.f tradeTime=%.2f",
                s.newIndex, rowId, rowTime, t);
    s.newIndex = rowId;
    s.readCursor = -1;  // the read query must be opened again
    return rowId;
  }
  if (!s.db.ExcuteQuery("SELECT rowid, tradeTime FROM " + table +
                            " WHERE tradeTime < ? ORDER BY tradeTime DESC, rowid DESC LIMIT 1",
                        {t}) ||
      !s.db.HasRecord()) {
    // Nothing lies before the time: newIndex keeps its old value, and the next read opens its
    // query there again because the searches replaced it.
    s.readCursor = -1;
    return -1;
  }
  s.db.GetFieldInt(0, rowId);
  s.db.GetFieldDouble(1, rowTime);
  s.db.Finalize();
  Log_Default("Data_ReadIndexFromTradeTimeFromDb", "222 g_reBackDbNewIndex=%d rowid=%d time1=%2.f tradeTime=%.2f",
              s.newIndex, rowId, rowTime, t);
  // Ordering by rowid DESC among equal times picks the last of them, so the step of one does not
  // land on another row with that same earlier time when rows were saved in time order.
  s.newIndex = rowId + 1;
  s.readCursor = -1;
  return s.newIndex;
}

int Data_ReplayNextIndex() {
  std::lock_guard guard(S().lock);
  return S().newIndex;
}
