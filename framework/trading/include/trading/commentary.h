// The commentary store: short texts that strategies attach to bars.
//
// A formula module hands each commentary item (a `TradeHandleRecord`: text,
// strategy id, bar index, bar time) to the host's trade-handling entry, which
// queues it here with AddItem. The item thread turns items into rows
// {bar number, bar time text, text}, keeps the latest row per bar of every
// strategy that was reset (ResetPolicy), for the commentary panel, and
// queues the rows for storage; the storage thread writes them in batches into
// "system/reback/Commentary.db", one table "PolicyId<id>" per strategy
// (columns "Id", "序号", "时间", "内容"), created or emptied when the
// strategy is reset.
//
//   CommentaryClass& store = Trade_GetCommentary();
//   store.StartThreads();                 // trading start-up
//   store.ResetPolicy(7);                 // a strategy (re)computes from its first bar
//   store.AddItem(record);                // from the strategy's thread
//   store.SetWatchList("3,7");            // the panel's strategies
//   store.GetWatchedRowsAtTime(rows, t);  // the panel's timer
//   store.StopThreads();                  // trading shut-down (pending rows are written)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/loopthread.h"
#include "tradeapi/queue.h"

struct sqlite3;

// One commentary row: bar number (bar index + 1), bar time
// "YYYY-MM-DD hh:mm:ss", text.
using CommentaryRow = std::vector<std::string>;

// A small SQLite connection that inserts whole rows by the table's column
// list; every value is bound as text.
class SqliteRowWriter {
 public:
  enum Result {
    kOk = 0,
    kEmptyPath = 1,
    kFileMissing = 2,
    kStatementFailed = 3,  // also: a table name that is not a plain identifier
    kNotOpen = 5,
    kColumnCount = 6,      // the first row's value count is not the table's column count
    kNoRows = 8,
  };
  enum OpenMode { kInstallRelative = 0, kFullPath = 1, kInMemory = 2 };

  SqliteRowWriter() = default;
  ~SqliteRowWriter();
  SqliteRowWriter(const SqliteRowWriter&) = delete;
  SqliteRowWriter& operator=(const SqliteRowWriter&) = delete;

  // Opens a database: relative to the installation folder, by full path or in
  // memory. Without `create` a missing file gives kFileMissing.
  int Open(int mode, bool create, const std::string& path);
  bool IsOpen() const { return m_db != nullptr; }
  void Close();

  // The table's column names without "Id" (cached per table); empty for a
  // missing table.
  int GetTableColumns(const std::string& table, std::vector<std::string>& columns);
  // Inserts every row in one transaction; a failing insert rolls the whole
  // batch back.
  int InsertRows(const std::vector<std::vector<std::string>>& rows, const std::string& table);
  // Creates the table ("Id" integer primary key and the text columns, not
  // null) or, when it exists, deletes its rows.
  int ResetTable(const std::string& table, const std::vector<std::string>& columns);

  // A table name this class runs statements on: letters, digits and '_', not
  // starting with a digit, at most 64 characters.
  static bool IsPlainName(const std::string& table);

 private:
  bool Exec(const char* sql);

  sqlite3* m_db = nullptr;
  std::map<std::string, std::vector<std::string>> m_columns;
};

class CommentaryClass {
 public:
  // A steady millisecond clock (the storage thread's batching reads it).
  using Clock = std::function<std::int64_t()>;

  // Rows pending for one strategy are written when they exceed this count, or
  // when kFlushAfterMs passed since the last write.
  static constexpr std::size_t kBatchRows = 100;
  static constexpr std::int64_t kFlushAfterMs = 2000;

  CommentaryClass();
  ~CommentaryClass();
  CommentaryClass(const CommentaryClass&) = delete;
  CommentaryClass& operator=(const CommentaryClass&) = delete;

  // Opens the database and starts the item and storage threads; current strategy -1.
  void StartThreads();
  // Stops both threads, writes the rows still pending and closes the database.
  void StopThreads();

  // Queues a commentary item (any thread).
  void AddItem(const TradeHandleRecord& item);
  // Creates the strategy's entry or empties it, and creates or empties its table.
  void ResetPolicy(int policyId);

  // The strategies of the panel, as a "," separated text of ids (a piece that
  // is not a whole number counts as 0).
  void SetWatchList(const std::string& text);
  std::string GetWatchListText() const;
  // The rows of every watched strategy with data, strategy after strategy in
  // list order, each in ascending bar index.
  void GetWatchedRows(std::vector<CommentaryRow>& out) const;
  // The rows of the watched strategies at one bar time (seconds), in the
  // same order.
  void GetWatchedRowsAtTime(std::vector<CommentaryRow>& out, std::int64_t barTime) const;

  // The strategy the trading interface names as current (-1: none).
  void SetCurrentPolicy(int policyId, const std::string& name);
  int GetCurrentPolicyId() const;
  std::string GetCurrentPolicyName() const;
  // The bar chosen in the chart (time in seconds, index) and the start of the
  // bar after it (the end of the selected span, 0 when not known); 0, 0 and
  // 0 at start. The times keep all 64 bits.
  void SetSelectedBar(std::int64_t time, int index, std::int64_t endTime = 0);
  void GetSelectedBar(std::int64_t& time, int& index) const;
  std::int64_t GetSelectedBarEnd() const;
  // The run-information panel's record: the strategy it shows becomes the
  // current one and the selected bar goes back to index 0 (its time kept).
  void SelectRecord(int policyId, const std::string& name);
  // The store's current text (what the run-information panel shows): a
  // chart's text handed over, "" at start.
  void PutText(const std::string& text);
  std::string GetText() const;

  // Opens "system/reback/Commentary.db" below the installation folder
  // (created when missing) unless it is open.
  void CreateCommentaryDB();
  // Writes rows into the strategy's table; failures are logged.
  void InsertData(const std::vector<CommentaryRow>& rows, int policyId);

  // One pass of each thread's work (the threads call them in their loops).
  // HandleCommentary handles every queued item; false when there was none.
  bool HandleCommentary();
  void HandleDbData();

  void SetClock(Clock clock);

 private:
  struct PolicyRows {
    std::map<int, CommentaryRow> byIndex;                     // bar index -> row
    std::map<std::int64_t, std::map<int, CommentaryRow>> byTime;  // bar time -> bar index -> row
  };
  // What the item thread hands to the storage thread: a row of a strategy,
  // or the reset of its table.
  struct StorageItem {
    int policyId = 0;
    bool reset = false;
    CommentaryRow row;
  };

  std::int64_t NowMs() const;
  void WritePending(int policyId);

  mutable std::mutex m_lock;  // the item queue and everything the panel reads
  TwoLevelQueue<TradeHandleRecord> m_items;
  std::map<int, PolicyRows> m_policies;
  std::vector<int> m_watched;
  std::string m_watchText;
  int m_currentPolicy = -1;
  std::string m_currentName;
  std::int64_t m_selectedTime = 0;
  std::int64_t m_selectedEnd = 0;
  int m_selectedIndex = 0;
  std::string m_text;

  TwoLevelQueue<StorageItem> m_storage;
  // Storage thread only.
  SqliteRowWriter m_writer;
  std::map<int, std::vector<CommentaryRow>> m_pending;
  std::int64_t m_lastWrite = -1;
  Clock m_clock;

  LoopThreadClass m_itemThread;
  LoopThreadClass m_storageThread;
};

// The process-wide commentary store.
CommentaryClass& Trade_GetCommentary();
