/*
 * Passes quote records to a taker through one mutex-guarded vector of bounded size. Hand waits up
 * to the patience for room, then counts a drop; TakeAll swaps the whole vector out and notifies
 * the waiters. The m_takeAsked flag makes the first Hand after a take answer QueuedWake and later
 * ones Queued, so one wake covers a batch.
 */
#include "workspace/quote_handoff.h"

#include <algorithm>

// A capacity of 0 becomes 1, since size() < 0 could not hold and each Hand would end as a drop.
QuoteHandOff::QuoteHandOff(std::size_t capacity, std::chrono::milliseconds patience)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_patience(patience) {}

QuoteHandOff::Put QuoteHandOff::Hand(const QuoteRecord& quote, int kind) {
  std::unique_lock lock(m_lock);
  if (m_items.size() >= m_capacity &&
      !m_taken.wait_for(lock, m_patience, [this] { return m_items.size() < m_capacity; })) {
    ++m_dropped;
    return Put::Dropped;
  }
  m_items.push_back(Item{quote, kind});
  if (m_takeAsked) return Put::Queued;
  m_takeAsked = true;
  return Put::QueuedWake;
}

std::vector<QuoteHandOff::Item> QuoteHandOff::TakeAll() {
  std::vector<Item> out;
  {
    std::lock_guard lock(m_lock);
    out.swap(m_items);
    m_takeAsked = false;
  }
  m_taken.notify_all();
  return out;
}

long long QuoteHandOff::Dropped() const {
  std::lock_guard lock(m_lock);
  return m_dropped;
}

long long QuoteHandOff::TakeNewlyDropped() {
  std::lock_guard lock(m_lock);
  // With 5 drops in all and 3 already told, this returns 2, and a second call at once returns 0.
  const long long fresh = m_dropped - m_told;
  m_told = m_dropped;
  return fresh;
}
