// The suite's servers on this machine, running while the object lives:
// mosquitto, suitesrv (every service the terminal asks on a loopback port of
// its own; the history of the sample week up to its last day; the quote
// replay of the sample week's ticks a week on, so it follows that history,
// looping, each pass a further week on) and simfront with the demo broker
// account, taking its quotes from that mosquitto.
//
//   localsuite::LocalServers servers({.built = suite, .dataDir = dir / "serverdata", .password = pw});
//   localsuite::WriteTerminalSettings(install, servers.Servers(), &error);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

#include "localsuite/demo_front.h"
#include "localsuite/terminal_setup.h"

namespace mqtttest {
class MosquittoBroker;
}

namespace localsuite {

class LocalServers {
 public:
  struct Options {
    std::filesystem::path built;    // the built suite: suitesrv, simfront, serverdata/
    std::filesystem::path dataDir;  // suitesrv's data folder: the sample data copied in where it lacks it
    std::string user = "demo";      // the suite user, with its password in <dataDir>/cloud/accounts.json
    std::string password;
    double quoteRate = 300;         // quotes a second at most of the replay
    std::filesystem::path requestLog;  // suitesrv's request log; empty: <dataDir>/../suitesrv.jsonl
    // Each server leads a process group of its own, so a Ctrl-C at the terminal
    // reaches none of them: the owner, which takes the stop signals, stops them
    // once it is done (suite-local: after the terminal's log-out went out).
    bool ownProcessGroups = false;
    // The servers' clock at start, seconds since 1970, running on from there:
    // suitesrv's server time (the terminal's trading sessions follow it) and
    // simfront's trading day and trade times. 0: this machine's.
    std::int64_t clockStart = 0;
    // Accounts of the demo broker at simfront beside the demo account.
    std::vector<FrontAccount> moreAccounts;
  };

  // Starts the three; throws std::runtime_error saying which did not start.
  explicit LocalServers(Options options);
  // Stops suitesrv, simfront and mosquitto.
  ~LocalServers();
  LocalServers(const LocalServers&) = delete;
  LocalServers& operator=(const LocalServers&) = delete;

  // Where each server listens, the demo broker account at simfront and the
  // quote broker: what a terminal installation is told.
  const TerminalServers& Servers() const { return m_servers; }
  const std::filesystem::path& RequestLog() const { return m_options.requestLog; }
  int FrontPort() const { return m_front.Port(); }
  // simfront's file of every request it received.
  std::string FrontRequestLog() const { return m_front.RequestLog(); }
  // One command of simfront's control port, its reply line (DemoFront::Control).
  std::string FrontControl(const std::string& command) const { return m_front.Control(command); }
  // Ends the quote replay (the last quotes hold); true when suitesrv said so.
  bool HoldMarket() const;

 private:
  Options m_options;
  std::unique_ptr<mqtttest::MosquittoBroker> m_broker;
  pid_t m_suitesrv = -1;
  DemoFront m_front;
  TerminalServers m_servers;
};

}  // namespace localsuite
