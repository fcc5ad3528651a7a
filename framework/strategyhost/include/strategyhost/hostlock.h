// The host lock: what guards the store of formula instances and what they
// computed.
//
// Taken whole (lock/unlock, recursive; std::lock_guard on Pm_HostLock()) it
// excludes everything else in the host: every change of the store, and every
// reader of results from another thread (the chart paints under it).
//
// A run of one owner's formulas (a strategy worker's quote, a recomputation
// over all bars, an evaluation runner's history run) takes it shared together
// with that owner's run lock (`host_detail::OwnerRun`), so runs of different
// owners go side by side while nothing holds the lock whole. A thread that
// asks for the whole lock while it is in a run (a formula's call-back into
// the host: drawing records, imported values, clearing) enters the call-back
// section instead: one such section at a time, never beside a whole holder
// (which waits until every run has ended), and its run keeps its share.
//
// Waiting whole holders go first: a thread that is not yet in a run waits for
// them before it starts one; a thread already in a run never waits for them.
// A run keeps its share for its whole length: a whole holder (the chart's
// paint, a change of the store) waits for a recomputation over a long history
// to end, and runs that have not started yet wait behind it. The import
// registry's runs always take the lock whole.
//
// Order: the model lock, then the host lock (whole or shared), then an
// owner's run lock, then the call-back section, then the leaf locks (K-line
// store, import registry, trading core). A call-back never runs the instances
// of another owner: inside a run another owner is reached only through the
// call-back section, so no two runs wait on each other's run lock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class HostLock {
 public:
  // Whole (exclusive); in a run: the call-back section.
  void lock();
  bool try_lock();
  void unlock();
  // A run's share; nested shares, and a share asked by the whole holder, take nothing more.
  void lock_shared();
  void unlock_shared();

  // True while the calling thread holds the lock whole.
  bool HeldWhole() const;
  // True while the calling thread is in a run (holds a share).
  static bool InRun();
  // Threads waiting to take it whole.
  int WaitingWhole() const;

 private:
  mutable std::mutex m_state;
  std::condition_variable m_changed;
  std::thread::id m_owner;  // the whole holder
  int m_depth = 0;          // its nesting
  int m_readers = 0;        // threads in a run
  int m_waitingWhole = 0;
  std::recursive_mutex m_section;
};

HostLock& Pm_HostLock();
void Pm_Lock();
void Pm_Unlock();
