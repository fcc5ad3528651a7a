// Quotes for simfront from an MQTT broker: it subscribes to the topic of each
// contract it trades (the quote publisher's topics, named by the instrument
// code) and hands every quote text it can read to a sink, on the MQTT thread.
// The last price, best bid and best ask of each quote move the matching.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data.h"

struct mosquitto;
struct mosquitto_message;

namespace simfront {

class QuoteFeed {
 public:
  using Sink = std::function<void(const std::string& code, const Quote& quote)>;

  QuoteFeed(std::string host, int port, std::vector<std::string> codes, Sink sink);
  ~QuoteFeed();
  QuoteFeed(const QuoteFeed&) = delete;
  QuoteFeed& operator=(const QuoteFeed&) = delete;

  // Start connecting (the library reconnects by itself); false when the
  // client cannot be set up.
  bool Start(std::string& error);
  void Stop();

 private:
  static void OnConnect(struct mosquitto*, void* self, int rc);
  static void OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* message);

  std::string m_host;
  int m_port;
  std::vector<std::string> m_codes;
  Sink m_sink;
  struct mosquitto* m_mosq = nullptr;
  bool m_running = false;
};

}  // namespace simfront
