// The stand-in cloud trade server: on the MQTT broker given with
// --trade-mqtt-port it takes the cloud gateways' command envelopes on
// "QrxSimTradeServer" (and the split-account topics) and answers on the
// sender's topic (strClientName; the gateways send their account name):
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
// without that file every account logs in. Every envelope taken from the
// queue is written to the request log (service "cloudtrade", passwords
// masked; "error" names a malformed field, "refused" a sender not logged in
// to the account).
//
// Logged-in senders only: a login (cmd 1) with the right password binds its
// sender, the envelope's strClientName, to the account (a failed login, or a
// login while 10,000 senders are bound, unbinds it). An order, cancel or
// query acts only when its account (strUserName; empty: the sender's name)
// is the one its sender is bound to; otherwise it is refused on the sender's
// own topic and touches no book: an order with 21, a cancel with 12, a query
// with 20 carrying the query's reference (the sender's login is unknown
// here: it ends, and its next keep-alive answer logs it in again). A
// logout (query 19) unbinds the sender; an account's book (orders,
// positions) lives while a sender is bound to it or an order of it works.
// Every reply goes to the sender's own topic (a gateway's name is its
// account).
//
// Malformed records (cloud_records.h: a number out of its field's range or
// not whole, a text that is no string) are logged with the field named and
// dropped without an answer; so is an envelope without a sender name.
//
// Floods: mosquitto's thread only queues envelopes (cloud_inbox.h, 1,024
// envelopes or 16 MiB, an envelope over 64 KiB refused); one answering thread
// takes them in order. When the queue is full the oldest envelopes of senders
// not logged in go first; the drops are counted in the log ({"service":
// "cloudtrade","dropped":N}, at most once a second and when the queue
// empties). Replies go at QoS 1; at most 1,000 wait for the broker's
// acknowledgement, beyond that the answering thread waits (and the queue
// does the dropping).
//
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <json/value.h>

#include "cloud_inbox.h"
#include "cloud_records.h"

struct mosquitto;
struct mosquitto_message;

namespace suitesrv {

class Server;

struct CloudTradeOptions {
  std::string brokerHost = "127.0.0.1";
  int brokerPort = 0;  // 0: no responder
  // Command topics taken: the simulated-account and split-account servers'
  // own, and the MOM server addresses a test names (--trade-topic).
  // "QrxServer": the trading API library's cloud trader (cloud_library.h).
  std::vector<std::string> topics = {"QrxSimTradeServer", "QrxFenCangTradeServer", "QrxServer"};
  // Bounds of the envelopes waiting for an answer and of the replies waiting
  // for the broker's acknowledgement.
  std::size_t queueCount = 1024;
  std::size_t queueBytes = 16u << 20;
  std::size_t envelopeBytes = 64u << 10;
  int unackedReplies = 1000;
  std::size_t boundSenders = 10000;
};

class CloudTradeResponder {
 public:
  CloudTradeResponder(Server& server, CloudTradeOptions options);
  ~CloudTradeResponder();
  CloudTradeResponder(const CloudTradeResponder&) = delete;
  CloudTradeResponder& operator=(const CloudTradeResponder&) = delete;

  // Connect (the library keeps reconnecting), subscribe the command topics
  // and start the answering thread. The caller's thread.
  void Start();
  // Ends the answering thread and the connection; envelopes still queued go
  // unanswered. The caller's thread (not the answering one).
  void Stop();
  // The test control routes.
  void AddControlRoutes(Server& server);

 private:
  using Replies = std::vector<std::pair<std::string, std::string>>;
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
  static void OnPublish(struct mosquitto*, void* self, int mid);
  // Mosquitto's thread: one envelope into the queue, classed by its sender.
  void Take(std::string text, std::string commandTopic);
  // The answering thread's loop; Answer one envelope (under m_lock).
  void Work();
  Replies Answer(const CloudInboxItem& item);
  void LogDrops(bool force);
  // Publishes at QoS 1, first waiting while the replies not yet
  // acknowledged are at their bound. The answering or an HTTP thread.
  void Publish(const std::string& topic, const std::string& text);
  bool Muted(int cmd) const;
  bool PasswordOk(const std::string& account, const std::string& password) const;
  // The account `client` is bound to ("" none).
  std::string BoundAccount(const std::string& client) const;
  // Unbinds `client`; frees its account's book when it has become idle.
  void Unbind(const std::string& client);
  // Frees the book of `account` when no sender is bound to it and none of
  // its orders works.
  void ReleaseIfIdle(const std::string& account);
  void Login(const std::string& client, const CloudLogin& login, Replies& out);
  void OrderCommand(const std::string& client, const CloudOrder& order, Replies& out);
  void Query(const std::string& client, const CloudQuery& query, Replies& out);

  Server& m_server;
  CloudTradeOptions m_options;
  struct mosquitto* m_client = nullptr;
  std::mutex m_lock;  // accounts, counters, mute set; taken before m_bindLock
  std::map<std::string, Account> m_accounts;
  // Sender name -> account; written by the answering thread, read by
  // mosquitto's thread too.
  mutable std::mutex m_bindLock;
  std::map<std::string, std::string> m_bindings;
  std::set<int> m_muted;
  bool m_muteAll = false;
  bool m_fill = true;
  long long m_nextReport = 100001;
  long long m_nextTrade = 500001;
  int m_nextRequest = 1;

  CloudInbox m_inbox;
  std::thread m_worker;
  std::atomic<bool> m_stopping{false};
  std::chrono::steady_clock::time_point m_lastDropLog{};
  std::uint64_t m_droppedTotal = 0;  // answering thread only
  std::uint64_t m_unreportedDrops = 0;  // answering thread only
  std::mutex m_outLock;
  std::condition_variable m_outDone;
  int m_unacked = 0;
  std::chrono::steady_clock::time_point m_lastWaitLog{};
};

}  // namespace suitesrv
