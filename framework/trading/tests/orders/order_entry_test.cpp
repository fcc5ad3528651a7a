// Order entry: strategy signals and order requests, their checks and
// refusals, slippage, the simulated environments, the environment switch and
// the forced close.
#include <algorithm>
#include <cmath>

#include "foundation/messagelog.h"
#include "strategyhost/host.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"
#include "trading_fixture.h"

namespace {

// Policy id that the tests hand to Trade_TradeOrder and the settings slot they fill. SetUp and
// TearDown reset just this slot and -1, so a test that writes settings for another id has to clear
// them itself.
constexpr int kModel = 5;

// Fills only what a plain limit order needs; memo, slippage and condition kind stay at the
// TradeVar defaults until a test sets them. Keep the result in a named variable, because
// TradeOrder writes its memo and other fields back into it.
TradeVar Request(const std::string& code, int direction, int vol, double price = 3500) {
  TradeVar tv;
  tv.strCode = code;
  tv.tradeDirection = direction;
  tv.vol = vol;
  tv.price = price;
  return tv;
}

// Playback tick that is always for rb2505. The fixed trade time is the number the playback test
// later expects in dQuoteTime, so change both together.
TickValue Tick(double last, double bid, double ask) {
  TickValue t;
  std::snprintf(t.instrumentCode, sizeof t.instrumentCode, "rb2505");
  t.tradeTime = 1717380000;
  t.close = last;
  t.buyPrice = bid;
  t.sellPrice = ask;
  return t;
}

// Each test enters through Trade_TradeOrder (a strategy signal) or TradeOrder (a finished request)
// and then looks at where the order came out: `sent`, read through Orders(), for the broker
// gateway, or `matched` for the local matcher. A refusal must leave both empty.
class OrderEntry : public OrderTest {
 protected:
  // The base fixture is set up first; after it the model settings and the playback tick are
  // emptied, so that no limit or price from an earlier test takes part.
  void SetUp() override {
    OrderTest::SetUp();
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Modal_SetAutoTradeParam(kModel, AutoTradeParam{});
    Pm_SetPlaybackTick(TickValue{});
    // The order is recorded before the answer is given, so an order that the matcher turns down is
    // in `matched` as well.
    Trade_SetLocalMatcher([this](TradeVar& order, bool immediate) {
      matched.push_back({order, immediate});
      return matcherAccepts;
    });
    // Only these two contracts get a quote here. The forced-close test needs sc2506 to stay
    // without one.
    Quote("rb2505", 3500, 3499, 3501);
    Quote("m2509", 3000, 2999, 3001);
  }
  // Undoes the fixture's own settings before the base class takes down its part, the reverse of
  // the order in SetUp.
  void TearDown() override {
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Modal_SetAutoTradeParam(kModel, AutoTradeParam{});
    Pm_SetPlaybackTick(TickValue{});
    Pm_SetTradeOrderFun(nullptr);
    OrderTest::TearDown();
  }
  // Replaces the whole settings slot, so fields that are not arguments, such as nMaxPosition,
  // return to their defaults. The total is kept equal to long plus short: Model(2, 0, 3) stores
  // long 2, short 0, total 2 and fixed lots 3.
  static void Model(int longLots, int shortLots, int buyNum = 0, int addJump = 0) {
    AutoTradeParam p;
    p.nModalLongPosition = longLots;
    p.nModalShortPosition = shortLots;
    p.nModalTotalPosition = longLots + shortLots;
    p.nBuyNum = buyNum;
    p.addJump = addJump;
    Modal_SetAutoTradeParam(kModel, p);
  }
  // Searches every message still held, not just the last one, for the cases where further messages
  // may follow the wanted text.
  static bool Messaged(const std::string& text) {
    for (const std::string& m : MessagePublicClass_Instance().CopyMessages())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  // The queue is read by popping, so this empties it, notes a match and puts all names back. A
  // test can therefore ask for several sounds in turn, and has to clear the queue itself before
  // the next order if old sounds must not count.
  static bool SoundQueued(const std::string& name) {
    std::string s;
    bool found = false;
    std::vector<std::string> kept;
    while (Trade_GetSoundPlayer().Queue().TryPop(s)) {
      found = found || s == name;
      kept.push_back(s);
    }
    // Pushing in the order of popping restores the original sequence, duplicates included.
    for (std::string& k : kept) Trade_GetSoundPlayer().Queue().Push(std::move(k));
    return found;
  }

  // One call of the matcher: a copy of the order as it arrived, and whether an immediate fill was
  // asked for, which is so in high speed playback.
  struct Matched {
    TradeVar order;
    bool immediate;
  };
  std::vector<Matched> matched;
  // The matcher's answer. With false, TradeOrder returns 7 and writes the memo about insufficient
  // funds.
  bool matcherAccepts = true;
};

}  // namespace

// The same signal is sent twice. The first is refused with -1 and leaves no trace in either list;
// the second, after the playback switches are set, returns its 2 lots and goes to the matcher,
// never to the broker.
TEST_F(OrderEntry, PlaybackSignalsNeedAutomaticTradingTicked) {
  tradeEnv = ENV_HIS_SIM;
  Pm_SetPlaybackTick(Tick(3500, 3499, 3501));
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 2, 3500, kModel), -1);
  EXPECT_TRUE(matched.empty());
  EXPECT_TRUE(sent.empty());

  // These two assignments are the only difference between the refused call and the accepted one.
  // The marker also replaces the id given in the call: the order carries policy -1, not 5.
  playbackAutoTrade = 2;
  playbackModelMarker = -1;
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 2, 3500, kModel), 2);
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_FALSE(matched[0].immediate);
  EXPECT_EQ(matched[0].order.policyId, -1) << "the playback marker books it for the default model";
  EXPECT_EQ(matched[0].order.strMemo, "策略自动开仓");
  EXPECT_DOUBLE_EQ(matched[0].order.dQuoteTime, 1717380000) << "quote time from the playback tick";
  EXPECT_TRUE(sent.empty());
}

// The return value repeats the requested lots, not the lots sent: a close of 5 with a model
// position of 2 returns 5 and sends 2. Fixed lots replace the request first and the close cap
// comes after, so a request for 1 with fixed lots 3 and a model position of 2 becomes 3 and then
// 2.
TEST_F(OrderEntry, ModelSettingsFixLotsAndCapCloses) {
  // Ten lots on each side are more than any row closes, so the account's holdings never limit the
  // order and only the model's settings show.
  Hold({Record("m2509", true, 0, 10), Record("m2509", false, 0, 10)});
  const struct {
    const char* what;
    int modelLong, modelShort, buyNum;
    int direction, vol;
    int result;
    int sentVol;  // 0: nothing sent
    const char* message;
  } cases[] = {
      {"close long without a model long position", 0, 3, 0, 4, 5, -1, 0, "实际多头持仓数为0,此次不执行平仓"},
      {"close short without a model short position", 3, 0, 0, 2, 5, -1, 0, "实际空头持仓数为0,此次不执行平仓"},
      {"close long capped at the model's 2", 2, 0, 0, 4, 5, 5, 2, nullptr},
      {"close short capped at the model's 1", 0, 1, 0, 2, 4, 4, 1, nullptr},
      {"fixed lots for an open", 0, 0, 3, 3, 7, 7, 3, nullptr},
      {"fixed lots, then the close cap", 2, 0, 3, 4, 1, 1, 2, nullptr},
      {"fixed lots within the model position", 5, 0, 3, 4, 1, 1, 3, nullptr},
  };
  for (const auto& c : cases) {
    sent.clear();
    // Puts a neutral text last, so that the message of an earlier row cannot satisfy the check of
    // this one.
    MessagePublicClass_Instance().AddText("-");
    Model(c.modelLong, c.modelShort, c.buyNum);
    EXPECT_EQ(Trade_TradeOrder("m2509", c.direction, c.vol, 3000, kModel), c.result) << c.what;
    if (c.sentVol == 0) {
      EXPECT_TRUE(Orders().empty()) << c.what;
    } else {
      // Has to be an ASSERT, since the next lines read element 0.
      ASSERT_EQ(Orders().size(), 1u) << c.what;
      EXPECT_EQ(Orders()[0].vol, c.sentVol) << c.what;
      EXPECT_EQ(Orders()[0].commandType, c.direction) << c.what;
    }
    if (c.message) {
      EXPECT_NE(MessagePublicClass_Instance().LastMessage().find(c.message), std::string::npos) << c.what;
    }
  }
}

// Code 14 means the order was passed on, while 0 is a refusal here, not success. The trading flag
// stops only opens (directions 3 and 1) in the real account; a close there, and an open in the
// simulation, still go through with the flag off.
TEST_F(OrderEntry, RefusalsCarryTheirCodeAndText) {
  // Only a long position is held, so direction 2, which closes a short, finds nothing to close.
  Hold({Record("m2509", true, 0, 5)});
  const struct {
    const char* what;
    int env;
    bool canTrade;
    int direction, vol;
    int result;
    const char* memo;  // of a refusal
  } cases[] = {
      {"no lots", ENV_REAL, true, 3, 0, 3, "下单手数为0或小于0,请确认."},
      {"negative lots", ENV_REAL_SIM, true, 3, -1, 3, "下单手数为0或小于0,请确认."},
      {"open long while trading is not allowed", ENV_REAL, false, 3, 1, 12, "风控限制,不允许开仓,请联系管理员!"},
      {"open short while trading is not allowed", ENV_REAL, false, 1, 1, 12, "风控限制,不允许开仓,请联系管理员!"},
      {"a close while trading is not allowed", ENV_REAL, false, 4, 1, 14, nullptr},
      {"an open in the simulation while not allowed", ENV_REAL_SIM, false, 3, 1, 14, nullptr},
      {"broker account: nothing closable", ENV_REAL, true, 2, 1, 0, "没有足够的持仓单"},
      {"simulation: nothing closable", ENV_REAL_SIM, true, 2, 1, 0, "没有足够的持仓单"},
  };
  for (const auto& c : cases) {
    tradeEnv = c.env;
    Trade_SetCanTrade(c.canTrade);
    // Sounds, broker orders and matched orders are all cleared, so that each row is judged by its
    // own traces alone.
    Trade_GetSoundPlayer().Queue().Clear();
    sent.clear();
    matched.clear();
    TradeVar tv = Request("m2509", c.direction, c.vol, 3000);
    EXPECT_EQ(TradeOrder(tv), c.result) << c.what;
    if (c.memo) {
      EXPECT_EQ(tv.strMemo, c.memo) << c.what;
      EXPECT_EQ(MessagePublicClass_Instance().LastMessage().find(c.memo) != std::string::npos, true) << c.what;
      EXPECT_TRUE(SoundQueued("下单错误")) << c.what;
      EXPECT_TRUE(Orders().empty() && matched.empty()) << c.what;
    } else {
      // The sum covers both environments: the accepted row of the real account lands in Orders(),
      // the one of the simulation in `matched`, and neither may appear twice.
      EXPECT_EQ(Orders().size() + matched.size(), 1u) << c.what;
    }
  }
}

// An empty memo is filled in, while one set by the caller is kept. The copy stored under the order
// reference gets a suffix that the memo in the request does not have.
TEST_F(OrderEntry, PlainOrdersGetMemoSoundsAndContractName) {
  TradeVar open = Request("rb2505", 3, 1);
  ASSERT_EQ(TradeOrder(open), 14);
  EXPECT_EQ(open.strMemo, "手动开仓");
  EXPECT_EQ(open.strCodeChName, "螺纹钢2505");
  EXPECT_DOUBLE_EQ(open.dQuoteTime, 1717380000);
  EXPECT_TRUE(SoundQueued("下单声音"));
  EXPECT_TRUE(SoundQueued("开多"));
  EXPECT_TRUE(bRefreshTradeList);
  EXPECT_EQ(Manager().GetOrderMemo(Orders()[0].orderRef), "手动开仓(量化版)");
  Trade_SetSoundMute(1);
  // SoundQueued put the first order's sounds back, so they must go before the muted order can be
  // checked for silence.
  Trade_GetSoundPlayer().Queue().Clear();
  TradeVar strategy = Request("rb2505", 1, 1);
  strategy.strMemo = "策略A";
  ASSERT_EQ(TradeOrder(strategy), 14);
  EXPECT_EQ(strategy.strMemo, "策略A");
  EXPECT_TRUE(Trade_GetSoundPlayer().Queue().Empty()) << "muted";
  EXPECT_TRUE(bHighSpeedPlayback);
}

TEST_F(OrderEntry, SlippageMovesThePriceByTicksAgainstTheOrder) {
  // Both sides are held so that the closing rows 4 and 2 are not refused for lack of a position.
  Hold({Record("rb2505", true, 0, 5), Record("rb2505", false, 0, 5)});
  const struct {
    const char* code;
    int direction, ticks;
    double price, expected;
  } cases[] = {
      {"rb2505", 3, 2, 3500, 3502}, {"rb2505", 1, 2, 3500, 3498}, {"rb2505", 4, 2, 3500, 3498},
      {"rb2505", 2, 2, 3500, 3502}, {"sc2506", 3, 3, 500, 500.3}, {"rb2505", 3, 0, 3500, 3500},
  };
  for (const auto& c : cases) {
    sent.clear();
    TradeVar tv = Request(c.code, c.direction, 1, c.price);
    tv.addPrice = c.ticks;
    ASSERT_EQ(TradeOrder(tv), 14) << c.code << " " << c.direction;
    ASSERT_EQ(Orders().size(), 1u);
    // A tolerance is needed because a step of 0.1 has no exact binary form.
    EXPECT_NEAR(Orders()[0].price, c.expected, 1e-9) << c.code << " " << c.direction;
  }
  // A strategy's slippage comes from its model settings.
  sent.clear();
  // Only the slippage of 2 ticks is set. Fixed lots of 0 mean none, so the requested single lot
  // stays and the price goes from 3500 to 3502.
  Model(0, 0, 0, 2);
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 1, 3500, kModel), 1);
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_DOUBLE_EQ(Orders()[0].price, 3502);
}

// A request with one of these condition kinds returns 14 like a sent order, but no command leaves.
// `sent` is not cleared between the kinds, so the one check after the loop covers them all.
TEST_F(OrderEntry, ConditionKindsAreOnlyAccepted) {
  for (int kind : {0, 3, 8, 12}) {
    TradeVar tv = Request("rb2505", 3, 1);
    tv.conditionType = kind;
    EXPECT_EQ(TradeOrder(tv), 14) << kind;
    EXPECT_TRUE(SoundQueued("挂单声音"));
  }
  EXPECT_TRUE(sent.empty());
}

// A waiting order keeps its price, even 3510 against an ask of 3501. In high speed playback a buy
// fills at the lower of its price and the ask, a sell at the higher of its price and the bid: 3510
// against 3505 gives 3505, 3490 against 3495 gives 3495. If the opposite price is zero, not a
// number or infinite, the result is 13.
TEST_F(OrderEntry, SimulatedOrdersGoToTheLocalMatcher) {
  const struct {
    const char* what;
    bool highSpeed;
    TickValue tick;
    int direction;
    double price;
    int result;
    double matchedPrice;  // of an immediate fill
  } cases[] = {
      {"waiting order", false, Tick(3500, 3499, 3501), 3, 3510, 14, 3510},
      {"high speed buy above the ask fills at the ask", true, Tick(3500, 3495, 3505), 3, 3510, 14, 3505},
      {"high speed buy below the ask keeps its price", true, Tick(3500, 3495, 3505), 3, 3500, 14, 3500},
      {"high speed sell below the bid fills at the bid", true, Tick(3500, 3495, 3505), 1, 3490, 14, 3495},
      {"high speed buy without an ask", true, Tick(3500, 3495, 0), 3, 3510, 13, 0},
      {"high speed sell without a bid", true, Tick(3500, 0, 3505), 1, 3490, 13, 0},
      {"high speed buy against an ask that is no number", true, Tick(3500, 3495, std::nan("")), 3, 3510, 13, 0},
      {"high speed sell against an infinite bid", true, Tick(3500, HUGE_VAL, 3505), 1, 3490, 13, 0},
  };
  tradeEnv = ENV_HIS_SIM;
  for (const auto& c : cases) {
    matched.clear();
    bHighSpeedPlayback = c.highSpeed;
    Pm_SetPlaybackTick(c.tick);
    TradeVar tv = Request("rb2505", c.direction, 1, c.price);
    EXPECT_EQ(TradeOrder(tv), c.result) << c.what;
    // Refused rows stop here, because `matched` is empty and their matchedPrice of 0 is only a
    // filler.
    if (c.result != 14) {
      EXPECT_TRUE(matched.empty()) << c.what;
      EXPECT_EQ(tv.strMemo, "价格为0,不成交!") << c.what;
      continue;
    }
    ASSERT_EQ(matched.size(), 1u) << c.what;
    EXPECT_EQ(matched[0].immediate, c.highSpeed) << c.what;
    EXPECT_DOUBLE_EQ(matched[0].order.price, c.matchedPrice) << c.what;
  }
  EXPECT_TRUE(sent.empty());

  // Both remaining orders take the waiting path. A matcher that says no gives 7, and no matcher at
  // all gives 2, so a caller can tell the two apart.
  bHighSpeedPlayback = false;
  matcherAccepts = false;
  TradeVar refused = Request("rb2505", 3, 1);
  EXPECT_EQ(TradeOrder(refused), 7);
  EXPECT_EQ(refused.strMemo, "开仓资金不足,请确认!");
  Trade_SetLocalMatcher(nullptr);
  TradeVar unmatched = Request("rb2505", 3, 1);
  EXPECT_EQ(TradeOrder(unmatched), 2);
}

TEST_F(OrderEntry, TheModelsOpenLimitsComeFirst) {
  // Built by hand because Model() has no argument for nMaxPosition. With 8 of 10 lots held, 3 more
  // would make 11 and are refused, while 2 more make exactly 10 and pass: the limit itself is
  // still allowed.
  AutoTradeParam p;
  p.nMaxPosition = 10;
  p.nModalLongPosition = p.nModalTotalPosition = 8;
  Modal_SetAutoTradeParam(kModel, p);
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 3, 3500, kModel), -1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 2, 3500, kModel), 2);
  EXPECT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Trade_TradeOrder("rb2505", 3, 1, 0, kModel), -1) << "no order at price 0";
  // The count is still 1, so the order at price 0 added nothing.
  EXPECT_EQ(Orders().size(), 1u);
}

// Calls through the table's function pointer instead of Trade_TradeOrder by name, so it checks the
// wiring as well: the lots come back as the result, and the model's id is stored under the order
// reference.
TEST_F(OrderEntry, HostCallBackEntryOnePlacesTheOrder) {
  Trade_InstallOrderEntry();
  const ExternFunTable& table = Pm_GetBuiltinFunTable();
  EXPECT_EQ(table.tradeOrder("rb2505", LONG_BUY, 2, 3500, kModel), 2);
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].vol, 2);
  EXPECT_EQ(Manager().GetOrderPolicyId(Orders()[0].orderRef), kModel);
}

// Four books are watched: positions, policy ids, entrusts and pending queries. Setting ENV_REAL
// again keeps them, a change to another environment empties them, and ENV_HIS_SIM empties them
// even when it is already set.
TEST_F(OrderEntry, AChangeOfEnvironmentEmptiesTheBooks) {
  // Puts one entry in each book. The line queue is cleared last, so that lines queued by the
  // filling itself are not taken for those of the environment switch.
  const auto fillBooks = [] {
    Hold({Record("m2509", true, 0, 3)});
    Manager().SetOrderPolicyId(1, 7);
    TradeRspMsg order = Fill("m2509", "DCE", 3, 1, 3000);
    // The report number is the key under which booksFull and booksEmpty look up the entrust, so it
    // must be set before the reply is handled.
    order.strReportNo = "9";
    order.rspMsgType = MSG_ENTRUST;
    Manager().HandleEntrustReply(order);
    Manager().PushQryCommand(COMMAND_QRY_ACCOUNT, "");
    Trade_GetOrderLineQueue().Clear();
  };
  const auto booksFull = [] {
    PositionData line;
    Manager().GetPosition("m2509", 3, line);
    return line.vol == 3 && Manager().GetOrderPolicyId(1) == 7 && Manager().GetEntrustClass().HasEntrust("9") &&
           !Manager().GetQryCommands().empty();
  };
  // Not the mere opposite of booksFull, which would already be true with one book emptied; here
  // all four must be empty.
  const auto booksEmpty = [] {
    PositionData line;
    Manager().GetPosition("m2509", 3, line);
    return line.vol == 0 && Manager().GetOrderPolicyId(1) == 0 && !Manager().GetEntrustClass().HasEntrust("9") &&
           Manager().GetQryCommands().empty();
  };
  // True only if the queue held exactly one item and that item erases all lines. It pops as it
  // checks, so it can be asked once per switch.
  const auto erasedAllLines = [] {
    TradeVar item;
    return Trade_GetOrderLineQueue().Pop(item) && item.tradeListType == kLineEraseAll &&
           !Trade_GetOrderLineQueue().Pop(item);
  };

  // Starting from ENV_NONE makes the first call a real change. The books are filled after it, so
  // that they survive until the repeated call.
  tradeEnv = ENV_NONE;
  TradeSetEnv(ENV_REAL);
  EXPECT_EQ(Trade_GetTradeEnv(), ENV_REAL);
  fillBooks();
  ASSERT_TRUE(booksFull());
  TradeSetEnv(ENV_REAL);
  EXPECT_TRUE(booksFull()) << "the same environment again only logs";
  EXPECT_EQ(Trade_GetOrderLineQueue().Size(), 0u);
  EXPECT_EQ(Count(Log(), "设置交易环境 TradeSetEnv tradeEnv=2"), 2);

  // Marker and flags are set to the opposite of what the switch should leave, so the later checks
  // cannot pass on old values. The books are still full from above.
  playbackModelMarker = -1;
  bHighSpeedPlayback = true;
  bRefreshTradeList = bRefreshMoneyCurve = false;
  TradeSetEnv(ENV_REAL_SIM);
  EXPECT_TRUE(booksEmpty());
  EXPECT_TRUE(erasedAllLines());
  EXPECT_EQ(playbackModelMarker, 0);
  EXPECT_FALSE(bHighSpeedPlayback);
  EXPECT_TRUE(bRefreshTradeList && bRefreshMoneyCurve);

  // The second round goes from ENV_HIS_SIM to ENV_HIS_SIM, the case in which the real account
  // would have kept its books.
  for (int round = 0; round < 2; ++round) {  // every playback start empties the books
    fillBooks();
    playbackModelMarker = -1;
    TradeSetEnv(ENV_HIS_SIM);
    EXPECT_TRUE(booksEmpty()) << round;
    EXPECT_TRUE(erasedAllLines()) << round;
    EXPECT_EQ(playbackModelMarker, -1) << "the main window sets the playback marker";
  }
}

// The long position of 3 rb2505 is sold at the bid of 3498, the short one of 2 m2509 bought back
// at the ask of 3002. The contract without a price is reported and skipped, and does not hold up
// the other two.
TEST_F(OrderEntry, ForcedCloseSellsAtTheBidAndBuysAtTheAsk) {
  Hold({Record("rb2505", true, 3, 0), Record("m2509", false, 0, 2), Record("sc2506", true, 0, 1)});
  Quote("rb2505", 3500, 3498, 3502);
  Quote("m2509", 3000, 2998, 3002);
  // Called before gatewayObj is first used; the returned object itself is not needed.
  Manager().GetTradeObj();
  // A second call while the first one sends returns at once.
  bool nested = false;
  gatewayObj->onSend = [&nested](const TradeCommand&) {
    // Limits the test to one nested call. Without it the second order's send would call again, and
    // the log line counted below would appear twice.
    if (nested) return;
    nested = true;
    Trade_CloseAllPositions();
  };
  Trade_CloseAllPositions();
  std::vector<TradeCommand> orders = Orders();
  // The test does not depend on the order in which positions are closed; sorting by code gives
  // fixed places for the checks.
  std::sort(orders.begin(), orders.end(),
            [](const TradeCommand& a, const TradeCommand& b) { return a.strCode < b.strCode; });
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].strCode, "m2509");
  EXPECT_EQ(orders[0].commandType, 2);
  EXPECT_EQ(orders[0].vol, 2);
  EXPECT_DOUBLE_EQ(orders[0].price, 3002);
  EXPECT_EQ(orders[1].strCode, "rb2505");
  EXPECT_EQ(orders[1].commandType, 4);
  EXPECT_EQ(orders[1].vol, 3);
  EXPECT_DOUBLE_EQ(orders[1].price, 3498);
  EXPECT_TRUE(Messaged("sc2506没有行情价格"));
  EXPECT_EQ(Count(Log(), "正在平仓, 此次不再执行"), 1);

  // Done: the next call closes again.
  gatewayObj->onSend = nullptr;
  // No fill was reported, so the holdings are unchanged and the same two orders go out again.
  sent.clear();
  Trade_CloseAllPositions();
  EXPECT_EQ(Orders().size(), 2u);
}

// No fill is reported between the types, so the 3 lots stay held and each closing type sends one
// order anew. The sound is queued under the event's own text for every type, closing or not.
TEST_F(OrderEntry, RiskEventsThatCloseEverything) {
  Hold({Record("rb2505", true, 3, 0)});
  Quote("rb2505", 3500, 3498, 3502);
  for (int type = 0; type <= 14; ++type) {
    sent.clear();
    Trade_GetSoundPlayer().Queue().Clear();
    Trade_RiskControlCallBack(type, "风控事件");
    const bool closes = type == 3 || type == 4 || type == 7 || type == 11 || type == 13;
    EXPECT_EQ(Orders().size(), closes ? 1u : 0u) << type;
    EXPECT_TRUE(SoundQueued("风控事件")) << type;
  }
}
