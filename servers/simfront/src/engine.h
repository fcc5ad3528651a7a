// The simulated broker behind simfront's connections: sessions and their
// login chain, accounts with positions and funds, orders matched against
// quotes, queries, and the scenarios that make it misbehave on purpose.
//
// The engine knows nothing of sockets: the server hands it each connection's
// messages (already read as JSON) and it answers through `Transport`. It is
// driven from one thread.
#pragma once

#include <json/value.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data.h"

namespace simfront {

class Transport {
 public:
  virtual ~Transport() = default;
  // Send one message on a connection.
  virtual void Send(int conn, const Json::Value& message) = 0;
  // Say goodbye with a reason and close the connection.
  virtual void Close(int conn, int reason) = 0;
  // One line of the request log.
  virtual void Log(Json::Value entry) = 0;
};

// Error ids and texts of this front.
namespace err {
inline constexpr int kNotSupported = 1;
inline constexpr int kInvalidLogin = 3;
inline constexpr int kNotLoggedIn = 6;
inline constexpr int kWrongInvestor = 9;
inline constexpr int kBadField = 15;
inline constexpr int kNoInstrument = 16;
inline constexpr int kDuplicateOrderRef = 22;
inline constexpr int kOrderNotFound = 25;
inline constexpr int kOrderFinished = 26;
inline constexpr int kOverClose = 30;
inline constexpr int kNoMoney = 31;
inline constexpr int kNotConfirmed = 42;
inline constexpr int kAlreadyLoggedIn = 43;
inline constexpr int kConfirmFailed = 44;
inline constexpr int kAuthFailed = 63;
inline constexpr int kNotAuthenticated = 64;
inline constexpr int kTooManyFailures = 75;
inline constexpr int kBankNotRegistered = 120;
inline constexpr int kBankPasswordWrong = 121;
inline constexpr int kFundPasswordWrong = 122;
inline constexpr int kBankNoMoney = 123;
inline constexpr int kWithdrawTooMuch = 124;
inline constexpr int kOldPasswordWrong = 131;
inline constexpr int kNewPasswordInvalid = 132;
// The text of an id ("CTP:错误 N" for ids without one).
std::string Text(int id);
}  // namespace err

class Engine {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  Engine(Data data, Transport& transport, Clock clock = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // A new connection; `sp`: on the Sharp-Point-shaped port.
  void Connected(int conn, const std::string& peer, bool sp = false);
  void Disconnected(int conn);
  // A message of a connection (its opening line or a request). False when it
  // is not a message of the protocol: the server then closes the connection.
  bool Message(int conn, const Json::Value& message);
  // A new quote: working orders of the contract are matched against it.
  void QuoteUpdate(const std::string& code, const Quote& quote);
  // A test command (README: control commands); the reply object.
  Json::Value Control(const Json::Value& command);

  const std::string& TradingDay() const { return m_tradingDay; }

  // Internal records, public for the implementation's helpers.
  struct Session;
  struct Account;
  struct Order;
  struct Detail;
  struct SpOrder;

 private:
  struct Request;

  // Connection and login chain.
  void Hello(Session& s, const Json::Value& hello);
  void Authenticate(Session& s, const Request& r);
  void Login(Session& s, const Request& r);
  void Logout(Session& s, const Request& r);
  void ConfirmSettlement(Session& s, const Request& r);
  void MaybeDisconnect(Session& s, const char* step);

  // Orders.
  void InsertOrder(Session& s, const Request& r);
  void CancelOrder(Session& s, const Request& r);
  void TryMatch(Order& order);
  void Fill(Order& order, int volume, double price);
  void Cancel(Order& order);

  // Queries.
  void Query(Session& s, const Request& r);

  // The Sharp-Point-shaped side (sp.cpp).
  void SpMessage(Session& s, const Request& r);
  void SpLogin(Session& s, const Request& r);
  void SpAddOrder(Session& s, const Request& r);
  void SpDeleteOrder(Session& s, const Request& r);
  void SpTryMatch(SpOrder& o);
  void SpFill(SpOrder& o, int lots, double price);
  void SpPublishOrder(const SpOrder& o);
  void SpPublish(Account& a, const std::string& cb, const Json::Value& fields);
  void SpPushAccount(Account& a);
  void SpSend(Session& s, const std::string& cb, const Json::Value& fields,
              Json::Value extra = Json::Value(Json::objectValue));
  Json::Value SpControl(const std::string& cmd, const Json::Value& command);
  long long NowSeconds() const;

  // Bank-futures transfers and password changes.
  void BankRequest(Session& s, const Request& r);
  void ChangePassword(Session& s, const Request& r);

  // Replies.
  void Reply(int conn, const std::string& cb, int id, bool last, const Json::Value* record,
             int errorId, const std::string& errorText = "");
  void ReplySeries(int conn, const std::string& cb, int id, const std::vector<Json::Value>& records);
  void Publish(Account& account, const std::string& cb, const Json::Value& record,
               const Json::Value* rspInfo = nullptr);
  void Replay(Session& s, long long afterSeq);

  // Records.
  Json::Value OrderRecord(const Order& o) const;
  Json::Value PositionRecords(const Account& a, const std::string& code) const;
  Json::Value AccountRecord(const Account& a) const;

  Account* FindAccount(const std::string& broker, const std::string& user);
  const Instrument* FindInstrument(const std::string& code) const;
  Session* FindSession(int conn);
  Order* FindOrderBySysId(const std::string& sysId);
  std::string Date() const;
  std::string Time() const;

  Data m_data;
  Transport& m_transport;
  Clock m_clock;
  std::string m_tradingDay;
  std::map<int, std::unique_ptr<Session>> m_sessions;
  std::vector<std::unique_ptr<Account>> m_accounts;
  std::deque<std::unique_ptr<Order>> m_orders;
  std::vector<std::unique_ptr<Session>> m_external;  // sessions of other software
  int m_nextSessionId;
  int m_disconnectsLeft;
  long long m_nextOrderSysId = 1;
  long long m_nextTradeId = 1;
  int m_nextSequence = 1;
  int m_nextPlateSerial = 1;
  std::deque<std::unique_ptr<SpOrder>> m_spOrders;
  int m_nextSpOrderNo = 5001;
  long long m_nextSpTradeNo = 0x5A17C0DE00000001LL;
  std::vector<std::pair<Account*, Json::Value>> m_heldSpTrades;  // trade reports held back by the scenario
  Json::Value* m_controlCapture = nullptr;  // replies to the control pseudo-session
  std::string m_fixedDate, m_fixedTime;     // the clock as a test set it ("" : the real one)
};

}  // namespace simfront
