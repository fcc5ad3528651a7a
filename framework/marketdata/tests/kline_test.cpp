#include "marketdata/kline.h"
#include "platform/memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <cstring>

#include "formula/formula.h"
#include "foundation/loopthread.h"
#include "marketdata/tickstore.h"
#include <cmath>
#include <limits>

#include "md_fixture.h"
#include "marketdata/quote_record.h"
#include "marketdata/tickregistry.h"

namespace {

std::int64_t T(int y, int m, int d, int hh, int mm, int ss = 0) { return Time_MakeLocal(y, m, d, hh, mm, ss); }

// rb: night 21:00-23:00 (Monday's on Friday evening), day 09:00-10:15,
// 10:30-11:30, 13:30-15:00.
const char* kRules = R"json({"domestic": {"SHFE": {
    "rb_20120101_20300101": {"rule": [2,
        0, 0, 4, -3, 2100, -3, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500,
        1, 4, 4, -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})json";

TickValue Tick(const char* code, std::int64_t t, double price, double volume, double interest = 1000) {
  TickValue v;
  std::strncpy(v.instrumentCode, code, sizeof(v.instrumentCode) - 1);
  v.tradeTime = static_cast<double>(t);
  v.close = price;
  v.volume = volume;
  v.interest = interest;
  v.buyPrice = price - 1;
  v.sellPrice = price + 1;
  v.buyVolume = 3;
  v.sellVolume = 4;
  return v;
}

QuoteRecord Quote(const char* code, std::int64_t t, double price, double volume) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code, sizeof(q.instrumentCode) - 1);
  q.tradeTime = static_cast<double>(t);
  q.close = price;
  q.volume = volume;
  q.interest = 1000;
  q.bidPrice[0] = price - 1;
  q.askPrice[0] = price + 1;
  return q;
}

int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

class KLineTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    auto rules = TradingTimeRule_Parse(kRules);
    ASSERT_TRUE(rules);
    TradingTimeRule_SetRules(*rules);
    Md_SetClock([this] { return static_cast<std::time_t>(m_now); });
    // The holiday table lists the week-ends, as the contract service's does.
    std::string holidays = R"({"data":[{"wday":"","utime":0})";
    for (std::int64_t t = T(2025, 2, 1, 0, 0); t < T(2025, 4, 1, 0, 0); t += 86400) {
      const std::time_t tt = static_cast<std::time_t>(t);
      std::tm tm{};
      localtime_r(&tt, &tm);
      if (tm.tm_wday == 0 || tm.tm_wday == 6) holidays += R"(,{"wday":"","utime":)" + std::to_string(t) + "}";
    }
    install.write("update/holiday.json", holidays + "]}");
    CFuturesInstrumentInfo::HolidayInit("x");
    // rb2505's trading period, so that past days are trading days too.
    install.write("update/code/rb2505.json",
                  R"({"alldata":[{"prefix":"rb2505","data":[{"hy":"rb2505","starttime":)" +
                      std::to_string(T(2024, 5, 16, 0, 0)) + R"(,"endtime":)" + std::to_string(T(2025, 5, 15, 0, 0)) +
                      "}]}]}");
  }
  void TearDown() override {
    Kline_Release();
    Kline_ReleasePlaybackStores();
    MdTest::TearDown();
  }
  // Feeds a tick with the clock at its time (later days stay ahead of the
  // clock, so they count as trading days without a period file).
  void Feed(KLine& k, std::int64_t t, double price, double volume) {
    m_now = t;
    TickValue v = Tick("rb2505", t, price, volume);
    k.add_tick(v);
  }
  void FeedAll(const QuoteRecord& q) {
    m_now = static_cast<std::int64_t>(q.tradeTime);
    Kline_AddData(q);
  }
  // A stream across a night session, a break and a session end, fed the same to all.
  std::vector<QuoteRecord> Stream() {
    std::vector<QuoteRecord> out;
    double volume = 10;
    int i = 0;
    for (std::int64_t t : {T(2025, 3, 10, 20, 57), T(2025, 3, 10, 21, 0, 2), T(2025, 3, 10, 21, 0, 35),
                           T(2025, 3, 10, 21, 4, 59), T(2025, 3, 10, 22, 59, 59), T(2025, 3, 10, 23, 0, 0),
                           T(2025, 3, 11, 8, 58), T(2025, 3, 11, 9, 0, 1), T(2025, 3, 11, 10, 14, 30),
                           T(2025, 3, 11, 10, 31), T(2025, 3, 11, 15, 0, 0)})
      out.push_back(Quote("rb2505", t, 3500 + (i++ % 5), volume += 7));
    return out;
  }
  std::int64_t m_now = T(2025, 3, 10, 8, 0);
};

TEST_F(KLineTest, TicksAtTheEdgesOfSessionsAndBars) {
  KLine k("rb2505", 60, NOW_PRICE, 0);
  Feed(k, T(2025, 3, 11, 8, 56), 3500, 100);  // 4 minutes before the open: the first bar, volume 0
  ASSERT_EQ(k.m_vecKBar.size(), 1u);
  EXPECT_EQ(k.m_vecKBar[0].tradeTime, T(2025, 3, 11, 9, 0)) << "keyed at the session start";
  EXPECT_EQ(k.m_vecKBar[0].volume, 0);
  Feed(k, T(2025, 3, 11, 9, 0, 30), 3510, 130);
  EXPECT_EQ(k.m_vecKBar[0].volume, 30);
  EXPECT_EQ(k.m_vecKBar[0].high, 3510);
  Feed(k, T(2025, 3, 11, 9, 0, 40), 3511, 130);  // volume unchanged: no update at all
  EXPECT_EQ(k.m_vecKBar[0].close, 3510);
  Feed(k, T(2025, 3, 11, 9, 1, 0), 3490, 120);  // the counter fell: volume 0, a new bar
  ASSERT_EQ(k.m_vecKBar.size(), 2u);
  EXPECT_EQ(k.m_vecKBar[1].volume, 0);
  Feed(k, T(2025, 3, 11, 15, 0, 0), 3495, 150);  // the closing second: the session's last bar
  EXPECT_EQ(k.m_vecKBar.back().tradeTime, T(2025, 3, 11, 14, 59));
  Feed(k, T(2025, 3, 11, 12, 0, 0), 3495, 160);  // in the noon break: no bar
  EXPECT_EQ(k.m_vecKBar.size(), 3u);

  // A tick more than an hour ahead of the clock is dropped; less than an hour is accepted.
  KLine f("rb2505", 60, NOW_PRICE, 0);
  m_now = T(2025, 3, 11, 9, 0);
  TickValue far = Tick("rb2505", T(2025, 3, 11, 10, 0, 1), 3500, 10);
  f.add_tick(far);
  EXPECT_TRUE(f.m_vecKBar.empty());
  TickValue near = Tick("rb2505", T(2025, 3, 11, 9, 59, 59), 3500, 11);
  f.add_tick(near);
  EXPECT_EQ(f.m_vecKBar.size(), 1u);
  // Other codes and time 0 are ignored.
  TickValue other = Tick("rb2510", T(2025, 3, 11, 9, 59, 59), 1, 99), zero = Tick("rb2505", 0, 1, 99);
  f.add_tick(other);
  f.add_tick(zero);
  EXPECT_EQ(f.m_nLastVolume, 11);

  // Numbers no bar can hold (undefined to convert) drop the tick whole.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double time, volume, interest;
  } hostile[] = {{1e308, 12, 1}, {-5, 12, 1}, {std::nan(""), 12, 1}, {static_cast<double>(T(2025, 3, 11, 9, 0, 5)), 1e300, 1},
                 {static_cast<double>(T(2025, 3, 11, 9, 0, 5)), 2147483648.0, 1},
                 {static_cast<double>(T(2025, 3, 11, 9, 0, 5)), 12, inf}};
  for (const auto& h : hostile) {
    TickValue v = Tick("rb2505", 0, 9999, h.volume, h.interest);
    v.tradeTime = h.time;
    f.add_tick(v);
    EXPECT_EQ(f.m_vecKBar.size(), 1u);
    EXPECT_EQ(f.m_vecKBar[0].close, 3500);
    EXPECT_EQ(f.m_nLastVolume, 11) << h.time << " " << h.volume;
  }
  TickValue bar = Tick("rb2505", 0, 1, 1e300);
  bar.tradeTime = 1e308;
  f.add_his_bar(bar);
  EXPECT_EQ(f.m_vecKBar.size(), 1u);
}

TEST_F(KLineTest, NightTickAfterTheWeekEndAndVolumeSeries) {
  KLine k("rb2505", 300, NOW_PRICE, 0);
  Feed(k, T(2025, 3, 7, 14, 59, 0), 3500, 10);   // Friday's day session
  Feed(k, T(2025, 3, 7, 21, 0, 10), 3501, 20);   // Friday night: Monday's trading day
  ASSERT_EQ(k.m_vecKBar.size(), 2u);
  EXPECT_EQ(k.m_vecKBar[0].tradeTime, T(2025, 3, 7, 14, 55));
  EXPECT_EQ(k.m_vecKBar[1].tradeTime, T(2025, 3, 7, 21, 0));
  EXPECT_EQ(k.m_tBuiltDay, T(2025, 3, 7, 0, 0));
  Feed(k, T(2025, 3, 10, 9, 0, 5), 3502, 30);    // Monday morning: the same table
  EXPECT_EQ(k.m_vecKBar.back().tradeTime, T(2025, 3, 10, 9, 0));

  KLine v("rb2505", 60, NOW_VOL, 0);
  for (auto [s, vol] : {std::pair{1, 100}, {2, 104}, {3, 110}, {65, 111}}) Feed(v, T(2025, 3, 11, 9, 0, s), 0, vol);
  ASSERT_EQ(v.m_vecKBar.size(), 2u);
  EXPECT_EQ(v.m_vecKBar[0].open, 0);
  EXPECT_EQ(v.m_vecKBar[0].high, 6);
  EXPECT_EQ(v.m_vecKBar[0].close, 6);
  EXPECT_EQ(v.m_vecKBar[1].close, 1);

  // A period of a day or more that is none of the five never opens a bar.
  KLine odd("rb2505", 172800, NOW_PRICE, 0);
  Feed(odd, T(2025, 3, 11, 9, 0, 5), 3500, 1);
  Feed(odd, T(2025, 3, 11, 9, 0, 6), 3500, 2);
  EXPECT_TRUE(odd.m_vecKBar.empty());
}

TEST_F(KLineTest, OneTickStreamGivesConsistentBarsForEveryPeriod) {
  // Three trading days (Friday night to Tuesday), a tick every 7 seconds.
  std::vector<TickValue> ticks;
  double volume = 0;
  const std::pair<std::int64_t, std::int64_t> sessions[] = {
      {T(2025, 3, 7, 21, 0), T(2025, 3, 7, 23, 0)},   {T(2025, 3, 10, 9, 0), T(2025, 3, 10, 10, 15)},
      {T(2025, 3, 10, 10, 30), T(2025, 3, 10, 11, 30)}, {T(2025, 3, 10, 13, 30), T(2025, 3, 10, 15, 0)},
      {T(2025, 3, 10, 21, 0), T(2025, 3, 10, 23, 0)},  {T(2025, 3, 11, 9, 0), T(2025, 3, 11, 15, 0)}};
  for (auto [from, to] : sessions)
    for (std::int64_t t = from; t <= to; t += 7) {
      if (t > T(2025, 3, 11, 10, 15) && t < T(2025, 3, 11, 10, 30)) continue;
      if (t > T(2025, 3, 11, 11, 30) && t < T(2025, 3, 11, 13, 30)) continue;
      ticks.push_back(Tick("rb2505", t, 3000 + (t * 13 % 97), volume += 1 + t % 4));
    }
  struct Summary {
    double volume = 0, high = 0, low = 1e9, open = 0, close = 0;
    size_t bars = 0;
  };
  auto summarise = [&](int period) {
    KLine k("rb2505", period, NOW_PRICE, 0);
    for (const TickValue& t : ticks) Feed(k, static_cast<std::int64_t>(t.tradeTime), t.close, t.volume);
    Summary s;
    for (const TickValue& b : k.m_vecKBar) {
      s.volume += b.volume;
      s.high = std::max(s.high, b.high);
      s.low = std::min(s.low, b.low);
      EXPECT_LE(b.low, std::min(b.open, b.close)) << period;
      EXPECT_GE(b.high, std::max(b.open, b.close)) << period;
    }
    for (size_t i = 1; i < k.m_vecKBar.size(); ++i)
      EXPECT_LT(k.m_vecKBar[i - 1].tradeTime, k.m_vecKBar[i].tradeTime) << period;
    s.bars = k.m_vecKBar.size();
    if (s.bars) s.open = k.m_vecKBar.front().open, s.close = k.m_vecKBar.back().close;
    return s;
  };
  const Summary base = summarise(1);
  EXPECT_EQ(base.bars, ticks.size());
  size_t previous = base.bars;
  for (int period : {5, 10, 60, 300, 900, 1800, 3600, 86400, 432000, 2592000, 7776000, 25920000}) {
    const Summary s = summarise(period);
    EXPECT_EQ(s.volume, base.volume) << period;
    EXPECT_EQ(s.high, base.high) << period;
    EXPECT_EQ(s.low, base.low) << period;
    EXPECT_EQ(s.open, base.open) << period;
    EXPECT_EQ(s.close, base.close) << period;
    EXPECT_LE(s.bars, previous) << period;
    previous = s.bars;
  }
  EXPECT_EQ(summarise(86400).bars, 2u) << "Friday night belongs to Monday";
  EXPECT_EQ(summarise(432000).bars, 1u) << "Friday night opens Monday's week";
}

TEST_F(KLineTest, TickWhoseKeyCollidesWithTheLastBarIsMergedNotDropped) {
  KLine k("rb2505", 60, NOW_PRICE, 0);
  Feed(k, T(2025, 3, 11, 9, 0, 1), 3500, 10);
  Feed(k, T(2025, 3, 11, 9, 0, 20), 3505, 15);
  k.reset_time();  // playback stepping back rebuilds the table inside the current bar
  Feed(k, T(2025, 3, 11, 9, 0, 40), 3490, 22);
  ASSERT_EQ(k.m_vecKBar.size(), 1u);
  EXPECT_EQ(k.m_vecKBar[0].close, 3490);
  EXPECT_EQ(k.m_vecKBar[0].low, 3490);
  EXPECT_EQ(k.m_vecKBar[0].volume, 12);
  EXPECT_EQ(Count(Log(), "插入K线时间重复了!!!"), 1);
}

// A feed that starts its ticks again from an earlier time (a replay's loop):
// those ticks go into no bar held, and the bars go on once the time passes
// the last bar again.
TEST_F(KLineTest, TickOlderThanTheLastBarsStartIsRefusedNotMerged) {
  KLine k("rb2505", 60, NOW_PRICE, 0);
  Feed(k, T(2025, 3, 11, 9, 5, 1), 3500, 100);
  Feed(k, T(2025, 3, 11, 9, 5, 30), 3505, 110);
  ASSERT_EQ(k.m_vecKBar.size(), 1u);
  m_now = T(2025, 3, 11, 9, 6);
  // The loop begins again a day and an hour back, and a second before the bar.
  for (std::int64_t back : {T(2025, 3, 10, 9, 1, 0), T(2025, 3, 10, 9, 2, 0), T(2025, 3, 11, 9, 4, 59)}) {
    TickValue v = Tick("rb2505", back, 3900, 5000);
    k.add_tick(v);
  }
  ASSERT_EQ(k.m_vecKBar.size(), 1u);
  EXPECT_EQ(k.m_vecKBar[0].volume, 10) << "no volume of an older tick in the bar";
  EXPECT_EQ(k.m_vecKBar[0].high, 3505);
  EXPECT_EQ(Count(Log(), "不并入"), 1) << "the refusal is logged once";
  // A tick at the bar's own start still belongs to it; the next minute opens a bar.
  Feed(k, T(2025, 3, 11, 9, 5, 0), 3501, 112);
  EXPECT_EQ(k.m_vecKBar.size(), 1u);
  EXPECT_EQ(k.m_vecKBar[0].close, 3501);
  Feed(k, T(2025, 3, 11, 9, 6, 2), 3502, 120);
  ASSERT_EQ(k.m_vecKBar.size(), 2u);
  EXPECT_EQ(k.m_vecKBar[1].tradeTime, T(2025, 3, 11, 9, 6));
  EXPECT_EQ(k.m_vecKBar[1].volume, 8);
}

TEST_F(KLineTest, StoresOfOneStreamAgreeWhateverTheirPeriodsAndOwners) {
  Kline_Init();
  const std::string a = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 1);
  const std::string b = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 2);
  const std::string fast = Kline_AddKLine("rb2505", 5, NOW_PRICE, REAL_DATA, 0, 1);
  const std::string slow = Kline_AddKLine("rb2505", 300, NOW_PRICE, REAL_DATA, 0, 1);  // fed first
  const std::string play = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 1);
  EXPECT_EQ(a, "rb2505_60_3_2_1");
  EXPECT_EQ(Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 1), a);
  EXPECT_EQ(Kline_StoreCount(), 5u);
  KLine alone5("rb2505", 5, NOW_PRICE, 0), alone60("rb2505", 60, NOW_PRICE, 0);
  for (const QuoteRecord& q : Stream()) {
    FeedAll(q);
    TickValue t1;
    Data_QuoteToTick(q, t1);
    TickValue t2 = t1;
    alone5.add_tick(t1);
    alone60.add_tick(t2);
  }
  const auto& barsA = *Kline_GetKLinePtr(a);
  const auto& barsB = *Kline_GetKLinePtr(b);
  ASSERT_EQ(barsA.size(), alone60.m_vecKBar.size());
  ASSERT_EQ(barsB.size(), barsA.size());
  EXPECT_EQ(std::memcmp(barsA.data(), barsB.data(), barsA.size() * sizeof(TickValue)), 0);
  EXPECT_EQ(std::memcmp(barsA.data(), alone60.m_vecKBar.data(), barsA.size() * sizeof(TickValue)), 0);
  const auto& bars5 = *Kline_GetKLinePtr(fast);
  ASSERT_EQ(bars5.size(), alone5.m_vecKBar.size());
  EXPECT_EQ(std::memcmp(bars5.data(), alone5.m_vecKBar.data(), bars5.size() * sizeof(TickValue)), 0);
  EXPECT_EQ(bars5[2].tradeTime, T(2025, 3, 10, 21, 4, 55)) << "each store keys its own copy of the tick";
  EXPECT_EQ(Kline_GetKLinePtr(slow)->front().tradeTime, T(2025, 3, 10, 21, 0));
  EXPECT_TRUE(Kline_GetKLinePtr(play)->empty()) << "playback stores take no live quotes";

  EXPECT_FALSE(Kline_DeleteKLine(a));
  EXPECT_TRUE(Kline_DeleteKLine(a));
  EXPECT_FALSE(Kline_DeleteKLine(a));
  EXPECT_FALSE(Kline_DeleteKLine(""));
  Kline_ClearData("");
  Kline_ClearData(b);
  EXPECT_TRUE(Kline_GetKLinePtr(b)->empty());
  EXPECT_EQ(Kline_GetKLinePtr("nope"), nullptr);
}

TEST_F(KLineTest, StoresComeAndGoWhileQuotesFlow) {
  Kline_Init();
  m_now = T(2025, 3, 11, 10, 30);
  const std::string kept = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 99);
  std::atomic<bool> stop{false};
  std::atomic<long> fed{0};
  std::thread feeder([&] {
    double volume = 0;
    for (std::int64_t t = T(2025, 3, 11, 9, 0); !stop; t = t >= T(2025, 3, 11, 10, 0) ? T(2025, 3, 11, 9, 0) : t + 1) {
      Kline_AddData(Quote("rb2505", t, 3500, volume += 1));
      ++fed;
    }
  });
  // Quotes flow before the stores start to come and go.
  while (fed == 0) std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) {
    const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, i % 7);
    if (i % 3 == 0) Kline_ClearData(key);
    Kline_DeleteKLine(key);
  }
  stop = true;
  feeder.join();
  EXPECT_EQ(Kline_StoreCount(), 1u);
  EXPECT_FALSE(Kline_GetKLinePtr(kept)->empty());
}

TEST_F(KLineTest, CopyJoinsHistoryAndLiveBarsAndUpdatesDeliverWhatIsMissing) {
  const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 7);
  // History: 08:58 (an older day's bar), 09:00 and 09:01, oldest first.
  std::vector<TickValue> his;
  for (auto [t, o, h, l, c] : {std::tuple{T(2025, 3, 10, 14, 59), 1.0, 2.0, 1.0, 2.0},
                               {T(2025, 3, 11, 9, 0), 3490.0, 3520.0, 3480.0, 3500.0},
                               {T(2025, 3, 11, 9, 1), 3500.0, 3530.0, 3495.0, 3510.0}}) {
    TickValue v = Tick("rb2505", t, c, 0);
    v.open = o, v.high = h, v.low = l;
    his.push_back(v);
  }
  ASSERT_TRUE(Kline_AddHisKbar(key, false, his.data(), 3));
  ASSERT_TRUE(Kline_AddHisKbar(key, false, his.data() + 2, 1)) << "a refused block still finds its store";
  std::int64_t day = 0;
  EXPECT_TRUE(Kline_HisDataCovers(key, T(2025, 3, 10, 9, 0), day));
  EXPECT_FALSE(Kline_HisDataCovers(key, T(2025, 3, 9, 9, 0), day));
  EXPECT_EQ(day, T(2025, 3, 10, 0, 0));
  // Live: the current bar 09:01 (started after the history's newest bar was written).
  m_now = T(2025, 3, 11, 9, 1, 10);
  TickValue a = Tick("rb2505", T(2025, 3, 11, 9, 1, 10), 3540, 50);
  Kline_AddTick(key, a);
  FormulaDataFunClass f;
  f.m_Exchange_Code = "rb2505";
  f.m_dlt = 60;
  f.m_kDataHandle = key;
  Kline_CopyKLine(f);
  ASSERT_EQ(f.KBarData.size(), 3u);
  EXPECT_EQ(f.m_hisDataNum, 2);
  EXPECT_EQ(f.KBarData[2].tradeTime, T(2025, 3, 11, 9, 1));
  EXPECT_EQ(f.KBarData[2].open, 3500) << "opens with the history bar";
  EXPECT_EQ(f.KBarData[2].close, 3540) << "closes with the live close";
  EXPECT_EQ(f.KBarData[2].high, 3540);

  std::vector<TickValue> out;
  EXPECT_TRUE(Kline_UpdateKLineNoLock(f, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(f.m_IsInsertOneBar);
  // A new bar opens: the consumer's last bar gets its final state, the new bar is delivered.
  TickValue b = Tick("rb2505", T(2025, 3, 11, 9, 1, 50), 3545, 60);
  m_now = T(2025, 3, 11, 9, 2, 5);
  Kline_AddTick(key, b);
  TickValue c = Tick("rb2505", T(2025, 3, 11, 9, 2, 5), 3550, 61);
  Kline_AddTick(key, c);
  out.clear();
  Kline_UpdateKLine(f, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].tradeTime, T(2025, 3, 11, 9, 2));
  EXPECT_TRUE(f.m_IsInsertOneBar);
  EXPECT_EQ(f.KBarData.back().close, 3545);
  f.m_dlt = 300;
  EXPECT_FALSE(Kline_UpdateKLineNoLock(f, out)) << "another period is not this store's consumer";
  f.m_dlt = 60;
  // The store taken away: the consumer's update finds none; a new store of the same key is the one read.
  ASSERT_TRUE(Kline_DeleteKLine(key));
  out.clear();
  Kline_UpdateKLine(f, out);
  EXPECT_TRUE(out.empty()) << "no store";
  ASSERT_EQ(Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 7), key);
  m_now = T(2025, 3, 11, 9, 3, 5);
  TickValue d = Tick("rb2505", T(2025, 3, 11, 9, 3, 5), 3600, 70);
  Kline_AddTick(key, d);
  Kline_UpdateKLine(f, out);
  ASSERT_EQ(out.size(), 1u) << "the new store";
  EXPECT_EQ(out[0].close, 3600);
}

TEST_F(KLineTest, JoinedSeriesIsReadInPartsAcrossTheHistoryAndLiveParts) {
  const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 9);
  // Two blocks given newest first: 09:02-09:06, then 09:00-09:01.
  std::vector<TickValue> bars;
  for (int m = 0; m < 7; ++m) bars.push_back(Tick("rb2505", T(2025, 3, 11, 9, m), 3500 + m, 0));
  ASSERT_TRUE(Kline_AddHisKbar(key, false, bars.data() + 2, 5));
  ASSERT_TRUE(Kline_AddHisKbar(key, false, bars.data(), 2));
  int his = -1;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Kline_JoinKLine(key, his), 7u) << "pass " << pass;
    EXPECT_EQ(his, 6) << "the newest history bar opens the live part";
  }
  TickValue out[8];
  const struct {
    size_t from, count, copied;
    int firstMinute;
  } cases[] = {{0, 3, 3, 0}, {4, 8, 3, 4}, {6, 1, 1, 6}, {7, 1, 0, -1}, {100, 2, 0, -1}};
  for (const auto& c : cases) {
    ASSERT_EQ(Kline_ReadKLine(key, c.from, out, c.count), c.copied) << c.from;
    for (size_t i = 0; i < c.copied; ++i) {
      EXPECT_EQ(out[i].tradeTime, T(2025, 3, 11, 9, c.firstMinute + static_cast<int>(i))) << c.from << "+" << i;
      EXPECT_EQ(out[i].close, 3500 + c.firstMinute + static_cast<int>(i));
    }
  }

  // A live part that starts inside the history cuts the history's newer bars.
  const std::string live = Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 9);
  ASSERT_TRUE(Kline_AddHisKbar(live, false, bars.data(), 7));
  m_now = T(2025, 3, 11, 9, 4, 10);
  TickValue tick = Tick("rb2505", m_now, 3600, 5);
  Kline_AddTick(live, tick);
  EXPECT_EQ(Kline_JoinKLine(live, his), 5u);
  EXPECT_EQ(his, 4);
  ASSERT_EQ(Kline_ReadKLine(live, 0, out, 8), 5u);
  for (int m = 0; m < 5; ++m) EXPECT_EQ(out[m].tradeTime, T(2025, 3, 11, 9, m)) << m;
  EXPECT_EQ(out[3].close, 3503);
  EXPECT_EQ(out[4].close, 3600) << "the live bar";

  EXPECT_EQ(Kline_JoinKLine("no such store", his), 0u);
  EXPECT_EQ(his, 0);
  EXPECT_EQ(Kline_ReadKLine("no such store", 0, out, 1), 0u);
}

TEST_F(KLineTest, StoresBoundToSharedHistoryReadItButNeverWriteIt) {
  std::vector<TickValue> bars;
  for (int m = 0; m < 6; ++m) bars.push_back(Tick("rb2505", T(2025, 3, 11, 9, m), 3500 + m, 0));
  const std::string loaded = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 21);
  const std::string bound = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 22);
  EXPECT_TRUE(Kline_IsEmpty(loaded));
  EXPECT_FALSE(Kline_IsEmpty("no such store"));
  ASSERT_TRUE(Kline_AddHisKbar(loaded, false, bars.data() + 2, 4));  // 09:02-09:05
  const HistoryBars::Shared shared = Kline_ShareHisKbar(loaded);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->size(), 4u);
  EXPECT_EQ(shared->front().close, 3502) << "oldest first, as files hold them";
  EXPECT_EQ(shared->back().close, 3505);
  EXPECT_FALSE(Kline_BindHisKbar(loaded, shared)) << "a store holding bars is not bound";
  EXPECT_FALSE(Kline_BindHisKbar("no such store", shared));
  ASSERT_TRUE(Kline_BindHisKbar(bound, shared));

  // A block that is not older than the bound history is refused, as after a
  // load; an older one is taken into a copy of the store's own.
  ASSERT_TRUE(Kline_AddHisKbar(bound, false, bars.data() + 3, 1));
  ASSERT_TRUE(Kline_AddHisKbar(bound, false, bars.data(), 2));
  int his = -1;
  EXPECT_EQ(Kline_JoinKLine(bound, his), 6u);
  TickValue out[8];
  ASSERT_EQ(Kline_ReadKLine(bound, 0, out, 8), 6u);
  for (int m = 0; m < 6; ++m) EXPECT_EQ(out[m].close, 3500 + m) << m;
  ASSERT_EQ(shared->size(), 4u) << "the shared bars are untouched";
  EXPECT_EQ(shared->front().close, 3502);
  EXPECT_EQ(shared->back().close, 3505);

  // The loading store reads the shared bars too; its join moves only its own start.
  EXPECT_EQ(Kline_JoinKLine(loaded, his), 4u);
  EXPECT_EQ(his, 3);
  ASSERT_EQ(Kline_ReadKLine(loaded, 0, out, 8), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i].close, 3502 + i) << i;
  EXPECT_EQ(Kline_ShareHisKbar(loaded), nullptr) << "its newest bar has left for the live part";
  const std::string third = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 23);
  ASSERT_TRUE(Kline_BindHisKbar(third, shared));
  HistoryBars::Shared inPlace;
  EXPECT_EQ(Kline_JoinKLine(third, his, inPlace), 4u);
  EXPECT_EQ(his, 3) << "the newest bar opened the live part";
  ASSERT_EQ(inPlace, shared) << "the history part is handed out to be read in place";
  EXPECT_EQ((*inPlace)[0].close, 3502) << "bar 0 of the joined series";
  EXPECT_EQ((*inPlace)[2].close, 3504) << "the newest history bar";
  EXPECT_EQ(Kline_JoinKLine(bound, his, inPlace), 6u);
  EXPECT_EQ(inPlace, nullptr) << "a history of its own is read under the lock";
  Kline_ClearData(third);
  EXPECT_TRUE(Kline_IsEmpty(third));
  EXPECT_EQ(shared->size(), 4u);
}

TEST_F(KLineTest, HistoryFilesAreReadIntoPlaceTakingTheBlocksABlockByBlockLoadWould) {
  // Bar files of rb2505 minutes from 09:00 on (close = the minute), oldest
  // file first; a store takes a block (at most `block` bars from a file's
  // end back, newest file first) only when it is older than what it holds:
  // by its newest bar, or by its oldest for files of overlapping periods.
  const auto bar = [&](int m) { return Tick("rb2505", T(2025, 3, 11, 9, m), m, 0); };
  const struct Case {
    const char* name;
    std::vector<std::vector<int>> files;  // {-1}: a file that does not exist
    size_t block;
    bool overlapping;
    std::vector<int> held;  // history the store holds first
    std::vector<int> expected;
  } cases[] = {
      {"in a row", {{0, 1, 2}, {3, 4, 5, 6}}, 2, false, {}, {0, 1, 2, 3, 4, 5, 6}},
      {"overlap, blocks of 2", {{0, 1, 2, 3, 4}, {3, 4, 5, 6}}, 2, false, {}, {0, 1, 2, 3, 4, 5, 6}},
      {"overlap, a block refused whole", {{0, 1, 2, 3, 4}, {3, 4, 5, 6}}, 3, false, {}, {0, 1, 3, 4, 5, 6}},
      {"overlapping periods", {{0, 1, 2, 3, 4}, {3, 4, 5, 6}}, 3, true, {}, {0, 1, 2, 3, 4, 3, 4, 5, 6}},
      {"a missing file", {{0, 1}, {-1}, {2, 3}}, 40000, false, {}, {0, 1, 2, 3}},
      {"in front of held bars", {{0, 1}, {2, 3, 4, 5}}, 2, false, {5, 6}, {0, 1, 2, 3, 5, 6}},
  };
  std::int64_t owner = 40;
  for (const Case& c : cases) {
    const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, ++owner);
    std::vector<TickValue> held;
    for (int m : c.held) held.push_back(bar(m));
    if (!held.empty()) {
      ASSERT_TRUE(Kline_AddHisKbar(key, false, held.data(), static_cast<int>(held.size())));
    }
    std::vector<std::string> paths;
    for (const auto& minutes : c.files) {
      const std::string name = "hisdata/f/load/" + std::to_string(owner) + "-" + std::to_string(paths.size()) + ".dat";
      paths.push_back(install / name);
      if (minutes == std::vector<int>{-1}) continue;
      std::string bytes;
      for (int m : minutes) {
        const TickValue b = bar(m);
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
      }
      install.write(name, bytes + "part");  // a cut-off record at the end is no bar
    }
    ASSERT_TRUE(Kline_LoadHisFiles(key, c.overlapping, paths, c.block)) << c.name;
    int his = 0;
    const size_t total = Kline_JoinKLine(key, his);
    std::vector<TickValue> out(total);
    ASSERT_EQ(Kline_ReadKLine(key, 0, out.data(), total), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i].close, c.expected[i]) << c.name << " bar " << i;
  }
  EXPECT_FALSE(Kline_LoadHisFiles("no such store", false, {}, 2));
}

TEST_F(KLineTest, ALongHistoryReadBySeveralThreadsHoldsEveryFileInItsPlace) {
  // Above the size read by more than one thread: nine files of 40,000
  // one-minute bars, one of them missing, one half as long and one with a
  // cut-off record at its end (36 MB in all); bar k of
  // the period closes at k, so the store's bars are checked one by one.
  constexpr int kFiles = 9, kPerFile = 40000;
  const std::int64_t base = T(2025, 3, 11, 9, 0);
  std::vector<std::string> paths;
  std::vector<double> expected;
  for (int f = 0; f < kFiles; ++f) {
    const std::string name = "hisdata/f/long/" + std::to_string(f) + ".dat";
    paths.push_back(install / name);
    if (f == 4) continue;  // no such file: its bars are not in the store
    std::string bytes;
    bytes.reserve(kPerFile * sizeof(TickValue) + 8);
    const int count = f == 7 ? kPerFile / 2 : kPerFile;  // a shorter file
    for (int i = 0; i < count; ++i) {
      const int k = f * kPerFile + i;
      TickValue b = Tick("rb2505", base + 60 * static_cast<std::int64_t>(k), k, 0);
      bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
      expected.push_back(k);
    }
    install.write(name, bytes + (f == 2 ? "cut" : ""));  // a cut-off record is no bar
  }
  ASSERT_GE(expected.size() * sizeof(TickValue), plat::kSplitPrefaultBytes);
  const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, 77);
  ASSERT_TRUE(Kline_LoadHisFiles(key, false, paths, 40000));
  int his = 0;
  const size_t total = Kline_JoinKLine(key, his);
  ASSERT_EQ(total, expected.size());
  std::vector<TickValue> out(total);
  ASSERT_EQ(Kline_ReadKLine(key, 0, out.data(), total), total);
  size_t wrong = 0;
  for (size_t i = 0; i < total; ++i) wrong += out[i].close != expected[i];
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(out.front().close, 0);
  EXPECT_EQ(out.back().close, 8 * kPerFile + kPerFile - 1);
}

namespace {

// A long history (above the prefault size) read in one block into a store's
// history, then shared (the store let it go; the caller is its last reader).
HistoryBars::Shared LoadAndShare(size_t count) {
  std::vector<TickValue> block(count);
  for (size_t i = 0; i < count; ++i) block[i].close = static_cast<double>(i);
  HistoryBars::Bars room = HistoryBars::Room(count);
  room.assign(block.begin(), block.end());
  HistoryBars his;
  his.prepend(std::move(room));
  HistoryBars::Shared shared = his.shared();
  his.clear();
  return shared;
}

}  // namespace

TEST(HistoryRooms, ARunnersNextLoadTakesTheRoomItsLastLoadLeftEmptied) {
  constexpr size_t kLong = 80000;  // 9.6 MB
  const size_t before = Kline_SpareHistoryRooms();
  LoadAndShare(kLong).reset();
  EXPECT_EQ(Kline_SpareHistoryRooms(), before) << "no runner lives: the room is freed";
  {
    HistoryRoomScope runner;
    HistoryBars::Shared last = LoadAndShare(kLong);
    const TickValue* room = last->data();
    last.reset();
    EXPECT_EQ(Kline_SpareHistoryRooms(), before + 1);
    HistoryBars::Bars taken = HistoryBars::Room(kLong - 10);
    EXPECT_EQ(Kline_SpareHistoryRooms(), before);
    EXPECT_TRUE(taken.empty()) << "taken empty";
    for (int i = 0; i < 3; ++i) {
      TickValue bar;
      bar.close = 7 + i;
      taken.push_back(bar);
    }
    HistoryBars next;
    next.prepend(std::move(taken));
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next.oldest_first(), room) << "the kept room, not fresh memory";
    EXPECT_EQ(next.front().close, 9) << "the newest";
    EXPECT_EQ(next.back().close, 7);

    // Short histories are not kept; one room at most per living runner.
    LoadAndShare(1000).reset();
    EXPECT_EQ(Kline_SpareHistoryRooms(), before);
    HistoryBars::Shared a = LoadAndShare(kLong), b = LoadAndShare(kLong);
    a.reset();
    b.reset();
    EXPECT_EQ(Kline_SpareHistoryRooms(), before + 1);
    {
      HistoryRoomScope second;
      a = LoadAndShare(kLong);  // takes the kept room
      b = LoadAndShare(kLong);
      EXPECT_EQ(Kline_SpareHistoryRooms(), before);
      a.reset();
      b.reset();
      EXPECT_EQ(Kline_SpareHistoryRooms(), before + 2);
      // A room too small for the load is left for another.
      HistoryBars::Bars longer = HistoryBars::Room(kLong * 2);
      EXPECT_EQ(Kline_SpareHistoryRooms(), before + 2);
    }
    EXPECT_EQ(Kline_SpareHistoryRooms(), before + 1) << "the ended runner's share went";
  }
  EXPECT_EQ(Kline_SpareHistoryRooms(), before) << "the last runner took the rest";
}

TEST_F(KLineTest, ABarFileIsAppendedWholeRecordsOnlyAndAMissingOneChangesNothing) {
  // Records closing 1, 2, ... and `extra` bytes of a record cut short.
  const auto file = [this](const std::string& name, int records, size_t extra) {
    std::string bytes;
    for (int i = 0; i < records; ++i) {
      TickValue bar{};
      bar.close = 1 + i;
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    bytes.append(extra, 'x');
    install.write(name, bytes);
    return install / name;
  };
  struct Case {
    const char* what;
    int records;
    size_t extra;
  };
  for (const Case& c : {Case{"empty", 0, 0}, Case{"cut short", 0, 50}, Case{"one", 1, 0},
                        Case{"three and a cut", 3, sizeof(TickValue) - 1}, Case{"3000", 3000, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<TickValue> bars(1);
    bars[0].close = -1;
    ASSERT_TRUE(Kline_ReadBarFile(file("hisdata/f/r.dat", c.records, c.extra), bars));
    ASSERT_EQ(bars.size(), 1u + static_cast<size_t>(c.records)) << "after what was there";
    EXPECT_EQ(bars[0].close, -1);
    for (int i = 0; i < c.records; ++i) ASSERT_EQ(bars[1 + static_cast<size_t>(i)].close, 1 + i) << i;
  }
  std::vector<TickValue> bars(2);
  EXPECT_FALSE(Kline_ReadBarFile(install / "hisdata/f/none.dat", bars));
  EXPECT_EQ(bars.size(), 2u);

  // A file whose size is not known ahead (a pipe) is read to its end all the same.
  const std::string pipe = install / "hisdata/f/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] {
    const std::string bytes = install.read("hisdata/f/r.dat");  // the 3000 records
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    for (size_t at = 0; fd >= 0 && at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(bytes.size() - at, 4096));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    if (fd >= 0) ::close(fd);
  });
  bars.clear();
  EXPECT_TRUE(Kline_ReadBarFile(pipe, bars));
  writer.join();
  ASSERT_EQ(bars.size(), 3000u);
  for (size_t i = 0; i < bars.size(); ++i) ASSERT_EQ(bars[i].close, 1 + static_cast<double>(i)) << i;
}

TEST_F(KLineTest, PlaybackRecordingFilesAndPeriodConversion) {
  install.write("config/sysset.json", R"({"DataDir":"hisdata"})");
  File_InitSysSet();
  EXPECT_EQ(Kline_WritePlaybackKbarFile("rb2505", 60), "") << "no recording yet";
  Kline_InitPlaybackStores("rb2505");
  KLine direct("rb2505", 300, NOW_PRICE, 0);
  double volume = 0;
  for (std::int64_t t = T(2025, 3, 11, 9, 0); t < T(2025, 3, 11, 9, 30); t += 7) {
    m_now = t;
    TickValue v = Tick("rb2505", t, 3500 + (t % 13), volume += 3), w = v;
    Kline_AddPlaybackTick(v);
    direct.add_tick(w);
  }
  const std::string f60 = Kline_WritePlaybackKbarFile("rb2505", 60);
  EXPECT_EQ(f60, install / "hisdata/f/60_file.dat");
  std::vector<TickValue> bars;
  ASSERT_TRUE(Kline_ReadBarFile(f60, bars));
  EXPECT_EQ(bars.size(), 30u);
  const std::string f300 = Kline_WritePlaybackKbarFile("rb2505", 300);
  EXPECT_EQ(f300, install / "hisdata/f/300_file.dat");
  bars.clear();
  ASSERT_TRUE(Kline_ReadBarFile(f300, bars));
  ASSERT_EQ(bars.size(), direct.m_vecKBar.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].tradeTime, direct.m_vecKBar[i].tradeTime);
    EXPECT_EQ(bars[i].open, direct.m_vecKBar[i].open);
    EXPECT_EQ(bars[i].high, direct.m_vecKBar[i].high);
    EXPECT_EQ(bars[i].close, direct.m_vecKBar[i].close);
  }
  EXPECT_FALSE(Kline_CreatKbarData("rb2505", 300, install / "missing.dat", install / "out.dat"));
  EXPECT_FALSE(install.exists("out.dat"));
  EXPECT_FALSE(Kline_CreatKbarData("rb2505", 300, f60, install / "no/such/folder/out.dat"));
  Kline_ReleasePlaybackStores();
  EXPECT_EQ(Kline_WritePlaybackKbarFile("rb2505", 60), "");
}

TEST_F(KLineTest, ReleaseLeavesNoThreadAndTheTickStoreStaysEmpty) {
  const int before = ThreadCount();
  LoopThreadClass worker;
  std::atomic<int> steps{0};
  Kline_SetWorkerHooks(
      [&] {
        worker.Start([&](void*) {
          ++steps;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return true;
        }, "Sub_Cache_Instrument_Callback");
      },
      [&] { worker.Stop(); });
  Kline_Init();
  EXPECT_TRUE(suitetest::WaitUntil([&] { return steps > 0; }));
  Kline_AddKLine("rb2505", 60, NOW_PRICE, REAL_DATA, 0, 1);
  Kline_Release();
  Kline_SetWorkerHooks({}, {});
  // A joined thread may stay listed for a moment after it ended; one left running never goes.
  EXPECT_TRUE(suitetest::WaitUntil([&] { return ThreadCount() == before; }, std::chrono::seconds(2))) << ThreadCount();
  EXPECT_EQ(Kline_StoreCount(), 0u);
  EXPECT_FALSE(TradingTimeRule_Rules());
  const std::string log = Log();
  EXPECT_LT(log.find("释放掉所有的内存"), log.find("Kline_Release 退出"));

  EXPECT_EQ(Tv_MakeTickStoreKey("rb2405", 1, 3), "rb2405_1_3");
  EXPECT_EQ(Tv_MakeTickStoreKey("", 1, 3), "_1_3");
  std::string first = "x", last = "y";
  EXPECT_FALSE(Tv_GetTickStoreRangeText("rb2405_1_3", first, last));
  EXPECT_EQ(first + last, "");
  TickValue v = Tick("rb2405", 1, 2, 3);
  EXPECT_FALSE(TickStore::OnHisDataDepth("", v));
  EXPECT_EQ(v.close, 2);
  TickStoreSeries s{"rb2405_1_3", nullptr, 0, true};
  std::vector<TickValue> none;
  EXPECT_FALSE(Tv_AppendTickStoreToSeries(s, none));
  EXPECT_FALSE(s.newData);
  EXPECT_EQ(Tv_TickStoreSize(), 0u);
}

}  // namespace
