// A subscriber for tests: connects to a broker on the loopback, subscribes
// one topic and keeps every payload that arrives on it, in order.
#pragma once

#include <mosquittopp.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace mqtttest {

class TopicListener : public mosqpp::mosquittopp {
 public:
  TopicListener(int port, std::string topic, const char* clientId = "test-topic-listener");
  ~TopicListener() override;
  TopicListener(const TopicListener&) = delete;
  TopicListener& operator=(const TopicListener&) = delete;

  void on_connect(int rc) override;
  void on_subscribe(int, int, const int*) override { subscribed = true; }
  void on_message(const struct mosquitto_message* m) override;
  std::vector<std::string> Texts();

  // True once the broker confirmed the subscription: wait for it before
  // publishing what the test expects to see.
  std::atomic<bool> subscribed{false};

 private:
  std::string m_topic;
  std::mutex m_lock;
  std::vector<std::string> m_texts;
};

}  // namespace mqtttest
