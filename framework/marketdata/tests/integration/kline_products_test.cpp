// The bar builder over every sample product that mdgen describes (night
// sessions to 23:00 and past midnight, day-only products, CZCE codes, index
// and bond futures) at every standard period, against bars computed here from
// the products' sessions: ticks before the open, on each session's closing
// second and past midnight land where the session rules put them, and no
// early tick costs the day its later bars.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "../md_fixture.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "marketdata/tick_csv.h"
#include "marketdata/tickregistry.h"

namespace {

using CFI = CFuturesInstrumentInfo;

std::int64_t T(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) { return Time_MakeLocal(y, m, d, hh, mm, ss); }

// A session of a trading day: day offset and HHMM of its start and end.
struct Session {
  int fromOffset, from, toOffset, to;
};

std::vector<Session> Day() { return {{0, 900, 0, 1015}, {0, 1030, 0, 1130}, {0, 1330, 0, 1500}}; }
std::vector<Session> Night(int toOffset, int to) {
  auto s = Day();
  s.insert(s.begin(), {-1, 2100, toOffset, to});
  return s;
}

struct Product {
  const char* code;
  std::vector<Session> sessions;  // of a Tuesday; Monday's night is on Friday
};

// The sample catalogue's products, one contract each.
const std::vector<Product>& Products() {
  static const std::vector<Product> products = {
      {"rb2505", Night(-1, 2300)},
      {"cu2505", Night(0, 100)},
      {"wr2505", Day()},
      {"AP505", Day()},
      {"SR505", Night(-1, 2300)},
      {"IF2505", {{0, 930, 0, 1130}, {0, 1300, 0, 1500}}},
      {"T2506", {{0, 930, 0, 1130}, {0, 1300, 0, 1515}}},
      {"m2505", Night(-1, 2300)},
      {"i2505", Night(-1, 2300)},
      {"sc2505", Night(0, 230)},
      {"si2505", Day()},
      {"lc2505", Day()},
  };
  return products;
}

struct Span {
  std::int64_t start, end;
};

// The sessions of a trading day (Monday's night session on the Friday before).
std::vector<Span> SessionsOf(const Product& p, std::int64_t day, bool monday) {
  std::vector<Span> out;
  for (Session s : p.sessions) {
    if (monday && s.fromOffset < 0) {
      s.fromOffset -= 2;
      s.toOffset -= 2;
    }
    auto at = [day](int offset, int hhmm) { return day + offset * 86400 + (hhmm / 100) * 3600 + (hhmm % 100) * 60; };
    out.push_back({at(s.fromOffset, s.from), at(s.toOffset, s.to)});
  }
  return out;
}

struct Tick {
  std::int64_t t;
  double price, volume;
};

struct Bar {
  std::int64_t key;
  double open, close, high, low, volume;
};

struct TradingDay {
  std::int64_t day;
  std::vector<Span> sessions;
  std::vector<Tick> ticks;
};

// Ticks of one trading day: 400, 300 and 30 seconds before the open, then
// every 7 seconds of every session and one on each closing second. The
// cumulative volume starts afresh with the day.
TradingDay MakeDay(const Product& p, std::int64_t day, bool monday) {
  TradingDay d{day, SessionsOf(p, day, monday), {}};
  double volume = 100;
  int i = 0;
  auto add = [&](std::int64_t t) {
    d.ticks.push_back({t, 3000.0 + (i * 37 % 101), volume});
    volume += 1 + i % 5;
    ++i;
  };
  for (int early : {400, 300, 30}) add(d.sessions.front().start - early);
  for (const Span& s : d.sessions) {
    for (std::int64_t t = s.start; t < s.end; t += 7) add(t);
    add(s.end);
  }
  return d;
}

// The bar key a tick belongs to, from the session rules; -1 when none.
std::int64_t KeyOf(const TradingDay& d, std::int64_t t, int period, const Span& longBar) {
  const std::vector<Span>& s = d.sessions;
  if (period == 86400) return t >= s.front().start - 300 && t <= s.back().end ? d.day : -1;
  if (period > 86400) return t >= longBar.start && t < longBar.end ? longBar.start : -1;
  const bool slots = period <= 60 || period == 300 || period == 900;
  if (slots) {
    // Slots of `period` from each session's start; up to 300 s early opens the first.
    for (const Span& x : s) {
      if (t >= x.start - 300 && t < x.start) return x.start;
      if (t >= x.start && t < x.end) return x.start + (t - x.start) / period * period;
      if (t == x.end) return x.end - period;
    }
    return -1;
  }
  // Bars of `period` trading seconds across the sessions; up to 60 s early
  // opens the day's first bar.
  std::int64_t before = 0, index = -1;
  if (t >= s.front().start - 60 && t < s.front().start) index = 0;
  for (const Span& x : s) {
    if (t >= x.start && t <= x.end) index = (before + std::min(t - x.start, x.end - x.start - 1)) / period;
    before += x.end - x.start;
  }
  if (index < 0) return -1;
  // The wall time of trading second index * period (a session's end is the next one's start).
  std::int64_t at = index * period;
  for (const Span& x : s) {
    if (at < x.end - x.start) return x.start + at;
    at -= x.end - x.start;
  }
  return -1;
}

class KLineProductsTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    SetToday(2025, 3, 3);
    CFI::Goods_Data_Init();
    TradingTimeRule_Init();
    Md_SetClock([this] { return static_cast<std::time_t>(m_now); });
  }
  void TearDown() override {
    TradingTimeRule_Release();
    MdTest::TearDown();
  }
  void Feed(KLine& k, const char* code, std::int64_t t, double price, double volume) {
    m_now = t;
    TickValue v;
    std::strncpy(v.instrumentCode, code, sizeof(v.instrumentCode) - 1);
    v.tradeTime = static_cast<double>(t);
    v.close = price;
    v.volume = volume;
    k.add_tick(v);
  }
  std::int64_t m_now = 0;
};

TEST_F(KLineProductsTest, EverySampleProductAtEveryStandardPeriod) {
  const int periods[] = {1, 5, 60, 300, 900, 1800, 3600, 86400, 432000, 2592000, 7776000, 25920000};
  for (const Product& p : Products()) {
    // Monday 3 March (its night on Friday, past midnight into Saturday for
    // cu and sc) and Tuesday 4 March.
    const std::vector<TradingDay> days = {MakeDay(p, T(2025, 3, 3), true), MakeDay(p, T(2025, 3, 4), false)};
    for (int period : periods) {
      // The week and the month start on Monday 3 March; the quarter and the
      // year on Thursday 2 January (1 January is a holiday). They end after
      // the sample days, so only their start matters here.
      Span longBar{0, 0};
      if (period == 432000 || period == 2592000)
        longBar = {days[0].sessions.front().start - 300, T(2025, 3, 31)};
      else if (period > 432000)
        longBar = {T(2025, 1, 2), T(2025, 3, 31)};
      const std::int64_t longKey = period == 432000 || period == 2592000 ? T(2025, 3, 3) : T(2025, 1, 2);

      std::map<std::int64_t, Bar> expected;
      double lastVolume = -1;
      for (const TradingDay& d : days)
        for (const Tick& tick : d.ticks) {
          const double dv = lastVolume < 0 ? 0 : std::max(0.0, tick.volume - lastVolume);
          lastVolume = tick.volume;
          std::int64_t key = KeyOf(d, tick.t, period, longBar);
          if (key < 0) continue;
          if (period > 86400) key = longKey;
          auto [it, fresh] = expected.try_emplace(key, Bar{key, tick.price, tick.price, tick.price, tick.price, 0});
          Bar& b = it->second;
          b.close = tick.price;
          b.high = std::max(b.high, tick.price);
          b.low = std::min(b.low, tick.price);
          b.volume += dv;
        }

      KLine k(p.code, period, NOW_PRICE, 0);
      for (const TradingDay& d : days)
        for (const Tick& tick : d.ticks) Feed(k, p.code, tick.t, tick.price, tick.volume);
      ASSERT_EQ(k.m_vecKBar.size(), expected.size()) << p.code << " period " << period;
      size_t i = 0;
      for (const auto& [key, b] : expected) {
        const TickValue& got = k.m_vecKBar[i++];
        ASSERT_EQ(static_cast<std::int64_t>(got.tradeTime), key)
            << p.code << " period " << period << " bar " << i - 1 << " " << Time_TimeToString(key, 1);
        EXPECT_EQ(got.open, b.open) << p.code << " " << period << " " << Time_TimeToString(key, 1);
        EXPECT_EQ(got.close, b.close) << p.code << " " << period << " " << Time_TimeToString(key, 1);
        EXPECT_EQ(got.high, b.high) << p.code << " " << period << " " << Time_TimeToString(key, 1);
        EXPECT_EQ(got.low, b.low) << p.code << " " << period << " " << Time_TimeToString(key, 1);
        EXPECT_EQ(got.volume, b.volume) << p.code << " " << period << " " << Time_TimeToString(key, 1);
      }
    }
  }
}

TEST_F(KLineProductsTest, ABuilderStartedAfterMidnightKeepsTheNightOfItsTradingDay) {
  // cu's Friday night runs to 01:00 on Saturday and belongs to Monday 3 March;
  // Saturday itself has no session.
  const std::int64_t times[] = {T(2025, 3, 1, 0, 30), T(2025, 3, 1, 0, 45, 10), T(2025, 3, 1, 1, 0)};
  struct Case {
    int period;
    std::vector<std::int64_t> keys;
  };
  for (const Case& c : {Case{60, {T(2025, 3, 1, 0, 30), T(2025, 3, 1, 0, 45), T(2025, 3, 1, 0, 59)}},
                        Case{86400, {T(2025, 3, 3)}}, Case{432000, {T(2025, 3, 3)}}}) {
    KLine k("cu2505", c.period, NOW_PRICE, 0);
    double volume = 10;
    for (std::int64_t t : times) Feed(k, "cu2505", t, 80000, volume += 5);
    std::vector<std::int64_t> keys;
    for (const TickValue& b : k.m_vecKBar) keys.push_back(static_cast<std::int64_t>(b.tradeTime));
    EXPECT_EQ(keys, c.keys) << c.period;
  }
}

TEST_F(KLineProductsTest, SampleWeekOfADayOnlyProductGivesEveryBar) {
  // AP505's ticks of the sample week as mdgen writes them (the first tick of
  // each day two minutes before the open): 225 trading minutes a day.
  suitetest::TempDir server;
  RunMdgen({"--server", server.path()});
  if (HasFatalFailure()) return;
  const auto quotes = quotepub::ReadTickCsv(server.path() + "/md/ticks/AP505.csv");
  ASSERT_FALSE(quotes.empty());
  struct Case {
    int period;
    size_t barsPerDay;
  };
  for (const Case c : {Case{300, 45}, Case{900, 15}, Case{1800, 8}, Case{3600, 4}, Case{86400, 1}}) {
    KLine k("AP505", c.period, NOW_PRICE, 0);
    for (const QuoteRecord& q : quotes) {
      TickValue v;
      Data_QuoteToTick(q, v);
      m_now = static_cast<std::int64_t>(v.tradeTime);
      k.add_tick(v);
    }
    std::map<std::int64_t, size_t> perDay;
    for (const TickValue& b : k.m_vecKBar) ++perDay[Time_GetDayStart(static_cast<std::int64_t>(b.tradeTime))];
    EXPECT_EQ(perDay.size(), 5u) << c.period;
    for (const auto& [day, n] : perDay) EXPECT_EQ(n, c.barsPerDay) << c.period << " " << Time_TimeToString(day, 4);
  }
}

}  // namespace
