// The server's rest after an accept fails for want of descriptors.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "server.h"

namespace {

using simfront::AcceptPause;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(SimFrontServer, AShortageRestsTheListenersForAHundredMilliseconds) {
  const AcceptPause::Clock::time_point t0{std::chrono::seconds(1000)};
  for (const int error : {EMFILE, ENFILE, ENOBUFS, ENOMEM}) {
    SCOPED_TRACE(error);
    AcceptPause pause;
    EXPECT_FALSE(pause.Resting(t0));
    EXPECT_EQ(pause.PollTimeout(t0), -1);
    EXPECT_TRUE(pause.Failed(error, t0));
    EXPECT_TRUE(pause.Resting(t0));
    EXPECT_EQ(pause.PollTimeout(t0), 100);
    EXPECT_TRUE(pause.Resting(t0 + milliseconds(99)));
    EXPECT_EQ(pause.PollTimeout(t0 + microseconds(99'500)), 1);  // never 0: that would spin
    EXPECT_FALSE(pause.Resting(t0 + milliseconds(100)));
    EXPECT_EQ(pause.PollTimeout(t0 + milliseconds(100)), -1);
    // A failure again after the rest: another rest from then.
    EXPECT_TRUE(pause.Failed(error, t0 + milliseconds(150)));
    EXPECT_TRUE(pause.Resting(t0 + milliseconds(249)));
    EXPECT_FALSE(pause.Resting(t0 + milliseconds(250)));
  }
  // Errors that are no shortage change nothing.
  for (const int error : {EAGAIN, ECONNABORTED, EINTR, EPROTO, EPERM}) {
    AcceptPause pause;
    EXPECT_FALSE(pause.Failed(error, t0)) << error;
    EXPECT_FALSE(pause.Resting(t0)) << error;
    EXPECT_EQ(pause.PollTimeout(t0), -1) << error;
  }
}

TEST(SimFrontServer, AShortageIsReportedOnceUntilAConnectionIsTaken) {
  AcceptPause pause;
  const AcceptPause::Clock::time_point t0{std::chrono::seconds(1000)};
  pause.Failed(EMFILE, t0);
  EXPECT_TRUE(pause.Report());
  pause.Failed(EMFILE, t0 + milliseconds(100));
  EXPECT_FALSE(pause.Report());
  pause.Accepted();
  pause.Failed(EMFILE, t0 + milliseconds(300));
  EXPECT_TRUE(pause.Report());
}

}  // namespace
