// History data files, server replies, the trade-date index, one listed day
// file, and the history request by date range.
#include <json/json.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "../json_fast.h"
#include "internal.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace fs = std::filesystem;

namespace {

// The index answer for one code. The two lists belong together by position, and `day` is the date
// of the request: the entry counts only while that is today.
struct TradeDateEntry {
  std::vector<std::string> dates, codes;
  std::string day;
};

// Guards the map below, and is not held while the server is asked.
std::mutex g_indexLock;
std::map<std::string, TradeDateEntry> g_tradeDateIndex;

// Guards both hooks; they are copied under it and called without it.
std::mutex g_hookLock;
std::function<void(int)> g_progress;
std::function<bool()> g_netCheck;

// Guards the four timing values, which belong to one measurement for the whole process.
std::mutex g_timingLock;
bool g_timing = false;
std::string g_timingLabel;
std::chrono::steady_clock::time_point g_timingLast;

}  // namespace

namespace md_history {

std::string DateOf(std::int64_t t) { return Time_TimeToString(t, 4); }
std::string Today() { return DateOf(Md_Now()); }
// Callers append the file name directly, so the closing slash is needed.
std::string Folder(char letter) { return std::string("hisdata/") + letter + "/"; }

// Fills up to ten fields in the order of the array. Unlike TickValue_FromText, a short text leaves
// the remaining fields as they were: "100|5" changes only tradeTime and open.
void ReadBarText(const std::string& text, TickValue& bar) {
  double* fields[] = {&bar.tradeTime, &bar.open,     &bar.close,     &bar.high,     &bar.low,
                      &bar.volume,    &bar.interest, &bar.buyPrice,  &bar.buyVolume, &bar.sellPrice};
  size_t start = 0;
  for (double* field : fields) {
    // After the last field start is size + 1, which ends the loop; a start equal to size still
    // reads one empty field, as 0.
    if (start > text.size()) break;
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    *field = std::atof(text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// Takes three things from a server reply: the download address for later day files, the bars, and
// on request the whole JSON. Bars are appended. A false return comes before any of this, so a
// rejected reply changes neither the stored address nor the bars.
bool ParseReply(const std::string& text, const std::string& code, char letter, bool checkRet,
                const std::string& recordCode, std::vector<TickValue>& bars, Json::Value* rootOut) {
  Json::Value root;
  if (!plat::ParseJsonObject(text, root)) return false;
  auto textOf = [&](const char* name) { return root[name].isString() ? root[name].asString() : std::string(); };
  // A member that is there but no int (a number past the int range) counts as wrong, never as 0.
  auto intOf = [&](const char* name) { return root[name].isInt() ? root[name].asInt() : root[name].isNull() ? 0 : -1; };
  // A missing "ret" reads as 0 and passes, while a "ret" given as text reads as -1 and is refused.
  if (checkRet && intOf("ret") != 0) return false;
  std::string filename = textOf("filename");
  if (!filename.empty() && !Data_IsSafeNamePart(filename)) {
    Log_Default("Data_GetDataFromServer", "文件名无效,不使用 %s", filename.c_str());
    filename.clear();
    // Cleared in root as well, since rootOut hands the JSON on to the caller.
    root["filename"] = "";
  }
  // Later downloads go to the reply's address: only a host with a port is kept.
  const std::string ip = textOf("ip");
  const int port = intOf("port");
  if (Md_IsHostName(ip) && port > 0 && port <= 65535)
    CFuturesInstrumentInfo::SetCodeDownloadAddr(code, letter, textOf("path"), textOf("path1"), ip, port, filename);
  else if (!ip.empty())
    Log_Default("Data_GetDataFromServer", "下载地址无效 %s:%d", ip.c_str(), port);
  const Json::Value& list = root["data_list"];
  if (list.isArray()) {
    bars.reserve(bars.size() + list.size());
    for (const Json::Value& item : list) {
      TickValue bar;
      // Copies at most one byte less than the array holds, so a long code is cut and never runs
      // past it.
      std::memcpy(bar.instrumentCode, recordCode.data(), std::min(recordCode.size(), sizeof(bar.instrumentCode) - 1));
      if (item.isObject() && item["data"].isString()) ReadBarText(item["data"].asString(), bar);
      bars.push_back(bar);
    }
  }
  if (rootOut) *rootOut = root;
  return true;
}

// The folder is made first, because the file cannot be created in one that does not exist.
bool WriteBars(const std::string& path, const std::vector<TickValue>& bars) {
  const std::string file = Data_AbsolutePath(path);
  File_CreateDirectories(file.substr(0, file.rfind('/')));
  return Kline_WriteBarFile(file, bars);
}

// Tells bar data from an error page that was stored under the file's name. Above 1023 bytes an
// exact multiple of 120 is enough, so 1200 passes unread; the others are searched for typical
// error texts.
bool PlausibleBarFile(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return false;
  if (size > 1023 && size % 120 == 0) return true;
  const auto text = plat::ReadWholeFile(file).value_or("");
  if (text.find("404 Not") != std::string::npos || text.find("503 Service") != std::string::npos ||
      text.find("<html") != std::string::npos || text.find("<HTML") != std::string::npos)
    return false;
  // Without an error text the size must still be a multiple of 120: 600 passes, 601 does not.
  return size % 120 == 0;
}

std::string ExchangeOf(const std::string& code) { return CFuturesInstrumentInfo::GetExchangeCode(code); }

void AddProgress(int key) {
  std::function<void(int)> f;
  {
    // The hook is copied here and called after the lock is released, so it may itself set a hook
    // without a deadlock, and a slow one holds up nobody.
    std::lock_guard guard(g_hookLock);
    f = g_progress;
  }
  if (f) f(key);
}

// Whether the history-data server takes a connection.
bool ConnectsToHistoryServer() {
  if (Data_ServerConnectProblem(SERVER_HISDATA).empty()) return true;
  Log_Default("SysNetSpace::Sys_CheckNetIsError", "网络链接失败");
  return false;
}

// A hook that is set replaces the connection test; without one a real connection is tried.
bool HistoryServerAnswers() {
  std::function<bool()> f;
  {
    std::lock_guard guard(g_hookLock);
    f = g_netCheck;
  }
  return f ? f() : ConnectsToHistoryServer();
}

// Recursive, so that a thread already holding it can call Data_DownloadFileFromFileName, which
// takes it again.
std::recursive_mutex& HisDataFileLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace md_history

using namespace md_history;

// An empty function turns progress reports off.
void Data_SetProgressHook(std::function<void(int)> addProgress) {
  std::lock_guard guard(g_hookLock);
  g_progress = std::move(addProgress);
}

// An empty function brings back the real connection test.
void Data_SetNetCheckHook(std::function<bool()> historyServerAnswers) {
  std::lock_guard guard(g_hookLock);
  g_netCheck = std::move(historyServerAnswers);
}

// Tries to open a connection and returns an empty text on success, otherwise the reason. There are
// two rounds, each going through the addresses of the host until one connects, with up to 2
// seconds for each. An unreachable host with two addresses can thus take about 8 seconds.
std::string Data_ServerConnectProblem(SERVER_TYPE server) {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, server);
  if (host.empty() || port <= 0) return "no address is set";
  const std::string address = host + ":" + std::to_string(port);
  std::string reason;
  // A server that refused earlier in the run is not tried again.
  HttpRefusedServers* refused = Http_RefusedServers();
  if (refused != nullptr && refused->Refused(Http_ServerOf(address), &reason)) return address + ": " + reason;
  for (int attempt = 0; attempt < 2; ++attempt) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // When the lookup fails there is no list to free, so the round can end here; the second round
    // looks the name up again.
    if (const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list); rc != 0) {
      reason = gai_strerror(rc);
      continue;
    }
    bool ok = false;
    for (addrinfo* a = list; a && !ok; a = a->ai_next) {
      // Non-blocking, so connect returns at once and poll sets the time limit. A blocking connect
      // would wait for the system's own, much longer limit.
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        reason = std::strerror(errno);
        continue;
      }
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        ok = true;
      } else if (errno == EINPROGRESS) {
        // The socket turns writable when the attempt has ended, whether well or badly; SO_ERROR
        // then says which.
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        const int ready = ::poll(&p, 1, 2000);
        if (ready == 0)
          reason = "no answer within 2 s";
        else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
          reason = std::strerror(errno);
        else if (error != 0)
          reason = std::strerror(error);
        else
          ok = true;
      } else {
        reason = std::strerror(errno);
      }
      ::close(fd);
    }
    // Each round gets its own list, so it is freed before the next lookup.
    freeaddrinfo(list);
    if (ok) return {};
  }
  // Noted only after both rounds failed, with the last reason seen. Later calls for this server
  // then return at once from the check above.
  if (refused != nullptr) refused->NoteRefused(Http_ServerOf(address), reason);
  return address + ": " + reason;
}

// For text from outside that becomes part of a file name: "ab2405" passes, while an empty text,
// "a/b" and "../a" do not. A zero byte is refused because the system would end the path there.
bool Data_IsSafeNamePart(const std::string& text) {
  return !text.empty() && text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
         text.find("..") == std::string::npos && text.find('\0') == std::string::npos;
}

namespace {

// The index answer's two lists; a position whose date or code could leave
// its folder is skipped in both, since both name local files. False when the
// text does not parse.
bool ParseTradeDateIndex(const std::string& answer, std::vector<std::string>& dates,
                         std::vector<std::string>& codes) {
  // Thousands of days: the general reader took milliseconds a parse.
  if (std::optional<md_detail::IndexLists> fast = md_detail::FastIndexLists(answer)) {
    // The codes set the length. A code without a date gets an empty one, which the check refuses,
    // so both output lists stay equally long.
    for (std::size_t i = 0; i < fast->codes.size(); ++i) {
      const std::string& date = i < fast->dates.size() ? fast->dates[i] : std::string();
      if (!Data_IsSafeNamePart(date) || !Data_IsSafeNamePart(fast->codes[i])) continue;
      dates.push_back(date);
      codes.push_back(std::move(fast->codes[i]));
    }
    return true;
  }
  Json::Value root;
  if (!plat::ParseJsonObject(answer, root)) return false;
  const Json::Value& t = root["dataTime"];
  const Json::Value& c = root["dataCode"];
  // Follows the same rules as the fast reader: anything that is missing or not a text becomes
  // empty and drops its position in both lists.
  const Json::ArrayIndex n = c.isArray() ? c.size() : 0;
  for (Json::ArrayIndex i = 0; i < n; ++i) {
    const std::string date = t.isArray() && i < t.size() && t[i].isString() ? t[i].asString() : std::string();
    const std::string contract = c[i].isString() ? c[i].asString() : std::string();
    if (!Data_IsSafeNamePart(date) || !Data_IsSafeNamePart(contract)) continue;
    dates.push_back(date);
    codes.push_back(contract);
  }
  return true;
}

// The kept copy of an index read once while the file stays the same (its
// inode, size and times; a copy is always replaced whole, by a rename): a
// run asks for it at its start, its first walk and its end, and the parse of
// a long index takes milliseconds.
struct KeptIndexRead {
  // The state of the file as seen just before the read; a later stat is compared with it.
  struct stat stamp {};
  std::vector<std::string> dates, codes;
};
// Guards both g_keptIndex and g_keptAhead.
std::mutex g_keptLock;
std::map<std::string, KeptIndexRead> g_keptIndex;

// Besides identity and size it compares modification and change times to the nanosecond. The
// access time is left out, since mere reading can move it.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads of kept copies begun ahead (KeptIndexReadAhead), by absolute path.
std::map<std::string, std::shared_future<void>> g_keptAhead;

// ParseTradeDateIndex of the kept copy at `path` (absolute), kept while the file stays the same.
bool ReadKeptIndexAt(const std::string& path, std::vector<std::string>& dates, std::vector<std::string>& codes) {
  // Appends the lists on success and leaves them alone on failure. The stat comes before the read,
  // so a file replaced in between cannot be stored under the newer stamp.
  struct stat stamp {};
  if (::stat(path.c_str(), &stamp) != 0) return false;
  {
    // The lock is released before the file is read, so a long parse does not block other codes.
    // Two threads may then parse the same file, which costs time but gives the same lists.
    std::lock_guard guard(g_keptLock);
    const auto it = g_keptIndex.find(path);
    if (it != g_keptIndex.end() && SameFile(it->second.stamp, stamp)) {
      dates.insert(dates.end(), it->second.dates.begin(), it->second.dates.end());
      codes.insert(codes.end(), it->second.codes.begin(), it->second.codes.end());
      return true;
    }
  }
  KeptIndexRead read;
  if (!ParseTradeDateIndex(plat::ReadWholeFile(path).value_or(""), read.dates, read.codes)) return false;
  // Kept only when the file read is the one looked at (not replaced in between).
  struct stat after {};
  read.stamp = stamp;
  // The lists are copied out first, because read is moved into the map below.
  dates.insert(dates.end(), read.dates.begin(), read.dates.end());
  codes.insert(codes.end(), read.codes.begin(), read.codes.end());
  if (::stat(path.c_str(), &after) == 0 && SameFile(after, stamp)) {
    std::lock_guard guard(g_keptLock);
    g_keptIndex[path] = std::move(read);
  }
  return true;
}

// ReadKeptIndexAt of the kept copy `copy` (relative to the installation),
// after a read of it begun ahead.
bool ReadKeptIndex(const std::string& copy, std::vector<std::string>& dates, std::vector<std::string>& codes) {
  const std::string path = Data_AbsolutePath(copy);
  std::shared_future<void> ahead;
  {
    // The shared_future is copied under the lock, so it stays valid when the owner erases its map
    // entry meanwhile.
    std::lock_guard guard(g_keptLock);
    if (const auto it = g_keptAhead.find(path); it != g_keptAhead.end()) ahead = it->second;
  }
  // Waits without g_keptLock: the background read needs that lock to store its result, and holding
  // it here would block both threads for good.
  if (ahead.valid()) ahead.wait();
  // After a successful read ahead this is normally just a lookup in the map; if that read failed,
  // the file is tried again here.
  return ReadKeptIndexAt(path, dates, codes);
}

}  // namespace

// Starts reading the kept copy in the background and registers the read so that ReadKeptIndex can
// wait for it. An unsafe or empty code starts nothing.
KeptIndexReadAhead::KeptIndexReadAhead(const std::string& code) {
  const std::string copy = Data_TradeDateIndexCopy(code);
  if (copy.empty()) return;
  m_path = Data_AbsolutePath(copy);
  // launch::async makes the read start now; the default policy could put it off until someone
  // waits. The path is captured by value and the lists are thrown away, as the gain is the entry
  // in g_keptIndex.
  m_read = std::async(std::launch::async, [path = m_path] {
             std::vector<std::string> dates, codes;
             ReadKeptIndexAt(path, dates, codes);
           }).share();
  std::lock_guard guard(g_keptLock);
  g_keptAhead[m_path] = m_read;
}

// Takes the read out of the map, then waits for its end. The wait is outside the lock, which the
// read itself may still need.
KeptIndexReadAhead::~KeptIndexReadAhead() {
  if (!m_read.valid()) return;
  {
    std::lock_guard guard(g_keptLock);
    g_keptAhead.erase(m_path);
  }
  m_read.wait();
}

// Fills dates and codes, which belong together by position, from the first source that serves: the
// kept copy for a past range, today's entry in memory, the tick server, and the kept copy again
// when the server gives no answer.
void GetInstrumentToPathFile(const std::string& code, std::vector<std::string>& dates,
                             std::vector<std::string>& codes, const std::string& coveredTo) {
  if (code.empty()) return;
  const std::string today = Today();
  if (!coveredTo.empty() && coveredTo < today) {
    // A past range the kept copy already covers needs no server.
    std::vector<std::string> keptDates, keptCodes;
    const std::string copy = Data_TradeDateIndexCopy(code);
    // The newest date is searched for, so the copy need not be sorted. For coveredTo 20240105 a
    // copy reaching 20240110 is enough, while one that ends at 20240103 leads on to the steps
    // below.
    if (!copy.empty() && ReadKeptIndex(copy, keptDates, keptCodes) &&
        !keptDates.empty() && !keptCodes.empty() &&
        *std::max_element(keptDates.begin(), keptDates.end()) >= coveredTo) {
      dates = std::move(keptDates);
      codes = std::move(keptCodes);
      return;
    }
  }
  {
    std::lock_guard guard(g_indexLock);
    auto it = g_tradeDateIndex.find(code);
    if (it != g_tradeDateIndex.end()) {
      // The server is asked at most once a day for a code whose answer parsed; an entry from an
      // earlier day is emptied and asked for again.
      if (it->second.day == today) {
        dates = it->second.dates;
        codes = it->second.codes;
        return;
      }
      it->second = {};
    }
  }
  std::string answer;
  Data_HttpGetFromServer("market/get_trade_date_info?code=" + code, answer, SERVER_TICK);
  const std::string copy = Data_TradeDateIndexCopy(code);
  if (answer.empty() && !copy.empty()) {
    // No answer: the tick server's last good answer kept in the installation,
    // so history already on disk can be read without the servers. It is not
    // taken into the map: the server is asked again at the next request.
    if (ReadKeptIndex(copy, dates, codes))
      Log_Default("GetInstrumentToPathFile", "服务器无应答,使用本地索引 %s", copy.c_str());
  } else if (ParseTradeDateIndex(answer, dates, codes)) {
    std::lock_guard guard(g_indexLock);
    g_tradeDateIndex[code] = {dates, codes, today};
  } else if (!answer.empty()) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_TICK);
    // Reported only when the server did send something; silence is handled by the kept copy above.
    Http_NoteBadAnswer(host + ":" + std::to_string(port) + "/market/get_trade_date_info",
                       "gave an answer that is not JSON");
  }
  // Both lists must be filled, so an answer with no usable entry does not replace a good copy. The
  // raw answer is stored, and reading it back goes through the same checks.
  if (!answer.empty() && !copy.empty() && !dates.empty() && !codes.empty()) {
    File_CreateDirectories(File_GetFullPath("hisdata/index/"));
    if (!plat::WriteFileAtomic(Data_AbsolutePath(copy), answer)) plat::ReportWriteFailure(copy, errno);
  }
  if (dates.empty() || codes.empty())
    Log_Default("GetInstrumentToPathFile", "严重错误,从业务服务器获取索引失败");
}

// The code becomes a file name here. An unsafe one gives an empty path, which callers take to mean
// that there is no copy.
std::string Data_TradeDateIndexCopy(const std::string& code) {
  return Data_IsSafeNamePart(code) ? "hisdata/index/" + code + ".json" : std::string();
}

// Returns the position of the exact date, else of the last entry before it, else -1. With
// 20240102, 20240103 and 20240105, searching 20240104 gives 1 and 20240101 gives -1. The dates
// must ascend for that entry to be the nearest.
int CalVecIndex(const std::vector<std::string>& dates, const std::string& find) {
  if (dates.empty()) return -1;
  for (size_t i = 0; i < dates.size(); ++i)
    if (dates[i] == find) return static_cast<int>(i);
  for (size_t i = dates.size(); i-- > 0;)
    if (dates[i] < find) return static_cast<int>(i);
  Log_Default("CalVecIndex",
              "查找当前的时间在时间序列出错 strFind=%s vecDate.size()=%d vecDate.back().c_str()=%s "
              "vecDate.front().c_str()=%s",
              find.c_str(), static_cast<int>(dates.size()), dates.back().c_str(), dates.front().c_str());
  return -1;
}

// Gives two names through its parameters, such as "ab-s-20240102.dat" and
// "2024/20240102/ab-s-20240102.dat". The returned text is empty unless the date is today; during
// night trading it carries "_tomorrow".
std::string Data_MakeDayFileName(const std::string& code, char letter, const std::string& date, std::string& fileName,
                                 std::string& urlPath) {
  fileName = Data_FormatDayFileName("", letter, code, date);
  urlPath = date.substr(0, 4) + "/" + date + "/" + fileName;
  if (date != Today()) return {};
  return CFuturesInstrumentInfo::IsNightTradingNow(code) ? fileName + "_tomorrow" : fileName;
}

// Counts whole bars, so a cut-off tail is not counted; a file that cannot be sized gives 0.
int Data_GetFileBarCount(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(Data_AbsolutePath(path), ec);
  return ec ? 0 : static_cast<int>(size / sizeof(TickValue));
}

// An empty file counts as whole here, whereas Data_DayFileSizeProblem reports it as "empty".
bool Data_IsWholeBarFile(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(Data_AbsolutePath(path), ec);
  return !ec && size % sizeof(TickValue) == 0;
}

// An empty result means no problem. A file that exists but cannot be sized is told apart from one
// that is not there.
std::string Data_DayFileProblem(const std::string& path) {
  std::error_code ec;
  const std::string file = Data_AbsolutePath(path);
  const auto size = fs::file_size(file, ec);
  if (ec) return fs::exists(file, ec) ? std::string("unreadable") : std::string("missing");
  return Data_DayFileSizeProblem(size);
}

std::string Data_DayFileSizeProblem(std::uint64_t size) {
  if (size == 0) return "empty";
  if (size % sizeof(TickValue) != 0)
    return std::to_string(size) + " bytes, not a whole number of " + std::to_string(sizeof(TickValue)) +
           "-byte bars";
  return {};
}

// Makes sure that a day file is on disk and returns 1 if it can be used, else 0. The lock is held
// through the download, so two threads never fetch the same file at once, and other users of the
// lock wait meanwhile.
int Data_DownloadFileFromFileName(const std::string& path) {
  std::lock_guard guard(HisDataFileLock());
  const std::string file = Data_AbsolutePath(path);
  // The second round is reached only after the first one removed the file as useless.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code ec;
    // A file that is there is looked at once, for its size; one that cannot
    // be sized is fetched from its server when absent, then sized again. One
    // cut off (its size no whole number of records: a fetch that broke off)
    // is fetched again over it; while the server cannot give it, it stays
    // as it is and is read to its last whole record.
    auto size = fs::file_size(file, ec);
    const bool cut = !ec && size % sizeof(TickValue) != 0;
    if (ec || cut) {
      if (cut || !fs::exists(file, ec)) {
        const std::string name = file.substr(file.rfind('/') + 1);
        // The name carries all that is needed: in "ab-s-20240102.dat" the dashes are at 2 and 4,
        // which gives code "ab", letter 's' and the eight characters from 5 up to the dot as date.
        const auto a = name.find('-'), b = a == std::string::npos ? a : name.find('-', a + 1);
        // A name lacking the code, the letter or the date cannot be turned into a request, so
        // nothing is fetched. The npos test comes first because the later ones calculate with b.
        if (b == std::string::npos || a == 0 || b == a + 1 || b + 1 >= name.size()) return 0;
        const std::string code = name.substr(0, a);
        const char letter = name[a + 1];
        const std::string date = name.substr(b + 1, name.find('.', b + 1) - b - 1);
        std::string p, p1, ip, fn;
        int port = 0;
        // This address was stored by ParseReply from an earlier server reply. An empty ip means
        // that there is none, and the download is skipped.
        CFuturesInstrumentInfo::GetCodeDownloadAddr(code, letter, p, p1, ip, port, fn);
        // The download goes to the letter's own folder, so path must name a file there for the new
        // size to be found below.
        const std::string local = Folder(letter) + name;
        File_CreateDirectories(File_GetFullPath(Folder(letter)));
        if (cut) Log_Default("Data_DownloadFileFromFileName", "%s 文件不完整, 重新下载", path.c_str());
        const bool fetched =
            !ip.empty() && date.size() >= 4 &&
            DownloadFileAndHandle(ip, port, p + "/" + date.substr(0, 4) + "/" + date + "/" + name, local, 10);
        // A missing file ends the search here; a cut-off one goes on, since its whole records can
        // still be read.
        if (!fetched && !cut) return 0;
      }
      size = fs::file_size(file, ec);
    }
    // Above 1023 bytes the size alone decides and the content is not looked at.
    if (!ec && size > 1023) return 1;
    Log_Default("Data_DownloadFileFromFileName", "小于1K的数据应该不正常");
    if (PlausibleBarFile(file)) return 1;
    // With the bad file gone, the next round finds it missing and fetches it anew.
    fs::remove(file, ec);
    Log_Default("Data_DownloadFileFromFileName", "%s小于1K,并且数据没下载成功,404错误", path.c_str());
  }
  return 0;
}

void Data_CountTimeStart(const std::string& label) {
  std::lock_guard guard(g_timingLock);
  g_timing = true;
  g_timingLabel = label;
  g_timingLast = std::chrono::steady_clock::now();
}

// Logs the milliseconds since the previous step, or since the start for the first one. Does
// nothing unless Data_CountTimeStart was called and no stop followed.
void Data_CountTime(int step) {
  std::lock_guard guard(g_timingLock);
  if (!g_timing) return;
  const auto now = std::chrono::steady_clock::now();
  const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - g_timingLast).count());
  Sys_DebugTrace("<%s>:  %s_%d use %d tick ", "Data_CountTime", g_timingLabel.c_str(), step, ms);
  Log_Default("Data_CountTime", " %s_%d use %d tick \n", g_timingLabel.c_str(), step, ms);
  // The time was taken before the logging, so the cost of writing these lines counts towards the
  // next step.
  g_timingLast = now;
}

void Data_CountTimeStop() {
  std::lock_guard guard(g_timingLock);
  g_timing = false;
}

// --- by date range ---

namespace {

// The date may be another word: "his" names the file that holds the older bars.
std::string DayFile(char letter, const std::string& code, const std::string& date) {
  return Data_FormatDayFileName(Folder(letter), letter, code, date);
}

// True for letters whose bars come in one request by number, through MergeDataToData; 's', 'f' and
// 't' are read from one file per day.
bool IsBig(char letter) { return letter != 's' && letter != 'f' && letter != 't'; }

std::string HostOf(SERVER_TYPE kind, int& port) {
  std::string host;
  File_GetSeverValue(host, port, kind);
  return host;
}

// A day file from the static file server: up to three downloads, each
// checked to hold bar data; an error page is never kept.
bool FetchDayFile(const std::string& ip, int port, const std::string& url, const std::string& local) {
  File_CreateDirectories(File_GetFullPath(local.substr(0, local.rfind('/'))));
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (HttpDownloadFile(ip, port, url, local, 6, kHistoryDownloadBytes)) {
      // A completed transfer may still have delivered an error page, so the content is checked
      // before the file counts.
      if (PlausibleBarFile(File_GetFullPath(local))) return true;
      Http_NoteBadAnswer(ip + ":" + std::to_string(port) + "/" + url, "sent a file that holds no bars");
    }
    File_DeleteFile(local);
  }
  return false;
}

}  // namespace

// Estimates how many bars a range needs. A day has 240 minutes, which is 2880 steps of 5 seconds:
// 15 minutes give 16 bars a day, and 30 seconds give 2880 / 6 = 480, so 4800 for 10 days. The
// inner max prevents a division by 0.
int Data_CalBarCount(int count, char letter, const std::string& startDate, const std::string& endDate) {
  int perDay = 0;
  switch (letter) {
    case 'd': perDay = 1; break;
    case 'f': perDay = std::max(1, 240 / std::max(count, 1)); break;
    case 'h': perDay = std::max(1, 4 / std::max(count, 1)); break;
    case 's': perDay = std::max(1, 2880 / std::max(count / 5, 1)); break;
    case 't': perDay = 5000; break;
    // An unknown letter gets a fixed number whatever the range.
    default: return 16888;
  }
  const std::int64_t days = (Time_ParseCompactDate(endDate) - Time_ParseCompactDate(startDate)) / 86400;
  return static_cast<int>(perDay * days);
}

// Gets all bars with one request and splits them at the start of today. Both file paths are listed
// even when the request failed, so bars stored earlier still serve; a reader must expect that
// either file may not exist.
bool MergeDataToData(const std::string& code, int count, char letter, const std::string& startDate,
                     const std::string& endDate, std::vector<std::string>& files) {
  // One day is added so that the whole of the end date is included.
  const std::int64_t endTime = Time_ParseCompactDate(endDate) + 86400;
  const std::int64_t todayStart = Time_GetDayStart(Md_Now());
  const std::string today = Today();
  const std::string jsonFile = Folder(letter) + code + "_" + today + ".json";
  const std::string todayFile = DayFile(letter, code, today);
  const std::string hisFile = DayFile(letter, code, "his");
  const int num = Data_CalBarCount(count, letter, startDate, endDate);
  int port = 0;
  const std::string host = HostOf(SERVER_HISDATA, port);
  File_CreateDirectories(File_GetFullPath(Folder(letter)));
  const std::string query = "market/get_history_data?code=" + code + "&dlt=" + std::string(1, letter) +
                            "&endtime=" + std::to_string(endTime) + "&num=" + std::to_string(num);
  if (Data_IsSafeNamePart(code) && HttpDownloadFile(host, port, query, jsonFile, 6, kHistoryDownloadBytes)) {
    std::string text;
    File_ReadInstallFile(text, jsonFile, kHistoryDownloadBytes);
    // The reply file is only a stopover and is deleted whether or not its text parses.
    File_DeleteFile(jsonFile);
    std::vector<TickValue> bars;
    const bool parsed = ParseReply(text, code, letter, false, code, bars);
    if (!parsed) Http_NoteBadAnswer(host + ":" + std::to_string(port) + "/" + query, "gave an answer that is not JSON");
    if (parsed && !bars.empty()) {
      // Finds the first bar of today, which needs the bars in time order. All older bars lie
      // before split.
      size_t split = 0;
      while (split < bars.size() && bars[split].tradeTime < static_cast<double>(todayStart)) ++split;
      // Today's file is replaced as a whole because its bars still change, while the older ones
      // are merged and keep what was stored before.
      if (split < bars.size()) WriteBars(todayFile, std::vector<TickValue>(bars.begin() + split, bars.end()));
      if (split > 0) Data_MergeBarsToFile(hisFile, bars.data(), static_cast<int>(split));
    }
  }
  files.push_back(Data_AbsolutePath(hisFile));
  files.push_back(Data_AbsolutePath(todayFile));
  return true;
}

// Collects the day files for a range and builds the wanted period from them into out. It finds the
// trading days and their contracts, removes files that are still growing, fetches today's bars
// from the history server and missing days from the file server, then merges.
bool Data_GetDataFromServer(int count, char letter, const std::string& code, const std::string& startDate,
                            const std::string& endDate, std::vector<std::string>& out, bool download) {
  if (!Data_IsSafeNamePart(code)) return false;
  std::string origCode = CFuturesInstrumentInfo::CalOriginalCode(code);
  if (origCode.empty()) origCode = code;
  const std::string today = Today();
  std::vector<std::string> validDays;
  std::map<std::string, std::vector<std::string>> dayMap;
  if (!CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, startDate, endDate, validDays, dayMap) ||
      validDays.empty())
    return false;
  std::vector<std::string> dates, codes;
  // The last trading day is passed as coveredTo, so a range in the past can be served from the
  // kept copy of the index.
  GetInstrumentToPathFile(code, dates, codes, validDays.back());
  // The index ends before the range begins, so there is nothing to fetch.
  if (!dates.empty() && dates.back() < validDays.front()) return false;
  if (IsBig(letter)) return MergeDataToData(code, count, letter, startDate, endDate, out);

  std::string todayFile, tomorrowFile, mondayFile, jsonFile;
  // Today's file is still growing, so the stored one is deleted and fetched again.
  if (std::find(validDays.begin(), validDays.end(), today) != validDays.end()) {
    jsonFile = Folder(letter) + origCode + "_" + today + ".json";
    todayFile = DayFile(letter, origCode, today);
    DeleteTodayKdata(count, letter, todayFile);
    if (CFuturesInstrumentInfo::IsNightTradingNow(code)) {
      // During night trading the new bars go under the next day's date, so that file must be fresh
      // as well.
      tomorrowFile = DayFile(letter, origCode, DateOf(Md_Now() + 86400));
      DeleteTodayKdata(count, letter, tomorrowFile);
    }
  }
  const std::int64_t end = Time_ParseCompactDate(endDate);
  std::tm tm{};
  const std::time_t endT = static_cast<std::time_t>(end);
  localtime_r(&endT, &tm);
  // Seconds from a Friday, Saturday or Sunday to the following Monday: 3, 2 or 1 days. An end date
  // of Friday 20240105 adds the file of 20240108.
  const int ahead = tm.tm_wday == 5 ? 259200 : tm.tm_wday == 6 ? 172800 : tm.tm_wday == 0 ? 86400 : 0;
  if (ahead) {
    if (!dayMap.empty()) {
      origCode = dayMap.rbegin()->first;
      CFuturesInstrumentInfo::ForeignKeyToCode(origCode);
    }
    // The added 12 hours aim at noon before rounding down to the day's start, so a clock change of
    // an hour cannot lead to the day before.
    mondayFile = DayFile(letter, origCode, DateOf(Time_GetDayStart(end + ahead + 12 * 3600)));
    DeleteTodayKdata(count, letter, mondayFile);
  }
  // Turns contract-to-days into day-to-contract. The map sorts by day, so files comes out in time
  // order, and a day listed under two contracts keeps the one later in key order.
  std::map<std::string, std::string> dayToCode;
  for (const auto& [contract, days] : dayMap)
    for (const auto& day : days) dayToCode[day] = contract;
  std::vector<std::pair<std::string, std::string>> downloads;
  std::vector<std::string> files;
  for (const auto& [day, contract] : dayToCode) {
    if (!Data_IsSafeNamePart(contract)) continue;
    const std::string name = Data_FormatDayFileName("", letter, contract, day);
    const std::string local = Folder(letter) + name;
    // Only files not on disk are fetched. Today's was deleted above, so it is in this list until
    // the history server delivers it.
    if (!File_IsExist(local)) downloads.push_back({day + "/" + name, local});
    files.push_back(local);
  }
  // These two follow the dated files to keep the time order. They are not put on the download
  // list; one that does not exist is passed over when the bars are built.
  if (!tomorrowFile.empty()) files.push_back(tomorrowFile);
  if (!mondayFile.empty()) files.push_back(mondayFile);

  // Holds only when the trading days assign today to this same contract; otherwise no bars of
  // today are asked for.
  if (!todayFile.empty() && std::find(files.begin(), files.end(), todayFile) != files.end()) {
    int port = 0;
    const std::string host = HostOf(SERVER_HISDATA, port);
    const std::string query = "market/get_history_data?code=" + origCode + "&dlt=" + std::string(1, letter) +
                              "&exchangeCode=" + ExchangeOf(code);
    File_CreateDirectories(File_GetFullPath(Folder(letter)));
    if (HttpDownloadFile(host, port, query, jsonFile, 6, kHistoryDownloadBytes)) {
      std::string text;
      File_ReadInstallFile(text, jsonFile, kHistoryDownloadBytes);
      std::vector<TickValue> bars;
      // Here "ret" is checked, unlike in MergeDataToData, and a refused reply ends the whole
      // request. A failed transfer does not: today's file then stays on the download list.
      if (!ParseReply(text, origCode, letter, true, origCode, bars)) {
        Http_NoteBadAnswer(host + ":" + std::to_string(port) + "/" + query, "gave no history answer");
        return false;
      }
      if (!bars.empty()) {
        // At night the bars belong to tomorrow's file, and today's finished part still has to come
        // from the file server, so it stays on the list.
        WriteBars(tomorrowFile.empty() ? todayFile : tomorrowFile, bars);
        if (tomorrowFile.empty())
          std::erase_if(downloads, [&](const auto& p) { return p.second == todayFile; });
      }
    }
  }
  if (download && !downloads.empty()) {
    std::string path, path1, ip, filename;
    int port = 0;
    CFuturesInstrumentInfo::GetCodeDownloadAddr(code, letter, path, path1, ip, port, filename);
    for (const auto& [urlPart, local] : downloads) {
      // The first four characters of the date form the year folder: "20240102/ab-s-20240102.dat"
      // goes behind path and "2024/".
      const std::string url = path + "/" + urlPart.substr(0, 4) + "/" + urlPart;
      // One missing day ends the request before anything is added to out. Days already fetched
      // stay on disk and are not fetched again next time.
      if (ip.empty() || !FetchDayFile(ip, port, url, local)) {
        Log_Default("Data_GetDataFromServer", "%s 下载错误", url.c_str());
        return false;
      }
    }
  }
  // files runs from old to new and is walked backwards, so out gets the newest day first. The
  // returned 0 is not passed on, since the file for tomorrow or Monday may not exist yet.
  Data_BuildCycleFiles(count, letter, files, out);
  return true;
}
