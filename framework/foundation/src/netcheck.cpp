// Host reachability over the platform's probes.
#include "foundation/netcheck.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/net.h"

namespace {

constexpr int kEchoTimeoutMs = 5000;
constexpr int kEchoPayload = 32;
constexpr int kEchoTtl = 128;
constexpr int kEchoPauseMs = 1000;
constexpr int kFastLimitMs = 200;

std::mutex g_hookLock;
EchoProbe g_probe;
EchoPause g_pause;

// "host" or "host:port".
void SplitHost(const std::string& text, std::string& host, int& port) {
  host = text;
  port = 0;
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return;
  char* end = nullptr;
  const long p = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (end && *end == '\0' && p > 0 && p < 65536) {
    host = text.substr(0, colon);
    port = static_cast<int>(p);
  }
}

int DefaultProbePort() {
  const long p = std::strtol(File_GetConfigValue("NetProbePort").c_str(), nullptr, 10);
  return p > 0 && p < 65536 ? static_cast<int>(p) : 80;
}

// One echo of the system: ICMP when allowed, else a TCP connect.
bool SystemEcho(const std::string& text, int& roundTripMs, int& ttl) {
  std::string host;
  int port = 0;
  SplitHost(text, host, port);
  std::uint32_t address = 0;
  if (!plat::ResolveIpv4(host, address)) return false;
  ttl = -1;
  plat::ProbeResult r =
      plat::IcmpEcho(address, kEchoTimeoutMs, kEchoPayload, kEchoTtl, roundTripMs, ttl);
  if (r == plat::ProbeResult::Unavailable)
    r = plat::TcpProbe(address, port ? port : DefaultProbePort(), kEchoTimeoutMs, roundTripMs);
  return r == plat::ProbeResult::Answered;
}

void SystemPause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void Sys_SetEchoHooks(EchoProbe probe, EchoPause pause) {
  std::lock_guard guard(g_hookLock);
  g_probe = std::move(probe);
  g_pause = std::move(pause);
}

bool Sys_LoadIcmpApi() { return plat::IcmpSocketAllowed(); }

bool Sys_InitWinsockAndIcmp() { return Sys_LoadIcmpApi(); }

bool Sys_IcmpEcho(const std::string& host, int count, int& averageMs) {
  averageMs = 0;
  EchoProbe probe;
  EchoPause pause;
  {
    std::lock_guard guard(g_hookLock);
    probe = g_probe ? g_probe : EchoProbe(SystemEcho);
    pause = g_pause ? g_pause : EchoPause(SystemPause);
  }
  if (count < 1) count = 1;
  long long sum = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) pause(kEchoPauseMs);
    int roundTrip = 0, ttl = -1;
    if (!probe(host, roundTrip, ttl)) {
      Sys_DebugTrace("主机不存在，或者目标主机禁用了ICMP...");
      return false;
    }
    Sys_DebugTrace("Ping测试返回的结果: Time=%dms TTL=%d ", roundTrip, ttl);
    sum += roundTrip;
  }
  averageMs = static_cast<int>(sum / count);
  return true;
}

int PingClass::Ping(const std::string& host) {
  if (host.empty()) return -2;
  m_count = 1;
  m_host = host;
  if (!Sys_IcmpEcho(m_host, m_count, m_lastResult)) m_lastResult = -1;
  return m_lastResult;
}

bool Sys_IsHostFast(const std::string& host) {
  PingClass ping;
  const int r = ping.Ping(host);
  return r >= 0 && r < kFastLimitMs;
}
