// The cloud trade server's queue of envelopes received and not yet answered.
//
// MQTT's network thread puts each envelope in (Push) and the answering
// thread takes them out in the order they came (Pop). The queue is bounded in
// count and in bytes: when an envelope would pass a bound, the oldest waiting
// envelope of a sender that is not logged in is dropped first (kUnbound),
// then the oldest login (kLogin), then the oldest of a logged-in sender
// (kBound), until the new one fits. So a flood from names that never logged
// in costs the real clients nothing but the bounded wait. Dropped envelopes
// are counted (TakeDropped), not kept.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <json/value.h>

namespace suitesrv {

struct CloudInboxItem {
  std::string topic;   // the command topic it came on
  std::string text;    // the envelope as received
  Json::Value parsed;  // its parse, null when it is no JSON object
};

class CloudInbox {
 public:
  // The order of the drop classes: kUnbound goes first.
  enum Class { kBound = 0, kLogin = 1, kUnbound = 2 };

  // At most `countLimit` envelopes of `byteLimit` bytes together; an envelope
  // over `itemLimit` bytes is dropped on arrival.
  CloudInbox(std::size_t countLimit, std::size_t byteLimit, std::size_t itemLimit);

  // Adds an envelope of the given class, dropping older ones (or this one,
  // when it is over the item bound, or the queue is closed) as said above;
  // the number dropped by this call. Any thread.
  std::size_t Push(CloudInboxItem item, Class sender);
  // The oldest envelope, waiting up to `wait` for one; nothing on time-out
  // or once closed. Any thread.
  std::optional<CloudInboxItem> Pop(std::chrono::milliseconds wait);
  // Wakes Pop and refuses further envelopes. Any thread.
  void Close();
  // The number dropped since the last call. Any thread.
  std::uint64_t TakeDropped();
  std::size_t size() const;

 private:
  struct Entry {
    std::uint64_t seq;
    CloudInboxItem item;
  };
  bool DropOldestLocked();

  const std::size_t m_countLimit;
  const std::size_t m_byteLimit;
  const std::size_t m_itemLimit;
  mutable std::mutex m_lock;
  std::condition_variable m_ready;
  std::array<std::deque<Entry>, 3> m_queues;  // by class, each oldest first
  std::size_t m_count = 0;
  std::size_t m_bytes = 0;
  std::uint64_t m_nextSeq = 0;
  std::uint64_t m_dropped = 0;
  bool m_closed = false;
};

}  // namespace suitesrv
