// The playback words on the real strategy host, replay database and trading
// core: a recorded day of rb2505 replayed through "PLAYBACK", "PLAYBACK_REPLAY"
// and "PLAYBACK_CLOSE" with the trading environment and the simulated account
// following (the page side recorded).
#include <condition_variable>
#include <mutex>

#include "localmatch/playback_host.h"
#include "shell/playback_commands.h"

namespace {

// 2025-03-04 09:00:00 in Shanghai.
constexpr double kT0 = 1741050000;
constexpr int kTicks = 40;

// Tally of the playback callbacks, kept across playbacks. The lock covers both counters because
// the test waits on them while a replay may still be counting.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  int ticks = 0;
  int ends = 0;
  // A kind other than kPlaybackEnd counts as a tick, so an unexpected extra callback shows up as a
  // wrong tick total.
  void Add(int kind) {
    std::lock_guard guard(lock);
    (kind == kPlaybackEnd ? ends : ticks)++;
    changed.notify_all();
  }
  // n is a running total, not a count from now: the second playback waits for 2. An end that came
  // before the call satisfies the wait at once; false means 20 seconds went by without it.
  bool WaitForEnds(int n) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] { return ends >= n; });
  }
};

// The page window as the commands see it: the playback chart is the view.
struct ViewPages : PlaybackPages {
  PolicyOwnerKey view = 0;
  std::vector<std::string> calls;
  std::string CurrentPage() const override { return "历史回放"; }
  std::vector<FocusedChart> FocusedCharts() override { return {}; }
  void AddPlaybackPage() override { calls.push_back("add"); }
  // The same view comes back whatever the request, so both playbacks run on one owner key.
  PolicyOwnerKey BuildPlaybackPage(const PlaybackRequest&, const std::vector<Json::Value>&) override { return view; }
  int ChartPeriod(PolicyOwnerKey) override { return 60; }
  void ResetPlayCursor(PolicyOwnerKey) override {}
  void SetPaintAllowed(PolicyOwnerKey, bool) override {}
  void DeletePlaybackPage() override { calls.push_back("delete"); }
  void ClearPlaybackLists() override { calls.push_back("lists"); }
  void RefreshNoteLists(int) override {}
};

class PlaybackRoad : public PlaybackHostTest {
 protected:
  void SetUp() override {
    PlaybackHostTest::SetUp();
    std::vector<TickRow> rows;
    // The fields rise by one per tick: the first row is 3500, 3499, 3501, 5 and the last, i = 39,
    // is 3539, 3538, 3540, 44.
    for (int i = 0; i < kTicks; ++i) rows.push_back({3500.0 + i, 3499.0 + i, 3501.0 + i, 5.0 + i});
    files = {WriteTicks("rb2505-t-20250304.dat", kT0, rows, "rb2505")};
    pages->view = view;
    PlaybackServices s;
    s.pages = pages;
    s.capital = [] { return 300000; };
    s.callback = [this](int kind, const TickValue*, PolicyOwnerKey) { seen.Add(kind); };
    commands = std::make_unique<PlaybackCommands>(s);
  }
  void TearDown() override {
    // The commands go before the base tears down; left to the destructor they would outlast it,
    // with a callback that still points into this fixture.
    commands.reset();
    PlaybackHostTest::TearDown();
  }
  PlaybackRequest Request() const {
    PlaybackRequest r;
    r.dStartTime = kT0;
    r.dEndTime = kT0 + 6 * 3600;
    r.strCode = "rb2505";
    return r;
  }
  std::intptr_t Send(const std::string& word, std::any payload = {}, std::intptr_t code = 0) {
    return commands->Handle(WindowMessage(PlaybackCommands::kMessage, code, word, std::move(payload)));
  }
  // One point, dated a day before the replay. Seeding it first makes the empty curve after a start
  // proof of clearing, not of a curve that never had points.
  void SeedMoneyCurve() { Manager().Money().SetMoneyCurve({{123456, kT0 - 86400}}); }

  std::shared_ptr<ViewPages> pages = std::make_shared<ViewPages>();
  Seen seen;
  std::unique_ptr<PlaybackCommands> commands;
};

TEST_F(PlaybackRoad, ReplaysTheDayInPlaybackTradingAndReturnsToLiveSimulation) {
  // The environment that PLAYBACK_CLOSE has to bring back at the end.
  tradeEnv = ENV_REAL_SIM;
  SeedMoneyCurve();
  ASSERT_EQ(Send("PLAYBACK", Request()), 0);
  EXPECT_EQ(tradeEnv.load(), ENV_HIS_SIM);
  EXPECT_EQ(playbackModelMarker.load(), -1);
  EXPECT_TRUE(Manager().Money().Points().empty());
  ASSERT_TRUE(seen.WaitForEnds(1));
  EXPECT_EQ(seen.ticks, kTicks);
  EXPECT_TRUE(Pm_IsPlaybackStopped(pages->view));

  // A second playback starts with an empty money curve again.
  SeedMoneyCurve();
  Send("PLAYBACK_REPLAY", Request());
  EXPECT_TRUE(Manager().Money().Points().empty());
  ASSERT_TRUE(seen.WaitForEnds(2));
  // The counters are not reset between playbacks: 40 + 40 = 80.
  EXPECT_EQ(seen.ticks, 2 * kTicks);

  Send("PLAYBACK_CLOSE", {}, 200);
  EXPECT_EQ(tradeEnv.load(), ENV_REAL_SIM);
  EXPECT_EQ(commands->Chart(), 0);
  EXPECT_EQ(pages->calls, (std::vector<std::string>{"delete", "lists"}));
}

}  // namespace
