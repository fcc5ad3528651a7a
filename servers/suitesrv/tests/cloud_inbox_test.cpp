// The cloud trade server's queue of unanswered envelopes: arrival order out,
// bounded in count and bytes, the oldest envelopes of senders not logged in
// dropped first.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloud_inbox.h"

namespace {

using suitesrv::CloudInbox;
using namespace std::chrono_literals;

suitesrv::CloudInboxItem Item(const std::string& text) {
  suitesrv::CloudInboxItem item;
  item.topic = "QrxSimTradeServer";
  item.text = text;
  return item;
}

std::vector<std::string> Drain(CloudInbox& inbox) {
  std::vector<std::string> out;
  while (auto item = inbox.Pop(0ms)) out.push_back(item->text);
  return out;
}

TEST(CloudInbox, EnvelopesLeaveInTheOrderTheyCame) {
  CloudInbox inbox(10, 1 << 20, 1 << 10);
  inbox.Push(Item("u1"), CloudInbox::kUnbound);
  inbox.Push(Item("b1"), CloudInbox::kBound);
  inbox.Push(Item("l1"), CloudInbox::kLogin);
  inbox.Push(Item("u2"), CloudInbox::kUnbound);
  inbox.Push(Item("b2"), CloudInbox::kBound);
  EXPECT_EQ(inbox.size(), 5u);
  EXPECT_EQ(Drain(inbox), (std::vector<std::string>{"u1", "b1", "l1", "u2", "b2"}));
  EXPECT_EQ(inbox.TakeDropped(), 0u);
}

TEST(CloudInbox, AFullQueueDropsUnboundThenLoginsThenTheOldestBound) {
  struct Step {
    const char* text;
    CloudInbox::Class sender;
    std::size_t dropped;  // by this push
  };
  // Three places.
  const std::vector<Step> steps = {
      {"b1", CloudInbox::kBound, 0},  {"u1", CloudInbox::kUnbound, 0}, {"l1", CloudInbox::kLogin, 0},
      {"u2", CloudInbox::kUnbound, 1},  // u1 goes
      {"b2", CloudInbox::kBound, 1},    // u2 goes
      {"b3", CloudInbox::kBound, 1},    // l1 goes
      {"l2", CloudInbox::kLogin, 1},    // b1 goes: no sender left that is not logged in
  };
  CloudInbox inbox(3, 1 << 20, 1 << 10);
  for (const auto& s : steps) EXPECT_EQ(inbox.Push(Item(s.text), s.sender), s.dropped) << s.text;
  EXPECT_EQ(inbox.TakeDropped(), 4u);
  EXPECT_EQ(inbox.TakeDropped(), 0u);
  EXPECT_EQ(Drain(inbox), (std::vector<std::string>{"b2", "b3", "l2"}));
}

TEST(CloudInbox, BytesAreBoundedAndOversizedEnvelopesRefused) {
  CloudInbox inbox(100, 10, 6);
  EXPECT_EQ(inbox.Push(Item("aaaa"), CloudInbox::kUnbound), 0u);
  EXPECT_EQ(inbox.Push(Item("bbbb"), CloudInbox::kBound), 0u);
  // 4 + 4 + 4 > 10: the unbound one goes.
  EXPECT_EQ(inbox.Push(Item("cccc"), CloudInbox::kBound), 1u);
  // Over the item bound: refused itself, nothing else goes.
  EXPECT_EQ(inbox.Push(Item("ddddddd"), CloudInbox::kBound), 1u);
  EXPECT_EQ(inbox.TakeDropped(), 2u);
  EXPECT_EQ(Drain(inbox), (std::vector<std::string>{"bbbb", "cccc"}));
  // Room again once taken.
  EXPECT_EQ(inbox.Push(Item("eeeee"), CloudInbox::kUnbound), 0u);
  EXPECT_EQ(inbox.Push(Item("fffff"), CloudInbox::kUnbound), 0u);
  EXPECT_EQ(Drain(inbox), (std::vector<std::string>{"eeeee", "fffff"}));
}

TEST(CloudInbox, PopWaitsForAnEnvelopeAndCloseWakesIt) {
  CloudInbox inbox(4, 1 << 20, 1 << 10);
  EXPECT_FALSE(inbox.Pop(10ms));
  std::thread producer([&] { inbox.Push(Item("late"), CloudInbox::kBound); });
  const auto item = inbox.Pop(10s);
  producer.join();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text, "late");
  std::thread closer([&] { inbox.Close(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(inbox.Pop(30s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  closer.join();
  // Closed: nothing more comes in.
  EXPECT_EQ(inbox.Push(Item("after"), CloudInbox::kBound), 1u);
  EXPECT_EQ(inbox.size(), 0u);
}

}  // namespace
