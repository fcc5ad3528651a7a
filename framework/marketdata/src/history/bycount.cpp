// Today's data and count-based history reads: today's bars with the list of
// part files, a per-strategy walk back through the parts, and the all file
// of the big periods.
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "internal.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"

using namespace md_history;

namespace {

struct HisDataCacheEntry {
  int walkIndex = -1;
  std::vector<std::string> localFiles;
  std::vector<std::string> urls;
  int cycleCount = 0;
  char periodLetter = 'f';
};

std::mutex g_cacheLock;
std::map<int, std::map<std::string, HisDataCacheEntry>> g_hisDataCache;

std::string Key(const std::string& code, char letter) { return code + "_" + letter; }

}  // namespace

void WriteTodayKbarToFile(const std::string& path, const TickValue* bars, int count) {
  // Whole records only: a tail torn off by an earlier cut-off append is
  // dropped first, and an append that fails is taken back.
  const std::string_view records(reinterpret_cast<const char*>(bars),
                                 count > 0 ? static_cast<size_t>(count) * sizeof(TickValue) : 0);
  if (count < 1 || !plat::AppendRecords(path, records, sizeof(TickValue)))
    Log_Default("WriteTodayKbarToFile", "写入小时数据错误 strFileName=%s\r\r", path.c_str());
}

int Read_TodayJsonData(const std::string& code, char letter, std::vector<std::string>& urls,
                       std::vector<std::string>& localFiles) {
  if (!Data_IsSafeNamePart(code)) return 0;
  const std::string datFile = Folder(letter) + code + "-" + letter + ".dat";
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_HISDATA);
  std::string reply;
  if (!Http_GetHostPath(host, port,
                        "market/get_history_data?code=" + code + "&dlt=" + std::string(1, letter) +
                            "&exchangeCode=" + ExchangeOf(code) + "&is_zip=1",
                        reply, kHistoryDownloadBytes))
    return 0;
  std::vector<TickValue> bars;
  Json::Value root;
  if (!ParseReply(reply, code, letter, true, std::string(), bars, &root)) return 0;
  const int lastIndex = root["last_index"].isInt() ? root["last_index"].asInt() : 0;
  const bool written = !bars.empty() && WriteBars(datFile, bars);
  const std::string filename = root["filename"].isString() ? root["filename"].asString() : std::string();
  const std::string path1 = root["path1"].isString() ? root["path1"].asString() : std::string();
  if (!filename.empty())  // an unsafe name was dropped by the reply check: no part is listed
    for (int i = 1; i <= lastIndex; ++i) {
      const std::string part = filename + "_" + std::to_string(i) + "-" + letter + ".dat";
      urls.push_back(path1 + part);
      localFiles.push_back(Folder(letter) + part);
    }
  if (written) {
    urls.push_back("No");
    localFiles.push_back(datFile);
  }
  return static_cast<int>(bars.size());
}

int Data_DownloadPartFile(const std::string& code, char letter, const std::string& localFile, const std::string& url,
                          bool checkExisting) {
  if ((!checkExisting || !File_IsExist(localFile)) && url != "No") {
    std::string path, path1, ip, filename;
    int port = 0;
    CFuturesInstrumentInfo::GetCodeDownloadAddr(code, letter, path, path1, ip, port, filename);
    File_CreateDirectories(File_GetFullPath(Folder(letter)));
    if (ip.empty() || !DownloadFileAndHandle(ip, port, url, localFile, 6)) return -1;
  }
  return Data_GetFileBarCount(localFile);
}

bool Data_GetDataByCount(HisDataCountRequest& request, int handle, int count) {
  const std::string& code = request.code;
  const char letter = request.letter;
  if (!Data_IsSafeNamePart(code)) return false;
  if (letter != 's' && letter != 'f' && letter != 't') {
    const std::string localAll = Folder(letter) + code + "-" + letter + "-all.dat";
    DownloadBigPeriodHisFile(code, letter, localAll, code + "-" + letter + ".dat");
    Data_BuildCycleFilesByKline(code, count, letter, {localAll}, request.files, false);
    return true;
  }
  HisDataCacheEntry entry;
  int start = -1;
  {
    std::lock_guard guard(g_cacheLock);
    auto& map = g_hisDataCache[handle];
    auto it = map.find(Key(code, letter));
    if (it != map.end()) {
      if (it->second.cycleCount == count) {
        start = it->second.walkIndex - 1;
        if (start < 0) return false;
        entry = it->second;
      }
    }
  }
  int total = 0;
  if (entry.urls.empty()) {
    entry = {};
    start = -1;
    total = Read_TodayJsonData(code, letter, entry.urls, entry.localFiles);
    // Today's file was replaced in one step when the reply held bars (a reader
    // beside this one reads the old day or the new one whole); else the stale
    // one goes, with its cycle file.
    if (entry.urls.empty() || entry.urls.back() != "No")
      DeleteTodayKdata(count, letter, Folder(letter) + code + "-" + letter + ".dat");
  }
  const int w = static_cast<int>(entry.urls.size());
  if (w == 0) return false;
  std::vector<std::string> listed;
  if (total >= request.barsNeeded) {
    entry.walkIndex = w - 1;
    listed.push_back(entry.localFiles.back());
  } else {
    int i = start < 0 ? w - 1 : start;
    if (start < 0 && entry.urls.back() == "No") {
      // Today's bars were counted when they arrived: listed, not counted twice.
      listed.push_back(entry.localFiles.back());
      --i;
    }
    for (; i >= 0; --i) {
      int bars = Data_DownloadPartFile(code, letter, entry.localFiles[i], entry.urls[i], i < w - 3);
      if (bars == -1) {
        if (!HistoryServerAnswers()) break;
        bars = 0;
      }
      listed.push_back(entry.localFiles[i]);
      total += bars;
      if (total >= request.barsNeeded) {
        entry.walkIndex = i;
        break;
      }
      // A walk that reached the oldest part has used the history up, so the
      // next request does not hand the same part out again.
      if (i == 0) entry.walkIndex = 0;
    }
  }
  entry.cycleCount = count;
  entry.periodLetter = letter;
  {
    std::lock_guard guard(g_cacheLock);
    g_hisDataCache[handle][Key(code, letter)] = entry;
  }
  // The walk listed the files newest first; the builder hands them on from
  // the last to the first, so the result holds them oldest first (the
  // strategy host reads it from the end, newest block first).
  Data_BuildCycleFilesByKline(code, count, letter, listed, request.files, true);
  return true;
}

std::string DownloadBigPeriodHisFile(const std::string& code, char letter, const std::string& localAll,
                                     const std::string& urlName) {
  const std::string fullPath = Data_AbsolutePath(localAll);
  File_CreateDirectories(fullPath.substr(0, fullPath.rfind('/')));
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_HISDATA);
  std::string jsonFile = localAll;
  if (jsonFile.size() > 4 && jsonFile.ends_with(".dat")) jsonFile.replace(jsonFile.size() - 4, 4, ".json");
  std::vector<TickValue> today;
  if (HttpDownloadFile(host, port,
                       "market/get_history_data?code=" + code + "&dlt=" + std::string(1, letter) +
                           "&exchangeCode=" + ExchangeOf(code),
                       jsonFile, 6, kHistoryDownloadBytes)) {
    std::string text;
    File_ReadInstallFile(text, jsonFile, kHistoryDownloadBytes);
    if (!ParseReply(text, code, letter, true, std::string(), today)) today.clear();
  }
  std::string path, path1, ip, filename;
  int dport = 0;
  CFuturesInstrumentInfo::GetCodeDownloadAddr(code, letter, path, path1, ip, dport, filename);
  const std::string url = path + "/" + urlName;
  if (!ip.empty() && DownloadFileAndHandle(ip, dport, url, localAll, 6)) {
    if (today.empty()) return fullPath;
    std::vector<TickValue> stored;
    if (!Kline_ReadBarFile(fullPath, stored)) return {};
    if (!stored.empty() && stored.back().tradeTime == today.front().tradeTime) {
      // Today's first bar replaces the stored bar of its time; the rest follow it.
      stored.back() = today.front();
      stored.insert(stored.end(), today.begin() + 1, today.end());
      Kline_WriteBarFile(fullPath, stored);
    } else {
      WriteTodayKbarToFile(fullPath, today.data(), static_cast<int>(today.size()));
    }
    return fullPath;
  }
  if (!today.empty())
    WriteTodayKbarToFile(fullPath, today.data(), static_cast<int>(today.size()));
  else
    Log_Default("DownloadBigPeriodHisFile", "%s 下载错误", url.c_str());
  return {};
}

void Data_DeleteHisDataCache(int handle, const std::string& code, int cycleSeconds) {
  int count = 0;
  char letter = 0;
  Cycle_SecondsToValueUnit(cycleSeconds, count, letter);
  std::lock_guard guard(g_cacheLock);
  const auto h = g_hisDataCache.find(handle);
  if (h != g_hisDataCache.end()) h->second.erase(Key(code, letter));
}

void Data_ResetRequestEntry(int handle) {
  std::lock_guard guard(g_cacheLock);
  g_hisDataCache[handle].clear();
}
