// The bound data source: offsets, bar status, period codes, time parts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "formula/formula.h"

namespace {

// 2024-03-04 09:00:00 Asia/Shanghai (a Monday).
constexpr double kMonday0900 = 1709514000;

TickValue Bar(double time, double close) {
  TickValue t;
  t.tradeTime = time;
  t.open = close - 1;
  t.high = close + 2;
  t.low = close - 2;
  t.close = close;
  t.volume = close * 10;
  t.interest = close * 100;
  return t;
}

FormulaDataFunClass ThreeBars() {
  FormulaDataFunClass d;
  d.m_dlt = 60;
  for (int i = 0; i < 3; ++i) d.KBarData.push_back(Bar(kMonday0900 + 60 * i, 10.0 * (i + 1)));
  return d;
}

TEST(DataSource, PriceOffsetsPastStartAndEnd) {
  const FormulaDataFunClass d = ThreeBars();
  struct Case {
    int offset;
    double close;
    double vol;
    double barTime;
  } cases[] = {
      {0, 30, 300, kMonday0900 + 120},
      {1, 20, 200, kMonday0900 + 60},
      {2, 10, 100, kMonday0900},
      {3, NAN, 0, 0},
      {-1, NAN, 0, 0},
      {1000, NAN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    if (std::isnan(c.close)) {
      EXPECT_TRUE(std::isnan(d.Close(c.offset)));
      EXPECT_TRUE(std::isnan(d.Open(c.offset)));
      EXPECT_TRUE(std::isnan(d.High(c.offset)));
      EXPECT_TRUE(std::isnan(d.Low(c.offset)));
      EXPECT_EQ(d.BarDataPtr(c.offset), nullptr);
    } else {
      EXPECT_EQ(d.Close(c.offset), c.close);
      EXPECT_EQ(d.High(c.offset), c.close + 2);
    }
    EXPECT_EQ(d.Vol(c.offset), c.vol);
    EXPECT_EQ(d.BarTime(c.offset), c.barTime);
  }
  EXPECT_EQ(d.OpenInt(), 3000);
  EXPECT_EQ(d.BarCount(), 3);
  EXPECT_EQ(d.CurrentBar(), 2);
  FormulaDataFunClass empty;
  EXPECT_EQ(empty.CurrentBar(), -1);
  EXPECT_EQ(empty.OpenInt(), 0);
  EXPECT_EQ(empty.m_tv.close, 0);
}

TEST(DataSource, TickSeriesReadsCloseOnlyForLastPrice) {
  FormulaDataFunClass d = ThreeBars();
  d.m_dlt = 0;
  d.m_priceType = NOW_PRICE;
  EXPECT_EQ(d.Close(0), 30);
  d.m_priceType = BUY_PRICE;
  EXPECT_TRUE(std::isnan(d.Close(0)));
}

TEST(DataSource, BarStatus) {
  struct Case {
    int bars;
    bool inserted;
    int status;
  } cases[] = {{1, true, 0}, {1, false, 0}, {2, true, 2}, {2, false, 1}, {0, false, 1}};
  for (const Case& c : cases) {
    FormulaDataFunClass d;
    for (int i = 0; i < c.bars; ++i) d.KBarData.push_back(Bar(kMonday0900 + i * 60, 1));
    d.m_IsInsertOneBar = c.inserted;
    EXPECT_EQ(d.BarStatus(), c.status) << c.bars << " bars, inserted " << c.inserted;
  }
}

TEST(DataSource, BarTypeFromPeriod) {
  const std::pair<int, int> cases[] = {
      {60, 1},     {3599, 1},    {5, 3},       {59, 3},       {4, 2},        {1, 2},       {3600, 6},
      {86399, 6},  {86400, 0},   {259199, 0},  {259200, 2},   {0, 2},        {432000, 4},  {2592000, 5},
      {7776000, 7}, {25920000, 8}, {-60, 2},   {1000000, 2},
  };
  for (const auto& [period, code] : cases) {
    FormulaDataFunClass d;
    d.m_dlt = period;
    EXPECT_EQ(d.BarType(), code) << "period " << period;
  }
}

TEST(DataSource, TimeCutsToWholeSecondsAndDateParts) {
  FormulaDataFunClass d;
  d.KBarData.push_back(Bar(kMonday0900 + 1.7, 1));
  EXPECT_EQ(d.Time(0), kMonday0900 + 1);
  EXPECT_DOUBLE_EQ(d.BarTime(0), kMonday0900 + 1.7);
  EXPECT_EQ(d.Date(), 20240304);
  EXPECT_EQ(d.Year(), 2024);
  EXPECT_EQ(d.Month(), 3);
  EXPECT_EQ(d.Day(), 4);
  EXPECT_EQ(d.Hour(), 9);
  EXPECT_EQ(d.Minute(), 0);
  EXPECT_EQ(d.Second(), 1);
  EXPECT_EQ(d.Weekday(), 1);
  d.KBarData.push_back(Bar(kMonday0900 - 86400, 1));  // Sunday
  EXPECT_EQ(d.Weekday(), 0);

  d.m_tv.tradeTime = kMonday0900 + 5.9;
  EXPECT_EQ(d.CurrentTime(), kMonday0900 + 5);
  EXPECT_EQ(d.CurrentTimeInside(), 9 * 3600 + 5);
}

TEST(DataSource, CopyTakesTheDescriptionOnly) {
  FormulaDataFunClass src = ThreeBars();
  src.m_Exchange_Code = "rb2405";
  src.m_priceType = NOW_PRICE;
  src.m_IsInsertOneBar = true;
  src.m_dataHandle = "tick";
  src.m_kDataHandle = "kline";
  src.m_hisDataNum = 7;
  src.m_instrumentDetailInfo.dMargin = 0.12;
  FormulaDataFunClass dst;
  dst = src;
  EXPECT_EQ(dst.m_Exchange_Code, "rb2405");
  EXPECT_EQ(dst.m_dlt, 60);
  EXPECT_EQ(dst.m_priceType, NOW_PRICE);
  EXPECT_TRUE(dst.m_IsInsertOneBar);
  EXPECT_EQ(dst.m_dataHandle, "tick");
  EXPECT_EQ(dst.m_kDataHandle, "kline");
  EXPECT_TRUE(dst.KBarData.empty());
  EXPECT_EQ(dst.m_hisDataNum, 0);
  EXPECT_EQ(dst.m_instrumentDetailInfo.dMargin, 0.4);
  dst = dst;  // self-assignment changes nothing
  EXPECT_EQ(dst.m_Exchange_Code, "rb2405");

  InstrumentDetailInfo info;
  info.dCommission = 0.001;
  dst.SetInfo("ag2406", 300, BUY_PRICE, nullptr);
  EXPECT_EQ(dst.m_instrumentDetailInfo.dCommission, 0.0003);
  dst.SetInfo("ag2406", 300, BUY_PRICE, &info);
  EXPECT_EQ(dst.m_instrumentDetailInfo.dCommission, 0.001);
  EXPECT_EQ(dst.m_dlt, 300);

  src.Clear();
  EXPECT_TRUE(src.KBarData.empty());
  EXPECT_FALSE(src.m_IsInsertOneBar);
  EXPECT_EQ(src.m_hisDataNum, 0);
}

TEST(DataSource, DefaultInstrumentDescription) {
  const InstrumentDetailInfo info;
  EXPECT_EQ(info.dMargin, 0.4);
  EXPECT_EQ(info.dCtpMargin, 0.4);
  EXPECT_EQ(info.dCommission, 0.0003);
  EXPECT_TRUE(info.strInstrumentName.empty());
  EXPECT_EQ(info.dOnePriceMoney, 0);
}

// A series over a shared history reads it in place and sees one more bar at
// a time; any write leaves the history with the bars seen so far, and the
// history lives while a series reads it.
TEST(DataSource, BarsSharedInPlaceUntilTheFirstWrite) {
  auto history = std::make_shared<std::vector<TickValue>>();
  for (int i = 0; i < 5; ++i) history->push_back(Bar(kMonday0900 + 60 * i, 10.0 * (i + 1)));
  std::weak_ptr<std::vector<TickValue>> alive = history;

  FormulaDataFunClass d;
  d.m_dlt = 60;
  d.KBarData.Share(history, history->data(), history->size());
  const TickValue* const at = history->data();
  history.reset();
  EXPECT_TRUE(d.KBarData.IsShared());
  EXPECT_TRUE(d.KBarData.empty());
  EXPECT_EQ(d.KBarData.capacity(), 5u) << "the series' room is the history's length";
  EXPECT_TRUE(std::isnan(d.Close(0)));
  d.KBarData.SeeNext();
  d.KBarData.SeeNext();
  EXPECT_EQ(d.KBarData.data(), at) << "read in place";
  EXPECT_EQ(d.BarCount(), 2);
  EXPECT_EQ(d.Close(0), 20);
  EXPECT_EQ(d.Close(1), 10);
  EXPECT_TRUE(std::isnan(d.Close(2)));

  // The next bar read from elsewhere: in place when it is the same bar.
  TickValue next = at[2];
  EXPECT_TRUE(d.KBarData.SeeNextIf(next));
  EXPECT_EQ(d.KBarData.data(), at);
  next = at[3];
  next.close += 1;
  EXPECT_FALSE(d.KBarData.SeeNextIf(next));
  EXPECT_EQ(d.BarCount(), 3);

  // Copies share the same history; moving hands the view on.
  FormulaBars copy = d.KBarData;
  EXPECT_EQ(copy.data(), at);
  EXPECT_EQ(copy.size(), 3u);
  FormulaBars moved = std::move(copy);
  EXPECT_EQ(moved.data(), at);
  EXPECT_EQ(moved.size(), 3u);

  // A write copies the bars seen, and only those.
  d.KBarData.push_back(next);
  EXPECT_FALSE(d.KBarData.IsShared());
  EXPECT_NE(d.KBarData.data(), at);
  ASSERT_EQ(d.BarCount(), 4);
  EXPECT_EQ(d.Close(0), 41);
  EXPECT_EQ(d.Close(1), 30);
  EXPECT_EQ(d.Close(3), 10);
  EXPECT_FALSE(alive.expired()) << "the moved series still reads it";
  EXPECT_EQ(at[2].close, 30);
  // Its first write: the last reader leaves the history, which goes.
  moved.MutableBack().close = 99;
  EXPECT_TRUE(alive.expired());
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved.back().close, 99);
  EXPECT_EQ(moved.front().close, 10);

  // Edits of the own bars and moves out keep the view right.
  d.KBarData.Edit([](std::vector<TickValue>& own) { own.erase(own.begin()); });
  ASSERT_EQ(d.BarCount(), 3);
  EXPECT_EQ(d.KBarData.front().close, 20);
  std::vector<TickValue> taken = d.KBarData.TakeOwn();
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_TRUE(d.KBarData.empty());
}

TEST(FormulaHelpers, TimeToStringKinds) {
  const time_t t = static_cast<time_t>(kMonday0900) + 3723;  // 10:02:03
  const int ms = static_cast<int>(t % 1000);
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, "%03d", ms);
  const std::pair<int, std::string> cases[] = {
      {0, "2024-03-04 10:02:03"},
      {1, "2024-03-04"},
      {2, "10:02:03"},
      {3, "20240304100203"},
      {4, "20240304"},
      {5, "100203"},
      {6, std::string("2024-03-04 10:02:03.") + suffix},
      {7, std::string("10:02:03.") + suffix},
      {8, std::string("20240304100203") + suffix},
      {9, std::string("100203") + suffix},
      {10, ""},
      {-1, ""},
  };
  for (const auto& [kind, text] : cases) EXPECT_EQ(Formula_TimeToString(t, kind), text) << "kind " << kind;
  EXPECT_EQ(Formula_GetHistoryTime(t), 10 * 3600 + 2 * 60 + 3);
  EXPECT_EQ(Formula_GetHistoryDate(t), static_cast<time_t>(kMonday0900) - 9 * 3600);
}

TEST(FormulaHelpers, NumberTestsAndLoopBounds) {
  EXPECT_TRUE(Formula_IsNumber(1e308 * 10));
  EXPECT_FALSE(Formula_IsNumber(NAN));
  EXPECT_TRUE(Formula_IsFiniteNumber(-1e308));
  EXPECT_FALSE(Formula_IsFiniteNumber(INFINITY));
  EXPECT_FALSE(Formula_IsFiniteNumber(NAN));
  // Rounded half away from zero, clamped to the int range: the C library's
  // round() of the value, for halves, the double just below a half, the
  // ends of the range and values of every size.
  auto expected = [](double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
  };
  std::vector<double> values = {2.5,   -2.5,          2.49,         0.5,          -0.5,          0.49999999999999994,
                                -0.49999999999999994, 1.5,          2147483646.5, 2147483647.4, 2147483647.5,
                                -2147483648.4,        -2147483648.5, 1e300,       -1e300,        NAN,
                                INFINITY,             -INFINITY,     0.0,         -0.0};
  for (int e = -3; e < 34; ++e)
    for (const double f : {1.0, 1.5, 2.5, 3.4999999, 7.77}) values.insert(values.end(), {std::ldexp(f, e), -std::ldexp(f, e)});
  for (const double v : values) EXPECT_EQ(DoubleToInt(v), expected(v)) << v;
}

// A For loop's step sets the variable to its rounded value plus or minus one
// and gives the loop's next count, whether or not the body changed the
// variable since the test that counted `k`.
TEST(FormulaHelpers, ForLoopSteps) {
  struct Case {
    double v;   // the variable before the step
    int k;      // the count the loop last tested
    double up;  // the variable after a step up (also the count)
    double down;
  };
  const Case cases[] = {
      {3, 3, 4, 2},                   // left alone
      {-3, -3, -2, -4},
      {-0.0, 0, 1, -1},
      {5, 3, 6, 4},                   // the body set another whole number
      {3.4, 3, 4, 2},                 // ... or a fraction: rounded half away from zero
      {3.6, 3, 5, 3},
      {-2.5, -2, -2, -4},
      {0.5, 1, 2, 0},                 // a fractional start
      {NAN, 0, 1, -1},
      {2147483646, 2147483646, 2147483647, 2147483645},
      {-2147483647, -2147483647, -2147483646, -2147483648.0},
  };
  for (const Case& c : cases) {
    double up = c.v, down = c.v;
    EXPECT_EQ(ForStepUp(up, c.k), static_cast<int>(c.up)) << c.v;
    EXPECT_EQ(up, c.up) << c.v;
    EXPECT_EQ(ForStepDown(down, c.k), static_cast<int>(c.down)) << c.v;
    EXPECT_EQ(down, c.down) << c.v;
  }
  int i = 7;  // an integer loop variable
  EXPECT_EQ(ForStepUp(i, 7), 8);
  EXPECT_EQ(i, 8);
  i = 9;
  EXPECT_EQ(ForStepDown(i, 7), 8);
  EXPECT_EQ(i, 8);
}

}  // namespace

// The bar count kept beside the view (Count) is the number of bars after
// every kind of change, shared or own (the pass of a formula reads it).
TEST(DataSource, TheKeptBarCountFollowsEveryChange) {
  std::vector<TickValue> history;
  for (int i = 0; i < 6; ++i) history.push_back(Bar(kMonday0900 + 60 * i, 10.0 * (i + 1)));
  FormulaBars bars, other;
  std::vector<TickValue> taken;
  struct Row {
    const char* change;
    std::function<void()> apply;
    size_t bars;  // the bars after it
  };
  const Row rows[] = {
      {"none yet", [] {}, 0},
      {"an own bar", [&] { bars.push_back(history[0]); }, 1},
      {"a move of the own bars", [&] { bars.reserve(100), bars.push_back(history[1]); }, 2},
      {"the newest taken away", [&] { bars.pop_back(); }, 1},
      {"cleared", [&] { bars.clear(); }, 0},
      {"a shared history", [&] { bars.Share(nullptr, history.data(), history.size()); }, 0},
      {"two of its bars seen", [&] { bars.SeeNext(), bars.SeeNext(); }, 2},
      {"its next bar handed as a copy", [&] { bars.SeeNextIf(history[2]); }, 3},
      {"a copy of the series", [&] { other = bars, bars = FormulaBars(other); }, 3},
      {"left for own bars by a write", [&] { bars.MutableBack().close += 1; }, 3},
      {"an edit", [&] { bars.Edit([](std::vector<TickValue>& own) { own.erase(own.begin()); }); }, 2},
      {"swapped with a shared one", [&] { other.SeeNext(), bars.swap(other); }, 4},
      {"moved in from another", [&] { bars = std::move(other); }, 2},
      {"its own bars moved out", [&] { taken = bars.TakeOwn(); }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.change);
    r.apply();
    EXPECT_EQ(bars.size(), r.bars);
    EXPECT_EQ(bars.Count(), r.bars);
  }
  EXPECT_EQ(other.Count(), other.size());
}
