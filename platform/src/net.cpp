#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd;
};

int ElapsedMs(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

sockaddr_in AddressOf(std::uint32_t address, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  return to;
}

}  // namespace

bool ResolveIpv4(const std::string& host, std::uint32_t& address) {
  if (host.empty()) return false;
  in_addr a{};
  if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
    address = a.s_addr;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

bool IcmpSocketAllowed() {
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  return s.ok();
}

ProbeResult IcmpEcho(std::uint32_t address, int timeoutMs, int payloadSize, int ttl,
                     int& roundTripMs, int& replyTtl) {
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (!s.ok()) return ProbeResult::Unavailable;
  ::setsockopt(s.fd(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  const int on = 1;
  ::setsockopt(s.fd(), IPPROTO_IP, IP_RECVTTL, &on, sizeof on);

  static std::atomic<std::uint16_t> nextSequence{1};  // tells our own replies apart
  const std::uint16_t sequence = nextSequence++;
  std::vector<unsigned char> packet(sizeof(icmphdr) + static_cast<std::size_t>(payloadSize), 'E');
  icmphdr header{};
  header.type = ICMP_ECHO;
  header.un.echo.sequence = htons(sequence);
  std::memcpy(packet.data(), &header, sizeof header);
  const std::uint16_t sum = htons(Checksum(packet.data(), packet.size()));
  std::memcpy(packet.data() + offsetof(icmphdr, checksum), &sum, sizeof sum);

  const sockaddr_in to = AddressOf(address, 0);
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  if (::sendto(s.fd(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0)
    return ProbeResult::NoAnswer;
  for (;;) {
    pollfd p{s.fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ProbeResult::NoAnswer;
    unsigned char reply[1500];
    unsigned char control[256];
    iovec io{reply, sizeof reply};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(s.fd(), &msg, 0);
    if (n < static_cast<ssize_t>(sizeof(icmphdr))) {
      if (RemainingMs(deadline) == 0) return ProbeResult::NoAnswer;
      continue;
    }
    icmphdr answer{};
    std::memcpy(&answer, reply, sizeof answer);
    if (answer.type != ICMP_ECHOREPLY || ntohs(answer.un.echo.sequence) != sequence) continue;
    roundTripMs = ElapsedMs(start);
    replyTtl = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
        int value = 0;
        std::memcpy(&value, CMSG_DATA(c), sizeof value);
        replyTtl = value;
      }
    }
    return ProbeResult::Answered;
  }
}

ProbeResult TcpProbe(std::uint32_t address, int port, int timeoutMs, int& roundTripMs) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s.ok()) return ProbeResult::Unavailable;
  const sockaddr_in to = AddressOf(address, port);
  const auto start = Clock::now();
  int error = 0;
  if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      const auto deadline = start + std::chrono::milliseconds(timeoutMs);
      int ready;
      do {
        pollfd p{s.fd(), POLLOUT, 0};
        ready = ::poll(&p, 1, RemainingMs(deadline));
      } while (ready < 0 && errno == EINTR);
      if (ready <= 0) return ProbeResult::NoAnswer;
      socklen_t size = sizeof error;
      if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return ProbeResult::NoAnswer;
    }
  }
  if (error != 0 && error != ECONNREFUSED) return ProbeResult::NoAnswer;
  roundTripMs = ElapsedMs(start);
  return ProbeResult::Answered;
}

bool FirstAdapterMac(unsigned char mac[6]) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  int bestIndex = INT_MAX;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6 || ll->sll_ifindex >= bestIndex) continue;
    bool zero = true;
    for (int i = 0; i < 6; ++i) zero = zero && ll->sll_addr[i] == 0;
    if (zero) continue;
    bestIndex = ll->sll_ifindex;
    std::memcpy(mac, ll->sll_addr, 6);
  }
  ::freeifaddrs(list);
  return bestIndex != INT_MAX;
}

}  // namespace plat
