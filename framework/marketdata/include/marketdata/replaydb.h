// The replay tick database: downloaded history files are copied into a
// local SQLite database ("system/reback/reback.db") and read back record by
// record in insertion order, so that a history playback can pause, go on
// across several files and jump back to a trade time.
//
// `TickInfo` holds one row per replay series; each series has a table
// "TickTable_<code>_60" (one table per contract, holding only the latest
// playback's records). The database is a cache: a missing, oversized or
// damaged file is rebuilt from "resource/Template/reback.db".
//
// One replay state per process; the playback thread drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formula/public.h"

struct TickInfoRow {
  std::u16string instrument;
  std::u16string startTime;  // eight-digit date texts
  std::u16string endTime;
  std::u16string tableName;
  std::int32_t period = 0;
  std::int32_t nStartTime = 0;
  std::int32_t nEndTime = 0;
};

// Files larger than this are rebuilt from the template at the next open.
inline constexpr long long kReplayDbMaxBytes = 209715200;

// Opens (rebuilding when needed) the database; an empty path is the default.
bool Data_HisDbInit(const std::string& path);
// Closes it (the trading logic's release).
void Data_HisDbClose();
void Data_RebuildHisDb(const std::string& path);
bool Data_ReadHisDbInfo(TickInfoRow& row);
bool Data_InsertTickInfo(const TickInfoRow& row);
// Prepares the series of a playback: found or created, emptied, indexes at 1.
bool Data_SaveTvToHisDbInit(const std::string& code, const std::string& startDate, const std::string& endDate);
// Makes sure a history file (absolute, or below the installation folder) is
// there and appends its records to the series
// (a block whose first trade time is stored already is skipped).
bool Data_SaveOneFileToDb(const std::string& filePath);
bool Data_QueryHisDbFromIndex(const std::string& tableName, int rowId);
// The next record (its code field untouched); false at the end.
bool Data_ReadNextTickFromDb(TickValue& tick);
// The row id playback continues from for a trade time, or -1.
int Data_ReadIndexFromTradeTimeFromDb(double tradeTime);
// Row id of the next record to read.
int Data_ReplayNextIndex();

// The strategy host's fixed-block pool, which the save step borrows a block
// of 40,001 records from; without it the step uses a buffer of its own.
// `get` returns null when the pool has no block to give.
void Data_SetReplayBlockHooks(std::function<char*(const char* caller)> get, std::function<void(char*)> release);
