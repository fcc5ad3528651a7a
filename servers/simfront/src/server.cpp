/*
 * Drives the front from one poll loop: Start opens the log and the listeners, then Run accepts,
 * reads, dispatches and writes until Stop. HandleLine passes complete lines to the engine, the
 * market-data front or the control commands, and their answers are appended to a connection's
 * output buffer through Send, SendText and Close. Stop and PostQuote may come from other threads:
 * they store their request under a lock and wake the loop through an eventfd. Closing has two
 * stages: Drop marks a connection dead, and the end of the round in Run reports it and frees its
 * descriptor.
 */
#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/fileio.h"

namespace simfront {
namespace {

// A client that lets this much pile up unread is dropped.
constexpr std::size_t kMaxQueuedBytes = 64u * 1024 * 1024;
// A bulk feed waits while a market-data connection has this much queued, and
// sends at most this many records a round of the poll loop.
constexpr std::size_t kFeedBacklogBytes = 1024 * 1024;
// Even an unpaced feed returns to the sockets and the stop request between batches: 10,000 records
// take at least ten rounds.
constexpr long kFeedRecordsPerRound = 1000;
// A feed file: at most this big, this many lines.
constexpr std::uint64_t kFeedFileBytes = 16u * 1024 * 1024;
constexpr std::size_t kFeedFileLines = 10000;

// Returns a non-blocking listening socket, or -1. The first address of `host` that can be bound
// wins, and `bound` gets the port really taken, which matters for port 0. An earlier address that
// failed may leave text in `error` despite success, so callers go by the return value.
int Listen(const std::string& host, int port, int& bound, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
      // Built before the close below, which may overwrite errno.
      error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return -1;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  bound = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return fd;
}

std::string Peer(const sockaddr_storage& addr) {
  char host[INET6_ADDRSTRLEN] = "";
  int port = 0;
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
    port = ntohs(in->sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

// Exchange time with milliseconds and the zone: 2025-05-16T10:00:00.123+08:00.
std::string LogTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[32], zone[8];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  std::strftime(zone, sizeof zone, "%z", &tm);
  char buf[64];
  // %z gives +0800: the first three characters, a colon and the two from offset 3 make +08:00.
  std::snprintf(buf, sizeof buf, "%s.%03d%.3s:%.2s", date, static_cast<int>(ms), zone, zone + 3);
  return buf;
}

// The broker's clock: the machine's, or one set at `start` (seconds since
// 1970) that runs on with the steady clock.
Engine::Clock ClockFrom(std::int64_t start) {
  // An empty function leaves the choice to the receiver; MdFront then takes the machine's clock.
  if (start == 0) return {};
  const auto set = std::chrono::system_clock::time_point(std::chrono::seconds(start));
  // Measured on the steady clock, so a change of the machine's time does not move it: with a start
  // of 1000, 2.5 s later it reads 1002.5.
  const auto from = std::chrono::steady_clock::now();
  return [set, from] {
    return set + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::steady_clock::now() - from);
  };
}

}  // namespace

// Rests only on a shortage of descriptors or memory. The waiting connection stays in the listen
// queue in that case, so without a rest poll would report the listener ready at once and the loop
// would spin.
bool AcceptPause::Failed(int error, Clock::time_point now) {
  if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) return false;
  m_until = now + kRest;
  return true;
}

// Lets one log line through, then stays silent while m_reported is set, so that a long shortage
// does not log at each rest.
bool AcceptPause::Report() {
  if (m_reported) return false;
  m_reported = true;
  return true;
}

int AcceptPause::PollTimeout(Clock::time_point now) const {
  if (!Resting(now)) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_until - now).count();
  return static_cast<int>(std::max<long long>(1, left));
}

// m_md reads data.instruments, so it must be initialised before m_engine takes the data by move;
// that order comes from the members' declaration in the class, not from this list. The trading-day
// callback reaches into m_engine and must not run until the constructor is done; MdFront's
// constructor just stores it.
Server::Server(ServerOptions options, Data data)
    : m_options(std::move(options)),
      m_md(*this, data.instruments, ClockFrom(m_options.clockStart), [this] { return m_engine.TradingDay(); }),
      m_engine(std::move(data), *this, ClockFrom(m_options.clockStart)) {}

// Also closes what a Start that failed halfway had opened.
Server::~Server() {
  for (auto& [id, c] : m_connections) ::close(c.fd);
  for (const int fd : {m_listenFd, m_controlFd, m_spFd, m_mdFd, m_wakeFd})
    if (fd >= 0) ::close(fd);
  if (m_log && m_log != stdout) std::fclose(m_log);
}

bool Server::Start(std::string& error) {
  if (m_options.logFile.empty()) {
    m_log = stdout;
  } else if (!(m_log = std::fopen(m_options.logFile.c_str(), "a"))) {
    error = "cannot write the log " + m_options.logFile + ": " + std::strerror(errno);
    return false;
  }
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_listenFd = Listen(m_options.host, m_options.port, m_port, error);
  if (m_listenFd < 0) return false;
  if (m_options.controlPort >= 0) {
    // Test commands fill and cancel orders of any account: loopback only,
    // whatever address the front itself listens on.
    m_controlFd = Listen("127.0.0.1", m_options.controlPort, m_controlPort, error);
    if (m_controlFd < 0) return false;
  }
  if (m_options.spPort >= 0) {
    m_spFd = Listen(m_options.host, m_options.spPort, m_spPort, error);
    if (m_spFd < 0) return false;
  }
  if (m_options.mdPort >= 0) {
    m_mdFd = Listen(m_options.host, m_options.mdPort, m_mdPort, error);
    if (m_mdFd < 0) return false;
  }
  Json::Value started;
  started["event"] = "start";
  started["port"] = m_port;
  if (m_controlFd >= 0) started["control"] = m_controlPort;
  if (m_spFd >= 0) started["sp"] = m_spPort;
  if (m_mdFd >= 0) started["md"] = m_mdPort;
  started["tradingDay"] = m_engine.TradingDay();
  Log(started);
  // Written last, when the ports already listen, and atomically, so a program waiting for the file
  // can read it whole and connect at once.
  if (!m_options.readyFile.empty()) {
    Json::Value ready;
    ready["port"] = m_port;
    if (m_controlFd >= 0) ready["control"] = m_controlPort;
    if (m_spFd >= 0) ready["sp"] = m_spPort;
    if (m_mdFd >= 0) ready["md"] = m_mdPort;
    ready["pid"] = static_cast<int>(::getpid());
    if (!plat::WriteFileAtomic(m_options.readyFile, ctpwire::FormatMessage(ready))) {
      error = "cannot write the ready file " + m_options.readyFile;
      return false;
    }
  }
  return true;
}

void Server::Stop() {
  {
    // The flag must be set before the wake-up. The other way round the loop could wake, find no
    // flag, drain the eventfd and sleep on.
    std::lock_guard guard(m_stopLock);
    m_stopRequested = true;
  }
  const uint64_t one = 1;
  // The result may be ignored: the non-blocking write fails on a nearly full counter, and then the
  // loop is due to wake anyway.
  [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

// Called from the MQTT thread, so it only queues the quote and leaves the engine to the loop's
// thread. Several posts may share one wake-up, as Run takes the whole queue.
void Server::PostQuote(const std::string& code, const Quote& quote) {
  {
    std::lock_guard guard(m_quoteLock);
    m_quotes.emplace_back(code, quote);
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void Server::Log(Json::Value entry) {
  Json::Value line(Json::objectValue);
  line["time"] = LogTime();
  for (const auto& key : entry.getMemberNames()) line[key] = entry[key];
  const std::string text = ctpwire::FormatMessage(line);
  std::fwrite(text.data(), 1, text.size(), m_log);
  std::fflush(m_log);
}

// m_quoteDepth is null except while HandleLine runs a "quote" command, and Publish skips a depth
// that is no object.
void Server::QuoteChanged(const std::string& code, const Quote& quote) { m_md.Publish(code, quote, m_quoteDepth); }

// Queues only; Run does the writing at the end of the round. Messages to a connection that is
// gone, dead or closing are dropped in silence, so nothing follows a goodbye.
void Server::Send(int conn, const Json::Value& message) {
  const auto it = m_connections.find(conn);
  if (it == m_connections.end() || it->second.closing || it->second.dead) return;
  it->second.out += ctpwire::FormatMessage(message);
  if (it->second.out.size() > kMaxQueuedBytes) Drop(it->second, "the client does not read");
}

void Server::SendText(int conn, const Json::Value&, const std::string& text) {
  const auto it = m_connections.find(conn);
  if (it == m_connections.end() || it->second.closing || it->second.dead) return;
  it->second.out += text;
  if (it->second.out.size() > kMaxQueuedBytes) Drop(it->second, "the client does not read");
}

Json::Value Server::StartFeed(const Json::Value& command) {
  Json::Value reply;
  reply["ok"] = false;
  MdFeedSpec spec;
  spec.code = command["code"].isString() ? command["code"].asString() : std::string();
  spec.quote.last = command["last"].isNumeric() ? command["last"].asDouble() : 0;
  spec.quote.bid = command["bid"].isNumeric() ? command["bid"].asDouble() : spec.quote.last;
  spec.quote.ask = command["ask"].isNumeric() ? command["ask"].asDouble() : spec.quote.last;
  spec.count = command["count"].isInt64() ? static_cast<long>(command["count"].asInt64()) : 0;
  // A missing rate becomes -1 and a missing count 0, both outside Check's ranges, so the command
  // must give them.
  spec.rate = command["rate"].isNumeric() ? command["rate"].asDouble() : -1;
  spec.stamp = command["stamp"].isString() ? command["stamp"].asString() : std::string();
  std::string error;
  // "file": depth lines of a file in the data folder (a plain name).
  const std::string file = command["file"].isString() ? command["file"].asString() : std::string();
  const bool plainName = file.size() <= 64 && file.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") == std::string::npos && file[0] != '.';
  // The file is read only when no feed runs and the contract is known; otherwise the chain below
  // gives the reason.
  if (!file.empty() && !m_feed.Active() && m_md.Knows(spec.code)) {
    if (!plainName) {
      reply["error"] = "\"file\" must be a plain name of a file in the data folder";
      return reply;
    }
    const auto text = plat::ReadWholeFile(m_options.dataDir + "/" + file, kFeedFileBytes);
    if (!text) {
      reply["error"] = "cannot read " + file + " (at most " + std::to_string(kFeedFileBytes) + " bytes)";
      return reply;
    }
    if (!MdFront::ReadFeedLines(*text, spec.code, spec.lines, error) || spec.lines.size() > kFeedFileLines) {
      reply["error"] = spec.lines.size() > kFeedFileLines ? "more than " + std::to_string(kFeedFileLines) + " lines"
                                                          : error;
      return reply;
    }
  }
  if (m_feed.Active()) {
    reply["error"] = "a feed is running (" + std::to_string(m_feed.Spec().count - m_feed.SentCount()) + " left)";
  } else if (!m_md.Knows(spec.code)) {
    reply["error"] = "unknown instrument \"" + spec.code + "\"";
  } else if (!MdFeed::Check(spec, error)) {
    reply["error"] = error;
  } else {
    reply["ok"] = true;
    reply["count"] = static_cast<Json::Int64>(spec.count);
    m_feed.Start(std::move(spec), MdFeed::Clock::now());
  }
  return reply;
}

void Server::FeedStep() {
  if (!m_feed.Active()) return;
  // One slow market-data connection holds the feed for the others too, subscribed or not. Due goes
  // by elapsed time, so afterwards the feed catches up at up to 1000 records a round.
  for (const auto& [id, c] : m_connections)
    if (c.md && !c.dead && c.out.size() > kFeedBacklogBytes) return;  // its POLLOUT wakes the loop
  const long due = m_feed.Due(MdFeed::Clock::now(), kFeedRecordsPerRound);
  const MdFeedSpec& spec = m_feed.Spec();
  Json::Value depth(Json::objectValue);
  for (long i = 0; i < due; ++i) {
    if (!spec.lines.empty()) {
      const auto& [message, text] = spec.lines[static_cast<std::size_t>(m_feed.SentCount() + i) % spec.lines.size()];
      m_md.PublishLine(spec.code, message, text);
      continue;
    }
    if (!spec.stamp.empty())
      depth[spec.stamp] = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count());
    m_md.Publish(spec.code, spec.quote, depth);
  }
  // Counted after the loop, because SentCount is the base of the line index above.
  m_feed.Sent(due);
  if (!m_feed.Active() && due > 0) {
    Json::Value entry;
    entry["event"] = "feed";
    entry["code"] = spec.code;
    entry["sent"] = static_cast<Json::Int64>(spec.count);
    Log(entry);
  }
}

void Server::Close(int conn, int reason) {
  const auto it = m_connections.find(conn);
  if (it == m_connections.end() || it->second.closing || it->second.dead) return;
  Json::Value bye;
  bye[ctpwire::kBye] = reason;
  // Appended directly, before `closing` makes Send refuse. WriteTo drops the connection once this
  // has gone out.
  it->second.out += ctpwire::FormatMessage(bye);
  it->second.closing = true;
  Json::Value entry;
  entry["event"] = "close";
  entry["conn"] = conn;
  entry["reason"] = reason;
  Log(entry);
}

int Server::LiveConnections() const {
  int n = 0;
  for (const auto& [id, c] : m_connections) n += c.dead ? 0 : 1;
  return n;
}

void Server::Accept(int listenFd, Kind kind) {
  const bool control = kind == Kind::kControl;
  for (;;) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      const int error = errno;
      if (error == EINTR || error == ECONNABORTED) continue;
      // Out of descriptors or memory: the listeners rest (see Run).
      if (m_acceptPause.Failed(error, AcceptPause::Clock::now()) && m_acceptPause.Report()) {
        Json::Value entry;
        entry["event"] = "paused";
        entry["why"] = std::strerror(error);
        entry["ms"] = static_cast<int>(AcceptPause::kRest.count());
        Log(entry);
      }
      return;
    }
    m_acceptPause.Accepted();
    // Accepted first and then closed: left in the queue, it would keep the listener readable and
    // the loop busy.
    if (LiveConnections() >= m_options.maxConnections) {
      Json::Value entry;
      entry["event"] = "refused";
      entry["peer"] = Peer(addr);
      entry["why"] = "too many connections (" + std::to_string(m_options.maxConnections) + ")";
      Log(entry);
      ::close(fd);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Ids count up and are not reused, unlike descriptors, so a late message for a closed
    // connection cannot reach a new client.
    const int id = m_nextId++;
    Connection& c = m_connections[id];
    c.fd = fd;
    c.control = control;
    c.sp = kind == Kind::kSp;
    c.md = kind == Kind::kMd;
    c.peer = Peer(addr);
    if (c.md) {
      Json::Value entry;
      entry["event"] = "connect";
      entry["conn"] = id;
      entry["peer"] = c.peer;
      entry["md"] = true;
      Log(entry);
      m_md.Connected(id, c.peer);
    } else if (!control) {
      Json::Value entry;
      entry["event"] = "connect";
      entry["conn"] = id;
      entry["peer"] = c.peer;
      if (c.sp) entry["sp"] = true;
      Log(entry);
      m_engine.Connected(id, c.peer, c.sp);
    }
  }
}

// Only marks, as callers up the stack still hold the reference; Run erases at the end of the
// round. The first reason is the one logged.
void Server::Drop(Connection& c, const std::string& why) {
  if (c.dead) return;
  c.dead = true;
  c.why = why;
}

void Server::HandleLine(int id, Connection& c, const std::string& line) {
  Json::Value message;
  std::string error;
  const bool parsed = ctpwire::ParseMessage(line, message, error);
  if (c.control) {
    Json::Value reply;
    // A control line that does not parse gets an error reply and the connection stays, while a
    // client's bad line ends it.
    if (!parsed) {
      reply["ok"] = false;
      reply["error"] = error;
    } else {
      Json::Value entry;
      entry["event"] = "control";
      entry["command"] = ctpwire::MaskSecrets(message);
      Log(entry);
      const std::string cmd = message["cmd"].isString() ? message["cmd"].asString() : std::string();
      if (cmd == "mdDisconnect") {
        // Close every market-data connection (the clients reconnect by themselves).
        reply["ok"] = true;
        reply["closed"] = m_md.DisconnectAll(message["reason"].isInt() ? message["reason"].asInt() : 4097);
      } else if (cmd == "mdFeed") {
        reply = StartFeed(message);
      } else if (cmd == "mdSubscribers") {
        reply["ok"] = true;
        reply["count"] = m_md.Subscribers(message["code"].isString() ? message["code"].asString() : std::string());
      } else {
        // "quote" may carry "depth": fields laid over its market-data record.
        m_quoteDepth = cmd == "quote" && message["depth"].isObject() ? message["depth"] : Json::Value();
        reply = m_engine.Control(message);
        // Cleared at once, so a later quote from the feed does not carry these fields.
        m_quoteDepth = Json::Value();
      }
    }
    c.out += ctpwire::FormatMessage(reply);
    return;
  }
  if (!parsed || !(c.md ? m_md.Message(id, message) : m_engine.Message(id, message))) {
    Json::Value entry;
    entry["event"] = "malformed";
    entry["conn"] = id;
    entry["error"] = parsed ? "not a message of the protocol" : error;
    entry["line"] = line.substr(0, 200);
    Log(entry);
    Drop(c, "malformed line");
  }
}

void Server::ReadFrom(int id, Connection& c) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) return Drop(c, n == 0 ? "closed by the client" : std::strerror(errno));
    if (c.closing) continue;  // a goodbye is on its way: the rest is not read
    c.in.Append(chunk, static_cast<std::size_t>(n));
    // One chunk may hold several lines or part of one; the rest stays in c.in for the next read.
    for (;;) {
      bool tooLong = false;
      auto line = c.in.NextLine(tooLong);
      if (tooLong) {
        Json::Value entry;
        entry["event"] = "malformed";
        entry["conn"] = id;
        entry["error"] = "line too long";
        Log(entry);
        return Drop(c, "line too long");
      }
      if (!line) break;
      if (line->empty()) continue;
      HandleLine(id, c, *line);
      if (c.dead) return;
    }
  }
}

void Server::WriteTo(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // What is left stays in c.out, and Run asks for POLLOUT as long as it is not empty.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) return Drop(c, "cannot write to the client");
    c.out.erase(0, static_cast<std::size_t>(n));
  }
  // Reached with an empty buffer only, so the goodbye has been handed to the socket.
  if (c.closing) Drop(c, "closed by the front");
}

void Server::Run() {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (;;) {
    {
      std::lock_guard guard(m_stopLock);
      if (m_stopRequested) break;
    }
    fds.clear();
    ids.clear();
    // Slots 0 to 4 are fixed: wake-up, front, control, Sharp Point side, market data. The code
    // after the poll relies on these positions, so an unused listener still takes its slot as -1.
    fds.push_back({m_wakeFd, POLLIN, 0});
    // While accepting rests the listeners are left out (a negative
    // descriptor is not polled) and the poll ends with the rest.
    const auto now = AcceptPause::Clock::now();
    const bool resting = m_acceptPause.Resting(now);
    const auto listener = [resting](int fd) { return resting || fd < 0 ? -1 : fd; };
    fds.push_back({listener(m_listenFd), POLLIN, 0});
    fds.push_back({listener(m_controlFd), POLLIN, 0});
    fds.push_back({listener(m_spFd), POLLIN, 0});
    fds.push_back({listener(m_mdFd), POLLIN, 0});
    const std::size_t first = fds.size();
    for (auto& [id, c] : m_connections) {
      fds.push_back({c.fd, static_cast<short>((c.closing ? 0 : POLLIN) | (c.out.empty() ? 0 : POLLOUT)), 0});
      ids.push_back(id);
    }
    // A running feed wakes the loop when its next record is due.
    int timeout = m_acceptPause.PollTimeout(now);
    const int feedTimeout = m_feed.Timeout(MdFeed::Clock::now());
    if (feedTimeout >= 0) {
      bool backlog = false;
      for (const auto& [id, c] : m_connections) backlog = backlog || (c.md && !c.dead && c.out.size() > kFeedBacklogBytes);
      // With a backlog the feed's timeout is left out: FeedStep would send nothing, and at rate 0
      // the loop would spin. Otherwise the nearer one counts: a rest of 80 ms and a record due in
      // 20 give 20.
      if (!backlog) timeout = timeout < 0 ? feedTimeout : std::min(timeout, feedTimeout);
    }
    // After EINTR revents are still 0 from above, so the round goes on without socket work.
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      // Drained before the queue is swapped: a quote posted after the swap raises the eventfd
      // again and gets its own round.
      [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
      std::vector<std::pair<std::string, Quote>> quotes;
      {
        std::lock_guard guard(m_quoteLock);
        // Swapped out so the matching runs without the lock and does not hold up the posting
        // thread.
        quotes.swap(m_quotes);
      }
      for (const auto& [code, quote] : quotes) m_engine.QuoteUpdate(code, quote);
    }
    if (fds[1].revents & POLLIN) Accept(m_listenFd, Kind::kFront);
    if (fds[2].revents & POLLIN) Accept(m_controlFd, Kind::kControl);
    if (fds[3].revents & POLLIN) Accept(m_spFd, Kind::kSp);
    if (fds[4].revents & POLLIN) Accept(m_mdFd, Kind::kMd);
    // Connections accepted this round are not in fds; they are polled from the next round.
    for (std::size_t i = first; i < fds.size(); ++i) {
      const auto it = m_connections.find(ids[i - first]);
      if (it == m_connections.end()) continue;
      Connection& c = it->second;
      if (!c.dead && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) ReadFrom(it->first, c);
      if (!c.dead && (fds[i].revents & POLLOUT)) WriteTo(c);
    }
    FeedStep();
    // Flush what the engine queued during this round, then close the dead.
    for (auto& [id, c] : m_connections)
      if (!c.dead && !c.out.empty()) WriteTo(c);
    // The one place during the run where connections are erased, once no reference to them is in
    // use. Market-data connections are reported to m_md, control ones to nobody, the others to the
    // engine.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      if (!it->second.dead) {
        ++it;
        continue;
      }
      if (it->second.md) m_md.Disconnected(it->first);
      if (!it->second.control) {
        if (!it->second.md) m_engine.Disconnected(it->first);
        Json::Value entry;
        entry["event"] = "disconnect";
        entry["conn"] = it->first;
        entry["why"] = it->second.why;
        Log(entry);
      }
      ::shutdown(it->second.fd, SHUT_RDWR);
      ::close(it->second.fd);
      it = m_connections.erase(it);
    }
  }
  // Reached by Stop or by a failed poll; the destructor closes what is still open.
  Json::Value stopped;
  stopped["event"] = "stop";
  Log(stopped);
}

}  // namespace simfront
