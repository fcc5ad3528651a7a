// The bounded arrival queue of the quote source, fed directly (no broker).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotefeed/hq_adapter.h"

namespace {

QuoteRecord Quote(const char* code, double time) {
  QuoteRecord q{};
  std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
  q.tradeTime = time;
  return q;
}

// "code@time" of every waiting record, front first.
std::vector<std::string> Drain(quotefeed::QXBase& source) {
  std::vector<std::string> out;
  std::vector<QuoteRecord> batch;
  while (source.TakeArrived(batch) > 0)
    for (const QuoteRecord& q : batch)
      out.push_back(std::string(quotefeed::InstrumentCode(q)) + "@" + std::to_string(static_cast<int>(q.tradeTime)));
  return out;
}

class ArrivalQueue : public ::testing::Test {
 protected:
  void SetUp() override { source.Client().SetOwner(&source); }
  void TearDown() override { source.Client().SetOwner(nullptr); }
  quotefeed::QXData source;
};

TEST_F(ArrivalQueue, BelowTheMarkEveryQuoteWaitsInOrder) {
  source.SetQueueLimits(4, 8);
  for (const auto& [code, t] : {std::pair{"a", 1}, {"a", 2}, {"b", 3}, {"a", 4}})
    source.Arrive(Quote(code, t));
  EXPECT_EQ(Drain(source), (std::vector<std::string>{"a@1", "a@2", "b@3", "a@4"}));
  EXPECT_EQ(source.CoalescedQuotes(), 0u);
  EXPECT_EQ(source.DroppedQuotes(), 0u);
}

TEST_F(ArrivalQueue, ABacklogKeepsTheLatestQuoteOfAContractAndDropsTheOldestWhenFull) {
  source.SetQueueLimits(3, 5);
  for (const auto& [code, t] : {std::pair{"a", 1}, {"a", 2}, {"b", 3}}) source.Arrive(Quote(code, t));
  source.Arrive(Quote("a", 4));  // three waiting: replaces a@2, the latest of "a", in its place
  source.Arrive(Quote("c", 5));  // a contract with none waiting is queued
  source.Arrive(Quote("d", 6));
  source.Arrive(Quote("e", 7));  // full: the oldest (a@1) makes room
  source.Arrive(Quote("a", 8));  // replaces a@4, now at the front
  EXPECT_EQ(source.ArrivalQueueLength(), 5u);
  EXPECT_EQ(source.CoalescedQuotes(), 2u);
  EXPECT_EQ(source.DroppedQuotes(), 1u);
  EXPECT_EQ(Drain(source), (std::vector<std::string>{"a@8", "b@3", "c@5", "d@6", "e@7"}));
  // Taken records no longer count as waiting: the next "a" is a new record.
  source.Arrive(Quote("a", 9));
  source.Arrive(Quote("a", 10));
  EXPECT_EQ(Drain(source), (std::vector<std::string>{"a@9", "a@10"}));
}

TEST_F(ArrivalQueue, AFloodNeverPassesTheBoundAndEveryQuoteIsAccounted) {
  source.SetQueueLimits(100, 400);
  const int kSent = 200000;
  size_t largest = 0, taken = 0;
  std::vector<QuoteRecord> batch;
  for (int i = 0; i < kSent; ++i) {
    // Three busy contracts and a stream of ones never seen again.
    const std::string code = i % 4 == 3 ? "x" + std::to_string(i) : std::string(1, static_cast<char>('a' + i % 4));
    source.Arrive(Quote(code.c_str(), i));
    largest = std::max(largest, source.ArrivalQueueLength());
    if (i % 200 == 0) taken += source.TakeArrived(batch);  // a host far slower than the feed
  }
  EXPECT_LE(largest, 400u);
  taken += Drain(source).size();
  EXPECT_EQ(taken + source.CoalescedQuotes() + source.DroppedQuotes(), static_cast<uint64_t>(kSent));
  EXPECT_GT(source.CoalescedQuotes(), 0u);
  EXPECT_GT(source.DroppedQuotes(), 0u);
}

}  // namespace
