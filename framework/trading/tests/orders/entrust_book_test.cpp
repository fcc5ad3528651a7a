// Working orders: the automatic cancel of a strategy's orders that waited too
// long (an order placed by hand rests) and the re-send of the orders it took
// back.
#include <set>

#include "foundation/messagelog.h"
#include "trading/condition.h"
#include "trading/trade_sim.h"
#include "trading_fixture.h"

namespace {

// Every time in these tests counts from here: orders are acknowledged at it and the clock starts
// at it, so an order's age is whatever a test has added to `wall`.
constexpr std::int64_t kT0 = 1717380000;
// The strategy the orders of these tests belong to, unless a test says otherwise.
constexpr std::int32_t kStrategy = 5;

// Fixture for the life of a working order. A test files one with Working, moves `wall`, runs
// AutoCancelEntrust, looks at Cancels, then plays the broker's answer with Confirm and looks at
// Orders. The settings are a wait of 10 s and at most two re-sends.
class EntrustBook : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    // Last price 3500, bid 3499, ask 3501: a re-sent buy is priced from the ask and a re-sent
    // closing sell from the bid.
    Quote("rb2505", 3500, 3499, 3501);
    // The manager asks this function for the time, so a test moves time by assigning `wall` and
    // never has to sleep.
    Manager().SetWallClock([this] { return wall; });
    Settings(10, true, 2);
  }
  void TearDown() override {
    // A wait of 0 switches the automatic cancel off. The clock has to go as well, since its lambda
    // holds `this` and the fixture object ends with the test.
    Settings(0, false, 0);
    Manager().SetWallClock(nullptr);
    OrderTest::TearDown();
  }
  static void Settings(int cancelTime, bool reSend, int reSendNum) {
    PolicyControlConfig c;
    c.nCancelTime = cancelTime;
    c.bAfterCancelReSend = reSend;
    c.nReSendNum = reSendNum;
    Manager().SavePolicyControlSetting(c);
  }
  // A new order reference of strategy kStrategy.
  static std::int32_t StrategyRef() {
    const std::int32_t ref = Manager().NewOrderRef();
    // The strategy id noted under the reference is what makes the automatic cancel act on the
    // order. A bare NewOrderRef without this note counts as an order placed by hand.
    Manager().SetOrderPolicyId(ref, kStrategy);
    return ref;
  }
  // A working order acknowledged at `at`: `surplus` of `ordered` lots still working.
  static TradeRspMsg Working(const std::string& no, std::int32_t ref, int direction, int ordered, int surplus,
                             std::int64_t at, bool closeToday = false) {
    TradeRspMsg r;
    r.rspMsgType = MSG_ENTRUST;
    r.strCode = "rb2505";
    r.direction = direction;
    r.isCloseToday = closeToday;
    r.strReportNo = no;
    r.orderRef = ref;
    r.tradePrice = 3500;
    r.orderVolume = ordered;
    // The traded part follows from the other two: 5 ordered with 3 still working means 2 traded.
    r.tradedVolume = ordered - surplus;
    r.surplusVolume = surplus;
    // The wait is counted from this time, not from the moment the reply is handled.
    r.tradeTime = at;
    Manager().HandleEntrustReply(r);
    // Returned so that the test can hand the same order to Confirm later.
    return r;
  }
  // The broker confirms the cancel; the re-send step follows.
  static int Confirm(TradeRspMsg r) {
    // `r` is a copy, so the caller's message keeps its type. The order book takes the confirmation
    // first and the re-send step runs second; the result is the re-send's code, kOrderAccepted
    // when an order went out and -1 when none did.
    r.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
    Manager().GetEntrustClass().HandleEntrustData(r);
    return Manager().ReSendAfterCancel(r);
  }
  // In the local simulated account of 1,000,000: a buy of 2 at 3400 filed
  // at kT0 by strategy `policyId` (0: by hand), waiting in the local matcher.
  static TradeVar LocalOrder(std::int32_t policyId) {
    // The environment and the matcher are set before the order is filed, and Reset gives the
    // account its 1,000,000.
    tradeEnv = ENV_REAL_SIM;
    Trade_InstallLocalMatcher();
    Trade_GetTradeSim().Reset(1000000);
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 2;
    // Below the ask of 3501, so the buy finds no match and stays waiting.
    tv.price = 3400;
    tv.policyId = policyId;
    tv.dQuoteTime = static_cast<double>(kT0);
    // After this call `tv` carries the strMemo and orderRef by which the tests find the order
    // again, so the filled-in request is returned.
    EXPECT_TRUE(Trade_GetTradeSim().SimEntrust(tv));
    return tv;
  }
  // Built anew from `sent` on each call and covering the whole test so far, which is why the tests
  // compare growing counts.
  std::vector<TradeCommand> Cancels() const {
    std::vector<TradeCommand> out;
    for (const SentCommand& s : sent)
      if (s.command.commandType == COMMAND_CANCEL_ORDER) out.push_back(s.command);
    return out;
  }
  static bool Messaged(const std::string& text) {
    for (const std::string& m : MessagePublicClass_Instance().CopyMessages())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  std::int64_t wall = kT0;
};

}  // namespace

TEST_F(EntrustBook, AnOrderIsCancelledOnceByTheFirstPassAfterTheWait) {
  const std::int32_t ref = StrategyRef();
  Working("A1", ref, 3, 2, 2, kT0);
  // The comparison is strict: an age of 10 s is not over the limit of 10, an age of 11 s is.
  wall = kT0 + 10;
  Manager().AutoCancelEntrust();
  EXPECT_TRUE(Cancels().empty()) << "10 s is not longer than 10 s";
  wall = kT0 + 11;
  Manager().AutoCancelEntrust();
  ASSERT_EQ(Cancels().size(), 1u);
  EXPECT_EQ(Cancels()[0].strOrderSysID, "A1");
  EXPECT_EQ(Cancels()[0].strCode, "rb2505");
  EXPECT_EQ(Cancels()[0].strExchangeId, "SHFE");
  EXPECT_NE(Log().find("委托单A1 orderRef=" + std::to_string(ref)), std::string::npos);
  // The log line and the message differ by one character (秒数 and 秒), so each is spelled out.
  EXPECT_NE(Log().find("离现在间隔11秒,超过设置的10秒数,开始撤单"), std::string::npos);
  EXPECT_TRUE(Messaged("离现在间隔11秒,超过设置的10秒,开始撤单"));
  // At 30 s the order is still over the wait, but its reference stands among the automatically
  // cancelled ones until the broker answers, and that holds back a second cancel.
  wall = kT0 + 30;
  Manager().AutoCancelEntrust();
  EXPECT_EQ(Cancels().size(), 1u) << "a cancel waiting for its answer is not sent again";
  EXPECT_EQ(Manager().GetAutoCancelled().count(ref), 1u);

  Settings(0, true, 2);
  Working("A2", StrategyRef(), 3, 1, 1, kT0);
  wall = kT0 + 100000;
  Manager().AutoCancelEntrust();
  EXPECT_EQ(Cancels().size(), 1u) << "0 never cancels";
}

// The chain is A0 cancelled and re-sent as A1, A1 as A2, then A2 cancelled with the limit of 2
// reached. The re-send count therefore has to pass from each reference to the next; counted per
// reference it would never reach 2.
TEST_F(EntrustBook, ReSentTwiceThenTheLimitEndsTheChain) {
  std::int32_t ref = StrategyRef();
  TradeRspMsg order = Working("A0", ref, 3, 5, 3, kT0);
  std::set<std::int32_t> refs = {ref};
  for (int round = 0; round < 3; ++round) {
    // Each order of the chain is acknowledged at the current `wall`, so another 11 s makes just
    // the newest one due.
    wall += 11;
    Manager().AutoCancelEntrust();
    ASSERT_EQ(Cancels().size(), static_cast<size_t>(round + 1));
    const size_t before = Orders().size();
    const int result = Confirm(order);
    // The confirmation takes the reference off the list whether or not a re-send follows.
    EXPECT_TRUE(Manager().GetAutoCancelled().empty());
    if (round == 2) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(Orders().size(), before) << "the third confirmation sends nothing";
      EXPECT_NE(Log().find("重发次数一定达到设定值2,不再重发了"), std::string::npos);
      break;
    }
    EXPECT_EQ(result, kOrderAccepted);
    ASSERT_EQ(Orders().size(), before + 1);
    const TradeCommand resent = Orders().back();
    EXPECT_EQ(resent.commandType, 3);
    EXPECT_EQ(resent.vol, 3) << "the lots still working";
    // Both rounds give 3504: the price is worked out from the quote, not from the order before,
    // which would give 3507 in the second round.
    EXPECT_DOUBLE_EQ(resent.price, 3501 + 3) << "the ask chased by 3 ticks, once";
    EXPECT_TRUE(refs.insert(resent.orderRef).second) << "a new reference";
    EXPECT_EQ(Manager().GetOrderMemo(resent.orderRef), "撤单重发追单(量化版)");
    // The broker acknowledges the re-sent order under its new reference, with all 3 lots working,
    // and it becomes the order of the next round.
    order = Working("A" + std::to_string(round + 1), resent.orderRef, 3, 3, 3, wall);
  }
}

TEST_F(EntrustBook, ACancelByHandIsNeverReSent) {
  const TradeRspMsg order = Working("H1", Manager().NewOrderRef(), 3, 2, 2, kT0);
  wall = kT0 + 5;
  // At 5 s no automatic pass has run, so the one cancel is the hand's and its confirmation finds
  // nothing to re-send.
  Trade_CancelOrder("H1");
  ASSERT_EQ(Cancels().size(), 1u);
  EXPECT_EQ(Confirm(order), -1);
  EXPECT_TRUE(Orders().empty());
}

TEST_F(EntrustBook, AReversalIsReSentAsTheStoredRequest) {
  // Ten of today's lots cover the close of 3 in a single command, so there is one reference to
  // follow.
  Hold({Record("rb2505", true, 0, 10)});
  TradeVar reversal;
  reversal.strCode = "rb2505";
  reversal.tradeDirection = 4;
  reversal.vol = 3;
  reversal.price = 3500;
  reversal.conditionType = FanShou_Order;
  // Differs from kStrategy, so the id found on the re-sent order can only come from this request.
  reversal.policyId = 9;
  ASSERT_EQ(Manager().TradeVarToCommand(reversal), kOrderAccepted);
  ASSERT_EQ(Orders().size(), 1u);
  const std::int32_t ref = Orders()[0].orderRef;
  const TradeRspMsg order = Working("R1", ref, 4, 3, 3, kT0, true);
  wall = kT0 + 11;
  Manager().AutoCancelEntrust();
  EXPECT_EQ(Confirm(order), kOrderAccepted);
  ASSERT_EQ(Orders().size(), 2u);
  const TradeCommand resent = Orders()[1];
  EXPECT_EQ(resent.commandType, 4);
  EXPECT_EQ(resent.vol, 3);
  // A closing sell is chased downwards: 3499 - 3 = 3496.
  EXPECT_DOUBLE_EQ(resent.price, 3499 - 3) << "the bid chased by 3 ticks";
  EXPECT_NE(resent.orderRef, ref);
  EXPECT_EQ(Manager().GetOrderMemo(resent.orderRef), "撤单重发反手单(量化版)");
  EXPECT_EQ(Manager().GetOrderPolicyId(resent.orderRef), 9);
  TradeVar stored;
  // The request is stored under the new reference too; without that, fills of the re-sent close
  // would no longer open the opposite side.
  EXPECT_TRUE(Manager().GetReversalOrder(resent.orderRef, stored)) << "the re-sent order still reverses";
}

TEST_F(EntrustBook, AReSendPassesTheRiskGate) {
  const TradeRspMsg order = Working("K1", StrategyRef(), 3, 2, 2, kT0);
  wall = kT0 + 11;
  Manager().AutoCancelEntrust();
  // Trading is switched off between the cancel and its confirmation, so the refusal, code 12,
  // comes from the re-send step itself.
  Trade_SetCanTrade(false);
  EXPECT_EQ(Confirm(order), 12);
  EXPECT_TRUE(Orders().empty());
}

TEST_F(EntrustBook, WithoutAQuoteNothingIsReSent) {
  const TradeRspMsg order = Working("N1", StrategyRef(), 3, 2, 2, kT0);
  // An ask of 0 counts as no quote for a buy, although the bid is still there. Chasing it would
  // give a price of 0 + 3. The cancel goes out all the same; only the re-send is dropped, with a
  // message.
  Quote("rb2505", 3500, 3499, 0);
  wall = kT0 + 11;
  Manager().AutoCancelEntrust();
  EXPECT_EQ(Confirm(order), -1);
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(Messaged("rb2505没有行情价格, 撤单重发2手未发送"));
}

TEST_F(EntrustBook, TheLocalMatcherCancelsAndReSendsItsOwnOrders) {
  TradeSimClass& sim = Trade_GetTradeSim();
  const TradeVar tv = LocalOrder(kStrategy);
  wall = kT0 + 11;
  // One pass does it all here: the matcher cancels its own order and files the new one without a
  // broker's confirmation in between.
  Manager().AutoCancelEntrust();
  EXPECT_TRUE(Cancels().empty()) << "nothing goes to a broker";
  EXPECT_EQ(sim.GetSimEntrust(tv.strMemo).rspMsgType, MSG_CANCEL_ORDER_SUCCESS);
  const std::vector<TradeVar> waiting = sim.GetWaitingOrders("rb2505");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_DOUBLE_EQ(waiting[0].price, 3501 + 3);
  EXPECT_EQ(waiting[0].vol, 2);
  EXPECT_NE(waiting[0].orderRef, tv.orderRef);
  // 2 * 3504 * 10 * 0.07 = 4905.6. Were the cancelled order's 4760 at price 3400 still frozen, the
  // sum would be 9665.6.
  EXPECT_NEAR(sim.GetFrozenMargin(), 2 * 3504 * 10 * 0.07, 1e-6) << "only the re-sent order's margin is frozen";
  sim.Reset(0);
}

// Who placed the order decides: a strategy's orders (its own, its line and
// condition orders, a playback's) are chased, an order placed by hand rests.
TEST_F(EntrustBook, OnlyOrdersThatCarryAStrategyAreCancelledAutomatically) {
  struct Case {
    const char* what;
    std::int32_t policyId;
    bool condition;  // filed as a condition order, sent when it fired
    bool cancelled;
  };
  // The id 0 stands for a hand order and any other id here for a strategy. The playback's -1 is
  // chased too, so a check for ids above 0 would miss it.
  const Case cases[] = {
      {"an order placed by hand", 0, false, false},
      {"a condition order placed by hand", 0, true, false},
      {"a strategy's order", 7, false, true},
      {"a strategy's condition order", 7, true, true},
      {"a playback strategy's order", -1, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = 3400;
    tv.policyId = c.policyId;
    const std::size_t before = Orders().size();
    if (c.condition) {
      tv.conditionType = Oneway_Limit_Kaiping;
      // The condition order takes the other way to the gateway, and the strategy id must reach the
      // order's reference on this way as well.
      ASSERT_TRUE(Trade_GetConditions().SendConditionOrder(3400, tv));
    } else {
      ASSERT_EQ(Manager().TradeVarToCommand(tv), kOrderAccepted);
    }
    ASSERT_EQ(Orders().size(), before + 1);
    const std::int32_t ref = Orders().back().orderRef;
    const std::string no = "C" + std::to_string(++n);
    // Acknowledged at the current `wall`, so each case starts at age 0 however far the earlier
    // ones moved the clock.
    Working(no, ref, 3, 1, 1, wall);
    const std::size_t cancels = Cancels().size();
    wall += 3600;  // far beyond the 10 s
    Manager().AutoCancelEntrust();
    // Orders of earlier cases are still in the book. The growth of exactly 1 or 0 also shows that
    // the older hand orders keep resting and that waiting cancels are not repeated.
    EXPECT_EQ(Cancels().size(), cancels + (c.cancelled ? 1 : 0));
    EXPECT_EQ(Manager().GetAutoCancelled().count(ref), c.cancelled ? 1u : 0u);
    EXPECT_EQ(Log().find("委托单" + no + " orderRef=") != std::string::npos, c.cancelled);
    EXPECT_TRUE(Manager().GetEntrustClass().HasEntrust(no)) << "working until the broker confirms a cancel";
  }
}

TEST_F(EntrustBook, AHandOrderRestsThroughEveryPassWhileAStrategysIsChased) {
  const std::int32_t hand = Manager().NewOrderRef();
  Working("M1", hand, 3, 2, 2, kT0);
  const TradeRspMsg strategyOrder = Working("S1", StrategyRef(), 3, 2, 2, kT0);
  // One pass a second for ages 0 to 31, 32 passes in all. S1 becomes due at 11 s, and the later
  // passes must not cancel it again.
  for (wall = kT0; wall <= kT0 + 3 * 10 + 1; ++wall) Manager().AutoCancelEntrust();
  ASSERT_EQ(Cancels().size(), 1u);
  EXPECT_EQ(Cancels()[0].strOrderSysID, "S1");
  EXPECT_EQ(Log().find("委托单M1"), std::string::npos);
  EXPECT_FALSE(Messaged("委托单M1"));
  EXPECT_TRUE(Manager().GetEntrustClass().HasEntrust("M1"));
  // The strategy's order is confirmed and re-sent; the hand order is untouched.
  EXPECT_EQ(Confirm(strategyOrder), kOrderAccepted);
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Manager().GetOrderPolicyId(Orders()[0].orderRef), kStrategy) << "the re-send stays the strategy's";
  EXPECT_TRUE(Manager().GetEntrustClass().HasEntrust("M1"));
  EXPECT_EQ(Manager().GetAutoCancelled().count(hand), 0u);
}

TEST_F(EntrustBook, TheLocalMatcherLeavesAHandOrderWorking) {
  TradeSimClass& sim = Trade_GetTradeSim();
  const TradeVar tv = LocalOrder(0);
  // Far beyond the 10 s wait, yet strategy id 0 keeps the order where it is, with its reference
  // and its price of 3400.
  wall = kT0 + 3600;
  Manager().AutoCancelEntrust();
  EXPECT_NE(sim.GetSimEntrust(tv.strMemo).rspMsgType, MSG_CANCEL_ORDER_SUCCESS);
  const std::vector<TradeVar> waiting = sim.GetWaitingOrders("rb2505");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].orderRef, tv.orderRef) << "the same order, not a re-send";
  EXPECT_DOUBLE_EQ(waiting[0].price, 3400);
  sim.Reset(0);
}
