// Scheduling of latency-sensitive threads.
#include "platform/thread.h"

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

}  // namespace plat
