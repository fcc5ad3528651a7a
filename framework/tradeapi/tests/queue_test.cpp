// The two-lane work queue and the trading core's text helpers.
#include "tradeapi/queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text.h"
#include "tradeapi/records.h"

TEST(TradeQueues, UrgentFirstThenNormalThenNothing) {
  TwoLevelQueue<TradeVar> q;
  TradeVar normal, urgent;
  normal.strCode = "normal";
  urgent.strCode = "urgent";
  // The normal item goes in first, so the urgent one coming out first shows that the lane outranks
  // arrival order.
  q.Push(normal);
  q.PushUrgent(urgent);
  TradeVar out;
  ASSERT_TRUE(q.Pop(out));
  EXPECT_EQ(out.strCode, "urgent");
  ASSERT_TRUE(q.Pop(out));
  EXPECT_EQ(out.strCode, "normal");
  EXPECT_FALSE(q.Pop(out));
  // A failed Pop returns before it assigns, so the previous item is still there.
  EXPECT_EQ(out.strCode, "normal");
}

TEST(TradeQueues, EachProducersOrderHoldsWithinALane) {
  TwoLevelQueue<std::pair<int, int>> q;
  constexpr int kItems = 20000;
  auto produce = [&q](int producer) {
    for (int i = 0; i < kItems; ++i) q.Push({producer, i});
  };
  std::thread a(produce, 0), b(produce, 1);
  int next[2] = {0, 0};
  int popped = 0;
  std::pair<int, int> item;
  while (popped < 2 * kItems) {
    // An empty queue is expected while the producers are still running; popped counts successful
    // calls alone, so the loop ends after 40000 items.
    if (!q.Pop(item)) continue;
    // The two producers interleave in no fixed order, so each one's numbers are checked against
    // its own counter.
    ASSERT_EQ(item.second, next[item.first]) << "producer " << item.first;
    ++next[item.first];
    ++popped;
  }
  a.join();
  b.join();
  EXPECT_FALSE(q.Pop(item));
}

TEST(TradeQueues, ClearRacingAProducerLeavesWholeItemsOnly) {
  TwoLevelQueue<std::string> q;
  // Long enough to need heap storage in the usual string implementations, so a half-moved item
  // would show up in the comparison.
  const std::string item(4096, 'x');
  std::atomic<bool> stop{false};
  std::thread producer([&] {
    while (!stop) q.Push(item);
  });
  for (int i = 0; i < 2000; ++i) {
    q.Clear();
    std::string out;
    // Either result is fine here, because the producer may not have pushed anything since the
    // Clear.
    if (q.Pop(out)) {
      ASSERT_EQ(out, item);
    }
  }
  stop = true;
  producer.join();
  // Comes after the join, as a push could otherwise follow the Clear and make the last Pop
  // succeed.
  q.Clear();
  std::string out;
  EXPECT_FALSE(q.Pop(out));
}

TEST(TradeText, SplitAppendsEveryPiece) {
  struct Case {
    const char* text;
    const char* delimiter;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,b", ",", {"a", "b"}},
      {"a,,b,", ",", {"a", "", "b", ""}},
      {"", ",", {""}},
      {"1||2||3", "||", {"1", "2", "3"}},
      {"3500|3510|3520", "|", {"3500", "3510", "3520"}},
  };
  for (const Case& c : cases) {
    // The piece already in the vector must survive, which shows that the split appends instead of
    // replacing.
    std::vector<std::string> out{"kept"};
    Str_SplitToVector(c.text, c.delimiter, out);
    std::vector<std::string> want{"kept"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, want) << c.text;
  }
}

TEST(TradeText, FormattingHasNoLengthLimit) {
  const std::string long5000(5000, 'z');
  const std::string out = Str_FormatString("<%s|%d>", long5000.c_str(), 7);
  // The 4 extra characters are "<", "|", "7" and ">".
  EXPECT_EQ(out.size(), 5000u + 4u);
  EXPECT_EQ(out, "<" + long5000 + "|7>");
}

TEST(TradeQueues, PutBackReturnsToTheHeadOfItsLaneUnlessCleared) {
  TwoLevelQueue<int> q;
  const auto same = [](int a, int b) { return a == b; };
  EXPECT_TRUE(q.PushUnless(1, same));
  EXPECT_TRUE(q.PushUnless(2, same));
  EXPECT_FALSE(q.PushUnless(1, same));
  q.PushUrgent(9);
  EXPECT_FALSE(q.PushUnless(9, same));  // the urgent lane counts too
  int item = 0;
  TwoLevelQueue<int>::Ticket ticket;
  // Each Pop overwrites the ticket, so PutBack has to follow with the ticket of the same item's
  // Pop.
  ASSERT_TRUE(q.Pop(item, ticket));
  EXPECT_EQ(item, 9);
  q.PutBack(item, ticket);
  // This takes the 9 that was put back; the next Pop reaches the normal lane and gets 1.
  ASSERT_TRUE(q.Pop(item, ticket));
  ASSERT_TRUE(q.Pop(item, ticket));
  EXPECT_EQ(item, 1);
  q.PutBack(item, ticket);
  // 1 is ahead of 2 again; a put-back at the tail would give 2, 1.
  EXPECT_EQ(q.Snapshot(), (std::deque<int>{1, 2}));
  ASSERT_TRUE(q.Pop(item, ticket));
  // Raises the generation, so the ticket taken just before no longer matches.
  q.Clear();
  q.PutBack(item, ticket);  // taken before the clear: not put back
  EXPECT_EQ(q.Size(), 0u);
}

TEST(TradeQueues, PushUrgentUnlessGoesAheadOnlyWhenNoLaneHoldsTheSame) {
  TwoLevelQueue<int> q;
  const auto same = [](int a, int b) { return a == b; };
  q.Push(7);
  q.Push(6);
  EXPECT_FALSE(q.PushUrgentUnless(6, same)) << "already waiting in the normal lane";
  EXPECT_TRUE(q.PushUrgentUnless(5, same));
  EXPECT_FALSE(q.PushUrgentUnless(5, same)) << "already waiting in the urgent lane";
  // 5 leads from the urgent lane, and the refused urgent push of 6 left the waiting 6 in its place
  // behind 7.
  EXPECT_EQ(q.Snapshot(), (std::deque<int>{5, 7, 6}));
}
