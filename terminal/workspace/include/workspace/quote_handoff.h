// Quotes another thread hands the window thread, in order. At most
// `capacity` wait: a sender that finds the queue full waits for the window
// thread to take them, for at most `patience`, and then drops its quote and
// counts it, so a window thread that falls behind (a replay at full speed)
// neither lets memory grow without end nor holds a sender for good (a
// window thread that is joining the sender).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "marketdata/quote_record.h"

class QuoteHandOff {
 public:
  struct Item {
    QuoteRecord quote;
    int kind = 0;
  };

  explicit QuoteHandOff(std::size_t capacity = 65536,
                        std::chrono::milliseconds patience = std::chrono::milliseconds(200));

  enum class Put { Queued, QueuedWake, Dropped };
  // Any thread. QueuedWake: the window thread has no take of these pending and
  // must be asked for one.
  Put Hand(const QuoteRecord& quote, int kind);
  // The window thread: everything waiting, oldest first.
  std::vector<Item> TakeAll();
  // Quotes dropped so far; those dropped since the last ask.
  long long Dropped() const;
  long long TakeNewlyDropped();

 private:
  const std::size_t m_capacity;
  const std::chrono::milliseconds m_patience;
  mutable std::mutex m_lock;
  std::condition_variable m_taken;
  std::vector<Item> m_items;
  bool m_takeAsked = false;
  long long m_dropped = 0;
  long long m_told = 0;
};
