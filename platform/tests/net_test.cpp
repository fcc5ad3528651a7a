// Network probes on the loopback interface.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "platform/net.h"
#include "platform/process.h"

namespace {

std::uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

TEST(NetProbeTest, AClosedPortAndAListeningOneBothAnswer) {
  int rtt = -1;
  // Nobody listens: the refusal is the host's answer.
  const int closed = plat::FreeLoopbackPort();
  ASSERT_GT(closed, 0);
  EXPECT_EQ(plat::TcpProbe(Loopback(), closed, 5000, rtt), plat::ProbeResult::Answered);
  EXPECT_GE(rtt, 0);

  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = Loopback();
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t size = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
  rtt = -1;
  EXPECT_EQ(plat::TcpProbe(Loopback(), ntohs(a.sin_port), 5000, rtt), plat::ProbeResult::Answered);
  EXPECT_GE(rtt, 0);
  ::close(listener);
}

// Ports taken in a row, as a fixture takes one per server, all differ.
TEST(NetProbeTest, FreeLoopbackPortsTakenInARowDiffer) {
  std::set<int> ports;
  for (int i = 0; i < 500; ++i) {
    const int port = plat::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(ports.insert(port).second) << port << " given twice";
  }
}

TEST(NetProbeTest, TheEchoIsAnsweredWhereTheSystemAllowsIt) {
  int rtt = -1, ttl = 0;
  const auto result = plat::IcmpEcho(Loopback(), 5000, 32, 128, rtt, ttl);
  if (plat::IcmpSocketAllowed()) {
    EXPECT_EQ(result, plat::ProbeResult::Answered);
    EXPECT_GE(rtt, 0);
  } else {
    EXPECT_EQ(result, plat::ProbeResult::Unavailable) << "no echo socket: the caller takes the TCP probe";
  }
}

TEST(NetProbeTest, HostsResolveAsAddressesOrNames) {
  std::uint32_t address = 0;
  EXPECT_FALSE(plat::ResolveIpv4("", address));
  ASSERT_TRUE(plat::ResolveIpv4("127.0.0.1", address));
  EXPECT_EQ(address, Loopback());
  address = 0;
  ASSERT_TRUE(plat::ResolveIpv4("10.1.192.5", address));
  EXPECT_EQ(ntohl(address), (10u << 24) | (1u << 16) | (192u << 8) | 5u);
}

}  // namespace
