// simfront for the demo's roads: a data folder of the road's own with the
// demo broker account without earlier positions and rb2505 without price
// limits (the sample week's prices leave the shipped contract's band), on
// free loopback ports (trading, control, market data), taking its quotes from
// the road's MQTT broker.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The broker account of the demo's simfront (a stand-in on a loopback port).
inline constexpr const char* kBroker = "9999";
inline constexpr const char* kAccount = "demo";
inline constexpr const char* kAccountPassword = "demo";

// Another account of the demo broker (the copy-trading road's followed one).
struct FrontAccount {
  std::string user, password;
  std::int64_t preBalance = 1000000;
};

class DemoFront {
 public:
  // `programs`: the folder of simfront; empty: this program's own.
  explicit DemoFront(std::string programs = {}) : m_programs(std::move(programs)) {}
  DemoFront(const DemoFront&) = delete;
  DemoFront& operator=(const DemoFront&) = delete;
  // Stops simfront and removes its data folder.
  ~DemoFront();
  // Starts simfront and waits until it listens (60 s at most); false, said
  // why on standard output, when it did not.
  bool Start(const std::string& mqttHost, int mqttPort);
  // simfront leads a process group of its own (set before Start).
  void SetOwnProcessGroup(bool own) { m_ownGroup = own; }
  // simfront's clock at start, seconds since 1970 (0: the machine's; set before Start).
  void SetClockStart(std::int64_t start) { m_clockStart = start; }
  // One more account of the demo broker beside the demo account, without
  // earlier positions (set before Start): a road that needs two accounts.
  void AddAccount(const FrontAccount& account) { m_more.push_back(account); }
  // The front port (0 before Start).
  int Port() const { return m_port; }
  // The market-data front's port (0 before Start).
  int MdPort() const { return m_mdPort; }
  // The file of every request simfront received.
  std::string RequestLog() const { return m_dir + "/requests.log"; }
  // One command of simfront's control port (a JSON object text, e.g. an order
  // of an account's own software); its reply line, "" when none came in 10 s.
  std::string Control(const std::string& command) const;

 private:
  void Write(const std::string& name, const std::string& text);
  static bool Fail(const char* why);
  std::string m_programs;
  std::string m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
  int m_controlPort = 0;
  int m_mdPort = 0;
  bool m_ownGroup = false;
  std::int64_t m_clockStart = 0;
  std::vector<FrontAccount> m_more;
};
