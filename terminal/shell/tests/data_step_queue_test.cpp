// The adapter queue with the data step's gate: every quote stepped once, one
// at a time, in the order queued; a quote for a sleeping data thread stepped
// by its pusher without a wake-up; a push during a step or a pause only
// queues; the close waits for a pusher's step.
#include "shell/data_step_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "shell/logic.h"
#include "testing/suite_test.h"

namespace {

using Clock = std::chrono::steady_clock;

QuoteRecord Numbered(char tag, int n) {
  QuoteRecord q = quotefeed::EmptyQuote();
  q.instrumentCode[0] = tag;
  q.tradeTime = n;
  return q;
}

// A step that records what it ran, on which thread, when; checks that no two
// steps overlap; holds a step of tag 'h' until Release; asks for the pause
// after a step of tag 'p'.
class RecordingSteps {
 public:
  struct Stepped {
    char tag;
    int n;
    std::thread::id thread;
    Clock::time_point start, end;
  };
  DataStepQueue::Step Step() {
    return [this](const QuoteRecord& q) {
      if (m_inside.fetch_add(1) != 0) m_overlapped = true;
      Stepped s{q.instrumentCode[0], static_cast<int>(q.tradeTime), std::this_thread::get_id(), Clock::now(), {}};
      if (s.tag == 'h') {
        m_held = true;
        std::unique_lock lock(m_holdLock);
        m_holdCv.wait(lock, [this] { return m_released; });
      }
      s.end = Clock::now();
      m_inside.fetch_sub(1);
      {
        std::lock_guard guard(m_lock);
        m_stepped.push_back(s);
      }
      return s.tag == 'p';
    };
  }
  void Release() {
    {
      std::lock_guard guard(m_holdLock);
      m_released = true;
    }
    m_holdCv.notify_all();
  }
  std::vector<Stepped> All() const {
    std::lock_guard guard(m_lock);
    return m_stepped;
  }
  size_t Count() const {
    std::lock_guard guard(m_lock);
    return m_stepped.size();
  }
  bool Held() const { return m_held.load(); }
  bool Overlapped() const { return m_overlapped.load(); }

 private:
  mutable std::mutex m_lock;
  std::vector<Stepped> m_stepped;
  std::atomic<int> m_inside{0};
  std::atomic<bool> m_overlapped{false};
  std::atomic<bool> m_held{false};
  std::mutex m_holdLock;
  std::condition_variable m_holdCv;
  bool m_released = false;
};

// A queue with its data thread, stopped at the end.
class DataStepQueueTest : public ::testing::Test {
 protected:
  void Start(std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
    queue = std::make_unique<DataStepQueue>(pause);
    queue->SetStep(steps.Step());
    queue->Open();
    dataThread = std::thread([this] {
      dataThreadId = std::this_thread::get_id();
      queue->RunDataThread();
    });
  }
  void TearDown() override {
    steps.Release();
    if (queue) queue->Close();
    if (dataThread.joinable()) dataThread.join();
  }
  bool Sleeping() const { return queue->DataThreadSleeps(); }

  RecordingSteps steps;
  std::unique_ptr<DataStepQueue> queue;
  std::thread dataThread;
  std::atomic<std::thread::id> dataThreadId{};
};

TEST_F(DataStepQueueTest, FourProducersLoseAndDoubleNothingAndStepsNeverOverlap) {
  Start(std::chrono::microseconds(0));
  constexpr int kProducers = 4, kPerProducer = 100000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([this, p] {
      for (int n = 0; n < kPerProducer; ++n) ASSERT_TRUE(queue->Push(Numbered(static_cast<char>('a' + p), n)));
    });
  for (auto& t : producers) t.join();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Count() == kProducers * kPerProducer; },
                                   std::chrono::seconds(60)));
  std::vector<int> next(kProducers, 0);
  for (const auto& s : steps.All()) {
    const int p = s.tag - 'a';
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kProducers);
    ASSERT_EQ(s.n, next[p]) << "producer " << p << ": lost, doubled or out of order";
    ++next[p];
  }
  EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
  EXPECT_FALSE(steps.Overlapped()) << "two steps ran at once";
  EXPECT_EQ(queue->Size(), 0u);
  const DataStepQueue::Counts c = queue->GetCounts();
  EXPECT_EQ(c.pusherSteps + c.dataThreadSteps, static_cast<std::uint64_t>(kProducers * kPerProducer));
}

TEST_F(DataStepQueueTest, AQuoteForASleepingDataThreadIsSteppedByItsPusherWithoutAWakeUp) {
  Start();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Sleeping(); }));
  const DataStepQueue::Counts before = queue->GetCounts();
  // An alias and its quote, queued together; the alias's step asks for the
  // pause, which is the data thread's alone.
  const QuoteRecord records[] = {Numbered('p', 1), Numbered('q', 2)};
  ASSERT_TRUE(queue->Push(records));
  ASSERT_TRUE(queue->Push(Numbered('r', 3)));
  const auto stepped = steps.All();
  ASSERT_EQ(stepped.size(), 3u) << "stepped before the push returned";
  const char order[] = {'p', 'q', 'r'};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stepped[i].tag, order[i]);
    EXPECT_EQ(stepped[i].thread, std::this_thread::get_id());
  }
  const DataStepQueue::Counts after = queue->GetCounts();
  EXPECT_EQ(after.wakeUps, before.wakeUps) << "the sleeping data thread was woken";
  EXPECT_EQ(after.pusherSteps - before.pusherSteps, 3u);
  EXPECT_EQ(after.dataThreadSteps, before.dataThreadSteps);
  EXPECT_EQ(after.pauses, 0u) << "a pusher paused";
}

TEST_F(DataStepQueueTest, WhileAStepRunsAPushOnlyQueuesAndTheDataThreadTakesItAfterInOrder) {
  Start();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Sleeping(); }));
  std::thread pusher([this] { queue->Push(Numbered('h', 1)); });  // its step is held
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Held(); }));
  ASSERT_TRUE(queue->Push(Numbered('b', 2)));
  ASSERT_TRUE(queue->Push(Numbered('c', 3)));
  EXPECT_EQ(steps.Count(), 0u) << "a push stepped while another step ran";
  EXPECT_EQ(queue->Size(), 2u);
  steps.Release();
  pusher.join();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Count() == 3; }));
  const auto stepped = steps.All();
  EXPECT_EQ(stepped[0].tag, 'h');
  EXPECT_EQ(stepped[1].tag, 'b');
  EXPECT_EQ(stepped[2].tag, 'c');
  EXPECT_EQ(stepped[1].thread, dataThreadId.load()) << "what was queued during the step is the data thread's";
  EXPECT_EQ(stepped[2].thread, dataThreadId.load());
  EXPECT_FALSE(steps.Overlapped());
}

TEST_F(DataStepQueueTest, TheDataThreadTakesNothingWithinItsPauseAfterAQuoteThatAsksForIt) {
  constexpr auto kPause = std::chrono::milliseconds(300);
  Start(kPause);
  queue->SetPusherSteps(false);  // both quotes are the data thread's
  ASSERT_TRUE(queue->Push(Numbered('p', 1)));
  ASSERT_TRUE(queue->Push(Numbered('b', 2)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Count() == 2; }));
  const auto stepped = steps.All();
  EXPECT_EQ(stepped[0].thread, dataThreadId.load());
  EXPECT_EQ(stepped[1].thread, dataThreadId.load());
  EXPECT_GE(stepped[1].start - stepped[0].end, kPause) << "the next quote was taken within the pause";
  EXPECT_EQ(queue->GetCounts().pauses, 1u) << "only the quote that asks for it pauses";
}

TEST_F(DataStepQueueTest, DuringTheDataThreadsPauseAPushIsSteppedByItsPusherWithWhatWasQueuedBefore) {
  Start(std::chrono::seconds(30));  // the close cuts it short
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Sleeping(); }));
  std::thread pusher([this] { queue->Push(Numbered('h', 1)); });  // held on the pushing thread
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Held(); }));
  // Queued behind the held step: the data thread's; it pauses after 'p'.
  ASSERT_TRUE(queue->Push(Numbered('p', 2)));
  ASSERT_TRUE(queue->Push(Numbered('b', 3)));
  steps.Release();
  pusher.join();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Count() == 2 && Sleeping(); }));
  EXPECT_EQ(queue->Size(), 1u) << "'b' waits for the pause";
  // A push now steps the waiting quote first, then its own, on this thread.
  ASSERT_TRUE(queue->Push(Numbered('c', 4)));
  const auto stepped = steps.All();
  ASSERT_EQ(stepped.size(), 4u);
  const char order[] = {'h', 'p', 'b', 'c'};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stepped[i].tag, order[i]) << i;
  EXPECT_EQ(stepped[1].thread, dataThreadId.load());
  EXPECT_EQ(stepped[2].thread, std::this_thread::get_id());
  EXPECT_EQ(stepped[3].thread, std::this_thread::get_id());
  EXPECT_FALSE(steps.Overlapped());
}

TEST_F(DataStepQueueTest, TheCloseWaitsForAPushersStepAndRefusesLaterQuotes) {
  Start();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Sleeping(); }));
  std::thread pusher([this] { queue->Push(Numbered('h', 1)); });
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Held(); }));
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    queue->Close();
    closed = true;
  });
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !queue->IsOpen(); }));
  EXPECT_FALSE(closed.load()) << "the close returned while a pusher's step ran";
  steps.Release();
  closer.join();
  pusher.join();
  EXPECT_TRUE(closed.load());
  dataThread.join();  // the data thread's loop returned
  EXPECT_FALSE(queue->Push(Numbered('x', 2)));
  EXPECT_EQ(queue->Size(), 0u);
  EXPECT_EQ(steps.Count(), 1u);
}

TEST_F(DataStepQueueTest, WithoutPusherStepsEveryQuoteGoesToTheDataThread) {
  Start();
  queue->SetPusherSteps(false);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Sleeping(); }));
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(queue->Push(Numbered('a', n)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return steps.Count() == 3; }));
  for (const auto& s : steps.All()) EXPECT_EQ(s.thread, dataThreadId.load());
  EXPECT_GE(queue->GetCounts().wakeUps, 1u);
  EXPECT_EQ(queue->GetCounts().pusherSteps, 0u);
}

TEST(DataStepPause, OnlyASinglePurposeQuotePauses) {
  const struct {
    std::uint32_t mask;
    bool pauses;
  } cases[] = {
      {0, false},          {SUB_QUOTE, false},           {SUB_MODAL, true},
      {SUB_POLICY, true},  {SUB_CONDITION, true},        {SUB_MODAL | SUB_QUOTE, false},
      {SUB_MODAL | SUB_POLICY, false}, {SUB_POLICY | SUB_CONDITION, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Logic_DataStepPauses(c.mask), c.pauses) << "mask " << c.mask;
}

}  // namespace
