// The tick replay engine on day files written here, with recording steps in
// place of the trading core, K-line store, imports and strategies, and a
// recording wait in place of the sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "marketdata/instrumentconfig.h"
#include "testing/suite_test.h"
#include "tickreel/handletick.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"

namespace fs = std::filesystem;

namespace {

constexpr double kNine = 1740963600;  // 2025-03-03 09:00:00 in Beijing

TickValue Tick(const char* code, double time, double price) {
  TickValue t;
  std::strncpy(t.instrumentCode, code, sizeof t.instrumentCode - 1);
  t.tradeTime = time;
  t.open = t.high = t.low = t.close = price;
  t.buyPrice = price - 1;
  t.sellPrice = price + 1;
  t.volume = 1;
  return t;
}

void WriteFile(const std::string& path, const std::vector<TickValue>& ticks, const std::string& tail = "") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ticks.data()), static_cast<std::streamsize>(ticks.size() * sizeof(TickValue)));
  out << tail;
}

// One event of the recording steps.
struct Event {
  std::string step;  // quote, kline, call, imports, strategies, wait, mute, fetch, end
  std::string code;
  double time = 0;
  double price = 0;
  int value = 0;          // wait: ms; mute: 1/0; strategies: owner; fetch: day index
  bool lastIsThis = false;   // the engine's last tick of the code is this tick
  bool clockIsThis = false;  // the replay clock is this tick's time
};

class TickReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    TickReplaySteps s;
    s.listFiles = [this](const std::string& code, const std::string&, const std::string&,
                         std::vector<std::string>& files) {
      std::lock_guard guard(lock);
      const auto it = lists.find(code);
      if (it != lists.end()) files = it->second;
    };
    s.fetchFile = [this](const std::string& path) {
      Record({"fetch", CHandleTickClass::DayOfFile(path)});
      std::lock_guard guard(lock);
      const auto it = arriving.find(path);
      if (it != arriving.end()) WriteFile(path, it->second);
    };
    s.pushQuote = [this](const TickValue& t) { RecordTick("quote", t); };
    s.addKline = [this](const TickValue& t) { RecordTick("kline", t); };
    s.recalcImports = [this](const TickValue& t) { RecordTick("imports", t); };
    s.runStrategies = [this](ReplayOwnerKey owner, const TickValue& t) {
      Event e = TickEvent("strategies", t);
      e.value = static_cast<int>(owner);
      Record(e);
    };
    s.setSoundMute = [this](bool mute) { Record({"mute", "", 0, 0, mute ? 1 : 0}); };
    s.setRunState = [this](int state) { Record({"runstate", "", 0, 0, state}); };
    s.wait = [this](int ms) {
      Record({"wait", "", 0, 0, ms});
      std::function<void()> hook;
      {
        std::lock_guard guard(lock);
        hook = onWait;
      }
      if (hook) hook();
    };
    engine.SetSteps(s);
  }
  void TearDown() override { engine.Stop(); }

  Event TickEvent(const char* step, const TickValue& t) {
    Event e{step, t.instrumentCode, t.tradeTime, t.close};
    TickValue last;
    e.lastIsThis = engine.GetCodeLastTick(t.instrumentCode, last) && std::memcmp(&last, &t, sizeof t) == 0;
    e.clockIsThis = engine.CurTickTime() == t.tradeTime;
    return e;
  }
  void RecordTick(const char* step, const TickValue& t) { Record(TickEvent(step, t)); }
  void Record(const Event& e) {
    std::lock_guard guard(lock);
    events.push_back(e);
  }

  PlaybackStartParam Start(std::vector<std::string> codes, int speed) {
    PlaybackStartParam p;
    p.codes = std::move(codes);
    p.startDay = "20250303";
    p.endDay = "20250307";
    p.speed = speed;
    p.owner = 77;
    p.tickFun = [this](int kind, const TickValue* t, ReplayOwnerKey owner) {
      if (kind == kReplayTick) {
        Event e = TickEvent("call", *t);
        e.value = static_cast<int>(owner);
        Record(e);
        return;
      }
      TickValue zero;
      EXPECT_EQ(std::memcmp(t, &zero, sizeof zero), 0);
      Record({"end", "", 0, 0, static_cast<int>(owner)});
      std::lock_guard guard(lock);
      ended = true;
      endedCv.notify_all();
    };
    return p;
  }
  // Runs a replay to its end notice.
  void RunToEnd(std::vector<std::string> codes, int speed = 100) {
    engine.StartPlayBack(Start(std::move(codes), speed));
    std::unique_lock guard(lock);
    ASSERT_TRUE(endedCv.wait_for(guard, std::chrono::seconds(60), [&] { return ended; })) << "no end notice";
  }
  std::string Day(const std::string& code, const std::string& date) const {
    return dir.path() + "/hisdata/t/" + code + "-t-" + date + ".dat";
  }
  std::vector<Event> Steps(const std::string& step) {
    std::lock_guard guard(lock);
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.step == step) out.push_back(e);
    return out;
  }

  suitetest::TempDir dir;
  CHandleTickClass engine;
  std::mutex lock;
  std::condition_variable endedCv;
  bool ended = false;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, std::vector<TickValue>> arriving;  // written by the fetch step
  std::vector<Event> events;
  std::function<void()> onWait;
};

TEST(TickReplayDelay, SpeedTable) {
  const struct {
    int speed, delay;
  } rows[] = {{100, 0}, {99, 1}, {95, 5}, {91, 9}, {90, 10}, {50, 50}, {1, 99}, {0, 500}, {-3, 500}, {101, 500}};
  for (const auto& r : rows) EXPECT_EQ(CHandleTickClass::DelayForSpeed(r.speed), r.delay) << r.speed;
}

// One tick's steps in their order, the clock and last tick set between the
// trading core and the K-line store, the owner key, the wait; sounds muted
// once, and switched only when the speed crosses the 10 ms line.
TEST_F(TickReplay, StepsOfOneTickInOrderAndMuteOnlyOnChange) {
  WriteFile(Day("rb2505", "20250303"),
            {Tick("x", kNine, 3500), Tick("x", kNine + 1, 3501), Tick("x", kNine + 2, 3502), Tick("x", kNine + 3, 3503)});
  lists["rb2505"] = {Day("rb2505", "20250303")};
  int waits = 0;
  onWait = [&] {
    if (++waits == 2) engine.SetSpeed(90);
  };
  RunToEnd({"rb2505"}, 95);

  std::vector<std::string> order;
  for (const Event& e : events)
    if (e.step != "fetch" && e.step != "runstate") order.push_back(e.step);
  const std::vector<std::string> expected = {
      "quote", "kline", "call", "imports", "strategies", "mute", "wait",  // speed 95: muted
      "quote", "kline", "call", "imports", "strategies", "wait",          // no second mute call
      "quote", "kline", "call", "imports", "strategies", "mute", "wait",  // speed 90: sound on
      "quote", "kline", "call", "imports", "strategies", "wait", "end"};
  EXPECT_EQ(order, expected);
  for (const Event& e : events) {
    if (e.step == "quote") {
      EXPECT_FALSE(e.lastIsThis || e.clockIsThis) << e.time;
    }
    if (e.step == "kline" || e.step == "call" || e.step == "strategies") {
      EXPECT_TRUE(e.lastIsThis && e.clockIsThis) << e.step << " " << e.time;
      EXPECT_EQ(e.code, "rb2505");
    }
    if (e.step == "strategies" || e.step == "call" || e.step == "end") {
      EXPECT_EQ(e.value, 77) << e.step;
    }
  }
  const auto mutes = Steps("mute");
  ASSERT_EQ(mutes.size(), 2u);
  EXPECT_EQ(mutes[0].value, 1);
  EXPECT_EQ(mutes[1].value, 0);
  std::vector<int> delays;
  for (const Event& e : Steps("wait")) delays.push_back(e.value);
  EXPECT_EQ(delays, (std::vector<int>{5, 5, 10, 10}));
  ASSERT_EQ(Steps("runstate").size(), 1u);
  EXPECT_EQ(Steps("runstate")[0].value, 2);

  // After the end notice the replay still counts as running, all days sent.
  EXPECT_TRUE(engine.IsRunning());
  int count = 0, sent = 0;
  engine.GetProgress(count, sent);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sent, 1);
  engine.Stop();
  EXPECT_FALSE(engine.IsRunning());
  engine.Stop();  // a second stop returns at once
}

// A code given twice is replayed once; equal times (within 1e-8 s) keep
// contract order (codes ascending), then file order; the record's code is
// the replay's, the bytes behind its NUL are the file's; speed 100 waits not.
TEST_F(TickReplay, MergeIsStableByContractThenFileOrder) {
  TickValue a1 = Tick("ag2506", 1000.0, 1), a2 = Tick("ag2506", 1000.0, 2), a3 = Tick("ag2506", 1002.0, 3);
  TickValue r1 = Tick("rb2505", 1000.0 - 1e-9, 10), r2 = Tick("rb2505", 1000.0 - 1e-6, 11),
            r3 = Tick("rb2505", 1001.0, 12);
  std::strcpy(r3.instrumentCode, "OLDCODE-LONGER");
  WriteFile(Day("ag2506", "20250303"), {a1, a2, a3});
  WriteFile(Day("rb2505", "20250303"), {r1, r2, r3});
  lists["ag2506"] = {Day("ag2506", "20250303")};
  lists["rb2505"] = {Day("rb2505", "20250303")};
  RunToEnd({"rb2505", "ag2506", "rb2505"});

  std::vector<double> prices;
  for (const Event& e : Steps("quote")) prices.push_back(e.price);
  // r2 is a micro-second earlier; r1, 1e-9 s earlier, counts as equal and
  // follows ag2506's ticks of that second.
  EXPECT_EQ(prices, (std::vector<double>{11, 1, 2, 10, 12, 3}));
  TickValue last;
  ASSERT_TRUE(engine.GetCodeLastTick("rb2505", last));
  EXPECT_STREQ(last.instrumentCode, "rb2505");
  EXPECT_STREQ(last.instrumentCode + 7, "-LONGER");  // "OLDCODE-LONGER" behind "rb2505"
  EXPECT_EQ(last.close, 12);
  EXPECT_TRUE(Steps("wait").empty());
}

// Many equal times (more than a sort's small runs of 16): every one keeps
// contract order, then file order, a later tick between them in its place.
TEST_F(TickReplay, ManyEqualTimesKeepContractThenFileOrder) {
  std::vector<TickValue> ag, rb;
  std::vector<double> expected;
  for (int i = 0; i < 20; ++i) ag.push_back(Tick("ag2506", 1000.0, 100 + i));
  for (int i = 0; i < 20; ++i) rb.push_back(Tick("rb2505", 1000.0, 200 + i));
  ag.push_back(Tick("ag2506", 999.0, 1));  // earlier: first
  rb.push_back(Tick("rb2505", 1001.0, 2));  // later: last
  expected.push_back(1);
  for (int i = 0; i < 20; ++i) expected.push_back(100 + i);
  for (int i = 0; i < 20; ++i) expected.push_back(200 + i);
  expected.push_back(2);
  WriteFile(Day("ag2506", "20250303"), ag);
  WriteFile(Day("rb2505", "20250303"), rb);
  lists["ag2506"] = {Day("ag2506", "20250303")};
  lists["rb2505"] = {Day("rb2505", "20250303")};
  RunToEnd({"rb2505", "ag2506"});
  std::vector<double> prices;
  for (const Event& e : Steps("quote")) prices.push_back(e.price);
  EXPECT_EQ(prices, expected);
}

// The replay clock against the contract's trading-time segments: none
// before the first tick; inside after a tick in a session, outside after one
// in the break (2025-03-04, exchange time).
TEST_F(TickReplay, TradeTimeFollowsTheReplayClock) {
  suitetest::TempInstallDir install;
  install.write("config/codeTime.txt", "rb,090000-101500,103000-113000\r\n");
  g_pInstrumentClass->ReadCodeTime();
  EXPECT_FALSE(engine.IsTradeTime("rb2505")) << "no tick yet";
  const double inSession = static_cast<double>(Time_MakeLocal(2025, 3, 4, 9, 30, 0));
  const double inBreak = static_cast<double>(Time_MakeLocal(2025, 3, 4, 10, 20, 0));
  WriteFile(Day("rb2505", "20250304"), {Tick("rb2505", inSession, 1)});
  lists["rb2505"] = {Day("rb2505", "20250304")};
  RunToEnd({"rb2505"});
  EXPECT_TRUE(engine.IsTradeTime("rb2505"));
  EXPECT_FALSE(engine.IsTradeTime("ag2506")) << "a product without segments";
  engine.Stop();
  {
    std::lock_guard guard(lock);
    ended = false;
  }
  WriteFile(Day("rb2505", "20250304"), {Tick("rb2505", inBreak, 2)});
  RunToEnd({"rb2505"});
  EXPECT_FALSE(engine.IsTradeTime("rb2505"));
  g_pInstrumentClass->Clear();
}

// Days pair files by their date: a contract listed inside the range joins on
// its own dates and the clock never runs backwards; the fetcher stays at most
// one day ahead of the sender and fetches a missing file before it is read.
TEST_F(TickReplay, DaysPairByDateAndFetcherStaysOneDayAhead) {
  const char* dates[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};
  for (int d = 0; d < 5; ++d) {
    const double t = kNine + d * 86400.0;
    WriteFile(Day("rb2505", dates[d]), {Tick("rb2505", t, 100 + d), Tick("rb2505", t + 2, 100 + d)});
    lists["rb2505"].push_back(Day("rb2505", dates[d]));
  }
  // ag2508 trades from the 4th day on; its first file arrives only when fetched.
  for (int d = 3; d < 5; ++d) {
    const double t = kNine + d * 86400.0 + 1;
    lists["ag2508"].push_back(Day("ag2508", dates[d]));
    if (d == 3)
      arriving[Day("ag2508", dates[d])] = {Tick("ag2508", t, 200 + d)};
    else
      WriteFile(Day("ag2508", dates[d]), {Tick("ag2508", t, 200 + d)});
  }
  std::reverse(lists["rb2505"].begin(), lists["rb2505"].end());  // the list's order is not given
  RunToEnd({"rb2505", "ag2508"});

  int count = 0, sent = 0;
  engine.GetProgress(count, sent);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(sent, 5);
  std::vector<double> times, prices;
  for (const Event& e : Steps("quote")) {
    times.push_back(e.time);
    prices.push_back(e.price);
  }
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(prices, (std::vector<double>{100, 100, 101, 101, 102, 102, 103, 203, 103, 104, 204, 104}));
  // Each day's files are fetched before its first tick, never two days ahead.
  std::string latestFetched;
  for (const Event& e : events) {
    if (e.step == "fetch" && e.code > latestFetched) latestFetched = e.code;
    if (e.step != "quote") continue;
    const int day = static_cast<int>((e.time - kNine) / 86400);
    EXPECT_GE(latestFetched, dates[day]);
    if (day + 2 < 5) {
      EXPECT_LT(latestFetched, dates[day + 2]) << e.time;
    }
  }
}

// The five-and-three-files case: five days, the last two of one contract only.
TEST_F(TickReplay, FiveAndThreeFilesGiveFiveDays) {
  const char* dates[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};
  for (int d = 0; d < 5; ++d) {
    WriteFile(Day("A1", dates[d]), {Tick("A1", kNine + d * 86400.0, d)});
    lists["A1"].push_back(Day("A1", dates[d]));
    if (d < 3) {
      WriteFile(Day("B1", dates[d]), {Tick("B1", kNine + d * 86400.0 + 1, 10 + d)});
      lists["B1"].push_back(Day("B1", dates[d]));
    }
  }
  RunToEnd({"B1", "A1"});
  std::vector<std::string> codes;
  for (const Event& e : Steps("quote")) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"A1", "B1", "A1", "B1", "A1", "B1", "A1", "A1"}));
}

// Files the listing names outside the range (the trading day after a Friday
// end, a day before the start) are neither fetched nor played; the first and
// the last day of the range are.
TEST_F(TickReplay, OnlyTheRangesDaysAreFetchedAndPlayed) {
  const struct {
    const char* date;
    double price;
    bool onDisk;
  } files[] = {{"20250228", 1, false}, {"20250303", 2, true}, {"20250307", 3, false}, {"20250310", 4, false}};
  for (const auto& f : files) {
    const std::vector<TickValue> ticks = {Tick("rb2505", kNine + f.price * 3600, f.price)};
    if (f.onDisk)
      WriteFile(Day("rb2505", f.date), ticks);
    else
      arriving[Day("rb2505", f.date)] = ticks;
    lists["rb2505"].push_back(Day("rb2505", f.date));
  }
  RunToEnd({"rb2505"});
  EXPECT_EQ(engine.GetDayDates(), (std::vector<std::string>{"20250303", "20250307"}));
  std::vector<std::string> fetched;
  for (const Event& e : Steps("fetch")) fetched.push_back(e.code);
  EXPECT_EQ(fetched, (std::vector<std::string>{"20250303", "20250307"}));
  std::vector<double> prices;
  for (const Event& e : Steps("quote")) prices.push_back(e.price);
  EXPECT_EQ(prices, (std::vector<double>{2, 3}));
}

// No file for any contract: the end notice comes at once, nothing else.
TEST_F(TickReplay, NoFilesEndsAtOnce) {
  RunToEnd({"rb2505", "zz9999"});
  int count = -1, sent = -1;
  engine.GetProgress(count, sent);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(Steps("quote").empty());
  EXPECT_EQ(Steps("end").size(), 1u);
  TickValue out;
  EXPECT_FALSE(engine.GetCodeLastTick("zz9999", out));
}

// A pause taken during a tick holds the next one; two toggles resume; a
// stop during a pause ends the replay without a resume and without an end notice.
TEST_F(TickReplay, PauseHoldsAndStopEndsAPausedReplay) {
  WriteFile(Day("rb2505", "20250303"), {Tick("x", kNine, 1), Tick("x", kNine + 1, 2), Tick("x", kNine + 2, 3)});
  lists["rb2505"] = {Day("rb2505", "20250303")};
  int waits = 0;
  std::atomic<bool> paused{false};
  onWait = [&] {
    ++waits;
    if (waits == 1) {
      engine.TogglePause();
      engine.TogglePause();
    }
    if (waits == 2) {
      engine.TogglePause();
      paused = true;
    }
  };
  engine.StartPlayBack(Start({"rb2505"}, 50));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return paused.load(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(engine.IsPause());
  EXPECT_EQ(Steps("quote").size(), 2u);
  engine.Stop();
  EXPECT_FALSE(engine.IsPause());
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(Steps("quote").size(), 2u);
  EXPECT_TRUE(Steps("end").empty());
}

// Last ticks and the clock stay after a replay ends (closing what it left
// open takes them) and a new replay starts without them; unknown contracts
// have none, and the trading core's history-playback price source returns an
// all-zero record for them.
TEST_F(TickReplay, LastTicksAndTheTradingCoresPriceSource) {
  CHandleTickClass& shared = CHandleTickClass::Instance();
  WriteFile(Day("rb2505", "20250303"), {Tick("x", kNine, 3500), Tick("x", kNine + 5, 3507)});
  auto lister = [this](const std::string& code, const std::string&, const std::string&, std::vector<std::string>& f) {
    if (code == "rb2505") f = {Day("rb2505", "20250303")};
  };
  TickReplaySteps s;
  s.listFiles = lister;
  s.pushQuote = s.addKline = s.recalcImports = [](const TickValue&) {};
  s.runStrategies = [](ReplayOwnerKey, const TickValue&) {};
  s.setSoundMute = [](bool) {};
  s.setRunState = [](int) {};
  shared.SetSteps(s);
  std::mutex m;
  std::condition_variable cv;
  int ends = 0;
  PlaybackStartParam p;
  p.codes = {"rb2505"};
  p.tickFun = [&](int kind, const TickValue*, ReplayOwnerKey) {
    if (kind != kReplayEnd) return;
    std::lock_guard g(m);
    ++ends;
    cv.notify_all();
  };
  shared.StartPlayBack(p);
  {
    std::unique_lock g(m);
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(60), [&] { return ends == 1; }));
  }
  shared.Stop();

  TickValue out;
  ASSERT_TRUE(shared.GetCodeLastTick("rb2505", out));
  EXPECT_EQ(out.close, 3507);
  EXPECT_EQ(shared.CurTickTime(), kNine + 5);

  shared.SetLastTickFun();
  const int env = tradeEnv;
  tradeEnv = ENV_HIS_SIM;
  TradeVar tv;
  tv.strCode = "rb2505";
  EXPECT_EQ(Trade_GetLastQuote(tv).close, 3507);
  const double quoteClose = Trade_GetLastTick(tv).close;  // a packed record: no reference to its field
  EXPECT_EQ(quoteClose, 3507);
  const TickValue zero;
  tv.strCode = "cu2505";
  const TickValue none = Trade_GetLastQuote(tv);
  EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);

  // The next replay (other dates, rb2505 not in it) starts without the
  // first one's prices and clock.
  p.codes = {"ag2506"};
  shared.StartPlayBack(p);
  {
    std::unique_lock g(m);
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(60), [&] { return ends == 2; }));
  }
  shared.Stop();
  EXPECT_FALSE(shared.GetCodeLastTick("ag2506", out));
  EXPECT_FALSE(shared.GetCodeLastTick("rb2505", out));
  EXPECT_EQ(shared.CurTickTime(), 0);
  tv.strCode = "rb2505";
  const TickValue old = Trade_GetLastQuote(tv);
  EXPECT_EQ(std::memcmp(&old, &zero, sizeof zero), 0);
  tradeEnv = env;
  Trade_SetLastTickFun(nullptr);
  shared.SetSteps(TickReplaySteps::Framework());
}

// Reading one day file: server pages, short and partial files.
TEST_F(TickReplay, ReadTickFileCases) {
  const std::vector<TickValue> ten(10, Tick("x", kNine, 1));
  TickValue nan = Tick("x", kNine, 1);
  nan.close = std::numeric_limits<double>::quiet_NaN();
  const std::string page404 = "<html><head><title>404 Not Found</title></head></html>";
  const std::string page503 = "<html><head><title>503 Service Unavailable</title></head></html>";
  const struct {
    const char* name;
    std::vector<TickValue> ticks;
    std::string tail;
    int expected;
    bool kept;
  } rows[] = {
      {"page404", {}, page404, 0, false},
      {"page503", {}, page503, 0, true},
      {"nan", {ten[0], nan}, "", 0, true},
      {"partial-short", {ten[0], ten[1]}, std::string(50, 'z'), 0, true},
      {"whole-short", {ten[0], ten[1]}, "", 2, true},
      // 1024 bytes: data, the 404 test is not made; the partial record is dropped.
      {"exactly1024", std::vector<TickValue>(8, ten[0]), std::string(1024 - 960 - 7, ' ') + "404 Not", 8, true},
      {"partial-long", ten, std::string(7, 'z'), 10, true},
  };
  for (const auto& r : rows) {
    const std::string path = dir.path() + "/" + r.name + "-t-20250303.dat";
    WriteFile(path, r.ticks, r.tail);
    std::vector<TickValue> day(1, Tick("keep", 1, 1));
    EXPECT_EQ(CHandleTickClass::ReadTickFile("rb2505", path, day), r.expected) << r.name;
    ASSERT_EQ(day.size(), 1u + static_cast<size_t>(r.expected)) << r.name;
    EXPECT_STREQ(day[0].instrumentCode, "keep");
    if (r.expected > 0) {
      EXPECT_STREQ(day.back().instrumentCode, "rb2505") << r.name;
    }
    EXPECT_EQ(fs::exists(path), r.kept) << r.name;
  }
  std::vector<TickValue> day;
  EXPECT_EQ(CHandleTickClass::ReadTickFile("rb2505", dir.path() + "/missing-t-20250303.dat", day), 0);
  EXPECT_TRUE(day.empty());
}

}  // namespace
