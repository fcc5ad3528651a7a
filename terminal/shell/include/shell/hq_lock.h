// A named lock: a recursive mutex with a name for tracing. The logic module's
// instance guards the quote-list code list and the last-list-quote map.
#pragma once

#include <mutex>
#include <string>

class HqLockClass {
 public:
  explicit HqLockClass(std::string name = {}) : m_name(std::move(name)) {}
  HqLockClass(const HqLockClass&) = delete;
  HqLockClass& operator=(const HqLockClass&) = delete;

  // Enters the lock; a thread that holds it may enter again and must leave
  // as often as it entered. `caller` is for tracing only. Any thread.
  void Lock(const std::string& caller) {
    (void)caller;
    m_lock.lock();
  }
  // Leaves the lock once (the calling thread must hold it).
  void UnLock(const std::string& caller) {
    (void)caller;
    m_lock.unlock();
  }
  // For std::lock_guard / std::scoped_lock.
  void lock() { m_lock.lock(); }
  void unlock() { m_lock.unlock(); }
  bool try_lock() { return m_lock.try_lock(); }

  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
  std::recursive_mutex m_lock;
};
