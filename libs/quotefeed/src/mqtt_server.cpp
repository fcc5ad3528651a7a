// The MQTT client of the quote adapter (see mqtt_server.h).
#include "quotefeed/mqtt_server.h"

#include <cstdio>

#include "quotefeed/hq_adapter.h"
#include "hq_internal.h"

namespace quotefeed {
namespace {

// Drops are logged one by one at first, then every 1000th, so a flood of
// broken messages cannot flood the log.
bool ShouldLogDrop(uint64_t n) { return n <= 20 || n % 1000 == 0; }

}  // namespace

mqttServer::mqttServer() : mosqpp::mosquittopp("ClientID", true) {}

mqttServer::~mqttServer() = default;

int mqttServer::SubCode(const std::string& code) {
  std::lock_guard guard(m_subLock);
  ++m_subscriptions[code];
  return subscribe(nullptr, code.c_str(), 0);
}

int mqttServer::UnSubCode(const std::string& code) {
  std::lock_guard guard(m_subLock);
  const auto it = m_subscriptions.find(code);
  if (it != m_subscriptions.end()) --it->second;
  const int rc = unsubscribe(nullptr, code.c_str());
  // Without a connection there is nothing to unsubscribe at the broker, but
  // the code must not be subscribed again when the connection comes.
  if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) return rc;
  if (it != m_subscriptions.end()) m_subscriptions.erase(it);
  return rc;
}

std::map<std::string, int> mqttServer::Subscriptions() const {
  std::lock_guard guard(m_subLock);
  return m_subscriptions;
}

DropCounts mqttServer::Drops() const {
  std::lock_guard guard(m_dropLock);
  return m_drops;
}

void mqttServer::on_connect(int /*rc*/) {
  LogF("<%s>:on_connect", "mqttServer::on_connect");
  std::lock_guard guard(m_subLock);
  for (auto& [code, count] : m_subscriptions) {
    --count;
    LogF("<%s>:on_connect 重新订阅 %s count=%d", "mqttServer::on_connect", code.c_str(), count);
    SubCode(code);
  }
}

void mqttServer::on_message(const struct mosquitto_message* message) {
  QXBase* owner = Owner();
  if (!owner || !message) return;
  const std::string_view text(
      message->payload ? static_cast<const char*>(message->payload) : "",
      message->payload && message->payloadlen > 0 ? static_cast<size_t>(message->payloadlen) : 0);
  // The topic is not used: the instrument code comes from the text.
  QuoteRecord record;
  const QuoteTextResult result = ParseQuoteMessage(text, record);
  if (!result.ok()) {
    const std::string_view topic(message->topic ? message->topic : "");
    CountDrop(result, std::string(topic.substr(0, 64)));
    return;
  }
  ++m_nAccepted;
  if (result.nonNumericFields > 0) ++m_nNonNumeric;
  owner->Arrive(record);
}

void mqttServer::on_error() { LogF("<%s>:on_error", "mqttServer::on_error"); }

void mqttServer::CountDrop(QuoteTextResult result, const std::string& topic) {
  uint64_t total = 0;
  {
    std::lock_guard guard(m_dropLock);
    switch (result.error) {
      case QuoteTextError::kTooFewFields: ++m_drops.tooFewFields; break;
      case QuoteTextError::kCodeTooLong: ++m_drops.badCode; break;
      case QuoteTextError::kExchangeTooLong: ++m_drops.badExchange; break;
      case QuoteTextError::kNone: break;
    }
    total = m_drops.total();
  }
  if (ShouldLogDrop(total))
    LogF("<%s>:dropped quote on topic %s: %s (field %d), %llu dropped", "mqttServer::on_message",
         topic.c_str(), QuoteTextErrorText(result.error), result.field,
         static_cast<unsigned long long>(total));
}

}  // namespace quotefeed
