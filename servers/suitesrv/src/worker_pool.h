// The task queue of one port's HTTP server: up to `limit` worker threads,
// each started only when a request finds every started one busy.
//
// httplib's own pool starts all of its threads at once; with 128 per port
// and ten ports that is some 1,300 idle threads a server, which a machine
// running many servers side by side (a test run) cannot always start. Here
// an idle server holds no worker and a busy one grows to the bound; a
// started worker stays until shutdown. Requests beyond the bound wait in
// order.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace suitesrv {

class GrowingWorkerPool : public httplib::TaskQueue {
 public:
  explicit GrowingWorkerPool(std::size_t limit);
  ~GrowingWorkerPool() override;

  void enqueue(std::function<void()> fn) override;
  // Runs the queued requests, then ends and joins every worker.
  void shutdown() override;

  std::size_t started() const;
  // Workers waiting for a request.
  std::size_t idle() const;

 private:
  void Work();

  const std::size_t m_limit;
  mutable std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace suitesrv
