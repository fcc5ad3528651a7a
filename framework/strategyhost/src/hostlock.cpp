// The host lock: whole holders, runs side by side, and the call-back section.
#include "strategyhost/hostlock.h"

namespace {

// The calling thread's part in the process's one host lock.
thread_local int t_runDepth = 0;        // nested shares
thread_local bool t_runCounted = false;  // the outermost share counts as a run
thread_local int t_sectionDepth = 0;    // nested call-back sections

}  // namespace

void HostLock::lock() {
  const std::thread::id me = std::this_thread::get_id();
  {
    std::unique_lock state(m_state);
    if (m_owner == me) {
      ++m_depth;
      return;
    }
    if (t_runDepth == 0) {
      ++m_waitingWhole;
      m_changed.wait(state, [&] { return m_owner == std::thread::id() && m_readers == 0; });
      --m_waitingWhole;
      m_owner = me;
      m_depth = 1;
      return;
    }
  }
  // In a run: its call-backs take turns among the runs.
  m_section.lock();
  ++t_sectionDepth;
}

bool HostLock::try_lock() {
  const std::thread::id me = std::this_thread::get_id();
  {
    std::lock_guard state(m_state);
    if (m_owner == me) {
      ++m_depth;
      return true;
    }
    if (t_runDepth == 0) {
      if (m_owner != std::thread::id() || m_readers != 0) return false;
      m_owner = me;
      m_depth = 1;
      return true;
    }
  }
  if (!m_section.try_lock()) return false;
  ++t_sectionDepth;
  return true;
}

void HostLock::unlock() {
  {
    std::lock_guard state(m_state);
    if (m_owner == std::this_thread::get_id()) {
      if (--m_depth == 0) {
        m_owner = std::thread::id();
        m_changed.notify_all();
      }
      return;
    }
  }
  --t_sectionDepth;
  m_section.unlock();
}

void HostLock::lock_shared() {
  if (t_runDepth > 0) {
    ++t_runDepth;
    return;
  }
  std::unique_lock state(m_state);
  if (m_owner == std::this_thread::get_id()) {
    // The whole holder runs an owner within its own hold.
    t_runDepth = 1;
    t_runCounted = false;
    return;
  }
  m_changed.wait(state, [&] { return m_owner == std::thread::id() && m_waitingWhole == 0; });
  ++m_readers;
  t_runDepth = 1;
  t_runCounted = true;
}

void HostLock::unlock_shared() {
  if (--t_runDepth > 0 || !t_runCounted) return;
  t_runCounted = false;
  std::lock_guard state(m_state);
  // Only a whole holder waits for the last run to end.
  if (--m_readers == 0 && m_waitingWhole > 0) m_changed.notify_all();
}

bool HostLock::HeldWhole() const {
  std::lock_guard state(m_state);
  return m_owner == std::this_thread::get_id();
}

bool HostLock::InRun() { return t_runDepth > 0; }

int HostLock::WaitingWhole() const {
  std::lock_guard state(m_state);
  return m_waitingWhole;
}

HostLock& Pm_HostLock() {
  static HostLock lock;
  return lock;
}

void Pm_Lock() { Pm_HostLock().lock(); }
void Pm_Unlock() { Pm_HostLock().unlock(); }
