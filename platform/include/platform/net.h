// Network checks: an ICMP echo through an unprivileged datagram socket (where
// the system's ping group range lets this process have one), a timed TCP
// connect as the probe where it does not, host resolution, and the hardware
// address of the computer's first network adapter. A failure to get a socket
// is only a failed probe: nothing here ends the process.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class ProbeResult {
  Answered,     // the host replied (an echo reply, an accepted or refused connection)
  NoAnswer,     // nothing came back within the time limit, or the host is unreachable
  Unavailable,  // the probe cannot be sent from this process (no such socket)
};

// The host as a dotted IPv4 address, or its first IPv4 address by name
// (network byte order); false when it cannot be resolved.
bool ResolveIpv4(const std::string& host, std::uint32_t& address);

// True when this process may open an ICMP datagram socket.
bool IcmpSocketAllowed();

// One echo request (payloadSize bytes of 'E', the given time to live) and its
// reply. roundTripMs and replyTtl are set when answered (replyTtl -1 when the
// system does not report it).
ProbeResult IcmpEcho(std::uint32_t address, int timeoutMs, int payloadSize, int ttl,
                     int& roundTripMs, int& replyTtl);

// A TCP connect to the port: answered when the host accepts or refuses it
// (a refusal is the host's own answer); roundTripMs is set when answered.
ProbeResult TcpProbe(std::uint32_t address, int port, int timeoutMs, int& roundTripMs);

// The hardware address of the first adapter (lowest interface index) that is
// not the loopback and has a six-byte address other than zero; false when
// the computer has none.
bool FirstAdapterMac(unsigned char mac[6]);

}  // namespace plat
