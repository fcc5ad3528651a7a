// The simulated broker behind simfront's connections: sessions and their
// login chain, accounts with positions and funds, orders matched against
// quotes, queries, and the scenarios that make it misbehave on purpose.
//
// The engine knows nothing of sockets: the server hands it each connection's
// messages (already read as JSON) and it answers through `Transport`. It is
// driven from one thread.
//
// Behaviour of the CTP-shaped side:
// - Login chain: ReqAuthenticate (error 63 for a wrong code or app id),
//   ReqUserLogin (3 wrong user or password, 64 not authenticated when the
//   account needs it, 75 after five failures in a row, 43 already logged in),
//   ReqSettlementInfoConfirm (orders before it: 42). Each login is a new
//   session: FrontID, SessionID, MaxOrderRef.
// - OrderRef must be unique within a session (22); an empty one gets the next
//   free number. Only limit orders ('2'); volume above 0; the exchange, when
//   given, must be the contract's (16).
// - Offsets: on SHFE and INE close-today ('3') takes today's lots, close and
//   close-yesterday ('1', '4') earlier lots, each refused (30) when not enough
//   are free; on other exchanges any close takes earlier lots first, then
//   today's. Working close orders freeze their lots (ShortFrozen on a long
//   line, LongFrozen on a short one). Opening needs margin and fee within the
//   available funds (31).
// - An accepted order: OnRtnOrder 'a' (submit '0', with its OrderSysID), then
//   '3' (submit '3'), then matching: a buy fills at the ask when ask <= limit,
//   a sell at the bid when bid >= limit (the last price when a side is 0), the
//   whole remaining volume, as order state '0' or '1' followed by OnRtnTrade.
//   A limit outside upperLimit/lowerLimit, or one that is no whole number of
//   the contract's tick, is refused by the exchange.
// - ReqOrderAction finds the order by OrderSysID (and ExchangeID) or by
//   FrontID, SessionID and OrderRef (0 means the own session): unknown 25
//   (OnRspOrderAction), finished 26 (OnErrRtnOrderAction), else order state '5'.
// - Funds: balance = pre-balance + close profit + position profit - commission;
//   today's lots are valued from their open price, earlier lots from the
//   pre-settlement price, both marked to the last price; margin = that basis x
//   lots x multiple x the side's ratio.
// - Queries answer as a series: every record a call-back, only the last
//   flagged; nothing found is one call-back without a record. Successful query
//   answers carry no result info. A BrokerID or InvestorID other than the
//   session's is refused (9). Settlement and notice texts come in pieces of
//   500 GBK bytes.
// - Bank side: ReqQryAccountregister lists the account's registered banks,
//   ReqQryContractBank the broker's contract banks, ReqQryTransferSerial the
//   day's transfers. A balance question (TradeCode "204002") or a transfer
//   ("202001" bank to futures, "202002" futures to bank) needs a registered
//   BankID + BankAccount (else 120), the bank password (121), the capital
//   password (122) and, for transfers, an amount above 0 (15); a refusal
//   comes through the request's OnRsp call-back and its OnErrRtn notice. The
//   bank's answer is an OnRtn notice on the private topic with ErrorMsg
//   "交易成功", or 123 (bank balance too small) / 124 (more than
//   WithdrawQuota) for transfers, which join the day's serials either way
//   (PlateSerial counted from 1). A transfer moves the bank balance and the
//   account's Deposit / Withdraw.
// - Password changes: ReqUserPasswordUpdate and
//   ReqTradingAccountPasswordUpdate need the old password (131) and a new one
//   of 1-40 characters (132); the change lasts while simfront runs.
// - Order states, trades and their errors go to every logged-in session of
//   the investor (the private topic), numbered; a login with "restart" gets
//   the day's messages again, "resume" those after the number it last saw,
//   "quick" none. The login answer carries the topic's last number beside it
//   ("privateSeq"), where a quick subscription starts.
// The Sharp-Point-shaped side (sp.cpp) serves the same accounts, instruments
// and quotes with orders, trades and positions of its own. README.md holds
// both wire protocols and the control commands.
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
  // The same, with `text` its line as ctpwire::FormatMessage writes it (one
  // text for many connections).
  virtual void SendText(int conn, const Json::Value& message, const std::string& text) {
    (void)text;
    Send(conn, message);
  }
  // Say goodbye with a reason and close the connection.
  virtual void Close(int conn, int reason) = 0;
  // One line of the request log.
  virtual void Log(Json::Value entry) = 0;
  // The engine took a new quote of `code` (the market-data front passes it on).
  virtual void QuoteChanged(const std::string& code, const Quote& quote) { (void)code, (void)quote; }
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
  // A test command (README.md, "Control commands"); the reply object.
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
  // `message`: members that travel beside the answer's own.
  void Reply(int conn, const std::string& cb, int id, bool last, const Json::Value* record,
             int errorId, const std::string& errorText = "",
             Json::Value message = Json::Value(Json::objectValue));
  void ReplySeries(int conn, const std::string& cb, int id, const std::vector<Json::Value>& records);
  void Publish(Account& account, const std::string& cb, const Json::Value& record,
               const Json::Value* rspInfo = nullptr);
  void Replay(Session& s, long long afterSeq);
  // Each trade of the account's day once more, under new numbers (republishOnLogin).
  void Republish(Account& account);
  // A private-topic message to every logged-in session of the account that subscribed.
  void SendPrivate(Account& account, const Json::Value& message);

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
