// The work queue that carries items between the trading core's threads: a
// first-in first-out normal lane and an urgent lane served first. Every
// operation takes the queue's own lock; items are copied in and moved out.
// Pop never blocks: consumers poll it and sleep when it returns false.
#pragma once

#include <algorithm>
#include <cstdint>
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
  // Normal lane, unless an item of either lane is the same as `item` by
  // `same(queued, item)`; false when it was not added.
  template <class Same>
  bool PushUnless(T item, Same same) {
    return PushUnlessIn(m_normal, std::move(item), same);
  }
  // The same into the urgent lane.
  template <class Same>
  bool PushUrgentUnless(T item, Same same) {
    return PushUnlessIn(m_urgent, std::move(item), same);
  }
  // The first urgent item, else the first normal one; false when both are empty.
  bool Pop(T& out) {
    Ticket ticket;
    return Pop(out, ticket);
  }
  // Where a popped item came from, to put it back with PutBack.
  struct Ticket {
    bool urgent = false;
    std::uint64_t generation = 0;
  };
  bool Pop(T& out, Ticket& ticket) {
    std::lock_guard guard(m_lock);
    ticket.urgent = !m_urgent.empty();
    ticket.generation = m_generation;
    std::deque<T>& lane = ticket.urgent ? m_urgent : m_normal;
    if (lane.empty()) return false;
    out = std::move(lane.front());
    lane.pop_front();
    return true;
  }
  // Puts a popped item back at the head of the lane it came from, unless the
  // queue was cleared since it was taken.
  void PutBack(T item, const Ticket& ticket) {
    std::lock_guard guard(m_lock);
    if (ticket.generation != m_generation) return;
    (ticket.urgent ? m_urgent : m_normal).push_front(std::move(item));
  }
  // Empties both lanes; the items are destroyed after the lock is left.
  void Clear() {
    std::deque<T> normal, urgent;
    {
      std::lock_guard guard(m_lock);
      normal.swap(m_normal);
      urgent.swap(m_urgent);
      ++m_generation;
    }
  }
  // A copy of the items in the order Pop hands them out.
  std::deque<T> Snapshot() const {
    std::lock_guard guard(m_lock);
    std::deque<T> all = m_urgent;
    all.insert(all.end(), m_normal.begin(), m_normal.end());
    return all;
  }
  size_t Size() const {
    std::lock_guard guard(m_lock);
    return m_normal.size() + m_urgent.size();
  }

 private:
  template <class Same>
  bool PushUnlessIn(std::deque<T>& lane, T item, Same same) {
    std::lock_guard guard(m_lock);
    const auto match = [&](const T& queued) { return same(queued, item); };
    if (std::any_of(m_urgent.begin(), m_urgent.end(), match) ||
        std::any_of(m_normal.begin(), m_normal.end(), match))
      return false;
    lane.push_back(std::move(item));
    return true;
  }

  mutable std::mutex m_lock;
  std::deque<T> m_normal;
  std::deque<T> m_urgent;
  std::uint64_t m_generation = 0;  // counts the Clear calls
};
