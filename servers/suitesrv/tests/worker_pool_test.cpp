#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A gate the tasks wait at until the test opens it.
struct Gate {
  std::mutex lock;
  std::condition_variable cv;
  bool open = false;
  void Wait() {
    std::unique_lock l(lock);
    cv.wait(l, [&] { return open; });
  }
  void Open() {
    {
      std::lock_guard l(lock);
      open = true;
    }
    cv.notify_all();
  }
};

TEST(GrowingWorkerPool, StartsAWorkerOnlyWhenEveryStartedOneIsBusyAndNoMoreThanTheBound) {
  suitesrv::GrowingWorkerPool pool(3);
  EXPECT_EQ(pool.started(), 0u);  // an idle server holds no thread

  // Sequential requests are served by the one worker.
  for (int i = 0; i < 5; ++i) {
    std::atomic<bool> done{false};
    pool.enqueue([&] { done = true; });
    // Done, and the worker back waiting for the next.
    while (!done || pool.idle() != pool.started()) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(pool.started(), 1u);

  // Five at once, all held: the pool grows to its bound and the rest wait.
  Gate gate;
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i)
    pool.enqueue([&] {
      gate.Wait();
      ++ran;
    });
  EXPECT_EQ(pool.started(), 3u);
  gate.Open();
  pool.shutdown();  // runs what was queued before it ends
  EXPECT_EQ(ran, 5);
}

TEST(GrowingWorkerPool, AfterShutdownNothingRuns) {
  suitesrv::GrowingWorkerPool pool(2);
  pool.shutdown();
  bool ran = false;
  pool.enqueue([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(pool.started(), 0u);
}

}  // namespace
