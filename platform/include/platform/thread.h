// Scheduling of latency-sensitive threads, and their sleeps and wake-ups.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace plat {

// What the calling thread got when it asked to be woken ahead of others.
enum class ThreadPriority {
  Normal,    // nothing was allowed; the thread runs as before
  Raised,    // a lower nice value (kNiceRaise) under the normal scheduler
  Realtime,  // the real-time FIFO scheduler at its lowest priority
};

// The nice value asked for when real-time scheduling is refused.
inline constexpr int kNiceRaise = -5;

// Asks for real-time FIFO scheduling of the calling thread (lowest
// real-time priority, so it only goes ahead of normal threads), else for
// nice kNiceRaise. Never fails: a container or user without the right keeps
// the thread as it was. A real-time thread must sleep between its pieces
// of work; one that spins keeps every normal thread off its core.
ThreadPriority RaiseThreadPriority();

// The text of a result for log lines: "realtime", "nice -5", "normal".
const char* ThreadPriorityText(ThreadPriority priority);

// Sleeps while `word` holds `value` and returns at once when it does not (a
// futex wait of this process: no spinning, no yielding of the core on the
// way, as std::atomic::wait does first). It may also return without a
// change: callers look again.
void SleepWhileEqual(const std::atomic<int>& word, int value);
// Wakes every thread sleeping in SleepWhileEqual on `word`.
void WakeSleepers(const std::atomic<int>& word);

// Watches for `ready()` until it holds, `stop()` holds or `until` has
// passed: a short run of pauses first, then the core goes to any other
// thread that wants it between looks. True when `ready()` held. The calling
// thread; no errors.
template <typename Ready, typename Stop>
bool WatchUntil(Ready ready, Stop stop, std::chrono::steady_clock::time_point until) {
  int looks = 0;
  while (!ready()) {
    if (stop()) return false;
    if (++looks <= 64) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      continue;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
  return true;
}

// Runs part(0) .. part(parts - 1) side by side: part 0 on the calling
// thread, each other on a short-lived thread of its own, and returns once
// all have ended. A part no thread could be started for runs on the
// calling thread. The parts must not throw.
void RunSideBySide(std::size_t parts, const std::function<void(std::size_t)>& part);

}  // namespace plat
