// Playback history slices: the days of the main contract up to an end date
// (by bar count) or from a start date, and slices of the all file for the
// big periods.
#include <cstring>
#include <filesystem>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "internal.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/joinedhistory.h"
#include "marketdata/kline.h"

using namespace md_history;

namespace {

bool IsBig(char letter) { return letter != 's' && letter != 'f' && letter != 't'; }

std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) return {};
  std::string out = text;
  out.replace(at, from.size(), to);
  return out;
}

// The slice file of a source: "-h-all.dat"/"-d-all.dat" get their playback
// names; other all files get the suffix before ".dat", so the downloaded
// file is never replaced; a derived file is written over.
std::string SlicePath(const std::string& source, const std::string& suffix) {
  for (const char* all : {"-h-all.dat", "-d-all.dat"}) {
    const std::string name = ReplaceOnce(source, all, std::string(all).substr(0, 6) + suffix + ".dat");
    if (!name.empty()) return name;
  }
  if (source.size() > 8 && source.ends_with("-all.dat")) return source.substr(0, source.size() - 4) + suffix + ".dat";
  return source;
}

bool WalkDays(HisDataSliceRequest& request, int count, char letter, bool byCount) {
  std::vector<std::string> dates, codes;
  GetInstrumentToPathFile(request.code, dates, codes);
  if (dates.empty() || codes.empty()) {
    if (byCount)
      Log_Default("Data_GetDataFromServer", "GetInstrumentToPathFile合约主力数据错误,请确认服务器createjsonpath");
    return false;
  }
  const std::string today = Today();
  if (dates.back() != today) {
    dates.push_back(today);
    codes.push_back(codes.back());
  }
  const int idx = CalVecIndex(dates, request.endDate);
  // The days of a range, newest first, and how their files are: their folder
  // looked at once (a long range has thousands of files).
  struct Day {
    int u = 0;
    std::string name, fileName, urlPath;
  };
  std::vector<Day> days;
  for (int u = idx; u >= 0; --u) {
    if (!byCount && dates[u] < request.startDate) break;
    Day day{u, {}, {}, {}};
    day.name = Data_MakeDayFileName(codes[u], letter, dates[u], day.fileName, day.urlPath);
    days.push_back(std::move(day));
    if (byCount) break;  // a count of bars walks only as far back as it needs: looked at one by one
  }
  std::vector<std::optional<DayFileStamp>> seen;
  if (!byCount) {
    std::vector<std::string> paths;
    paths.reserve(days.size());
    for (const Day& day : days) paths.push_back(Data_AbsolutePath(Folder(letter) + day.fileName));
    seen = Data_LookAtDayFiles(paths);
  }
  std::vector<std::string> listed;
  int total = 0;
  for (std::size_t d = 0;; ++d) {
    if (byCount && d == days.size()) {
      // One more day back, while the bars are not enough.
      const int u = days.empty() ? idx : days.back().u - 1;
      if (u < 0) break;
      Day day{u, {}, {}, {}};
      day.name = Data_MakeDayFileName(codes[u], letter, dates[u], day.fileName, day.urlPath);
      days.push_back(std::move(day));
    }
    if (d == days.size()) break;
    const Day& day = days[d];
    const int u = day.u;
    const std::string& name = day.name;
    const std::string& fileName = day.fileName;
    // Today's file is fetched again whatever is there (it grows through the
    // day); in the night session the next day's name is cleared instead.
    const bool today = !name.empty();
    const bool fresh = today && name == fileName;
    if (today && !fresh) DeleteTodayKdata(count, letter, Folder(letter) + name);
    const std::string local = Folder(letter) + fileName;
    // What the look found holds unless this walk changed the file (today's).
    std::optional<std::uint64_t> seenSize;
    if (d < seen.size() && seen[d] && !today) seenSize = seen[d]->size;
    const int bars = Data_DownloadDayFile(codes[u], letter, local, day.urlPath, today, fresh, count, seenSize);
    if (bars > 0) listed.push_back(local);
    if (byCount && bars > 0) {
      total += bars;
      if (total >= request.barsNeeded) break;
    }
    AddProgress(request.progressKey);
  }
  if (byCount)
    Data_BuildCycleFiles(count, letter, listed, request.files);
  else
    Data_BuildCycleFilesByKline(request.code, count, letter, listed, request.files, false);
  AddProgress(request.progressKey);
  return true;
}

bool Slice(HisDataSliceRequest& request, int count, char letter, bool byCount) {
  const std::string localAll = Folder(letter) + request.code + "-" + letter + "-all.dat";
  DownloadBigPeriodHisFile(request.code, letter, localAll, request.code + "-" + letter + ".dat");
  std::vector<std::string> files;
  Data_BuildCycleFilesByKline(request.code, count, letter, {localAll}, files, byCount);
  if (files.empty()) return true;
  const std::string source = files.front();
  std::vector<TickValue> bars;
  Data_GetFileDataToVector(source, bars);
  std::vector<TickValue> slice;
  if (byCount) {
    std::int64_t end = Time_ParseCompactDate(request.endDate);
    if (letter == 'h') {
      std::vector<std::string> last;
      CFuturesInstrumentInfo::GetLastTradeDays(request.code, request.endDate, 1, last);
      if (!last.empty()) end = Time_ParseCompactDate(last.front());
      end += 54900;
    }
    int e = -1;
    Data_FindTimeIndex(bars, end, e);
    if (e >= 0) slice.assign(bars.begin(), bars.begin() + e + 1);
  } else {
    int s = -1, e = -1;
    Data_FindTimeIndex(bars, Time_ParseCompactDate(request.startDate), s);
    Data_FindTimeIndex(bars, Time_ParseCompactDate(request.endDate), e);
    if (s >= 0 && e >= s) slice.assign(bars.begin() + s, bars.begin() + e + 1);
  }
  const std::string path = SlicePath(source, byCount ? "_mainplayback" : "_playback");
  Kline_WriteBarFile(path, slice);
  request.files = {path};
  return true;
}

}  // namespace

int Data_DownloadDayFile(const std::string& code, char letter, const std::string& localFile,
                         const std::string& urlPath, bool direct, bool fresh, int count,
                         std::optional<std::uint64_t> seenSize) {
  // A file that is there: its bars, in one look where it has any (a long
  // range walks thousands of days). One cut off (its size no whole number
  // of bars) is fetched again: its bars would pass for the whole day's.
  if (!fresh) {
    std::error_code ec;
    const auto size = seenSize ? *seenSize : std::filesystem::file_size(Data_AbsolutePath(localFile), ec);
    if (!ec) {
      if (size % sizeof(TickValue) == 0) return static_cast<int>(size / sizeof(TickValue));
      Log_Default("Data_DownloadDayFile", "%s 文件不完整, 重新下载", localFile.c_str());
    }
  }
  File_CreateDirectories(File_GetFullPath(Folder(letter)));
  bool written = false;
  if (direct) {
    std::string jsonFile = localFile;
    if (jsonFile.ends_with(".dat")) jsonFile.replace(jsonFile.size() - 4, 4, ".json");
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_HISDATA);
    const std::string query = "market/get_history_data?code=" + code + "&dlt=" + std::string(1, letter) +
                              "&exchangeCode=" + ExchangeOf(code);
    if (HttpDownloadFile(host, port, query, jsonFile, 3, kHistoryDownloadBytes)) {
      std::string text;
      File_ReadInstallFile(text, jsonFile, kHistoryDownloadBytes);
      std::vector<TickValue> bars;
      if (!ParseReply(text, code, letter, true, std::string(), bars))
        Http_NoteBadAnswer(host + ":" + std::to_string(port) + "/" + query, "gave no history answer");
      else if (!bars.empty())
        written = WriteBars(localFile, bars);
    }
  }
  if (!written && fresh) {
    // Not fetched: the day's old bars are not passed off as today's.
    DeleteTodayKdata(count, letter, localFile);
  }
  if (!written) {
    std::string path, path1, ip, filename;
    int port = 0;
    CFuturesInstrumentInfo::GetCodeDownloadAddr(code, letter, path, path1, ip, port, filename);
    if (!ip.empty()) DownloadFileAndHandle(ip, port, path + "/" + urlPath, localFile, 6);
  }
  return Data_IsWholeBarFile(localFile) ? Data_GetFileBarCount(localFile) : 0;
}

void Data_GetFileDataToVector(const std::string& path, std::vector<TickValue>& bars) {
  std::FILE* f = std::fopen(Data_AbsolutePath(path).c_str(), "rb");
  if (!f) {
    Log_Default("Data_GetFileDataToVector", "文件打不开退出!");
    return;
  }
  std::vector<TickValue> block(40000);
  const size_t n = std::fread(block.data(), sizeof(TickValue), block.size(), f);
  std::fclose(f);
  if (n == 0) {
    Log_Default("Data_GetFileDataToVector", "数据没有退出!");
    return;
  }
  bars.assign(block.begin(), block.begin() + static_cast<long>(n));
}

bool Data_FindTimeIndex(const std::vector<TickValue>& bars, std::int64_t time, int& index) {
  if (bars.empty()) {
    index = -1;
    return false;
  }
  int lo = 0, hi = static_cast<int>(bars.size()) - 1, mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const auto t = static_cast<std::int64_t>(bars[mid].tradeTime);
    if (t == time) {
      index = mid;
      return true;
    }
    if (t < time) lo = mid + 1;
    else hi = mid - 1;
  }
  index = std::min(mid + 1, static_cast<int>(bars.size()) - 1);
  return false;
}

bool Data_GetDataFromServer(HisDataSliceRequest& request, int count, char letter) {
  if (!Data_IsSafeNamePart(request.code)) return false;
  if (IsBig(letter)) return Slice(request, count, letter, true);
  return WalkDays(request, count, letter, true);
}

bool Data_GetDataFromServerFromStartTime(HisDataSliceRequest& request, int count, char letter) {
  std::lock_guard guard(HisDataFileLock());
  if (!Data_IsSafeNamePart(request.code)) return false;
  if (IsBig(letter)) return Slice(request, count, letter, false);
  return WalkDays(request, count, letter, false);
}
