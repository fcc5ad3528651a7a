// The engine: its workers' steps with an injected clock, cache and server,
// the locks it does not hold while it hands alerts on, and its start and
// release.
#include "alerts/warn_radar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <map>

#include "alert_fixture.h"
#include "testing/suite_test.h"

using alerttest::Alert;
using alerttest::Quote;
using alerttest::QuoteSpec;

namespace {

// The terminal around the engine, as plain values the test sets.
struct World {
  // Guards the cache, requests and alerts inside the callbacks. A test that has started the
  // workers must take it too before touching them.
  std::mutex lock;
  // Two separate clocks: this one spaces the passes over the cache, while nowSeconds gives the
  // radar its startTime.
  std::int64_t nowMs = 0;
  std::int64_t nowSeconds = 1000000;
  bool trading = true;
  std::map<std::string, QuoteRecord> cache;
  std::map<std::string, int> subscribed;  // code -> subscriptions less unsubscriptions
  std::vector<std::string> requests;
  std::string reply;
  std::vector<std::string> watch;
  std::vector<FiredAlert> alerts;
  int sounds = 0;
  // Lets a test act in the middle of handing an alert on, in the thread that does it.
  std::function<void()> onAlert;

  // The callbacks hold this World by pointer, so each test declares it before the engine, which is
  // then destroyed first.
  WarnRadarServices Services() {
    WarnRadarServices s;
    s.clockMs = [this] { return nowMs; };
    s.nowSeconds = [this] { return nowSeconds; };
    s.cacheTick = [this](const std::string& code) {
      std::lock_guard<std::mutex> l(lock);
      auto it = cache.find(code);
      // A code missing from the cache reads as an empty quote, the state of a contract that has
      // not been quoted yet.
      return it == cache.end() ? quotefeed::EmptyQuote() : it->second;
    };
    s.subscribe = [this](const std::string& code) { ++subscribed[code]; };
    s.unsubscribe = [this](const std::string& code) { --subscribed[code]; };
    s.httpGet = [this](const std::string& address, std::string& out) {
      std::lock_guard<std::mutex> l(lock);
      requests.push_back(address);
      out = reply;
      return true;
    };
    s.inTradingHours = [this] { return trading; };
    s.watchList = [this] { return watch; };
    s.nameOf = [](const std::string& code) { return code == "rb2505" ? std::string("螺纹钢2505") : std::string(); };
    s.addAlert = [this](const FiredAlert& a) {
      // Runs before the lock is taken, so a thread the hook waits for cannot be stuck on World's
      // own mutex.
      if (onAlert) onAlert();
      std::lock_guard<std::mutex> l(lock);
      alerts.push_back(a);
    };
    s.playSound = [this] { ++sounds; };
    s.radarBase = [] { return std::string("http://radar.test:9015"); };
    return s;
  }
  // Copies under the lock, so it may be called repeatedly while the workers add alerts.
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> l(lock);
    std::vector<std::string> out;
    for (const FiredAlert& a : alerts) out.push_back(a.strMessage);
    return out;
  }
};

RadarSetting RadarOn(int switchSlot) {
  RadarSetting s;
  s.vecSwitch.assign(15, 0);
  s.vecSwitch[switchSlot] = 1;
  s.vecData = {3, 3, 3, 5, 5};
  // Slots 1 and 2 are on, so a raise plays the sound and carries list kind 2.
  s.vecOtherSet = {0, 1, 1, 0};
  s.vecMonitorRange = {1, 0, 0, 0};
  s.strMarker = "上海商品";
  return s;
}

}  // namespace

TEST(AlertEngine, TheInstanceIsTheEngineInstalledAtStartUp) {
  auto engine = std::make_unique<WarnRadarClass>();
  WarnRadarClass* made = engine.get();
  // Install takes ownership and hands back the engine it replaces. That one is kept and installed
  // again at the end, which destroys the test's engine, so made must not be used after that.
  auto previous = AlertEngine_Install(std::move(engine));
  EXPECT_EQ(&AlertEngine_Instance(), made);
  EXPECT_EQ(&AlertEngine_Instance(), made);
  AlertEngine_Install(std::move(previous));
}

TEST(AlertEngine, AModeZeroAlertFiresOnceThenTheContractGoesWithItsSubscription) {
  World w;
  WarnRadarClass engine(w.Services());
  WarnCodeSetting s = Alert("rb2505", 0);
  s.strUpPrice1 = "3450";
  engine.AddWarnCode("rb2505", s);
  engine.AddWarnCode("rb2505", s);  // replaces the alert, keeps the one subscription
  EXPECT_EQ(w.subscribed["rb2505"], 1);
  // Both quotes are over 3450 and both count as checked, but the first removes the mode 0 alert,
  // so the second finds nothing to fire.
  engine.Warn_PushQuote(Quote("rb2505", {.time = 1, .last = 3450}));
  engine.Warn_PushQuote(Quote("rb2505", {.time = 2, .last = 3460}));
  EXPECT_EQ(engine.Warn_CheckQueued(), 2u);
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{"最新价3450.00超出价格1上限3450"}));
  EXPECT_EQ(w.alerts[0].strName, "螺纹钢2505");
  EXPECT_EQ(w.alerts[0].nListKind, 1);
  EXPECT_EQ(w.sounds, 1);
  WarnCodeMap published;
  engine.CopyWarnCodes(published);
  EXPECT_TRUE(published.empty());
  EXPECT_EQ(w.subscribed["rb2505"], 0);  // the engine's one subscription undone
  // A quote of a contract without an alert is dropped.
  engine.Warn_PushQuote(Quote("rb2505", {.time = 3}));
  EXPECT_EQ(engine.QueuedQuotes(), 0u);
}

TEST(AlertEngine, ALoadOfSixtyThousandAlertsKeepsTwoThousandAndPublishesOnce) {
  World w;
  WarnRadarClass engine(w.Services());
  engine.AddWarnCode("a0", Alert("a0"));  // already kept before the load
  WarnCodeMap file;
  char code[16];
  for (int i = 0; i < 60000; ++i) {
    // The padding to five digits makes text order the same as number order. With a0 holding one of
    // the 2,000 places, 1,999 remain, for c00000 to c01998.
    std::snprintf(code, sizeof code, "c%05d", i);
    file.emplace(code, Alert(code));
  }
  const std::size_t before = engine.Publishes();
  // Room for 1,999 more: the first in code order.
  EXPECT_EQ(engine.AddWarnCodes(file), 60000u - 1999u);
  // One publication for the whole load, not one per alert.
  EXPECT_EQ(engine.Publishes() - before, 1u);
  WarnCodeMap published;
  engine.CopyWarnCodes(published);
  ASSERT_EQ(published.size(), 2000u);
  EXPECT_EQ(published.begin()->first, "a0");
  EXPECT_EQ(published.rbegin()->first, "c01998");
  std::size_t subscriptions = 0;
  for (const auto& [c, n] : w.subscribed) subscriptions += static_cast<std::size_t>(n);
  EXPECT_EQ(subscriptions, 2000u);  // only the alerts taken

  // Full: a new contract is refused whole, one it keeps is still replaced.
  WarnCodeSetting changed = Alert("c00005");
  changed.strUpPrice1 = "3450";
  EXPECT_FALSE(engine.AddWarnCode("z9", Alert("z9")));
  EXPECT_TRUE(engine.AddWarnCode("c00005", changed));
  engine.CopyWarnCodes(published);
  EXPECT_EQ(published.size(), 2000u);
  EXPECT_EQ(published.count("z9"), 0u);
  EXPECT_EQ(published["c00005"].strUpPrice1, "3450");
  // Checked with count because operator[] would insert the missing code. A refused contract must
  // not leave a subscription behind.
  EXPECT_EQ(w.subscribed.count("z9"), 0u);
  // Deleting one contract frees one place, so the code refused a moment ago is now accepted.
  engine.DelWarnCode("c00007");
  EXPECT_TRUE(engine.AddWarnCode("z9", Alert("z9")));
}

TEST(AlertEngine, TheTickPollerQueuesANewQuoteTimeOncePerPass) {
  World w;
  WarnRadarClass engine(w.Services());
  // Mode 1 keeps the alert after it fires, which the two equal messages at the end depend on.
  WarnCodeSetting s = Alert("rb2505", 1);
  s.strUpPrice1 = "3450";
  engine.AddWarnCode("rb2505", s);
  engine.AddWarnCode("m2509", Alert("m2509", 1));  // no quote yet: nothing queued
  w.cache["rb2505"] = Quote("rb2505", {.time = 10, .last = 3500});
  engine.Warn_PollCacheTicks();  // the first call only starts the pass
  EXPECT_EQ(engine.QueuedQuotes(), 0u);
  w.nowMs = 2000;
  engine.Warn_PollCacheTicks();  // not more than 2 s yet
  EXPECT_EQ(engine.QueuedQuotes(), 0u);
  w.nowMs = 2001;
  engine.Warn_PollCacheTicks();
  EXPECT_EQ(engine.QueuedQuotes(), 1u);
  // 4002 is 2001 ms after the pass at 2001, so a pass does run; nothing is queued because quote
  // time 10 was already taken.
  w.nowMs = 4002;
  engine.Warn_PollCacheTicks();  // the same quote time again
  EXPECT_EQ(engine.QueuedQuotes(), 1u);
  // Only the time changes and the price stays at 3500: a new quote time is enough for queueing.
  w.cache["rb2505"].tradeTime = 11;
  w.nowMs = 5000;
  engine.Warn_PollCacheTicks();  // too soon after the last pass
  EXPECT_EQ(engine.QueuedQuotes(), 1u);
  // 2001 ms after the pass at 4002. The early call at 5000 neither restarted the interval, or this
  // call would also be too soon, nor used up quote time 11.
  w.nowMs = 6003;
  engine.Warn_PollCacheTicks();
  EXPECT_EQ(engine.QueuedQuotes(), 2u);
  engine.Warn_CheckQueued();
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{"最新价3500.00超出价格1上限3450", "最新价3500.00超出价格1上限3450"}));
}

TEST(AlertEngine, AlertsAreHandedOnWithNoEngineLockHeld) {
  World w;
  WarnRadarClass engine(w.Services());
  WarnCodeSetting s = Alert("rb2505", 1);
  // A limit this low lets a quote fire at the fixture's default price.
  s.strUpPrice1 = "1";
  engine.AddWarnCode("rb2505", s);
  engine.Radar_SetSetting(RadarOn(0));
  w.reply = "{\"data_list\":[\"1|rb2505|上海商品|创今日新高\"]}";
  w.watch = {"rb2505"};
  // What the window thread does while an alert is handed on: it must not wait.
  std::atomic<int> free{0};
  // A second thread makes the calls that need the engine's state while this one is still inside
  // addAlert. If the engine held a lock they need, they could not finish within the five seconds
  // and free would not grow.
  w.onAlert = [&] {
    auto other = std::async(std::launch::async, [&] {
      WarnCodeMap m;
      engine.CopyWarnCodes(m);
      RadarSetting r;
      engine.Radar_GetSetting(r);
      engine.Warn_PushQuote(Quote("rb2505", {.time = 9}));
    });
    if (other.wait_for(std::chrono::seconds(5)) == std::future_status::ready) ++free;
  };
  engine.Warn_PushQuote(Quote("rb2505", {.time = 1}));
  engine.Warn_CheckQueued();
  EXPECT_TRUE(engine.Radar_PollOnce());
  // One for the price alert and one for the radar alert. The quote pushed from the hook waits in
  // the queue: had the same check taken it, it would have fired and raised the count.
  EXPECT_EQ(free.load(), 2);
}

TEST(AlertEngine, TheRadarPollsOnlyWhenOnValidAndInTradingHours) {
  World w;
  WarnRadarClass engine(w.Services());
  EXPECT_FALSE(engine.Radar_PollOnce());  // no settings yet, switched off
  RadarSetting bad = RadarOn(0);
  bad.vecSwitch.pop_back();
  engine.Radar_SetSetting(bad);
  EXPECT_FALSE(engine.Radar_PollOnce());  // 14 switches
  // These settings are valid, so the refusal that follows comes from the switch alone, and the one
  // after it from the trading hours.
  engine.Radar_SetSetting(RadarOn(6));
  engine.SetRadarEnabled(false);
  EXPECT_FALSE(engine.Radar_PollOnce());
  engine.SetRadarEnabled(true);
  w.trading = false;
  EXPECT_FALSE(engine.Radar_PollOnce());
  // Asked at every poll: the session opens later in the run, and closes.
  w.trading = true;
  // The number set for slot 6 is 3, so the first event raises and the 5% one does not.
  w.reply = "{\"data_list\":[\"1|rb2505|上海商品|涨幅达到3%\",\"1|rb2505|上海商品|涨幅达到5%\"]}";
  EXPECT_TRUE(engine.Radar_PollOnce());
  w.trading = false;
  EXPECT_FALSE(engine.Radar_PollOnce());
  // One request over all the polls so far: a refused poll sends nothing. The startTime is 1000000
  // less 3.
  EXPECT_EQ(w.requests, (std::vector<std::string>{"http://radar.test:9015/market/get_leida_info?startTime=999997"}));
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{"涨幅达到3%"}));
  EXPECT_EQ(w.alerts[0].nListKind, 2);
  EXPECT_EQ(w.alerts[0].nDirection, 1);
  EXPECT_EQ(w.sounds, 1);
  // Without the sound option the same raise plays nothing.
  RadarSetting quiet = RadarOn(0);
  quiet.vecOtherSet[1] = 0;
  engine.Radar_SetSetting(quiet);
  w.trading = true;
  w.reply = "{\"data_list\":[\"1|cu2505|上海商品|创今日新高\"]}";
  EXPECT_TRUE(engine.Radar_PollOnce());
  EXPECT_EQ(w.alerts.size(), 2u);
  EXPECT_EQ(w.sounds, 1);
}

TEST(AlertEngine, TheRadarTakesTheWatchListOfEachPoll) {
  World w;
  WarnRadarClass engine(w.Services());
  RadarSetting s = RadarOn(0);
  // Slot 1 is the watch list range, so nothing outside the list may raise.
  s.vecMonitorRange = {0, 1, 0, 0};
  engine.Radar_SetSetting(s);
  w.reply = "{\"data_list\":[\"1|rb2505|上海商品|创今日新高\",\"1|cu2505|上海商品|创今日新高\"]}";
  w.watch = {"cu2505"};
  engine.Radar_PollOnce();
  // The second poll gets the same reply but an empty list. Still one alert in total shows that the
  // list is read anew each time and that an empty one lets nothing through.
  w.watch = {};
  engine.Radar_PollOnce();
  ASSERT_EQ(w.alerts.size(), 1u);
  EXPECT_EQ(w.alerts[0].strCode, "cu2505");
  EXPECT_EQ(w.alerts[0].strName, "");  // a code the contract service does not know
}

TEST(AlertEngine, WorkersRunAndEveryStartEndsAtItsRelease) {
  World w;
  WarnRadarServices services = w.Services();
  services.radarPeriodMs = 20;
  std::atomic<std::int64_t> clock{0};
  // Each reading moves the clock one second on, so passes that need more than two seconds come due
  // after a few readings. It is atomic because the engine's workers read it from their own
  // threads.
  services.clockMs = [&] { return clock += 1000; };
  WarnRadarClass engine(services);
  WarnCodeSetting s = Alert("rb2505", 1);
  s.strUpPrice1 = "1";
  engine.AddWarnCode("rb2505", s);
  {
    std::lock_guard<std::mutex> l(w.lock);
    w.cache["rb2505"] = Quote("rb2505", {.time = 5});
  }
  engine.Start();
  // The message can only come through the workers here: the test itself neither polls the cache
  // nor checks the queue.
  EXPECT_TRUE(suitetest::WaitUntil([&] { return !w.Messages().empty(); }));
  engine.Release();
  EXPECT_FALSE(engine.HasWorkers());
  // Releasing right after starting also catches workers that have hardly begun, and the repeats
  // show that a released engine can be started again.
  for (int i = 0; i < 100; ++i) {
    engine.Start();
    engine.Release();
    ASSERT_FALSE(engine.HasWorkers()) << i;
  }
}
