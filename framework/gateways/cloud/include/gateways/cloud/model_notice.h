// The strategy-model notice client `MqttTradeServer`: the terminal's notices
// about its running strategy models for the suite's server, published on
// "QRX_C_TO_S" (QoS 2, not retained) as one "|"-separated text:
//   1507|<key>|<user>|PC|<count>|3|<settings, "|" written "@">  a model's settings
//   1505|<key>|<user>|PC|<count>|3|one                         a model ended
//   1501|<key>|<user>|PC|NULL|3|<record, "|" written "@">       a new record of
//                                                               the bookkeeping layer
// <key> is the low 32 bits of the model's start time, <user> the logged-in
// suite user, <count> the request count of the key (0: nothing counts yet).
// A request holds at most 999 bytes; a longer settings text is cut at a
// character boundary.
//
// One object per process (`Trade_GetModelNotice()`), made unconnected. The
// system never connects it: while unconnected every publish is refused
// (MOSQ_ERR_NO_CONN) and nothing goes out, then or later; callers go on
// either way. `Connect`
// exists for a later decision (and for tests); it connects with a client id
// of its own per terminal and user, so two terminals never push each other
// off the broker.
//
//   Trade_GetModelNotice().PublishCodeList(settingsText, key);  // a run-mode switch
//   Trade_GetModelNotice().PublishOne(key);                     // a removed model
#pragma once

#include <mosquittopp.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

inline constexpr const char* kModelNoticeTopic = "QRX_C_TO_S";
inline constexpr int kModelSettingsNotice = 1507;
inline constexpr int kModelEndedNotice = 1505;
inline constexpr int kNewRecordNotice = 1501;

class MqttTradeServer : public mosqpp::mosquittopp {
 public:
  using MessageCallBack = std::function<void(const std::string& payload)>;

  MqttTradeServer();
  ~MqttTradeServer() override;
  MqttTradeServer(const MqttTradeServer&) = delete;
  MqttTradeServer& operator=(const MqttTradeServer&) = delete;

  // Publish a 1507 (settings) or 1505 (ended) request of the model key; the
  // library's result (MOSQ_ERR_NO_CONN while unconnected: nothing sent).
  int PublishCodeList(const std::string& settings, int key);
  int PublishOne(int key);
  // Publish a 1501 request (a new record of the bookkeeping layer); true when
  // it went out, and the key then counts its own value as its request count.
  bool PublishNew(const std::string& record, int key);

  // The request texts.
  static std::string CodeListRequest(const std::string& settings, int key, const std::string& user, int count);
  static std::string OneRequest(int key, const std::string& user, int count);
  static std::string NewRequest(const std::string& record, int key, const std::string& user);
  // The client id of this terminal for a user: "QrxNotice_<user>_<token>",
  // the token drawn once per process.
  static std::string ClientId(const std::string& user);

  // Connect to a broker under the client id of the logged-in user and run the
  // network loop on the library's thread; false when the library refused.
  bool Connect(const std::string& host, int port);
  // Disconnect and stop the network loop (the terminal's shutdown).
  void Shutdown();
  bool IsConnected() const { return m_connected; }
  // Topics subscribed again after each connection, and the receiver of their
  // messages.
  void AddTopic(const std::string& topic);
  void SetMessageCallBack(MessageCallBack callBack);

  void on_connect(int rc) override;
  void on_disconnect(int rc) override;
  void on_message(const struct mosquitto_message* message) override;
  void on_subscribe(int, int, const int*) override {}
  void on_unsubscribe(int) override {}
  void on_log(int, const char*) override {}
  void on_error() override;

 private:
  int Publish(const std::string& request);
  int RequestCount(int key) const;

  std::atomic<bool> m_connected{false};
  mutable std::mutex m_lock;  // everything below
  std::string m_host;
  std::map<std::string, int> m_topics;
  MessageCallBack m_callBack;
  // Requests per model key: a published 1501 sets its key's count to the key.
  std::map<int, int> m_requestCounts;
  bool m_loopRunning = false;
};

// The process's notice client.
MqttTradeServer& Trade_GetModelNotice();
