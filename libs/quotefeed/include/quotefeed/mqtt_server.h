// The adapter's MQTT client: keeps the table of subscribed instrument codes,
// subscribes them again after every (re)connection and turns each quote
// message into a QuoteRecord on its owner's arrival queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <mosquittopp.h>

#include "marketdata/quote_record.h"

namespace quotefeed {

class QXBase;

// Messages refused by on_message, by reason.
struct DropCounts {
  uint64_t tooFewFields = 0;
  uint64_t badCode = 0;
  uint64_t badExchange = 0;
  uint64_t total() const { return tooFewFields + badCode + badExchange; }
};

class mqttServer : public mosqpp::mosquittopp {
 public:
  mqttServer();
  ~mqttServer() override;
  mqttServer(const mqttServer&) = delete;
  mqttServer& operator=(const mqttServer&) = delete;

  // Count the code up and subscribe its topic (QoS 0). Mosquitto result code.
  int SubCode(const std::string& code);
  // Unsubscribe the topic; on success, and when there is no connection, the
  // code leaves the table whatever its count. Mosquitto result code.
  int UnSubCode(const std::string& code);

  // The source whose arrival queue receives parsed quotes; null drops them.
  void SetOwner(QXBase* owner) { m_pOwner.store(owner); }
  QXBase* Owner() const { return m_pOwner.load(); }

  std::map<std::string, int> Subscriptions() const;
  DropCounts Drops() const;
  uint64_t Accepted() const { return m_nAccepted.load(); }
  // Accepted quotes with a number field that held no number (read as 0).
  uint64_t NonNumericQuotes() const { return m_nNonNumeric.load(); }

  // Host and port of the last connection.
  std::string m_strHost;
  int m_nPort = 0;

  void on_connect(int rc) override;
  void on_message(const struct mosquitto_message* message) override;
  void on_error() override;

 private:
  void CountDrop(QuoteTextResult result, const std::string& topic);

  std::atomic<QXBase*> m_pOwner{nullptr};
  mutable std::recursive_mutex m_subLock;  // on_connect re-enters through SubCode
  std::map<std::string, int> m_subscriptions;
  mutable std::mutex m_dropLock;
  DropCounts m_drops;
  std::atomic<uint64_t> m_nAccepted{0};
  std::atomic<uint64_t> m_nNonNumeric{0};
};

}  // namespace quotefeed
