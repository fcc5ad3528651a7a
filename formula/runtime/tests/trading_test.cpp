// Trading functions, the logical position book, the closing windows and the
// account and quote queries.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "testing/suite_test.h"

// Every conversion to local time the run-time makes is counted (and passed on
// to the C library's).
namespace {
std::atomic<long> g_localTimeReads{0};
}  // namespace

extern "C" struct tm* localtime_r(const time_t* __restrict t, struct tm* __restrict out) noexcept {
  using Fn = struct tm* (*)(const time_t*, struct tm*);
  static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "localtime_r"));
  ++g_localTimeReads;
  return next(t, out);
}

namespace {

using rt_test::At;
using rt_test::kMidnight;
using rt_test::Rig;

// A rig with one bar (high 105, low 95, close 100) and a quote, in an
// installation of its own (live orders write the strategy log).
struct Book : ::testing::Test {
  suitetest::TempInstallDir install;
  Rig rig;
  FormulaBase& f = rig.f;
  void SetUp() override {
    auto& info = rig.data->m_instrumentDetailInfo;
    info.dOnePriceMoney = 10;
    info.dMargin = 0.1;
    Quote(At(10, 0), 100, 100.5, 99.5);
  }
  void Quote(double time, double last, double ask, double bid) {
    TickValue bar;
    bar.tradeTime = time;
    bar.open = 100;
    bar.high = 105;
    bar.low = 95;
    bar.close = last;
    if (rig.data->KBarData.empty()) {
      rig.data->KBarData.push_back(bar);
    } else {
      rig.data->KBarData.MutableBack() = bar;
    }
    TickValue& tv = rig.data->m_tv;
    tv = bar;
    tv.sellPrice = ask;
    tv.buyPrice = bid;
  }
};

TEST_F(Book, FillPrices) {
  struct Case {
    const char* what;
    SIGNAL_KIND direction;
    double price, ask, bid, fill;
  } cases[] = {
      {"buy above the market: capped at the ask", LONG_BUY, 101, 100.5, 99.5, 100.5},
      {"buy below the last: the last", LONG_BUY, 99, 100.5, 99.5, 100},
      {"buy between last and ask", LONG_BUY, 100.2, 100.5, 99.5, 100.2},
      {"sell below the market: the bid", LONG_SELL, 99, 100.5, 99.5, 99.5},
      {"sell above the last: the last", LONG_SELL, 101, 100.5, 99.5, 100},
      {"short close buys like a buy", SHORT_SELL, 101, 100.5, 99.5, 100.5},
      {"short open sells like a sell", SHORT_BUY, 99, 100.5, 99.5, 99.5},
      {"no quote, above the high: the high", LONG_BUY, 110, 0, 0, 105},
      {"no quote, below the low: the low", LONG_SELL, 90, 0, 0, 95},
      {"no quote, inside the bar: the price", LONG_BUY, 101, 0, 0, 101},
      {"buy with no ask: not capped", LONG_BUY, 101, 0, 99.5, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.ClearSelf();
    Quote(At(10, 0), 100, c.ask, c.bid);
    f.m_logicPositionLongCount = f.m_logicPositionShortCount = 1;  // something to close
    ASSERT_EQ(f.MakeHisTradeData(c.direction, 1, c.price), 1);
    ASSERT_EQ(f.m_tradeDataVec.size(), 1u);
    EXPECT_DOUBLE_EQ(f.m_tradeDataVec[0].price, c.fill);
  }
}

TEST_F(Book, RecordsAndRunningAveragePrice) {
  Quote(At(10, 0), 100, 0, 0);  // no quote: fills at the price inside the bar
  EXPECT_TRUE(f.Buy("rb2405", 5, 1, 100));
  EXPECT_TRUE(f.Buy("rb2405", 5, 1, 104));
  EXPECT_TRUE(f.Buy("rb2405", 5, 2, 101));
  EXPECT_EQ(f.m_logicPositionLongCount, 4);
  EXPECT_DOUBLE_EQ(f.LogicBuyAvgPrice(), 101.5);
  EXPECT_TRUE(f.Sell("rb2405", 5, 1, 102));  // a partial close keeps the average
  EXPECT_EQ(f.LogicBuyPosition(), 3);
  EXPECT_DOUBLE_EQ(f.LogicBuyAvgPrice(), 101.5);
  EXPECT_TRUE(f.Sell("rb2405", 5, 3, 102));
  EXPECT_EQ(f.LogicBuyPosition(), 0);
  EXPECT_EQ(f.LogicBuyAvgPrice(), 0);
  EXPECT_TRUE(f.SellShort("rb2405", 5, 2, 98));
  EXPECT_EQ(f.MarketPosition(), -1);
  EXPECT_DOUBLE_EQ(f.LogicSellAvgPrice(), 98);
  ASSERT_EQ(f.m_tradeDataVec.size(), 6u);
  const TradeType& t = f.m_tradeDataVec.back();
  EXPECT_EQ(t.strCode, "rb2405");
  EXPECT_EQ(t.direction, SHORT_BUY);
  EXPECT_EQ(t.vol, 2);
  EXPECT_EQ(t.tradeTime, At(10, 0));
  EXPECT_EQ(t.fee, 0);  // index of the newest bar
  EXPECT_TRUE(rig.recorder.calls.empty());  // history runs never reach the host
}

TEST_F(Book, ClosesBookOnlyWhatIsHeld) {
  Quote(At(10, 0), 100, 0, 0);
  f.m_formulaAutoTradeParam.isSetParam = true;
  f.SetInitMoney(10000);
  ASSERT_TRUE(f.Buy("rb", 5, 3, 100));
  EXPECT_DOUBLE_EQ(f.m_useMoney, 10000 - 100 * 10 * 3 * 0.1);
  // Closing 5 when 3 are held books 3 and returns the margin of 3.
  ASSERT_TRUE(f.Sell("rb", 5, 5, 100));
  EXPECT_EQ(f.m_tradeDataVec.back().vol, 3);
  EXPECT_EQ(f.m_logicPositionLongCount, 0);
  EXPECT_DOUBLE_EQ(f.m_useMoney, 10000);
  // Nothing held: nothing booked.
  EXPECT_FALSE(f.Sell("rb", 5, 1, 100));
  EXPECT_FALSE(f.BuyToCover("rb", 5, 1, 100));
  // Zero lots are never recorded.
  EXPECT_FALSE(f.Buy("rb", 5, 0, 100));
  EXPECT_FALSE(f.Buy("rb", 5, -2, 100));
  EXPECT_EQ(f.m_tradeDataVec.size(), 2u);
  // A close of -1 lots closes the whole side.
  ASSERT_TRUE(f.Buy("rb", 5, 2, 100));
  ASSERT_TRUE(f.Sell("rb", 5, -1, 100));
  EXPECT_EQ(f.m_tradeDataVec.back().vol, 2);
  EXPECT_EQ(f.m_logicPositionLongCount, 0);
  EXPECT_DOUBLE_EQ(f.m_useMoney, 10000);
}

TEST_F(Book, MoneyAndAutomaticTradingParameters) {
  Quote(At(10, 0), 100, 0, 0);
  auto& p = f.m_formulaAutoTradeParam;
  p.isSetParam = true;
  p.nBuyNum = 2;
  f.SetInitMoney(0);
  EXPECT_FALSE(f.Buy("rb", 5, 1, 100));  // not enough money: refused, nothing recorded
  EXPECT_TRUE(f.m_tradeDataVec.empty());
  f.SetInitMoney(1000);
  p.dAddPrice = 1.5;
  ASSERT_TRUE(f.Buy("rb", 5, 1, 100));
  EXPECT_EQ(f.m_tradeDataVec.back().vol, 2);      // the fixed lot count
  EXPECT_EQ(f.m_tradeDataVec.back().price, 101.5);  // a buy pays the addition
  EXPECT_DOUBLE_EQ(f.m_useMoney, 1000 - 101.5 * 10 * 2 * 0.1);
  ASSERT_TRUE(f.Sell("rb", 5, 1, 100));
  EXPECT_EQ(f.m_tradeDataVec.back().price, 98.5);  // a sell gives it up
  EXPECT_DOUBLE_EQ(f.m_useMoney, 1000 - 101.5 * 10 * 2 * 0.1 + 98.5 * 10 * 2 * 0.1);
  p.dAddPrice = -200000;  // below the valid range: not applied
  ASSERT_TRUE(f.Buy("rb", 5, 1, 100));
  EXPECT_EQ(f.m_tradeDataVec.back().price, 100);
  f.m_IsEnableTrade = false;
  EXPECT_FALSE(f.Buy("rb", 5, 1, 100));
}

TEST_F(Book, AnOpenThatWouldLeaveNoMoneyIsRefused) {
  Quote(At(10, 0), 100, 0, 0);
  rig.data->m_instrumentDetailInfo.dMargin = 0.25;  // 2 lots at 100: margin 100 x 10 x 2 x 0.25 = 500
  f.m_formulaAutoTradeParam.isSetParam = true;
  f.SetInitMoney(500);
  EXPECT_FALSE(f.Buy("rb", 5, 2, 100));  // exactly nothing left
  EXPECT_TRUE(f.m_tradeDataVec.empty());
  EXPECT_EQ(f.m_useMoney, 500);
  f.SetInitMoney(500.5);
  EXPECT_TRUE(f.Buy("rb", 5, 2, 100));
  EXPECT_DOUBLE_EQ(f.m_useMoney, 0.5);
}

TEST_F(Book, TradingWindows) {
  auto& p = f.m_formulaAutoTradeParam;
  p.isSetTradeTime = true;
  p.tradeTime1 = 9 * 3600;
  p.tradeTime2 = 15 * 3600;
  p.isSetFilterTime1 = true;
  p.filterTime1 = 9 * 3600 + 30 * 60;
  p.filterTime2 = 9 * 3600 + 45 * 60;
  p.isSetFilterTime2 = true;
  p.filterTime3 = 11 * 3600 + 30 * 60;
  p.filterTime4 = 13 * 3600 + 30 * 60;
  p.isSetFilterTime3 = true;
  p.filterTime5 = 14 * 3600;
  p.filterTime6 = 14 * 3600 + 10 * 60;
  p.isCloseEveryDay = true;
  p.sellTime = 14 * 3600 + 55 * 60;
  p.sellTimeEnd = 15 * 3600;
  struct Case {
    double time;
    bool can;
  } cases[] = {{At(8, 59, 59), false}, {At(9, 0), true},       {At(9, 29, 59), true},  {At(9, 30), false},
               {At(9, 45), false},     {At(9, 45, 1), true},   {At(11, 30), false},    {At(13, 30), false},
               {At(13, 30, 1), true},  {At(13, 59, 59), true}, {At(14, 0), false},     {At(14, 10), false},
               {At(14, 10, 1), true},  {At(14, 54, 59), true}, {At(14, 55), false},    {At(15, 0), false},
               {At(15, 0, 1), false}};
  for (const Case& c : cases) {
    Quote(c.time, 100, 100.5, 99.5);
    EXPECT_EQ(f.CanTrade(), c.can) << c.time - kMidnight;
  }
  p.isSetTradeTime = false;
  Quote(At(15, 0, 1), 100, 100.5, 99.5);
  EXPECT_TRUE(f.CanTrade());  // after the closing window trading is allowed again
  Quote(At(14, 57), 100, 100.5, 99.5);
  EXPECT_FALSE(f.Buy("rb", 5, 1, 100));
}

// The closing-window check that ends every run, and the window check of a
// trade, read the local clock only when a window asks for it: the C
// library's conversion is the costliest part of a run.
TEST_F(Book, TheClockIsReadOnlyWhenAWindowIsOn) {
  using Param = FormulaAutoTradeParam;
  struct Case {
    bool Param::*flag;  // null: every window off
    bool clearingReads, tradingReads;
  } cases[] = {
      {nullptr, false, false},
      {&Param::isCloseEveryDay, true, true},
      {&Param::isCloseEndDay, true, true},
      {&Param::isSetTradeTime, false, true},
      {&Param::isSetFilterTime1, false, true},
      {&Param::isSetFilterTime2, false, true},
      {&Param::isSetFilterTime3, false, true},
  };
  for (const Case& c : cases) {
    f.m_formulaAutoTradeParam = Param();
    if (c.flag != nullptr) f.m_formulaAutoTradeParam.*c.flag = true;
    long before = g_localTimeReads;
    f.ClearPosition();
    EXPECT_EQ(g_localTimeReads > before, c.clearingReads);
    before = g_localTimeReads;
    f.CanTrade();
    f.MakeHisTradeData(LONG_BUY, 1, 100);
    EXPECT_EQ(g_localTimeReads > before, c.tradingReads);
  }
}

TEST_F(Book, DailyClosingWindowClearsTheBookAndAsksTheHostOncePerDay) {
  suitetest::TempInstallDir install;
  install.write("system/error/.keep", "");
  auto& p = f.m_formulaAutoTradeParam;
  p.isCloseEveryDay = true;
  p.sellTime = 14 * 3600 + 55 * 60;
  p.sellTimeEnd = 15 * 3600;
  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.orderAnswer = 0;  // the host refuses the orders; the book still holds them
  Quote(At(14, 0), 100, 100.5, 99.5);
  f.Buy("rb", 5, 2, 100);
  f.SellShort("rb", 5, 1, 100);
  ASSERT_EQ(f.m_logicPositionLongCount, 2);
  ASSERT_EQ(f.m_logicPositionShortCount, 1);
  rig.recorder.calls.clear();

  Quote(At(14, 57), 100, 100.5, 99.5);
  f.ClearPosition();
  EXPECT_EQ(f.m_logicPositionLongCount, 0);
  EXPECT_EQ(f.m_logicPositionShortCount, 0);
  ASSERT_EQ(f.m_tradeDataVec.size(), 4u);
  // The current revision books the clearing closes at the bid.
  EXPECT_EQ(f.m_tradeDataVec[2].direction, LONG_SELL);
  EXPECT_EQ(f.m_tradeDataVec[2].price, 99.5);
  EXPECT_EQ(f.m_tradeDataVec[3].direction, SHORT_SELL);
  EXPECT_EQ(f.m_tradeDataVec[3].price, 99.5);
  // More ticks in the window: no second request the same day.
  Quote(At(14, 58), 100, 100.5, 99.5);
  f.ClearPosition();
  Quote(At(14, 59), 100, 100.5, 99.5);
  f.ClearPosition();
  std::vector<rt_test::Call> clears;
  for (const auto& c : rig.recorder.calls)
    if (c.entry == "query" && c.numbers[1] == 43) clears.push_back(c);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].numbers[0], 5);  // the strategy id
  EXPECT_EQ(clears[0].text, "");
  // The next day's window asks again.
  Quote(At(14, 57) + 86400, 100, 100.5, 99.5);
  f.ClearPosition();
  clears.clear();
  for (const auto& c : rig.recorder.calls)
    if (c.entry == "query" && c.numbers[1] == 43) clears.push_back(c);
  EXPECT_EQ(clears.size(), 2u);
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find("策略内部 每日清仓  m_logicPositionLongCount=2,m_logicPositionShortCount=1   \r\n"),
            std::string::npos);
  EXPECT_NE(log.find("策略内部成功发单  count=2,price=99.50"), std::string::npos) << log;
}

// A live opening order inside a closing window would open a position after
// the host was asked to clear the strategy's: it never reaches the host.
// Closing orders still do.
TEST_F(Book, LiveOpensNeverReachTheHostInsideAClosingWindow) {
  auto& p = f.m_formulaAutoTradeParam;
  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.orderAnswer = 1;
  auto orders = [&] {
    std::vector<double> kinds;
    for (const auto& c : rig.recorder.calls)
      if (c.entry == "order") kinds.push_back(c.numbers[0]);
    rig.recorder.calls.clear();
    return kinds;
  };
  for (const bool lastDay : {false, true}) {
    SCOPED_TRACE(lastDay ? "last-day window" : "daily window");
    suitetest::TempInstallDir install;
    p = FormulaAutoTradeParam{};
    (lastDay ? p.isCloseEndDay : p.isCloseEveryDay) = true;
    (lastDay ? p.endCloseTime : p.sellTime) = 14 * 3600 + 55 * 60;
    (lastDay ? p.endCloseTimeEnd : p.sellTimeEnd) = 15 * 3600;
    rig.recorder.calls.clear();

    Quote(At(14, 54, 59), 100, 100.5, 99.5);  // before the window: the order goes out
    EXPECT_TRUE(f.Buy("rb", 5, 1, 100));
    EXPECT_EQ(orders(), std::vector<double>{LONG_BUY});
    f.ClearSelf();

    Quote(At(14, 57), 100, 100.5, 99.5);
    f.ClearPosition();
    EXPECT_FALSE(f.Buy("rb", 5, 1, 100));
    EXPECT_FALSE(f.SellShort("rb", 5, 1, 100));
    EXPECT_EQ(f.MarketPosition(), 0);
    EXPECT_TRUE(f.Sell("rb", 5, 1, 100));
    EXPECT_TRUE(f.BuyToCover("rb", 5, 1, 100));
    EXPECT_EQ(orders(), (std::vector<double>{LONG_SELL, SHORT_SELL}));

    Quote(At(15, 0), 100, 100.5, 99.5);  // the window's last second
    EXPECT_FALSE(f.SellShort("rb", 5, 1, 100));
    EXPECT_TRUE(orders().empty());
    Quote(At(15, 0, 1), 100, 100.5, 99.5);
    EXPECT_TRUE(f.SellShort("rb", 5, 1, 100));
    EXPECT_EQ(orders(), std::vector<double>{SHORT_BUY});
    f.ClearSelf();
  }
}

TEST_F(Book, LastDayWindowAndFixedLotsClearStepByStep) {
  auto& p = f.m_formulaAutoTradeParam;
  Quote(At(14, 0), 100, 0, 0);
  f.Buy("rb", 5, 5, 100);
  p.isSetParam = true;
  p.nBuyNum = 2;
  p.isCloseEndDay = true;
  p.endCloseTime = 14 * 3600 + 50 * 60;
  p.endCloseTimeEnd = 14 * 3600 + 59 * 60;
  const int expected[] = {3, 1, 0};
  for (int left : expected) {
    Quote(At(14, 52), 100, 0, 0);  // no quote: the close is booked at the last price, never at 0
    f.ClearPosition();
    EXPECT_EQ(f.m_logicPositionLongCount, left);
    EXPECT_EQ(f.m_tradeDataVec.back().price, 100);
  }
}

TEST_F(Book, LiveOrdersReachTheHostWithTheCallersArguments) {
  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.orderAnswer = 1;
  EXPECT_TRUE(f.Sell("ag2406", 9, 3, 101.25));  // nothing held: the book refuses, the host accepts
  ASSERT_EQ(rig.recorder.calls.size(), 1u);
  EXPECT_EQ(rig.recorder.calls[0].text, "ag2406");
  EXPECT_EQ(rig.recorder.calls[0].numbers, (std::vector<double>{LONG_SELL, 3, 101.25, 9}));
  rig.recorder.orderAnswer = 0;
  EXPECT_TRUE(f.Buy("rb", 5, 1, 100));  // booked, though the host refused
  rig.recorder.calls.clear();
  EXPECT_TRUE(f.LogicBuy("rb", 5, 1, 100));
  EXPECT_FALSE(f.LogicSellShort("rb", 5, 0, 100));
  EXPECT_FALSE(f.LogicBuyToCover("rb", 5, 1, 100));  // nothing held short
  ASSERT_EQ(rig.recorder.calls.size(), 2u);  // LogicBuy and LogicBuyToCover tell the host
  EXPECT_EQ(rig.recorder.calls[0].numbers, (std::vector<double>{5, 35}));
}

TEST_F(Book, LiveOrderTracesAreDebuggerOutputShownOnlyWhenAsked) {
  if (kFormulaPhoneBuild) GTEST_SKIP() << "the phone build prints its traces";
  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.orderAnswer = 1;
  const char* const kVariable = "SUITE_DEBUG_TRACE";
  {
    const suitetest::ScopedEnv quiet(kVariable, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(f.Buy("rb", 5, 1, 100));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  std::string shown;
  {
    const suitetest::ScopedEnv asked(kVariable, "1");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(f.Buy("rb", 5, 1, 100));
    shown = ::testing::internal::GetCapturedStderr();
  }
  EXPECT_NE(shown.find("策略操作 Buy m_IsEnableTrade=1"), std::string::npos) << shown;
  EXPECT_EQ(rig.recorder.calls.size(), 2u);  // both orders reached the host all the same
}

TEST_F(Book, MarketPositionStatus) {
  f.m_logicPositionShortCount = 2;
  struct Case {
    int ps;
    Bool his;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 0}, {-1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(f.MarketPositionStatus(static_cast<FormulaBase::PositionStatus>(c.ps)), c.his) << c.ps;
  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.queryAnswer = 1;
  EXPECT_TRUE(f.MarketPositionStatus(FormulaBase::Status_HasLongPosition));
  EXPECT_FALSE(f.MarketPositionStatus(FormulaBase::Status_HasNoShortPosition));
  ASSERT_EQ(rig.recorder.calls.size(), 2u);
  EXPECT_EQ(rig.recorder.calls[0].text, "rb2405");
  EXPECT_EQ(rig.recorder.calls[0].numbers, (std::vector<double>{5, 28}));
  EXPECT_EQ(rig.recorder.calls[1].numbers, (std::vector<double>{5, 29}));
}

TEST_F(Book, QueryAnswersInHistoryAndLiveRuns) {
  rig.data->KBarData.Edit([](std::vector<TickValue>& bars) {
    bars.insert(bars.begin(), rt_test::Bar(At(9, 59), 90));
    bars.front().volume = 7;
    bars.back().volume = 8;
  });
  rig.data->m_tv.volume = 0;
  rig.data->m_tv.sellVolume = 3;
  rig.data->m_tv.buyVolume = 4;
  f.m_logicPositionLongCount = 2;
  f.m_logicPositionShortCount = 1;
  f.m_dModalLongPositionAvgPrice = 101;
  rig.data->m_instrumentDetailInfo.nMinMove = 2;
  rig.data->m_instrumentDetailInfo.dPriceScale = 0.5;
  struct Case {
    const char* what;
    std::function<double()> call;
    double his;
  } cases[] = {
      {"A_TotalPosition", [&] { return f.A_TotalPosition(99); }, 3},
      {"A_BuyPosition", [&] { return f.A_BuyPosition(99); }, 2},
      {"A_TodayBuyPosition", [&] { return f.A_TodayBuyPosition(99); }, 2},
      {"A_SellPosition", [&] { return f.A_SellPosition(99); }, 1},
      {"A_TodaySellPosition", [&] { return f.A_TodaySellPosition(99); }, 1},
      {"A_BuyAvgPrice", [&] { return f.A_BuyAvgPrice(99); }, 101},
      {"A_SellAvgPrice", [&] { return f.A_SellAvgPrice(99); }, 0},
      {"Q_AskPrice(0)", [&] { return f.Q_AskPrice("x", 0); }, 100.5},
      {"Q_AskPrice(1)", [&] { return f.Q_AskPrice("x", 1); }, 90},
      {"Q_BidPrice(0)", [&] { return f.Q_BidPrice("x", 0); }, 99.5},
      {"Q_Last", [&] { return f.Q_Last("x"); }, 100},
      {"Q_LastVol", [&] { return f.Q_LastVol("x"); }, 8},
      {"Q_AskVol(0)", [&] { return f.Q_AskVol("x", 0); }, 3},
      {"Q_AskVol(1)", [&] { return f.Q_AskVol("x", 1); }, 7},
      {"Q_BidVol(0)", [&] { return f.Q_BidVol("x", 0); }, 4},
      {"Q_BidPrice(1)", [&] { return f.Q_BidPrice("x", 1); }, 90},
      {"Q_BidVol(1)", [&] { return f.Q_BidVol("x", 1); }, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.his) << c.what;
  EXPECT_TRUE(rig.recorder.calls.empty());
  EXPECT_EQ(f.OneJump(), 1);
  // A one-sided quote and zero quote volumes fall back to the bars.
  rig.data->m_tv.buyPrice = 0;
  EXPECT_EQ(f.Q_AskPrice("x", 0), 100);
  EXPECT_EQ(f.Q_BidPrice("x", 0), 100);
  rig.data->m_tv.buyPrice = 99.5;
  rig.data->m_tv.sellPrice = 0;
  EXPECT_EQ(f.Q_AskPrice("x", 0), 100);
  EXPECT_EQ(f.Q_BidPrice("x", 0), 100);
  rig.data->m_tv.sellVolume = rig.data->m_tv.buyVolume = 0;
  EXPECT_EQ(f.Q_AskVol("x", 0), 8);
  EXPECT_EQ(f.Q_BidVol("x", 0), 8);

  f.m_handleDatahrType = REAL_DATA;
  rig.recorder.queryAnswer = 77;
  for (const Case& c : cases) EXPECT_EQ(c.call(), 77) << c.what;
  // Account queries name the formula's own instrument and strategy; quote
  // queries pass the caller's instrument and index on.
  EXPECT_EQ(rig.recorder.calls[4].text, "rb2405");
  EXPECT_EQ(rig.recorder.calls[4].numbers, (std::vector<double>{5, 29}));
  EXPECT_EQ(rig.recorder.calls[8].text, "x");
  EXPECT_EQ(rig.recorder.calls[8].numbers, (std::vector<double>{1, 7}));
  EXPECT_EQ(rig.recorder.calls[10].numbers, (std::vector<double>{0, 9}));
}

}  // namespace
