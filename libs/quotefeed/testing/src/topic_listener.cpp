/*
 * Gathers one topic's payloads on mosquitto's network thread, started by the constructor and
 * joined by the destructor after disconnecting; m_lock guards the list shared with the test.
 */
#include "quotefeed/topic_listener.h"

#include <utility>

namespace mqtttest {

TopicListener::TopicListener(int port, std::string topic, const char* clientId)
    : mosqpp::mosquittopp(clientId, true), m_topic(std::move(topic)) {
  mosqpp::lib_init();
  connect("127.0.0.1", port, 60);
  loop_start();
}

TopicListener::~TopicListener() {
  disconnect();
  loop_stop(false);
}

void TopicListener::on_connect(int rc) {
  // The session is clean, so subscribing on each connect renews it after a reconnection.
  if (rc == 0) subscribe(nullptr, m_topic.c_str(), 2);
}

void TopicListener::on_message(const struct mosquitto_message* m) {
  std::lock_guard lock(m_lock);
  m_texts.emplace_back(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen));
}

std::vector<std::string> TopicListener::Texts() {
  std::lock_guard lock(m_lock);
  return m_texts;
}

}  // namespace mqtttest
