// The filters and exits generated strategies call: time-of-day periods, the
// call-auction and session-break filter, the position's gain, the exit
// rules and closing the whole book.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "testing/suite_test.h"

namespace {

using rt_test::At;
using rt_test::Rig;

// Members are built in this order, so the installation directory exists before the rig and
// outlives it. Each test works on an instrument with one bar, which later prices overwrite.
struct Exits : ::testing::Test {
  suitetest::TempInstallDir install;
  Rig rig;
  FormulaBase& f = rig.f;
  void SetUp() override {
    auto& info = rig.data->m_instrumentDetailInfo;
    // The tick is nMinMove times dPriceScale, 1 x 0.5, so a rule of 6 ticks means 3 in price.
    info.nMinMove = 1;
    info.dPriceScale = 0.5;  // one tick is 0.5
    Bar(At(10, 0), 100);
  }
  // The newest bar's close (and the latest tick, no quote) at `time`.
  void Bar(double time, double close) {
    TickValue bar;
    bar.tradeTime = time;
    bar.open = close;
    // Without a quote a fill is held within the bar's high and low. This wide range lets the tests
    // trade at 200 or 100 unchanged, wherever the close stands.
    bar.high = 1000;
    bar.low = 1;
    bar.close = close;
    // The first call, from SetUp, adds the bar and later calls replace it, so the series never
    // grows beyond one bar.
    if (rig.data->KBarData.empty())
      rig.data->KBarData.push_back(bar);
    else
      rig.data->KBarData.MutableBack() = bar;
    rig.data->m_tv = bar;
  }
  void Close(double close) { Bar(At(10, 0), close); }
  // The third period is never used here. A pair of midnights stands for a period that is not set,
  // so a test names just the pairs it needs.
  bool Filter(const char* s1, const char* e1, const char* s2 = "00:00:00", const char* e2 = "00:00:00") {
    return f.FilterTime("不交易时段", s1, e1, s2, e2, "00:00:00", "00:00:00") != 0;
  }
};

// Both ends belong to the period: 9:00:00 and 9:30:00 are inside, 9:30:01 is out.
TEST_F(Exits, TimePeriodsOfTheDay) {
  struct Case {
    int h, m, s;
    bool morning, overnight;
  } cases[] = {
      {8, 59, 59, false, false}, {9, 0, 0, true, false},   {9, 30, 0, true, false},
      {9, 30, 1, false, false},  {23, 0, 0, false, true},  {1, 0, 0, false, true},
      {2, 30, 0, false, true},   {2, 30, 1, false, false}, {20, 59, 59, false, false},
  };
  for (const Case& c : cases) {
    Bar(At(c.h, c.m, c.s), 100);
    const std::string at = std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s);
    EXPECT_EQ(Filter("09:00:00", "09:30:00"), c.morning) << at;
    // A start later than the end wraps past midnight, so 23:00 and 1:00 both fall in 21:00 to
    // 2:30.
    EXPECT_EQ(Filter("00:00:00", "00:00:00", "21:00:00", "02:30:00"), c.overnight) << at;
    // No period: the padding pairs and texts that are no times.
    EXPECT_FALSE(Filter("00:00:00", "00:00:00")) << at;
    EXPECT_FALSE(Filter("9点", "10点")) << at;
    // One bad end voids the whole pair: 9:30:00 lies after the valid start, yet the answer stays
    // false.
    EXPECT_FALSE(Filter("09:00:00", "25:00:00")) << at;
  }
}

// A nonzero answer lets the strategy trade. The auction minutes are refused from 8:55:00 until
// just before 9:00:00, and 20:57 likewise, with or without sessions.
TEST_F(Exits, CallAuctionMinutesAndSessionBreaks) {
  struct Case {
    int h, m, s;
    bool plain, withSessions;
  } cases[] = {
      {8, 54, 59, true, false}, {8, 55, 0, false, false}, {8, 59, 59, false, false}, {9, 0, 0, true, true},
      {10, 15, 0, true, true},  {10, 20, 0, true, false}, {10, 30, 0, true, true},   {20, 57, 0, false, false},
      {21, 0, 0, true, true},   {1, 0, 0, true, true},    {15, 30, 0, true, false},
  };
  for (const Case& c : cases) {
    Bar(At(c.h, c.m, c.s), 100);
    const std::string at = std::to_string(c.h) + ":" + std::to_string(c.m);
    // The previous round left its sessions in place, and they would turn the 10:20 case false
    // here.
    rig.data->m_instrumentDetailInfo.tradeTime.clear();
    EXPECT_EQ(f.CallAuctionFilter() != 0, c.plain) << at << " without sessions";
    // Day sessions with the morning break, and a night session past midnight.
    rig.data->m_instrumentDetailInfo.tradeTime = {
        {9 * 3600, 10 * 3600 + 15 * 60}, {10 * 3600 + 30 * 60, 11 * 3600 + 30 * 60}, {21 * 3600, 2 * 3600 + 30 * 60}};
    // Known sessions also refuse the time between them: 10:20 lies in the morning break, while
    // 10:15:00 still counts as the session's end. 1:00 passes because the night session ends at a
    // smaller second than it starts.
    EXPECT_EQ(f.CallAuctionFilter() != 0, c.withSessions) << at << " with sessions";
  }
}

TEST_F(Exits, TheGainOfThePositionHeld) {
  EXPECT_EQ(f.AvgEntryPrice(), 0);
  EXPECT_EQ(f.A_OnePositionProfitLoss(), 0) << "flat";
  ASSERT_TRUE(f.Buy("rb2405", 5, 2, 100));
  Close(103);
  EXPECT_EQ(f.AvgEntryPrice(), 100);
  EXPECT_DOUBLE_EQ(f.A_OnePositionProfitLoss(), 3);
  // The position's gain multiplies the gain of one lot by the lots held, 3 x 2, while the
  // percentage is the same for one lot and for both.
  EXPECT_DOUBLE_EQ(f.A_PositionProfitLoss(), 6);
  EXPECT_DOUBLE_EQ(f.A_OnePositionProfitLossPercent(), 3);
  EXPECT_DOUBLE_EQ(f.A_PositionProfitLossPercent(), 3);
  ASSERT_TRUE(f.Sell("rb2405", 5, 2, 103));
  // With no quote, a price inside the bar is filled as asked, so the short opens at 200 though the
  // last close is 103.
  ASSERT_TRUE(f.SellShort("rb2405", 5, 1, 200));
  Close(190);
  EXPECT_EQ(f.AvgEntryPrice(), 200);
  EXPECT_DOUBLE_EQ(f.A_OnePositionProfitLoss(), 10) << "a short gains as the price falls";
  // The percentage is taken of the entry price: 10 of 200 is 5.
  EXPECT_DOUBLE_EQ(f.A_OnePositionProfitLossPercent(), 5);
}

TEST_F(Exits, FixedExitsInTicksPointsAndPercent) {
  ASSERT_TRUE(f.Buy("rb2405", 5, 1, 100));
  struct Case {
    const char* kind;
    double value;
    const char* unit;
    double close;
    bool percent, exits;
  } cases[] = {
      {"固定止盈", 6, "跳", 103, false, true},    // 6 ticks of 0.5 = 3
      {"固定止盈", 6, "跳", 102.9, false, false},
      {"固定止盈", 3, "点", 103, false, true},
      {"固定止盈", 3, "点", 102.5, false, false},
      {"固定止盈", 3, "%", 103, true, true},
      {"固定止盈", 3, "%", 102, true, false},
      {"固定止损", 4, "跳", 98, false, true},
      {"固定止损", 4, "跳", 98.5, false, false},
      {"固定止损", 4, "跳", 103, false, false},
      {"止盈", 1, "跳", 103, false, false},       // no such kind
      {"固定止盈", 1, "元", 103, false, false},   // no such unit
  };
  // A gain equal to the limit already exits. The stop of 4 ticks is 2 in price, so 98 exits and
  // 98.5, a loss of 1.5, does not.
  for (const Case& c : cases) {
    Close(c.close);
    // The caller must pass the gain in the rule's own measure: a percentage for "%", a price
    // difference for ticks and points.
    const double gain = c.percent ? f.A_OnePositionProfitLossPercent() : f.A_OnePositionProfitLoss();
    EXPECT_EQ(f.CloseProfitLoss(c.kind, c.value, c.unit, gain) != 0, c.exits)
        << c.kind << " " << c.value << c.unit << " at " << c.close;
  }
  ASSERT_TRUE(f.Sell("rb2405", 5, 1, 100));
  Close(50);
  // A loss of 50 is far beyond the stop of one tick, so only the empty book holds the exit back.
  EXPECT_FALSE(f.CloseProfitLoss("固定止损", 1, "跳", -50)) << "nothing held";
}

// The rule remembers the best gain between calls, so the order of the closes matters.
TEST_F(Exits, TrailingExitFromTheBestGainOfThisPosition) {
  ASSERT_TRUE(f.Buy("rb2405", 5, 1, 100));
  const auto trail = [&](double close) {
    Close(close);
    return f.CloseProfitLoss("移动平仓", 6, "跳", f.A_OnePositionProfitLoss()) != 0;  // 3 in price
  };
  EXPECT_FALSE(trail(101));
  EXPECT_FALSE(trail(105)) << "the best so far";
  EXPECT_FALSE(trail(102.5)) << "2.5 below the best";
  // The best gain is 5 and this one is 2. The rule just reports the exit; the position stays open
  // until the Sell that follows.
  EXPECT_TRUE(trail(102)) << "3 below the best";
  // A new position starts from its own best.
  ASSERT_TRUE(f.Sell("rb2405", 5, 1, 102));
  Close(100);
  ASSERT_TRUE(f.Buy("rb2405", 5, 1, 100));
  EXPECT_FALSE(trail(100));
  // Measured from the old best of 5, a gain of -1 would be 6 below and would exit. The new best is
  // 0, so it takes 97 to fall the full 3.
  EXPECT_FALSE(trail(99)) << "the old position's best is forgotten";
  EXPECT_TRUE(trail(97));
}

TEST_F(Exits, SteppedExit) {
  ASSERT_TRUE(f.Buy("rb2405", 5, 1, 100));
  struct Step {
    double close;
    bool exits;
  } steps[] = {
      {102, false},  // 4 ticks: below the start of 5
      {101, false},  // the start never reached
      {102.5, false},  // 5 ticks: the exit stands at break-even
      {104, false},    // best 8 ticks: one whole step of 2 beyond the start, the exit at 2 ticks
      {101.5, false},  // 3 ticks
      {101, true},     // 2 ticks
  };
  // The closes build on one another, because the exit level follows the best gain so far. At 104
  // the best is 8 ticks, (8 - 5) / 2 holds one whole step, and the exit rises to 2 ticks, which
  // 101 meets.
  for (const Step& s : steps) {
    Close(s.close);
    EXPECT_EQ(f.tijiprofit(f.MarketPosition(), f.AvgEntryPrice(), 5, 2) != 0, s.exits) << s.close;
  }
  // A short position measures its gain downward.
  ASSERT_TRUE(f.Sell("rb2405", 5, 1, 101));
  ASSERT_TRUE(f.SellShort("rb2405", 5, 1, 100));
  // A fall of 2.5 is 5 ticks, just enough to reach the start and set the exit at break-even.
  Close(97.5);
  EXPECT_FALSE(f.tijiprofit(-1, 100, 5, 2));
  Close(100);
  EXPECT_TRUE(f.tijiprofit(-1, 100, 5, 2)) << "back to break-even after the start";
  EXPECT_FALSE(f.tijiprofit(0, 100, 5, 2)) << "nothing held";
}

TEST_F(Exits, ClearAllPositionClosesBothSidesAtTheClose) {
  ASSERT_TRUE(f.Buy("rb2405", 5, 2, 100));
  // The book can hold a long and a short side at once, and the clearing must close both.
  ASSERT_TRUE(f.SellShort("rb2405", 5, 1, 100));
  Close(104);
  EXPECT_TRUE(f.ClearAllPosition());
  EXPECT_EQ(f.LogicBuyPosition(), 0);
  EXPECT_EQ(f.LogicSellPosition(), 0);
  // Two opens and two closes: the long side is closed first, then the short, each with its full
  // lots.
  ASSERT_EQ(f.m_tradeDataVec.size(), 4u);
  EXPECT_EQ(f.m_tradeDataVec[2].direction, LONG_SELL);
  EXPECT_EQ(f.m_tradeDataVec[2].vol, 2);
  EXPECT_EQ(f.m_tradeDataVec[2].price, 104);
  EXPECT_EQ(f.m_tradeDataVec[3].direction, SHORT_SELL);
  EXPECT_EQ(f.m_tradeDataVec[3].vol, 1);
  // The result tells whether anything was closed, so a second call on the empty book gives false.
  EXPECT_FALSE(f.ClearAllPosition()) << "nothing left";
}

}  // namespace
