// Host reachability: the system's probe on the loopback interface, and the
// rules on round trips with a probe the test answers.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/netcheck.h"
#include "platform/process.h"

namespace {

TEST(NetCheckTest, TheLoopbackIsReachableFastAndAClosedPortStillAnswers) {
  PingClass ping;
  // No hooks are set in this test, so the system's own probe answers.
  EXPECT_GE(ping.Ping("127.0.0.1"), 0);
  EXPECT_TRUE(Sys_IsHostFast("127.0.0.1"));
  // Nobody listens on this port: the host refuses at once, well inside the
  // 5-second limit of an echo (an unanswered echo would give -1).
  const std::string closed = "127.0.0.1:" + std::to_string(plat::FreeLoopbackPort());
  EXPECT_GE(ping.Ping(closed), 0);
  EXPECT_EQ(ping.Host(), closed);
}

TEST(NetCheckTest, AnEmptyHostIsNeverPingedAndNeverFast) {
  int probes = 0;
  // The first hook stands in for the probe: it counts the call, sets a round trip of 1 and reports
  // success. The second replaces the pause between echoes.
  Sys_SetEchoHooks([&probes](const std::string&, int& rtt, int&) { return ++probes, rtt = 1, true; },
                   [](int) {});
  PingClass ping;
  ASSERT_EQ(ping.Ping("h"), 1);
  EXPECT_EQ(ping.Ping(""), -2);
  EXPECT_EQ(ping.LastResult(), 1) << "the last result stays";
  EXPECT_FALSE(Sys_IsHostFast(""));
  // Only the ping of "h" reached the probe; both empty hosts were turned away before it.
  EXPECT_EQ(probes, 1);
  // The hooks outlive the test unless removed, and the first refers to a local counter.
  Sys_SetEchoHooks({}, {});
}

TEST(NetCheckTest, RoundTripsBelowTwoHundredMillisecondsAreFast) {
  // 199 and 200 sit on either side of the limit: the first is fast, the second is not. A round
  // trip of 0 is a valid answer and counts as fast.
  const std::map<std::string, int> roundTrips = {{"a", 150}, {"b", 250}, {"c", 199}, {"d", 200}, {"e", 0}};
  Sys_SetEchoHooks(
      [&roundTrips](const std::string& host, int& rtt, int&) {
        const auto it = roundTrips.find(host);
        if (it == roundTrips.end()) return false;  // unresolvable or unanswered
        rtt = it->second;
        return true;
      },
      [](int) {});
  const std::map<std::string, std::pair<int, bool>> expected = {
      {"a", {150, true}}, {"b", {250, false}}, {"c", {199, true}},
      {"d", {200, false}}, {"e", {0, true}},  {"no-such-host", {-1, false}}};
  for (const auto& [host, want] : expected) {
    PingClass ping;
    EXPECT_EQ(ping.Ping(host), want.first) << host;
    EXPECT_EQ(Sys_IsHostFast(host), want.second) << host;
  }
  Sys_SetEchoHooks({}, {});
}

TEST(NetCheckTest, SeveralEchoesAverageTheirRoundTripsWithASecondBetweenThem) {
  // The hook sees this list by reference, so the second half of the test can change the answers
  // without new hooks.
  std::vector<int> answers = {10, 20, 31};
  std::vector<int> pauses;
  std::size_t next = 0;
  Sys_SetEchoHooks(
      [&](const std::string&, int& rtt, int&) {
        if (next >= answers.size()) return false;
        rtt = answers[next++];
        return true;
      },
      [&pauses](int ms) { pauses.push_back(ms); });
  int average = -1;
  EXPECT_TRUE(Sys_IcmpEcho("h", 3, average));
  EXPECT_EQ(average, 20);  // 61 / 3
  // Three echoes need two pauses; none follows the last.
  EXPECT_EQ(pauses, (std::vector<int>{1000, 1000}));

  // Two echoes are answered, the second with -1, and the third finds the list used up. One missing
  // answer fails the whole call and resets the average from 20 to 0.
  answers = {10, -1};
  next = 0;
  EXPECT_FALSE(Sys_IcmpEcho("h", 3, average)) << "the third echo goes unanswered";
  EXPECT_EQ(average, 0);
  Sys_SetEchoHooks({}, {});
}

}  // namespace
