#include "worker_pool.h"

#include <cstdio>
#include <system_error>

namespace suitesrv {

GrowingWorkerPool::GrowingWorkerPool(std::size_t limit) : m_limit(limit == 0 ? 1 : limit) {}

GrowingWorkerPool::~GrowingWorkerPool() { shutdown(); }

void GrowingWorkerPool::enqueue(std::function<void()> fn) {
  {
    std::unique_lock lock(m_lock);
    if (m_stopping) return;
    // A worker that is idle takes it; otherwise one more starts while the
    // bound allows. A machine out of threads leaves the request to the
    // workers already started, or, before the first, serves it here.
    if (m_idle <= m_tasks.size() && m_threads.size() < m_limit) {
      try {
        m_threads.emplace_back([this] { Work(); });
      } catch (const std::system_error& e) {
        if (m_threads.empty()) {
          lock.unlock();
          std::fprintf(stderr, "suitesrv: no worker thread could start (%s); serving on the listener\n", e.what());
          fn();
          return;
        }
      }
    }
    m_tasks.push_back(std::move(fn));
  }
  m_ready.notify_one();
}

void GrowingWorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_lock);
      ++m_idle;
      m_ready.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
      --m_idle;
      if (m_tasks.empty()) return;  // stopping, nothing left
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}

void GrowingWorkerPool::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_lock);
    m_stopping = true;
    threads.swap(m_threads);
  }
  m_ready.notify_all();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

std::size_t GrowingWorkerPool::started() const {
  std::lock_guard lock(m_lock);
  return m_threads.size();
}

std::size_t GrowingWorkerPool::idle() const {
  std::lock_guard lock(m_lock);
  return m_idle;
}

}  // namespace suitesrv
