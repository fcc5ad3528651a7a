/*
 * These tests drive a thread that repeats a callback, a queue shared between threads, and an order
 * sound player that takes names from a queue. The loop ends when its callback returns false, when
 * it is stopped, or when its object is destroyed, and each way out is followed until HasThread()
 * turns false or a call counter stands still. State written by another thread is atomic, guarded
 * by a mutex, or read only once that thread has ended. The sound tests swap in a recording player,
 * so the order of played files can be compared without a sound device.
 */
#include "foundation/loopthread.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "testing/suite_test.h"

namespace {

using namespace std::chrono_literals;

TEST(LoopThreadTest, CallbackReturningFalseRunsOnce) {
  std::atomic<int> calls{0};
  int arg = 7;
  void* seen = nullptr;
  LoopThreadClass t;
  EXPECT_FALSE(t.HasThread());
  ASSERT_EQ(t.Start(
                [&](void* a) {
                  // A plain pointer is enough here: the test reads it only after HasThread() has
                  // turned false.
                  seen = a;
                  ++calls;
                  return false;
                },
                "一次", &arg),
            1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !t.HasThread(); }));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(seen, &arg);
  EXPECT_EQ(t.Name(), "一次");
  t.Stop();  // the thread already ended: returns at once
  t.Stop();
  EXPECT_EQ(calls.load(), 1);
}

TEST(LoopThreadTest, StopEndsAfterTheCurrentCallAndRestarts) {
  std::atomic<int> calls{0};
  LoopThreadClass t;
  ASSERT_EQ(t.CreateLoopThread(
                [&](void*) {
                  ++calls;
                  std::this_thread::sleep_for(1ms);
                  return true;
                },
                "loop", 2, nullptr),
            1);
  EXPECT_EQ(t.Priority(), 2);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return calls.load() > 3; }));
  // Start answers 1 for a new thread and -1 while one exists; the first loop goes on undisturbed.
  EXPECT_EQ(t.Start([](void*) { return true; }, "second"), -1) << "still running";
  t.Stop();
  EXPECT_FALSE(t.HasThread());
  const int after = calls.load();
  // With 1 ms per call, a loop that survived Stop would add several calls in these 20 ms.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls.load(), after);

  std::atomic<int> again{0};
  // The calls see 1, 2 and 3; the third returns false, so the same object runs exactly three more
  // calls.
  ASSERT_EQ(t.Start([&](void*) { return ++again < 3; }, "again"), 1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !t.HasThread(); }));
  EXPECT_EQ(again.load(), 3);
}

TEST(LoopThreadTest, StopFromOwnCallbackAndDestroyWhileRunning) {
  std::atomic<int> calls{0};
  LoopThreadClass t;
  t.Start(
      [&](void*) {
        // Stop on the loop's own thread cannot wait for that thread to end. It has to take effect
        // after this call, even though the callback returns true, so the count stays at 5.
        if (++calls == 5) t.Stop();
        return true;
      },
      "self");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !t.HasThread(); }));
  EXPECT_EQ(calls.load(), 5);

  std::atomic<int> busy{0};
  {
    LoopThreadClass running;
    // The comma expression counts the call and then yields true, so only the destructor can end
    // this loop.
    running.Start([&](void*) { return ++busy, true; }, "busy");
    ASSERT_TRUE(suitetest::WaitUntil([&] { return busy.load() > 0; }));
  }  // the destructor waits for the thread
  const int after = busy.load();
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(busy.load(), after);
}

TEST(SafeQueueTest, EmptyPopLeavesItemAndClear) {
  SafeQueue<std::string> q;
  std::string out = "unchanged";
  EXPECT_FALSE(q.TryPop(out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(q.WaitPop(out, 1ms));
  q.Push("a");
  q.Push("b");
  EXPECT_TRUE(q.TryPop(out));
  EXPECT_EQ(out, "a");
  q.Clear();
  EXPECT_TRUE(q.Empty());
  EXPECT_FALSE(q.TryPop(out));
  EXPECT_EQ(out, "a");
}

TEST(SafeQueueTest, ManyProducersOneConsumerLoseNothing) {
  constexpr int kProducers = 8;
  constexpr int kEach = 5000;
  SafeQueue<int> q;
  std::vector<int> got;
  std::atomic<bool> producing{true};
  // Declared after the queue, the vector and the flag, so it is destroyed before them; its
  // callback holds references to all three.
  LoopThreadClass consumer;
  consumer.Start(
      [&](void*) {
        int v;
        while (q.WaitPop(v, 5ms)) got.push_back(v);
        // The flag is read first. Once it is false all pushes are finished, so an empty queue then
        // really is the end.
        return producing.load() || !q.Empty();
      },
      "consumer");
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&q, p] {
      // Gives each item a unique value that names its producer: p = 2, i = 3 gives 10003, and
      // 10003 / 5000 is 2 again.
      for (int i = 0; i < kEach; ++i) q.Push(p * kEach + i);
    });
  }
  for (auto& t : producers) t.join();
  producing = false;
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !consumer.HasThread(); }));
  consumer.Stop();
  ASSERT_EQ(got.size(), static_cast<size_t>(kProducers * kEach));
  // The set drops duplicates, so equal sizes mean that no item was delivered twice.
  EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
  // each producer's items arrive in the order it pushed them
  std::vector<int> last(kProducers, -1);
  for (int v : got) {
    EXPECT_GT(v, last[v / kEach]);
    last[v / kEach] = v;
  }
}

class OrderSoundTest : public ::testing::Test {
 protected:
  struct Recorder : plat::SoundPlayer {
    OrderSoundTest* test;
    explicit Recorder(OrderSoundTest* t) : test(t) {}
    bool PlayFile(const std::string& path, bool async) override {
      EXPECT_FALSE(async);
      // Held through the pause below, so Played() waits until the current file has ended.
      std::lock_guard lock(test->mutex);
      test->played.push_back(path);
      std::this_thread::sleep_for(5ms);  // plays to its end before the next one
      return true;
    }
  };
  void SetUp() override { plat::SetSoundPlayer(std::make_shared<Recorder>(this)); }
  // The recorder keeps a bare pointer to this fixture, so it must be taken out before the fixture
  // goes.
  void TearDown() override { plat::SetSoundPlayer(nullptr); }
  std::vector<std::string> Played() {
    std::lock_guard lock(mutex);
    return played;
  }
  suitetest::TempInstallDir dir;
  std::mutex mutex;
  std::vector<std::string> played;
};

TEST_F(OrderSoundTest, PlaysQueuedNamesInOrder) {
  OrderSoundPlayer player;
  player.Start();
  player.Add("开空");
  player.Add("成交");
  player.Add("下单声音", "开多");  // two queued together keep their order
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Played().size() == 4; }));
  EXPECT_EQ(Played()[0], dir / "resource/sound/开空.wav");
  EXPECT_EQ(Played()[1], dir / "resource/sound/成交.wav");
  EXPECT_EQ(Played()[2], dir / "resource/sound/下单声音.wav");
  EXPECT_EQ(Played()[3], dir / "resource/sound/开多.wav");
  player.Stop();
}

TEST_F(OrderSoundTest, DisabledPlayerQueuesAndPlaysNothing) {
  OrderSoundPlayer player;
  // The player is never started, so "x" stays queued until Step() takes it; "y" and "z" come after
  // muting and are not queued, which leaves a size of 1.
  player.Add("x");
  player.SetEnabled(false);
  player.Add("y");
  player.Add("y", "z");
  EXPECT_EQ(player.Queue().Size(), 1u);
  EXPECT_TRUE(player.Step());
  EXPECT_TRUE(Played().empty()) << "a queued name is dropped while muted";
  EXPECT_TRUE(player.Queue().Empty());
  EXPECT_FALSE(OrderSound_PlayFile("../x")) << "only a bare name";
  plat::SetSoundPlayer(nullptr);
  EXPECT_FALSE(OrderSound_PlayFile("x")) << "no sound system";
}

}  // namespace

namespace {

TEST(LoopThreadTest, OwnerDestroyedFromItsOwnCallback) {
  std::atomic<bool> done{false};
  auto* owner = new LoopThreadClass;
  owner->Start(
      [&, owner](void*) {
        // The callback still uses its captures after the delete, so the running callable must
        // outlive the object that started it.
        delete owner;  // the thread ends after this call
        done = true;
        return true;
      },
      "self-delete");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return done.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace
