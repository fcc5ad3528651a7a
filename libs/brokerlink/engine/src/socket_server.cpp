/*
 * Listens on a TCP address and prints what its clients send, without answering. One thread accepts
 * connections and hands them to epoll; a second waits on epoll, reads and closes them. Both share
 * the map of owned clients under m_ownLock, and an eventfd wakes both for shutdown. Start must
 * succeed before there is anything for Stop to end, and after Stop the server can be started
 * again.
 */
#include "brokerlink/engine/socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace brokerlink {
namespace {

// Gives host and port joined by a colon. IPv6 hosts get no brackets, so the last colon is the one
// before the port. An address of another family gives ":0".
std::string PeerText(const sockaddr_storage& addr) {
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

}  // namespace

// One connection, owned by m_owned. Its address is both the map key and the epoll event's pointer,
// so the object must stay in place until it is closed.
struct SocketServer::Client {
  int fd = -1;
  std::string peer;  // "IP:port"
  char buffer[SocketServer::kBufferBytes];
};

SocketServer::SocketServer() : SocketServer(Options{}) {}

SocketServer::SocketServer(Options options) : m_options(std::move(options)) {
  // With a cap below 1 the accept loop would refuse every connection.
  if (m_options.maxConnections < 1) m_options.maxConnections = 1;
}

// Stop joins the threads; destroying a std::thread that is still joinable would end the process.
SocketServer::~SocketServer() { Stop(); }

// Makes received bytes fit on one line: printable ASCII stays, other bytes become \xNN, so a line
// feed shows as \x0A. The text ends at the first zero byte, even if more data follows.
std::string SocketServer::Printable(const char* data, std::size_t size) {
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size && data[i] != '\0'; ++i) {
    // Unsigned, so bytes from 0x80 up print as two hex digits and are not sign-extended.
    const unsigned char c = static_cast<unsigned char>(data[i]);
    // Doubling the backslash keeps a sent "\x0A" distinct from an escaped line feed.
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The lock keeps lines whole, and the callback runs while it is held. Callbacks come from the work
// thread, so one that called Stop would make that thread join itself.
void SocketServer::Print(const std::string& line) {
  std::lock_guard guard(m_printLock);
  if (m_options.print) {
    m_options.print(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Binds, sets up epoll and the stop event, then starts the threads. Only numeric IPv4 or IPv6
// addresses are taken; names are not resolved. A failure closes what was opened and leaves
// m_listenFd negative, so Start can be tried again.
bool SocketServer::Start(const std::string& address, unsigned port, std::string& error) {
  const std::string where = address + ":" + std::to_string(port);
  if (m_listenFd >= 0) {
    error = "the server already listens";
    return false;
  }
  if (port > 65535) {
    error = "cannot listen on " + where + ": no such port";
    return false;
  }
  sockaddr_storage addr{};
  socklen_t len = 0;
  auto* in4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (::inet_pton(AF_INET, address.c_str(), &in4->sin_addr) == 1) {
    in4->sin_family = AF_INET;
    in4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof *in4;
  } else if (::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) == 1) {
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof *in6;
  } else {
    error = "cannot listen on " + where + ": not a numeric address";
    return false;
  }
  const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    return false;
  }
  // Lets a restarted server bind the port while old connections still linger in TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, kBacklog) != 0) {
    // The error text is built before close, which may change errno.
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  // Port 0 lets the system choose, so the real port is read back from the socket.
  sockaddr_storage bound{};
  socklen_t boundLen = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
  m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  // A null pointer marks the stop event; client events carry the address of their Client.
  stopEvent.data.ptr = nullptr;
  if (m_epollFd < 0 || m_stopFd < 0 || ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_stopFd, &stopEvent) != 0) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    ::close(fd);
    if (m_epollFd >= 0) ::close(m_epollFd);
    if (m_stopFd >= 0) ::close(m_stopFd);
    m_epollFd = m_stopFd = -1;
    return false;
  }
  // A non-negative m_listenFd means running, for Start and Stop alike. It is set before the
  // threads start because AcceptLoop polls it.
  m_listenFd = fd;
  m_workThread = std::thread(&SocketServer::WorkLoop, this);
  m_acceptThread = std::thread(&SocketServer::AcceptLoop, this);
  return true;
}

// Wakes both threads through the eventfd, joins them and only then closes the descriptors, so no
// thread can use a number the system has given out again. Does nothing when the server is not
// running.
void SocketServer::Stop() {
  if (m_listenFd < 0) return;
  const uint64_t one = 1;
  // Neither thread reads the counter, so the eventfd stays readable and this one write reaches
  // both.
  [[maybe_unused]] const ssize_t n = ::write(m_stopFd, &one, sizeof one);
  if (m_acceptThread.joinable()) m_acceptThread.join();
  if (m_workThread.joinable()) m_workThread.join();
  // The clients still connected are closed without a line.
  for (auto& [c, client] : m_owned) ::close(c->fd);
  m_owned.clear();
  m_clients = 0;
  ::close(m_listenFd);
  ::close(m_epollFd);
  ::close(m_stopFd);
  m_listenFd = m_epollFd = m_stopFd = -1;
}

void SocketServer::AcceptLoop() {
  for (;;) {
    pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is looked at first, so a waiting connection does not delay the shutdown.
    if (p[1].revents & POLLIN) return;
    if (!(p[0].revents & POLLIN)) continue;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // The client socket must not block: WorkLoop reads until recv reports EAGAIN.
    const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors or memory: rest a little, the waiting peer stays queued.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The queued peer keeps the listening socket readable, so without this pause the loop
        // would spin. Polling the stop event for up to 100 ms still lets Stop through at once.
        pollfd stop{m_stopFd, POLLIN, 0};
        if (::poll(&stop, 1, 100) > 0) return;
      }
      continue;  // ECONNABORTED, EINTR, EPROTO ...: the next one
    }
    // Only this thread raises m_clients, so the count can only fall between this test and the
    // increment, and the cap holds.
    if (m_clients.load() >= m_options.maxConnections) {
      ::close(fd);  // over the cap: refused
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->peer = PeerText(addr);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.ptr = client.get();
    {
      // The client is owned and counted before epoll can report it, so a peer that leaves at once
      // is already in the map when WorkLoop erases it.
      std::lock_guard guard(m_ownLock);
      // Taken before the move empties the unique_ptr; it is needed as the key and for the undo
      // below.
      Client* c = client.get();
      m_owned.emplace(c, std::move(client));
      ++m_clients;
      if (::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
        --m_clients;
        ::close(fd);
        m_owned.erase(c);
      }
    }
  }
}

void SocketServer::WorkLoop() {
  // Erasing from m_owned destroys the Client, so the descriptor is used first and c is not touched
  // after that.
  const auto close = [&](Client* c) {
    ::epoll_ctl(m_epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    {
      std::lock_guard guard(m_ownLock);
      --m_clients;
      m_owned.erase(c);
    }
    Print("there is a socket away\n");
  };
  // A descriptor appears at most once in a batch, so closing one client leaves no later event
  // pointing at freed memory.
  epoll_event events[64];
  for (;;) {
    const int n = ::epoll_wait(m_epollFd, events, 64, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bool stop = false;
    for (int i = 0; i < n; ++i) {
      auto* c = static_cast<Client*>(events[i].data.ptr);
      if (!c) {
        // Only noted here, so the clients in the same batch are still read before the thread ends.
        stop = true;
        continue;
      }
      for (;;) {
        // Each recv makes one printed line. TCP keeps no message borders, so a long message may
        // spread over several lines and short ones may share one.
        const ssize_t got = ::recv(c->fd, c->buffer, sizeof c->buffer, 0);
        if (got > 0) {
          Print("socket:IP[" + c->peer + "] send data[" + Printable(c->buffer, static_cast<std::size_t>(got)) +
                "]\n");
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        close(c);  // closed by the peer (0) or broken
        break;
      }
    }
    if (stop) break;
  }
}

}  // namespace brokerlink
