// Test fixture: a running suitesrv (the stand-in for the suite's HTTP
// services) with each server on its own free loopback port, its own data
// folder, request log and capture folder, stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace suitetest {

class SuiteServer {
 public:
  struct Options {
    std::string dataDir;                 // empty: a fresh temporary folder
    bool deflate = false;                // --deflate
    std::vector<std::string> extraArgs;  // more command-line arguments
    // false: the latest-tick server keeps its default, the history-data
    // server's port, as in a deployment that configures only that one.
    bool ownLatestPort = true;

    // true: the tick-data server on the history-data server's port, so one
    // port answers both (the replay program reaches every data server at
    // its tick server's one port).
    bool tickOnHistoryPort = false;

    // The latest-tick server on the history-data server's port, as deployed.
    static Options LatestOnHistoryPort() {
      Options options;
      options.ownLatestPort = false;
      return options;
    }
  };

  SuiteServer();
  explicit SuiteServer(Options options);
  ~SuiteServer();
  SuiteServer(const SuiteServer&) = delete;
  SuiteServer& operator=(const SuiteServer&) = delete;

  // Port of a server: "web", "history", "tick", "latest", "static",
  // "userdata", "clientip", "loginstatus", "productconfig", "radar", "editor",
  // "help", "tutorial".
  int port(const std::string& service = "web") const;
  // "http://127.0.0.1:<port>"
  std::string url(const std::string& service = "web") const;
  // config/sysset.json naming this server's user-data and client-address
  // services, as a terminal's installation names them.
  std::string userDataSettings() const;
  const std::string& dataDir() const { return m_dataDir; }
  const std::string& captureDir() const { return m_captureDir; }

  // The request log, one JSON text per request.
  std::vector<std::string> requestLines() const;
  // Requests logged for exactly this path (no query); with a server name,
  // only those that server answered.
  int countRequests(const std::string& path) const;
  int countRequests(const std::string& path, const std::string& server) const;
  // The kinds (the second "|" field of "appKey") of the login-state reports
  // ("/Login/reclogininfoB.ashx") of `user`, in the order they came.
  std::vector<std::string> loginReportKinds(const std::string& user) const;

 private:
  std::string m_root;  // temporary folder of logs, captures, default data
  std::string m_dataDir;
  std::string m_captureDir;
  std::string m_logFile;
  std::map<std::string, int> m_ports;
  pid_t m_pid = -1;
};

// Start a server program and wait (60 s at most) until it has written
// `readyFile` (an older file there is removed first). Its pid, or -1 when it
// ended first or never got ready (then it is stopped).
pid_t StartUntilReady(const std::string& program, const std::vector<std::string>& args,
                      const std::string& readyFile);

// A loopback TCP port that was free a moment ago.
int FreeLoopbackPort();

// A loopback TCP port where connections are refused for as long as this
// lives: it is bound and never listened on, so no server another test
// starts meanwhile can take it (a port that was merely free can be).
class RefusingLoopbackPort {
 public:
  RefusingLoopbackPort();
  ~RefusingLoopbackPort();
  RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
  RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
  int port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = -1;
};

// A loopback TCP port that takes connections (the kernel completes them) and
// never answers: a stalled server, for as long as this lives.
class StallingLoopbackPort {
 public:
  StallingLoopbackPort();
  ~StallingLoopbackPort();
  StallingLoopbackPort(const StallingLoopbackPort&) = delete;
  StallingLoopbackPort& operator=(const StallingLoopbackPort&) = delete;
  int port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = -1;
};

// A loopback HTTP server that answers every request with the same bytes
// (status line, headers and body as given, e.g. an HTTP 500, a reply cut off
// before its announced length, or garbage) and then closes the connection.
class CannedHttpServer {
 public:
  explicit CannedHttpServer(std::string answer);
  ~CannedHttpServer();
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;
  int port() const { return m_port; }
  // "127.0.0.1:<port>"
  std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
  int requests() const { return m_requests.load(); }

 private:
  void Serve();
  std::string m_answer;
  int m_fd = -1;
  int m_port = -1;
  std::atomic<int> m_requests{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Path of a program of the built installation folder (build/suite/<name>).
std::string BuiltProgram(const std::string& name);

}  // namespace suitetest
