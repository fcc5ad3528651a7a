// The engine's own records (accounts, sessions, orders, requests) and the
// small helpers its source files share. Internal to simfront.
#pragma once

#include <json/value.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine.h"

namespace simfront {

inline constexpr double kPriceEpsilon = 1e-8;
inline constexpr int kLoginFailuresAllowed = 5;
// The Content field of settlement and notice records holds 500 bytes and its NUL.
inline constexpr std::size_t kContentBytes = 500;

// A line of positions: contract, long or short, position date ('1' today,
// '2' earlier lots on exchanges that keep them apart).
using LineKey = std::tuple<std::string, bool, char>;

inline std::string Member(const Json::Value& f, const char* key) {
  const Json::Value& v = f[key];
  return v.isString() ? v.asString() : std::string();
}
inline char CharMember(const Json::Value& f, const char* key) {
  const std::string s = Member(f, key);
  return s.empty() ? '\0' : s[0];
}
inline int IntMember(const Json::Value& f, const char* key) {
  const Json::Value& v = f[key];
  return v.isInt() ? v.asInt() : 0;
}
inline double DoubleMember(const Json::Value& f, const char* key) {
  const Json::Value& v = f[key];
  return v.isNumeric() ? v.asDouble() : 0.0;
}

inline std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline bool KeepsTodayApart(const std::string& exchange) { return exchange == "SHFE" || exchange == "INE"; }

inline std::string Money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// ---- Records kept by the engine ------------------------------------------------------

struct Engine::Detail {
  std::string code;
  bool isLong = true;
  bool today = true;
  std::string openDate;
  std::string tradeId;
  int volume = 0;
  double openPrice = 0;
  int closeVolume = 0;
  double closeAmount = 0;
  double closeProfit = 0;
};

struct Engine::Account {
  AccountConfig cfg;
  double deposit = 0, withdraw = 0;
  double closeProfit = 0, commission = 0;
  double frozenMargin = 0, frozenCommission = 0;
  std::vector<Detail> details;
  struct Activity {
    int openVolume = 0, closeVolume = 0;
    double openAmount = 0, closeAmount = 0, closeProfit = 0, commission = 0;
  };
  std::map<LineKey, int> ydStart;   // lots of the line at the start of the day
  std::map<LineKey, int> frozen;    // lots held back by working close orders
  std::map<LineKey, Activity> activity;
  bool confirmed = false;
  int loginFailures = 0;  // failed logins in a row; kLoginFailuresAllowed locks the account
  std::chrono::system_clock::time_point lockedSince;  // when the last lock began
  long long maxOrderRef = 0;
  long long seq = 0;  // private topic
  std::vector<std::pair<long long, Json::Value>> journal;
  std::vector<Order*> orders;
  std::vector<Json::Value> trades;
  std::vector<Json::Value> transfers;  // bank-futures transfers of the day
  // Positions of the Sharp-Point-shaped side: lots from earlier days on one
  // side, today's long and short lots, with their amounts (price x lots).
  struct SpPosition {
    int previousQty = 0;
    char buySell = 'B';
    double previousAmount = 0;
    int longQty = 0, shortQty = 0;
    double longAmount = 0, shortAmount = 0;
  };
  std::map<std::string, SpPosition> spPositions;

  const std::string& FundPassword() const { return cfg.fundPassword.empty() ? cfg.password : cfg.fundPassword; }
};

struct Engine::Session {
  int conn = -1;
  std::string peer;
  bool hello = false;
  bool authenticated = false;
  bool loggedIn = false;
  bool external = false;  // orders placed by other software (control command)
  bool sp = false;        // a connection of the Sharp-Point-shaped side
  Account* account = nullptr;
  std::string userId, productInfo;
  int frontId = 0, sessionId = 0;
  std::string privateMode = "restart";
  long long privateSeq = 0;
  std::string privateDay;
  std::set<std::string> orderRefs;
};

struct Engine::Order {
  enum class Close { kOpen, kToday, kYesterday, kAny };
  Account* account = nullptr;
  const Instrument* instrument = nullptr;
  Json::Value input;
  std::string orderRef, sysId, userId, productInfo;
  int frontId = 0, sessionId = 0, requestId = 0;
  char direction = '0', offset = '0', hedge = '1';
  Close close = Close::kOpen;
  double limit = 0;
  int volume = 0, traded = 0;
  char status = 'a', submitStatus = '0';
  std::string statusMsg, insertDate, insertTime, updateTime, cancelTime;
  int sequenceNo = 0;
  double frozenMarginPerLot = 0, frozenCommissionPerLot = 0;

  bool working() const { return status == '3' || status == '1' || status == 'a'; }
  bool isBuy() const { return direction == '0'; }
  // The line a closing order takes its lots from.
  LineKey line() const {
    return {instrument->code, !isBuy(), close == Close::kYesterday ? '2' : '1'};
  }
};

// An order of the Sharp-Point-shaped side.
struct Engine::SpOrder {
  Account* account = nullptr;
  const Instrument* instrument = nullptr;
  Json::Value input;  // the order record as the client sent it
  int orderNo = 0;
  int qty = 0, traded = 0;
  double price = 0, tradedAmount = 0;
  char buySell = 'B';
  int status = 1;  // working
  long long timeStamp = 0;
};

struct Engine::Request {
  std::string name;
  int id = 0;
  Json::Value f;
};

inline double Fee(const Instrument& in, double price, int volume, bool open, bool today) {
  const Commission& c = in.commission;
  const double value = price * volume * in.multiple;
  if (open) return value * c.openByMoney + volume * c.openByVolume;
  if (today) return value * c.closeTodayByMoney + volume * c.closeTodayByVolume;
  return value * c.closeByMoney + volume * c.closeByVolume;
}

inline double MarginRatio(const Instrument& in, bool isLong) { return isLong ? in.longMargin : in.shortMargin; }

}  // namespace simfront
