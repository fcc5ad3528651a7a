// Three first-in-first-out queues, one per drop class, each entry numbered
// on arrival: Pop takes the lowest number among the three fronts (the
// arrival order), a drop takes the front of the first non-empty class.
#include "cloud_inbox.h"

#include <algorithm>

namespace suitesrv {

// At least one entry is allowed, and the item limit never exceeds the byte limit, so an item that
// passes it fits once the queues are empty.
CloudInbox::CloudInbox(std::size_t countLimit, std::size_t byteLimit, std::size_t itemLimit)
    : m_countLimit(countLimit == 0 ? 1 : countLimit), m_byteLimit(byteLimit), m_itemLimit(std::min(itemLimit, byteLimit)) {}

// The caller holds m_lock. False means that all three queues are empty.
bool CloudInbox::DropOldestLocked() {
  for (int c = kUnbound; c >= kBound; --c) {
    auto& q = m_queues[static_cast<std::size_t>(c)];
    if (q.empty()) continue;
    // Only the text counts towards the bytes, here as in Push and Pop; the three must measure
    // alike or m_bytes drifts.
    m_bytes -= q.front().item.text.size();
    --m_count;
    ++m_dropped;
    q.pop_front();
    return true;
  }
  return false;
}

std::size_t CloudInbox::Push(CloudInboxItem item, Class sender) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(m_lock);
    if (m_closed || item.text.size() > m_itemLimit) {
      ++m_dropped;
      return 1;
    }
    // With a byte limit of 100, 60 and 30 waiting in one class and 30 arriving, 120 is too much;
    // dropping the 60 leaves 60 in all, and the call returns 1.
    while (m_count + 1 > m_countLimit || m_bytes + item.text.size() > m_byteLimit) {
      if (!DropOldestLocked()) break;
      ++dropped;
    }
    m_bytes += item.text.size();
    ++m_count;
    m_queues[static_cast<std::size_t>(sender)].push_back(Entry{m_nextSeq++, std::move(item)});
  }
  m_ready.notify_one();
  return dropped;
}

std::optional<CloudInboxItem> CloudInbox::Pop(std::chrono::milliseconds wait) {
  std::unique_lock lock(m_lock);
  // Closing wins over waiting entries: they are not handed out any more. Past this line m_count is
  // above 0, so the search finds a queue.
  if (!m_ready.wait_for(lock, wait, [&] { return m_closed || m_count > 0; }) || m_closed) return std::nullopt;
  std::deque<Entry>* oldest = nullptr;
  for (auto& q : m_queues)
    if (!q.empty() && (!oldest || q.front().seq < oldest->front().seq)) oldest = &q;
  CloudInboxItem item = std::move(oldest->front().item);
  oldest->pop_front();
  m_bytes -= item.text.size();
  --m_count;
  return item;
}

void CloudInbox::Close() {
  {
    std::lock_guard lock(m_lock);
    m_closed = true;
  }
  m_ready.notify_all();
}

std::uint64_t CloudInbox::TakeDropped() {
  std::lock_guard lock(m_lock);
  const std::uint64_t n = m_dropped;
  m_dropped = 0;
  return n;
}

std::size_t CloudInbox::size() const {
  std::lock_guard lock(m_lock);
  return m_count;
}

}  // namespace suitesrv
