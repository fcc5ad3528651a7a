// What simfront serves: accounts, contracts, opening quotes, texts and the
// scenario, read from its data folder (--data; default simfrontdata/ of the
// installation folder, shipped from servers/simfront/data/). Every file may
// be missing; a broken one stops the start with the file and the problem
// named.
//
//   accounts.json     {"accounts":[{"broker","user","password","fundPassword",
//                     "appId","authCode","name","idCard","phone","address",
//                     "openDate","preBalance","positions":[{"code","direction":
//                     "long"/"short","volume","openPrice","openDate"}],"banks":
//                     [{"bankId","bankBranchId","bankAccount","brokerBranchId",
//                     "currency","password","customerName","balance"}]}]}
//                     positions are held from earlier days; an account with an
//                     authCode must pass ReqAuthenticate with that code and
//                     appId before it can log in; fundPassword is the capital
//                     password (default: the login password); banks are the
//                     registered bank accounts with their bank passwords and
//                     balances
//   banks.json        {"banks":[{"broker","bankId","branchId","name"}]}: the
//                     banks each broker has a transfer contract with
//   instruments.json  {"instruments":[{"code","exchange","name","product",
//                     "productClass","multiple","tick","preSettlement",
//                     "upperLimit","lowerLimit","longMargin","shortMargin",
//                     "expireDate","commission":{"openByMoney","openByVolume",
//                     "closeByMoney","closeByVolume","closeTodayByMoney",
//                     "closeTodayByVolume"}}]}
//   quotes.json       {"quotes":[{"code","last","bid","ask"}]}: the quotes at start
//   scenario.json     scenario keys (Scenario below)
//   holiday.json      {"data":[{"wday","utime"}]}: the days without trading,
//                     each by the time of its local midnight (seconds since
//                     1970), as servers/mdgen writes an installation's
//                     holiday file; without it only Saturdays and Sundays
//                     have no trading
//   settlement.txt,   UTF-8 texts of the settlement and notice queries (an
//   notice.txt        empty file: no records); without settlement.txt a short
//                     statement is made from the account
//
// The shipped accounts are test fixtures and hold clear-text passwords
// (login, capital and bank passwords); the front never writes them anywhere
// (the request log masks them).
#pragma once

#include <json/value.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace simfront {

struct Commission {
  double openByMoney = 0, openByVolume = 0;
  double closeByMoney = 0, closeByVolume = 0;
  double closeTodayByMoney = 0, closeTodayByVolume = 0;
};

struct Instrument {
  std::string code, exchange, name, product;
  char productClass = '1';
  int multiple = 1;
  double tick = 1;
  double preSettlement = 0;
  double upperLimit = 0, lowerLimit = 0;  // 0: no limit
  double longMargin = 0, shortMargin = 0;  // ratios by money
  std::string expireDate;
  Commission commission;
};

// A position held from an earlier day.
struct HeldPosition {
  std::string code;
  bool isLong = true;
  int volume = 0;
  double openPrice = 0;
  std::string openDate;  // "" : the day before the trading day
};

// A bank account registered for a futures account (bank-futures transfers).
struct BankRegistration {
  std::string bankId, bankBranchId, bankAccount, brokerBranchId;
  std::string currency = "CNY";
  std::string password;  // the bank password
  std::string customerName;
  double balance = 0;    // money in the bank account
};

// A bank the broker has a transfer contract with.
struct ContractBank {
  std::string broker, bankId, branchId, name;
};

struct AccountConfig {
  std::string broker, user, password;
  std::string fundPassword;     // capital password ("" : the login password)
  std::vector<BankRegistration> banks;
  std::string appId, authCode;  // authCode "" : no client authentication needed
  std::string name, idCard, phone, address, openDate;
  double preBalance = 0;
  std::vector<HeldPosition> positions;
};

struct Quote {
  double last = 0, bid = 0, ask = 0;
};

// Everything a test can turn on; defaults make an ordinary broker. The keys
// are the members' names (scenario.json, --scenario key=value, the control
// command "scenario").
struct Scenario {
  int authError = 0;                 // refuse every authentication with this error id
  int loginError = 0;                // refuse every login with this error id
  std::string loginNotice = "正确";  // ErrorMsg of a successful login
  int settlementError = 0;           // refuse the settlement confirmation
  // "connect", "authenticate", "login" or "settlement": close the connection
  // right after that step, disconnectTimes times, with disconnectReason.
  std::string disconnectAfter;
  int disconnectReason = 4097;
  int disconnectTimes = 1;           // how many connections it happens to
  bool tradeBeforeOrder = false;     // OnRtnTrade before the order state of a fill
  int tradesPerState = 1;            // 2: a fill comes as two trades after one order state
  // A front that repeats its trade notices: "same" sends each OnRtnTrade a
  // second time under the same number, "renumbered" publishes it again as a
  // new message of the private topic (the next number); "" sends it once.
  std::string repeatTrades;
  // Every login is sent the day's private messages again from the first,
  // whatever its subscription (a front that ignores quick and resume).
  bool replayOnLogin = false;
  // Every login is sent each trade of the day once more as a new message of
  // the private topic (numbers above the topic's last): a front that
  // renumbers its trades after a relogin, so only a trade's ExchangeID and
  // TradeID tell it was sent before.
  bool republishOnLogin = false;
  int rejectInsert = 0;              // refuse every order at the front (OnRspOrderInsert)
  // The exchange refuses every order with this text: order state '5',
  // submit state '4', no OrderSysID, then OnErrRtnOrderInsert.
  std::string rejectStatus;
  bool autoMatch = true;             // match limit orders against the quotes
  int frontId = 1;
  int sessionId = 1;                 // SessionID of the first login, counted up
  long long maxOrderRef = -1;        // MaxOrderRef at login (64 bits); below 0: the account's highest today
  std::string tradingDay;            // "" : today
  int queryRate = 0;                 // queries per second, announced to the library
  int maxPending = 0;                // queries waiting for their answer, announced
  // Sharp-Point side: the login reply comes before the connection report
  // with this index (0-2), or after all three (3).
  int spLoginReplyAt = 3;
  bool spHoldTrades = false;         // Sharp-Point side: trade reports wait for the control command "spTrades"
  int spRejectAdd = 0;               // Sharp-Point side: refuse every order with this code
};

struct Data {
  std::vector<AccountConfig> accounts;
  std::vector<ContractBank> contractBanks;
  std::vector<Instrument> instruments;
  std::map<std::string, Quote> quotes;
  std::optional<std::string> settlementText;  // none: a statement is made from the account
  std::string noticeText;
  std::set<std::string> holidays;  // YYYYMMDD of the days without trading (holiday.json)
  Scenario scenario;
  // How long five failed logins in a row lock an account, in seconds
  // (the command line's --login-lock); the count starts afresh after it.
  int loginLockSeconds = 60;
};

// Read the data folder; false with `error` naming the folder or file and the
// problem: a folder that does not exist, is not a folder or cannot be read
// stops the start as a broken file does.
bool LoadDataFolder(const std::string& folder, Data& data, std::string& error);

// The trading day of a calendar date (YYYYMMDD): the date itself when it is
// neither a Saturday, a Sunday nor one of `holidays`, else the next such day
// (within a year; the date itself when a year holds none). A text that is not
// a date is given back as it is. Any thread.
std::string TradingDayOn(const std::string& date, const std::set<std::string>& holidays);
// True for a calendar date written YYYYMMDD (the form of a trading day).
bool IsDateText(const std::string& text);

// A preset name or "key=value" with a key of the scenario file; --scenario
// specs apply in order, after scenario.json. The presets: "login-ok"
// (nothing), "login-error" (loginError=3), "settlement-refused"
// (settlementError=44), "disconnect" (disconnectAfter=settlement, reason
// 4097), "trade-before-order" (tradeBeforeOrder=true), "two-trades"
// (tradesPerState=2), "reject-insert" (rejectInsert=15), "reject-status"
// (rejectStatus=交易所拒绝: 价格超出涨跌停板).
bool ApplyScenarioSpec(Scenario& scenario, const std::string& spec, std::string& error);
// Members of a scenario object (the scenario file, the control command).
bool ApplyScenarioJson(Scenario& scenario, const Json::Value& object, std::string& error);

}  // namespace simfront
