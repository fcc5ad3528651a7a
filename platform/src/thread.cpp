// Scheduling of latency-sensitive threads, and their sleeps and wake-ups.
#include "platform/thread.h"

#include <climits>
#include <system_error>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

ThreadPriority RaiseThreadPriority() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return ThreadPriority::Realtime;
  // The nice value of one thread: setpriority takes its kernel id.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  if (::setpriority(PRIO_PROCESS, tid, kNiceRaise) == 0) return ThreadPriority::Raised;
  return ThreadPriority::Normal;
}

const char* ThreadPriorityText(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Realtime:
      return "realtime";
    case ThreadPriority::Raised:
      return "nice -5";
    case ThreadPriority::Normal:
      break;
  }
  return "normal";
}

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "a futex word is a plain int");

namespace {
int* FutexWord(const std::atomic<int>& word) {
  return const_cast<int*>(reinterpret_cast<const int*>(&word));
}
}  // namespace

void SleepWhileEqual(const std::atomic<int>& word, int value) {
  ::syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void WakeSleepers(const std::atomic<int>& word) {
  ::syscall(SYS_futex, FutexWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void RunSideBySide(std::size_t parts, const std::function<void(std::size_t)>& part) {
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      helpers.emplace_back(part, k);
    } catch (const std::system_error&) {
      part(k);  // no thread to be had
    }
  }
  if (parts > 0) part(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace plat
