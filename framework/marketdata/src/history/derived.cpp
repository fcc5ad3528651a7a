// Derived-period history files: names, building, deleting, merging.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"

namespace {

// The search goes on behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Puts the count before the letter: "ab-s-20240102.dat" with 's', 30 and '-' becomes
// "ab-30s-20240102.dat". A name without the searched part comes back unchanged apart from being
// made absolute, so a base name must contain it to get a target of its own.
std::string DerivedName(const std::string& base, char letter, int count, char after) {
  const std::string from = std::string("-") + letter + after;
  const std::string to = "-" + std::to_string(count) + letter + after;
  return Data_AbsolutePath(ReplaceAll(base, from, to));
}

}  // namespace

// A path that is already absolute is returned as it is, so applying this twice does no harm.
std::string Data_AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return File_GetFullPath(path);
}

std::string Data_FormatDayFileName(const std::string& folder, char letter, const std::string& code,
                                   const std::string& date) {
  // ForeignKeyToCode changes its argument, so it works on a copy. A code it leaves as "ab" gives
  // "ab-s-20240102.dat" behind the folder.
  std::string c = code;
  CFuturesInstrumentInfo::ForeignKeyToCode(c);
  return folder + c + "-" + letter + "-" + date + ".dat";
}

// Takes what follows the last dash of the bare name: "hisdata/s/ab-s-20240102.dat" gives
// "20240102". A name without a dash is returned whole, without its extension.
std::string Data_DayOfDayFile(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  const auto dash = name.rfind('-');
  return dash == std::string::npos ? name : name.substr(dash + 1);
}

// Both ends are inclusive and an empty bound is open. Dates are compared as text, which equals
// date order because both sides have eight digits.
void Data_KeepDayFilesInRange(std::vector<std::string>& files, const std::string& startDay,
                              const std::string& endDay) {
  std::erase_if(files, [&](const std::string& path) {
    const std::string date = Data_DayOfDayFile(path);
    // A name that does not end in a date, such as one ending in "-his", is kept whatever the
    // range.
    if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) return false;
    return (!startDay.empty() && date < startDay) || (!endDay.empty() && date > endDay);
  });
}

// Gives how many base records make up one bar. Files for 's' hold 5-second records, so 30 gives 6
// and 5 gives 1; a factor of 1 means that the base files serve directly. An unknown letter gives
// -1.
int Data_CycleFileFactor(int count, char letter) {
  switch (letter) {
    case 'd': case 'f': case 'h': case 'm': case 'q': case 't': case 'w': case 'y': return count;
    case 's': return count / 5;
    default: return -1;
  }
}

// The length of one base record, to be multiplied by the factor: 30 seconds is 5 * 6.
int Data_LetterSeconds(char letter) {
  switch (letter) {
    case 'd': return 86400;
    case 'f': return 60;
    case 'h': return 3600;
    case 's': return 5;
    default: return -1;
  }
}

// For files with one day each, where a date follows the letter; Data_MakeCycleFileName is for
// names where the extension follows it, as "ab-f.dat" to "ab-15f.dat".
std::string Data_MakeCycleDayFileName(char letter, const std::string& baseName, int count) {
  return DerivedName(baseName, letter, count, '-');
}

std::string Data_MakeCycleFileName(char letter, const std::string& baseName, int count) {
  return DerivedName(baseName, letter, count, '.');
}

// The tables come from calloc, so they must go back through free and not delete.
void CycleRecordTables::Free::operator()(TickValue* records) const { std::free(records); }

// One block holds two tables of kRecords each: the first half takes records read from the file,
// the second the finished bars.
CycleRecordTables::CycleRecordTables()
    // Zeroed pages from the system: nothing is written until a conversion uses them.
    : m_records(static_cast<TickValue*>(std::calloc(2 * kRecords, sizeof(TickValue)))) {
  if (!m_records) throw std::bad_alloc();
}

// The one pair of tables is shared by the whole process and made at first use. Whoever uses it
// must hold m_lock.
CycleRecordTables& Data_CycleRecordTables() {
  static CycleRecordTables tables;
  return tables;
}

// Builds one derived file for each base file, working from the last to the first, and appends the
// targets in that order. It returns 0 when a base file was missing or broke off in reading, yet
// result then still lists the days that worked.
int Data_BuildCycleFiles(int count, char letter, const std::vector<std::string>& baseFiles,
                         std::vector<std::string>& result) {
  const int factor = Data_CycleFileFactor(count, letter);
  if (factor == 1) {
    for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) result.push_back(Data_AbsolutePath(*it));
    return 1;
  }
  // The length of a bar in seconds.
  const long long P = static_cast<long long>(Data_LetterSeconds(letter)) * factor;
  constexpr std::size_t kRecords = CycleRecordTables::kRecords;
  CycleRecordTables& tables = Data_CycleRecordTables();
  // Held until the function returns, since all files go through the same shared tables.
  std::lock_guard oneAtATime(tables.m_lock);
  TickValue* const read = tables.m_records.get();
  TickValue* const bars = read + kRecords;
  bool missing = false;
  for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) {
    const std::string target = Data_MakeCycleDayFileName(letter, *it, count);
    std::error_code ec;
    // The old derived file goes first, so a day that cannot be built now does not leave outdated
    // bars behind.
    std::filesystem::remove(target, ec);
    // Zero again what the file before used: every record of both tables is 0.
    std::memset(static_cast<void*>(read), 0, tables.m_readUsed * sizeof(TickValue));
    // The two counts may come from an earlier call, as the tables outlive this function. Clearing
    // only the used part avoids touching the rest of the pages.
    std::memset(static_cast<void*>(bars), 0, tables.m_mergedUsed * sizeof(TickValue));
    tables.m_readUsed = tables.m_mergedUsed = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> base(std::fopen(Data_AbsolutePath(*it).c_str(), "rb"),
                                                               &std::fclose);
    if (!base) {
      // A day without a file yet (the next trading day): the other days are still built.
      missing = true;
      continue;
    }
    plat::AtomicFileWriter out;
    bool writing = out.Open(target);  // a target that cannot be made is neither written nor listed
    // After one failed append, writing stays false and later flushes do nothing, so the target is
    // neither committed nor listed.
    const auto flush = [&](std::size_t n) {
      if (writing && n > 0)
        writing = out.Append(std::string_view(reinterpret_cast<const char*>(bars), n * sizeof(TickValue)));
    };
    std::size_t built = 0;  // bars in the table; the last one may still grow
    // This and built live outside the read loop, so a bar can go on from one filled read table to
    // the next.
    long long boundary = 0;
    for (;;) {
      // Whole records only: a cut-off tail is left out.
      const std::size_t n = std::fread(read, sizeof(TickValue), kRecords, base.get());
      tables.m_readUsed = std::max(tables.m_readUsed, n);
      for (std::size_t i = 0; i < n; ++i) {
        const TickValue& r = read[i];
        // A bar runs from its own first record. With P = 30 and a first record at 1000 the
        // boundary is 1030: records at 1005 to 1025 are merged, and the one at 1030 starts the
        // next bar.
        if (boundary != 0 && r.tradeTime < static_cast<double>(boundary)) {
          // A set boundary implies built >= 1: the only reset of built is followed at once by a
          // new bar.
          TickValue& b = bars[built - 1];
          // The bar keeps time and open of its first record. Close and interest follow the latest
          // record, while volume adds up.
          b.close = r.close;
          b.volume += r.volume;
          b.interest = r.interest;
          if (r.high > b.high) b.high = r.high;
          if (r.low < b.low) b.low = r.low;
          continue;
        }
        if (built == kRecords) {
          // A full table holds only finished bars: they go to the file.
          flush(built);
          built = 0;
        }
        bars[built++] = r;
        tables.m_mergedUsed = std::max(tables.m_mergedUsed, built);
        boundary = static_cast<long long>(r.tradeTime + static_cast<double>(P));
      }
      // A short read means either the end of the file or an error; ferror below tells which.
      if (n < kRecords) break;
    }
    flush(built);
    if (std::ferror(base.get())) {
      Log_Default("Data_BuildCycleFiles", "%s 读取失败", Data_AbsolutePath(*it).c_str());
      missing = true;
      continue;  // the writer drops what it wrote
    }
    if (writing && out.Commit()) result.push_back(target);
  }
  return missing ? 0 : 1;
}

// Leaves the merging to Kline_CreatKbarData. The return is 1 in either case, so a file that failed
// shows only by its absence from result.
int Data_BuildCycleFilesByKline(const std::string& code, int count, char letter,
                                const std::vector<std::string>& baseFiles, std::vector<std::string>& result,
                                bool flag) {
  if (Data_CycleFileFactor(count, letter) == 1) {
    for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) result.push_back(Data_AbsolutePath(*it));
    return 1;
  }
  const int seconds = Cycle_ValueUnitToSeconds(count, letter);
  for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) {
    // The flag chooses the name form: true for a letter before the extension, false for a letter
    // before a date.
    const std::string target =
        flag ? Data_MakeCycleFileName(letter, *it, count) : Data_MakeCycleDayFileName(letter, *it, count);
    if (Kline_CreatKbarData(code, seconds, Data_AbsolutePath(*it), target)) result.push_back(target);
  }
  return 1;
}

void DeleteTodayKdata(int count, char letter, const std::string& path) {
  std::error_code ec;
  // remove also returns false for a file that was not there, so this message does not by itself
  // mean a failed deletion.
  if (!std::filesystem::remove(Data_AbsolutePath(path), ec))
    Log_Default("DeleteTodayKdata", "删除文件错误!");
  if (Data_CycleFileFactor(count, letter) > 1) std::filesystem::remove(Data_MakeCycleFileName(letter, path, count), ec);
}

// Stored bars win inside their own time span; only bars before the first or after the last are
// added. With 100 to 200 stored, new bars at 90, 150 and 210 add 90 and 210, and 150 is dropped.
// New bars must come in time order, as nothing is sorted here.
bool Data_MergeBarsToFile(const std::string& path, const TickValue* bars, int count) {
  const std::string file = Data_AbsolutePath(path);
  std::vector<TickValue> stored;
  Kline_ReadBarFile(file, stored);
  const double first = stored.empty() ? 0 : stored.front().tradeTime;
  const double last = stored.empty() ? 0 : stored.back().tradeTime;
  // Without usable stored bars the new ones become the whole file; a negative count is taken as 0.
  if (first == 0 || last == 0) {
    Kline_WriteBarFile(file, std::vector<TickValue>(bars, bars + std::max(count, 0)));
    return true;
  }
  std::vector<TickValue> front, back;
  for (int i = 0; i < count; ++i) {
    if (bars[i].tradeTime < first) front.push_back(bars[i]);
    else if (bars[i].tradeTime > last) back.push_back(bars[i]);
  }
  // With nothing to add, the file is not rewritten.
  if (front.empty() && back.empty()) return true;
  front.insert(front.end(), stored.begin(), stored.end());
  front.insert(front.end(), back.begin(), back.end());
  Kline_WriteBarFile(file, front);
  return true;
}
