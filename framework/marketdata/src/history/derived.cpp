// Derived-period history files: names, building, deleting, merging.
#include <cstdio>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string DerivedName(const std::string& base, char letter, int count, char after) {
  const std::string from = std::string("-") + letter + after;
  const std::string to = "-" + std::to_string(count) + letter + after;
  return Data_AbsolutePath(ReplaceAll(base, from, to));
}

}  // namespace

std::string Data_AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return File_GetFullPath(path);
}

std::string Data_FormatDayFileName(const std::string& folder, char letter, const std::string& code,
                                   const std::string& date) {
  std::string c = code;
  CFuturesInstrumentInfo::ForeignKeyToCode(c);
  return folder + c + "-" + letter + "-" + date + ".dat";
}

std::string Data_DayOfDayFile(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  const auto dash = name.rfind('-');
  return dash == std::string::npos ? name : name.substr(dash + 1);
}

void Data_KeepDayFilesInRange(std::vector<std::string>& files, const std::string& startDay,
                              const std::string& endDay) {
  std::erase_if(files, [&](const std::string& path) {
    const std::string date = Data_DayOfDayFile(path);
    if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) return false;
    return (!startDay.empty() && date < startDay) || (!endDay.empty() && date > endDay);
  });
}

int Data_CycleFileFactor(int count, char letter) {
  switch (letter) {
    case 'd': case 'f': case 'h': case 'm': case 'q': case 't': case 'w': case 'y': return count;
    case 's': return count / 5;
    default: return -1;
  }
}

int Data_LetterSeconds(char letter) {
  switch (letter) {
    case 'd': return 86400;
    case 'f': return 60;
    case 'h': return 3600;
    case 's': return 5;
    default: return -1;
  }
}

std::string Data_MakeCycleDayFileName(char letter, const std::string& baseName, int count) {
  return DerivedName(baseName, letter, count, '-');
}

std::string Data_MakeCycleFileName(char letter, const std::string& baseName, int count) {
  return DerivedName(baseName, letter, count, '.');
}

int Data_BuildCycleFiles(int count, char letter, const std::vector<std::string>& baseFiles,
                         std::vector<std::string>& result) {
  const int factor = Data_CycleFileFactor(count, letter);
  if (factor == 1) {
    for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) result.push_back(Data_AbsolutePath(*it));
    return 1;
  }
  const long long P = static_cast<long long>(Data_LetterSeconds(letter)) * factor;
  bool missing = false;
  for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) {
    const std::string target = Data_MakeCycleDayFileName(letter, *it, count);
    std::error_code ec;
    std::filesystem::remove(target, ec);
    std::vector<TickValue> records;
    if (!Kline_ReadBarFile(Data_AbsolutePath(*it), records)) {
      // A day without a file yet (the next trading day): the other days are still built.
      missing = true;
      continue;
    }
    std::vector<TickValue> bars;
    long long boundary = 0;
    for (const TickValue& r : records) {
      if (boundary != 0 && r.tradeTime < static_cast<double>(boundary)) {
        TickValue& b = bars.back();
        b.close = r.close;
        b.volume += r.volume;
        b.interest = r.interest;
        if (r.high > b.high) b.high = r.high;
        if (r.low < b.low) b.low = r.low;
      } else {
        bars.push_back(r);
        boundary = static_cast<long long>(r.tradeTime + static_cast<double>(P));
      }
    }
    if (Kline_WriteBarFile(target, bars)) result.push_back(target);
  }
  return missing ? 0 : 1;
}

int Data_BuildCycleFilesByKline(const std::string& code, int count, char letter,
                                const std::vector<std::string>& baseFiles, std::vector<std::string>& result,
                                bool flag) {
  if (Data_CycleFileFactor(count, letter) == 1) {
    for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) result.push_back(Data_AbsolutePath(*it));
    return 1;
  }
  const int seconds = Cycle_ValueUnitToSeconds(count, letter);
  for (auto it = baseFiles.rbegin(); it != baseFiles.rend(); ++it) {
    const std::string target =
        flag ? Data_MakeCycleFileName(letter, *it, count) : Data_MakeCycleDayFileName(letter, *it, count);
    if (Kline_CreatKbarData(code, seconds, Data_AbsolutePath(*it), target)) result.push_back(target);
  }
  return 1;
}

void DeleteTodayKdata(int count, char letter, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::remove(Data_AbsolutePath(path), ec))
    Log_Default("DeleteTodayKdata", "删除文件错误!");
  if (Data_CycleFileFactor(count, letter) > 1) std::filesystem::remove(Data_MakeCycleFileName(letter, path, count), ec);
}

bool Data_MergeBarsToFile(const std::string& path, const TickValue* bars, int count) {
  const std::string file = Data_AbsolutePath(path);
  std::vector<TickValue> stored;
  Kline_ReadBarFile(file, stored);
  const double first = stored.empty() ? 0 : stored.front().tradeTime;
  const double last = stored.empty() ? 0 : stored.back().tradeTime;
  if (first == 0 || last == 0) {
    Kline_WriteBarFile(file, std::vector<TickValue>(bars, bars + std::max(count, 0)));
    return true;
  }
  std::vector<TickValue> front, back;
  for (int i = 0; i < count; ++i) {
    if (bars[i].tradeTime < first) front.push_back(bars[i]);
    else if (bars[i].tradeTime > last) back.push_back(bars[i]);
  }
  if (front.empty() && back.empty()) return true;
  front.insert(front.end(), stored.begin(), stored.end());
  front.insert(front.end(), back.begin(), back.end());
  Kline_WriteBarFile(file, front);
  return true;
}
