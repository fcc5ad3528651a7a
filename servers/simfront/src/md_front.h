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
#include <utility>
#include <vector>
#include <string>

#include "data.h"
#include "engine.h"

namespace simfront {

// A bulk feed of the market-data front for load measurements (the control
// command "mdFeed"): `count` depth records of one quote, at `rate` a second
// (0: as fast as the subscribers' connections take them). The trading side
// does not see them (no matching). Pacing only: the server publishes.
struct MdFeedSpec {
  std::string code;
  Quote quote;
  long count = 0;
  double rate = 0;
  // A double field of the record that carries each record's send time,
  // microseconds since 1970 ("" none).
  std::string stamp;
  // Depth lines sent as they stand, in turn, in place of records of `quote`
  // (read from a file of the data folder: the front spends nothing on them).
  std::vector<std::pair<Json::Value, std::string>> lines;
};

class MdFeed {
 public:
  using Clock = std::chrono::steady_clock;
  // Refuses (false, `error` set) a spec out of range: count 1-10,000,000,
  // rate 0-10,000,000, a stamp of at most 40 letters and digits.
  static bool Check(const MdFeedSpec& spec, std::string& error);
  void Start(MdFeedSpec spec, Clock::time_point now);
  bool Active() const { return m_sent < m_spec.count; }
  // The records due by `now` not yet sent, at most `cap`.
  long Due(Clock::time_point now, long cap) const;
  void Sent(long n) { m_sent += n; }
  // The poll timeout in milliseconds until the next record is due: 0 when
  // one is due now, -1 when no feed runs.
  int Timeout(Clock::time_point now) const;
  const MdFeedSpec& Spec() const { return m_spec; }
  long SentCount() const { return m_sent; }

 private:
  MdFeedSpec m_spec;
  Clock::time_point m_start{};
  long m_sent = 0;
};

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
  // subscribed `code` (and the record a later subscription of `code` gets at once). `depth`: fields laid over the record (a null price
  // travels as null, the client reads it as NaN).
  void Publish(const std::string& code, const Quote& quote, const Json::Value& depth);
  // Close every market-data connection with `reason`; how many were closed.
  int DisconnectAll(int reason);
  // Connections subscribed to `code`.
  int Subscribers(const std::string& code) const;
  // A depth line as it stands (`message` its JSON) to the connections subscribed to `code`.
  void PublishLine(const std::string& code, const Json::Value& message, const std::string& text);
  // The depth lines of a feed file's text: each a depth record of `code`;
  // false with `error` naming the first line that is not.
  static bool ReadFeedLines(const std::string& text, const std::string& code,
                            std::vector<std::pair<Json::Value, std::string>>& lines, std::string& error);
  // True for a contract the front knows.
  bool Knows(const std::string& code) const { return m_instruments.count(code) != 0; }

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
  // The newest depth record of each contract (its JSON and its text): what a
  // subscription is answered with first, as a real front does.
  std::map<std::string, std::pair<Json::Value, std::string>> m_latest;
};

}  // namespace simfront
