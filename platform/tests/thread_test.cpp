// Raising a thread's scheduling priority: what is reported is what the thread got.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace {

struct Seen {
  plat::ThreadPriority result = plat::ThreadPriority::Normal;
  int niceBefore = 0;
  int policy = -1;
  int nice = 0;
};

TEST(ThreadPriority, TheResultIsTheSchedulingTheThreadRunsUnder) {
  // On a thread of its own: the test's thread keeps its scheduling.
  Seen seen;
  std::thread([&seen] {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    seen.niceBefore = ::getpriority(PRIO_PROCESS, tid);
    seen.result = plat::RaiseThreadPriority();
    sched_param param{};
    pthread_getschedparam(pthread_self(), &seen.policy, &param);
    seen.nice = ::getpriority(PRIO_PROCESS, tid);
  }).join();
  switch (seen.result) {
    case plat::ThreadPriority::Realtime:
      EXPECT_EQ(seen.policy, SCHED_FIFO);
      break;
    case plat::ThreadPriority::Raised:
      EXPECT_EQ(seen.policy, SCHED_OTHER);
      EXPECT_EQ(seen.nice, -5);
      break;
    case plat::ThreadPriority::Normal:
      EXPECT_EQ(seen.policy, SCHED_OTHER);
      EXPECT_EQ(seen.nice, seen.niceBefore);
      break;
  }
  EXPECT_EQ(plat::kNiceRaise, -5);
}

TEST(ThreadPriority, ResultsReadForLogLines) {
  const struct {
    plat::ThreadPriority priority;
    const char* text;
  } cases[] = {{plat::ThreadPriority::Realtime, "realtime"},
               {plat::ThreadPriority::Raised, "nice -5"},
               {plat::ThreadPriority::Normal, "normal"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(plat::ThreadPriorityText(c.priority)), c.text);
}

}  // namespace

// A sleeper on a word returns at once when the word already differs, and
// otherwise once the word changed and it was woken.
TEST(ThreadSleep, SleepersReturnWhenTheWordDiffersOrOnceWoken) {
  std::atomic<int> word{2};
  plat::SleepWhileEqual(word, 5);  // holds 2, not 5: no sleep
  std::thread sleeper([&] {
    while (word.load() == 2) plat::SleepWhileEqual(word, 2);
  });
  word.store(1);
  plat::WakeSleepers(word);
  sleeper.join();
  EXPECT_EQ(word.load(), 1);
  plat::WakeSleepers(word);  // nobody sleeps: nothing happens
}

// Every part runs once, part 0 on the calling thread and the others beside
// it, and all have ended when the call returns.
TEST(ThreadSideBySide, EveryPartRunsOnceAndHasEndedOnReturn) {
  for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
    std::vector<std::atomic<int>> runs(parts);
    std::vector<std::thread::id> ids(parts);
    plat::RunSideBySide(parts, [&](std::size_t k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(k == 0 ? 0 : 20));  // the others end later
      ids[k] = std::this_thread::get_id();
      ++runs[k];
    });
    for (std::size_t k = 0; k < parts; ++k) EXPECT_EQ(runs[k].load(), 1) << parts << " parts, part " << k;
    if (parts > 0) {
      EXPECT_EQ(ids[0], std::this_thread::get_id());
    }
    for (std::size_t k = 1; k < parts; ++k) EXPECT_NE(ids[k], std::this_thread::get_id());
  }
}

// A watch ends as soon as it sees its condition (true), its stop or, after
// its first 64 looks (pauses only), a passed window (false).
TEST(ThreadWatch, EndsAtTheConditionTheStopOrThePassedWindow) {
  using Clock = std::chrono::steady_clock;
  const struct {
    const char* name;
    bool ready, stop, windowPassed;
    bool result;
    int readyLooks, stopLooks;
  } cases[] = {
      {"ready at once", true, false, false, true, 1, 0},
      {"ready and stopped", true, true, false, true, 1, 0},
      {"stopped", false, true, false, false, 1, 1},
      {"window passed: the pauses first", false, false, true, false, 65, 65},
  };
  for (const auto& c : cases) {
    int readyLooks = 0, stopLooks = 0;
    const auto until = c.windowPassed ? Clock::now() - std::chrono::seconds(1) : Clock::now() + std::chrono::hours(1);
    const bool result = plat::WatchUntil([&] { return ++readyLooks, c.ready; }, [&] { return ++stopLooks, c.stop; },
                                         until);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(readyLooks, c.readyLooks) << c.name;
    EXPECT_EQ(stopLooks, c.stopLooks) << c.name;
  }
  // Set by another thread while the watch yields between looks.
  std::atomic<bool> flag{false};
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    flag.store(true);
  });
  EXPECT_TRUE(plat::WatchUntil([&] { return flag.load(); }, [] { return false; }, Clock::now() + std::chrono::hours(1)));
  setter.join();
}
