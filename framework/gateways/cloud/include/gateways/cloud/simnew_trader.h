// The cloud simulated-account gateway (type 0, broker "0000"): a futures
// account kept by the cloud trade server, reached over MQTT.
//
// A login is a web account check ("LoginSer.aspx" of the business web
// server), a discovery of the trade server that serves the account (the
// server list "update/simip.txt" of the static file server, the login-status
// and login-count services on port 1315), an MQTT connection and the login
// record sent on the server's command topic "QrxSimTradeServer". Replies come
// back on the topic named after the account and become `TradeRspMsg`s for the
// call-back. Orders, cancels and most queries go to the server; the account,
// order, trade and transfer queries are answered from the account's snapshot
// files over HTTP.
//
//   SimNewTrader gateway;
//   gateway.SetCallBack(receiver);
//   gateway.Init(login);                 // returns at once; message 1 or 2 follows
//   gateway.SendCommand(order);          // 7 then 9 come back
//
// Threads: the caller's (Init, SendCommand, Relogin, Stop), "HandleSimThread"
// (logins, the keep-alive every 30 s, the second sending of each position
// query) and "CloudTradeMqttThread" (the MQTT loop: connection events and all
// replies). Logins sent again after a reconnection or a keep-alive answer are
// posted to "HandleSimThread", never run on the network thread. The
// keep-alive state (stamp, missed count, heartbeat re-logins, at most 3)
// belongs to each gateway object.
//
// Which replies are taken: only those whose `strUserId` is the account of the
// current login (the reply topic is open to every client), and of those 6, 7,
// 9 and 21 only for order references this
// gateway sent since its login connected; 3, 20, 23-27, 43 and 45 only when
// they carry the gateway's instance reference (a random positive 31-bit
// number drawn per object, sent with every query). An order refused before it
// is published (empty code, volume 0, failed publish) gets message 21.
// Answers built from the snapshot files are fresh messages; the lists they
// point at are copies valid for the call. Snapshot data of another account
// (account.json's AccountID, todayVec.csv's account column) is dropped.
//
// Every field of a reply, of a record carried in one and of a snapshot file
// is read with its type and range (whole numbers through
// plat::JsonWholeNumber: lots 0 to INT32_MAX, directions 0 to 5, the other
// integers 32-bit): a record with a malformed field (3e9 lots, "12" for a
// number, null, a fraction) is dropped with a log line naming the field
// (never the record's text), and the process goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ctpapi/trader_fields.h"
#include "foundation/loopthread.h"
#include "gateways/cloud/cloud_mqtt.h"
#include "gateways/tradebase.h"
#include "tradeapi/records.h"

// Reply types of the cloud trade server beyond the message table.
inline constexpr int kCloudHeartbeatReply = 43;
inline constexpr int kCloudPositionsFromWeb = 45;
// Marks an empty answer ("no record").
inline constexpr const char* kCloudNoRecord = "无记录";

// The outside servers a cloud login talks to.
struct CloudServerSettings {
  std::string webHost;          // business web server (account check, transfer check)
  int webPort = 80;
  std::string staticAddress;    // "host:port/prefix" of "update/simip.txt"
  int loginStatusPort = 1315;   // login-status and login-count services
  std::string loginCountHost;   // host of the login-count service
  // Split accounts: the front a login starts from (setting
  // "SplitAccountFront", default tcp://<business host>:1885) and the ports on
  // the looked-up MOM server of its MQTT front and of its snapshot files.
  std::string splitDefaultFront;
  int momTradePort = 2005;
  int momSnapshotPort = 1314;
  // From the server table: the business web server, the static file server
  // ("<address>/staticfile"), the login-count service on the web host, the
  // split account's default front.
  static CloudServerSettings FromServerTable();
};

class SimNewTrader : public TradeBaseClass {
 public:
  using SteadyClock = std::function<std::int64_t()>;

  SimNewTrader();
  ~SimNewTrader() override;

  // Front "tcp://host:port", broker "0000" (or "9998"), account, password.
  // Returns at once: the login runs on "HandleSimThread", its outcome comes
  // as message 1 or 2.
  void Init(const TradeLoginInfo& login) override;
  bool StartFromConfig() override { return true; }
  void Stop() override;
  void ClearData() override {}
  // Always 1.
  int SendCommand(const TradeCommand& command) override;
  void SetCallBack(TradeMsgCallBack callBack) override;
  bool IsLogin() const override { return m_bLogin; }
  void Relogin() override;
  // The text is the login type sent with the web account check.
  void LoadAuthCode(const std::string& loginType) override;

  // The account whose replies this gateway takes; a login sets it. Any
  // thread (under the gateway lock).
  void SetUserName(const std::string& name) override;

  void SetServerSettings(CloudServerSettings settings);
  // The millisecond clock of the keep-alive and the position re-query.
  void SetSteadyClock(SteadyClock clock);
  // false: "HandleSimThread" runs logins only; the owner calls
  // KeepCmdToTradeServer itself (tests step the keep-alive).
  void SetAutoKeepAlive(bool on) { m_autoKeepAlive = on; }

  // The web account check: "" when accepted, else the reason. Each query
  // value (account, password, login type) is encoded on its own; an answer
  // holding both "True" and "False" is refused.
  std::string LoginToQuarrix(const std::string& account, const std::string& password);
  // Discovery, connection (when `connect`), subscription and login record.
  void LoginToTradeServer(std::string front, const std::string& broker, const std::string& account,
                          const std::string& password, bool connect);
  // The trade server of the account ("update/simip.txt", then
  // "/getloginstatus/<account>" and "/getlastloginipcount/<host@port>" of the
  // listed fronts on the login-status port): may change `front`; sets the
  // snapshot base address (empty when no list line serves the account).
  void Discover(std::string& front, const std::string& account);
  // The split account's MOM lookup: on a usable answer (blanks and line
  // breaks around it dropped) the front, the command topic and the snapshot
  // base become the MOM server's; false (one log line, the login ends) for an
  // empty answer or one that is no plain host name or address.
  bool DiscoverMom(std::string& front, const std::string& account);
  // "A" and the 2nd to 7th characters of the account name.
  static std::string MomKey(const std::string& account);
  // True for a plain host name or IPv4 address (letters, digits, "-" and
  // "." in labels of 1 to 63 characters, 253 at most).
  static bool IsPlainHost(const std::string& text);
  std::string ServerTopic() const;
  // A connection event or a reply text of the MQTT loop.
  void HandCloudCallBack(const std::string& text);
  static void OnMqttMessage(const std::string& text, void* gateway);

  // Keep-alive and position re-query; one step of "HandleSimThread".
  void KeepCmdToTradeServer();
  void ReSendCommand();
  // Publish a query; the library's result (0 sent).
  int SendQryToTradeServer(const TradeCommand& command);
  // True when the order or cancel was published.
  bool SendOrderToServer(const TradeCommand& command);

  // Answers from the snapshot files.
  void RspAccount();
  void RspEntrust();
  void RspTodayTrade();
  void RspContractBank();
  void GetTransferSerial();
  void RspAllPosition();
  void LoadTodayVec(std::vector<TradeRspMsg>& target, bool timeOnly);

  // Reply and snapshot parsers, any thread. An invalid text, and a text
  // with a malformed field (of another type, a fraction for a whole number,
  // a whole number outside the field's range), give the record at its
  // defaults (all zero for the position records); `malformed`, when given,
  // receives the first malformed key, "" for a sound or invalid text.
  static TradeRspMsg JsonToTradeRspMsg(const std::string& text, std::string* malformed = nullptr);
  static InstrumentRateInfo JsonToCommissionRate(const std::string& text, std::string* malformed = nullptr);
  static InstrumentRateInfo JsonToMarginRate(const std::string& text, std::string* malformed = nullptr);
  static TradeAccountInfo JsonToAccountInfo(const std::string& text, std::string* malformed = nullptr);
  static CThostFtdcInvestorPositionField JsonToPositionField(const std::string& text,
                                                             std::string* malformed = nullptr);
  static EntrustData JsonToEntrustData(const std::string& text, std::string* malformed = nullptr);
  // A line of allposition.json: as JsonToPositionField, negative frozen,
  // today and margin values held at 0.
  static CThostFtdcInvestorPositionField ParseAllPositionLine(const std::string& line,
                                                              std::string* malformed = nullptr);
  // One trade line of todayVec.csv; false for a line of fewer than 15
  // columns, or one whose price is not one number or whose lots are not
  // whole numbers from 0 to INT32_MAX (`malformed` then names the field).
  static bool ParseTodayVecLine(const std::string& line, bool timeOnly, TradeRspMsg& out,
                                std::string* malformed = nullptr);
  // The orders of entrust.json (its "Entrust" array); objects with a
  // malformed field, and elements that are no objects, are skipped and
  // counted in `skipped`, the first one's key in `firstBad`.
  static std::vector<EntrustData> ParseEntrustFile(const std::string& text, int* skipped = nullptr,
                                                   std::string* firstBad = nullptr);
  // The transfer records of DepositOrWithdraw.csv, newest (serial 1) first;
  // empty unless the text holds "出金金额". Lines of fewer than 6 columns or
  // with an amount that is not one number are skipped and counted in `skipped`.
  static std::vector<BankTransferRecord> ParseTransferFile(const std::string& text, int* skipped = nullptr);
  // A snapshot address template with the account put in for its "%s".
  static std::string FillTemplate(const std::string& templ, const std::string& account);

  // State, as the tests and the trading core read it.
  int SimOrderRef() const { return m_simOrderRef; }
  int KeepAliveMisses() const { return m_nKeepCount; }
  bool WaitingForServer() const { return m_bWait; }
  // Keep-alive answers (43) of this gateway so far.
  int KeepAlivesAnswered() const { return m_keepAnswered; }
  std::string UrlPath() const;
  std::string Front() const;
  std::string UserName() const;
  MqttTrade& Mqtt() { return m_MqttCloudTradeServer; }

 protected:
  // A gateway of the family with its own command topic; `momLookup`: logins
  // find the server by the MOM lookup (the split account) instead of the
  // server list.
  SimNewTrader(const std::string& serverTopic, bool momLookup);

  // Guarded by m_lock.
  std::string m_strServerTopic = "QrxSimTradeServer";

 private:
  std::int64_t Now() const;
  void Deliver(const TradeRspMsg& msg);
  // Run a job on "HandleSimThread" (started when needed).
  void Post(std::function<void()> job);
  void StartWorkers();
  bool HandleSimStep();
  void RunLogin(TradeLoginInfo login);
  std::string Broker() const;
  // Front, broker, account and password of the current login record.
  TradeLoginInfo SavedLogin() const;
  // Send the login record again on the worker (same connection).
  void PostLoginAgain();
  void OrderFailed(const TradeCommand& command, const std::string& text);
  bool IsOwnOrder(std::int32_t orderRef) const;
  // Emit the position-information answer (type 24) and empty the list.
  void DeliverPositions(TradeRspMsg msg);

  const bool m_momLookup = false;
  CloudServerSettings m_settings;
  TradeMsgCallBack m_callBack;
  mutable std::mutex m_callBackLock;
  SteadyClock m_clock;
  std::atomic<bool> m_autoKeepAlive{true};

  std::atomic<bool> m_bLogin{false};
  std::atomic<bool> m_bStartKeepCmd{false};
  std::atomic<bool> m_bWait{true};
  std::atomic<bool> m_bDisconnected{false};
  std::atomic<bool> m_stopping{false};
  // Set while a new login closes the previous connection itself.
  std::atomic<bool> m_replacingConnection{false};
  std::atomic<int> m_nCount{0};
  const std::int32_t m_simOrderRef;

  // Keep-alive state of this gateway.
  std::atomic<std::int64_t> m_keepStamp{-1};
  std::atomic<int> m_nKeepCount{0};
  std::atomic<int> m_heartbeatRelogins{0};
  std::atomic<int> m_keepAnswered{0};
  // Position re-query.
  std::atomic<int> m_reQueryCount{0};
  std::atomic<std::int64_t> m_lastPositionQuery{0};

  mutable std::mutex m_lock;  // everything below
  std::string m_strUrlPath;
  SimNewTraderInfo m_ctpInfo;
  std::string m_loginType;
  std::vector<PositionDetailRecord> m_positionDetails;
  std::vector<CThostFtdcInvestorPositionField> m_QryCodePositionData;
  std::vector<EntrustData> m_workingOrders;
  std::vector<EntrustData> m_allOrders;
  std::vector<TradeRspMsg> m_todayTrades;
  std::map<std::int32_t, std::int64_t> m_requestTimes;
  std::set<std::int32_t> m_sentOrderRefs;  // orders of this login

  std::mutex m_jobLock;
  std::condition_variable m_jobReady;
  std::deque<std::function<void()>> m_jobs;

  MqttTrade m_MqttCloudTradeServer;
  LoopThreadClass m_mqttThread;
  LoopThreadClass m_simThread;
};
