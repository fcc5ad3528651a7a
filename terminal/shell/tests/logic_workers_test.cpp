// The workers' passes at an injected clock: periods, unchanged quotes
// skipped, the quick-order box, resubscription, the login-state report, the
// watched contracts and the error-report check, the chart order lines, and
// the playback tick. Every window call arrives through a posted call.
#include <gtest/gtest.h>

#include <map>

#include "chart/order_marks.h"
#include "foundation/log.h"
#include "logic_fixture.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "marketdata/instrumentconfig.h"
#include "trading/condition.h"

using shelltest::Quote;
using shelltest::RecordingWindow;

namespace {

// Fixture for the passes of LogicClass. A test moves `now` by hand and calls a pass directly, and
// the replaced services are lambdas that read or fill the members below. The fixture starts no
// worker thread, so a pass is over when its call returns, and Run() then shows what it posted to
// the window.
class Workers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting from the defaults means that a service not replaced below keeps its default. The
    // lambdas read the members when they are called, so a test can change an answer or a quote
    // between two passes.
    LogicServices s = LogicServices::Defaults();
    s.clockMs = [this] { return now; };
    s.cacheTick = [this](const std::string& code) {
      const auto it = cache.find(code);
      // A code missing from the cache gives a quote built with 0, not a failure, so a test fills
      // the cache before the pass that should send a real price.
      return it != cache.end() ? it->second : Quote(code, 0);
    };
    s.reportLoginStatus = [this](int kind, const std::string& user, const std::string& app) {
      reports.push_back(std::to_string(kind) + " " + user + " " + app);
      return loginAnswer;
    };
    s.appName = [] { return std::string("量化"); };
    s.askErrorReport = [this](const std::string& user) {
      errorAsks.push_back(user);
      return errorAnswer;
    };
    s.uploadErrorInfo = [this] {
      ++uploads;
      return true;
    };
    logic.SetServices(s);
    logic.SetMainWindow(&window);
  }
  // The window calls the last pass posted, run on this thread.
  std::vector<std::string> Run() {
    // Clearing first leaves just the calls of this run in the result. Calls posted by a pass wait
    // until the next Run(), so tests also call it where they expect an empty list; otherwise a
    // stray call would turn up in a later expectation.
    window.ClearCalls();
    window.RunPosted();
    return window.Calls();
  }

  // Milliseconds, moved by the tests alone. The watched-contracts test computes its 300000 ms
  // limit from this start value, so the two must change together.
  std::int64_t now = 100000;
  std::map<std::string, QuoteRecord> cache;
  std::vector<std::string> reports, errorAsks;
  int loginAnswer = 1;
  std::string errorAnswer = "0";
  int uploads = 0;
  // `logic` is handed a pointer to this window. Members are destroyed in reverse order, so the
  // window must stay declared before `logic` to outlive it.
  RecordingWindow window;
  LogicClass logic;
};

// The period is a strict "more than": with the first call at 100000, the pass at 100800 sends
// nothing and the one at 100801 sends both codes. The next period counts from 100801, so 101600 is
// too early and 101602 is let through.
TEST_F(Workers, ListPassAtMostEvery800msAndUnchangedQuotesAreSkipped) {
  cache["a"] = Quote("a", 10);
  cache["b"] = Quote("b", 20);
  logic.Logic_SubscribeListCodes({"a", "b"});
  logic.ListPass();  // the first call starts the clock
  EXPECT_EQ(Run(), std::vector<std::string>{});
  now += 800;
  logic.ListPass();
  EXPECT_EQ(Run(), std::vector<std::string>{}) << "800 ms is not more than 800 ms";
  now += 1;
  logic.ListPass();
  EXPECT_EQ(Run(), (std::vector<std::string>{"list a", "list b"}));
  cache["b"] = Quote("b", 20 + 5e-9);  // within 1e-8: the same quote
  cache["a"] = Quote("a", 10 + 2e-8);  // changed
  // The changed quote is already in the cache during this early pass. The pass must not mark it as
  // sent, or the one 2 ms later would have nothing to report.
  now += 799;
  logic.ListPass();
  EXPECT_EQ(Run(), std::vector<std::string>{}) << "799 ms after the last pass";
  now += 2;
  logic.ListPass();
  EXPECT_EQ(Run(), std::vector<std::string>{"list a"});
}

// The quote of "a" stays at 10 throughout. It is sent at 100801 as new, at 101602 because the list
// was subscribed again, and not at 102403, where neither reason holds.
TEST_F(Workers, QuickOrderBoxRefreshedOnlyWhenShownAndResubscribingResendsEveryCode) {
  cache["a"] = Quote("a", 10);
  logic.Logic_SubscribeListCodes({"a"});
  logic.ListPass();
  now += 801;
  // Hiding the quick-order box drops just the "quick" call; the list call for the same code still
  // goes out.
  window.quickOrderShown = false;
  logic.ListPass();
  EXPECT_EQ(Run(), std::vector<std::string>{"list a"});
  logic.Logic_SubscribeListCodes({"a"});  // the same list again
  now += 801;
  window.quickOrderShown = true;
  logic.ListPass();
  EXPECT_EQ(Run(), (std::vector<std::string>{"list a", "quick a"}));
  now += 801;
  logic.ListPass();
  EXPECT_EQ(Run(), std::vector<std::string>{}) << "unchanged and not resubscribed";
}

TEST_F(Workers, LoginStateEvery3000msWithKind2AndAnAnswerOf2ClosesTheTerminal) {
  // The user id is static state shared by the whole process, so the test sets it here and empties
  // it again at its end.
  CFuturesInstrumentInfo::SetUserId("u7", "", "", 0, "");
  // The first call only starts the period. The report is then due after 103000, so the pass at
  // 103000 is silent and the one at 103001 reports.
  logic.LoginStatePass();
  now += 3000;
  logic.LoginStatePass();
  EXPECT_TRUE(reports.empty());
  now += 1;
  logic.LoginStatePass();
  EXPECT_EQ(reports, std::vector<std::string>{"2 u7 量化"});
  EXPECT_EQ(Run(), std::vector<std::string>{});
  // The answer decides what reaches the window: 1 posted nothing above, 2 posts "close". The
  // report itself is made in both cases.
  loginAnswer = 2;
  now += 3001;
  logic.LoginStatePass();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(Run(), std::vector<std::string>{"close"});
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}

// One pass runs two timers, both started by its first call at 100000: more than 3000 ms for the
// watched contracts and more than 300000 ms for the error-report check.
TEST_F(Workers, WatchedContractsEvery3000msAndTheErrorReportCheckFirstAfter300000ms) {
  CFuturesInstrumentInfo::SetUserId("u7", "", "", 0, "");
  cache["w1"] = Quote("w1", 5);
  // nullopt stands for a missing window, as opposed to a window with an empty list. The pass must
  // cope with it and post nothing.
  window.SetWatched(std::nullopt);  // no watched-contract window yet
  logic.WatchedPass();
  now += 3001;
  logic.WatchedPass();
  EXPECT_EQ(Run(), std::vector<std::string>{});
  window.SetWatched(std::vector<std::string>{"w1"});
  now += 3001;
  logic.WatchedPass();
  EXPECT_EQ(Run(), std::vector<std::string>{"watched w1"});
  now += 3001;
  logic.WatchedPass();
  EXPECT_EQ(Run(), std::vector<std::string>{}) << "unchanged";
  EXPECT_TRUE(errorAsks.empty());
  errorAnswer = "1";
  // Set outright rather than added to, since the 3001 ms steps above have already moved the clock.
  // 400000 is exactly the limit, and 400001 is the first time the question is asked.
  now = 100000 + 300000;
  logic.WatchedPass();
  EXPECT_TRUE(errorAsks.empty()) << "300000 ms after the first pass is not more";
  now += 1;
  logic.WatchedPass();
  EXPECT_EQ(errorAsks, std::vector<std::string>{"u7"});
  EXPECT_EQ(uploads, 1);
  // "10" starts with "1", so a comparison by prefix would upload here. The question is asked a
  // second time while the upload count stays at 1.
  errorAnswer = "10";
  now += 300001;
  logic.WatchedPass();
  EXPECT_EQ(errorAsks.size(), 2u);
  EXPECT_EQ(uploads, 1) << "only exactly \"1\" uploads";
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}

// The chart order lines from the trading core's order-line queue.
class DrawLines : public Workers {
 protected:
  // The queue, the order marks and the local book are shared by the process, so leftovers of an
  // earlier test would appear as extra lines. They are emptied here and again in TearDown. The
  // contract file has to be written before ReadInstrumentConfigSim reads it.
  void SetUp() override {
    Workers::SetUp();
    install.write("config/InstrumentConfigSim.json",
                  "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n"
                  "ag2506,SHFE,白银2506,ag,15,1,20240616,20240616,20250615,20250616,20250620,0.08,0.09,0\n");
    g_pInstrumentClass->ReadInstrumentConfigSim();
    Trade_GetOrderLineQueue().Clear();
    DRAWORDREALTIME::Instance().clearAll();
    Trade_GetPolicyTrade().ClearTradeData();
  }
  void TearDown() override {
    Trade_GetPolicyTrade().ClearTradeData();
    DRAWORDREALTIME::Instance().clearAll();
    g_pInstrumentClass->Clear();
    tradeEnv = ENV_NONE;
  }
  suitetest::TempInstallDir install;
  // The command number picks the work: 3 adds a line, 2 deletes the one with this code and
  // orderRef, 4 deletes the lines of every contract, and 0, the value of a default TradeVar,
  // redraws the position lines.
  static TradeVar Request(int command, const std::string& code, int orderRef) {
    TradeVar r;
    r.tradeListType = command;
    r.strCode = code;
    r.orderRef = orderRef;
    return r;
  }
  // Returns a copy made while the lock is held, so the caller can read it after the lock is gone.
  // An unknown code gives a default entry, which the tests read as no lines and zero volumes.
  static OrderMarkEntry Entry(const std::string& code) {
    auto held = DRAWORDREALTIME::Instance().Lock();
    const OrderMarkEntry* e = DRAWORDREALTIME::Instance().Find(code, held);
    return e != nullptr ? *e : OrderMarkEntry{};
  }
  // A fill of the local book: `lots` long (direction 3) or short at `price`.
  static void Hold(const std::string& code, int direction, int lots, double price) {
    TradeRspMsg fill;
    fill.rspMsgType = MSG_TRADER;
    fill.strCode = code;
    fill.strExchangeId = "SHFE";
    fill.direction = direction;
    fill.realTradeVolume = lots;
    fill.tradePrice = price;
    Trade_GetPolicyTrade().CalLocalPositionData(fill, false);
  }
};

TEST_F(DrawLines, ConditionLinesAreAddedAndDeletedAndEveryQueuedCommandIsConsumed) {
  TradeVar add = Request(3, "rb2505", 77);
  add.drawOrderType = kLineBuy;
  add.price = 3501;
  add.vol = 4;
  add.addPrice = 3;
  Trade_GetOrderLineQueue().Push(add);
  // The result says whether a command was taken from the queue, not whether something was drawn:
  // the unknown command 7 below also gives true, and only the empty queue gives false.
  ASSERT_TRUE(logic.HandleDrawLineOrder());
  DrawOrderLine want;
  want.kind = kLineBuy;
  want.price = 3501;
  want.volume = 4;
  want.id = 77;
  want.code = "rb2505";
  want.chaseTicks = 3;
  ASSERT_EQ(Entry("rb2505").arryDraworderdata.size(), 1u);
  EXPECT_EQ(Entry("rb2505").arryDraworderdata[0], want);
  EXPECT_EQ(Run(), std::vector<std::string>{"15001/38"});

  Trade_GetOrderLineQueue().Push(Request(7, "rb2505", 77));  // not a command: consumed, ignored
  ASSERT_TRUE(logic.HandleDrawLineOrder());
  EXPECT_EQ(Entry("rb2505").arryDraworderdata.size(), 1u);
  // An ignored command must not trigger a redraw, so no call may even be posted.
  EXPECT_EQ(window.Posted(), 0u);

  Trade_GetOrderLineQueue().Push(Request(2, "rb2505", 77));
  ASSERT_TRUE(logic.HandleDrawLineOrder());
  EXPECT_TRUE(Entry("rb2505").arryDraworderdata.empty());
  EXPECT_EQ(Run(), std::vector<std::string>{"15001/38"});
  EXPECT_FALSE(logic.HandleDrawLineOrder()) << "the queue is empty";
}

// The two Oneway_Limit types are drawn at dVar1, Normal_Order at price. With dVar1 at 0 the limit
// type falls back to price, so the last row is drawn at 3498.
TEST_F(DrawLines, LimitAndReversalLinesAreDrawnAtTheirLevel) {
  // A drawn line's order: the level in dVar1, the last price at registration in price.
  const struct {
    int conditionType;
    double dVar1, price, drawn;
  } rows[] = {{Oneway_Limit_Kaiping, 3501.4, 3498, 3501.4}, {Oneway_Limit_FanShou, 3480.2, 3498, 3480.2},
              {Normal_Order, 3501.4, 3498, 3498}, {Oneway_Limit_Kaiping, 0, 3498, 3498}};
  // The rows share one contract and their lines pile up there, so each gets its own id, 11 to 14,
  // and back() below is the line just added.
  int id = 10;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.conditionType);
    TradeVar add = Request(3, "rb2505", ++id);
    add.drawOrderType = kLineBuy;
    add.conditionType = r.conditionType;
    add.dVar1 = r.dVar1;
    add.price = r.price;
    Trade_GetOrderLineQueue().Push(add);
    ASSERT_TRUE(logic.HandleDrawLineOrder());
    ASSERT_FALSE(Entry("rb2505").arryDraworderdata.empty());
    EXPECT_DOUBLE_EQ(Entry("rb2505").arryDraworderdata.back().price, r.drawn);
  }
}

TEST_F(DrawLines, DeleteAllEmptiesEveryContract) {
  TradeVar add = Request(3, "a1", 1);
  add.drawOrderType = kLineSell;
  Trade_GetOrderLineQueue().Push(add);
  add.strCode = "b1";
  Trade_GetOrderLineQueue().Push(add);
  Trade_GetOrderLineQueue().Push(Request(4, "", 0));
  while (logic.HandleDrawLineOrder()) {
  }
  EXPECT_TRUE(Entry("a1").arryDraworderdata.empty());
  EXPECT_TRUE(Entry("b1").arryDraworderdata.empty());
}

TEST_F(DrawLines, PositionLinesInBothEnvironmentsAndAVanishedContractIsClearedLive) {
  Hold("rb2505", 3, 2, 3500);
  Hold("rb2505", 1, 1, 3510);
  Hold("ag2506", 3, 5, 7000);
  for (const int env : {ENV_HIS_SIM, ENV_REAL_SIM}) {
    tradeEnv = env;
    // Without this, the second environment could pass on the lines the first one left behind.
    DRAWORDREALTIME::Instance().clearAll();
    Trade_GetOrderLineQueue().Push(TradeVar());  // command 0
    ASSERT_TRUE(logic.HandleDrawLineOrder());
    const OrderMarkEntry rb = Entry("rb2505");
    EXPECT_EQ(rb.longLine.volume, 2) << env;
    EXPECT_DOUBLE_EQ(rb.longLine.price, 3500) << env;
    EXPECT_EQ(rb.shortLine.volume, 1) << env;
    EXPECT_DOUBLE_EQ(rb.shortLine.price, 3510) << env;
    EXPECT_EQ(Entry("ag2506").longLine.volume, 5) << env;
    // Two contracts have lines, yet one command posts a single redraw.
    EXPECT_EQ(Run(), std::vector<std::string>{"15001/38"});
  }
  // Live: ag2506 is closed out; its lines go at the next pass.
  Trade_GetPolicyTrade().ClearTradeData();
  // The marks still hold ag2506 from the loop's last round, which also left tradeEnv at
  // ENV_REAL_SIM. Only rb2505 is booked again, so the next pass itself has to clear the other
  // contract.
  Hold("rb2505", 3, 2, 3500);
  Trade_GetOrderLineQueue().Push(TradeVar());
  ASSERT_TRUE(logic.HandleDrawLineOrder());
  EXPECT_EQ(Entry("ag2506").longLine.volume, 0);
  EXPECT_DOUBLE_EQ(Entry("ag2506").longLine.price, 0);
  EXPECT_EQ(Entry("rb2505").longLine.volume, 2);
}

TEST_F(Workers, PlaybackTicksGoToTheTradingCoreAndThePagesAndTheEndEnablesThePanel) {
  // A contract that condition orders watch: history playback (environment
  // 0) queues its ticks for the condition thread, the live environment not.
  DataClass_Instance().AddSubType("pb2505", SUB_CONDITION);
  TwoLevelQueue<QuoteRecord>& conditions = Trade_GetConditions().ConditionQuoteQueue();
  conditions.Clear();
  TickValue tick;
  std::snprintf(tick.instrumentCode, sizeof tick.instrumentCode, "%s", "pb2505");
  tick.tradeTime = 1717380001;
  tick.close = 3499;
  for (const int env : {ENV_HIS_SIM, ENV_REAL_SIM}) {
    tradeEnv = env;
    logic.Logic_PlaybackTickCallBack(false, &tick);
    EXPECT_EQ(Run(), std::vector<std::string>{"tick pb2505"}) << "every environment: the page window";
  }
  QuoteRecord queued;
  // Two ticks were played and one record is queued, so the second Pop must find the queue empty.
  ASSERT_TRUE(conditions.Pop(queued));
  EXPECT_STREQ(queued.instrumentCode, "pb2505");
  EXPECT_DOUBLE_EQ(queued.close, 3499);
  EXPECT_FALSE(conditions.Pop(queued)) << "only the playback environment's tick";
  DataClass_Instance().RemoveSubType("pb2505", SUB_CONDITION);

  Pm_SetClosing(false);
  // The end of the playback is told by the flag, with no tick, so the callback must not read the
  // pointer in this case.
  logic.Logic_PlaybackTickCallBack(true, nullptr);
  EXPECT_EQ(Run(), std::vector<std::string>{"playback enabled"});
  Pm_SetClosing(true);
  logic.Logic_PlaybackTickCallBack(true, nullptr);
  EXPECT_EQ(Run(), std::vector<std::string>{}) << "closing: the panel stays as it is";
  Pm_SetClosing(false);
  tradeEnv = ENV_NONE;
}

// Linux limits a thread name to 15 bytes and an ending null. The cut counts UTF-8 bytes but keeps
// characters whole: 14 + 3 is 17, so the character is dropped, while 12 + 3 is 15, so the first
// one stays and the second goes.
TEST(LogicThreadNames, CutTo15BytesAtACharacterBoundary) {
  // "SendDataToGraphThread等": 21 ASCII bytes, cut at 15.
  EXPECT_EQ(Logic_SystemThreadName("SendDataToGraphThread等"), "SendDataToGraph");
  // 14 ASCII bytes and a 3-byte character: the character does not fit.
  EXPECT_EQ(Logic_SystemThreadName("GuangZhuThread处理"), "GuangZhuThread");
  // 12 bytes and a character that ends at byte 15 exactly.
  EXPECT_EQ(Logic_SystemThreadName("abcdefghijkl处理"), "abcdefghijkl处");
  EXPECT_EQ(Logic_SystemThreadName("short"), "short");
}

}  // namespace
