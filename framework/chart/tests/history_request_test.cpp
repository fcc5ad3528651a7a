// When a chart asks for earlier history: four requests while the oldest bar
// stays the same, then the contract is recorded and nothing more is asked;
// a moved oldest bar or another contract asks at once; the replay program
// asks once per contract, oldest bar and period.
#include <gtest/gtest.h>

#include <vector>

#include "chart/history_request.h"
#include "chart/stock_graph.h"

namespace {

constexpr double kT0 = 1'700'000'000;

struct Chart {
  Chart() {
    g.m_nFirstIndex = -5;  // scrolled past the oldest bar
    g.m_nBarCount = 500;
    g.m_dFirstBarTime = kT0;
  }
  // Requests over `paints` paints, one flag per paint.
  std::vector<bool> Paints(ChartHistoryRequests& h, int paints, int type = 0, bool autoLoad = true) {
    std::vector<bool> out;
    for (int i = 0; i < paints; ++i) out.push_back(h.Check(g, type, autoLoad));
    return out;
  }
  CStockGraph g;
};

using Flags = std::vector<bool>;

}  // namespace

TEST(ChartHistory, FourRequestsThenTheContractIsRecorded) {
  Chart c;
  ChartHistoryRequests h(ChartVariant::Terminal);
  EXPECT_EQ(c.Paints(h, 7), (Flags{true, true, true, true, false, false, false}));
  ASSERT_EQ(h.NoMore().size(), 1u);
  EXPECT_EQ(h.NoMore()[0].contractCode, "rbZL");
  EXPECT_DOUBLE_EQ(h.NoMore()[0].firstBarTime, kT0);

  // An oldest bar that moved by a second or more asks at once; within a day
  // of the recorded one nothing more follows.
  c.g.m_dFirstBarTime = kT0 - 1;
  EXPECT_EQ(c.Paints(h, 3), (Flags{true, false, false}));
  c.g.m_dFirstBarTime = kT0 - 1.5;  // less than a second: unchanged
  EXPECT_EQ(c.Paints(h, 1), (Flags{false}));

  // Earlier still: one request, the record stands for it.
  c.g.m_dFirstBarTime = kT0 - 2 * 86400;
  EXPECT_EQ(c.Paints(h, 3), (Flags{true, false, false}));
  // More than a day after the recorded bar: asked again until recorded anew,
  // one entry per contract.
  c.g.m_dFirstBarTime = kT0 + 86400 + 2;
  EXPECT_EQ(c.Paints(h, 6), (Flags{true, true, true, true, false, false}));
  ASSERT_EQ(h.NoMore().size(), 1u);
  EXPECT_DOUBLE_EQ(h.NoMore()[0].firstBarTime, kT0 + 86400 + 2);

  // Another contract asks at once.
  c.g.m_instr.contractCode = "agZL";
  EXPECT_EQ(c.Paints(h, 1), (Flags{true}));
}

TEST(ChartHistory, WhenTheChartDoesNotAsk) {
  struct Case {
    const char* what;
    int firstIndex, bars, type;
    bool autoLoad;
  };
  const Case cases[] = {
      {"not scrolled past the oldest bar", 0, 500, 0, true},
      {"100,000 bars", -5, 100000, 0, true},
      {"auto-load off", -5, 500, 2, false},
      {"plain curves", -5, 500, 3, true},
  };
  for (const Case& k : cases) {
    Chart c;
    c.g.m_nFirstIndex = k.firstIndex;
    c.g.m_nBarCount = k.bars;
    ChartHistoryRequests h(ChartVariant::Terminal);
    EXPECT_EQ(c.Paints(h, 6, k.type, k.autoLoad), Flags(6, false)) << k.what;
  }
  Chart c;
  c.g.m_nBarCount = 99999;
  ChartHistoryRequests h(ChartVariant::Terminal);
  EXPECT_TRUE(h.Check(c.g, 2, true));

  // Losing the need starts the count again.
  Chart r;
  ChartHistoryRequests hr(ChartVariant::Terminal);
  EXPECT_EQ(r.Paints(hr, 3), (Flags{true, true, true}));
  r.g.m_nFirstIndex = 0;
  EXPECT_EQ(r.Paints(hr, 1), (Flags{false}));
  r.g.m_nFirstIndex = -5;  // three more before the record (one without the reset)
  EXPECT_EQ(r.Paints(hr, 6), (Flags{true, true, true, false, false, false}));
}

TEST(ChartHistory, TwoChartsKeepTheirOwnCounts) {
  Chart a;
  Chart b;
  b.g.m_instr.contractCode = "agZL";
  ChartHistoryRequests ha(ChartVariant::Terminal);
  ChartHistoryRequests hb(ChartVariant::Terminal);
  Flags fa, fb;
  for (int i = 0; i < 6; ++i) {
    fa.push_back(ha.Check(a.g, 0, true));
    fb.push_back(hb.Check(b.g, 0, true));
  }
  EXPECT_EQ(fa, (Flags{true, true, true, true, false, false}));
  EXPECT_EQ(fb, fa);
}

TEST(ChartHistory, MinuteChart) {
  Chart c;
  c.g.m_nFirstIndex = 0;  // the minute chart does not look at the scroll
  ChartHistoryRequests h(ChartVariant::Terminal);
  // No segments: the oldest bar lies after their start (0).
  EXPECT_EQ(c.Paints(h, 6, 1, false), (Flags{true, true, true, true, false, false}));
  c.g.m_dFirstBarTime = 0;  // no bars
  EXPECT_TRUE(h.Check(c.g, 1, false));
}

TEST(ChartHistory, ReplayAsksOncePerContractBarAndPeriod) {
  Chart c;
  ChartHistoryRequests h(ChartVariant::Replay);
  EXPECT_EQ(c.Paints(h, 6), (Flags{true, false, false, false, false, false}));
  EXPECT_TRUE(h.NoMore().empty());
  c.g.m_nCycleValue = 5;
  EXPECT_EQ(c.Paints(h, 2), (Flags{true, false}));
  c.g.m_dFirstBarTime = kT0 - 60;
  EXPECT_EQ(c.Paints(h, 2), (Flags{true, false}));
  c.g.m_instr.contractCode.clear();
  EXPECT_EQ(c.Paints(h, 2), (Flags{false, false}));
  // The minute chart: once per contract and oldest bar.
  Chart m;
  ChartHistoryRequests hm(ChartVariant::Replay);
  EXPECT_EQ(m.Paints(hm, 3, 1), (Flags{true, false, false}));
  m.g.m_dFirstBarTime = kT0 - 60;
  EXPECT_EQ(m.Paints(hm, 2, 1), (Flags{true, false}));
}
