// mdgen: writes the sample market data the market-data services need offline,
// in the file forms the services read. Deterministic: the same arguments give
// the same files (the data is fixed around the sample date 2025-03-03).
//
//   mdgen [--install DIR] [--server DIR] [--broker FILE]   (--help for the options)
//
// --install  an installation folder: update/Instrument.json, holiday.json,
//            OneYearGoods.json, FileUpdateTime.json, update/code/*.json,
//            config/tradingtimerule.json and the local instrument
//            configuration (InstrumentConfigSim.json, marginConfig.json,
//            CommissionConfig.json, codeTime.txt, broke.json)
// --broker   the sample broker's contract table (simfront's instruments.json):
//            the contracts it trades take its margin ratios
// --server   suitesrv's data folder: the same files below md/, fee schedules
//            below md/fee/, the account summary md/UserAmount.json, the
//            configuration files below www/staticfile/update/ (the contract
//            table and broker list as gzip ".zip"; the auth-code list and the
//            default brand's file), tick files of the sample week below
//            md/ticks/ (<code>.csv), the history files of the static file
//            server below www/hisdata/ (see WriteHistory), the server list
//            md/ServerData.json and the trade dates md/tradedates.txt
//
// What the data holds: the contract catalogue of the six exchanges with
// main-contract aliases, a product without a main contract, a product whose
// "valid_instrument" is null and a CL alias list; contract period files with
// a main-contract change (rbZL: rb2501, then rb2505); one-year contracts;
// holidays (weekends included); the update-time list; trading-time rules
// with night sessions and the CME/LME summer-time samples; ticks of the
// sample week 2025-03-03 to 03-07 for rb2505 (night to 23:00), cu2505 (a
// night session past midnight) and AP505 (day only), in the quote
// publisher's CSV form, and from them the minute, hour and day files and the
// tick day files (120-byte tick records) of each trading day.
//
// Exit status: 0 written; 1 a file could not be written (named on standard
// error with the system's reason); 2 misuse.
#include <json/json.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cli.h"
#include "platform/fileio.h"
#include "platform/timezone.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- dates

struct Date {
  int y, m, d;
  auto operator<=>(const Date&) const = default;
};

std::time_t Midnight(const Date& date) {
  std::tm tm{};
  tm.tm_year = date.y - 1900;
  tm.tm_mon = date.m - 1;
  tm.tm_mday = date.d;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

Date DateOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

Date AddDays(const Date& d, int days) { return DateOf(Midnight(d) + days * 86400 + 3600 * 2); }

int Weekday(const Date& d) {  // Monday 0 .. Sunday 6
  std::tm tm{};
  const std::time_t t = Midnight(d);
  localtime_r(&t, &tm);
  return (tm.tm_wday + 6) % 7;
}

const char* WeekdayText(int w) {
  static const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
  return names[w];
}

// Public holidays of the exchanges (weekdays only matter; weekends are added anyway).
const std::vector<std::pair<Date, Date>>& PublicHolidays() {
  static const std::vector<std::pair<Date, Date>> spans = {
      {{2024, 1, 1}, {2024, 1, 1}},   {{2024, 2, 9}, {2024, 2, 17}},  {{2024, 4, 4}, {2024, 4, 6}},
      {{2024, 5, 1}, {2024, 5, 5}},   {{2024, 6, 10}, {2024, 6, 10}}, {{2024, 9, 16}, {2024, 9, 17}},
      {{2024, 10, 1}, {2024, 10, 7}}, {{2025, 1, 1}, {2025, 1, 1}},   {{2025, 1, 28}, {2025, 2, 4}},
      {{2025, 4, 4}, {2025, 4, 6}},   {{2025, 5, 1}, {2025, 5, 5}},   {{2025, 5, 31}, {2025, 6, 2}},
      {{2025, 10, 1}, {2025, 10, 8}}, {{2026, 1, 1}, {2026, 1, 3}},   {{2026, 2, 16}, {2026, 2, 23}},
      {{2026, 4, 4}, {2026, 4, 6}},   {{2026, 5, 1}, {2026, 5, 5}},   {{2026, 6, 19}, {2026, 6, 19}},
      {{2026, 9, 25}, {2026, 9, 25}}, {{2026, 10, 1}, {2026, 10, 7}},
  };
  return spans;
}

bool IsHoliday(const Date& d) {
  if (Weekday(d) >= 5) return true;
  for (const auto& [from, to] : PublicHolidays())
    if (from <= d && d <= to) return true;
  if (d.y < 2024 || d.y > 2026)  // outside the detailed years: the fixed-date holidays
    return (d.m == 1 && d.d == 1) || (d.m == 5 && d.d <= 3) || (d.m == 10 && d.d <= 7);
  return false;
}

// The trading day on or before (step -1) / after (step +1) a date.
Date TradingDay(Date d, int step) {
  while (IsHoliday(d)) d = AddDays(d, step);
  return d;
}

// ---------------------------------------------------------------- catalogue

const Date kSampleDate{2025, 3, 3};

struct Session {
  int fromOffset, from, toOffset, to;
};

struct Product {
  std::string exchange, code, name;
  std::vector<int> months;   // delivery months
  std::string minchange, multiple, tradeunit, priceunit;  // multiple: money per point and lot
  std::vector<Session> sessions;  // of a Tuesday-to-Friday trading day
  bool czceCode = false;     // one-digit year
  bool hasMain = true;       // an empty "ZL" when false
  bool nullValid = false;    // "valid_instrument": null
  std::string extraList = {};  // e.g. CL alias list
};

std::vector<Session> Day(bool cffex = false, bool bond = false) {
  if (cffex) return {{0, 930, 0, 1130}, {0, 1300, 0, bond ? 1515 : 1500}};
  return {{0, 900, 0, 1015}, {0, 1030, 0, 1130}, {0, 1330, 0, 1500}};
}

std::vector<Session> Night(int endHHMM, int endOffset) {
  auto s = Day();
  s.insert(s.begin(), {-1, 2100, endOffset, endHHMM});
  return s;
}

const std::vector<Product>& Products() {
  static const std::vector<Product> products = [] {
    std::vector<Product> p;
    p.push_back({"SHFE", "rb", "螺纹钢", {1, 5, 10}, "1", "10", "10吨/手", "元/吨", Night(2300, -1)});
    p.back().extraList = "rbCL(rb2510)";
    p.push_back({"SHFE", "cu", "沪铜", {1, 5, 10}, "10", "5", "5吨/手", "元/吨", Night(100, 0)});
    p.push_back({"SHFE", "wr", "线材", {1, 5, 10}, "1", "10", "10吨/手", "元/吨", Day()});
    p.back().hasMain = false;
    p.push_back({"CZCE", "AP", "苹果", {1, 5, 10}, "1", "10", "10吨/手", "元/吨", Day()});
    p.back().czceCode = true;
    p.push_back({"CZCE", "SR", "白糖", {1, 5, 9}, "1", "10", "10吨/手", "元/吨", Night(2300, -1)});
    p.back().czceCode = true;
    p.push_back({"CFFEX", "IF", "沪深300", {3, 4, 5, 6}, "0.2", "300", "300元/点", "点", Day(true)});
    p.push_back({"CFFEX", "T", "十年国债", {3, 6, 9, 12}, "0.005", "10000", "100万元/手", "元", Day(true, true)});
    p.push_back({"DCE", "m", "豆粕", {1, 5, 9}, "1", "10", "10吨/手", "元/吨", Night(2300, -1)});
    p.push_back({"DCE", "i", "铁矿石", {1, 5, 9}, "0.5", "100", "100吨/手", "元/吨", Night(2300, -1)});
    p.push_back({"INE", "sc", "原油", {4, 5, 6}, "0.1", "1000", "1000桶/手", "元/桶", Night(230, 0)});
    p.push_back({"GFEX", "si", "工业硅", {1, 5, 9}, "5", "5", "5吨/手", "元/吨", Day()});
    p.push_back({"GFEX", "lc", "碳酸锂", {1, 5, 9}, "20", "1", "1吨/手", "元/吨", Day()});
    p.back().nullValid = true;
    return p;
  }();
  return products;
}

const std::map<std::string, std::string>& ExchangeNames() {
  static const std::map<std::string, std::string> names = {
      {"CFFEX", "中金所"}, {"SHFE", "上海商品"}, {"DCE", "大连商品"},
      {"CZCE", "郑州商品"}, {"INE", "上海能源"}, {"GFEX", "广州商品"}};
  return names;
}

struct Contract {
  std::string code;
  std::time_t start, end;
};

std::string ContractCode(const Product& p, int year, int month) {
  char buf[32];
  if (p.czceCode)
    std::snprintf(buf, sizeof buf, "%s%d%02d", p.code.c_str(), year % 10, month);
  else
    std::snprintf(buf, sizeof buf, "%s%02d%02d", p.code.c_str(), year % 100, month);
  return buf;
}

// Contracts delivered from 2024 to 2026: listed a year before, last traded
// on the 15th of the delivery month (or the trading day before it).
std::vector<Contract> Contracts(const Product& p) {
  std::vector<Contract> out;
  for (int y = 2024; y <= 2026; ++y)
    for (int m : p.months) {
      const Date last = TradingDay({y, m, 15}, -1);
      const Date first = TradingDay({y - 1, m, 16}, +1);
      out.push_back({ContractCode(p, y, m), Midnight(first), Midnight(last)});
    }
  return out;
}

std::vector<Contract> Active(const Product& p) {
  std::vector<Contract> out;
  const std::time_t today = Midnight(kSampleDate);
  for (const auto& c : Contracts(p))
    if (c.start <= today && today <= c.end) out.push_back(c);
  return out;
}

std::string Hhmm(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", (v / 100) % 24, v % 100);
  return buf;
}

std::string TimeRemarks(const std::vector<Session>& sessions) {
  std::string out;
  char buf[32];
  for (const auto& s : sessions) {
    std::snprintf(buf, sizeof buf, "%s%04d00-%04d00", out.empty() ? "" : "|", s.from, s.to);
    out += buf;
  }
  return out;
}

Json::Value Catalogue() {
  Json::Value root(Json::objectValue);
  for (const auto& [code, name] : ExchangeNames()) {
    root[code]["name"] = name;
    root[code]["source"] = 1;
    root[code]["instrument"] = Json::Value(Json::objectValue);
  }
  for (const Product& p : Products()) {
    Json::Value d(Json::objectValue);
    const auto active = Active(p);
    d["othername"] = p.name;
    d["name"] = p.name;
    d["inst"] = p.exchange;
    d["ZL"] = p.hasMain && !active.empty() ? active.front().code : "";
    d["deliverymonth"] = active.empty() ? "" : active.front().code;
    if (p.nullValid) {
      d["valid_instrument"] = Json::Value(Json::nullValue);
    } else {
      Json::Value list(Json::arrayValue);
      for (const auto& c : active) list.append(c.code);
      d["valid_instrument"] = list;
    }
    if (!p.extraList.empty()) d[p.extraList.substr(p.code.size(), 2)] = p.extraList;
    d["minchange"] = p.minchange;
    d["starttime"] = Hhmm(p.sessions.front().from);
    d["endtime"] = Hhmm(p.sessions.back().to);
    d["type"] = "1";
    d["tradeunit"] = p.tradeunit;
    d["priceunit"] = p.priceunit;
    // The money value of one price step of one lot.
    char worth[32];
    std::snprintf(worth, sizeof worth, "%g", std::atof(p.multiple.c_str()) * std::atof(p.minchange.c_str()));
    d["unitworth"] = worth;
    d["margin"] = "0.12";
    d["qrxmargin"] = "0.15";
    d["updownlimit"] = "0.08";
    d["currencytype"] = "人民币";
    d["timeremarks"] = TimeRemarks(p.sessions);
    root[p.exchange]["instrument"][p.code] = d;
  }
  return root;
}

Json::Value PeriodJson(const Contract& c) {
  Json::Value v;
  v["hy"] = c.code;
  v["starttime"] = static_cast<Json::Int64>(c.start);
  v["endtime"] = static_cast<Json::Int64>(c.end);
  return v;
}

Json::Value ProductPeriods(const Product& p) {
  Json::Value item;
  item["prefix"] = p.code;
  item["data"] = Json::Value(Json::arrayValue);
  for (const auto& c : Contracts(p)) item["data"].append(PeriodJson(c));
  Json::Value root;
  root["alldata"].append(item);
  return root;
}

// Main-contract periods: each contract is the main one from the day after the
// previous main contract's last month began to the end of the month before
// its own delivery month (rbZL: rb2501 until November 2024, then rb2505).
Json::Value MainPeriods() {
  Json::Value root;
  root["alldata"] = Json::Value(Json::arrayValue);
  for (const Product& p : Products()) {
    if (!p.hasMain) continue;
    Json::Value item;
    item["prefix"] = p.code + "ZL";
    item["data"] = Json::Value(Json::arrayValue);
    const auto contracts = Contracts(p);
    std::time_t from = 0;
    for (const auto& c : contracts) {
      const Date last = DateOf(c.end);
      const Date monthBefore = last.m == 1 ? Date{last.y - 1, 12, 1} : Date{last.y, last.m - 1, 1};
      const std::time_t to = Midnight(TradingDay(AddDays(monthBefore, 27), -1));
      if (from == 0) from = std::max(c.start, to - 86400 * 120);
      if (to > from) item["data"].append(PeriodJson({c.code, from, to}));
      from = Midnight(TradingDay(AddDays(DateOf(to), 1), +1));
    }
    root["alldata"].append(item);
  }
  return root;
}

Json::Value OneYearGoods() {
  Json::Value root;
  root["alldata"] = Json::Value(Json::arrayValue);
  for (const Product& p : Products())
    for (const auto& c : Contracts(p)) root["alldata"].append(PeriodJson(c));
  return root;
}

Json::Value Holidays() {
  Json::Value root;
  root["data"] = Json::Value(Json::arrayValue);
  for (Date d{2012, 1, 1}; d.y <= 2027; d = AddDays(d, 1)) {
    if (!IsHoliday(d)) continue;
    Json::Value item;
    item["wday"] = WeekdayText(Weekday(d));
    item["utime"] = static_cast<Json::UInt64>(Midnight(d));
    root["data"].append(item);
  }
  return root;
}

Json::Value UpdateTimes() {
  Json::Value root;
  root["data"] = Json::Value(Json::arrayValue);
  for (const char* page : {"RecGoods.ashx", "RecWorkList.ashx", "RecContractDay.ashx", "Domainlist.ashx"}) {
    Json::Value item;
    item["page"] = page;
    item["update"] = "2025-03-03 08:00:00";
    root["data"].append(item);
  }
  return root;
}

// Flat rule array: groups, each: from weekday, to weekday, sessions, then the sessions.
Json::Value RuleArray(const std::vector<std::pair<std::pair<int, int>, std::vector<Session>>>& groups) {
  Json::Value a(Json::arrayValue);
  a.append(static_cast<int>(groups.size()));
  for (const auto& [days, sessions] : groups) {
    a.append(days.first);
    a.append(days.second);
    a.append(static_cast<int>(sessions.size()));
    for (const auto& s : sessions) {
      a.append(s.fromOffset);
      a.append(s.from);
      a.append(s.toOffset);
      a.append(s.to);
    }
  }
  return a;
}

Json::Value TradingTimeRules() {
  Json::Value root;
  for (const Product& p : Products()) {
    const bool night = p.sessions.front().fromOffset < 0;
    std::vector<std::pair<std::pair<int, int>, std::vector<Session>>> groups;
    if (night) {
      // Monday's night session is on Friday evening.
      auto monday = p.sessions;
      monday.front().fromOffset = -3;
      monday.front().toOffset = monday.front().toOffset == -1 ? -3 : -2;
      groups.push_back({{0, 0}, monday});
      groups.push_back({{1, 4}, p.sessions});
    } else {
      groups.push_back({{0, 4}, p.sessions});
    }
    Json::Value rule;
    rule["remark"] = p.name;
    rule["rule"] = RuleArray(groups);
    root["domestic"][p.exchange][p.code + "_20120101_20300101"] = rule;
  }
  // Foreign exchanges with summer time: the file holds the summer times.
  Json::Value es;
  es["remark"] = "E-mini S&P 500";
  es["rule"] = RuleArray({{{0, 4}, {{-1, 2130, 0, 500}}}});
  root["foreign"]["CME"]["ES_20120101_20300101"] = es;
  Json::Value ca;
  ca["remark"] = "LME Copper";
  ca["rule"] = RuleArray({{{0, 4}, {{0, 1500, 0, 2400}, {0, 2400, 1, 200}}}});
  root["foreign"]["LME"]["CA_20120101_20300101"] = ca;
  return root;
}

// Write a file (parents created); a failure names the file and the reason.
bool WriteText(const fs::path& path, const std::string& data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (!plat::WriteFileAtomic(path.string(), data)) {
    std::fprintf(stderr, "mdgen: cannot write %s: %s\n", path.c_str(), plat::ErrorText(errno).c_str());
    return false;
  }
  return true;
}

bool Write(const fs::path& path, const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["emitUTF8"] = true;
  w["indentation"] = "   ";
  return WriteText(path, Json::writeString(w, value) + "\n");
}

// ---------------------------------------------------------------- fees, account, configuration

struct FeeRow {
  std::string product, prefix, tax, feeK, feePa, feePb;
};

// The business web server's fee schedules (texts, as the server sends them):
// money per lot (rb, AP with exactly 1, sc), rates on the turnover (cu, IF
// with an expensive close-today, i, lc); SR spelled "sr" by the server; wr
// has none.
const std::vector<FeeRow>& FeeRows() {
  static const std::vector<FeeRow> rows = {
      {"rb", "rb", "0.00001", "3", "0", "3"},         {"cu", "cu", "0", "0.0001", "0.0002", "0.0001"},
      {"AP", "AP", "0", "1", "1", "1"},               {"SR", "sr", "0", "3", "3", "3"},
      {"IF", "IF", "0", "0.000023", "0.00023", "0.000023"}, {"T", "T", "0", "3", "0", "3"},
      {"m", "m", "0", "1.5", "1.5", "1.5"},           {"i", "i", "0", "0.0001", "0.0002", "0.0001"},
      {"sc", "sc", "0", "20", "0", "20"},             {"si", "si", "0", "0.0001", "0.0001", "0.0001"},
      {"lc", "lc", "0", "0.00032", "0.00032", "0.00032"},
  };
  return rows;
}

Json::Value FeeReply(const FeeRow& row, const Product& p) {
  Json::Value d;
  d["prefix"] = row.prefix;
  d["name"] = p.name;
  d["tax"] = row.tax;
  d["unit"] = std::atof(row.feeK.c_str()) >= 1 ? "元/手" : "成交额";
  d["fee_k"] = row.feeK;
  d["fee_pa"] = row.feePa;
  d["fee_pb"] = row.feePb;
  d["qrx_k"] = "1.2";
  d["qrx_pa"] = "1.2";
  d["qrx_pb"] = "1.2";
  Json::Value root;
  root["ALLData"] = d;
  return root;
}

// The account summary of "Settlement/UserAmount.ashx".
Json::Value AccountReply() {
  Json::Value d;
  d["购买力"] = 850000.5;
  d["资产净值"] = 1000000.25;
  d["资产总值"] = 1012000.75;
  d["追收金额"] = 0.0;
  d["商品盈亏"] = -1250.5;
  d["基本保证金"] = 150000.0;
  d["维持保证金"] = 120000.0;
  d["保证金水平"] = 6.67;
  d["现金结余"] = 998000.0;
  d["费用总额"] = 345.6;
  d["信贷限额"] = 50000.0;
  d["手续费"] = 123.4;
  d["最高保证金"] = "200000";
  d["时段"] = "日盘";
  d["保证金级别"] = "A";
  d["经纪"] = "模拟经纪";
  d["所属公司"] = "Quarrix";
  d["QRX编号"] = "QRX0001";
  d["标题"] = "模拟账户";
  d["显示版本"] = "1.0";
  d["显示名称"] = "样例用户";
  d["是否显示"] = "1";
  d["市场类型"] = "0";
  d["控制级数"] = 3;
  d["子帐户"] = true;
  Json::Value root;
  root["ALLData"] = d;
  return root;
}

std::string DateText(const Date& d);

std::string DateOfTime(std::time_t t) { return DateText(DateOf(t)); }

// The margin ratios of the contracts the sample broker trades, read from its
// contract table (simfront's instruments.json: "code", "longMargin",
// "shortMargin"), so that the terminal's contract table and the broker value
// a position alike. A contract the broker does not list keeps the sample's
// ratios.
struct MarginRatios {
  double longRatio = 0, shortRatio = 0;
};
using BrokerMargins = std::map<std::string, MarginRatios>;

// Reads `path` into `out`; false with `error` when the file is missing or is
// no contract table.
bool ReadBrokerMargins(const std::string& path, BrokerMargins& out, std::string& error) {
  const auto text = plat::ReadWholeFile(path, 1 << 20);
  if (!text) {
    error = path + ": cannot be read";
    return false;
  }
  Json::Value root;
  std::string parseError;
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  if (!reader->parse(text->data(), text->data() + text->size(), &root, &parseError) || !root.isObject() ||
      !root["instruments"].isArray()) {
    error = path + ": no \"instruments\" list";
    return false;
  }
  for (const Json::Value& in : root["instruments"]) {
    if (!in.isObject() || !in["code"].isString() || !in["longMargin"].isNumeric() || !in["shortMargin"].isNumeric()) {
      error = path + ": an instrument without \"code\", \"longMargin\" and \"shortMargin\"";
      return false;
    }
    out[in["code"].asString()] = {in["longMargin"].asDouble(), in["shortMargin"].asDouble()};
  }
  return true;
}

std::string Ratio(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

// The local contract table "InstrumentConfigSim.json" (comma-separated, the
// broker's fourteen fields per line): every active contract, in order; the
// margin ratios the broker's, 0.12 for a contract it does not trade.
std::string InstrumentConfigSim(const BrokerMargins& broker) {
  std::string out;
  char line[512];
  for (const Product& p : Products())
    for (const auto& c : Active(p)) {
      const auto own = broker.find(c.code);
      const MarginRatios ratios = own != broker.end() ? own->second : MarginRatios{0.12, 0.12};
      std::snprintf(line, sizeof line, "%s,%s,%s%s,%s,%d,%s,%s,%s,%s,%s,%s,%s,%s,0\n", c.code.c_str(),
                    p.exchange.c_str(), p.name.c_str(), c.code.substr(p.code.size()).c_str(), p.code.c_str(),
                    std::atoi(p.multiple.c_str()), p.minchange.c_str(), DateOfTime(c.start - 86400 * 7).c_str(),
                    DateOfTime(c.start).c_str(), DateOfTime(c.end).c_str(),
                    DateOfTime(c.end + 86400).c_str(), DateOfTime(c.end + 86400 * 5).c_str(),
                    Ratio(ratios.longRatio).c_str(), Ratio(ratios.shortRatio).c_str());
      out += line;
    }
  return out;
}

// "marginConfig.json": code and four margin ratios per line (long by money,
// long by volume, short by money, short by volume); the broker's where it
// trades the contract.
std::string MarginConfig(const BrokerMargins& broker) {
  std::string out;
  for (const Product& p : Products())
    for (const auto& c : Active(p)) {
      const auto own = broker.find(c.code);
      if (own == broker.end())
        out += c.code + ",0.12,0,0.13,0\n";
      else
        out += c.code + "," + Ratio(own->second.longRatio) + ",0," + Ratio(own->second.shortRatio) + ",0\n";
    }
  return out;
}

Json::Value CommissionConfig() {
  Json::Value root;
  root["Commission"] = Json::Value(Json::arrayValue);
  for (const Product& p : Products())
    for (const auto& c : Active(p)) {
      Json::Value r;
      r["strCode"] = c.code;
      const bool perLot = std::atof(p.minchange.c_str()) >= 1;
      r["OpenRatioByMoney"] = perLot ? 0.0 : 0.0001;
      r["OpenRatioByVolume"] = perLot ? 3.0 : 0.0;
      r["CloseRatioByMoney"] = perLot ? 0.0 : 0.0001;
      r["CloseRatioByVolume"] = perLot ? 3.0 : 0.0;
      r["CloseTodayRatioByMoney"] = perLot ? 0.0 : 0.0002;
      r["CloseTodayRatioByVolume"] = perLot ? 1.5 : 0.0;
      root["Commission"].append(r);
    }
  return root;
}

// "codeTime.txt": per product its code and session times, lines ending "\r\n".
std::string CodeTime() {
  std::string out;
  for (const Product& p : Products()) {
    out += p.code;
    for (const Session& s : p.sessions) {
      char buf[32];
      std::snprintf(buf, sizeof buf, ",%04d00-%04d00", s.from, s.to);
      out += buf;
    }
    out += "\r\n";
  }
  return out;
}

// The broker list "broke.json": one broker with a server group on both lines.
Json::Value BrokerList() {
  auto line = [](const char* quote, const char* trade) {
    Json::Value l;
    l["quote"]["server"]["-address"] = quote;
    l["trade"]["server"]["-address"] = trade;
    return l;
  };
  Json::Value b;
  b["-name"] = "样例期货有限公司";
  b["-id"] = "9999";
  b["-defgroup"] = "主席";
  b["group"]["-name"] = "主席";
  b["group"]["dx"] = line("tcp://127.0.0.1:41213", "tcp://127.0.0.1:41205");
  b["group"]["wt"] = line("tcp://127.0.0.1:41214", "tcp://127.0.0.1:41206");
  Json::Value root;
  root["broker"].append(b);
  return root;
}

std::string Pretty(const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["emitUTF8"] = true;
  w["indentation"] = "   ";
  return Json::writeString(w, value) + "\n";
}

bool WriteGzip(const fs::path& path, const std::string& data);

// The configuration files: plain in an installation's config/, as the static
// file server offers them (the two ".zip" files gzip streams) with `gzipped`.
bool WriteConfigFiles(const fs::path& dir, bool gzipped, const BrokerMargins& broker) {
  bool ok = WriteText(dir / "marginConfig.json", MarginConfig(broker));
  ok &= WriteText(dir / "CommissionConfig.json", Pretty(CommissionConfig()));
  ok &= WriteText(dir / "codeTime.txt", CodeTime());
  if (gzipped) {
    ok &= WriteGzip(dir / "InstrumentConfigSim.zip", InstrumentConfigSim(broker));
    ok &= WriteGzip(dir / "broke.zip", Pretty(BrokerList()));
  } else {
    ok &= WriteText(dir / "InstrumentConfigSim.json", InstrumentConfigSim(broker));
    ok &= WriteText(dir / "broke.json", Pretty(BrokerList()));
  }
  return ok;
}

// The fee schedules (md/fee/<product>.json, the whole reply), the account
// summary and the user time every user's menu bar shows in its title.
bool WriteBusinessReplies(const fs::path& md) {
  bool ok = true;
  for (const FeeRow& row : FeeRows())
    for (const Product& p : Products())
      if (p.code == row.product) ok &= WriteText(md / "fee" / (row.product + ".json"), Pretty(FeeReply(row, p)));
  ok &= WriteText(md / "UserAmount.json", Pretty(AccountReply()));
  ok &= WriteText(md / "user" / "usertime.txt", "到期 2027-12-31");
  return ok;
}

// The static files of the trading module's start: the brokers' client
// authentication codes (at both paths the programs ask for) and the default
// brand's file.
bool WriteStaticSettings(const fs::path& staticDir) {
  const std::string codes = "SimNow,simnow_client_test,0000000000000000,simnow_client_test\r\n";
  Json::Value brand;
  brand["strJianCheng"] = "Quarrix";
  brand["strSoftName"] = "Quarrix量化";
  brand["bShowQuarrixPic"] = true;
  brand["bShowRegisterButton"] = true;
  return WriteText(staticDir / "update" / "authcode.txt", codes) &&
         WriteText(staticDir / "webjson" / "update" / "authcode.txt", codes) &&
         WriteText(staticDir / "update" / "custom" / "Quarrix.json", Pretty(brand));
}

// ---------------------------------------------------------------- ticks

// The sample days of the tick files: the week of the sample date, with the
// Friday night session before it (Monday's trading day).
const std::vector<Date>& TickDays() {
  static const std::vector<Date> days = {{2025, 3, 3}, {2025, 3, 4}, {2025, 3, 5}, {2025, 3, 6}, {2025, 3, 7}};
  return days;
}

// The contracts with tick files: night to 23:00, night across midnight, day only.
const std::vector<std::pair<std::string, std::string>>& TickContracts() {
  static const std::vector<std::pair<std::string, std::string>> list = {
      {"rb", "rb2505"}, {"cu", "cu2505"}, {"AP", "AP505"}};
  return list;
}

std::string ClockText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// One contract's ticks over the sample days, in the tick-file form of the
// quote publisher: a tick every 3 seconds of every session, one two minutes
// before each trading day's first session and one on each session's closing
// second. The cumulative volume starts afresh with each trading day; every
// tick carries the day's open and the previous day's close, settlement and
// open interest.
std::string TickCsv(const Product& p, const std::string& code) {
  std::string out =
      "code,exchange,time,last,volume,interest,bid,bidVolume,ask,askVolume,open,high,low,"
      "dayOpen,preClose,preSettlement,preInterest\n";
  std::uint32_t seed = 12345;
  for (char c : code) seed = seed * 31 + static_cast<unsigned char>(c);
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const double tick = std::atof(p.minchange.c_str());
  double price = 3500;
  // The previous trading day's close and settlement (its mean price on the
  // tick); the first sample day takes the opening price for both. Every day's
  // open interest starts where the previous day's stood, at 100000.
  double preSettlement = price;
  const int preInterest = 100000;
  for (const Date& day : TickDays()) {
    const double preClose = price;
    double priceSum = 0;
    int priceCount = 0;
    auto sessions = p.sessions;
    if (Weekday(day) == 0 && sessions.front().fromOffset < 0) {
      sessions.front().fromOffset = -3;
      sessions.front().toOffset = sessions.front().toOffset == -1 ? -3 : -2;
    }
    const std::time_t base = Midnight(day);
    double volume = 0, interest = 100000, open = 0, high = 0, low = 0;
    auto emit = [&](std::time_t t) {
      price += tick * (static_cast<int>(next() % 7) - 3);
      volume += 1 + next() % 20;
      interest += static_cast<int>(next() % 11) - 5;
      if (open == 0) open = high = low = price;
      high = std::max(high, price);
      low = std::min(low, price);
      priceSum += price;
      ++priceCount;
      char line[320];
      std::snprintf(line, sizeof line, "%s,%s,%s,%g,%g,%g,%g,%u,%g,%u,%g,%g,%g,%g,%g,%g,%d\n", code.c_str(),
                    p.exchange.c_str(), ClockText(t).c_str(), price, volume, interest, price - tick, 1 + next() % 50,
                    price + tick, 1 + next() % 50, open, high, low, open, preClose, preSettlement,
                    preInterest);
      out += line;
    };
    auto at = [&](int offset, int hhmm) { return base + offset * 86400 + (hhmm / 100) * 3600 + (hhmm % 100) * 60; };
    emit(at(sessions.front().fromOffset, sessions.front().from) - 120);
    for (const Session& s : sessions) {
      const std::time_t from = at(s.fromOffset, s.from), to = at(s.toOffset, s.to);
      for (std::time_t t = from; t < to; t += 3) emit(t);
      emit(to);
    }
    if (priceCount > 0 && tick > 0) preSettlement = std::round(priceSum / priceCount / tick) * tick;
  }
  return out;
}

// The server list of the business web server: broker and simulation groups,
// the operator's own group ("Quarrix") with its quote servers.
Json::Value ServerList() {
  auto address = [](const char* name, const char* ip) {
    Json::Value a;
    a["ServerName"] = name;
    a["ip"] = ip;
    return a;
  };
  Json::Value root;
  Json::Value op;
  op["name"] = "Quarrix";
  op["brokerid"] = "9999";
  op["hqiplist"].append(address("电信", "127.0.0.1"));
  op["hqiplist"].append(address("联通", "localhost"));
  op["jyiplist"].append(address("电信交易", "tcp://127.0.0.1:41205"));
  root["CTP"].append(op);
  Json::Value sim;
  sim["name"] = "SimNow";
  sim["hqiplist"].append(address("模拟行情", "127.0.0.1"));
  sim["jyiplist"].append(address("模拟", "tcp://127.0.0.1:41206"));
  root["CTP模拟"].append(sim);
  Json::Value sp;
  sp["name"] = "SP";
  sp["brokerid"] = "8888";
  root["SP"].append(sp);
  return root;
}

bool WriteTicks(const fs::path& dir) {
  bool ok = true;
  for (const auto& [product, code] : TickContracts())
    for (const Product& p : Products())
      if (p.code == product) ok &= WriteText(dir / (code + ".csv"), TickCsv(p, code));
  return ok;
}

// ---------------------------------------------------------------- bar files

// A bar of the history files: the 120-byte record of the bar and tick files.
#pragma pack(push, 1)
struct BarRecord {
  char code[32];
  double tradeTime, open, close, high, low, volume, interest, buyPrice, buyVolume, sellPrice, sellVolume;
};
#pragma pack(pop)
static_assert(sizeof(BarRecord) == 120);

struct TickRow {
  std::time_t t;
  double price, volume, interest;
  double bid = 0, bidVolume = 0, ask = 0, askVolume = 0, open = 0, high = 0, low = 0;
};

// The ticks of one contract on one trading day, as TickCsv makes them.
std::vector<std::pair<std::vector<Session>, std::vector<TickRow>>> DayTicks(const Product& p, const std::string& code) {
  std::vector<std::pair<std::vector<Session>, std::vector<TickRow>>> out;
  const std::string csv = TickCsv(p, code);
  std::vector<TickRow> rows;
  size_t at = csv.find('\n') + 1;
  while (at < csv.size()) {
    const size_t end = csv.find('\n', at);
    const std::string line = csv.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> f;
    size_t s = 0;
    for (size_t c = line.find(','); ; c = line.find(',', s)) {
      f.push_back(line.substr(s, c == std::string::npos ? std::string::npos : c - s));
      if (c == std::string::npos) break;
      s = c + 1;
    }
    std::tm tm{};
    strptime(f[2].c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    tm.tm_isdst = -1;
    TickRow row{std::mktime(&tm), std::atof(f[3].c_str()), std::atof(f[4].c_str()), std::atof(f[5].c_str())};
    row.bid = std::atof(f[6].c_str());
    row.bidVolume = std::atof(f[7].c_str());
    row.ask = std::atof(f[8].c_str());
    row.askVolume = std::atof(f[9].c_str());
    row.open = std::atof(f[10].c_str());
    row.high = std::atof(f[11].c_str());
    row.low = std::atof(f[12].c_str());
    rows.push_back(row);
  }
  // Split into trading days: the volume starts afresh with each day.
  std::vector<TickRow> day;
  for (const TickRow& r : rows) {
    if (!day.empty() && r.volume < day.back().volume) {
      out.push_back({{}, day});
      day.clear();
    }
    day.push_back(r);
  }
  if (!day.empty()) out.push_back({{}, day});
  return out;
}

void AddToBar(std::vector<BarRecord>& bars, const std::string& code, std::time_t key, const TickRow& r, double d) {
  if (bars.empty() || bars.back().tradeTime != static_cast<double>(key)) {
    BarRecord b{};
    std::snprintf(b.code, sizeof b.code, "%s", code.c_str());
    b.tradeTime = static_cast<double>(key);
    b.open = b.close = b.high = b.low = r.price;
    b.volume = d;
    b.interest = r.interest;
    b.buyPrice = r.price - 1;
    b.sellPrice = r.price + 1;
    bars.push_back(b);
    return;
  }
  BarRecord& b = bars.back();
  b.close = r.price;
  b.high = std::max(b.high, r.price);
  b.low = std::min(b.low, r.price);
  b.volume += d;
  b.interest = r.interest;
}

// Minute, hour (60 trading minutes) and day bars of one trading day, and
// its ticks as tick records (the day's open, high and low so far, the
// cumulative volume, best bid and ask).
struct DayBars {
  Date day;
  std::vector<BarRecord> f, h, d, t;
};

BarRecord TickRecord(const std::string& code, const TickRow& r) {
  BarRecord b{};
  std::snprintf(b.code, sizeof b.code, "%s", code.c_str());
  b.tradeTime = static_cast<double>(r.t);
  b.open = r.open;
  b.close = r.price;
  b.high = r.high;
  b.low = r.low;
  b.volume = r.volume;
  b.interest = r.interest;
  b.buyPrice = r.bid;
  b.buyVolume = r.bidVolume;
  b.sellPrice = r.ask;
  b.sellVolume = r.askVolume;
  return b;
}

std::vector<DayBars> BuildBars(const Product& p, const std::string& code) {
  std::vector<DayBars> out;
  const auto days = DayTicks(p, code);
  for (size_t i = 0; i < days.size() && i < TickDays().size(); ++i) {
    const Date date = TickDays()[i];
    auto sessions = p.sessions;
    if (Weekday(date) == 0 && sessions.front().fromOffset < 0) {
      sessions.front().fromOffset = -3;
      sessions.front().toOffset = sessions.front().toOffset == -1 ? -3 : -2;
    }
    const std::time_t base = Midnight(date);
    auto at = [&](int offset, int hhmm) { return base + offset * 86400 + (hhmm / 100) * 3600 + (hhmm % 100) * 60; };
    DayBars bars{date, {}, {}, {}, {}};
    double last = -1;
    for (const TickRow& r : days[i].second) {
      const double d = last < 0 ? 0 : std::max(0.0, r.volume - last);
      last = r.volume;
      bars.t.push_back(TickRecord(code, r));
      // The minute slot of the tick: a tick before the open joins the first
      // minute, one on a session's closing second its last minute.
      std::time_t key = 0;
      long minutesBefore = 0;
      bool found = false;
      for (const Session& s : sessions) {
        const std::time_t from = at(s.fromOffset, s.from), to = at(s.toOffset, s.to);
        if (r.t < from && !found && &s == &sessions.front()) {
          key = from, found = true;
          break;
        }
        if (r.t >= from && r.t <= to) {
          key = from + std::min<std::time_t>((r.t - from) / 60, (to - from) / 60 - 1) * 60;
          minutesBefore += (key - from) / 60;
          found = true;
          break;
        }
        minutesBefore += (to - from) / 60;
      }
      if (!found) continue;
      AddToBar(bars.f, code, key, r, d);
      // Hour bars: every 60 trading minutes, keyed at the first minute's slot.
      const long hourIndex = minutesBefore / 60;
      if (bars.h.empty() || static_cast<long>(bars.h.size()) - 1 < hourIndex) AddToBar(bars.h, code, key, r, d);
      else AddToBar(bars.h, code, static_cast<std::time_t>(bars.h.back().tradeTime), r, d);
      AddToBar(bars.d, code, base, r, d);
    }
    out.push_back(std::move(bars));
  }
  return out;
}

std::string Bytes(const std::vector<BarRecord>& bars) {
  return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(BarRecord));
}

bool WriteGzip(const fs::path& path, const std::string& data) {
  const std::string tmp = path.string() + ".tmp";
  gzFile f = gzopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "mdgen: cannot write %s: %s\n", tmp.c_str(), plat::ErrorText(errno).c_str());
    return false;
  }
  const bool ok = data.empty() || gzwrite(f, data.data(), static_cast<unsigned>(data.size())) == static_cast<int>(data.size());
  if (gzclose(f) != Z_OK || !ok) return false;
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

bool WriteBoth(const fs::path& path, const std::string& data) {
  return WriteText(path, data) && WriteGzip(path.string() + ".qrx", data);
}

std::string DateText(const Date& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.y, d.m, d.d);
  return buf;
}

// The history files of the static file server, below <www>/hisdata/<letter>/:
// day files <yyyy>/<yyyymmdd>/<code>-<c>-<yyyymmdd>.dat (raw and ".qrx"
// gzip) for f, h, d and w (the week's bar up to that day, keyed at its first
// day's bar), and the tick day files of t (every tick of the
// trading day, night session included, as 120-byte tick records); the part files part/<code>_<i>-f.dat.qrx (one per
// day before the last); the all files <code>-<c>.dat.qrx of h and d (every
// day before the last) and of w (every week before the last day's). suitesrv started with "--today 20250307" (the last
// sample day) sends that day's bars in its history replies.
bool WriteHistory(const fs::path& www) {
  bool ok = true;
  for (const auto& [product, code] : TickContracts())
    for (const Product& p : Products()) {
      if (p.code != product) continue;
      const auto days = BuildBars(p, code);
      std::vector<BarRecord> allH, allD;
      // The week bar so far (keyed at its first day's bar), and the weeks before it.
      std::vector<BarRecord> week;
      std::vector<BarRecord> weeks;
      for (size_t i = 0; i < days.size(); ++i) {
        const DayBars& b = days[i];
        const std::string date = DateText(b.day);
        const bool newWeek = i == 0 || Weekday(b.day) <= Weekday(days[i - 1].day) ||
                             Midnight(b.day) - Midnight(days[i - 1].day) >= 7 * 86400;
        if (newWeek && !week.empty()) weeks.push_back(week.front()), week.clear();
        for (const BarRecord& day : b.d) {
          if (week.empty()) {
            week.push_back(day);
            continue;
          }
          BarRecord& w = week.front();
          w.close = day.close, w.high = std::max(w.high, day.high), w.low = std::min(w.low, day.low);
          w.volume += day.volume, w.interest = day.interest;
          w.buyPrice = day.buyPrice, w.buyVolume = day.buyVolume, w.sellPrice = day.sellPrice, w.sellVolume = day.sellVolume;
        }
        for (auto [letter, bars] : {std::pair{'f', &b.f}, {'h', &b.h}, {'d', &b.d}, {'w', &week}, {'t', &b.t}}) {
          const std::string name = code + "-" + letter + "-" + date + ".dat";
          ok &= WriteBoth(www / "hisdata" / std::string(1, letter) / date.substr(0, 4) / date / name, Bytes(*bars));
        }
        if (i + 1 < days.size()) {
          ok &= WriteBoth(www / "hisdata" / "f" / "part" / (code + "_" + std::to_string(i + 1) + "-f.dat"), Bytes(b.f));
          allH.insert(allH.end(), b.h.begin(), b.h.end());
          allD.insert(allD.end(), b.d.begin(), b.d.end());
        }
      }
      ok &= WriteBoth(www / "hisdata" / "h" / (code + "-h.dat"), Bytes(allH));
      ok &= WriteBoth(www / "hisdata" / "d" / (code + "-d.dat"), Bytes(allD));
      // The weeks before the last day's week (none for one sample week).
      ok &= WriteBoth(www / "hisdata" / "w" / (code + "-w.dat"), Bytes(weeks));
    }
  return ok;
}

bool WriteSet(const fs::path& dataDir, const fs::path& configDir) {
  bool ok = Write(dataDir / "Instrument.json", Catalogue());
  ok &= Write(dataDir / "holiday.json", Holidays());
  ok &= Write(dataDir / "OneYearGoods.json", OneYearGoods());
  ok &= Write(dataDir / "FileUpdateTime.json", UpdateTimes());
  ok &= Write(dataDir / "code" / "allzl.json", MainPeriods());
  for (const Product& p : Products()) {
    ok &= Write(dataDir / "code" / (p.code + ".json"), ProductPeriods(p));
    // Each contract's own period, under the contract code as its prefix.
    for (const auto& c : Contracts(p)) {
      Json::Value item;
      item["prefix"] = c.code;
      item["data"].append(PeriodJson(c));
      Json::Value root;
      root["alldata"].append(item);
      ok &= Write(dataDir / "code" / (c.code + ".json"), root);
    }
  }
  ok &= Write(configDir / "tradingtimerule.json", TradingTimeRules());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Writes the suite's sample market data (deterministic, around 2025-03-03).", "mdgen"};
  plat::SetUpCommandLine(app);
  std::string install, server, brokerTable;
  app.add_option("--install", install, "installation folder: contract, holiday and trading-time files")
      ->type_name("DIR");
  app.add_option("--broker", brokerTable,
                 "the sample broker's contract table (simfront's instruments.json): the margin ratios of its "
                 "contracts")
      ->type_name("FILE");
  app.add_option("--server", server, "suitesrv's data folder: the same files, tick files and history")
      ->type_name("DIR");
  app.footer("Exit status: 0 written; 1 a file could not be written; 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (install.empty() && server.empty()) return plat::UsageError(app, "give --install DIR, --server DIR or both");
  BrokerMargins broker;
  if (std::string error; !brokerTable.empty() && !ReadBrokerMargins(brokerTable, broker, error)) {
    std::fprintf(stderr, "mdgen: %s\n", error.c_str());
    return 1;
  }
  bool ok = true;
  if (!install.empty())
    ok &= WriteSet(fs::path(install) / "update", fs::path(install) / "config") &&
          WriteConfigFiles(fs::path(install) / "config", false, broker);
  if (!server.empty())
    ok &= WriteSet(fs::path(server) / "md", fs::path(server) / "www" / "staticfile" / "update") &&
          WriteConfigFiles(fs::path(server) / "www" / "staticfile" / "update", true, broker) &&
          WriteBusinessReplies(fs::path(server) / "md") &&
          WriteStaticSettings(fs::path(server) / "www" / "staticfile") &&
          WriteTicks(fs::path(server) / "md" / "ticks") && Write(fs::path(server) / "md" / "ServerData.json", ServerList()) &&
          WriteText(fs::path(server) / "md" / "ipinfo.txt", "127.0.0.1") &&
          WriteHistory(fs::path(server) / "www") &&
          WriteText(fs::path(server) / "md" / "tradedates.txt", "20250303 20250304 20250305 20250306 20250307\n");
  return ok ? 0 : 1;
}
