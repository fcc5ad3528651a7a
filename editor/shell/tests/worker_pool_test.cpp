// The editor's task pool: order, stop, idle start, many producers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "editor/shell/worker_pool.h"
#include "testing/suite_test.h"

namespace {

using namespace std::chrono_literals;

// A task that holds the worker until released.
struct Gate {
  std::promise<void> open;
  // Members are initialised in declaration order, so the promise has to stand above this future,
  // which is taken from it.
  std::shared_future<void> opened = open.get_future().share();
  std::atomic<bool> entered{false};
  std::function<void()> Task() {
    return [this] {
      // Set before the wait, so a test that sees it true knows the worker is held and that later
      // tasks stay queued.
      entered = true;
      opened.wait();
    };
  }
};

TEST(WorkerPool, TasksQueuedWhileTheWorkerIsBusyRunInTheOrderQueued) {
  worker_pool_t pool;
  Gate gate;
  std::mutex lock;
  std::vector<int> order;
  pool.add_task(gate.Task());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gate.entered.load(); }));
  for (int i = 1; i <= 5; ++i)
    pool.add_task([&, i] {
      // The worker appends while the test thread polls the size, so both take the lock.
      std::lock_guard g(lock);
      order.push_back(i);
    });
  gate.open.set_value();
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard g(lock);
    return order.size() == 5;
  }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(WorkerPool, StopWaitsForTheRunningTaskAndDrainsTheQueue) {
  worker_pool_t pool;
  Gate gate;
  std::atomic<bool> finished{false};
  std::atomic<int> queuedRan{0};
  pool.add_task([&] {
    // Runs the gate's body inside this task, so the task still has work left once the gate opens.
    gate.Task()();
    std::this_thread::sleep_for(50ms);
    finished = true;
  });
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gate.entered.load(); }));
  for (int i = 0; i < 3; ++i) pool.add_task([&] { ++queuedRan; });
  // stop() blocks the test thread, so another thread has to open the gate.
  std::thread opener([&] {
    std::this_thread::sleep_for(50ms);
    gate.open.set_value();
  });
  EXPECT_EQ(pool.stop(), 0u);
  opener.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(queuedRan, 3);  // changes made just before exit still go out
  EXPECT_FALSE(pool.add_task([] {}));
}

TEST(WorkerPool, PastTheDrainTimeTheQueuedTasksAreDropped) {
  worker_pool_t pool;
  std::atomic<int> queuedRan{0};
  Gate gate;
  pool.add_task(gate.Task());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gate.entered.load(); }));
  for (int i = 0; i < 3; ++i) pool.add_task([&] { ++queuedRan; });
  std::thread opener([&] {
    std::this_thread::sleep_for(150ms);
    gate.open.set_value();
  });
  // The gate stays shut for about 150 ms, well past the 20 ms drain time. The three waiting tasks
  // are counted as dropped; the running one is not.
  EXPECT_EQ(pool.stop(20ms), 3u);
  opener.join();
  EXPECT_EQ(queuedRan, 0);
}

TEST(WorkerPool, TheIdleWorkerStartsAQueuedTaskWithin50Ms) {
  worker_pool_t pool;
  std::vector<std::chrono::steady_clock::duration> waits;
  for (int round = 0; round < 5; ++round) {
    std::this_thread::sleep_for(120ms);  // idle past a whole wait
    std::promise<std::chrono::steady_clock::time_point> started;
    // Read before add_task, so the measured wait includes the queueing itself.
    const auto queued = std::chrono::steady_clock::now();
    pool.add_task([&started] { started.set_value(std::chrono::steady_clock::now()); });
    waits.push_back(started.get_future().get() - queued);
  }
  std::sort(waits.begin(), waits.end());
  // The median, index 5 / 2 = 2 of the sorted waits, lets up to two slow rounds pass.
  EXPECT_LT(waits[waits.size() / 2], 50ms);
}

TEST(WorkerPool, AThousandTasksFromFourThreadsAllRunOnce) {
  // Declared outside the block so the counters outlive the pool, whose end still runs tasks that
  // write to them.
  std::vector<std::atomic<int>> runs(1000);
  {
    worker_pool_t pool;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
      producers.emplace_back([&, t] {
        // The ranges do not overlap (t = 1 queues 250 to 499), so a count of 0 means a lost task
        // and 2 a repeated one.
        for (int i = t * 250; i < (t + 1) * 250; ++i) EXPECT_TRUE(pool.add_task([&runs, i] { ++runs[i]; }));
      });
    for (std::thread& p : producers) p.join();
  }  // the pool's end drains the queue
  for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST(WorkerPool, ATaskThatThrowsDoesNotStopTheWorker) {
  worker_pool_t pool;
  std::atomic<bool> after{false};
  pool.add_task([] { throw std::runtime_error("network down"); });
  // Queued behind the throwing task, so it runs only if the worker survives the exception.
  pool.add_task([&] { after = true; });
  EXPECT_TRUE(suitetest::WaitUntil([&] { return after.load(); }));
}

}  // namespace
