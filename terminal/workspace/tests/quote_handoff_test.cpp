// The bounded hand-off of quotes to the window thread: order, one wake-up a
// take, a full queue holding its sender until a take, and a drop (counted)
// once the window thread keeps it waiting past its patience.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "workspace/quote_handoff.h"

namespace {

using namespace std::chrono_literals;

// The number goes into volume, the field the tests read back to tell which quotes arrived and in
// what order.
QuoteRecord Quote(int n) {
  QuoteRecord q{};
  q.volume = n;
  return q;
}

TEST(QuoteHandOff, QuotesComeInOrderWithOneWakeUpATake) {
  QuoteHandOff handOff(8);
  EXPECT_EQ(handOff.Hand(Quote(1), 1), QuoteHandOff::Put::QueuedWake);
  // No second wake-up here: the one from the first quote still stands until a take.
  EXPECT_EQ(handOff.Hand(Quote(2), 2), QuoteHandOff::Put::Queued);
  EXPECT_EQ(handOff.Hand(Quote(3), 1), QuoteHandOff::Put::Queued);
  const auto taken = handOff.TakeAll();
  ASSERT_EQ(taken.size(), 3u);
  // The unary plus makes a temporary copy, because EXPECT_EQ binds its arguments by reference and
  // a packed field cannot be bound so.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+taken[i].quote.volume, i + 1);
  EXPECT_EQ(taken[1].kind, 2);
  EXPECT_TRUE(handOff.TakeAll().empty());
  EXPECT_EQ(handOff.Hand(Quote(4), 1), QuoteHandOff::Put::QueuedWake) << "a take asks for the next wake-up";
}

TEST(QuoteHandOff, AFullQueueHoldsItsSenderUntilTheWindowThreadTakes) {
  // The patience of 10 s far outlasts the 50 ms sleep below, so the fifth quote is still waiting
  // when checked, not dropped.
  QuoteHandOff handOff(4, 10s);
  for (int n = 0; n < 4; ++n) handOff.Hand(Quote(n), 1);
  std::atomic<bool> handed{false};
  std::thread sender([&] {
    handOff.Hand(Quote(4), 1);
    handed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(handed.load()) << "the fifth waits for room";
  EXPECT_EQ(handOff.TakeAll().size(), 4u);
  // Joining first makes sure the fifth quote is queued before the second take looks for it.
  sender.join();
  EXPECT_TRUE(handed.load());
  const auto rest = handOff.TakeAll();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(+rest[0].quote.volume, 4);
  EXPECT_EQ(handOff.Dropped(), 0);
}

TEST(QuoteHandOff, AWindowThreadThatDoesNotTakeGetsItsQuotesDroppedAndCounted) {
  QuoteHandOff handOff(3, 20ms);
  const auto start = std::chrono::steady_clock::now();
  // Quotes 0, 1 and 2 fill the three places; 3 and 4 find no room and nobody takes, so two are
  // dropped.
  for (int n = 0; n < 5; ++n) handOff.Hand(Quote(n), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the sender is never held for good";
  EXPECT_EQ(handOff.Dropped(), 2);
  EXPECT_EQ(handOff.TakeNewlyDropped(), 2);
  EXPECT_EQ(handOff.TakeNewlyDropped(), 0);
  const auto kept = handOff.TakeAll();
  ASSERT_EQ(kept.size(), 3u) << "never more than the capacity waits";
  EXPECT_EQ(+kept.back().quote.volume, 2) << "the oldest are kept, the late ones dropped";
}

}  // namespace
