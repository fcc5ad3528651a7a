// The host lock: runs of owners side by side, whole holders alone, and the
// call-back section of a run.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "strategyhost/hostlock.h"
#include "testing/suite_test.h"

namespace {

// Whether another thread could take the lock whole right now.
bool WholeFreeForOthers() {
  return std::async(std::launch::async, [] {
           if (!Pm_HostLock().try_lock()) return false;
           Pm_HostLock().unlock();
           return true;
         }).get();
}

// Whether a run on another thread could enter the call-back section right now.
bool SectionFreeForOtherRuns() {
  return std::async(std::launch::async, [] {
           Pm_HostLock().lock_shared();
           const bool free = Pm_HostLock().try_lock();
           if (free) Pm_HostLock().unlock();
           Pm_HostLock().unlock_shared();
           return free;
         }).get();
}

TEST(HostLock, RunsGoSideBySideAndKeepAWholeHolderOut) {
  HostLock& lock = Pm_HostLock();
  ASSERT_TRUE(WholeFreeForOthers());
  std::promise<void> aIn, bIn, done;
  std::shared_future<void> finish = done.get_future().share();
  std::thread a([&] {
    lock.lock_shared();
    aIn.set_value();
    finish.wait();
    lock.unlock_shared();
  });
  aIn.get_future().wait();
  // A second run starts while the first holds its share.
  std::thread b([&] {
    lock.lock_shared();
    bIn.set_value();
    finish.wait();
    lock.unlock_shared();
  });
  bIn.get_future().wait();
  EXPECT_FALSE(WholeFreeForOthers());
  EXPECT_FALSE(lock.HeldWhole());
  done.set_value();
  a.join();
  b.join();
  EXPECT_TRUE(WholeFreeForOthers());
}

TEST(HostLock, ACallBackOfARunTakesTheSectionOneRunAtATime) {
  HostLock& lock = Pm_HostLock();
  std::promise<void> inSection, leave;
  std::thread a([&] {
    lock.lock_shared();
    lock.lock();  // a call-back: the section, not the whole lock
    EXPECT_FALSE(lock.HeldWhole());
    EXPECT_TRUE(HostLock::InRun());
    lock.lock();  // nested
    lock.lock_shared();
    lock.unlock_shared();
    lock.unlock();
    inSection.set_value();
    leave.get_future().wait();
    lock.unlock();
    lock.unlock_shared();
  });
  inSection.get_future().wait();
  EXPECT_FALSE(SectionFreeForOtherRuns());
  EXPECT_FALSE(WholeFreeForOthers());
  leave.set_value();
  a.join();
  EXPECT_TRUE(SectionFreeForOtherRuns());
  EXPECT_FALSE(HostLock::InRun());
}

TEST(HostLock, AWaitingWholeHolderLetsRunningRunsNestAndCallBack) {
  HostLock& lock = Pm_HostLock();
  std::promise<void> inRun, go;
  std::thread run([&] {
    lock.lock_shared();
    inRun.set_value();
    go.get_future().wait();
    // The whole holder waits: this run still nests and calls back, then ends.
    lock.lock_shared();
    lock.lock();
    lock.unlock();
    lock.unlock_shared();
    lock.unlock_shared();
  });
  inRun.get_future().wait();
  std::promise<void> wholeHeld;
  std::thread whole([&] {
    lock.lock();
    EXPECT_TRUE(lock.HeldWhole());
    wholeHeld.set_value();
    lock.unlock();
  });
  ASSERT_TRUE(suitetest::WaitUntil([&] { return lock.WaitingWhole() == 1; }));
  go.set_value();
  wholeHeld.get_future().wait();
  run.join();
  whole.join();
  EXPECT_EQ(lock.WaitingWhole(), 0);
  EXPECT_TRUE(WholeFreeForOthers());
}

TEST(HostLock, TheWholeHolderRunsOwnersWithinItsHold) {
  HostLock& lock = Pm_HostLock();
  lock.lock();
  lock.lock_shared();  // nothing more to take
  EXPECT_TRUE(lock.HeldWhole());
  lock.lock();  // still the whole lock, nested
  EXPECT_TRUE(lock.HeldWhole());
  lock.unlock();
  lock.unlock_shared();
  EXPECT_FALSE(WholeFreeForOthers());
  lock.unlock();
  EXPECT_FALSE(lock.HeldWhole());
  EXPECT_TRUE(WholeFreeForOthers());
}

}  // namespace
