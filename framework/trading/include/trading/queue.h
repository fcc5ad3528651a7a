// The work queue that carries items between the trading core's threads: a
// first-in first-out normal lane and an urgent lane served first. Every
// operation takes the queue's own lock; items are copied in and moved out.
// Pop never blocks: consumers poll it and sleep when it returns false.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

template <class T>
class TwoLevelQueue {
 public:
  void Push(T item) {
    std::lock_guard guard(m_lock);
    m_normal.push_back(std::move(item));
  }
  void PushUrgent(T item) {
    std::lock_guard guard(m_lock);
    m_urgent.push_back(std::move(item));
  }
  // The first urgent item, else the first normal one; false when both are empty.
  bool Pop(T& out) {
    std::lock_guard guard(m_lock);
    std::deque<T>& lane = m_urgent.empty() ? m_normal : m_urgent;
    if (lane.empty()) return false;
    out = std::move(lane.front());
    lane.pop_front();
    return true;
  }
  // Empties both lanes; the items are destroyed after the lock is left.
  void Clear() {
    std::deque<T> normal, urgent;
    {
      std::lock_guard guard(m_lock);
      normal.swap(m_normal);
      urgent.swap(m_urgent);
    }
  }
  size_t Size() const {
    std::lock_guard guard(m_lock);
    return m_normal.size() + m_urgent.size();
  }

 private:
  mutable std::mutex m_lock;
  std::deque<T> m_normal;
  std::deque<T> m_urgent;
};
