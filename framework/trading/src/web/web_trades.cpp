// The strategies' record files and the user's fills on the user-data server
// (see trading/trade_record.h).
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "platform/fileio.h"
#include "trading/fill_upload.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kWebRefreshGapMs = 3000;
constexpr std::int64_t kHistoryRetryMs = 30000;
// RecordLine writes this many fields, the fourth one empty, and ReadRecord skips a line that has
// fewer.
constexpr int kRecordFields = 13;

// A text field of a record line: "," would shift the fields after it.
std::string FieldText(const std::string& text) { return Str_ReplaceAll(text, ",", "，"); }

// A value in the path of a user-data request ("%20" for a blank: the path
// is not a form).
std::string Encoded(const std::string& value) {
  return Str_ReplaceAll(Str_UrlEncodeComponent(value), "+", "%20");
}

// The "data" array of a history answer; false when it does not parse.
bool ParseHistory(const std::string& answer, Json::Value& data) {
  Json::Value root;
  if (!Json_ParseString(answer, root) || !root.isObject() || !root["data"].isArray()) return false;
  data = root["data"];
  return true;
}

// The item must be a JSON object, which the callers check first. Whole numbers come out without
// decimals, other numbers go through the two-digit conversion, and a missing key gives an empty
// text.
std::string Text(const Json::Value& item, const char* key) {
  const Json::Value& v = item[key];
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return v.isIntegral() ? std::to_string(v.asInt64()) : Str_DoubleToString(2, v.asDouble());
  return {};
}

// Cells of digits, "." and "-" only (and empty ones) sort as numbers.
bool IsNumberCell(const std::string& cell) {
  return cell.find_first_not_of("0123456789.-") == std::string::npos;
}

// A cell such as "-" passes IsNumberCell, but std::stod throws on it; it then counts as 0, as an
// empty cell does.
double CellNumber(const std::string& cell) {
  try {
    return cell.empty() ? 0.0 : std::stod(cell);
  } catch (const std::exception&) {
    return 0.0;
  }
}

}  // namespace

namespace {
// A steady clock keeps the refresh and retry waits right when the system time is changed.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TradeRecordClass::TradeRecordClass() : m_clock(SteadyMs) {}

void TradeRecordClass::SetSteadyClock(std::function<std::int64_t()> clock) {
  // m_clock is read under m_webLock too, so it can't change in the middle of a call. An empty
  // function brings back the steady clock.
  std::lock_guard lock(m_webLock);
  m_clock = clock ? std::move(clock) : std::function<std::int64_t()>(SteadyMs);
}

// ---- Record files ----------------------------------------------------------------------

void TradeRecordClass::InitRecord() {
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  std::lock_guard lock(m_lock);
  // Cleared before the checks, so each early return leaves no folder. RecordFile then gives an
  // empty path and no record is written for a previous user.
  m_recordFolder.clear();
  if (!File_IsPlainName(user)) {
    Log_Default("TradeRecordClass::InitRecord", "用户名不能作为目录名,不记录策略成交: %s", user.c_str());
    return;
  }
  const std::string folder = File_GetFullPath("system/user/" + user + "/policyTrade/");
  std::error_code ec;
  // create_directories also returns false for a folder that already exists, hence the test for the
  // folder first.
  if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    Log_Default("TradeRecordClass::InitRecord", "建立记录目录policyTrade失败");
    return;
  }
  m_recordFolder = folder;
}

std::string TradeRecordClass::RecordFile(const std::string& policyName) const {
  if (m_recordFolder.empty() || !File_IsPlainName(policyName)) return {};
  return m_recordFolder + policyName + ".txt";
}

// RewriteRecordLine finds a fill by comparing whole lines built here. A change of format means
// that lines already on disk no longer match, and ReadRecord takes the fields by their position.
std::string TradeRecordClass::RecordLine(const TradeFillRecord& r) {
  return Str_Format("%s,%s,%d,%s,%s,%s,%.2f,%d,%s,%s,%s,%s,%s\n", FieldText(r.strCode).c_str(),
                    FieldText(r.strCodeCh).c_str(), r.nDirection, "", FieldText(r.strDirect).c_str(),
                    FieldText(r.price).c_str(), r.dTradePrice, r.nTradedVol, FieldText(r.realTradedVol).c_str(),
                    FieldText(r.strTime).c_str(), FieldText(r.dCommision).c_str(), FieldText(r.strTradeNo).c_str(),
                    FieldText(r.strReportNo).c_str());
}

void TradeRecordClass::AppendRecordFile(const std::string& policyName, const TradeFillRecord& record) {
  if (tradeEnv != ENV_REAL) return;
  const std::string file = RecordFile(policyName);
  if (file.empty()) {
    Log_Default("TradeRecordClass::AddRecord", "策略名不能作为文件名或记录目录不可用,成交未写入文件: %s",
                policyName.c_str());
    return;
  }
  // The same lock covers the read and replacement in RewriteRecordLine; a line appended between
  // those two steps would be lost.
  std::lock_guard fileLock(m_recordFileLock);
  // Binary mode keeps the line end a single "\n" on Windows as well, which the exact comparison in
  // RewriteRecordLine needs.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!(out << RecordLine(record)))
    Log_Default("TradeRecordClass::AddRecord", "写入成交记录文件失败 %s", file.c_str());
}

// Replaces the line of a fill whose data changed after it was written. `was` must hold the values
// as they were filed, because the line is rebuilt from them and compared byte for byte. Without a
// match the file is not written.
void TradeRecordClass::RewriteRecordLine(const std::string& policyName, const TradeFillRecord& was,
                                         const TradeFillRecord& now) {
  if (tradeEnv != ENV_REAL) return;
  const std::string file = RecordFile(policyName);
  if (file.empty()) return;
  std::lock_guard fileLock(m_recordFileLock);
  const std::optional<std::string> text = plat::ReadWholeFile(file);
  if (!text) return;
  const std::string old = RecordLine(was), line = RecordLine(now);
  std::string rewritten;
  rewritten.reserve(text->size() + 16);
  bool found = false;
  for (std::size_t at = 0; at < text->size();) {
    // `end` is one past the line's "\n". In a text of 20 bytes with a "\n" at 9 the first piece is
    // 0 to 10. A last line without "\n" gives npos, which min turns into 19, so the piece ends at
    // 20 and the loop stops.
    const std::size_t end = std::min(text->find('\n', at), text->size() - 1) + 1;
    const std::string_view current(text->data() + at, end - at);
    const bool same = current == old;
    rewritten += same ? std::string_view(line) : current;
    found = found || same;
    at = end;
  }
  // The file is replaced whole or not at all: a crash leaves the old one.
  if (found && !plat::WriteFileAtomic(file, rewritten, 0644))
    Log_Default("TradeRecordClass::SetFillCommission", "成交记录文件手续费更新失败 %s", file.c_str());
}

void TradeRecordClass::ReadRecord(const std::string& policyName) {
  std::string file;
  {
    std::lock_guard lock(m_lock);
    // The path is built under m_lock, but the file is read without it, so a long file does not
    // hold up other users of the lists.
    file = RecordFile(policyName);
  }
  if (file.empty()) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Files with "\r\n" line ends are read too; the "\r" would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::deque<TradeFillRecord> list;
  // Fills are appended to the file, so walking the lines backwards puts the latest written one at
  // the front of the list.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::vector<std::string> f;
    Str_SplitToVector(*it, ",", f);
    if (static_cast<int>(f.size()) < kRecordFields) {
      Log_Default("TradeRecordClass::ReadRecord", "成交记录行字段不足,跳过: %s", Str_Utf8Prefix(*it, 200).c_str());
      continue;
    }
    TradeFillRecord r;
    r.strCode = f[0];
    r.strCodeCh = f[1];
    r.nDirection = Str_LeadingDigitsToInt(f[2]);
    r.strDirect = f[4];
    r.price = f[5];
    r.dTradePrice = Str_ToDouble(f[6]);
    r.nTradedVol = Str_LeadingDigitsToInt(f[7]);
    r.realTradedVol = f[8];
    r.strTime = f[9];
    r.dTradeTime = static_cast<double>(Time_ParseDateTime(r.strTime));
    r.dCommision = f[10];
    r.strTradeNo = f[11];
    r.strReportNo = f[12];
    list.push_back(std::move(r));
  }
  std::lock_guard lock(m_lock);
  // The list of this policy is replaced, not extended, so reading twice gives no duplicates. A
  // file that can't be opened returned earlier and left the list as it was.
  m_policyFills[policyName] = std::move(list);
}

// ---- The user-data server ----------------------------------------------------------------

std::string TradeRecordClass::ClientAddress() {
  std::lock_guard lock(m_webLock);
  // Fetched once and then reused. After a failed request the flag stays false, and the next probe
  // asks again.
  if (!m_clientIpFetched) {
    std::string answer;
    if (Http_GetWithRetry(Trade_ClientIpServerAddress() + "/clientip", answer, 6)) {
      m_clientIp = answer;
      m_clientIpFetched = true;
    }
  }
  return m_clientIp;
}

// Asks for a single entry as a cheap test for news: callers compare the raw answer with the one
// they kept. ClientAddress takes m_webLock, so the callers here take that lock after the probe and
// not before.
std::string TradeRecordClass::Probe(const std::string& user, const char* form) {
  std::string answer;
  CHttpClient().GetLocal(Trade_UserDataServerAddress() + "/get_user_datak/user=" + Encoded(user) +
                             "&max_count=1&ip=" + Encoded(ClientAddress()) + "&s=" + form,
                         answer, 6);
  return answer;
}

void TradeRecordClass::GetTradeDataFromWebNew(bool reset, const std::string& user) {
  const char* fn = "TradeRecordClass::GetTradeDataFromWebNew";
  if (reset) {
    Log_Default(fn, "重新复位!");
    // The stored trade data and the copy both become empty, so the next call sees no difference
    // and sends no request until a new trade is noted.
    Trade_SetLastTradeData("");
    std::lock_guard lock(m_webLock);
    m_lastTradeCopy.clear();
    m_historyUnreached = false;
    return;
  }
  // No suite user (before the login, after the log-out while the workers
  // stop): nobody's fills to ask for, and the settings naming the server may
  // already be gone.
  if (user.empty()) return;
  const std::string last = Trade_GetLastTradeData();
  {
    std::lock_guard lock(m_webLock);
    // A server that did not answer is asked again after a while.
    const bool retry = m_historyUnreached && m_clock() >= m_historyRetryMs;
    // Runs past this point when the last trade data changed since the previous call, or when the
    // retry time after a failed load has come.
    if (last == m_lastTradeCopy && !retry) return;
    // Noted before the requests start, so another call with the same trade data returns above
    // instead of loading the history again.
    m_lastTradeCopy = last;
  }
  // The server may not have the new fill yet. It is probed up to three times, 100 ms apart, until
  // its answer differs from the kept one; the history is loaded afterwards in either case.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string answer = Probe(user, "lh");
    std::lock_guard lock(m_webLock);
    if (answer != m_fillProbeAnswer) {
      m_fillProbeAnswer = answer;
      break;
    }
    if (attempt < 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Log_Default(fn, "重新获取成交记录");
  std::string answer;
  CHttpClient().GetLocal(Trade_UserDataServerAddress() + "/get_user_datak/user=" + Encoded(user) +
                             "&max_count=150&t=" + std::to_string(std::time(nullptr)),
                         answer, 6);
  Json::Value data;
  if (!ParseHistory(answer, data)) {
    Log_Default(fn, "获取成交记录错误");
    std::lock_guard lock(m_webLock);
    m_historyUnreached = true;
    // A failure at clock 50000 allows the next try from 80000, even though the trade data has not
    // changed. The fills loaded earlier are not touched.
    m_historyRetryMs = m_clock() + kHistoryRetryMs;
    return;
  }
  {
    std::lock_guard lock(m_webLock);
    m_historyUnreached = false;
  }
  std::vector<TradeFillRecord> fills;
  for (const Json::Value& item : data) {
    if (!item.isObject()) continue;
    TradeFillRecord r;
    r.strCode = Text(item, "strCode");
    r.strCodeCh = Text(item, "strCodeCh");
    r.strDirect = Text(item, "strDirect");
    r.price = Text(item, "price");
    r.realTradedVol = Text(item, "realTradedVol");
    r.strTime = Text(item, "strTime");
    r.dCommision = Text(item, "dCommision");
    r.strOp = Text(item, "strOp");
    r.strTradeNo = Text(item, "strTradeId");
    fills.push_back(std::move(r));
  }
  // The list is handed over in one piece after it is complete, so a failed load never passes on a
  // part of it.
  SetServerFills(std::move(fills));
  Log_Default(fn, "重新获取成交记录完毕");
}

bool TradeRecordClass::HistoryServerUnreached() const {
  std::lock_guard lock(m_webLock);
  return m_historyUnreached;
}

// Loads the table of fills for a start time. A forced call sends nothing and just sets a flag. A
// call with a new time loads at once, while one with the same time needs the flag and a changed
// probe answer.
void TradeRecordClass::GetTradeDataFromWeb(bool force, const std::string& user, const std::string& time) {
  if (force) {
    m_webForce = true;
    return;
  }
  bool sameTime = false;
  {
    std::lock_guard lock(m_webLock);
    sameTime = time == m_lastWebTime;
  }
  if (sameTime) {
    // The flag is read and cleared in one step, so one forced call leads to one probe at most.
    if (!m_webForce.exchange(false)) return;
    const std::string answer = Probe(user, "ks");
    std::lock_guard lock(m_webLock);
    if (answer == m_tableProbeAnswer) return;
    m_tableProbeAnswer = answer;
  }
  {
    std::lock_guard lock(m_webLock);
    m_lastWebTime = time;
  }
  {
    std::lock_guard lock(m_tableLock);
    // Emptied before the request, so rows of another user or time are not shown while the new ones
    // load or when the load fails.
    m_webTable.clear();
  }
  std::string answer;
  CHttpClient().GetLocal(Trade_UserDataServerAddress() + "/get_user_datak/user=" + Encoded(user) +
                             "&time=" + Encoded(time) + "&max_count=1000",
                         answer, 6);
  Json::Value data;
  if (!ParseHistory(answer, data)) {
    Log_Default("TradeRecordClass::GetTradeDataFromWeb", "获取成交记录错误");
    return;
  }
  std::lock_guard lock(m_tableLock);
  for (const Json::Value& item : data) {
    if (!item.isObject()) continue;
    // The cells must stay in the order of the header in GetWebTradeTable, which also relies on 1
    // for the code, 6 for the commission and 7 for the time. The first cell stays empty until the
    // rows are numbered there.
    m_webTable.push_back({"", Text(item, "strCode"), Text(item, "strCodeCh"), Text(item, "strDirect"),
                          Text(item, "price"), Text(item, "realTradedVol"), Text(item, "dCommision"),
                          Text(item, "strTime"), Text(item, "strOp")});
  }
}

std::string TradeRecordClass::GetWebTradeTable(TradeTable& out, const std::string& user, const std::string& time,
                                               const std::string& filter, int sortColumn, bool ascending,
                                               const std::string& endDay) {
  if (!user.empty()) {
    std::int64_t now = 0;
    bool refresh = true, userChanged = false;
    {
      std::lock_guard lock(m_webLock);
      now = m_clock();
      userChanged = user != m_webUser;
      // Within the gap the stored rows are used: after a refresh at 10000 a call at 12999 sends
      // nothing and one at 13000 refreshes. A change of user does not wait.
      refresh = userChanged || !m_webRefreshed || now - m_webRefreshMs >= kWebRefreshGapMs;
    }
    if (refresh) {
      // With an unchanged time the next call would return at once; this one sets the flag that
      // makes it probe for the new user.
      if (userChanged) GetTradeDataFromWeb(true, user, time);
      GetTradeDataFromWeb(false, user, time);
      std::lock_guard lock(m_webLock);
      m_webUser = user;
      m_webRefreshMs = now;
      m_webRefreshed = true;
    }
  }
  TradeTable rows;
  {
    std::lock_guard lock(m_tableLock);
    for (const auto& row : m_webTable) {
      const std::string& code = row[1];
      // The first ten characters of "2024-05-31 14:00:00" are its day, and days written this way
      // sort as text. The end day itself is included.
      if (!endDay.empty() && row[7].substr(0, 10) > endDay) continue;
      // The filter is searched for the row's code, not the other way round, so one filter text can
      // name several contracts. A row also stays when its code's prefix occurs in the filter.
      if (filter.empty() || (!code.empty() && filter.find(code) != std::string::npos) ||
          filter.find(InstrumentClass::GetCodePrefix(code)) != std::string::npos)
        rows.push_back(row);
    }
  }
  if (sortColumn >= 0 && sortColumn < 9) {
    const auto col = static_cast<std::size_t>(sortColumn);
    // Rows with equal cells keep their stored order. Number cells are compared by value, since as
    // text "10" would come before "9".
    std::stable_sort(rows.begin(), rows.end(), [col, ascending](const auto& a, const auto& b) {
      const std::string &x = a[col], &y = b[col];
      if (IsNumberCell(x) && IsNumberCell(y)) {
        const double dx = CellNumber(x), dy = CellNumber(y);
        return ascending ? dx < dy : dx > dy;
      }
      return ascending ? x < y : x > y;
    });
  }
  double commission = 0;
  int n = 0;
  for (auto& row : rows) {
    // Numbered after filtering and sorting, so the numbers run from 1 in the order shown.
    row[0] = std::to_string(++n);
    commission += CellNumber(row[6]);
  }
  out.clear();
  out.push_back({"序号", "合约", "品种", "方向", "价格", "手数", "手续费", "交易时间", "备注"});
  if (sortColumn >= 0 && sortColumn < 9) out[0][static_cast<std::size_t>(sortColumn)] += ascending ? " ↑" : " ↓";
  // `rows` is a local copy, so moving its cells out leaves m_webTable whole.
  out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  return Str_Format("共有%d条记录,手续费共%.2f元", n, commission);
}

void TradeRecordClass::GetCodeNameTable(TradeTable& out) const {
  std::vector<std::string> codes;
  {
    std::lock_guard lock(m_tableLock);
    for (const auto& row : m_webTable) codes.push_back(row[1]);
  }
  // std::unique removes equal neighbours only, so the codes must be sorted first.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  out.clear();
  out.push_back({"序号", "合约", "名称"});
  int n = 0;
  for (const std::string& code : codes) out.push_back({std::to_string(++n), code, code});
}

void Trade_GetCodeNameTable(TradeTable& out) { Trade_GetTradeRecord().GetCodeNameTable(out); }

std::string Trade_GetWebTradeTable(int sortColumn, bool ascending, const std::string& filter,
                                   const std::string& range, TradeTable& out) {
  // "2024-05-01|2024-05-31" splits into start and end day. Without a "|" the whole text is the
  // start and the end stays empty, which sets no upper limit.
  const auto bar = range.find('|');
  const std::string start = range.substr(0, bar);
  const std::string end = bar == std::string::npos ? std::string() : range.substr(bar + 1);
  return Trade_GetTradeRecord().GetWebTradeTable(out, CFuturesInstrumentInfo::GetUserId(), start, filter, sortColumn,
                                                 ascending, end);
}
