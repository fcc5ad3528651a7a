// History bar files: day and derived-period file names, derived files built
// from base files, merging received bars into a stored file.
//
// Bar files are arrays of 120-byte `TickValue` records, oldest first, under
// "hisdata/<letter>/" of the installation folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formula/public.h"

// "<folder><code>-<letter>-<date>.dat".
std::string Data_FormatDayFileName(const std::string& folder, char letter, const std::string& code,
                                   const std::string& date);
// The date in a day file's name ("...-t-20250303.dat" -> "20250303").
std::string Data_DayOfDayFile(const std::string& path);
// Drops the day files dated before `startDay` or after `endDay` (YYYYMMDD;
// an empty bound is open; a name without such a date is kept). The date-range request lists the trading day
// after a Friday-to-Sunday end as well (the weekend's night session belongs
// to it): a run over ticks from day to day keeps to its own range with this.
void Data_KeepDayFilesInRange(std::vector<std::string>& files, const std::string& startDay,
                              const std::string& endDay);
// How many base periods make one bar of `count` (1: the base files serve as they are; -1 unknown).
int Data_CycleFileFactor(int count, char letter);
int Data_LetterSeconds(char letter);
// Derived names: "-<c>-" (day files) or "-<c>." (other files) becomes "-<n><c>-" / "-<n><c>.";
// absolute paths.
std::string Data_MakeCycleDayFileName(char letter, const std::string& baseName, int count);
std::string Data_MakeCycleFileName(char letter, const std::string& baseName, int count);
// Derived files from base files (records combined from each bar's first
// record); 1, or 0 when a base file cannot be opened. A base file is read in
// chunks into the first record table and its bars built in the second, which
// goes to the derived file whenever it is full, so a file of any size needs
// no memory beyond the tables; one conversion runs at a time (the others wait).
int Data_BuildCycleFiles(int count, char letter, const std::vector<std::string>& baseFiles,
                         std::vector<std::string>& result);

// The two record tables of Data_BuildCycleFiles, one after the other: the
// base records read and the bars built, 40,000 records each. Made once for
// the run (by the terminal's start, or by the first conversion), all zero when
// made and zeroed again before each file.
class CycleRecordTables {
 public:
  static constexpr std::size_t kRecords = 40000;
  const TickValue* Read() const { return m_records.get(); }
  const TickValue* Merged() const { return m_records.get() + kRecords; }

 private:
  friend int Data_BuildCycleFiles(int, char, const std::vector<std::string>&, std::vector<std::string>&);
  CycleRecordTables();
  friend CycleRecordTables& Data_CycleRecordTables();
  struct Free {
    void operator()(TickValue* records) const;
  };
  std::unique_ptr<TickValue[], Free> m_records;
  std::size_t m_readUsed = 0, m_mergedUsed = 0;  // records written since the last zeroing
  std::mutex m_lock;                             // held by the conversion using the tables
};
// The process's tables (made on the first call). Any thread.
CycleRecordTables& Data_CycleRecordTables();
// Derived files through the bar builder (bars at the slots of the trading day); always 1.
int Data_BuildCycleFilesByKline(const std::string& code, int count, char letter,
                                const std::vector<std::string>& baseFiles, std::vector<std::string>& result,
                                bool flag);
void DeleteTodayKdata(int count, char letter, const std::string& path);
// Bars before the file's first or after its last record join the file; the
// whole file is kept whatever its size. Always true.
bool Data_MergeBarsToFile(const std::string& path, const TickValue* bars, int count);

// An installation-relative path made absolute; an absolute path stays as it is.
std::string Data_AbsolutePath(const std::string& path);

// --- history data files and server replies ---

// The trade-date index of a code: dates and the main contract of each; empty on failure.
// Each good answer of the tick server is kept in the installation
// (Data_TradeDateIndexCopy); when the server gives no answer that copy is read.
// `coveredTo` ("YYYYMMDD", optional): the last day the caller needs; when it lies
// before today and the kept copy lists a day on or after it, the copy covers the
// caller's range (past days do not change) and the server is not asked. Any thread.
void GetInstrumentToPathFile(const std::string& code, std::vector<std::string>& dates,
                             std::vector<std::string>& codes, const std::string& coveredTo = {});
// "hisdata/index/<code>.json", the kept index answer; empty for a code that cannot name a file.
std::string Data_TradeDateIndexCopy(const std::string& code);
// Reads the installation's kept trade-date index of `code` on a thread of
// its own while the caller goes on (a long index takes milliseconds to
// parse): a GetInstrumentToPathFile that reads the copy meanwhile waits for
// it and then takes it as read, while the file stays the same. The
// installation must be chosen before. Joined when the object goes.
class KeptIndexReadAhead {
 public:
  explicit KeptIndexReadAhead(const std::string& code);
  ~KeptIndexReadAhead();
  KeptIndexReadAhead(const KeptIndexReadAhead&) = delete;
  KeptIndexReadAhead& operator=(const KeptIndexReadAhead&) = delete;

 private:
  std::string m_path;
  std::shared_future<void> m_read;
};
int CalVecIndex(const std::vector<std::string>& dates, const std::string& find);
// fileName "<code>-<c>-<date>.dat" and urlPath "<yyyy>/<date>/<fileName>"; the
// result is fileName for today (with "_tomorrow" in the night session), else "".
std::string Data_MakeDayFileName(const std::string& code, char letter, const std::string& date,
                                 std::string& fileName, std::string& urlPath);
int Data_GetFileBarCount(const std::string& path);
// Whether the bar file is there and its size is a whole number of 120-byte
// records (bar files have no header: a cut-off file shows only by its size).
bool Data_IsWholeBarFile(const std::string& path);
// What is wrong with a day's bar file: "" when it holds whole bars, else
// "missing", "empty" or "<n> bytes, not a whole number of 120-byte bars".
std::string Data_DayFileProblem(const std::string& path);
// The same of a bar file of `size` bytes that is there ("empty", "<n> bytes, ...", or "").
std::string Data_DayFileSizeProblem(std::uint64_t size);
// Makes sure a listed day file is there and holds bar data: 1, or 0. One
// that is missing, or cut off (no whole number of records), is fetched from
// its server; a cut-off one the server cannot give is kept and counts as
// there (1), to be read to its last whole record.
int Data_DownloadFileFromFileName(const std::string& path);
void Data_CountTimeStart(const std::string& label);
void Data_CountTime(int step);
void Data_CountTimeStop();
// Text safe as part of a local file name: no separator, no "..", not empty.
bool Data_IsSafeNamePart(const std::string& text);

// What the history requests need of the strategy host and the trading core;
// the hosts set these (tests set their own).
void Data_SetProgressHook(std::function<void(int)> addProgress);       // Pm_AddProgress
// Sys_CheckNetIsError; by default a connection to the history-data server is tried.
void Data_SetNetCheckHook(std::function<bool()> historyServerAnswers);

// --- by date range ---
bool Data_GetDataFromServer(int count, char letter, const std::string& code, const std::string& startDate,
                            const std::string& endDate, std::vector<std::string>& files, bool download);
bool MergeDataToData(const std::string& code, int count, char letter, const std::string& startDate,
                     const std::string& endDate, std::vector<std::string>& files);
int Data_CalBarCount(int count, char letter, const std::string& startDate, const std::string& endDate);

// --- by count, today's data ---
// The newest bars by count: today's file, then older part files. Each
// requester (`handle`, the owner key of its store) keeps its walk back through
// the parts between calls, so its next call goes on from the part it last got,
// until Data_ResetRequestEntry empties its entry; false once the parts are
// used up. Periods other than 's', 'f' and 't' come from one "-all" file.
struct HisDataCountRequest {
  std::string code;
  char letter = 'f';
  int barsNeeded = 0;
  std::vector<std::string> files;
};
bool Data_GetDataByCount(HisDataCountRequest& request, int handle, int count);
int Read_TodayJsonData(const std::string& code, char letter, std::vector<std::string>& urls,
                       std::vector<std::string>& localFiles);
int Data_DownloadPartFile(const std::string& code, char letter, const std::string& localFile, const std::string& url,
                          bool checkExisting);
std::string DownloadBigPeriodHisFile(const std::string& code, char letter, const std::string& localAll,
                                     const std::string& urlName);
void WriteTodayKbarToFile(const std::string& path, const TickValue* bars, int count);
void Data_DeleteHisDataCache(int handle, const std::string& code, int cycleSeconds);
// Forgets every walk of one requester (an empty entry for `handle`): its next
// count-based read starts again from today's file.
void Data_ResetRequestEntry(int handle);

// --- playback slices ---
struct HisDataSliceRequest {
  std::string code;
  std::string startDate;
  std::string endDate;
  int barsNeeded = 0;
  std::vector<std::string> files;
  int progressKey = 0;
};
bool Data_GetDataFromServer(HisDataSliceRequest& request, int count, char letter);
bool Data_GetDataFromServerFromStartTime(HisDataSliceRequest& request, int count, char letter);
// The bar count of a day file, fetched when it is missing or not whole (a
// cut-off file is fetched again, and counts 0 while it stays cut off).
// `fresh` (today's file, still growing) fetches it whatever is there: the
// new bars replace the file in one step, so a reader of the file beside the
// fetch gets the old day or the new one whole; a day that cannot be fetched
// is removed, with its cycle file, as a stale one. `seenSize`: the file's
// size as a look at its folder just found it (Data_LookAtDayFiles), so it is
// not looked at again; nothing: looked at here.
int Data_DownloadDayFile(const std::string& code, char letter, const std::string& localFile,
                         const std::string& urlPath, bool direct, bool fresh = false, int count = 1,
                         std::optional<std::uint64_t> seenSize = std::nullopt);
// At most 40,000 records; the vector is left as it was when the file is missing or empty.
void Data_GetFileDataToVector(const std::string& path, std::vector<TickValue>& bars);
bool Data_FindTimeIndex(const std::vector<TickValue>& bars, std::int64_t time, int& index);
