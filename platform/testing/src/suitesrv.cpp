/*
 * Gives tests real loopback endpoints: a port that refuses, one that accepts nothing, one that
 * sends a fixed answer, and a whole server run as a child process. SuiteServer makes a temporary
 * folder, picks ports, starts the program and waits for its ready file before the constructor
 * returns. Tests then build addresses from the stored ports and learn what was requested by
 * reading the log the program was told to write. The destructor stops the process before deleting
 * the folder.
 */
#include "testing/suitesrv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <json/json.h>

#include "platform/installdir.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace suitetest {

// Returns a number, not a held socket, so another process can take the port before the caller
// binds it; SuiteServer retries for that reason.
int FreeLoopbackPort() {
  const int port = plat::FreeLoopbackPort();
  if (port < 0) throw std::runtime_error("no free loopback port");
  return port;
}

// Binds but never listens: connections to the port are refused, while the open socket keeps others
// from taking the number. Port 0 in the zeroed address lets the kernel choose, and getsockname
// tells which it chose.
RefusingLoopbackPort::RefusingLoopbackPort() {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (m_fd >= 0) ::close(m_fd);
    throw std::runtime_error("no loopback port to hold");
  }
  m_port = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() { ::close(m_fd); }

namespace {

// A socket listening on a free loopback port; its port in `port`.
int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no loopback port to listen on");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// Listens but never accepts, so the kernel completes a client's connection and the client then
// waits for an answer that does not come.
StallingLoopbackPort::StallingLoopbackPort() { m_fd = ListenOnLoopback(m_port); }

StallingLoopbackPort::~StallingLoopbackPort() { ::close(m_fd); }

CannedHttpServer::CannedHttpServer(std::string answer) : m_answer(std::move(answer)) {
  // The socket and port must be set before the thread starts, since Serve reads m_fd at once.
  m_fd = ListenOnLoopback(m_port);
  m_thread = std::thread([this] { Serve(); });
}

CannedHttpServer::~CannedHttpServer() {
  // The flag is set before the shutdown wakes the thread, so its loop ends. The descriptor is
  // closed only after the join; otherwise its number could be reused while Serve still polls it.
  m_stop.store(true);
  ::shutdown(m_fd, SHUT_RDWR);
  m_thread.join();
  ::close(m_fd);
}

void CannedHttpServer::Serve() {
  while (!m_stop.load()) {
    pollfd p{m_fd, POLLIN, 0};
    // The 100 ms limit makes an idle loop look at m_stop again even when no client connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The request's head, then the answer; the connection closes after it.
    std::string request;
    char buffer[4096];
    // The head may arrive in several pieces, so it is gathered up to the blank line. A client
    // silent for two seconds, or one that closes, ends the wait but is still counted and answered.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd c{client, POLLIN, 0};
      if (::poll(&c, 1, 2000) <= 0) break;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // Counted before sending, so a client that has its answer is already in the count.
    ++m_requests;
    // send may take only part of the answer, hence the loop; MSG_NOSIGNAL turns a vanished client
    // into an error instead of a SIGPIPE that would end the test.
    for (size_t sent = 0; sent < m_answer.size();) {
      const ssize_t n = ::send(client, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }
}

std::string BuiltProgram(const std::string& name) {
  // The installation folder of the build; test programs sit in build/tests/.
  std::string suiteDir = BuiltSuiteDir();
  // Without a known folder the path comes from the running test: /b/tests/t gives /b/suite.
  if (suiteDir.empty())
    suiteDir = (fs::path(plat::ExecutablePath()).parent_path().parent_path() / "suite").string();
  return suiteDir + "/" + name;
}

// Returns the pid once the ready file exists, or -1 when the program cannot start, exits first or
// is not ready within 60 seconds.
pid_t StartUntilReady(const std::string& program, const std::vector<std::string>& args,
                      const std::string& readyFile) {
  // A ready file left by an earlier attempt (one stopped just after it wrote
  // it) would pass this program off as listening before it binds its ports.
  std::error_code ec;
  fs::remove(readyFile, ec);
  const auto started = plat::StartProcess(program, args);
  if (!started.ok()) return -1;
  bool exited = false;
  // A loaded machine can take many seconds to start a program; stopping it
  // early only starts another one on the same loaded machine.
  const bool up = WaitUntil(
      [&] {
        if (fs::exists(readyFile)) return true;
        // A program that has exited will never become ready, so this ends the wait early; `exited`
        // then tells that ending from success.
        if (plat::WaitProcess(started.pid, std::chrono::milliseconds(0))) exited = true;
        return exited;
      },
      std::chrono::seconds(60));
  if (up && !exited) return started.pid;
  if (!exited) plat::StopProcess(started.pid, std::chrono::milliseconds(0));
  return -1;
}

SuiteServer::SuiteServer() : SuiteServer(Options{}) {}

SuiteServer::SuiteServer(Options options) {
  std::string tmpl = (fs::temp_directory_path() / "suitesrv-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_root = tmpl;
  m_dataDir = options.dataDir.empty() ? m_root + "/data" : options.dataDir;
  m_captureDir = m_root + "/capture";
  m_logFile = m_root + "/requests.log";
  fs::create_directories(m_dataDir);
  const std::string program = BuiltProgram("suitesrv");
  if (!fs::exists(program))
    throw std::runtime_error("suitesrv is not built: " + program);

  const std::string ready = m_root + "/ready.json";
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::vector<std::string> args{"--data", m_dataDir, "--log", m_logFile, "--ready", ready,
                                  "--capture", m_captureDir};
    // "history" must come before "tick" and "latest", which may copy its port. A shared "latest"
    // gets no argument of its own, yet port("latest") still works; a shared "tick" is passed with
    // the same number.
    for (const char* service : {"web", "history", "tick", "latest", "static", "userdata", "clientip", "loginstatus", "productconfig", "radar", "editor", "help", "tutorial"}) {
      if (std::string(service) == "latest" && !options.ownLatestPort) {
        m_ports[service] = m_ports["history"];
        continue;
      }
      m_ports[service] = std::string(service) == "tick" && options.tickOnHistoryPort ? m_ports["history"]
                                                                                    : FreeLoopbackPort();
      args.push_back(std::string("--") + service + "-port");
      args.push_back(std::to_string(m_ports[service]));
    }
    if (options.deflate) args.push_back("--deflate");
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    m_pid = StartUntilReady(program, args, ready);
    if (m_pid > 0) return;
    // a port was taken meanwhile: try other ones
  }
  throw std::runtime_error("suitesrv did not start");
}

SuiteServer::~SuiteServer() {
  if (m_pid > 0) plat::StopProcess(m_pid);
  // The error code overload keeps a failed removal from throwing out of the destructor. A data
  // folder given in the options is not deleted unless it lies inside m_root.
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

// An unknown service name throws std::out_of_range.
int SuiteServer::port(const std::string& service) const { return m_ports.at(service); }

std::string SuiteServer::url(const std::string& service) const {
  return "http://127.0.0.1:" + std::to_string(port(service));
}

std::string SuiteServer::userDataSettings() const {
  return R"({"UserDataServer":"127.0.0.1:)" + std::to_string(port("userdata")) + R"(","ClientIpServer":"127.0.0.1:)" +
         std::to_string(port("clientip")) + R"("})";
}

// Reads the log anew at each call, so later calls see later requests; a log that does not exist
// yet gives an empty list.
std::vector<std::string> SuiteServer::requestLines() const {
  std::vector<std::string> lines;
  std::ifstream in(m_logFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

int SuiteServer::countRequests(const std::string& path) const { return countRequests(path, {}); }

int SuiteServer::countRequests(const std::string& path, const std::string& server) const {
  // The closing quote is part of the match, so "/a" does not count "/a/b". This is a plain text
  // search and relies on the log having no space after the colon.
  const std::string needle = "\"path\":\"" + path + "\"";
  const std::string from = "\"service\":\"" + server + "\"";
  int n = 0;
  for (const auto& line : requestLines())
    if (line.find(needle) != std::string::npos && (server.empty() || line.find(from) != std::string::npos)) ++n;
  return n;
}

std::vector<std::string> SuiteServer::loginReportKinds(const std::string& user) const {
  std::vector<std::string> kinds;
  for (const auto& line : requestLines()) {
    Json::Value v;
    std::istringstream in(line);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr) ||
        v["path"].asString() != "/Login/reclogininfoB.ashx")
      continue;
    // The key is split at '|': "u1|3|x" gives id "u1" and kind "3". Kinds stay in log order,
    // repeats included.
    std::stringstream key(v["query"]["appKey"].asString());
    std::string id, kind;
    std::getline(key, id, '|');
    std::getline(key, kind, '|');
    if (id == user) kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace suitetest
