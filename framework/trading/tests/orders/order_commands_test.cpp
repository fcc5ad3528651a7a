// The command step: order requests of the broker account as gateway
// commands, with their order references and what is recorded per reference.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "foundation/text.h"
#include "trading_fixture.h"

namespace {

// A request of strategy 7 with the memo 策略A. The order reference is left at its default, so the
// manager takes one from its counter for each command it sends. Direction 3 opens long, 1 opens
// short, 4 closes long and 2 closes short.
TradeVar Request(const std::string& code, int direction, int vol, double price = 3500) {
  TradeVar tv;
  tv.strCode = code;
  tv.tradeDirection = direction;
  tv.vol = vol;
  tv.price = price;
  tv.policyId = 7;
  tv.strMemo = "策略A";
  return tv;
}

using OrderCommands = OrderTest;

}  // namespace

// On SHFE and INE earlier and today's lots need separate commands, earlier ones first: 5 of 3 + 4
// becomes 3 with flag 0 and 2 with flag 1. On DCE one command covers both. Lots beyond the
// position are left out and reported: 6 of 2 + 3 sends 2 and 3 and reports 1.
TEST_F(OrderCommands, ClosesSplitIntoEarlierAndTodayLots) {
  struct Sent {
    int vol;
    int closeToday;
  };
  const struct {
    const char* what;
    const char* code;
    int yd, today, vol;
    std::vector<Sent> expected;
    int notSent;
  } cases[] = {
      {"SHFE 5 of 3 earlier + 4 today", "rb2505", 3, 4, 5, {{3, 0}, {2, 1}}, 0},
      {"SHFE 3 of 3 earlier + 4 today", "rb2505", 3, 4, 3, {{3, 0}}, 0},
      {"SHFE 2 of 0 earlier + 5 today", "rb2505", 0, 5, 2, {{2, 1}}, 0},
      {"SHFE 6 of 2 earlier + 3 today", "rb2505", 2, 3, 6, {{2, 0}, {3, 1}}, 1},
      {"INE as SHFE", "sc2506", 1, 2, 3, {{1, 0}, {2, 1}}, 0},
      {"DCE 5 of 2 earlier + 4 today", "m2509", 2, 4, 5, {{5, 1}}, 0},
      {"DCE 7 of 2 earlier + 4 today", "m2509", 2, 4, 7, {{6, 1}}, 1},
  };
  for (const auto& c : cases) {
    // Drops the position and the notes of the case before; `sent` is emptied with it so that
    // Orders() shows this case alone.
    Manager().ClearTradeData();
    sent.clear();
    Hold({Record(c.code, true, c.yd, c.today)});
    // Read before the request, so the references of the commands can be foretold: the first gets
    // n, the second n + 1.
    const std::int32_t n = Manager().GetNextOrderRef();
    TradeVar tv = Request(c.code, 4, c.vol);
    // 14, the code of an accepted order, comes back even when part of the lots could not be sent;
    // only the message tells of the rest.
    EXPECT_EQ(Manager().TradeVarToCommand(tv), 14) << c.what;
    const std::vector<TradeCommand> orders = Orders();
    ASSERT_EQ(orders.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < orders.size(); ++i) {
      EXPECT_EQ(orders[i].commandType, 4) << c.what;
      EXPECT_EQ(orders[i].strCode, c.code) << c.what;
      EXPECT_EQ(orders[i].vol, c.expected[i].vol) << c.what << " command " << i;
      EXPECT_EQ(orders[i].bCloseToday, c.expected[i].closeToday) << c.what << " command " << i;
      EXPECT_EQ(orders[i].orderRef, n + static_cast<std::int32_t>(i)) << c.what;
      EXPECT_DOUBLE_EQ(orders[i].price, 3500) << c.what;
    }
    EXPECT_EQ(Manager().GetNextOrderRef(), n + static_cast<std::int32_t>(c.expected.size())) << c.what;
    // One request may become several commands, so no single reference is written back to it.
    EXPECT_EQ(tv.orderRef, -1) << c.what << ": the request keeps no reference";
    if (c.notSent > 0) {
      EXPECT_NE(MessagePublicClass_Instance().LastMessage().find(std::to_string(c.notSent) + "手未发送"),
                std::string::npos)
          << c.what;
    }
  }
}

TEST_F(OrderCommands, WithoutTheContractListTheSplitTakesTheExchangeFromTheContractInformation) {
  // ag2506 is in the broker's contract table only; zz2506 is known nowhere.
  g_pInstrumentClass->Clear();
  // The table must be on disk before ReadInstrumentConfigSim reads it. It adds ag2506 to the usual
  // contracts.
  install.write("config/InstrumentConfigSim.json",
                std::string(kContractTable) +
                    "ag2506,SHFE,白银2506,ag,15,1,20240616,20240616,20250615,20250616,20250620,0.09,0.1,0\n");
  g_pInstrumentClass->ReadInstrumentConfigSim();
  // Makes sure the SHFE expected below can come from the contract information alone.
  ASSERT_EQ(CFuturesInstrumentInfo::GetExchangeCode("ag2506"), "") << "the contract list lacks it";
  struct Sent {
    int vol;
    int closeToday;
  };
  // With an unknown exchange the close goes out only if it stays within the earlier lots. 3 of 3 +
  // 4 is sent as one command with flag 1, while 5 of 3 + 4 would reach today's lots and is refused
  // whole with code 2, not sent in part.
  const struct {
    const char* what;
    const char* code;
    int yd, today, vol;
    int result;
    const char* exchange;
    std::vector<Sent> expected;
  } cases[] = {
      {"SHFE by the contract information", "ag2506", 3, 4, 5, 14, "SHFE", {{3, 0}, {2, 1}}},
      {"unknown exchange reaching today's lots", "zz2506", 3, 4, 5, 2, "", {}},
      {"unknown exchange with today's lots only", "zz2506", 0, 4, 1, 2, "", {}},
      {"unknown exchange within the earlier lots", "zz2506", 3, 4, 3, 14, "", {{3, 1}}},
      {"unknown exchange, earlier lots only", "zz2506", 2, 0, 2, 14, "", {{2, 1}}},
  };
  for (const auto& c : cases) {
    Manager().ClearTradeData();
    sent.clear();
    Hold({Record(c.code, true, c.yd, c.today)});
    const std::int32_t n = Manager().GetNextOrderRef();
    const std::string before = MessagePublicClass_Instance().LastMessage();
    TradeVar tv = Request(c.code, 4, c.vol);
    EXPECT_EQ(Manager().TradeVarToCommand(tv), c.result) << c.what;
    const std::vector<TradeCommand> orders = Orders();
    ASSERT_EQ(orders.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < orders.size(); ++i) {
      EXPECT_EQ(orders[i].vol, c.expected[i].vol) << c.what << " command " << i;
      EXPECT_EQ(orders[i].bCloseToday, c.expected[i].closeToday) << c.what << " command " << i;
      EXPECT_EQ(orders[i].strExchangeId, c.exchange) << c.what << " command " << i;
    }
    // A refused close takes no reference, so the counter moves by the number of commands sent, 0
    // included.
    EXPECT_EQ(Manager().GetNextOrderRef(), n + static_cast<std::int32_t>(c.expected.size())) << c.what;
    if (c.result == 2) {
      EXPECT_EQ(MessagePublicClass_Instance().LastMessage(),
                Str_Format("zz2506的交易所未知, 无法区分平今平昨, 平仓%d手未发送", c.vol))
          << c.what;
    }
  }
  // Cancels and other commands carry the exchange the same way.
  TradeCommand cancel;
  cancel.commandType = COMMAND_CANCEL_ORDER;
  cancel.strCode = "ag2506";
  // The exchange was left empty in the command; SendToGateway fills it in from the contract code.
  Manager().SendToGateway(cancel);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().command.strExchangeId, "SHFE");
}

TEST_F(OrderCommands, NothingClosableSendsNothingAndTakesNoReference) {
  Hold({Record("rb2505", true, 0, 2), Record("m2509", false, 1, 0)});
  const std::int32_t n = Manager().GetNextOrderRef();
  // Three ways of having nothing to close: a short close against a long position, a long close
  // against a short one, and a contract without any position. Each gives 0, not an error code, and
  // leaves the counter alone.
  for (const auto& [code, direction] : {std::pair{"rb2505", 2}, std::pair{"m2509", 4}, std::pair{"sc2506", 4}}) {
    TradeVar tv = Request(code, direction, 1);
    EXPECT_EQ(Manager().TradeVarToCommand(tv), 0) << code;
  }
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(Manager().GetNextOrderRef(), n);
}

TEST_F(OrderCommands, AnAliasBecomesItsRealContract) {
  TradeVar tv = Request("rbZL", 3, 2);
  EXPECT_EQ(Manager().TradeVarToCommand(tv), 14);
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].strCode, "rb2505");
  EXPECT_EQ(Orders()[0].strExchangeId, "SHFE");
  EXPECT_EQ(Orders()[0].vol, 2);
  EXPECT_EQ(Orders()[0].bCloseToday, 1);
  // The request itself is rewritten to the real contract, so the caller sees what was traded and
  // not the alias.
  EXPECT_EQ(tv.strCode, "rb2505");
}

// Two requests give three commands: the opening one, then the reversal's close of 5 split into 3
// earlier and 2 today. Both parts of the close must carry the strategy, the memo and a stored
// reversal.
TEST_F(OrderCommands, EachReferenceRecordsStrategyMemoAndReversal) {
  Hold({Record("rb2505", true, 3, 4)});
  TradeVar manual = Request("m2509", 3, 1);
  manual.strMemo = "手动开仓";
  manual.policyId = 0;
  Manager().TradeVarToCommand(manual);
  TradeVar reversal = Request("rb2505", 4, 5);
  reversal.conditionType = FanShou_Order;
  Manager().TradeVarToCommand(reversal);
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 3u);
  // An order sent to the broker has (量化版) added to its memo.
  EXPECT_EQ(Manager().GetOrderMemo(orders[0].orderRef), "手动开仓(量化版)");
  EXPECT_EQ(Manager().GetOrderPolicyId(orders[0].orderRef), 0);
  TradeVar stored;
  EXPECT_FALSE(Manager().GetReversalOrder(orders[0].orderRef, stored));
  for (int i : {1, 2}) {
    EXPECT_EQ(Manager().GetOrderMemo(orders[i].orderRef), "策略A(量化版)");
    EXPECT_EQ(Manager().GetOrderPolicyId(orders[i].orderRef), 7);
    ASSERT_TRUE(Manager().GetReversalOrder(orders[i].orderRef, stored));
    // The parts store 3 and 2, not the 5 of the request. Otherwise the fills of the two parts
    // could together open more than was closed.
    EXPECT_EQ(stored.vol, orders[i].vol) << "each command keeps its own lots";
    EXPECT_EQ(stored.orderRef, orders[i].orderRef);
  }
  // A local order noted under a reference a sent one had: its memo as it stands.
  TradeVar local = Request("m2509", 3, 1);
  local.strMemo = "本地撮合";
  // Reusing the sent order's reference shows that the later note replaces the earlier one and that
  // a local memo gets no suffix.
  local.orderRef = orders[0].orderRef;
  ASSERT_TRUE(Manager().RememberLocalOrder(local));
  EXPECT_EQ(Manager().GetOrderMemo(orders[0].orderRef), "本地撮合");
  // After the clearing a reference reads as if never noted: empty memo, strategy 0, no reversal.
  Manager().ClearTradeData();
  EXPECT_EQ(Manager().GetOrderMemo(orders[0].orderRef), "");
  EXPECT_EQ(Manager().GetOrderPolicyId(orders[1].orderRef), 0);
  EXPECT_FALSE(Manager().GetReversalOrder(orders[1].orderRef, stored));
}

// Notes by reference, in the orders' row and outside it: each reference reads
// its own note, one never noted reads none, before and after the others.
TEST_F(OrderCommands, EveryReferenceKeepsItsOwnNoteWhereverItLies) {
  // The notes are placed so that they extend a run, leave a gap, fall below the start, lie very
  // far off and overwrite. After each one all probes are read again, so a note that shifts or
  // hides another is caught at the step that does it.
  CPolicyTradeClass& m = Manager();
  m.ClearTradeData();
  // (reference, strategy id): a run, a short step ahead, one below the first,
  // a far one, the run going on, one inside the run noted again.
  const std::pair<std::int32_t, std::int32_t> notes[] = {
      {100, 1}, {101, 2}, {102, 3}, {110, 4}, {99, 5}, {2000000000, 6}, {111, 7}, {112, 8}, {101, 9}, {5000, 10}};
  std::map<std::int32_t, std::int32_t> expected;
  for (const auto& [ref, id] : notes) {
    m.SetOrderPolicyId(ref, id);
    // Overwrites on the second note of 101, which must then read 9 and no longer 2.
    expected[ref] = id;
    // The probes are the noted references, their neighbours, places inside the gap such as 103 and
    // 109, and -1. The expected id is looked up only if present, as reading the map by index would
    // add an entry.
    for (std::int32_t probe : {98, 99, 100, 101, 102, 103, 109, 110, 111, 112, 113, 4999, 5000, 2000000000, -1})
      EXPECT_EQ(m.GetOrderPolicyId(probe), expected.count(probe) != 0 ? expected[probe] : 0)
          << "reference " << probe << " after noting " << ref;
  }
  EXPECT_EQ(m.GetOrderMemo(103), "") << "a skipped reference has no memo";
  m.ClearTradeData();
  for (const auto& [ref, id] : notes) EXPECT_EQ(m.GetOrderPolicyId(ref), 0) << ref;
  m.SetOrderPolicyId(7, 11);  // a fresh row after the clearing
  EXPECT_EQ(m.GetOrderPolicyId(7), 11);
  // 100 was noted before the clearing and must not show through the new row that starts at 7.
  EXPECT_EQ(m.GetOrderPolicyId(100), 0);
}

TEST_F(OrderCommands, APresetReferenceStaysOnTheFirstCommandOnly) {
  Hold({Record("rb2505", true, 3, 4)});
  const std::int32_t n = Manager().GetNextOrderRef();
  TradeVar tv = Request("rb2505", 4, 5);
  // The close of 5 splits into two commands. The first keeps 42 and the second has to take a
  // reference of its own from the counter.
  tv.orderRef = 42;
  Manager().TradeVarToCommand(tv);
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].orderRef, 42);
  EXPECT_EQ(orders[1].orderRef, n) << "the broker refuses a repeated reference";
  // The counter moved once for two commands, and the open with 43 below does not move it at all.
  EXPECT_EQ(Manager().GetNextOrderRef(), n + 1);
  TradeVar open = Request("m2509", 3, 1);
  open.orderRef = 43;
  Manager().TradeVarToCommand(open);
  EXPECT_EQ(Orders().back().orderRef, 43);
  EXPECT_EQ(Manager().GetNextOrderRef(), n + 1);
}

TEST_F(OrderCommands, ALoginOnlyRaisesTheCounter) {
  const std::int32_t n = Manager().GetNextOrderRef();
  // A lower report is ignored; going back would hand out references already used.
  Manager().RaiseNextOrderRef(n - 100);
  EXPECT_EQ(Manager().GetNextOrderRef(), n);
  Manager().RaiseNextOrderRef(n + 100);
  EXPECT_EQ(Manager().GetNextOrderRef(), n + 100);
  // The counter holds the next reference to give out, so the raised value itself is used first and
  // the counter then stands one above it.
  EXPECT_EQ(Manager().NewOrderRef(), n + 100);
  EXPECT_EQ(Manager().GetNextOrderRef(), n + 101);
}

TEST_F(OrderCommands, ALoginsReferenceIsTakenOnlyWithRoomBelowTheLimit) {
  // The fixture's own manager is used here because the last case lifts its counter close to the
  // limit and nothing can bring it down again.
  const std::int32_t start = trade.GetNextOrderRef();
  const struct {
    std::int32_t reported;
    bool taken;
  } cases[] = {
      {kOrderRefLimit, false},
      {kOrderRefLimit - 9'999'999, false},  // one short of the headroom
      {start + 5, true},
      {start - 5, true},                    // below the counter: taken, nothing moves
      {kOrderRefLimit - 10'000'000, true},  // exactly the headroom left
  };
  std::int32_t expected = start;
  // The rows build on one another, as the counter only rises. After start + 5 the row start - 5 is
  // accepted but leaves the counter in place. The row with exactly 10,000,000 references left
  // comes last since it lifts the counter furthest.
  for (const auto& c : cases) {
    EXPECT_EQ(trade.RaiseNextOrderRef(c.reported), c.taken) << c.reported;
    if (c.taken) expected = std::max(expected, c.reported);
    EXPECT_EQ(trade.GetNextOrderRef(), expected) << c.reported;
  }
  // One log line for each of the two refused reports, and none for the accepted report below the
  // counter.
  EXPECT_EQ(Count(Log(), "不采用"), 2);
}

// The counter of the fixture's own manager brought to `next` by taking
// references one by one (a login may not raise it that close to the limit).
static void UseReferencesUpTo(CPolicyTradeClass& m, std::int32_t next) {
  // ASSERT_TRUE needs a function returning void and, on failure, leaves only this helper, not the
  // test that called it.
  ASSERT_TRUE(m.RaiseNextOrderRef(kOrderRefLimit - kOrderRefHeadroom));
  // Close to ten million calls for a target near the limit: a report can lift the counter only to
  // the edge of the headroom, the rest has to be taken singly.
  for (std::int32_t r = m.GetNextOrderRef(); r < next; ++r) m.NewOrderRef();
  ASSERT_EQ(m.GetNextOrderRef(), next);
}

TEST_F(OrderCommands, TheCounterStopsAtTheLimitAndOrdersFindingNoReferenceAreRefused) {
  // Leaves two references, limit - 2 and limit - 1. The limit itself is never given out.
  UseReferencesUpTo(trade, kOrderRefLimit - 2);
  ASSERT_TRUE(trade.PositionDataToPositionStatistics({Record("rb2505", true, 3, 4)}));
  TradeVar open = Request("m2509", 3, 1);
  EXPECT_EQ(trade.TradeVarToCommand(open), 14);
  // The split close's earlier part takes the last reference; its today part finds none.
  TradeVar close = Request("rb2505", 4, 5);
  // Accepted although its second part is lost: the 3 earlier lots went out, and the message names
  // the 2 that did not.
  EXPECT_EQ(trade.TradeVarToCommand(close), 14);
  std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].orderRef, kOrderRefLimit - 2);
  EXPECT_EQ(orders[1].orderRef, kOrderRefLimit - 1);
  EXPECT_EQ(orders[1].vol, 3);
  EXPECT_EQ(orders[1].bCloseToday, 0);
  EXPECT_EQ(MessagePublicClass_Instance().LastMessage(), "委托编号已用完, rb2505 2手未发送, 请重新启动程序后再下单");
  EXPECT_TRUE(trade.OrderRefsUsedUp());

  // Nothing more goes, and the counter never wraps.
  TradeVar more = Request("sc2506", 3, 1);
  // With no command sent at all the result is 2, unlike the partly sent close above.
  EXPECT_EQ(trade.TradeVarToCommand(more), 2);
  EXPECT_EQ(trade.NewOrderRef(), kNoOrderRef);
  EXPECT_EQ(trade.GetNextOrderRef(), kOrderRefLimit);
  EXPECT_EQ(Orders().size(), 2u);
  EXPECT_EQ(Trade_GetErrorText(2), "交易环境错误,没有此环境");
  const std::string log = Log();
  // One line for each attempt that found nothing: the close's today part, the sc2506 order and the
  // direct NewOrderRef call.
  EXPECT_EQ(Count(log, "委托编号已到上限2147483647"), 3);
  // The refused order's own lines are in the log all the same.
  EXPECT_NE(log.find("正常开仓 tradeVar.strCode=sc2506"), std::string::npos);

  // An order that brings its reference needs none.
  TradeVar preset = Request("m2509", 3, 1);
  // A preset reference does not touch the counter, so the order goes out even with the counter at
  // its limit.
  preset.orderRef = 42;
  EXPECT_EQ(trade.TradeVarToCommand(preset), 14);
  ASSERT_EQ(Orders().size(), 3u);
  EXPECT_EQ(Orders().back().orderRef, 42);

  // The local matcher of the same manager refuses an order needing one,
  // freezing nothing.
  TradeSimClass sim(trade);
  sim.Reset(1000000);
  TradeVar local = Request("m2509", 3, 1, 3000);
  // The refusal must come before anything is booked: no waiting order, the full 1,000,000
  // available and no frozen margin.
  EXPECT_FALSE(sim.SimEntrust(local));
  EXPECT_FALSE(sim.HasWaitingOrders("m2509"));
  EXPECT_DOUBLE_EQ(sim.GetAccount().Available, 1000000);
  EXPECT_DOUBLE_EQ(sim.GetFrozenMargin(), 0);
}

TEST_F(OrderCommands, OrderEntryRefusesWithTheFailedSendCodeOnceNoReferenceIsLeft) {
  // The process-wide counter is used up in a child process only: it never
  // goes down again.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent sees only the child's exit code, so the conditions are gathered in `ok` and the
  // values go to stderr for a failed run. std::exit skips TearDown and the destructors of local
  // and fixture objects, which is why the child takes out the local matcher and deletes its
  // install directory itself.
  EXPECT_EXIT(
      {
        UseReferencesUpTo(Manager(), kOrderRefLimit);
        TradeVar broker = Request("rb2505", 3, 1);
        const int brokerCode = TradeOrder(broker);
        tradeEnv = ENV_REAL_SIM;
        Trade_InstallLocalMatcher();
        Trade_GetTradeSim().Reset(1000000);
        TradeVar local = Request("rb2505", 3, 1);
        const int localCode = TradeOrder(local);
        const TradeAccountInfo account = Trade_GetTradeSim().GetAccount();
        const bool ok = brokerCode == 2 && localCode == 2 && Orders().empty() &&
                        !Trade_GetTradeSim().HasWaitingOrders("rb2505") && account.Available == 1000000 &&
                        local.strMemo == "交易环境错误,没有此环境";
        std::fprintf(stderr, "broker %d local %d orders %zu available %.2f memo %s\n", brokerCode, localCode,
                     Orders().size(), account.Available, local.strMemo.c_str());
        Trade_SetLocalMatcher(nullptr);
        std::filesystem::remove_all(install.path());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(OrderCommands, TheCounterStartsFromTheClock) {
  // The clock is read on both sides of the constructor, so the test holds even if the second
  // changes in between.
  const auto before = static_cast<std::int32_t>(std::time(nullptr));
  CPolicyTradeClass fresh;
  const auto after = static_cast<std::int32_t>(std::time(nullptr));
  EXPECT_GE(fresh.GetNextOrderRef(), before);
  EXPECT_LE(fresh.GetNextOrderRef(), after);
}

TEST_F(OrderCommands, EightThreadsPlacingOrdersGetDistinctReferencesInSendingOrder) {
  constexpr int kThreads = 8;
  constexpr int kOrders = 1000;
  Manager().GetTradeObj();  // the gateway exists before the threads start
  Quote("m2509", 3500, 3499, 3501);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kOrders; ++i) {
        TradeVar tv = Request("m2509", 3, 1);
        EXPECT_EQ(TradeOrder(tv), 14);
      }
    });
  for (std::thread& t : threads) t.join();
  // Read after the joins, when no thread adds to the list any more.
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), static_cast<size_t>(kThreads * kOrders));
  std::set<std::int32_t> refs;
  for (size_t i = 0; i < orders.size(); ++i) {
    refs.insert(orders[i].orderRef);
    if (i > 0) {
      // Strictly ascending in sending order, which holds only if taking the reference and queueing
      // the command are one step. Were they apart, a thread could take the lower reference and
      // send after another.
      EXPECT_GT(orders[i].orderRef, orders[i - 1].orderRef) << "the gateway sees ascending references";
    }
  }
  EXPECT_EQ(refs.size(), orders.size());
}

TEST_F(OrderCommands, EveryOrdersReferenceLineReachesTheLogInSendingOrder) {
  // Threads that gather their lines as strategy workers do; the lines go to
  // the log's thread, the reference lines in the order the commands leave.
  constexpr int kThreads = 6;
  constexpr int kOrders = 40;
  Manager().GetTradeObj();
  Quote("m2509", 3500, 3499, 3501);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kOrders; ++i) {
        // The batch lives for one order, so 240 batches in all end while other threads are
        // sending. The reference lines must still keep the sending order.
        LogBatch batch;
        TradeVar tv = Request("m2509", 3, 1);
        EXPECT_EQ(TradeOrder(tv), 14);
      }
    });
  for (std::thread& t : threads) t.join();
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), static_cast<size_t>(kThreads * kOrders));
  // The reference lines stand in the log in the order the commands left.
  const std::string log = Log();
  const std::string head = "当前  orderRef=";
  std::vector<std::int32_t> logged;
  // Each search starts one character past the last hit, and std::stoi stops at the first character
  // that is no digit, so the rest of the log behind the number does no harm.
  for (auto at = log.find(head); at != std::string::npos; at = log.find(head, at + 1))
    logged.push_back(std::stoi(log.substr(at + head.size())));
  std::vector<std::int32_t> sentRefs;
  for (const TradeCommand& c : orders) sentRefs.push_back(c.orderRef);
  EXPECT_EQ(logged, sentRefs);
  // No gaps either: nothing else takes references while the threads run.
  for (size_t i = 1; i < sentRefs.size(); ++i) EXPECT_EQ(sentRefs[i], sentRefs[i - 1] + 1);
}

TEST_F(OrderCommands, AWorkerGoesOnWhileAnotherThreadSendsItsOrderYetWhatItDoesNextFollowsTheOrder) {
  // Thread A sends its order and is held inside the gateway; worker B (lines
  // gathered in a batch) queues an order meanwhile and goes on without
  // waiting for it. Its own cancel command and its next line wait for that
  // order: at the gateway and in the log they come after it.
  Manager().GetTradeObj();
  Quote("m2509", 3500, 3499, 3501);
  // `aInGateway` tells that A's command is being sent, `release` lets it return, and `bQueued`
  // tells that B's TradeOrder came back.
  std::atomic<bool> aInGateway{false}, release{false}, bQueued{false};
  gatewayObj->onSend = [&](const TradeCommand& c) {
    // Only A's order has 1 lot. B's order of 2 lots and the cancel pass without being held.
    if (c.vol != 1) return;
    aInGateway = true;
    while (!release) std::this_thread::yield();
  };
  std::thread a([] {
    TradeVar tv = Request("m2509", 3, 1);
    EXPECT_EQ(TradeOrder(tv), 14);
  });
  // B may start only once A is inside the gateway, otherwise B's order could be sent first and
  // nothing would be tested.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return aInGateway.load(); }));
  std::thread b([&] {
    LogBatch batch;
    TradeVar tv = Request("m2509", 3, 2);
    EXPECT_EQ(TradeOrder(tv), 14);
    // Set as soon as TradeOrder has returned; the result 14 is given while the command may still
    // be queued.
    bQueued = true;
    TradeCommand cancel;
    cancel.commandType = COMMAND_CANCEL_ORDER;
    cancel.strCode = "m2509";
    cancel.orderRef = 99;
    Trade_SendCancelCommand(cancel);
    Log_Default("Worker", "after the order");
  });
  // The outcome is only kept here and checked after the joins. Leaving the test at this point
  // would destroy threads not yet joined, which ends the process, and A would still be waiting for
  // `release`.
  const bool wentOn = suitetest::WaitUntil([&] { return bQueued.load(); });
  release = true;
  a.join();
  b.join();
  // The callback refers to local variables of this test and must not outlive them.
  gatewayObj->onSend = nullptr;
  EXPECT_TRUE(wentOn) << "the worker waited for the other thread's send";
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].command.vol, 1);
  EXPECT_EQ(sent[1].command.vol, 2);
  EXPECT_EQ(sent[2].command.commandType, COMMAND_CANCEL_ORDER);
  const std::string log = Log();
  // The line break ends the search text so that a longer number beginning with the same digits
  // cannot match.
  const size_t order = log.find("当前  orderRef=" + std::to_string(sent[1].command.orderRef) + "\n");
  const size_t after = log.find("<Worker>:after the order");
  ASSERT_NE(order, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(order, after);
}

TEST_F(OrderCommands, AnOrderPlacedFromInsideTheGatewaysCallLeavesRightAfterIt) {
  // A gateway that reports back on the sending thread: the first command's
  // report places another order before SendCommand returns.
  Manager().GetTradeObj();
  Quote("m2509", 3500, 3499, 3501);
  bool placed = false;
  int nestedResult = 0;
  gatewayObj->onSend = [&](const TradeCommand&) {
    // The nested order runs through this callback as well; without the flag each send would place
    // another order without end.
    if (placed) return;
    placed = true;
    TradeVar again = Request("m2509", 1, 2);
    nestedResult = TradeOrder(again);
  };
  const std::int32_t n = Manager().GetNextOrderRef();
  TradeVar first = Request("m2509", 3, 1);
  // The nested order is placed while this call is still in the gateway. It gets its 14 there and
  // leaves once the first send is done, so the gateway sees n and then n + 1.
  EXPECT_EQ(TradeOrder(first), 14);
  gatewayObj->onSend = nullptr;
  EXPECT_EQ(nestedResult, 14);
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].commandType, 3);
  EXPECT_EQ(orders[0].orderRef, n);
  EXPECT_EQ(orders[1].commandType, 1);
  EXPECT_EQ(orders[1].vol, 2);
  EXPECT_EQ(orders[1].orderRef, n + 1);
}

TEST_F(OrderCommands, AGatewayCallThatSendsThroughAnotherManagerFirstStillQueuesItsOwnOrder) {
  // The report of the first command goes through a second manager (its own
  // gateway records into the same list), then places an order of this one.
  Manager().GetTradeObj();
  Quote("m2509", 3500, 3499, 3501);
  bool placed = false;
  gatewayObj->onSend = [&](const TradeCommand&) {
    if (placed) return;
    placed = true;
    TradeVar elsewhere = Request("m2509", 3, 4);
    // The other manager is not in the middle of a send, so its order goes out at once, inside this
    // manager's call.
    EXPECT_EQ(trade.TradeVarToCommand(elsewhere), 14);
    TradeVar again = Request("m2509", 1, 2);
    // This manager is still sending its first order, so the new one has to queue. Having sent
    // through the other manager just before must not make it forget that, hence the order of lots
    // 1, 4, 2.
    EXPECT_EQ(TradeOrder(again), 14);
  };
  TradeVar first = Request("m2509", 3, 1);
  EXPECT_EQ(TradeOrder(first), 14);
  const std::vector<TradeCommand> orders = Orders();
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[0].vol, 1);
  EXPECT_EQ(orders[1].vol, 4);  // the other manager's, sent at once
  EXPECT_EQ(orders[2].vol, 2);
  // Consecutive, since the order of 4 lots took its reference from the other manager's counter.
  EXPECT_EQ(orders[2].orderRef, orders[0].orderRef + 1);
}

TEST_F(OrderCommands, FillsOfAReversalOrderOpenTheOppositeSideLotByLot) {
  // Both positions are closed by a single command each: five of today's lots on m2509 and two
  // earlier ones on rb2505.
  Hold({Record("m2509", true, 0, 5), Record("rb2505", false, 2, 0)});
  Quote("m2509", 3500, 3498, 3502);
  Quote("rb2505", 4000, 3999, 4001);
  const auto fill = [](std::int32_t orderRef, int lots) {
    // Contract and direction are left empty, so the order that follows can take them only from the
    // request stored under the reference.
    TradeRspMsg f = Fill("", "", 0, lots, 0);
    f.orderRef = orderRef;
    return f;
  };
  TradeVar closeLong = Request("m2509", 4, 5);
  closeLong.conditionType = FanShou_Order;
  ASSERT_EQ(TradeOrder(closeLong), 14);
  TradeVar closeShort = Request("rb2505", 2, 2);
  closeShort.conditionType = FanShou_Order;
  ASSERT_EQ(TradeOrder(closeShort), 14);
  ASSERT_EQ(Orders().size(), 2u);
  // The references are kept because the steps below add further orders to the list.
  const std::int32_t longRef = Orders()[0].orderRef, shortRef = Orders()[1].orderRef;

  const struct {
    std::int32_t orderRef;
    int lots;
    int direction;  // of the order that follows, 0: none
    double price;
  } steps[] = {
      {longRef, 2, 1, 3498},   // short at the bid
      {longRef, 3, 1, 3498},   // the rest of the order
      {longRef, 1, 0, 0},      // the order is filled: nothing more opens
      {shortRef, 2, 3, 4001},  // long at the ask
      {12345, 1, 0, 0},        // not a reversal order
  };
  for (const auto& s : steps) {
    const size_t before = Orders().size();
    Manager().HandleFanShouOrder(fill(s.orderRef, s.lots));
    const std::vector<TradeCommand> orders = Orders();
    if (s.direction == 0) {
      EXPECT_EQ(orders.size(), before) << s.orderRef << " " << s.lots;
      continue;
    }
    ASSERT_EQ(orders.size(), before + 1);
    const TradeCommand& c = orders.back();
    EXPECT_EQ(c.commandType, s.direction);
    EXPECT_EQ(c.vol, s.lots);
    EXPECT_DOUBLE_EQ(c.price, s.price);
    EXPECT_NE(c.orderRef, s.orderRef) << "a new reference";
    TradeVar stored;
    // If the opening order were stored as a reversal too, its own fill would open yet another
    // order.
    EXPECT_FALSE(Manager().GetReversalOrder(c.orderRef, stored)) << "a plain order, no reversal of its own";
  }
}

TEST_F(OrderCommands, AReversalWithoutAQuoteOpensNothing) {
  Hold({Record("sc2506", true, 0, 2)});
  TradeVar closeLong = Request("sc2506", 4, 2);
  closeLong.conditionType = FanShou_Order;
  ASSERT_EQ(Manager().TradeVarToCommand(closeLong), 14);
  // The fill carries a price of 500, which does not stand in for the missing quote.
  TradeRspMsg f = Fill("sc2506", "INE", 4, 2, 500, true);
  f.orderRef = Orders()[0].orderRef;
  Manager().HandleFanShouOrder(f);
  // Just the close itself is in the list; the 2 lots that were not opened are reported in the
  // message.
  EXPECT_EQ(Orders().size(), 1u);
  EXPECT_NE(MessagePublicClass_Instance().LastMessage().find("反手开仓2手未发送"), std::string::npos);
}
