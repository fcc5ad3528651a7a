// A chart pane keeps only quotes of its contract and counts down its bar.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "workspace/pane_quote.h"

namespace {

QuoteRecord Quote(const char* code, double time, double last, double preSettlement) {
  QuoteRecord q{};
  std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
  q.tradeTime = time;
  q.close = last;
  q.volume = time;  // a new trade each quote
  q.preSettlement = preSettlement;
  return q;
}

std::string Countdown(CStockGraph& g) {
  std::lock_guard lock(g.m_tickLock);
  return g.m_strCountDown;
}

TEST(PaneQuote, OwnContractOnlyAndZeroReferenceLeavesTheCountdown) {
  CStockGraph graph;
  graph.m_instr.contractCode = "rb2505";
  graph.m_nCycleValue = 5;
  graph.m_nCycleUnit = 60;
  graph.m_dLastBarTime = 1741000000;  // the last bar's start
  EXPECT_FALSE(ChartPane_ReceiveQuote(graph, Quote("rb2510", 1741000150, 3500, 3400)));
  EXPECT_TRUE(graph.m_arryTick.empty());
  EXPECT_EQ(Countdown(graph), "");
  EXPECT_FALSE(ChartPane_ReceiveQuote(graph, Quote("rb250", 1741000150, 3500, 3400)));

  EXPECT_TRUE(ChartPane_ReceiveQuote(graph, Quote("rb2505", 1741000150, 3500, 3400)));
  EXPECT_EQ(graph.m_arryTick.size(), 1u);
  EXPECT_EQ(Countdown(graph), "2分30秒");

  EXPECT_TRUE(ChartPane_ReceiveQuote(graph, Quote("rb2505", 1741000298, 3501, 0)));
  EXPECT_EQ(graph.m_arryTick.size(), 2u);
  const double last = graph.m_arryTick.back().close;  // a copy: the record is packed
  EXPECT_EQ(last, 3501);
  EXPECT_EQ(Countdown(graph), "2分30秒");

  EXPECT_TRUE(ChartPane_ReceiveQuote(graph, Quote("rb2505", 1741000298, 3502, 3400)));
  EXPECT_EQ(Countdown(graph), "2秒");
}

TEST(PaneQuote, WorkerQuotesWhileTheWindowReadsTheText) {
  CStockGraph graph;
  graph.m_instr.contractCode = "rb2505";
  graph.m_nCycleValue = 1;
  graph.m_nCycleUnit = 3600;
  graph.m_dLastBarTime = 1741000000;
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) ChartPane_ReceiveQuote(graph, Quote("rb2505", 1741000000 + i, 3500 + i, 3400));
  });
  for (int i = 0; i < 2000; ++i) {
    const std::string text = Countdown(graph);
    EXPECT_TRUE(text.empty() || text.find("秒") != std::string::npos) << text;
  }
  worker.join();
  // 3600 - 1999 = 1601 s = 26 min 41 s.
  EXPECT_EQ(Countdown(graph), "26分41秒");
  std::lock_guard lock(graph.m_tickLock);
  const double last = graph.m_arryTick.back().close;
  EXPECT_EQ(last, 3500 + 1999);
}

}  // namespace

TEST(QuoteRepaintPacer, AtMostOneRepaintAFrame) {
  QuoteRepaintPacer pacer;
  EXPECT_EQ(pacer.Wait(1000), 0);  // the first quote: at once
  pacer.Repainted(1000);
  const struct {
    std::int64_t now, wait;
  } cases[] = {
      {1000, 16},  // the same moment: the end of the frame
      {1005, 11},
      {1015, 1},
      {1016, 0},  // a frame later: at once
      {1400, 0},
      {990, 16},  // a clock that went back waits one frame at most
  };
  for (const auto& c : cases) EXPECT_EQ(pacer.Wait(c.now), c.wait) << c.now;
  pacer.Repainted(1016);
  EXPECT_EQ(pacer.Wait(1020), 12);
}
