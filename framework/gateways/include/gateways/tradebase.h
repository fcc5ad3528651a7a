// The one broker gateway interface. Every connection to a broker (CTP and the
// brokers' systems on the CTP interface, the cloud simulated account, the
// split account, Sharp Point) is a plug-in behind `TradeBaseClass`: commands
// go in as `TradeCommand` through SendCommand, every reply and event comes back
// as one `TradeRspMsg` through the call-back given to SetCallBack.
//
// The call-back runs on the gateway's own threads (the broker library's
// call-back thread) and, for a request that fails at once, on the thread that
// called SendCommand. The message and what its `pData` points at live only
// for the call; the receiver copies what it keeps.
#pragma once

#include <functional>
#include <string>

struct TradeCommand;
struct TradeRspMsg;
struct TradeLoginInfo;
struct InstrumentConfigInfo;

// Receiver of every message of a gateway.
using TradeMsgCallBack = std::function<void(const TradeRspMsg*)>;

// Gateway types, as the trading manager numbers them.
enum TradeGatewayType {
  GATEWAY_SIM_NEW = 0,     // cloud simulated account
  GATEWAY_CTP = 1,         // CTP broker
  GATEWAY_FEN_CANG = 2,    // split account
  GATEWAY_SP = 3,          // Sharp Point
  GATEWAY_RONG_HANG = 4,   // broker system on the CTP interface, own library folder
  GATEWAY_JIN_NIU = 5,     // broker system on the CTP interface, own library folder
};
inline constexpr int kGatewayTypeCount = 6;

// Order result of a gateway: no order was placed.
inline constexpr int kGatewayOrderFailed = -99999999;
// Query result of a gateway: the answer to the previous query of the same kind
// is still arriving, so this one was not sent; ask again later.
inline constexpr int kGatewayQueryBusy = 0;

// What every gateway guarantees to the trading core, which holds one gateway
// per type (CPolicyTradeClass::GetTradeObj) and sees it through this class only.
//
// Threads. Init, Stop and LoadAuthCode come from one thread at a time (the
// core's connection lock: a login, or the login thread's scheduled relogin);
// SetCallBack comes before Init. SendCommand comes from several threads at
// once (the threads that place orders, one order at a time and in ascending
// references; the message thread's queries and bank requests; the window
// thread's password changes) and from inside the call-back, so the gateway
// keeps its state under its own locks. The call-back runs on the gateway's
// threads (for a request that fails at once, on the caller's); the gateway
// holds none of its own locks while it runs, since the receiver calls
// SendCommand and IsLogin from inside it. Once the destructor has returned,
// no call-back runs.
//
// Blocking. Init starts the connection and returns: the slow steps (web
// checks, discovery, connecting, authentication) run on the gateway's own
// threads, the outcome arrives as a message. SendCommand hands the request to
// the broker and returns without waiting for its answer. Stop may wait
// briefly for a logout (the cloud gateways up to 3 s).
//
// Call-backs. Every outcome is one `TradeRspMsg`:
//   1 logged in (orderRef: the broker's next usable order reference; the core
//     only ever raises its own counter to it) or 2 refused; a start that
//     cannot begin at all (an empty login value, a missing vendor library, a
//     split account without its server) logs one line and sends nothing;
//   3 / 20 the login or the connection ended;
//   6, 21 an order refused (by the broker / before it left), 7 its working
//     state, 9 a fill, 11 / 12 a cancel done / refused; each trade is
//     delivered once, as one message 9, however often the broker sends it
//     (resends, replays after a reconnection or to a new gateway object of the
//     same account), and a trade the books cannot
//     take (no contract, impossible lots or price) is logged and not delivered;
//   queries: one message per query, on the last part of the answer (bIsLast),
//     pData: 22 TradeAccountInfo, 23 vector<PositionDetailRecord>,
//     24 vector<CThostFtdcInvestorPositionField>, 25 vector<EntrustData>
//     (pData2: every order of the day, where the gateway has them),
//     26 / 27 InstrumentRateInfo, 39 vector<BrokerInstrumentInfo>;
//   29-37 bank and password answers (records in tradeapi/records.h).
// Result of SendCommand: the core reads one value, a query's kGatewayQueryBusy
// (0: nothing sent, the core asks again later), so a gateway returns 0 for a
// query only when it sent nothing. The other results are the gateway's own
// (an order's reference or kGatewayOrderFailed, -1 for a command it does not
// have; see each gateway's header) and serve logs and tests.
//
// Ownership. The message and what pData / pData2 point at belong to the
// gateway and live only for the call; the receiver copies what it keeps and
// never keeps a pointer. The login record passed to Init is the caller's: the
// gateway copies what it needs and keeps the password only as long as its
// connection needs it to log in again. No password or authentication code ever
// reaches a log line or a file.
class TradeBaseClass {
 public:
  TradeBaseClass() = default;
  virtual ~TradeBaseClass() = default;
  TradeBaseClass(const TradeBaseClass&) = delete;
  TradeBaseClass& operator=(const TradeBaseClass&) = delete;

  // Connect with the login's front address, broker id, user id and password
  // and log in; the outcome arrives as messages.
  virtual void Init(const TradeLoginInfo& login) = 0;
  // The same with the login record of the gateway login file ("Hq_Config.ini"
  // beside the program); false when the file, its section or its user is missing.
  virtual bool StartFromConfig() = 0;
  // End the connection and release the broker library's objects (the core
  // may call it again before the destructor: harmless). What a gateway keeps
  // per account (the CTP private topic's flow) outlives the gateway object,
  // for the account's next start.
  virtual void Stop() = 0;
  // Forget cached orders and positions.
  virtual void ClearData() = 0;
  // Execute one command; the result depends on the command.
  virtual int SendCommand(const TradeCommand& command) = 0;
  // The receiver of every message of this gateway (set it before Init).
  virtual void SetCallBack(TradeMsgCallBack callBack) = 0;
  // True while the gateway is logged in.
  virtual bool IsLogin() const = 0;
  // Authenticate the running connection again.
  virtual void Relogin() = 0;

  virtual std::string GetAccountId() const;
  virtual void SetUserName(const std::string& name);
  // Resets the record to its empty state (no gateway fills it).
  virtual void SetLoginInfo(InstrumentConfigInfo& info);
  // Load the client authentication values of a broker from the installation's
  // authentication-code files ("config/testcode.bin", "config/customcode.bin",
  // scrambled lines "broker,product information,auth code,app id"). A broker
  // that is not listed leaves the three values as they were.
  virtual void LoadAuthCode(const std::string& brokerName);

 protected:
  std::string m_strAccountId;
  std::string m_strUserName;
  std::string m_strProductInfo;
  std::string m_strAuthCode;
  std::string m_strAppId;
};
