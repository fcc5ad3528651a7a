// The Sharp Point gateway (type 3): trades through the Sharp-Point-shaped
// library "spapidllm32.so" of the installation folder (platform/spapi),
// loaded by name and bound entry point by entry point when the gateway is
// made.
//
//   SPTrader gateway;                          // loads and initialises the library
//   gateway.SetCallBack(receiver);
//   login.strFrontAddress = "host:8080";       // host and port
//   login.strBrokerId = "LICENCE APPID";       // the licence text: licence, blank, application id
//   gateway.Init(login);                       // message 1 after three connections and the login
//   gateway.SendCommand(order);                // orders (the result: the next reference),
//                                              // cancels (-1), account, position and order queries
//
// The library calls back on its own thread through plain functions that
// reach the one gateway of the process; commands run on the caller's thread.
// The pending fills and the query lists have their own lock.
//
// Login: message 1 (orderRef = the time, the next reference) once four steps
// have come, in any order: three connection reports of status 2 and a login
// reply 0; a new login counts afresh. A front or licence text that does not
// split, or a login reply other than 0, gives message 2. The library keeps the
// password for its reconnections; the gateway keeps none.
// Orders: the result is the command's reference + 1 (kGatewayOrderFailed when
// the library refuses); the record's client order id is the command's
// reference. A working report gives 7, a deleted one 11, a failed request 6.
// A partly traded (8) or traded (9) report keeps the order's pending fill;
// each trade report of the order (same client order id) then goes out as 9
// with its own lots (realTradeVolume; tradedVolume the lots delivered so
// far), its own price (the order's average when the report has none), its
// time and its trade number ("%llX" of the library's number: 8 characters, ":", the
// rest). So every part of a partial fill reaches the core, also when the
// trades come after a later report or after the delete; the pending fill goes
// once the order is traded or deleted and its traded lots are delivered. A
// trade report without its lots stands for the traded lots not yet
// delivered. A trade report with no pending fill, one already delivered
// (same trade number), one beyond the order's lots or with no usable price is
// logged and dropped.
// Commands 6 (account, answered as 22), 8 (position details, 23, pData2 the
// SpClosedProfit list) and 9 (working orders, 25) answer at once from what the
// library holds and return 1; a cancel and any other command return -1.
// The library's position and order reads give the number of records written;
// a negative position read is logged and nothing is delivered.
// Without the library or one of its entry points the gateway stands without
// one: logins fail with message 2, orders give kGatewayOrderFailed, cancels
// -1, queries send nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "gateways/hq_config.h"
#include "gateways/tradebase.h"
#include "platform/library.h"
#include "spapi/spapi.h"
#include "tradeapi/records.h"

// The profit of the closed part of a position (long and short lots of one
// product held at once), the second list of a position answer.
struct SpClosedProfit {
  std::string strCode;
  double dProfit = 0;
};

class SPTrader : public TradeBaseClass {
 public:
  SPTrader();
  ~SPTrader() override;

  // front "host:port", strBrokerId the licence text, user and password.
  void Init(const TradeLoginInfo& login) override;
  bool StartFromConfig() override;
  void Stop() override;
  void ClearData() override;
  int SendCommand(const TradeCommand& command) override;
  void SetCallBack(TradeMsgCallBack callBack) override;
  bool IsLogin() const override { return m_bLogin; }
  void Relogin() override {}

  // Log in: the front's host and port, the licence text ("licence appId").
  void Login(const std::string& front, const std::string& licenceText, const std::string& user,
             const std::string& password);
  // True when the library and every entry point the gateway calls are bound.
  bool HasLibrary() const { return m_api.bound; }

  // "host:port" into its parts; false unless there are exactly two pieces.
  static bool SplitFront(const std::string& front, std::string& host, int& port);
  // "licence appId" into its parts; false unless there are exactly two
  // pieces and the second is not empty.
  static bool SplitLicence(const std::string& text, std::string& licence, std::string& appId);
  // The name of an order state in the logs ("???" for an unknown one).
  static const char* StatusName(int status);

  // The library's reports (called through the process-wide reference).
  void OnLoginReply(std::int32_t code, const char* text);
  void OnConnectingReply(std::int32_t hostType, std::int32_t status);
  void OnOrderReport(std::int32_t recordNo, const SpOrderRecord& order);
  void OnOrderRequestFailed(std::int32_t action, const SpOrderRecord& order, std::int32_t code, const char* text);
  void OnTradeReport(std::int32_t recordNo, const SpTradeRecord& trade);
  void OnLoadTradeReady(std::int32_t recordNo, const SpTradeRecord& trade);

 private:
  // The library's entry points the gateway calls.
  struct Api {
    bool bound = false;
    decltype(&SPAPI_SetLoginInfo) SetLoginInfo = nullptr;
    decltype(&SPAPI_Login) Login = nullptr;
    decltype(&SPAPI_Logout) Logout = nullptr;
    decltype(&SPAPI_AddOrder) AddOrder = nullptr;
    decltype(&SPAPI_DeleteOrderBy) DeleteOrderBy = nullptr;
    decltype(&SPAPI_GetAccInfo) GetAccInfo = nullptr;
    decltype(&SPAPI_GetPosCount) GetPosCount = nullptr;
    decltype(&SPAPI_GetAllPosByArray) GetAllPosByArray = nullptr;
    decltype(&SPAPI_GetOrderCount) GetOrderCount = nullptr;
    decltype(&SPAPI_GetOrdersByArray) GetOrdersByArray = nullptr;
    decltype(&SPAPI_SetLanguageId) SetLanguageId = nullptr;
    decltype(&SPAPI_Initialize) Initialize = nullptr;
    decltype(&SPAPI_Uninitialize) Uninitialize = nullptr;
    decltype(&SPAPI_GetDllVersion) GetDllVersion = nullptr;
  };

  bool BindLibrary();
  void Deliver(const TradeRspMsg& msg) const;
  TradeRspMsg NewMsg(int type) const;
  void LoginFailed(const std::string& text);
  void LoginStep();
  int Order(const TradeCommand& command, int direction);
  void QueryAccount();
  void QueryPositions();
  void QueryOrders();
  void PrintError(int code, const char* where) const;

  plat::SharedLibrary m_library;
  Api m_api;
  TradeMsgCallBack m_callback;
  std::atomic<bool> m_bLogin{false};
  std::atomic<std::int32_t> m_max_ref{-1};
  std::atomic<int> m_loginSteps{0};
  std::string m_host;
  int m_port = 0;
  std::string m_user;
  std::string m_licence, m_appId;
  int m_lastLoginError = 0;
  std::string m_lastLoginText;
  HqLoginConfig m_config;

  // An order whose traded lots have not all reached the core: its last
  // partly traded, traded or deleted report and what its trades delivered.
  struct PendingFill {
    TradeRspMsg msg;        // the fill message's fields, from the last report
    int reported = 0;       // traded lots of the order's reports
    int delivered = 0;      // lots of the trades delivered
    bool finished = false;  // traded or deleted: no more lots to come
    bool deleted = false;
  };
  // True when a finished order's traded lots are all delivered: its pending
  // fill may go.
  static bool Settled(const PendingFill& fill) { return fill.finished && fill.delivered >= fill.reported; }
  // Keep or update the order's pending fill from a partly traded, traded or
  // deleted report (a delete without traded lots keeps none). On the
  // library's thread; takes m_lock.
  void KeepPendingFill(const TradeRspMsg& report, int status);

  mutable std::mutex m_lock;  // the pending fills, the delivered trades and the query lists
  std::map<std::int32_t, PendingFill> m_pendingFills;  // client order id -> its pending fill
  std::unordered_set<std::int64_t> m_deliveredTrades;  // trade numbers delivered
  std::vector<EntrustData> m_workingOrders;
  std::vector<PositionDetailRecord> m_positions;
  std::vector<SpClosedProfit> m_closedProfits;
};
