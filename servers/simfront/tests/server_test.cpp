// The server's rest after an accept fails for want of descriptors; the
// market-data front's bulk feed pacing.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>

#include "md_front.h"
#include "server.h"

namespace {

using simfront::AcceptPause;
using simfront::MdFeed;
using simfront::MdFeedSpec;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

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

MdFeedSpec Spec(long count, double rate, std::string stamp = {}) {
  MdFeedSpec spec;
  spec.code = "rb2505";
  spec.count = count;
  spec.rate = rate;
  spec.stamp = std::move(stamp);
  return spec;
}

// A feed at 1,000 a second: the first record at once, then one a millisecond,
// never more than asked for or than the round's cap; as fast as taken (rate
// 0): every record at once, within the cap.
TEST(SimFrontServer, AFeedHandsOutItsRecordsAtItsRate) {
  const MdFeed::Clock::time_point t0{std::chrono::seconds(1000)};
  MdFeed feed;
  EXPECT_FALSE(feed.Active());
  EXPECT_EQ(feed.Timeout(t0), -1);
  feed.Start(Spec(50, 1000), t0);
  EXPECT_TRUE(feed.Active());
  struct Row {
    microseconds at;
    long cap, due;
  };
  for (const Row& row : {Row{microseconds(0), 100, 1}, Row{microseconds(999), 100, 1}, Row{microseconds(1000), 100, 2},
                         Row{microseconds(10'500), 100, 11}, Row{microseconds(10'500), 4, 4},
                         Row{microseconds(60'000), 100, 50}}) {
    EXPECT_EQ(feed.Due(t0 + row.at, row.cap), row.due) << row.at.count() << " us, cap " << row.cap;
  }
  feed.Sent(feed.Due(t0, 100));
  EXPECT_EQ(feed.Due(t0 + microseconds(500), 100), 0);  // the second one is due at 1 ms
  EXPECT_EQ(feed.Timeout(t0 + microseconds(500)), 1);
  EXPECT_EQ(feed.Timeout(t0 + microseconds(1000)), 0);
  feed.Sent(feed.Due(t0 + milliseconds(20), 100));
  EXPECT_EQ(feed.SentCount(), 21);
  feed.Sent(feed.Due(t0 + seconds(5), 100));
  EXPECT_FALSE(feed.Active());
  EXPECT_EQ(feed.Due(t0 + seconds(6), 100), 0);

  feed.Start(Spec(2500, 0), t0);
  EXPECT_EQ(feed.Timeout(t0), 0);
  EXPECT_EQ(feed.Due(t0, 1000), 1000);
  feed.Sent(2000);
  EXPECT_EQ(feed.Due(t0, 1000), 500);
}

TEST(SimFrontServer, AFeedOutOfRangeIsRefused) {
  std::string error;
  EXPECT_TRUE(MdFeed::Check(Spec(1, 0, "CurrDelta"), error)) << error;
  EXPECT_TRUE(MdFeed::Check(Spec(10'000'000, 10'000'000, std::string(40, 'a')), error)) << error;
  for (const MdFeedSpec& bad : {Spec(0, 0), Spec(10'000'001, 0), Spec(1, -1), Spec(1, 10'000'001),
                                Spec(1, 0, "Curr\"Delta"), Spec(1, 0, std::string(41, 'a'))}) {
    error.clear();
    EXPECT_FALSE(MdFeed::Check(bad, error)) << bad.count << " " << bad.rate << " " << bad.stamp;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
