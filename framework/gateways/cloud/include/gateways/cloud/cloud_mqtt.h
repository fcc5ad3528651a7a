// The MQTT client of the cloud gateways and the JSON records they send.
//
// Commands go out as one compact JSON envelope (`CloudTradeCommand`) on the
// cloud trade server's command topic; the inner record (login, order or
// cancel, query) travels as JSON text in the envelope's `strCmdContent`.
// Replies come back on the topic named after the account; the client hands
// every payload, and the connection events "connect" and "disconnect", to its
// owner's call-back on the owner's network-loop thread.
//
//   MqttTrade client;
//   client.ConnectMqttServer("127.0.0.1:1883", OnText, owner);  // or "tcp://host:port"
//   std::thread loop([&] { client.loop_forever(); });
//   client.SubTopic("acct1");
//   client.PublishTopic("QrxSimTradeServer", envelope.ToJsonString());
#pragma once

#include <mosquittopp.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/jsonfile.h"

// Command kinds of the envelope.
enum CloudCommandKind {
  CLOUD_CMD_LOGIN = 1,
  CLOUD_CMD_ORDER = 2,
  CLOUD_CMD_QUERY = 3,
  CLOUD_CMD_KEEP_ALIVE = 4,
};

// The envelope that is published.
struct CloudTradeCommand : JsonFileClass {
  int cmd = 0;
  std::string strClientName;
  std::string strCmdContent;
  CloudTradeCommand();
};

// The login record; also the gateway's store of front, broker, account and
// password for re-logins. The peer requires the password in it.
struct SimNewTraderInfo : JsonFileClass {
  std::string strQrxUserName;
  std::string strServerName;
  std::string strIp;
  std::string brokerID;
  std::string strCtpAccount;
  std::string strPassWord;
  std::string strCtpExchange;
  std::string strKey;
  int linkMode = 2;
  SimNewTraderInfo();
  ~SimNewTraderInfo();
};

// An order or cancel.
struct CloudOrderRecord : JsonFileClass {
  std::string strUserName;
  std::string strBroker;
  std::string strCode;
  double dTriggerPrice = 0;
  int nDirect = 0;
  std::string strDirect;
  int vol = 0;
  bool bCloseToday = false;
  int id = 0;
  int orderRef = 0;
  std::string priceType = "d";
  std::string strOrderSysID;
  CloudOrderRecord();
};

// A query.
struct CloudQueryRecord : JsonFileClass {
  std::string strUserName;
  std::string strBroker;
  std::string strCode;
  int nQryCmd = 0;
  std::string strReportNo;
  std::string strExchangeId;  // the gateway's instance reference, in decimal
  CloudQueryRecord();
};

// The text with the value of every "strPassWord" member (also inside a JSON
// text carried as a string) replaced by "******": what log lines show.
std::string Cloud_MaskPassword(const std::string& text);

// The library calls that MqttTrade makes; tests replace them to make the
// library refuse.
struct MqttTradeCalls {
  std::function<int(mosqpp::mosquittopp&, const std::string& topic, const std::string& data)> publish;
  std::function<int(mosqpp::mosquittopp&, const std::string& topic)> subscribe;
};

class MqttTrade : public mosqpp::mosquittopp {
 public:
  // Receives "connect", "disconnect" or a message payload, and the argument.
  using MessageCallBack = std::function<void(const std::string& text, void* argument)>;

  MqttTrade();
  ~MqttTrade() override;
  MqttTrade(const MqttTrade&) = delete;
  MqttTrade& operator=(const MqttTrade&) = delete;

  // Front "tcp://host:port" or "host:port"; a new client id each time. The
  // network loop (loop_forever, run by the owner) completes the connection.
  // False when the broker could not be reached (the loop then reconnects).
  bool ConnectMqttServer(std::string front, MessageCallBack callBack, void* argument);
  // Subscribe one topic with QoS 2; false when not connected or the topic is
  // empty (the library is not called), or the library refused.
  bool SubTopic(const std::string& topic);
  // Publish with QoS 2, not retained, up to five attempts 200 ms apart.
  // 0 when sent, MOSQ_ERR_NO_CONN without a connection (nothing sent), else
  // the library's error of the last attempt.
  int PublishTopic(const std::string& topic, const std::string& data);

  bool IsConnected() const { return m_connected; }
  std::string Host() const;
  int Port() const { return m_port; }
  // True once a ConnectMqttServer was made ("m_strIp" not empty).
  bool HasFront() const { return !Host().empty(); }

  // The broker's own login and TLS, used from the next ConnectMqttServer on
  // (empty: anonymous, plain TCP). The password is kept only for that.
  struct BrokerAccess {
    std::string user;
    std::string password;
    std::string caFile;  // TLS with this CA file
  };
  void SetBrokerAccess(BrokerAccess access);

  // Replace the library calls (tests).
  void SetCalls(MqttTradeCalls calls) { m_calls = std::move(calls); }
  // Pause between publish attempts (tests shorten it).
  void SetRetryPauseMs(int ms) { m_retryPauseMs = ms; }

  void on_connect(int rc) override;
  void on_disconnect(int rc) override;
  void on_message(const struct mosquitto_message* message) override;
  void on_subscribe(int, int, const int*) override {}
  void on_unsubscribe(int) override {}
  void on_log(int, const char*) override {}
  void on_error() override;

 private:
  void Notify(const std::string& text);

  std::atomic<bool> m_connected{false};
  mutable std::mutex m_lock;  // host, call-back
  std::string m_strIp;
  std::atomic<int> m_port{0};
  MessageCallBack m_callBack;
  void* m_argument = nullptr;
  MqttTradeCalls m_calls;
  int m_retryPauseMs = 200;
  BrokerAccess m_access;  // under m_lock
};
