/*
 * Runs a mosquitto client on the library's own thread: OnConnect subscribes the codes and
 * OnMessage turns a readable quote text into a Quote for the sink. The sink therefore runs on that
 * thread, not on the caller's. Stop ends the thread before it destroys the client.
 */
#include "quote_feed.h"

#include <mosquitto.h>
#include <unistd.h>

#include <mutex>

#include "marketdata/quote_record.h"

namespace simfront {

QuoteFeed::QuoteFeed(std::string host, int port, std::vector<std::string> codes, Sink sink)
    : m_host(std::move(host)), m_port(port), m_codes(std::move(codes)), m_sink(std::move(sink)) {}

QuoteFeed::~QuoteFeed() { Stop(); }

bool QuoteFeed::Start(std::string& error) {
  static std::once_flag init;
  std::call_once(init, [] { mosquitto_lib_init(); });
  const std::string id = "simfront-" + std::to_string(::getpid());
  // `this` comes back as `self` in both callbacks.
  m_mosq = mosquitto_new(id.c_str(), true, this);
  if (!m_mosq) {
    error = "cannot create the MQTT client";
    return false;
  }
  mosquitto_connect_callback_set(m_mosq, &QuoteFeed::OnConnect);
  mosquitto_message_callback_set(m_mosq, &QuoteFeed::OnMessage);
  mosquitto_reconnect_delay_set(m_mosq, 1, 5, false);
  // An unreachable broker is not fatal: the loop keeps trying.
  mosquitto_connect_async(m_mosq, m_host.c_str(), m_port, 60);
  if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) {
    error = "cannot start the MQTT client";
    return false;
  }
  m_running = true;
  return true;
}

void QuoteFeed::Stop() {
  // Makes a second call harmless: main calls Stop, then the destructor does.
  if (!m_mosq) return;
  if (m_running) {
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, true);
    m_running = false;
  }
  mosquitto_destroy(m_mosq);
  m_mosq = nullptr;
}

void QuoteFeed::OnConnect(struct mosquitto* mosq, void* self, int rc) {
  if (rc != 0) return;
  // Subscribing on connect rather than in Start renews the topics after a reconnect, which a clean
  // session needs.
  for (const auto& code : static_cast<QuoteFeed*>(self)->m_codes)
    mosquitto_subscribe(mosq, nullptr, code.c_str(), 0);
}

void QuoteFeed::OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* message) {
  if (!message || !message->topic || message->payloadlen <= 0) return;
  QuoteRecord record;
  const std::string_view text(static_cast<const char*>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
  if (!quotefeed::ParseQuoteMessage(text, record).ok()) return;
  // A text that names another instrument than its topic is ignored, so it cannot move the wrong
  // contract's price.
  if (quotefeed::InstrumentCode(record) != message->topic) return;
  Quote q;
  q.last = quotefeed::Value(record.close);
  q.bid = quotefeed::Value(record.bidPrice[0]);
  q.ask = quotefeed::Value(record.askPrice[0]);
  static_cast<QuoteFeed*>(self)->m_sink(message->topic, q);
}

}  // namespace simfront
