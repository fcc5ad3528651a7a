// The adapter queue of the logic module together with the gate of its data
// step: quotes are stepped once each, one at a time, in the order they were
// queued, either by the data thread or, while the data thread sleeps, by the
// thread that queues them.
//
// Why: a quote that comes while the data thread sleeps would otherwise cost
// a wake-up of that thread (tens of microseconds on a loaded machine) before
// its step runs. The pushing thread (the adapter's delivery thread) runs the
// step of what it queued itself instead, so an idle data thread costs no
// hand-off, and nothing spins while idle. While the data thread (or another
// pusher) steps, a push only queues, and the data thread takes the quote
// when its step is done, so a burst is still stepped on the data thread.
//
// The pause: after a quote it stepped whose step asks for it (subscription
// kinds of exactly one of 0x80, 1, 8), the data thread takes nothing until
// the pause has passed. It counts as asleep meanwhile: a push is stepped by
// its pusher (with what is queued before it), so the pause holds up only the
// data thread; quotes nobody pushes after stay queued until it ends. A
// pusher never pauses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "marketdata/quote_record.h"

class DataStepQueue {
 public:
  using Clock = std::chrono::steady_clock;
  // The step of one quote; true when the pause follows it. Called by one
  // thread at a time, on the data thread or on a pushing thread.
  using Step = std::function<bool(const QuoteRecord&)>;

  explicit DataStepQueue(std::chrono::microseconds pause = std::chrono::milliseconds(1)) : m_pause(pause) {}
  DataStepQueue(const DataStepQueue&) = delete;
  DataStepQueue& operator=(const DataStepQueue&) = delete;

  // The step quotes go through (before Open; any thread).
  void SetStep(Step step);
  // Whether a pushing thread may run the step itself while the data thread
  // sleeps (default true); false hands every quote to the data thread.
  void SetPusherSteps(bool allowed);
  // Starts taking quotes (before the data thread starts).
  void Open();
  // Refuses further quotes, wakes the data thread so that RunDataThread
  // returns, and waits until no step runs any more (a pusher's included).
  // What is still queued stays until Clear. Any thread but a stepping one.
  void Close();
  bool IsOpen() const;

  // Queues `records` in order (one quote with its aliases first); false,
  // nothing queued, when the queue is closed. When the data thread sleeps
  // or pauses and nobody steps, this thread runs the step on what is queued
  // then (its own records last) and leaves what others queue meanwhile to
  // the data thread, which it wakes when it sleeps; else the data thread is
  // woken only when it sleeps. A close while this thread steps drops what it
  // has not stepped yet, as the close leaves queued quotes unstepped. Any
  // thread; it may run the step.
  bool Push(std::span<const QuoteRecord> records);
  bool Push(const QuoteRecord& record) { return Push(std::span<const QuoteRecord>(&record, 1)); }

  // The data thread's loop: steps queued quotes in order, pauses after a
  // quote whose step asks for it, sleeps while nothing is queued or another
  // thread steps, returns once closed. One thread only.
  void RunDataThread();

  size_t Size() const;
  // The data thread sleeps or pauses: a push now is stepped by its pusher
  // (tests).
  bool DataThreadSleeps() const;
  // Drops what is queued (after Close; any thread).
  void Clear();

  // Counts since the queue was made: quotes stepped by a pushing thread,
  // quotes stepped by the data thread, wake-ups of a sleeping data thread,
  // pauses of the data thread.
  struct Counts {
    std::uint64_t pusherSteps = 0;
    std::uint64_t dataThreadSteps = 0;
    std::uint64_t wakeUps = 0;
    std::uint64_t pauses = 0;
  };
  Counts GetCounts() const;

 private:
  enum class DataWait { None, Idle, Pause };
  // Under m_lock.
  void Append(const QuoteRecord& record);
  QuoteRecord& Front() { return m_ring[m_head]; }
  void DropFront();
  void NoteStepDone();
  void WakeDataThread();

  const std::chrono::microseconds m_pause;
  Step m_step;
  mutable std::mutex m_lock;
  std::condition_variable m_ready;     // the data thread waits on it
  std::condition_variable m_stepDone;  // Close waits on it for the last step
  // The queued quotes: a ring that grows by doubling and never shrinks, so a
  // steady stream allocates nothing.
  std::vector<QuoteRecord> m_ring;
  size_t m_head = 0;
  size_t m_count = 0;
  bool m_open = false;
  bool m_stepping = false;  // a step runs (on any thread)
  bool m_pusherSteps = true;
  DataWait m_dataWait = DataWait::None;
  Counts m_counts;
};
