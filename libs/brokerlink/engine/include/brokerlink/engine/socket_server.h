// The receive-only TCP server of CreatServer: one accepting thread, one
// worker thread waiting on every client socket at once (epoll). Each receive
// (at most 1024 bytes a client at a time) is printed as
//   socket:IP[<peer address>:<peer port>] send data[<data>]
// with the data up to an embedded NUL and every byte that is not printable
// ASCII written as \xHH (a backslash as \\); a client's close as
//   there is a socket away
// Nothing is written back. Connections beyond the cap are taken and closed at
// once; an accept that fails for want of descriptors or because the peer gave
// up does not end the accepting thread. Stop ends and joins both threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace brokerlink {

class SocketServer {
 public:
  static constexpr std::size_t kBufferBytes = 1024;
  static constexpr int kBacklog = 10;
  static constexpr int kDefaultMaxConnections = 100;

  struct Options {
    int maxConnections = kDefaultMaxConnections;
    // Where the lines go (each ends in "\n"); standard output when empty.
    std::function<void(const std::string& line)> print;
  };

  SocketServer();
  explicit SocketServer(Options options);
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Bind (SO_REUSEADDR) and listen on address:port (port 0: any free one),
  // start both threads; false with `error` naming the address, the port and
  // the reason.
  bool Start(const std::string& address, unsigned port, std::string& error);
  void Stop();
  // The port listened on (after Start).
  int Port() const { return m_port; }
  int Clients() const { return m_clients.load(); }

  // The printed form of received data: up to the first NUL, escaped.
  static std::string Printable(const char* data, std::size_t size);

 private:
  struct Client;
  void AcceptLoop();
  void WorkLoop();
  void Print(const std::string& line);

  Options m_options;
  int m_listenFd = -1;
  int m_epollFd = -1;
  int m_stopFd = -1;  // eventfd: readable once Stop is called
  int m_port = 0;
  std::atomic<int> m_clients{0};
  std::mutex m_printLock;
  // The connected clients, made by the accepting thread, closed by the worker.
  std::mutex m_ownLock;
  std::map<Client*, std::unique_ptr<Client>> m_owned;
  std::thread m_acceptThread;
  std::thread m_workThread;
};

}  // namespace brokerlink
