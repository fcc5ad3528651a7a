// The probability analysis: how each opening is followed over the bars, how
// the openings are sorted into ranges of tick moves, and the table.
#include <gtest/gtest.h>

#include "figures_fixture.h"
#include "reports/probability.h"

using namespace figtest;

namespace {

const std::int64_t T0 = At(3, 9, 0);

std::vector<TickValue> Bars(const std::vector<std::pair<int, double>>& secondsAndCloses) {
  std::vector<TickValue> bars;
  for (const auto& [seconds, close] : secondsAndCloses) {
    TickValue bar;
    bar.tradeTime = static_cast<double>(T0 + seconds);
    bar.close = close;
    bars.push_back(bar);
  }
  return bars;
}

InstrumentDetailInfo Tick(double size) {
  InstrumentDetailInfo info;
  info.dMinChange = size;
  return info;
}

using Rows = std::vector<std::vector<std::string>>;

Rows Table(ProbabilityAnalysis& analysis) {
  std::vector<std::string> headers;
  Rows rows;
  analysis.GetTable(headers, rows);
  EXPECT_EQ(headers, (std::vector<std::string>{"序号", "操作", "涨跌跳数范围", "次数/总次数", "概率(%)"}));
  return rows;
}

}  // namespace

TEST(ProbabilityAnalysis, APositionIsFollowedUntilItsMoveOrItsTimeIsOver) {
  // Long at 1000 passes 0.25 % at 1003 after 5 minutes ((1003 - 1000) / 1003
  // = 0.299 %; 1002 gave 0.1996 %); long at 1005 never does (it would need a
  // close above 1007.52) and is measured at the first bar more than 600 s
  // after its opening (660 s, 999); short at 1004 passes at the first bar,
  // 1001 ((1004 - 1001) / 1001 = 0.2997 %); the closing trades are no
  // positions; a long opened after the last bar is never followed.
  const std::vector<TradeType> trades = {
      Trade("A", kOpenLong, 1000, 1, T0),       Trade("A", kOpenLong, 1005, 2, T0),
      Trade("A", kOpenShort, 1004, 1, T0),      Trade("A", kCloseLong, 1001, 1, T0 + 60),
      Trade("A", kCloseShort, 1009, 1, T0 + 60), Trade("A", kOpenLong, 1000, 1, T0 + 5000)};
  const std::vector<TickValue> bars = Bars({{60, 1001}, {120, 1002}, {180, 1002}, {240, 1001}, {300, 1003},
                                            {360, 1004}, {420, 1002}, {480, 1001}, {540, 1000}, {600, 1004},
                                            {660, 999}, {720, 1010}});
  ProbabilityAnalysis analysis;
  analysis.Run(bars, trades, Tick(1));
  const std::vector<ProbabilityPosition> p = analysis.Positions();
  ASSERT_EQ(p.size(), 4u);
  struct Expected {
    int kind;
    bool done;
    std::int64_t lastTime;
    double lastClose, tickMove, highClose, lowClose;
  };
  const Expected expected[] = {
      {kOpenLong, true, T0 + 300, 1003, 3, 1003, 1000},
      {kOpenLong, true, T0 + 660, 999, -6, 1005, 1005},
      {kOpenShort, true, T0 + 60, 1001, -3, 1004, 1001},
      {kOpenLong, false, 0, 0, 0, 1000, 1000},
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    SCOPED_TRACE("position " + std::to_string(i));
    EXPECT_EQ(p[i].kind, expected[i].kind);
    EXPECT_EQ(p[i].done, expected[i].done);
    EXPECT_EQ(p[i].lastTime, expected[i].lastTime);
    EXPECT_EQ(p[i].lastClose, expected[i].lastClose);
    EXPECT_DOUBLE_EQ(p[i].tickMove, expected[i].tickMove);
    EXPECT_EQ(p[i].highClose, expected[i].highClose);
    EXPECT_EQ(p[i].lowClose, expected[i].lowClose);
    EXPECT_TRUE(p[i].counted);
    EXPECT_EQ(p[i].maxSeconds, 600);
    EXPECT_EQ(p[i].stopPercent, 0.25);
  }
}

TEST(ProbabilityAnalysis, OpeningsAreCountedIntoRangesOfTickMoves) {
  struct Case {
    const char* name;
    std::vector<TradeType> trades;
    std::vector<TickValue> bars;
    double tick;
    Rows rows;
  };
  const std::vector<Case> cases = {
      // Both move 2 ticks: the step becomes 1 and both land in [2, 3).
      {"all positions end with the same move",
       {Trade("A", kOpenLong, 100, 1, T0), Trade("A", kOpenLong, 100, 1, T0 + 10)},
       Bars({{601, 102}, {700, 102}}),
       1,
       {{"1", "开多", "2-3", "2/2", "100.00"}}},
      // Moves -7.5, 12.3 and -0.5 (tick 0.5): n = 19, step 1 from -7.5;
      // [-7.5, -6.5) reads -7--6, [-0.5, 0.5) 0-0, [11.5, 12.5) 11-12.
      {"moves from -7.5 to 12.3",
       {Trade("A", kOpenLong, 100, 1, T0), Trade("A", kOpenLong, 100, 1, T0 + 1000),
        Trade("A", kOpenLong, 100, 1, T0 + 2000)},
       Bars({{601, 96.25}, {1601, 106.15}, {2601, 99.75}}),
       0.5,
       {{"1", "开多", "-7--6", "1/3", "33.33"}, {"2", "开多", "0-0", "1/3", "33.33"},
        {"3", "开多", "11-12", "1/3", "33.33"}}},
      // Moves -100 and +100: exactly 200 apart, step 2.
      {"moves exactly 200 apart",
       {Trade("A", kOpenLong, 200, 1, T0), Trade("A", kOpenLong, 200, 1, T0 + 1000)},
       Bars({{601, 100}, {1601, 300}}),
       1,
       {{"1", "开多", "-100--98", "1/2", "50.00"}, {"2", "开多", "100-102", "1/2", "50.00"}}},
      // Moves -60 and +190: 250 apart, not a multiple of 100, so the step is
      // 250 / 100 + 1 = 3 (whole), not 2.5: +190 lands in [189, 192).
      {"moves 250 apart",
       {Trade("A", kOpenLong, 200, 1, T0), Trade("A", kOpenLong, 200, 1, T0 + 1000)},
       Bars({{601, 140}, {1601, 390}}),
       1,
       {{"1", "开多", "-60--57", "1/2", "50.00"}, {"2", "开多", "189-192", "1/2", "50.00"}}},
      {"a contract without a tick size",
       {Trade("A", kOpenLong, 100, 1, T0), Trade("A", kOpenShort, 100, 1, T0 + 1000)},
       Bars({{601, 104}, {1601, 93}}),
       0,
       {{"1", "开空", "0-1", "1/1", "100.00"}, {"2", "开多", "0-1", "1/1", "100.00"}}},
      // Both fall 2 ticks at the same bar: short bins first.
      {"a long and a short opening on one bar",
       {Trade("A", kOpenLong, 100, 1, T0), Trade("A", kOpenShort, 100, 3, T0)},
       Bars({{601, 98}}),
       1,
       {{"1", "开空", "-2--1", "1/1", "100.00"}, {"2", "开多", "-2--1", "1/1", "100.00"}}},
      // The later opening comes after the last bar: move 0, still counted.
      {"a position opened after the last bar",
       {Trade("A", kOpenLong, 100, 1, T0), Trade("A", kOpenLong, 100, 1, T0 + 5000)},
       Bars({{601, 103}}),
       1,
       {{"1", "开多", "0-1", "1/2", "50.00"}, {"2", "开多", "3-4", "1/2", "50.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbabilityAnalysis analysis;
    analysis.Run(c.bars, c.trades, Tick(c.tick));
    EXPECT_EQ(Table(analysis), c.rows);
    // Over the bars' times and closes held apart.
    std::vector<double> times, closes;
    for (const TickValue& bar : c.bars) {
      times.push_back(bar.tradeTime);
      closes.push_back(bar.close);
    }
    ProbabilityAnalysis apart;
    apart.Run(times, closes, c.trades, Tick(c.tick));
    EXPECT_EQ(Table(apart), c.rows);
  }
}

TEST(ProbabilityAnalysis, BinsOfAKindCountItsOpenings) {
  // Moves -100 and +100 (step 2): 200 bins of width 2 from -100, each with the
  // kind's total; the short bins are laid the same way and count nothing.
  ProbabilityAnalysis analysis;
  analysis.Run(Bars({{601, 100}, {1601, 300}}),
               {Trade("A", kOpenLong, 200, 1, T0), Trade("A", kOpenLong, 200, 1, T0 + 1000)}, Tick(1));
  const std::vector<ProbabilityBin> longBins = analysis.Bins(kOpenLong);
  ASSERT_EQ(longBins.size(), 200u);
  EXPECT_EQ(longBins[1].from, -98);
  EXPECT_EQ(longBins[1].to, -96);
  EXPECT_EQ(longBins[100].from, 100);
  EXPECT_EQ(longBins[100].count, 1);
  EXPECT_EQ(longBins[100].total, 2);
  EXPECT_EQ(longBins[100].probability, 0.5);
  EXPECT_EQ(longBins[199].to, 300);
  const std::vector<ProbabilityBin> shortBins = analysis.Bins(kOpenShort);
  ASSERT_EQ(shortBins.size(), 200u);
  EXPECT_EQ(shortBins[1].from, -98);
  EXPECT_EQ(shortBins[0].total, 0);

  // A run replaces the analysis: the next one's openings alone are counted.
  analysis.Run(Bars({{601, 98}}), {Trade("A", kOpenShort, 100, 1, T0)}, Tick(1));
  EXPECT_EQ(analysis.Positions().size(), 1u);
  EXPECT_EQ(Table(analysis), (Rows{{"1", "开空", "-2--1", "1/1", "100.00"}}));
}

TEST(ProbabilityAnalysis, BeforeAnyRunTheTableHasHeadersOnly) {
  ProbabilityAnalysis analysis;
  EXPECT_TRUE(Table(analysis).empty());
}
