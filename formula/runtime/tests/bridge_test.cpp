// The host bridge: each operation reaches its callback entry with its code
// and arguments; the indicator cache; drawing records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "harness.h"
#include "testing/suite_test.h"

namespace {

using rt_test::Recorder;
using rt_test::Rig;

// Table-driven: a row makes one SysFunction call and states the single host record it must leave,
// namely which entry was called, the text passed and the numbers in order. Orders send their code
// first and the second argument last, so Buy("rb", 9, 3, 3500.5) arrives as {3, 3, 3500.5, 9}.
// Queries send the id and then the host's number, with -1 where the call takes no id.
TEST(SysFunction, EveryOperationReachesItsEntry) {
  struct Case {
    const char* what;
    // Wraps the call so that int, double and void operations all compare as double; the void ones
    // return 0 from the lambda itself, which says nothing about the host's answer.
    std::function<double(SysFunction&)> call;
    const char* entry;
    const char* text;
    std::vector<double> numbers;
    // What the caller gets back: the recorder's fixed answer for the entry, 42 for an indicator, 7
    // for a query and 1 for an order or handle call.
    double result;
  };
  const Case cases[] = {
      {"GetIndicatorValue", [](SysFunction& s) { return s.GetIndicatorValue("MA@MA5", 2, 9); }, "indicator",
       "MA@MA5", {2, 9}, 42},
      {"Buy", [](SysFunction& s) { return double(s.Buy("rb", 9, 3, 3500.5)); }, "order", "rb", {3, 3, 3500.5, 9}, 1},
      {"Sell", [](SysFunction& s) { return double(s.Sell("rb", 9, 2, 1)); }, "order", "rb", {4, 2, 1, 9}, 1},
      {"SellShort", [](SysFunction& s) { return double(s.SellShort("rb", 9, 2, 1)); }, "order", "rb", {1, 2, 1, 9}, 1},
      {"BuyToCover", [](SysFunction& s) { return double(s.BuyToCover("rb", 9, 2, 1)); }, "order", "rb",
       {2, 2, 1, 9}, 1},
      // Queries go to the host under the host's own numbers.
      {"A_FreeMargin", [](SysFunction& s) { return s.A_FreeMargin("rb", 9); }, "query", "rb", {9, 1}, 7},
      {"A_TotalPosition", [](SysFunction& s) { return s.A_TotalPosition("rb", 9); }, "query", "rb", {9, 2}, 7},
      {"A_TodayBuyPosition", [](SysFunction& s) { return s.A_TodayBuyPosition("rb", 9); }, "query", "rb", {9, 28}, 7},
      {"A_TodaySellPosition", [](SysFunction& s) { return s.A_TodaySellPosition("rb", 9); }, "query", "rb",
       {9, 29}, 7},
      {"A_BuyPosition", [](SysFunction& s) { return s.A_BuyPosition("rb", 9); }, "query", "rb", {9, 28}, 7},
      {"A_SellPosition", [](SysFunction& s) { return s.A_SellPosition("rb", 9); }, "query", "rb", {9, 29}, 7},
      {"A_BuyAvgPrice", [](SysFunction& s) { return s.A_BuyAvgPrice("rb", 9); }, "query", "rb", {9, 31}, 7},
      {"A_SellAvgPrice", [](SysFunction& s) { return s.A_SellAvgPrice("rb", 9); }, "query", "rb", {9, 33}, 7},
      {"Q_UpdateLogicTrade", [](SysFunction& s) { return s.Q_UpdateLogicTrade("rb", 9); }, "query", "rb", {9, 35}, 7},
      {"A_CurrentEquity", [](SysFunction& s) { return s.A_CurrentEquity(); }, "query", "", {-1, 30}, 7},
      {"A_BuyProfitLoss", [](SysFunction& s) { return s.A_BuyProfitLoss("rb"); }, "query", "rb", {-1, 32}, 7},
      {"A_SellProfitLoss", [](SysFunction& s) { return s.A_SellProfitLoss("rb"); }, "query", "rb", {-1, 34}, 7},
      {"Q_AskPrice", [](SysFunction& s) { return s.Q_AskPrice("rb", 1); }, "query", "rb", {1, 7}, 7},
      {"Q_BidPrice", [](SysFunction& s) { return s.Q_BidPrice("rb", 1); }, "query", "rb", {1, 8}, 7},
      {"Q_Last", [](SysFunction& s) { return s.Q_Last("rb", 1); }, "query", "rb", {1, 9}, 7},
      {"Q_LastVol", [](SysFunction& s) { return s.Q_LastVol("rb", 1); }, "query", "rb", {1, 10}, 7},
      {"Q_AskVol", [](SysFunction& s) { return s.Q_AskVol("rb", 1); }, "query", "rb", {1, 11}, 7},
      {"Q_BidVol", [](SysFunction& s) { return s.Q_BidVol("rb", 1); }, "query", "rb", {1, 12}, 7},
      {"ClearPolicyPosition", [](SysFunction& s) { s.ClearPolicyPosition(9); return 0.0; }, "query", "", {9, 43}, 0},
      {"Sound", [](SysFunction& s) { return double(s.Sound("ding")); }, "handle", "ding", {0}, 1},
      {"Alert", [](SysFunction& s) { s.Alert("look"); return 0.0; }, "handle", "look", {0}, 0},
  };
  // A new Recorder and SysFunction for every row, so calls[0] can only come from this row.
  // Recorder::Table() takes no instance, so the recorder has to be alive while the call runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder rec;
    SysFunction sys;
    sys.SetExternFun(Recorder::Table());
    EXPECT_EQ(c.call(sys), c.result);
    // Exactly one record, asserted before indexing: a second host call would fail the row even if
    // the first were right.
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].entry, c.entry);
    EXPECT_EQ(rec.calls[0].text, c.text);
    EXPECT_EQ(rec.calls[0].numbers, c.numbers);
  }
}

// The first four calls run before SetExternFun and must give their fallback values; the later ones
// have a table, yet are answered without asking the host.
TEST(SysFunction, QueriesTheHostDoesNotServeAndAMissingTable) {
  Recorder rec;
  SysFunction sys;
  EXPECT_TRUE(std::isnan(sys.GetIndicatorValue("x", 0, 0)));  // no table yet: no call through null
  EXPECT_EQ(sys.Buy("rb", 1, 1, 1), 0);
  EXPECT_EQ(sys.A_FreeMargin("rb", 1), kNoHostValue);
  EXPECT_EQ(sys.Sound("x"), 0);
  sys.SetExternFun(Recorder::Table());
  // The table is set by now, so -920 is a local answer and not a missing-table fallback.
  EXPECT_EQ(sys.BarsSinceEntry("rb", 0), -920);
  EXPECT_EQ(sys.Query("rb", 0, MarketPositionEnum), kNoHostValue);
  // Checked after both groups, so it covers the calls without a table as well as the two queries
  // answered locally.
  EXPECT_TRUE(rec.calls.empty());
  // Any non-zero condition picks the first value, here 2 and not just 1.
  EXPECT_EQ(sys.IIF(2, 1.5, 2.5), 1.5);
  EXPECT_EQ(sys.IIF(0, 1.5, 2.5), 2.5);
  // Errors pile up in the order they were set, the later one not replacing the earlier, until
  // ClearError empties the list.
  sys.SetError(3);
  sys.SetError(4);
  EXPECT_EQ(sys.GetError(), (std::vector<int>{3, 4}));
  sys.ClearError();
  EXPECT_TRUE(sys.GetError().empty());
  EXPECT_EQ(sys.GrossProfit() + sys.GrossLoss() + sys.NetProfit() + sys.PositionProfit(), 0);
}

// Series are kept in m_namedSeriesMap under a letter and the id, such as "C_7" for the closes of
// id 7. Publishing replaces the series of that id and leaves those of other ids alone.
TEST(SysFunction, PublishKBarSeriesKeepsEachIdsOwnSeries) {
  SysFunction sys;
  std::vector<TickValue> bars{rt_test::Bar(1, 10), rt_test::Bar(2, 11), rt_test::Bar(3, 12)};
  // One high and one low are moved away from the helper's own values, so that a mix-up of the H, L
  // and C series would show.
  bars[1].high = 15;
  bars[2].low = 4;
  sys.PublishKBarSeries(7, bars);
  sys.PublishKBarSeries(7, bars);  // republished, not appended
  EXPECT_EQ(sys.m_namedSeriesMap["C_7"], (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(sys.m_namedSeriesMap["H_7"], (std::vector<double>{bars[0].high, 15, bars[2].high}));
  EXPECT_EQ(sys.m_namedSeriesMap["L_7"], (std::vector<double>{bars[0].low, bars[1].low, 4}));

  // A second data entry leaves the first one's series whole.
  sys.PublishKBarSeries(17, {bars[0]});
  // Id 17 ends in the digit of id 7, so a key matched only by its ending would confuse the two.
  EXPECT_EQ(sys.m_namedSeriesMap["C_17"], (std::vector<double>{10}));
  EXPECT_EQ(sys.m_namedSeriesMap["C_7"].size(), 3u);

  // An empty list empties only its own id's series and creates none.
  sys.PublishKBarSeries(8, {});
  // count() and not operator[], which would itself create the entry being looked for.
  EXPECT_EQ(sys.m_namedSeriesMap.count("C_8"), 0u);
  sys.PublishKBarSeries(7, {});
  EXPECT_TRUE(sys.m_namedSeriesMap["C_7"].empty());
  EXPECT_EQ(sys.m_namedSeriesMap["C_17"].size(), 1u);
}

// With the trace variable set, a publish writes its bar count to standard error, an empty list
// included; with it unset nothing is written, but the series is still stored.
TEST(SysFunction, PublishKBarSeriesSendsTheBarCountToTheDebuggerFirst) {
  SysFunction sys;
  const std::vector<TickValue> bars{rt_test::Bar(1, 10), rt_test::Bar(2, 11), rt_test::Bar(3, 12)};
  std::string shown;
  {
    const suitetest::ScopedEnv asked("SUITE_DEBUG_TRACE", "1");
    ::testing::internal::CaptureStderr();
    sys.PublishKBarSeries(7, bars);
    sys.PublishKBarSeries(7, {});
    shown = ::testing::internal::GetCapturedStderr();
  }
  // One line for each publish, in call order, ending in "\r\n": 3 for the full list, then 0 for
  // the empty one.
  EXPECT_EQ(shown, "kbarData=3\r\nkbarData=0\r\n");
  {
    const suitetest::ScopedEnv quiet("SUITE_DEBUG_TRACE", nullptr);
    ::testing::internal::CaptureStderr();
    sys.PublishKBarSeries(7, bars);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  // The traced block ended by emptying id 7, so these three values can only come from the untraced
  // publish.
  EXPECT_EQ(sys.m_namedSeriesMap["C_7"].size(), 3u);  // published all the same
}

// The cache key includes the bar: in one run the repeated request for bar 0 is served from the
// cache and bar 1 asks the host, which makes two calls. The next run asks for both again.
TEST(IndicatorCache, OneHostCallPerNameAndBarWithinARun) {
  Rig rig;
  double a = 0, b = 0;
  rig.f.body = [&](rt_test::LambdaFormula& f) {
    a = f.GetIndicatorValue("MA@MA5", 0, 0);
    b = f.GetIndicatorValue("MA@MA5", 0, 0);
    f.GetIndicatorValue("MA@MA5", 1, 0);
  };
  rig.Pass(10);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, 42);
  ASSERT_EQ(rig.recorder.calls.size(), 2u);
  // The numbers are the bar and the policy id: the 5 comes from the formula and replaces the 0
  // given as third argument.
  EXPECT_EQ(rig.recorder.calls[0].numbers, (std::vector<double>{0, 5}));  // policy id from m_PolicyId
  rig.Pass(11, false);
  EXPECT_EQ(rig.recorder.calls.size(), 4u);  // asked again in the next run
}

// A call whose third argument is false sends no record but still uses up a number, so a run sends
// the numbers 0 and 2. The second pass, on the same bar, starts again at 0, so a drawing keeps its
// number when the bar is recalculated.
TEST(DrawingRecords, NumberedWithinEachRun) {
  Rig rig;
  rig.f.body = [](rt_test::LambdaFormula& f) {
    const double t = f.Data(0).BarTime(0);
    f.DrawStickLine(5, true, true, 255, 2, 0, t, 10, 11);
    f.DrawStickLine(5, true, false, 255, 2, 0, t, 10, 11);
    f.DrawStickLine(5, true, true, 255, 2, 0, t, 12, 13);
  };
  rig.Pass(10);
  rig.Pass(10, false);
  // Two records from each of the two passes; the suppressed call leaves none.
  ASSERT_EQ(rig.recorder.calls.size(), 4u);
  EXPECT_EQ(rig.recorder.calls[0].text, "1|10.00000000|11.00000000|255|2|0|0");
  EXPECT_EQ(rig.recorder.calls[1].text, "1|12.00000000|13.00000000|255|2|0|2");
  EXPECT_EQ(rig.recorder.calls[2].text, "1|10.00000000|11.00000000|255|2|0|0");
  for (const auto& c : rig.recorder.calls) {
    EXPECT_EQ(c.numbers, (std::vector<double>{HANDLE_DRAW}));
    EXPECT_EQ(c.record.id, 5);
    EXPECT_EQ(c.record.key, 0);
    // Both passes carry the same bar time, as the second one adds no bar.
    EXPECT_EQ(c.record.time, 1709514000);
    EXPECT_TRUE(c.record.text2.empty());
  }
}

// The running number is the last field and is shared by marks, pictures and K-lines. SetLineStyle
// takes none: its final 1 is its own argument, and the K-line after it continues with 2.
TEST(DrawingRecords, KindsAndFieldSafety) {
  Rig rig;
  rig.f.body = [](rt_test::LambdaFormula& f) {
    const double t = f.Data(0).BarTime(0);
    f.DrawMarkText(5, 65535, 0, t, "MA买入", 3512.456);
    f.DrawPicture(5, t, "牛头", 3500);
    EXPECT_EQ(f.SetLineStyle(5, 3, 0, 1, "均线"), 1);
    f.DrawKLine(5, 0, 255, true, t, 12, 9, 10, 11);
    f.DrawMarkText(5, 1, 2, t, "a|b", 1);
    f.DrawKLine(5, 0, 255, false, t, 1e300, -1e300, NAN, 1);
  };
  rig.Pass(10);
  const auto& calls = rig.recorder.calls;
  ASSERT_EQ(calls.size(), 6u);
  // Text prices are rounded to two decimals, 3512.456 to 3512.46, while K-line prices keep eight.
  EXPECT_EQ(calls[0].text, "3|MA买入|3512.46|65535|0|0");
  EXPECT_EQ(calls[1].text, "3|牛头.png|3500.00|0|0|1");
  EXPECT_EQ(calls[2].text, "2|均线|3|0|1");
  // A line style belongs to no bar, so its record time is 0.
  EXPECT_EQ(calls[2].record.time, 0);
  EXPECT_EQ(calls[3].text, "0|12.00000000|9.00000000|10.00000000|11.00000000|255|1|2");
  // A "|" inside a text cannot add a field.
  EXPECT_EQ(calls[4].text, "3|a｜b|1.00|1|2|3");
  // Huge values are written whole, not cut at a fixed buffer size.
  const std::string& big = calls[5].text;
  // 1e300 alone has 301 digits before its eight decimals, so the two huge prices already exceed
  // 600 characters.
  EXPECT_GT(big.size(), 600u);
  // The end of the record must survive the long prices: the colour 255, the flag false as 0, and
  // number 4.
  EXPECT_EQ(big.substr(big.size() - 8), "|255|0|4");
}

}  // namespace
