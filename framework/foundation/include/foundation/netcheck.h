// Reachability of the suite's servers: an echo of each host (an ICMP echo
// where the system lets this process send one without privileges, a timed TCP
// connect otherwise) and its round trip. The trading core's network check and
// the network-status window use it; it runs on worker threads (one echo waits
// up to 5 s for its answer).
//
// A host text is a name or dotted IPv4 address, optionally with ":<port>" for
// the TCP connect; without one the connect goes to the port of the setting
// "NetProbePort" of config/sysset.json (default 80, the business web server's).
#pragma once

#include <functional>
#include <string>

// True when ICMP echoes can be sent from this process (else the TCP connect is used).
bool Sys_LoadIcmpApi();
// Nothing to start on this system; the same answer as Sys_LoadIcmpApi.
bool Sys_InitWinsockAndIcmp();

// `count` echoes (at least 1), 1 s apart; true when every one was answered,
// with `averageMs` their mean round trip (integer division). False, average 0,
// when the host cannot be resolved or an echo went unanswered (5 s each).
bool Sys_IcmpEcho(const std::string& host, int count, int& averageMs);

class PingClass {
 public:
  PingClass() = default;
  // -2 for an empty host (the last result unchanged); else the round trip of
  // one echo in ms, or -1 when it failed.
  int Ping(const std::string& host);
  int LastResult() const { return m_lastResult; }
  const std::string& Host() const { return m_host; }

 private:
  int m_count = 0;
  std::string m_host;
  int m_lastResult = 0;
};

// True when the host answers one echo in less than 200 ms. An empty host is
// never fast.
bool Sys_IsHostFast(const std::string& host);

// Tests: replace the echo of one host (true when answered, with its round
// trip and time to live) and the pause between echoes. Empty functions
// restore the system's.
using EchoProbe = std::function<bool(const std::string& host, int& roundTripMs, int& ttl)>;
using EchoPause = std::function<void(int milliseconds)>;
void Sys_SetEchoHooks(EchoProbe probe, EchoPause pause);
