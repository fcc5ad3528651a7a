// One replay per edition: two instances in this process, over a runtime
// folder of the test's own (the lock is a flock, which a second open file
// of the same process meets as another program would).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>
#include <chrono>
#include <string>
#include <thread>

#include "testing/suite_test.h"
#include "platform/ipc.h"
#include "tickreel/logic/replay_instance.h"

namespace {

using namespace std::chrono_literals;

struct Running {
  suitetest::TempDir root;
  std::atomic<int> raised{0};
};

TEST(ReplaySingleInstance, SecondStartRaisesOnlyTheSameUser) {
  struct Case {
    const char* running;
    const char* starting;
    bool raised;
  };
  const Case cases[] = {{"u1", "u1", true}, {"u1", "u2", false}, {"u10", "u1", false}, {"u1", "u10", false}};
  for (const Case& c : cases) {
    Running r;
    ReplayInstance first(false, c.running, r.root.path());
    ASSERT_TRUE(first.First());
    std::string error;
    ASSERT_TRUE(first.Listen([&r] { ++r.raised; }, error)) << error;
    {
      ReplayInstance second(false, c.starting, r.root.path());
      EXPECT_FALSE(second.First()) << c.starting;
      EXPECT_FALSE(second.Listen([] {}, error));
      EXPECT_TRUE(second.AskFirstToRaise(1s));  // taken by the first either way
    }
    if (c.raised) EXPECT_TRUE(suitetest::WaitUntil([&r] { return r.raised.load() == 1; }, 5s));
    else std::this_thread::sleep_for(400ms);  // two of the listener's waits
    EXPECT_EQ(r.raised.load(), c.raised ? 1 : 0) << c.running << " / " << c.starting;
  }
}

// Another program's close request (data code 1) reaches the window; a notice
// of another code and a raise are no close request.
TEST(ReplaySingleInstance, ACloseRequestReachesTheWindowAndNoOtherNotice) {
  Running r;
  ReplayInstance first(false, "u1", r.root.path());
  std::atomic<int> closes{0};
  std::string error;
  ASSERT_TRUE(first.Listen([&r] { ++r.raised; }, error, [&] { ++closes; })) << error;
  for (const int code : {0, kProgramCloseCode, kReplayRaiseCode})
    ASSERT_TRUE(plat::IpcSend("tickreel", code, code == kReplayRaiseCode ? "raise u1" : "", 1s, r.root.path()));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return r.raised.load() == 1; }, 5s));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return closes.load() == 1; }, 5s));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(closes.load(), 1);
}

TEST(ReplaySingleInstance, EditionsRunSideBySide) {
  Running r;
  ReplayInstance plain(false, "u1", r.root.path());
  ReplayInstance sp(true, "u1", r.root.path());
  EXPECT_TRUE(plain.First());
  EXPECT_TRUE(sp.First());
}

TEST(ReplaySingleInstance, TheLockGoesWithTheInstance) {
  Running r;
  {
    ReplayInstance first(false, "u1", r.root.path());
    ASSERT_TRUE(first.First());
  }
  ReplayInstance again(false, "u1", r.root.path());
  EXPECT_TRUE(again.First());
  ReplayInstance lonely(false, "u1", r.root.path() + "/missing");
  EXPECT_FALSE(lonely.AskFirstToRaise(200ms));  // nobody listens there
}

}  // namespace
