// The editor's background task pool: one worker thread and its queue. It runs
// the code library's cloud synchronisation and the common-code refresh away
// from the window thread.
//
// - Tasks run one at a time in the order they were queued: a snippet added,
//   changed and deleted reaches the server in that order.
// - An idle worker waits on a condition variable: a queued task starts at once.
// - Stop (also the destructor) takes no new tasks, lets the running task
//   finish and drains the queue for at most the drain time (5 s at exit); the
//   tasks still queued then are dropped and their number logged.
// - A task that throws is logged and the worker goes on with the next.
//
// add_task from any thread; stop from any thread but a task of the pool.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One worker: its thread and its queue. Made and shared through shared pointers.
class worker_t {
 public:
  using task_t = std::function<void()>;

  explicit worker_t(int sequence);  // starts the thread
  ~worker_t();                      // stops with no drain time
  worker_t(const worker_t&) = delete;
  worker_t& operator=(const worker_t&) = delete;

  // Queues the task behind the others; false (the task dropped) once stopping.
  bool push(task_t task);
  // See the file comment: the number of tasks dropped. Idempotent.
  std::size_t stop(std::chrono::milliseconds drain);

  int sequence() const { return m_sequence; }
  std::thread::id thread_id() const { return m_threadId.load(); }
  std::size_t queued() const;

 private:
  void run();

  const int m_sequence;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<task_t> m_tasks;
  bool m_running = true;  // cleared by stop, under the mutex
  std::chrono::steady_clock::time_point m_drainUntil{};
  std::size_t m_dropped = 0;
  std::atomic<std::thread::id> m_threadId{};
  std::thread m_thread;  // last: starts once everything above is ready
};

class worker_pool_t {
 public:
  static constexpr std::chrono::milliseconds kExitDrain{5000};

  worker_pool_t();  // one worker, sequence number 1, started
  ~worker_pool_t() { stop(kExitDrain); }
  worker_pool_t(const worker_pool_t&) = delete;
  worker_pool_t& operator=(const worker_pool_t&) = delete;

  // Queues a task (on the one worker); false when the pool has stopped.
  bool add_task(worker_t::task_t task);
  // Stops every worker (see the file comment); the tasks dropped.
  std::size_t stop(std::chrono::milliseconds drain = kExitDrain);

 private:
  std::shared_ptr<std::vector<std::shared_ptr<worker_t>>> m_workers;
  std::mutex m_mutex;  // guards m_workers' content against a stop
};
