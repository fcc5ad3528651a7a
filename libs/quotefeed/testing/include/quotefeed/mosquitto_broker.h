// A real mosquitto broker for tests and benchmarks.
//
//   mqtttest::MosquittoBroker broker;        // started on a free 127.0.0.1 port
//   connect to broker.host() : broker.port()
//   broker.Stop(); broker.Start();           // or Restart(): same port again
//
// The broker runs from a generated configuration (one loopback listener,
// anonymous access, no persistence) in its own temporary folder, which also
// holds its log ("mosquitto.log"). The destructor stops it and removes the
// folder. The broker also ends when the thread that started it ends (a
// crashed test leaves none behind), so start it from the test's own thread.
// Needs the Debian package mosquitto (/usr/sbin/mosquitto).
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include <sys/types.h>

namespace mqtttest {

class BrokerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MosquittoBroker {
 public:
  struct Options {
    int port = 0;                   // 0: pick a free port
    std::string extraConfig;        // lines appended to the generated configuration
    bool ownProcessGroup = false;   // the broker leads a process group of its own (no Ctrl-C of ours reaches it)
  };

  // Starts the broker; throws BrokerError when it does not come up.
  MosquittoBroker();
  explicit MosquittoBroker(Options options);
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  const std::string& host() const { return m_host; }
  int port() const { return m_port; }
  bool running() const { return m_pid > 0; }

  // Start again on the same port (no-op while running); throws BrokerError.
  void Start();
  // Stop the broker (SIGTERM, then SIGKILL after a few seconds); clients lose
  // their connection. Until it starts again its port stays bound and never
  // listened on: connections are refused, and no server another test starts
  // meanwhile can take the port.
  void Stop();
  void Restart();

  // Folder of the configuration and log; the log text so far.
  const std::string& folder() const { return m_folder; }
  std::string Log() const;

  // A free TCP port on 127.0.0.1 at the time of the call.
  static int FreePort();
  // Path of the mosquitto program ("" when not installed).
  static std::string Program();

 private:
  bool TryStart(std::chrono::milliseconds limit);
  void HoldPort();
  void ReleasePort();

  Options m_options;
  std::string m_host = "127.0.0.1";
  int m_port = 0;
  std::string m_folder;
  pid_t m_pid = -1;
  int m_held = -1;  // socket holding the port while stopped
};

}  // namespace mqtttest
