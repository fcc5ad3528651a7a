// The queues between the threads lose and double nothing under four
// producers; the recent-indicator file; the named lock is recursive.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "foundation/loopthread.h"
#include "marketdata/contracts.h"
#include "marketdata/quote_record.h"
#include "shell/hq_lock.h"
#include "shell/recent_indicators.h"
#include "strategyhost/runpolicy.h"
#include "testing/suite_test.h"
#include "tradeapi/queue.h"

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 100000;

// The record itself carries its origin: the first letter of the code is the producer and tradeTime
// the running number, so Numbered(2, 7) has a code beginning with 'c' and the time 7.
QuoteRecord Numbered(int producer, int n) {
  QuoteRecord q = quotefeed::EmptyQuote();
  q.instrumentCode[0] = static_cast<char>('a' + producer);
  q.tradeTime = n;
  return q;
}

// Pushes from four threads, pops on this one; each producer's records must
// come out once each, in its order.
template <class Queue, class PopFn>
void CheckFourProducers(Queue& queue, PopFn pop) {
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&queue, p] {
      for (int n = 0; n < kPerProducer; ++n) queue.Push(Numbered(p, n));
    });
  // next[p] is the number due next from producer p. As one producer's records must keep their
  // order, this one counter shows a loss (the number read is too high) as well as a double (too
  // low).
  std::vector<int> next(kProducers, 0);
  int taken = 0;
  QuoteRecord q;
  while (taken < kProducers * kPerProducer) {
    // A false answer means that nothing was taken, so q is not looked at; yielding lets the
    // producers run.
    if (!pop(queue, q)) {
      std::this_thread::yield();
      continue;
    }
    const int p = q.instrumentCode[0] - 'a';
    // The range is checked before p is used as an index, as a garbled code would reach outside
    // `next`.
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kProducers);
    ASSERT_EQ(static_cast<int>(q.tradeTime), next[p]) << "producer " << p << ": lost or doubled";
    ++next[p];
    ++taken;
  }
  // The producers are joined before the size is read: a record pushed beyond the 400000 taken
  // would still be in the queue then, and no thread uses the reference to it any longer.
  for (auto& t : producers) t.join();
  EXPECT_EQ(queue.Size(), 0u) << "nothing left over";
  EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
}

TEST(QuoteQueues, TheAdapterQueueLosesAndDoublesNothingUnderFourProducers) {
  TwoLevelQueue<QuoteRecord> queue;
  CheckFourProducers(queue, [](TwoLevelQueue<QuoteRecord>& q, QuoteRecord& out) { return q.Pop(out); });
}

// The strategy workers' queue (the adapter queue's own case is DataStepQueueTest's).
TEST(QuoteQueues, TheStrategyWorkersQueueLosesAndDoublesNothingUnderFourProducers) {
  QuoteQueue queue;
  queue.SetAdaptiveWakeSpin(std::chrono::microseconds(1000), true);
  // Stays 1 for the whole test, so the queue is emptied by count and not by a stop signal.
  std::atomic<int> running{1};
  CheckFourProducers(queue, [&running](QuoteQueue& q, QuoteRecord& out) { return q.WaitPop(out, running); });
}

TEST(QuoteQueues, TheChartQueueLosesAndDoublesNothingUnderFourProducers) {
  SafeQueue<QuoteRecord> queue;
  CheckFourProducers(queue, [](SafeQueue<QuoteRecord>& q, QuoteRecord& out) { return q.TryPop(out); });
}

struct RecentCase {
  const char* what;
  std::optional<std::string> file;  // nothing: no file
  std::vector<std::string> want;
};

TEST(QuoteQueues, RecentIndicatorsLoadFromTheUsersFile) {
  const std::vector<std::string> before = {"OLD1", "OLD2"};
  const std::vector<RecentCase> cases = {
      {"three names, oldest first", "MACD|KDJ|RSI", {"MACD", "KDJ", "RSI"}},
      {"an empty piece is kept", "A||B", {"A", "", "B"}},
      {"one name", "BOLL", {"BOLL"}},
      {"an empty file keeps the list", "", before},
      {"a missing file keeps the list", std::nullopt, before},
  };
  for (const RecentCase& c : cases) {
    suitetest::TempInstallDir install;
    CFuturesInstrumentInfo::SetUserId("u5", "", "", 0, "");
    RecentIndicatorList list;
    // The first load fills the list with known names, so that "keeps the list" can be told from a
    // list that is merely empty.
    install.write("user/u5/recentIndicator.cfg", "OLD1|OLD2");
    list.Load();
    ASSERT_EQ(list.Names(), before);
    // Removed in every round, so that the case without a file really has none, while the case with
    // an empty text gets a file of no length.
    std::filesystem::remove(install / "user/u5/recentIndicator.cfg");
    if (c.file) install.write("user/u5/recentIndicator.cfg", *c.file);
    list.Load();
    EXPECT_EQ(list.Names(), c.want) << c.what;
  }
  EXPECT_EQ(RecentIndicatorList::FilePath("../x"), "") << "an id that is no plain name names no file";
  // The user id is static and would otherwise stay set for later tests.
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}

TEST(QuoteQueues, TheNamedLockIsTakenTwiceByOneThread) {
  HqLockClass lock;
  lock.Lock("first");
  lock.Lock("second");  // the same thread again: no deadlock
  std::atomic<bool> other{true};
  // The try must come from another thread, since the holder itself would get a recursive lock
  // again. Joining at once makes `other` final before it is read, and its start value true shows
  // that the false came from the thread.
  std::thread([&] { other = lock.try_lock(); }).join();
  EXPECT_FALSE(other) << "another thread waits while it is held";
  lock.UnLock("second");
  std::thread([&] { other = lock.try_lock(); }).join();
  EXPECT_FALSE(other) << "still held once";
  lock.UnLock("first");
  std::thread([&] {
    other = lock.try_lock();
    // The thread that took the lock has to give it back itself, before `lock` is destroyed.
    if (other) lock.unlock();
  }).join();
  EXPECT_TRUE(other) << "free once left as often as entered";
}

}  // namespace
