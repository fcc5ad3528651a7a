// Data-server requests: downloads, GETs and the latest quotes.
#include "marketdata/dataserver.h"

#include <json/json.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "marketdata/contracts.h"
#include "platform/json.h"
#include "marketdata/tickregistry.h"

namespace {

// Guards g_latestHost and g_latestPort as a pair, so a reader never gets the host of one call with
// the port of another.
std::mutex g_latestLock;
std::string g_latestHost;
int g_latestPort = 9010;

bool ParseJson(const std::string& text, Json::Value& out) {
  return plat::ParseJsonObject(text, out);
}

// A member of a "data_list" element as text; empty when missing or not a text.
std::string TextMember(const Json::Value& item, const char* name) {
  if (!item.isObject()) return {};
  const Json::Value& v = item[name];
  return v.isString() ? v.asString() : std::string();
}

// Returns a reference into root, or to one shared empty array when "data_list" is missing or is no
// array. Callers can therefore loop without a check, but root must outlive the loop.
const Json::Value& DataList(const Json::Value& root) {
  static const Json::Value empty(Json::arrayValue);
  const Json::Value& list = root["data_list"];
  return list.isArray() ? list : empty;
}

// Port is set to 0 before the lookup, so a lookup that fills in nothing yields an empty host and
// port 0.
std::string Address(SERVER_TYPE kind, int& port) {
  std::string host;
  port = 0;
  File_GetSeverValue(host, port, kind);
  return host;
}

}  // namespace

// Fetches remotePath with ".qrx" added, unpacks it to localPath and returns true only when both
// steps worked. For "a/b.dat" the server is asked for "a/b.dat.qrx", and the archive lies next to
// the local file while it is unpacked.
bool DownloadFileAndHandle(const std::string& host, int port, const std::string& remotePath,
                           const std::string& localPath, int timeoutSeconds) {
  const std::string archive = localPath + ".qrx";
  if (!HttpDownloadFile(host, port, remotePath + ".qrx", archive, timeoutSeconds, kHistoryDownloadBytes)) {
    Log_Default("DownloadFileAndHandle", "%s:%d/%s 下载错误\r\r", host.c_str(), port, remotePath.c_str());
    return false;
  }
  const bool unpacked = File_GunzipFile(File_GetFullPath(localPath), File_GetFullPath(archive)) == 0;
  // The archive goes before the result is looked at, so neither a good nor a failed unpacking
  // leaves it on disk.
  File_DeleteFile(archive);
  if (!unpacked) {
    Log_Default("DownloadFileAndHandle", "%s 解压错误", localPath.c_str());
    // The transfer itself succeeded, so the bad content is reported here separately, with the full
    // address it came from.
    Http_NoteBadAnswer(host + ":" + std::to_string(port) + "/" + remotePath + ".qrx",
                       "sent a file that does not unpack");
  }
  return unpacked;
}

// Makes up to four attempts, one plus three logged retries, with no pause between them here. The
// address is looked up once, so all attempts go to the same server.
bool Data_GetDataToFileFromServer(const std::string& remotePath, const std::string& localPath) {
  int port = 0;
  const std::string host = Address(SERVER_BUSINESS, port);
  if (HttpDownloadFile(host, port, remotePath, localPath, 6, kHistoryDownloadBytes)) return true;
  for (int i = 0; i < 3; ++i) {
    Log_Default("Data_GetDataToFileFromServer", "重试 i=%d", i);
    if (HttpDownloadFile(host, port, remotePath, localPath, 6, kHistoryDownloadBytes)) return true;
  }
  return false;
}

void Data_HttpGetFromServer(const std::string& path, std::string& answer, SERVER_TYPE server,
                            std::uint64_t maxBytes) {
  int port = 0;
  const std::string host = Address(server, port);
  answer.clear();
  // A failed request may have filled part of the answer. Clearing it makes an empty string the
  // sign of failure, which GetInstrumentToPathFile relies on because nothing is returned.
  if (!Http_GetHostPath(host, port, path, answer, maxBytes)) answer.clear();
}

// An empty host switches Data_LatestTickServerAddress back to the history-data server.
void Data_SetLatestTickServer(const std::string& host, int port) {
  std::lock_guard guard(g_latestLock);
  g_latestHost = host;
  g_latestPort = port;
}

std::string Data_LatestTickServerAddress() {
  std::string host;
  int port = 0;
  {
    // The lock covers just the two copies; the address lookup below runs without it.
    std::lock_guard guard(g_latestLock);
    host = g_latestHost;
    port = g_latestPort;
  }
  if (host.empty()) {
    // Unless set apart, the latest-tick service is the history-data server's
    // (one listener serves both), on that server's port.
    int hisPort = 0;
    host = Address(SERVER_HISDATA, hisPort);
    // The stored port stays in use when the history server has no positive port.
    if (hisPort > 0) port = hisPort;
  }
  return host + ":" + std::to_string(port);
}

// True means that a non-empty reply came, not that it held quotes: a reply that does not parse
// leaves result as it was. New quotes are merged into result and replace entries with the same
// code.
bool GetLastTick(const std::string& codeList, std::map<std::string, QuoteRecord>& result) {
  std::string list;
  // Makes the list fit into a query: "a&b c" becomes "a_b%20c". A bare '&' would end the codelist
  // parameter, and a bare space is not allowed in a URL.
  for (char c : codeList) {
    if (c == '&') list += '_';
    else if (c == ' ') list += "%20";
    else list += c;
  }
  std::string query = "market/get_lastest_tick_data1?codelist=" + list;
  // A comma means at least two codes, so a single code is asked for without this parameter.
  if (codeList.find(',') != std::string::npos) query += "&is_zip=1";
  std::string reply;
  if (!Http_GetWithRetry(Data_LatestTickServerAddress() + "/" + query, reply, 3, kTickAnswerBytes) ||
      reply.empty()) {
    Log_Default("GetLastTick", "获取合约最后一笔数据失败");
    return false;
  }
  Json::Value root;
  if (!ParseJson(reply, root)) return true;
  QuoteRecord record = quotefeed::EmptyQuote();
  for (const Json::Value& item : DataList(root)) {
    QuoteRecord_FromText(TextMember(item, "tick_data"), record);
    // The key is the code found in the quote text, not the one asked for. A lookup by the
    // requested code succeeds only when both are spelled the same.
    result[std::string(quotefeed::InstrumentCode(record))] = record;
  }
  return true;
}

// The result of GetLastTick is not needed: after a failure the map is empty and the caller gets
// EmptyQuote, the same as for a code the server does not know.
QuoteRecord Data_GetCodeLastTick(const std::string& code) {
  std::map<std::string, QuoteRecord> map;
  GetLastTick(code, map);
  const auto it = map.find(code);
  return it == map.end() ? quotefeed::EmptyQuote() : it->second;
}

// Asks in groups and merges them into result. A group that fails adds nothing and does not stop
// the others, so true says only that codes was not empty; callers must look in result for each
// code.
bool Data_GetCodesLastTick(const std::vector<std::string>& codes, std::map<std::string, QuoteRecord>& result) {
  if (codes.empty()) return false;
  size_t at = 0;
  bool first = true;
  while (at < codes.size()) {
    // The first group takes 100 codes and later ones 99. With 250 codes the groups start at 0, 100
    // and 199; at then becomes 298, which ends the loop.
    const size_t size = first ? 100 : 99;
    first = false;
    std::string list;
    for (size_t i = at; i < codes.size() && i < at + size; ++i) list += (i == at ? "" : ",") + codes[i];
    at += size;
    std::map<std::string, QuoteRecord> group;
    GetLastTick(list, group);
    for (const auto& [code, record] : group) result[code] = record;
  }
  return true;
}

// Appends two records for an element, "first_data" before "secode_data". Existing vectors in
// result grow, so a caller wanting only this answer passes an empty map.
bool Data_GetLastestTickData(const std::string& codeList, std::map<std::string, std::vector<QuoteRecord>>& result) {
  int port = 0;
  const std::string host = Address(SERVER_TICK, port);
  std::string reply;
  if (!Http_GetUrl(host + ":" + std::to_string(port) + "/market/get_lastest_tick_data?codelist=" + codeList, reply,
                   kTickAnswerBytes) ||
      reply.empty())
    return false;
  Json::Value root;
  if (!ParseJson(reply, root)) return true;
  QuoteRecord record = quotefeed::EmptyQuote();
  for (const Json::Value& item : DataList(root)) {
    QuoteRecord_FromText(TextMember(item, "first_data"), record);
    result[std::string(quotefeed::InstrumentCode(record))].push_back(record);
    QuoteRecord_FromText(TextMember(item, "secode_data"), record);
    result[std::string(quotefeed::InstrumentCode(record))].push_back(record);
  }
  return true;
}

// Joins two requests: the latest quote, and the list of ticks asked for by original code and
// exchange. The values copied from the latest quote are the same in each new record.
bool Data_GetTodayTickData(const std::string& code, std::vector<QuoteRecord>& result) {
  const QuoteRecord latest = Data_GetCodeLastTick(code);
  const std::string real = CFuturesInstrumentInfo::ToOriginalCode(code);
  const std::string exchange = CFuturesInstrumentInfo::GetExchangeCode(code);
  int port = 0;
  const std::string host = Address(SERVER_TICK, port);
  std::string reply;
  if (!Http_GetUrl(host + ":" + std::to_string(port) + "/market/get_today_tick_data?code=" + real + "&num=30&exchangeCode=" + exchange,
                   reply, kTickAnswerBytes) ||
      reply.empty())
    return false;
  Json::Value root;
  if (!ParseJson(reply, root)) return true;
  TickValue tick;
  for (const Json::Value& item : DataList(root)) {
    TickValue_FromText(TextMember(item, "data"), tick);
    QuoteRecord q = Data_TickToQuote(tick);
    // The high and low that came from the tick are replaced too, so they show the latest quote's
    // values and not those of the single tick.
    q.high = latest.high;
    q.low = latest.low;
    q.preClose = latest.preClose;
    q.dayOpen = latest.dayOpen;
    q.preSettlement = latest.preSettlement;
    q.aux1 = latest.aux1;
    q.lowerLimit = latest.lowerLimit;
    q.upperLimit = latest.upperLimit;
    q.preInterest = latest.preInterest;
    q.aux2 = latest.aux2;
    result.push_back(q);
  }
  // Only the last record gets the latest quote's first bid and ask level. The check is needed
  // because back() on an empty vector is undefined.
  if (!result.empty()) {
    QuoteRecord& last = result.back();
    last.bidPrice[0] = latest.bidPrice[0];
    last.bidVolume[0] = latest.bidVolume[0];
    last.askPrice[0] = latest.askPrice[0];
    last.askVolume[0] = latest.askVolume[0];
  }
  return true;
}

void QuoteRecord_FromText(const std::string& text, QuoteRecord& record) { quotefeed::ReadQuoteText(text, record); }

void TickValue_FromText(const std::string& text, TickValue& tick) {
  // The order of this array is the order of the fields in the text; note that close comes before
  // high and low. "100|5|6" sets tradeTime 100, open 5 and close 6, and the other eight fields to
  // 0.
  double* fields[] = {&tick.tradeTime, &tick.open,     &tick.close,     &tick.high,      &tick.low,       &tick.volume,
                      &tick.interest,  &tick.buyPrice, &tick.buyVolume, &tick.sellPrice, &tick.sellVolume};
  size_t start = 0;
  for (double* field : fields) {
    // After the last field start is size + 1. A start equal to size is still a field, the empty
    // one behind a closing '|', and substr accepts it.
    if (start > text.size()) {
      *field = 0;  // a short text: the missing fields read as 0
      continue;
    }
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    double value = 0;
    // A field that cannot be read counts as 0 and does not shift the fields after it.
    if (!quotefeed::ParseDecimalField(std::string_view(text).substr(start, end - start), value)) value = 0;
    *field = value;
    start = end + 1;
  }
}

