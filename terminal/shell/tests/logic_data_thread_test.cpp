// The data thread and the data step: which blocks a quote reaches by the
// subscription kinds of its code, in which order, with which tick; alias
// quotes first; live quotes reach the pages only in the live environments.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "logic_fixture.h"
#include "testing/suite_test.h"
#include "trading/trade_env.h"

using shelltest::Quote;
using shelltest::RecordingStep;
using shelltest::RecordingWindow;

namespace {

// One subscription mask and the exact events it must produce, in order.
struct MaskCase {
  std::uint32_t mask;
  std::vector<std::string> events;
};

// A non-zero mask gives the tick first, and the condition block comes last. When SUB_MODAL and
// SUB_POLICY are both set the kline block still runs once, ahead of the models and the strategies.
TEST(LogicDataThread, EachKindReachesItsBlocksInOrder) {
  const std::vector<MaskCase> cases = {
      {0, {}},
      {SUB_QUOTE, {"tick c"}},
      {SUB_QUOTE | SUB_CONDITION, {"tick c", "condition c"}},
      {SUB_MODAL, {"tick c", "kline c", "models c"}},
      {SUB_POLICY, {"tick c", "kline c", "import c", "policy 41 c", "policy 42 c", "chart c"}},
      {SUB_CONDITION, {"tick c", "condition c"}},
      {SUB_MODAL | SUB_POLICY | SUB_CONDITION,
       {"tick c", "kline c", "models c", "import c", "policy 41 c", "policy 42 c", "chart c", "condition c"}},
  };
  for (const MaskCase& c : cases) {
    // A new recorder for each case: its constructor installs the step targets and its destructor
    // puts the previous ones back, so events do not carry over to the next mask.
    RecordingStep step;
    Logic_HandleQuote(Quote("c", 1717380001), c.mask);
    EXPECT_EQ(step.Events(), c.events) << "mask " << c.mask;
  }
}

TEST(LogicDataThread, TheStrategiesTickCarriesTheQuoteFieldsInRecordOrder) {
  RecordingStep step;
  // The last price is 12 and the fields below take the other values from 11 to 20, each used once,
  // so two swapped fields cannot go unnoticed.
  QuoteRecord q = Quote("rb2505", 1717380001.5, 12);
  q.open = 11;       // field 18
  q.high = 13;       // field 19
  q.low = 14;        // field 20
  q.volume = 15;     // field 4
  q.interest = 16;   // field 5
  q.bidPrice[0] = 17;
  q.bidVolume[0] = 18;
  q.askPrice[0] = 19;
  q.askVolume[0] = 20;
  q.dayOpen = 99;    // field 11: not the tick's open
  q.preClose = 98;
  Logic_HandleQuote(q, SUB_POLICY);
  // The recorder keeps the tick from the import block; the updates of owners 41 and 42 leave an
  // event but no tick. That is why one tick is expected and not three.
  const std::vector<TickValue> ticks = step.Ticks();
  ASSERT_EQ(ticks.size(), 1u);
  const TickValue& t = ticks[0];
  EXPECT_STREQ(t.instrumentCode, "rb2505");
  const double got[] = {t.tradeTime, t.open, t.close, t.high, t.low, t.volume, t.interest,
                        t.buyPrice, t.buyVolume, t.sellPrice, t.sellVolume};
  const double want[] = {1717380001.5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "number " << i;
}

// The data thread over the real subscription kinds of DataClass.
class DataThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DataClass is a singleton, so these kinds would leak into later tests if TearDown did not
    // remove the same pairs.
    for (const auto& [code, kind] : kinds) DataClass_Instance().AddSubType(code, kind);
  }
  void TearDown() override {
    // The thread stops first, so that it is no longer handling quotes while their subscriptions
    // are taken away.
    logic.StopDataThread();
    for (const auto& [code, kind] : kinds) DataClass_Instance().RemoveSubType(code, kind);
  }
  const std::vector<std::pair<std::string, int>> kinds = {
      {"dq16", SUB_QUOTE}, {"dq128", SUB_MODAL}, {"dq1", SUB_POLICY}, {"dq8", SUB_CONDITION}};
  // Declared before logic and so destroyed after it: the step targets stay in place until the
  // LogicClass is gone.
  RecordingStep step;
  LogicClass logic;
};

TEST_F(DataThreadTest, QueuedQuotesGoThroughTheStepAndChartQuotesIntoTheChartQueue) {
  logic.StartDataThread();
  logic.PushAdapterQuote(Quote("dq0", 1));     // nobody subscribed: dropped
  logic.PushAdapterQuote(Quote("dq16", 2));
  logic.PushAdapterQuote(Quote("dq128", 3));
  logic.PushAdapterQuote(Quote("dq1", 4));
  logic.PushAdapterQuote(Quote("dq8", 5));
  // Eleven events are due: 1 for dq16, 3 for dq128, 5 for dq1 and 2 for dq8. This wait ends at
  // nine or more; the one below holds out for the exact number.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return step.Events().size() >= 9; }));
  // No "chart dq1" is expected here, because the chart quote lands in the queue of logic itself,
  // which is checked below.
  const std::vector<std::string> want = {"tick dq16",   "tick dq128",   "kline dq128", "models dq128",
                                         "tick dq1",    "kline dq1",    "import dq1",  "policy 41 dq1",
                                         "policy 42 dq1", "tick dq8",   "condition dq8"};
  ASSERT_TRUE(suitetest::WaitUntil([&] { return step.Events().size() == want.size(); }));
  EXPECT_EQ(step.Events(), want);
  QuoteRecord charted;
  ASSERT_TRUE(logic.ChartQueue().TryPop(charted));
  EXPECT_STREQ(charted.instrumentCode, "dq1");
  // An empty queue after one pop shows that the codes without SUB_POLICY never reached the chart
  // queue.
  EXPECT_FALSE(logic.ChartQueue().TryPop(charted));
}

TEST_F(DataThreadTest, NothingIsQueuedBeforeTheDataThreadRunsOrAfterItStopped) {
  logic.PushAdapterQuote(Quote("dq16", 1));
  // The quote is dropped, not kept for a later start; otherwise the thread would replay it below
  // and the final check for no events would fail.
  EXPECT_EQ(logic.AdapterQueue().Size(), 0u);
  logic.StartDataThread();
  logic.StopDataThread();
  EXPECT_EQ(logic.PolicyFunQuit(), 0);
  logic.PushAdapterQuote(Quote("dq16", 2));
  EXPECT_EQ(logic.AdapterQueue().Size(), 0u);
  EXPECT_TRUE(step.Events().empty());
}

// The instrument table makes rb2505 the "ZL" contract of rb, so one pushed quote yields a second
// one under the code rbZL, which must pass through the step first.
TEST_F(DataThreadTest, AliasQuotesComeBeforeTheQuote) {
  suitetest::TempInstallDir install;
  File_Init(&File_TerminalDataFiles());
  install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
      "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
             "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
  CFuturesInstrumentInfo::GetAndResolveGoods();
  CFuturesInstrumentInfo::CalGoodsAndExchangeData();
  std::vector<QuoteRecord> aliases;
  QuoteRecord q = Quote("rb2505", 7);
  // Quote() sets the code, the time and the last price, so the exchange has to be added here to
  // match the table's SHFE entry.
  std::snprintf(q.exchangeCode, sizeof q.exchangeCode, "%s", "SHFE");
  // Calling the alias maker directly first separates a table that did not load from a fault in the
  // thread's ordering.
  ASSERT_TRUE(CFuturesInstrumentInfo::MakeAliasQuotes(q, aliases));
  // Both codes need a subscription, as a quote nobody subscribed to is dropped without an event.
  DataClass_Instance().AddSubType("rb2505", SUB_QUOTE);
  DataClass_Instance().AddSubType("rbZL", SUB_QUOTE);
  logic.StartDataThread();
  logic.PushAdapterQuote(q);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return step.Events().size() == 2; }));
  EXPECT_EQ(step.Events(), (std::vector<std::string>{"tick rbZL", "tick rb2505"}));
  // The thread has to end before the instrument table is reset under it. TearDown stops it once
  // more, so StopDataThread must bear a repeated call.
  logic.StopDataThread();
  DataClass_Instance().RemoveSubType("rb2505", SUB_QUOTE);
  DataClass_Instance().RemoveSubType("rbZL", SUB_QUOTE);
  CFuturesInstrumentInfo::Reset();
  File_Release();
}

TEST(LogicDataThreadPages, LiveQuotesReachThePagesOnlyInTheLiveEnvironmentsOnceTheWindowIsReady) {
  struct Case {
    int env;
    bool initDone;
    bool reaches;
  };
  for (const Case c : {Case{ENV_HIS_SIM, true, false}, Case{ENV_REAL_SIM, true, true}, Case{ENV_REAL, true, true},
                       Case{ENV_REAL_SIM, false, false}}) {
    LogicClass logic;
    RecordingWindow window;
    window.initDone = c.initDone;
    logic.SetMainWindow(&window);
    tradeEnv = c.env;
    // The quotes go straight into the chart queue and ChartPass runs on the test's thread, so no
    // data thread is needed.
    logic.ChartQueue().Push(Quote("a", 1));
    logic.ChartQueue().Push(Quote("b", 2));
    logic.ChartPass(std::chrono::milliseconds(0));
    EXPECT_TRUE(window.Calls().empty()) << "nothing before the window thread runs the posted call";
    // Plays the part of the window thread: the pages are touched from the posted call, not from
    // the thread that made the pass.
    window.RunPosted();
    const std::vector<std::string> want =
        c.reaches ? std::vector<std::string>{"tick a", "tick b"} : std::vector<std::string>{};
    EXPECT_EQ(window.Calls(), want)
        << "environment " << c.env;
    // This holds for the cases that show nothing too: their quotes are discarded, so stale ones
    // cannot appear after a later change of environment.
    EXPECT_EQ(logic.ChartQueue().Size(), 0u) << "every queued quote is taken in one pass";
  }
  // tradeEnv is shared by the whole program, so it must not keep the last case's value.
  tradeEnv = ENV_NONE;
}

}  // namespace
