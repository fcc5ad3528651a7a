// simfront's market-data front: the peer of the market-data side of our
// CTP-shaped library (ctpapi/md_api.h). Each connection opens with a hello,
// logs in anonymously and subscribes contracts; every quote the front takes
// (the MQTT feed, the control command "quote") goes to the connections that
// subscribed its contract as one depth record. Knows no sockets: it answers
// through the server's `Transport`, on the poll loop's thread.
#pragma once

#include <json/value.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "data.h"
#include "engine.h"

namespace simfront {

class MdFront {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `instruments`: the contracts the front knows; `tradingDay`: its trading day.
  MdFront(Transport& transport, const std::vector<Instrument>& instruments, Clock clock,
          std::function<std::string()> tradingDay);

  void Connected(int conn, const std::string& peer);
  void Disconnected(int conn);
  // The opening line or a request; false when it is not a message of the protocol.
  bool Message(int conn, const Json::Value& message);
  // A quote the front took: one depth record to each connection that
  // subscribed `code`. `depth`: fields laid over the record (a null price
  // travels as null, the client reads it as NaN).
  void Publish(const std::string& code, const Quote& quote, const Json::Value& depth);
  // Close every market-data connection with `reason`; how many were closed.
  int DisconnectAll(int reason);
  // Connections subscribed to `code`.
  int Subscribers(const std::string& code) const;

 private:
  struct Session {
    bool opened = false;
    bool loggedIn = false;
    std::set<std::string> codes;
  };
  struct Day {
    double open = 0, high = 0, low = 0, turnover = 0;
    int volume = 0;
  };

  Transport& m_transport;
  Clock m_clock;
  std::function<std::string()> m_tradingDay;
  std::map<std::string, Instrument> m_instruments;
  std::map<int, Session> m_sessions;
  std::map<std::string, Day> m_days;
};

}  // namespace simfront
