// A CTP gateway in an installation folder of its own, connected to a
// simfront of its own, and the messages it delivers.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/ctp/ctp_trader.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

// Every message of the gateway, in the order it came.
class Messages {
 public:
  // The call-back holds a pointer to this object, which must outlive the connection. The hook runs
  // under m_lock and must not call All, Count or the like, which would lock it again. It runs
  // before the message is stored, so a test that sees the message knows its hook has finished.
  TradeMsgCallBack Receiver() {
    return [this](const TradeRspMsg* m) {
      std::lock_guard lock(m_lock);
      if (m_hook) m_hook(*m);
      m_list.push_back(*m);
    };
  }
  // Called with every message while what its pData points at is valid (set
  // before the connection starts).
  void SetHook(std::function<void(const TradeRspMsg&)> hook) { m_hook = std::move(hook); }
  // A snapshot, so callers loop without the lock while more messages arrive. What pData points at
  // may be gone by then.
  std::vector<TradeRspMsg> All() const {
    std::lock_guard lock(m_lock);
    return m_list;
  }
  std::vector<TradeRspMsg> Of(int orderRef) const {
    std::vector<TradeRspMsg> out;
    for (const auto& m : All())
      if (m.orderRef == orderRef) out.push_back(m);
    return out;
  }
  static std::vector<int> Types(const std::vector<TradeRspMsg>& list) {
    std::vector<int> types;
    for (const auto& m : list) types.push_back(m.rspMsgType);
    return types;
  }
  // -2 stands for any order, since -1 is the reference Command gives when none is named.
  std::size_t Count(int type, int orderRef = -2) const {
    std::size_t n = 0;
    for (const auto& m : All()) n += m.rspMsgType == type && (orderRef == -2 || m.orderRef == orderRef);
    return n;
  }
  // Waits for at least n; a test that expects exactly n must check Count afterwards.
  bool WaitCount(int type, std::size_t n, int orderRef = -2) const {
    return suitetest::WaitUntil([&] { return Count(type, orderRef) >= n; });
  }

 private:
  mutable std::mutex m_lock;
  std::vector<TradeRspMsg> m_list;
  std::function<void(const TradeRspMsg&)> m_hook;
};

// One gateway in an installation folder of its own, with its front.
struct Connection {
  explicit Connection(suitetest::SimFront::Options options = {}) : front(std::move(options)) {
    File_SetLogFilePath("system/error/formula.txt");
    gateway.SetCallBack(messages.Receiver());
  }
  ~Connection() {
    // Stopped before the log path is reset, so the lines written by Stop still go to this
    // installation's log.
    gateway.Stop();
    File_SetLogFilePath("");
  }

  // Returns before the login is complete; the answers come later on the library's thread.
  void Start(const std::string& user = "u1", const std::string& password = "x") {
    TradeLoginInfo login;
    login.strFrontAddress = front.front();
    login.strBrokerId = "9999";
    login.strUserId = user;
    login.strPassword = password;
    gateway.Init(login);
  }
  void LogIn() {
    Start();
    // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
    // the failure.
    ASSERT_TRUE(messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  }
  // Counts matches that do not overlap: "aa" is found twice in "aaaa". The text must not be empty,
  // or the search would not advance.
  std::size_t LogCount(const std::string& text) const {
    const std::string log = install.read("system/error/formula.txt");
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
  }

  // Members are destroyed in reverse order: the gateway goes first, while its message receiver,
  // front and folder still exist.
  suitetest::TempInstallDir install;
  suitetest::SimFront front;
  Messages messages;
  CTPTrader gateway;
};

inline suitetest::SimFront::Options Scenario(const std::string& scenario) {
  suitetest::SimFront::Options options;
  options.scenarios = {scenario};
  return options;
}

inline TradeCommand Command(int type, const std::string& code = "", const std::string& exchange = "", int vol = 0,
                     double price = 0, int orderRef = -1) {
  TradeCommand c;
  c.commandType = type;
  c.strCode = code;
  c.strExchangeId = exchange;
  c.vol = vol;
  c.price = price;
  c.orderRef = orderRef;
  return c;
}

inline Json::Value Parse(const std::string& line) {
  Json::Value v;
  std::istringstream in(line);
  in >> v;
  return v;
}

