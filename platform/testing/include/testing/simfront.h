// Test fixture: a running simfront (the simulated broker front behind the
// CTP-shaped trading library) on a free loopback port, with its own data
// folder, request log and control port, stopped when the object goes.
//
//   suitetest::SimFront front;                  // shipped accounts, contracts, quotes
//   api->RegisterFront(front.front().data());   // "tcp://127.0.0.1:<port>"
//   front.Control(R"({"cmd":"quote","code":"rb2505","ask":3490})");
//   front.Requests("ReqOrderInsert");           // request-log lines of one request
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace suitetest {

class SimFront {
 public:
  struct Options {
    std::vector<std::string> scenarios;        // --scenario, in order
    std::map<std::string, std::string> files;  // data files written over the shipped ones
    int mqttPort = 0;                          // > 0: quotes from this MQTT broker
    std::vector<std::string> extraArgs;
  };

  SimFront();
  explicit SimFront(Options options);
  ~SimFront();
  SimFront(const SimFront&) = delete;
  SimFront& operator=(const SimFront&) = delete;

  int port() const { return m_port; }
  int controlPort() const { return m_controlPort; }
  // The port of the Sharp-Point-shaped side.
  int spPort() const { return m_spPort; }
  // "tcp://127.0.0.1:<port>"
  std::string front() const;
  // The market-data front's port and "tcp://127.0.0.1:<port>".
  int mdPort() const { return m_mdPort; }
  std::string mdFront() const { return "tcp://127.0.0.1:" + std::to_string(m_mdPort); }
  const std::string& dataDir() const { return m_dataDir; }
  const std::string& logFile() const { return m_logFile; }

  // Send one control command (a JSON object text); its reply line ("" when
  // the front did not answer).
  std::string Control(const std::string& command) const;
  // The request log so far, one JSON text per line.
  std::vector<std::string> LogLines() const;
  // Log lines of one request name ("ReqOrderInsert").
  std::vector<std::string> Requests(const std::string& name) const;

  // Stop the front now (the destructor does it otherwise).
  void Stop();

 private:
  std::string m_root;
  std::string m_dataDir;
  std::string m_logFile;
  int m_port = 0;
  int m_controlPort = 0;
  int m_spPort = 0;
  int m_mdPort = 0;
  pid_t m_pid = -1;
};

}  // namespace suitetest
