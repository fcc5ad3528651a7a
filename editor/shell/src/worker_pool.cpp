// The editor's task pool (see worker_pool.h): a queue under one mutex, a
// condition variable that wakes the worker, and a drain deadline at stop.
#include "editor/shell/worker_pool.h"

#include <exception>

#include "foundation/log.h"

worker_t::worker_t(int sequence) : m_sequence(sequence), m_thread([this] { run(); }) {}

worker_t::~worker_t() { stop(std::chrono::milliseconds(0)); }

bool worker_t::push(task_t task) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_running) return false;
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
  return true;
}

std::size_t worker_t::queued() const {
  std::lock_guard lock(m_mutex);
  return m_tasks.size();
}

std::size_t worker_t::stop(std::chrono::milliseconds drain) {
  {
    std::lock_guard lock(m_mutex);
    if (m_running) {
      m_running = false;
      m_drainUntil = std::chrono::steady_clock::now() + drain;
    }
  }
  m_wake.notify_one();
  if (m_thread.joinable()) {
    // From a task of its own the worker cannot wait for itself: it ends after that task.
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }
  std::lock_guard lock(m_mutex);
  return m_dropped;
}

void worker_t::run() {
  m_threadId = std::this_thread::get_id();
  for (;;) {
    task_t task;
    {
      std::unique_lock lock(m_mutex);
      // The wait has a time-out only as a safety net: push and stop notify.
      while (m_running && m_tasks.empty()) m_wake.wait_for(lock, std::chrono::milliseconds(50));
      if (m_tasks.empty()) return;  // stopped, nothing left
      if (!m_running && std::chrono::steady_clock::now() >= m_drainUntil) {
        m_dropped = m_tasks.size();
        m_tasks.clear();
        lock.unlock();
        Log_Default("worker_pool_t::stop", "退出时丢弃 %zu 个未执行的任务\n", m_dropped);
        return;
      }
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      Log_Default("worker_t::run", "任务异常: %s\n", e.what());
    } catch (...) {
      Log_Default("worker_t::run", "任务异常\n");
    }
  }
}

worker_pool_t::worker_pool_t() : m_workers(std::make_shared<std::vector<std::shared_ptr<worker_t>>>()) {
  m_workers->push_back(std::make_shared<worker_t>(1));
}

bool worker_pool_t::add_task(worker_t::task_t task) {
  std::shared_ptr<worker_t> worker;
  {
    std::lock_guard lock(m_mutex);
    if (m_workers->empty()) return false;
    // One worker: the choice among several would be a random one.
    worker = m_workers->front();
  }
  if (worker->push(std::move(task))) return true;
  Log_Default("worker_pool_t::add_task", "任务池已停止,任务未加入\n");
  return false;
}

std::size_t worker_pool_t::stop(std::chrono::milliseconds drain) {
  std::vector<std::shared_ptr<worker_t>> workers;
  {
    std::lock_guard lock(m_mutex);
    workers.swap(*m_workers);
  }
  std::size_t dropped = 0;
  for (const auto& w : workers) dropped += w->stop(drain);
  return dropped;
}
