// The adapter queue with the data step's gate (see the header).
#include "shell/data_step_queue.h"

#include <utility>

void DataStepQueue::SetStep(Step step) {
  std::lock_guard guard(m_lock);
  m_step = std::move(step);
}

void DataStepQueue::SetPusherSteps(bool allowed) {
  std::lock_guard guard(m_lock);
  m_pusherSteps = allowed;
}

void DataStepQueue::Open() {
  std::lock_guard guard(m_lock);
  m_open = true;
}

void DataStepQueue::Close() {
  std::unique_lock lock(m_lock);
  m_open = false;
  m_ready.notify_all();
  m_stepDone.wait(lock, [this] { return !m_stepping; });
}

bool DataStepQueue::IsOpen() const {
  std::lock_guard guard(m_lock);
  return m_open;
}

void DataStepQueue::Append(const QuoteRecord& record) {
  if (m_count == m_ring.size()) {
    std::vector<QuoteRecord> grown(m_ring.empty() ? 64 : m_ring.size() * 2);
    for (size_t i = 0; i < m_count; ++i) grown[i] = m_ring[(m_head + i) % m_ring.size()];
    m_ring.swap(grown);
    m_head = 0;
  }
  m_ring[(m_head + m_count) % m_ring.size()] = record;
  ++m_count;
}

void DataStepQueue::DropFront() {
  m_head = (m_head + 1) % m_ring.size();
  --m_count;
}

void DataStepQueue::NoteStepDone() {
  m_stepping = false;
  if (!m_open) m_stepDone.notify_all();
}

void DataStepQueue::WakeDataThread() {
  ++m_counts.wakeUps;
  m_ready.notify_one();
}

bool DataStepQueue::Push(std::span<const QuoteRecord> records) {
  std::unique_lock lock(m_lock);
  if (!m_open) return false;
  const bool mayStep = m_pusherSteps && m_step && !m_stepping && m_dataWait != DataWait::None;
  if (mayStep && m_count == 0) {
    // Nothing waits before them: stepped straight from the caller's records,
    // what others queue meanwhile is the data thread's.
    m_stepping = true;
    for (const QuoteRecord& record : records) {
      if (!m_open) break;  // closed meanwhile: the rest is dropped, as queued quotes are
      ++m_counts.pusherSteps;
      lock.unlock();
      m_step(record);
      lock.lock();
    }
    NoteStepDone();
    if (m_count > 0 && m_dataWait == DataWait::Idle) WakeDataThread();
    return true;
  }
  for (const QuoteRecord& record : records) Append(record);
  if (mayStep) {
    // The data thread sleeps, or pauses after a quote: step here what is
    // queued now, in order; what others queue meanwhile is the data thread's.
    size_t budget = m_count;
    QuoteRecord record;
    while (budget-- > 0 && m_count > 0 && m_open) {
      record = Front();
      DropFront();
      m_stepping = true;
      ++m_counts.pusherSteps;
      lock.unlock();
      m_step(record);  // a pusher never pauses: the pause is the data thread's
      lock.lock();
      NoteStepDone();
    }
  }
  // Left over (queued meanwhile) for a sleeping data thread; a pausing one
  // looks again when its pause ends.
  if (m_count > 0 && m_dataWait == DataWait::Idle && !m_stepping) WakeDataThread();
  return true;
}

void DataStepQueue::RunDataThread() {
  std::unique_lock lock(m_lock);
  QuoteRecord record;
  while (m_open) {
    if (m_count == 0 || m_stepping || !m_step) {
      m_dataWait = DataWait::Idle;
      m_ready.wait(lock);
      m_dataWait = DataWait::None;
      continue;
    }
    record = Front();
    DropFront();
    m_stepping = true;
    ++m_counts.dataThreadSteps;
    lock.unlock();
    const bool pause = m_step(record);
    lock.lock();
    NoteStepDone();
    if (pause) {
      // The data thread takes nothing until the pause has passed (only the
      // close cuts it short); a push meanwhile is stepped by its pusher.
      const Clock::time_point until = Clock::now() + m_pause;
      m_dataWait = DataWait::Pause;
      while (m_open && Clock::now() < until) m_ready.wait_until(lock, until);
      m_dataWait = DataWait::None;
      ++m_counts.pauses;
    }
  }
  m_dataWait = DataWait::None;
}

size_t DataStepQueue::Size() const {
  std::lock_guard guard(m_lock);
  return m_count;
}

bool DataStepQueue::DataThreadSleeps() const {
  std::lock_guard guard(m_lock);
  return m_dataWait != DataWait::None;
}

void DataStepQueue::Clear() {
  std::lock_guard guard(m_lock);
  m_head = 0;
  m_count = 0;
}

DataStepQueue::Counts DataStepQueue::GetCounts() const {
  std::lock_guard guard(m_lock);
  return m_counts;
}
