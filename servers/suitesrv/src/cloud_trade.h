// The stand-in cloud trade server: on the MQTT broker given with
// --trade-mqtt-port it takes the cloud gateways' command envelopes on
// "QrxSimTradeServer" (and the split-account topics) and answers on the topic named after the account:
// login 1 (2 for a wrong password), keep-alive 43, orders 7 then 9 (filled at
// the order price), cancels 11 (12 when the order is not working), order
// failure 21, queries 22-27 (multi-part answers one record a part with
// distinct request ids, the last with bIsLast), logout 3.
//
// In detail (reply type, with the request kind in brackets): login 1 (2
// for a password other than the accounts file's); keep-alive 43 carrying the
// sent reference as orderRef; orders 7 then 9, filled at the order price;
// cancels 11 (12 when the order is not working); order failure 21 (volume 0
// or bad parameters); the query kinds 6 -> 22, 7 and 30 -> 24, 8 -> 23,
// 9 -> 25, 11 -> 26, 12 -> 27, one record a part with distinct nRequsetId,
// bIsLast on the last, "无记录" when there is none; logout 3 (query kind
// 19). Besides the two servers' own topics it takes each --trade-topic (a
// MOM server address that the split-account tests look up); the log line's
// "topic" names the topic an envelope came on. Wire texts are UTF-8.
//
// Accounts and passwords: "<data>/cloud/accounts.json" ({"acct1":"x"});
// without that file every account logs in. Every envelope received is written
// to the request log (service "cloudtrade", passwords masked).
//
// Test control on every port: "/_suitesrv/cloudtrade/mute?cmds=4,2" (command
// kinds left unanswered; "all"; empty answers all), "/_suitesrv/cloudtrade/
// fill?on=0" (orders stay working), POST "/_suitesrv/cloudtrade/publish?topic=T"
// (the body is published on T as it is: scripted replies).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

struct mosquitto;
struct mosquitto_message;

namespace suitesrv {

class Server;

struct CloudTradeOptions {
  std::string brokerHost = "127.0.0.1";
  int brokerPort = 0;  // 0: no responder
  // Command topics taken: the simulated-account and split-account servers'
  // own, and the MOM server addresses a test names (--trade-topic).
  std::vector<std::string> topics = {"QrxSimTradeServer", "QrxFenCangTradeServer"};
};

class CloudTradeResponder {
 public:
  CloudTradeResponder(Server& server, CloudTradeOptions options);
  ~CloudTradeResponder();
  CloudTradeResponder(const CloudTradeResponder&) = delete;
  CloudTradeResponder& operator=(const CloudTradeResponder&) = delete;

  // Connect (the library keeps reconnecting) and subscribe the command topic.
  void Start();
  void Stop();
  // The test control routes.
  void AddControlRoutes(Server& server);

  // One envelope received on a command topic; the replies as (topic, text)
  // pairs, in order.
  std::vector<std::pair<std::string, std::string>> Answer(const std::string& envelope,
                                                          const std::string& commandTopic);

 private:
  struct Order {
    std::string code;
    int direction = 0;
    bool closeToday = false;
    double price = 0;
    int volume = 0;
    int traded = 0;
    int orderRef = 0;
    std::string reportNo;
    std::string time;
    bool cancelled = false;
  };
  struct Lot {
    std::string code;
    int direction = 0;  // 3 long, 1 short
    double price = 0;
    int volume = 0;
    std::string tradeNo;
    std::string time;
  };
  struct Account {
    std::vector<Order> orders;
    std::vector<Lot> lots;
  };
  static void OnConnect(struct mosquitto*, void* self, int rc);
  static void OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* message);
  void Publish(const std::string& topic, const std::string& text);
  bool Muted(int cmd) const;
  bool PasswordOk(const std::string& account, const std::string& password) const;
  void Login(const Json::Value& record, std::vector<std::pair<std::string, std::string>>& out);
  void OrderCommand(const std::string& client, const Json::Value& record,
                    std::vector<std::pair<std::string, std::string>>& out);
  void Query(const std::string& client, const Json::Value& record,
             std::vector<std::pair<std::string, std::string>>& out);

  Server& m_server;
  CloudTradeOptions m_options;
  struct mosquitto* m_client = nullptr;
  std::mutex m_lock;  // accounts, counters, mute set
  std::map<std::string, Account> m_accounts;
  std::set<int> m_muted;
  bool m_muteAll = false;
  bool m_fill = true;
  long long m_nextReport = 100001;
  long long m_nextTrade = 500001;
  int m_nextRequest = 1;
};

}  // namespace suitesrv
