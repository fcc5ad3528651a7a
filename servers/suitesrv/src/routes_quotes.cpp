// The quote services: latest ticks of the latest-tick server
// ("market/get_lastest_tick_data1"), quote pairs and today's ticks of the tick
// server, the server list and the IP-information service of the business web
// server, and the history download address of the history-data server. Ticks
// come from mdgen's tick files <data>/md/ticks/<code>.csv; while the quote
// replay runs, the latest ticks and quote pairs are the last it sent.
#include <json/json.h>
#include <sys/stat.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "marketdata/quote_record.h"
#include "marketdata/tick_csv.h"
#include "server.h"
#include "platform/json.h"

namespace fs = std::filesystem;

namespace suitesrv {
namespace {

// The last `count` ticks of a code's tick file, oldest first (none for an
// unknown code or a broken file). Only the header and those lines are
// parsed, so a reply never waits for the whole file to be read into quotes.
std::vector<QuoteRecord> LastTicks(const Server& server, const std::string& code, size_t count) {
  std::string text;
  if (count == 0 || !IsSafeName(code) || !server.ReadData("md/ticks/" + code + ".csv", text)) return {};
  const size_t headerEnd = text.find('\n');
  if (headerEnd == std::string::npos) return {};
  // Walk back over whole lines until `count` of them hold a tick.
  size_t from = text.size(), lines = 0;
  while (from > headerEnd + 1 && lines < count) {
    size_t start = text.rfind('\n', from - 2);
    start = start == std::string::npos || start < headerEnd ? headerEnd + 1 : start + 1;
    const std::string_view line(text.data() + start, from - start);
    if (line.find_first_not_of(" \t\r\n") != std::string_view::npos && line.front() != '#') ++lines;
    from = start;
  }
  try {
    return quotepub::ParseTickCsv(text.substr(0, headerEnd + 1) + text.substr(from));
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

void Reply(Server& server, httplib::Response& res, const Json::Value& list) {
  Json::Value root;
  root["data_list"] = list;
  server.SendData(res, Compact(root), "application/json");
}

// The 11-field tick text: time, open, close, high, low, volume, interest, bid, bid volume, ask, ask volume.
std::string TickText(const QuoteRecord& q) {
  std::ostringstream ss;
  ss.precision(15);
  ss << q.tradeTime << '|' << q.open << '|' << q.close << '|' << q.high << '|' << q.low << '|' << q.volume << '|'
     << q.interest << '|' << q.bidPrice[0] << '|' << q.bidVolume[0] << '|' << q.askPrice[0] << '|' << q.askVolume[0];
  return ss.str();
}

void LatestTicks(Server& server, const Request& req, httplib::Response& res) {
  Json::Value list(Json::arrayValue);
  for (const auto& code : SplitList(req.http.get_param_value("codelist"))) {
    auto ticks = server.LiveQuotesOf(code);
    if (ticks.empty()) ticks = LastTicks(server, code, 1);
    if (ticks.empty()) continue;
    Json::Value item;
    item["tick_data"] = quotefeed::FormatQuoteText(ticks.back());
    list.append(item);
  }
  Reply(server, res, list);
}

void QuotePairs(Server& server, const Request& req, httplib::Response& res) {
  Json::Value list(Json::arrayValue);
  for (const auto& code : SplitList(req.http.get_param_value("codelist"))) {
    auto ticks = server.LiveQuotesOf(code);
    if (ticks.size() < 2) ticks = LastTicks(server, code, 2);
    if (ticks.size() < 2) continue;
    Json::Value item;
    item["first_data"] = quotefeed::FormatQuoteText(ticks[ticks.size() - 1]);
    item["secode_data"] = quotefeed::FormatQuoteText(ticks[ticks.size() - 2]);
    list.append(item);
  }
  Reply(server, res, list);
}

void TodayTicks(Server& server, const Request& req, httplib::Response& res) {
  int num = std::atoi(req.http.get_param_value("num").c_str());
  if (num <= 0) num = 30;
  Json::Value list(Json::arrayValue);
  for (const QuoteRecord& tick : LastTicks(server, req.http.get_param_value("code"), static_cast<size_t>(num))) {
    Json::Value item;
    item["data"] = TickText(tick);
    list.append(item);
  }
  Reply(server, res, list);
}

// Where the history files of a code and letter lie: on the static file
// server, below /hisdata/<letter>.
void HistoryPath(Server& server, const Request& req, httplib::Response& res) {
  if (server.SendOverride("get_history_data_path", res)) return;
  const std::string code = req.http.get_param_value("code"), dlt = req.http.get_param_value("dlt");
  Json::Value root;
  if (!IsSafeName(code) || dlt.size() != 1) {
    root["ret"] = 1;
  } else {
    root["ret"] = 0;
    root["path"] = "hisdata/" + dlt;
    root["path1"] = "hisdata/" + dlt + "/part/";
    root["ip"] = "127.0.0.1";
    root["port"] = server.ServerPort(kStatic);
    root["filename"] = code;
  }
  server.SendData(res, Compact(root), "application/json");
}

// A file of the data folder as text ("" when it cannot be had).
std::string ReadText(const Server& server, const std::string& relative) {
  std::string text;
  server.ReadData(relative, text);
  return text;
}

// Raw 120-byte bar records: time at byte 32, then ten more doubles.
struct Bar {
  double v[11];
};

std::vector<Bar> ReadBars(const Server& server, const std::string& relative) {
  const std::string data = ReadText(server, relative);
  std::vector<Bar> bars(data.size() / 120);
  for (size_t i = 0; i < bars.size(); ++i) std::memcpy(bars[i].v, data.data() + i * 120 + 32, sizeof(Bar));
  return bars;
}

std::string BarText(const Bar& b) {
  std::ostringstream ss;
  ss.precision(15);
  for (int i = 0; i < 10; ++i) ss << (i ? "|" : "") << b.v[i];
  return ss.str();
}

// A JSON file of the data folder (null when missing or broken).
Json::Value ReadJson(const Server& server, const std::string& relative) {
  const std::string text = ReadText(server, relative);
  Json::Value value;
  if (!plat::ParseJson(text, value)) return Json::Value();
  return value;
}

// The contract an alias ("rbZL") stood for on a date, from the main-contract
// periods (md/code/allzl.json: local midnights of the first and last day);
// the current main contract of the contract file for a date outside them.
class MainContracts {
 public:
  MainContracts(const Server& server, const std::string& alias) {
    const std::string product = alias.substr(0, alias.size() - 2);
    const Json::Value goods = ReadJson(server, "md/Instrument.json");
    if (goods.isObject())
      for (const auto& exchange : goods.getMemberNames()) {
        const Json::Value& e = goods[exchange];
        if (!e.isObject() || !e["instrument"].isObject()) continue;
        const Json::Value& p = e["instrument"][product];
        if (p.isObject() && p["ZL"].isString()) m_current = p["ZL"].asString();
      }
    const Json::Value all = ReadJson(server, "md/code/allzl.json");
    if (all.isObject() && all["alldata"].isArray())
      for (const Json::Value& item : all["alldata"])
        if (item.isObject() && item["prefix"].isString() && item["prefix"].asString() == alias &&
            item["data"].isArray())
          for (const Json::Value& p : item["data"])
            if (p.isObject() && p["hy"].isString() && p["starttime"].isInt64() && p["endtime"].isInt64())
              m_periods.push_back({p["hy"].asString(), p["starttime"].asInt64(), p["endtime"].asInt64()});
  }
  std::string On(const std::string& date) const {
    std::tm tm{};
    if (::strptime(date.c_str(), "%Y%m%d", &tm) == nullptr) return m_current;
    tm.tm_isdst = -1;
    const std::int64_t day = std::mktime(&tm);
    for (const Period& p : m_periods)
      if (p.start <= day && day <= p.end) return p.code;
    return m_current;
  }
  // The contract of a bar at `time`: a period's trading days run from 18:00
  // of the day before its first day (the night session) to 18:00 of its last.
  std::string At(double time) const {
    for (const Period& p : m_periods)
      if (p.start - 6 * 3600 <= time && time < p.end + 18 * 3600) return p.code;
    return m_current;
  }
  // Every contract the alias stands for at some time.
  std::vector<std::string> Contracts() const {
    std::vector<std::string> out;
    auto add = [&](const std::string& c) {
      if (!c.empty() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const Period& p : m_periods) add(p.code);
    add(m_current);
    return out;
  }

 private:
  struct Period {
    std::string code;
    std::int64_t start, end;
  };
  std::string m_current;
  std::vector<Period> m_periods;
};

bool IsAlias(const std::string& code) { return code.size() > 2 && code.compare(code.size() - 2, 2, "ZL") == 0; }

// The bars of a contract's files below `dir`: the whole-history file with
// `whole`, then today's day file with `todays`.
std::vector<Bar> ContractBars(const Server& server, const std::string& dir, const std::string& code,
                              const std::string& dlt, const std::string& today, bool whole, bool todays = true) {
  std::vector<Bar> bars;
  if (whole) bars = ReadBars(server, dir + code + "-" + dlt + ".dat");
  if (!todays) return bars;
  const auto day =
      ReadBars(server, dir + today.substr(0, 4) + "/" + today + "/" + code + "-" + dlt + "-" + today + ".dat");
  bars.insert(bars.end(), day.begin(), day.end());
  return bars;
}

struct ContractBar {
  std::string contract;
  Bar bar;
};

// An alias's series: the bars of each of its main contracts' files
// (`barsOf`) that fall in that contract's time as the main one, in time order.
std::vector<ContractBar> AliasBars(const MainContracts& mains,
                                   const std::function<std::vector<Bar>(const std::string& contract)>& barsOf) {
  std::vector<ContractBar> out;
  for (const std::string& contract : mains.Contracts()) {
    if (!IsSafeName(contract)) continue;
    for (const Bar& b : barsOf(contract))
      if (mains.At(b.v[0]) == contract) out.push_back({contract, b});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ContractBar& a, const ContractBar& b) { return a.bar.v[0] < b.bar.v[0]; });
  return out;
}

// gzip bytes (the ".qrx" form of the history files).
std::string Gzip(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(z.total_out);
  deflateEnd(&z);
  return done ? out : std::string();
}

// The static file server's history files: "hisdata/<letter>/<alias>-<letter>.dat"
// (and its gzip ".qrx"), an alias's whole-history file, is made of its main
// contracts' whole-history files as get_history_data makes an alias's bars
// (120-byte records, each with its contract's code) when the alias has no
// file of its own; every other path is the file that lies there.
void HistoryFiles(Server& server, const Request& req, httplib::Response& res) {
  const fs::path path(req.http.path);
  std::string name = path.filename().string();
  const bool packed = name.ends_with(".qrx");
  if (packed) name.resize(name.size() - 4);
  const std::string folder = path.parent_path().string();
  const std::string dlt = folder.rfind("/hisdata/", 0) == 0 ? folder.substr(9) : std::string();
  const std::string suffix = "-" + dlt + ".dat";
  const std::string code = name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : std::string();
  if (dlt.size() != 1 || !IsSafeName(dlt) || !IsSafeName(code) || !IsAlias(code)) return server.ServeStatic(req, res);
  // A file of the alias's own name is served as it lies.
  if (const int fd = server.OpenData("www" + req.http.path); fd >= 0) {
    ::close(fd);
    return server.ServeStatic(req, res);
  }
  const auto bars = AliasBars(MainContracts(server, code), [&](const std::string& contract) {
    return ContractBars(server, "www/hisdata/" + dlt + "/", contract, dlt, server.Today(), true, false);
  });
  if (bars.empty()) return server.NotFound(res);
  std::string records(bars.size() * 120, '\0');
  for (size_t i = 0; i < bars.size(); ++i) {
    std::memcpy(records.data() + i * 120, bars[i].contract.data(), std::min<size_t>(bars[i].contract.size(), 31));
    std::memcpy(records.data() + i * 120 + 32, bars[i].bar.v, sizeof(Bar));
  }
  std::string body = packed ? Gzip(records) : std::move(records);
  if (body.empty()) {
    res.status = 500;
    return res.set_content("server error", "text/plain");
  }
  server.SendData(res, std::move(body), "application/octet-stream");
}

// "market/get_history_data": today's bars of a contract (the servers'
// today, Server::Today), with the part-file list under "is_zip=1"; with "endtime" and "num" the
// last num bars of the whole history before endtime. An alias ("rbZL")
// without files of its own has its main contracts' bars, each bar from the
// contract that was the main one at its time, and the reply names today's
// main contract as the file name of its part files.
void HistoryData(Server& server, const Request& req, httplib::Response& res) {
  if (server.SendOverride("get_history_data", res)) return;
  const std::string code = req.http.get_param_value("code"), dlt = req.http.get_param_value("dlt");
  Json::Value root;
  if (!IsSafeName(code) || dlt.size() != 1 || !IsSafeName(dlt)) {
    root["ret"] = 1;
    return server.SendData(res, Compact(root), "application/json");
  }
  const std::string today = server.Today();
  const std::string dir = "www/hisdata/" + dlt + "/";
  const bool whole = req.http.has_param("endtime");
  std::vector<Bar> bars = ContractBars(server, dir, code, dlt, today, whole);
  std::string filename = code;
  if (IsAlias(code) && bars.empty()) {
    const MainContracts mains(server, code);
    for (const ContractBar& b : AliasBars(mains, [&](const std::string& contract) {
           return ContractBars(server, dir, contract, dlt, today, whole);
         }))
      bars.push_back(b.bar);
    if (const std::string current = mains.On(today); IsSafeName(current)) filename = current;
  }
  if (whole) {
    const double end = std::atof(req.http.get_param_value("endtime").c_str());
    while (!bars.empty() && bars.back().v[0] >= end) bars.pop_back();
    const size_t num = static_cast<size_t>(std::max(0, std::atoi(req.http.get_param_value("num").c_str())));
    if (bars.size() > num) bars.erase(bars.begin(), bars.end() - num);
  }
  root["ret"] = 0;
  root["ip"] = "127.0.0.1";
  root["port"] = server.ServerPort(kStatic);
  root["path"] = "hisdata/" + dlt;
  root["path1"] = "hisdata/" + dlt + "/part/";
  root["filename"] = filename;
  if (req.http.get_param_value("is_zip") == "1") {
    int parts = 0;
    // Count the part files that hold data (their size is enough; no need to read them).
    auto partSize = [&](int n) -> off_t {
      const int fd = server.OpenData(dir + "part/" + filename + "_" + std::to_string(n) + "-" + dlt + ".dat.qrx");
      if (fd < 0) return 0;
      struct stat st {};
      const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
      ::close(fd);
      return size;
    };
    while (partSize(parts + 1) > 0) ++parts;
    root["last_index"] = parts;
  }
  root["data_list"] = Json::Value(Json::arrayValue);
  for (const Bar& b : bars) {
    Json::Value item;
    item["data"] = BarText(b);
    root["data_list"].append(item);
  }
  server.SendData(res, Compact(root), "application/json");
}

// "market/get_trade_date_info": the trading days of the sample with the
// contract of each: for an alias the main contract of that day, else the
// code itself.
void TradeDates(Server& server, const Request& req, httplib::Response& res) {
  if (server.SendOverride("get_trade_date_info", res)) return;
  const std::string code = req.http.get_param_value("code");
  std::optional<MainContracts> mains;
  if (IsAlias(code)) mains.emplace(server, code);
  Json::Value root;
  root["dataTime"] = Json::Value(Json::arrayValue);
  root["dataCode"] = Json::Value(Json::arrayValue);
  std::stringstream ss(ReadText(server, "md/tradedates.txt"));
  std::string date;
  while (ss >> date) {
    root["dataTime"].append(date);
    root["dataCode"].append(mains ? mains->On(date) : code);
  }
  server.SendData(res, Compact(root), "application/json");
}

}  // namespace

void AddQuoteRoutes(Server& server) {
  server.Get(kLatest, "/market/get_lastest_tick_data1", LatestTicks);
  server.Get(kTick, "/market/get_lastest_tick_data", QuotePairs);
  server.Get(kTick, "/market/get_today_tick_data", TodayTicks);
  server.Get(kHistory, "/market/get_history_data_path", HistoryPath);
  server.Get(kHistory, "/market/get_history_data", HistoryData);
  server.Get(kTick, "/market/get_trade_date_info", TradeDates);
  server.GetPrefix(kStatic, "/hisdata/", HistoryFiles);
  server.Get(kWeb, "/domain/domainlist.ashx", [](Server& s, const Request&, httplib::Response& res) {
    std::string body;
    if (!s.ReadData("md/ServerData.json", body)) return s.NotFound(res);
    s.SendData(res, std::move(body), "application/json");
  });
  // The IP-information service: the address of the data servers as plain text.
  server.Get(kWeb, "/api/GetIPInfo.ashx", [](Server& s, const Request&, httplib::Response& res) {
    std::string body;
    if (!s.ReadData("md/ipinfo.txt", body)) return s.NotFound(res);
    res.set_content(std::move(body), "text/plain");
  });
}

}  // namespace suitesrv
