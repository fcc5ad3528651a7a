/*
 * Fills a Data from the JSON and text files of one folder and applies scenario settings to a
 * Scenario. LoadDataFolder checks the folder, parses each JSON file into one reused root, hands
 * that root to the loader for its list, and last checks the held positions against the contracts.
 * The loaders read members through Reader, which writes typed values into defaulted structs and
 * keeps the first problem in the caller's error string. An error string must therefore be empty on
 * entry, because text left in it counts as a failure. Scenario presets and key=value specs are
 * turned into a JSON object, so that they pass the same checks as the scenario file.
 */
#include "data.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "ctpapi/wire.h"
#include "platform/fileio.h"

namespace simfront {
namespace {

namespace fs = std::filesystem;

// Reads members of one JSON object into typed fields, remembering the first
// problem.
class Reader {
 public:
  // Keeps references to the object and to the error string, so both must outlive the Reader.
  // Several Readers may share one error string: a problem found in a bank or position then also
  // makes ok() false on the Reader of the account around it.
  Reader(const Json::Value& object, std::string where, std::string& error)
      : m_object(object), m_where(std::move(where)), m_error(error) {}

  // A missing member and a JSON null look the same and leave out at its default, unless the member
  // is required. An empty text counts as present, so required does not refuse "".
  void Text(const char* key, std::string& out, bool required = false) {
    const Json::Value& v = m_object[key];
    if (v.isNull()) {
      if (required) Fail(std::string("\"") + key + "\" is missing");
      return;
    }
    if (!v.isString()) return Fail(std::string("\"") + key + "\" is not a text");
    out = v.asString();
  }
  void Number(const char* key, double& out) {
    const Json::Value& v = m_object[key];
    if (v.isNull()) return;
    if (!v.isNumeric()) return Fail(std::string("\"") + key + "\" is not a number");
    out = v.asDouble();
  }
  // isInt also tests the range: 3000000000 does not fit 32 bits and is reported as a problem
  // instead of being cut. JsonCpp takes 2.0 as whole, but not 2.5.
  void Integer(const char* key, int& out) {
    const Json::Value& v = m_object[key];
    if (v.isNull()) return;
    if (!v.isInt()) return Fail(std::string("\"") + key + "\" is not a whole number");
    out = v.asInt();
  }
  // The 64-bit overload, chosen by the type of out; it serves members declared long long, such as
  // maxOrderRef.
  void Integer(const char* key, long long& out) {
    const Json::Value& v = m_object[key];
    if (v.isNull()) return;
    if (!v.isInt64()) return Fail(std::string("\"") + key + "\" is not a whole number of 64 bits");
    out = v.asInt64();
  }
  // Takes the JSON words true and false; the numbers 1 and 0 are refused, so a spec has to say
  // autoMatch=false, not autoMatch=0.
  void Flag(const char* key, bool& out) {
    const Json::Value& v = m_object[key];
    if (v.isNull()) return;
    if (!v.isBool()) return Fail(std::string("\"") + key + "\" is not true or false");
    out = v.asBool();
  }
  // Keeps the first problem and drops later ones. Callers can therefore run through all their
  // reads and checks without testing after each, and still report the problem that came first.
  void Fail(const std::string& what) {
    if (m_error.empty()) m_error = m_where + ": " + what;
  }
  bool ok() const { return m_error.empty(); }

 private:
  const Json::Value& m_object;
  std::string m_where;
  std::string& m_error;
};

// True when the file is there; false with `error` set when it cannot be
// told (a folder on its way that cannot be passed through).
bool FileThere(const std::string& path, bool& there, std::string& error) {
  std::error_code ec;
  there = fs::exists(path, ec);
  if (!ec) return true;
  error = path + ": cannot be read: " + ec.message();
  return false;
}

// The data folder is there, is a folder and can be listed and passed through.
bool CheckFolder(const std::string& folder, std::string& error) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  // Tested ahead of ec, because a missing path may set ec as well and would then be reported as
  // unreadable instead of as missing.
  if (status.type() == fs::file_type::not_found) {
    error = folder + ": no such folder";
    return false;
  }
  if (ec) {
    error = folder + ": cannot be read: " + ec.message();
    return false;
  }
  if (!fs::is_directory(status)) {
    error = folder + ": not a folder";
    return false;
  }
  // Reading the folder needs R_OK and opening a file inside it needs X_OK. Without this test a
  // folder lacking one of them could look like one whose files are merely absent, which is
  // allowed.
  if (::access(folder.c_str(), R_OK | X_OK) != 0) {
    error = folder + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  // Opening the iterator is the real attempt to list the folder; the entries themselves are not
  // used.
  fs::directory_iterator listing(folder, ec);
  if (ec) {
    error = folder + ": cannot be read: " + ec.message();
    return false;
  }
  return true;
}

// The file's JSON object; a missing file gives an empty object.
bool ReadJsonFile(const std::string& path, Json::Value& out, std::string& error) {
  // Cleared first because LoadDataFolder passes the same root for each file. Otherwise a missing
  // file would leave the previous file's members in place.
  out = Json::Value(Json::objectValue);
  bool there = false;
  if (!FileThere(path, there, error)) return false;
  if (!there) return true;
  const auto text = plat::ReadWholeFile(path);
  if (!text) {
    error = path + ": cannot be read";
    return false;
  }
  std::string why;
  if (!ctpwire::ParseMessage(*text, out, why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

// Appends an account once it has been read without a problem. On failure the accounts before it
// stay in data, so data is fit for use only when the result is true. Places in error texts count
// from 1: the first entry is "account 1".
bool LoadAccounts(const Json::Value& root, const std::string& file, Data& data, std::string& error) {
  const Json::Value& list = root["accounts"];
  if (list.isNull()) return true;
  if (!list.isArray()) {
    error = file + ": \"accounts\" is not a list";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const std::string where = file + ": account " + std::to_string(i + 1);
    if (!list[i].isObject()) {
      error = where + ": not an object";
      return false;
    }
    AccountConfig a;
    Reader r(list[i], where, error);
    r.Text("broker", a.broker, true);
    r.Text("user", a.user, true);
    r.Text("password", a.password, true);
    r.Text("appId", a.appId);
    r.Text("authCode", a.authCode);
    r.Text("name", a.name);
    r.Text("idCard", a.idCard);
    r.Text("phone", a.phone);
    r.Text("address", a.address);
    r.Text("openDate", a.openDate);
    r.Number("preBalance", a.preBalance);
    r.Text("fundPassword", a.fundPassword);
    const Json::Value& banks = list[i]["banks"];
    if (!banks.isNull() && !banks.isArray()) r.Fail("\"banks\" is not a list");
    // r.ok() in the condition ends the loop after the first bad bank, since br writes to the same
    // error string. It also skips the loop when "banks" is not a list.
    for (Json::ArrayIndex k = 0; r.ok() && banks.isArray() && k < banks.size(); ++k) {
      if (!banks[k].isObject()) {
        r.Fail("bank " + std::to_string(k + 1) + " is not an object");
        break;
      }
      BankRegistration b;
      Reader br(banks[k], where + ": bank " + std::to_string(k + 1), error);
      br.Text("bankId", b.bankId, true);
      br.Text("bankBranchId", b.bankBranchId);
      br.Text("bankAccount", b.bankAccount, true);
      br.Text("brokerBranchId", b.brokerBranchId);
      br.Text("currency", b.currency);
      br.Text("password", b.password, true);
      br.Text("customerName", b.customerName);
      br.Number("balance", b.balance);
      a.banks.push_back(b);
    }
    const Json::Value& held = list[i]["positions"];
    if (!held.isNull() && !held.isArray()) r.Fail("\"positions\" is not a list");
    for (Json::ArrayIndex k = 0; r.ok() && held.isArray() && k < held.size(); ++k) {
      HeldPosition p;
      Reader pr(held[k], where + ": position " + std::to_string(k + 1), error);
      // A position without "direction" is long. The text is kept apart from p.isLong so that a
      // misspelt side is refused below instead of passing as short.
      std::string side = "long";
      pr.Text("code", p.code, true);
      pr.Text("direction", side);
      pr.Integer("volume", p.volume);
      pr.Number("openPrice", p.openPrice);
      pr.Text("openDate", p.openDate);
      if (side != "long" && side != "short") pr.Fail("\"direction\" is neither long nor short");
      // The default volume is 0, so this check also refuses a position that leaves "volume" out.
      if (p.volume <= 0) pr.Fail("\"volume\" must be above 0");
      p.isLong = side == "long";
      a.positions.push_back(p);
    }
    if (!error.empty()) return false;
    data.accounts.push_back(std::move(a));
  }
  return true;
}

// Works like LoadAccounts. Members left out keep the defaults of Instrument, among them multiple
// 1, tick 1 and no price limits, while code and exchange must be given.
bool LoadInstruments(const Json::Value& root, const std::string& file, Data& data,
                     std::string& error) {
  const Json::Value& list = root["instruments"];
  if (list.isNull()) return true;
  if (!list.isArray()) {
    error = file + ": \"instruments\" is not a list";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const std::string where = file + ": instrument " + std::to_string(i + 1);
    if (!list[i].isObject()) {
      error = where + ": not an object";
      return false;
    }
    Instrument in;
    Reader r(list[i], where, error);
    std::string productClass = "1";
    r.Text("code", in.code, true);
    r.Text("exchange", in.exchange, true);
    r.Text("name", in.name);
    r.Text("product", in.product);
    r.Text("productClass", productClass);
    r.Integer("multiple", in.multiple);
    r.Number("tick", in.tick);
    r.Number("preSettlement", in.preSettlement);
    r.Number("upperLimit", in.upperLimit);
    r.Number("lowerLimit", in.lowerLimit);
    r.Number("longMargin", in.longMargin);
    r.Number("shortMargin", in.shortMargin);
    r.Text("expireDate", in.expireDate);
    // size() counts bytes, so one character outside ASCII is refused too. The class ends up in a
    // single char.
    if (productClass.size() != 1) r.Fail("\"productClass\" is not one character");
    if (in.multiple <= 0) r.Fail("\"multiple\" must be above 0");
    const Json::Value& c = list[i]["commission"];
    // Without "commission" the six rates stay 0 and trading the contract costs no fee. Any value
    // other than an object or null is a problem.
    if (c.isObject()) {
      Reader cr(c, where + ": commission", error);
      cr.Number("openByMoney", in.commission.openByMoney);
      cr.Number("openByVolume", in.commission.openByVolume);
      cr.Number("closeByMoney", in.commission.closeByMoney);
      cr.Number("closeByVolume", in.commission.closeByVolume);
      cr.Number("closeTodayByMoney", in.commission.closeTodayByMoney);
      cr.Number("closeTodayByVolume", in.commission.closeTodayByVolume);
    } else if (!c.isNull()) {
      r.Fail("\"commission\" is not an object");
    }
    if (!error.empty()) return false;
    // Derives a missing product from the letters before the first digit of the code: "rb2410"
    // gives "rb". A code that starts with a digit leaves the product empty.
    if (in.product.empty()) {
      for (const char ch : in.code) {
        if (ch >= '0' && ch <= '9') break;
        in.product += ch;
      }
    }
    in.productClass = productClass.empty() ? '1' : productClass[0];
    data.instruments.push_back(std::move(in));
  }
  return true;
}

bool LoadQuotes(const Json::Value& root, const std::string& file, Data& data, std::string& error) {
  const Json::Value& list = root["quotes"];
  if (list.isNull()) return true;
  if (!list.isArray()) {
    error = file + ": \"quotes\" is not a list";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    std::string code;
    Quote q;
    Reader r(list[i], file + ": quote " + std::to_string(i + 1), error);
    r.Text("code", code, true);
    r.Number("last", q.last);
    r.Number("bid", q.bid);
    r.Number("ask", q.ask);
    if (!error.empty()) return false;
    // A second entry for the same code replaces the first, and the code is not compared with the
    // listed contracts.
    data.quotes[code] = q;
  }
  return true;
}

// Reads the banks of banks.json; the "banks" list inside an account is a different one, with
// accounts, passwords and balances, and is read by LoadAccounts.
bool LoadContractBanks(const Json::Value& root, const std::string& file, Data& data, std::string& error) {
  const Json::Value& list = root["banks"];
  if (list.isNull()) return true;
  if (!list.isArray()) {
    error = file + ": \"banks\" is not a list";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    if (!list[i].isObject()) {
      error = file + ": bank " + std::to_string(i + 1) + " is not an object";
      return false;
    }
    ContractBank b;
    Reader r(list[i], file + ": bank " + std::to_string(i + 1), error);
    r.Text("broker", b.broker, true);
    r.Text("bankId", b.bankId, true);
    r.Text("branchId", b.branchId);
    r.Text("name", b.name, true);
    if (!error.empty()) return false;
    data.contractBanks.push_back(std::move(b));
  }
  return true;
}

// The holiday file: every entry's local date.
bool LoadHolidays(const Json::Value& root, const std::string& file, Data& data, std::string& error) {
  const Json::Value& list = root["data"];
  if (list.isNull()) return true;
  if (!list.isArray()) {
    error = file + ": \"data\" is not a list";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const std::string where = file + ": day " + std::to_string(i + 1);
    // The conditional yields a copy whose life the const reference extends. It keeps ["utime"]
    // from being applied to an entry that is not an object, which the next test then reports.
    const Json::Value& utime = list[i].isObject() ? list[i]["utime"] : Json::Value();
    if (!list[i].isObject()) {
      error = where + ": not an object";
      return false;
    }
    if (!utime.isIntegral()) {
      error = where + ": \"utime\" is " + (utime.isNull() ? "missing" : "not a whole number");
      return false;
    }
    const std::time_t t = static_cast<std::time_t>(utime.asLargestInt());
    std::tm tm{};
    char day[16];
    // The date is that of the process's time zone, so the zone must be the one the file was
    // written for: 1727712000 is midnight of 20241001 at UTC+8 but still 20240930 at UTC. A result
    // of other than eight characters, such as a five-digit year, is refused.
    if (!localtime_r(&t, &tm) || std::strftime(day, sizeof day, "%Y%m%d", &tm) != 8) {
      error = where + ": \"utime\" is no date";
      return false;
    }
    data.holidays.insert(day);
  }
  return true;
}

// Leaves out without a value when the file is missing and sets it to "" when the file is empty.
// The settlement query depends on this difference: no value makes it write a statement, an empty
// text gives no records.
bool ReadText(const std::string& path, std::optional<std::string>& out, std::string& error) {
  bool there = false;
  if (!FileThere(path, there, error)) return false;
  if (!there) return true;
  const auto text = plat::ReadWholeFile(path);
  if (!text) {
    error = path + ": cannot be read";
    return false;
  }
  out = *text;
  return true;
}

}  // namespace

bool ApplyScenarioJson(Scenario& s, const Json::Value& object, std::string& error) {
  if (!object.isObject()) {
    error = "scenario: not an object";
    return false;
  }
  // Must list the same keys as the reads below. A key missing from this list is refused although
  // it is read, and a key listed without a read would be accepted and have no effect.
  static const std::vector<std::string> known = {
      "authError", "loginError", "loginNotice", "settlementError", "disconnectAfter",
      "disconnectReason", "disconnectTimes", "tradeBeforeOrder", "tradesPerState",
      "repeatTrades", "replayOnLogin", "republishOnLogin", "rejectInsert", "rejectStatus", "autoMatch", "frontId", "sessionId", "maxOrderRef",
      "tradingDay", "queryRate", "maxPending", "spLoginReplyAt", "spHoldTrades", "spRejectAdd"};
  for (const auto& key : object.getMemberNames()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      error = "scenario: unknown key \"" + key + "\"";
      return false;
    }
  }
  // Changes go to a copy that starts from the current settings, so keys left out keep their values
  // and an object with any problem leaves s as it was.
  Scenario next = s;
  Reader r(object, "scenario", error);
  r.Integer("authError", next.authError);
  r.Integer("loginError", next.loginError);
  r.Text("loginNotice", next.loginNotice);
  r.Integer("settlementError", next.settlementError);
  r.Text("disconnectAfter", next.disconnectAfter);
  r.Integer("disconnectReason", next.disconnectReason);
  r.Integer("disconnectTimes", next.disconnectTimes);
  r.Flag("tradeBeforeOrder", next.tradeBeforeOrder);
  r.Integer("tradesPerState", next.tradesPerState);
  r.Text("repeatTrades", next.repeatTrades);
  r.Flag("replayOnLogin", next.replayOnLogin);
  r.Flag("republishOnLogin", next.republishOnLogin);
  r.Integer("rejectInsert", next.rejectInsert);
  r.Text("rejectStatus", next.rejectStatus);
  r.Flag("autoMatch", next.autoMatch);
  r.Integer("frontId", next.frontId);
  r.Integer("sessionId", next.sessionId);
  r.Integer("maxOrderRef", next.maxOrderRef);
  r.Text("tradingDay", next.tradingDay);
  r.Integer("queryRate", next.queryRate);
  r.Integer("maxPending", next.maxPending);
  r.Integer("spLoginReplyAt", next.spLoginReplyAt);
  r.Flag("spHoldTrades", next.spHoldTrades);
  r.Integer("spRejectAdd", next.spRejectAdd);
  // The checks look at the merged result in next, not just at the keys given. An empty text means
  // the feature is off and passes.
  const auto& after = next.disconnectAfter;
  if (!after.empty() && after != "connect" && after != "authenticate" && after != "login" &&
      after != "settlement")
    r.Fail("\"disconnectAfter\" is none of connect, authenticate, login, settlement");
  if (next.tradesPerState < 1) r.Fail("\"tradesPerState\" must be 1 or more");
  if (!next.tradingDay.empty() && !IsDateText(next.tradingDay)) r.Fail("\"tradingDay\" is no date YYYYMMDD");
  if (!next.repeatTrades.empty() && next.repeatTrades != "same" && next.repeatTrades != "renumbered")
    r.Fail("\"repeatTrades\" is none of same, renumbered");
  if (!r.ok()) return false;
  s = next;
  return true;
}

bool ApplyScenarioSpec(Scenario& s, const std::string& spec, std::string& error) {
  Json::Value set(Json::objectValue);
  const auto eq = spec.find('=');
  if (eq == std::string::npos) {
    // Changes nothing; in particular it does not take back what earlier specs or the scenario file
    // have set.
    if (spec == "login-ok") return true;
    if (spec == "login-error") {
      set["loginError"] = 3;
    } else if (spec == "settlement-refused") {
      set["settlementError"] = 44;
    } else if (spec == "disconnect") {
      set["disconnectAfter"] = "settlement";
    } else if (spec == "trade-before-order") {
      set["tradeBeforeOrder"] = true;
    } else if (spec == "two-trades") {
      set["tradesPerState"] = 2;
    } else if (spec == "reject-insert") {
      set["rejectInsert"] = 15;
    } else if (spec == "reject-status") {
      set["rejectStatus"] = "交易所拒绝: 价格超出涨跌停板";
    } else {
      error = "scenario: unknown name \"" + spec + "\"";
      return false;
    }
    return ApplyScenarioJson(s, set, error);
  }
  // Splits at the first '=', so the value itself may hold further ones.
  const std::string key = spec.substr(0, eq);
  const std::string text = spec.substr(eq + 1);
  // A value that reads as JSON (number, true, false, quoted text) is taken as such.
  Json::Value value;
  std::string ignored;
  Json::Value wrapped;
  // loginError=3 parses as {"v":3} and becomes a number, while disconnectAfter=login does not
  // parse and stays text. A text made of digits needs its own quotes, as in tradingDay="20241008",
  // since a bare 20241008 would arrive as a number and be refused.
  if (ctpwire::ParseMessage("{\"v\":" + text + "}", wrapped, ignored))
    value = wrapped["v"];
  else
    value = text;
  set[key] = value;
  return ApplyScenarioJson(s, set, error);
}

bool IsDateText(const std::string& text) {
  using namespace std::chrono;
  // The digit test comes first so that std::stoi below cannot throw; ok() then checks the
  // calendar, so "20230229" is no date but "20240229" is.
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return year_month_day{year{std::stoi(text.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(text.substr(4, 2)))},
                        day{static_cast<unsigned>(std::stoi(text.substr(6, 2)))}}
      .ok();
}

std::string TradingDayOn(const std::string& date, const std::set<std::string>& holidays) {
  using namespace std::chrono;
  if (!IsDateText(date)) return date;
  const year_month_day given{year{std::stoi(date.substr(0, 4))}, month{static_cast<unsigned>(std::stoi(date.substr(4, 2)))},
                             day{static_cast<unsigned>(std::stoi(date.substr(6, 2)))}};
  sys_days d{given};
  // Starts with the date itself and tries 367 days at most. With 20241001 to 20241007 as holidays,
  // 20241005 passes over Saturday, Sunday and the holiday on Monday and gives 20241008.
  for (int i = 0; i <= 366; ++i, d += days{1}) {
    const weekday w{d};
    if (w == Saturday || w == Sunday) continue;
    const year_month_day ymd{d};
    char text[16];
    // Written in the same form as the entries of holidays, which are compared as text.
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    if (!holidays.count(text)) return text;
  }
  return date;
}

bool LoadDataFolder(const std::string& folder, Data& data, std::string& error) {
  // Resets everything in data, loginLockSeconds included, so a caller that sets its own value has
  // to do so after this call.
  data = Data{};
  if (!CheckFolder(folder, error)) return false;
  Json::Value root;
  const std::string accounts = folder + "/accounts.json";
  if (!ReadJsonFile(accounts, root, error) || !LoadAccounts(root, accounts, data, error)) return false;
  const std::string instruments = folder + "/instruments.json";
  if (!ReadJsonFile(instruments, root, error) || !LoadInstruments(root, instruments, data, error))
    return false;
  const std::string banks = folder + "/banks.json";
  if (!ReadJsonFile(banks, root, error) || !LoadContractBanks(root, banks, data, error)) return false;
  const std::string quotes = folder + "/quotes.json";
  if (!ReadJsonFile(quotes, root, error) || !LoadQuotes(root, quotes, data, error)) return false;
  const std::string scenario = folder + "/scenario.json";
  if (!ReadJsonFile(scenario, root, error)) return false;
  // Skipped for a missing or empty scenario file. The path is put in front since ApplyScenarioJson
  // names just "scenario".
  if (!root.empty() && !ApplyScenarioJson(data.scenario, root, error)) {
    error = scenario + ": " + error;
    return false;
  }
  const std::string holidays = folder + "/holiday.json";
  if (!ReadJsonFile(holidays, root, error) || !LoadHolidays(root, holidays, data, error)) return false;
  if (!ReadText(folder + "/settlement.txt", data.settlementText, error)) return false;
  std::optional<std::string> notice;
  if (!ReadText(folder + "/notice.txt", notice, error)) return false;
  data.noticeText = notice.value_or("");
  // Has to wait until both accounts and instruments are loaded. It compares codes alone, and one
  // unlisted code stops the whole load.
  for (const auto& a : data.accounts)
    for (const auto& p : a.positions) {
      bool known = false;
      for (const auto& in : data.instruments) known = known || in.code == p.code;
      if (!known) {
        error = accounts + ": account " + a.user + " holds " + p.code + ", which " + instruments +
                " does not list";
        return false;
      }
    }
  return true;
}

}  // namespace simfront
