// simfront's network side: the front port (one connection per API object),
// the control port for tests, the request log and the ready file. One thread
// runs the poll loop and the engine; quotes from the MQTT thread and the stop
// request reach it through a wake-up descriptor.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ctpapi/wire.h"
#include "engine.h"
#include "md_front.h"

namespace simfront {

// The listeners' rest after an accept fails for want of descriptors or memory
// (EMFILE, ENFILE, ENOBUFS, ENOMEM): the waiting connection keeps the
// listener readable, so polling it again at once would spin. Used by the
// poll loop's thread only.
class AcceptPause {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRest{100};

  // An accept failed with `error` at `now`: true when that is a shortage and
  // the listeners now rest for kRest; false for other errors (nothing
  // waiting, a connection gone before it was taken), which change nothing.
  bool Failed(int error, Clock::time_point now);
  // A connection was taken: the shortage is over.
  void Accepted() { m_reported = false; }
  // True once per shortage (from its first failure to the next connection
  // taken): the time to write its log line.
  bool Report();
  // True while the listeners rest.
  bool Resting(Clock::time_point now) const { return now < m_until; }
  // The poll timeout: -1 (none) when not resting, else the milliseconds left
  // of the rest, at least 1.
  int PollTimeout(Clock::time_point now) const;

 private:
  Clock::time_point m_until{};
  bool m_reported = false;
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 41205;          // 0: any free port
  int controlPort = -1;      // -1: no control port; 0: any free port; always on 127.0.0.1
  int spPort = -1;           // Sharp-Point-shaped side: -1 none; 0: any free port
  int mdPort = -1;           // market-data front: -1 none; 0: any free port
  std::string readyFile;     // written once the ports listen: {"port", "control", "sp", "pid"}
  // Connections open at once, of all ports: one more is taken and closed at
  // once ("refused" in the log).
  int maxConnections = 256;
  // The broker's clock at start, seconds since 1970 (it runs on from there):
  // its trading day, trade and order times. 0: this machine's.
  std::int64_t clockStart = 0;
  // The request log: one JSON line per request and per connection event
  // ("event": start, connect, request, close, disconnect, malformed,
  // control, locked, refused, paused, stop), "time" in exchange time with the
  // zone; password and authentication-code fields are written as "***".
  // "" : standard output.
  std::string logFile;
  // The data folder: the files of the control command "mdFeed" are read from it.
  std::string dataDir;
};

class Server final : public Transport {
 public:
  Server(ServerOptions options, Data data);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Bind the ports and write the ready file; false with `error` set.
  bool Start(std::string& error);
  // Serve until Stop().
  void Run();
  // From any thread or a signal-handling thread.
  void Stop();
  // From any thread: a quote for the engine.
  void PostQuote(const std::string& code, const Quote& quote);

  int port() const { return m_port; }
  int controlPort() const { return m_controlPort; }
  int spPort() const { return m_spPort; }
  int mdPort() const { return m_mdPort; }

  // Transport
  void Send(int conn, const Json::Value& message) override;
  void SendText(int conn, const Json::Value& message, const std::string& text) override;
  void Close(int conn, int reason) override;
  void Log(Json::Value entry) override;
  void QuoteChanged(const std::string& code, const Quote& quote) override;

 private:
  struct Connection {
    int fd = -1;
    bool control = false;
    bool sp = false;       // the Sharp-Point-shaped side
    bool md = false;       // the market-data front
    bool closing = false;  // send what is queued, then close
    bool dead = false;
    std::string peer;
    std::string why;       // why it ended
    ctpwire::LineBuffer in;
    std::string out;
  };

  enum class Kind { kFront, kControl, kSp, kMd };
  void Accept(int listenFd, Kind kind);
  void ReadFrom(int id, Connection& c);
  void WriteTo(Connection& c);
  void HandleLine(int id, Connection& c, const std::string& line);
  void Drop(Connection& c, const std::string& why);
  // The control command "mdFeed": its reply.
  Json::Value StartFeed(const Json::Value& command);
  // The feed's records due now, while no subscriber has more than a little queued.
  void FeedStep();
  int LiveConnections() const;

  ServerOptions m_options;
  MdFront m_md;
  Engine m_engine;
  // Fields the running control command "quote" lays over its depth record.
  Json::Value m_quoteDepth;
  MdFeed m_feed;
  int m_listenFd = -1, m_controlFd = -1, m_spFd = -1, m_mdFd = -1, m_wakeFd = -1;
  int m_port = 0, m_controlPort = 0, m_spPort = 0, m_mdPort = 0;
  bool m_stop = false;
  int m_nextId = 1;
  std::map<int, Connection> m_connections;
  AcceptPause m_acceptPause;
  std::FILE* m_log = nullptr;

  std::mutex m_quoteLock;
  std::vector<std::pair<std::string, Quote>> m_quotes;
  std::mutex m_stopLock;
  bool m_stopRequested = false;
};

}  // namespace simfront
