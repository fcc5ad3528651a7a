// Combination orders through the engine's order entry (a recording gateway)
// and the spread order book on its own clock, with prices and texts worked
// out by hand.
#include <cstring>
#include <map>

#include "brokerlink/engine/records_text.h"
#include "brokerlink/engine/spread_order_book.h"
#include "engine_fixture.h"

namespace brokerlink {
namespace {

using test::EngineFixture;

// DCE contracts (no close split): a tick of 1, and m2601 a tick of 0.5.
void GiveInstruments(EngineFixture& f) {
  std::vector<BrokerInstrumentInfo> list(3);
  const char* codes[3] = {"m2505", "m2509", "m2601"};
  for (size_t i = 0; i < 3; ++i) {
    list[i].InstrumentID = codes[i];
    list[i].ExchangeID = "DCE";
    list[i].VolumeMultiple = 10;
    // The differing tick exposes a price worked out with the wrong leg's tick: three ticks below
    // 3000 is 2998.5 for m2601, but 2997 with a tick of 1.
    list[i].PriceTick = i == 2 ? 0.5 : 1;
  }
  TradeRspMsg m;
  m.rspMsgType = MSG_CTP_USER_LOGIN_SUCCESS;  // the instrument list
  // The message carries a pointer to this local list, which is gone once the function returns.
  m.pData = &list;
  f.gateway->Send(m);
}

PositionDetailRecord Lot(const std::string& code, int direction, int volume) {
  PositionDetailRecord p;
  p.strCode = code;
  // The side is given by the opening direction: 1 is a short lot, 3 a long one.
  p.direction = direction;
  p.vol = volume;
  p.dCostPrice = p.dOpenPrice = 3000;
  p.nOpenToday = 1;
  return p;
}

struct Ready : EngineFixture {
  explicit Ready(const std::vector<PositionDetailRecord>& positions = {}) {
    // Login, instruments and the login's answer with the held positions run in this order, so each
    // test starts with an engine that takes orders and knows the price ticks.
    engine->LoginCtp(Login());
    GiveInstruments(*this);
    AnswerLogin(positions);
  }
  // The order commands sent (queries left out).
  std::vector<TradeCommand> Orders() const {
    std::vector<TradeCommand> out;
    // For the legs the command type equals the direction: 1 opens short, 2 closes short, 3 opens
    // long, 4 closes long.
    for (const TradeCommand& c : gateway->commands)
      if (c.commandType >= 1 && c.commandType <= 5) out.push_back(c);
    return out;
  }
  void Answer(int type, int orderRef, const std::string& code, int direction, int traded, int fill, double price,
              const std::string& reportNo) {
    TradeRspMsg m;
    m.rspMsgType = type;
    m.orderRef = orderRef;
    m.strCode = code;
    m.direction = direction;
    // `traded` is the total of the order so far and `fill` the lots of this one message: 2 lots
    // and then 3 are sent as 2/2 and 5/3.
    m.tradedVolume = traded;
    m.realTradeVolume = fill;
    m.tradePrice = price;
    m.strReportNo = reportNo;
    m.orderVolume = 5;
    gateway->Send(m);
    // The engine's data step is run by hand, so its handling of the message is done on the test's
    // own thread before the next check.
    for (int i = 0; i < 4; ++i) engine->TradeDataStep();
  }
};

CombinationOrder Combination(const std::string& leg1, const std::string& leg2, const std::string& leg3,
                             int direction, int volume) {
  CombinationOrder c;
  // The name holds two legs even when a third is given. The tests look up the messages by this
  // text.
  c.strSpreadCode = "SPD " + leg1 + "&" + leg2;
  c.strLeg1Code = leg1;
  c.strLeg2Code = leg2;
  c.strLeg3Code = leg3;
  c.dLeg1Price = 3500;
  c.dLeg2Price = 3000;
  c.dLeg3Price = leg3.empty() ? 0 : 3200;
  c.nDirection = direction;
  // Every leg gets the plain volume here, the body of a three-leg order included; doubling that
  // one is left to the engine.
  c.nVolume = c.nLeg1Volume = c.nLeg2Volume = c.nLeg3Volume = volume;
  c.nPriceTicks = 3;
  return c;
}

BrokerlinkApi::TickData Tick(const std::string& code, double last, double bid, double ask) {
  BrokerlinkApi::TickData t;
  // One byte less than the buffer is copied, which leaves room for the terminator after a long
  // code.
  std::strncpy(t.instrumentId, code.c_str(), sizeof t.instrumentId - 1);
  t.lastPrice = last;
  t.bidPrice[0] = bid;
  t.askPrice[0] = ask;
  t.volume = 10;
  return t;
}

// The first leg takes the combination's own side and the second the opposite: direction 3 becomes
// an open long of m2505 and an open short of m2601. Both prices move three ticks towards a quicker
// fill, up for a buy and down for a sell.
TEST(BrokerlinkSpreadOrders, TwoLegsOpenLongBuyTheFirstAndSellTheSecond) {
  Ready f;
  std::string key;
  ASSERT_EQ(f.engine->SendArbitrageOrder(Combination("m2505", "m2601", "", 3, 2), &key),
            BrokerlinkApi::TRADE_ERROR_NONE);
  const auto orders = f.Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].commandType, 3);
  EXPECT_EQ(orders[0].strCode, "m2505");
  EXPECT_EQ(orders[0].vol, 2);
  EXPECT_DOUBLE_EQ(orders[0].price, 3503);  // up 3 ticks of 1
  EXPECT_EQ(orders[1].commandType, 1);
  EXPECT_EQ(orders[1].strCode, "m2601");
  EXPECT_EQ(orders[1].vol, 2);
  EXPECT_DOUBLE_EQ(orders[1].price, 2998.5);  // down 3 ticks of 0.5

  // Stored by leg; the legs' messages under the combination's name, the
  // first leg in the first list, the second in the second.
  SpreadOrderEntry entry;
  ASSERT_TRUE(f.engine->SpreadBook().Find(key, entry));
  EXPECT_EQ(entry.slots[0].orderRef, orders[0].orderRef);
  EXPECT_EQ(entry.slots[1].orderRef, orders[1].orderRef);
  // 0 stands for a leg without an order; here the combination has no third leg.
  EXPECT_EQ(entry.slots[2].orderRef, 0);
  // The report number is sent with leading blanks, and the message checked below shows it without
  // them.
  f.Answer(MSG_ENTRUST, orders[0].orderRef, "m2505", 3, 0, 0, 3503, "  11");
  f.Answer(MSG_ENTRUST, orders[1].orderRef, "m2601", 1, 0, 0, 2998.5, "  12");
  std::string first, second;
  ASSERT_TRUE(f.engine->MsgLog().GetByKey("SPD m2505&m2601", first, second));
  EXPECT_NE(first.find("委托成功(m2505,委托号:11)"), std::string::npos) << first;
  // The negative check makes sure the second leg's message did not land in the first leg's list as
  // well.
  EXPECT_EQ(first.find("m2601,委托号"), std::string::npos) << first;
  EXPECT_NE(second.find("委托成功(m2601,委托号:12)"), std::string::npos) << second;
}

TEST(BrokerlinkSpreadOrders, ThreeLegsCloseShortSendTheWingsThenTheBodyTwice) {
  // Exactly what the close needs is held: one short lot of each wing and two long lots of the
  // body.
  Ready f({Lot("m2505", 1, 1), Lot("m2601", 1, 1), Lot("m2509", 3, 2)});
  ASSERT_EQ(f.engine->SendArbitrageOrder(Combination("m2505", "m2509", "m2601", 2, 1)),
            BrokerlinkApi::TRADE_ERROR_NONE);
  const auto orders = f.Orders();
  ASSERT_EQ(orders.size(), 3u);
  // Each row is command, code, volume and price. The wings are bought back three ticks up (3500 +
  // 3 and 3200 + 1.5), and the body is sold three ticks down (3000 - 3) with twice the volume.
  const std::vector<std::tuple<int, std::string, int, double>> expected = {
      {2, "m2505", 1, 3503}, {2, "m2601", 1, 3201.5}, {4, "m2509", 2, 2997}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(orders[i].commandType, std::get<0>(expected[i])) << i;
    EXPECT_EQ(orders[i].strCode, std::get<1>(expected[i])) << i;
    EXPECT_EQ(orders[i].vol, std::get<2>(expected[i])) << i;
    EXPECT_DOUBLE_EQ(orders[i].price, std::get<3>(expected[i])) << i;
  }
  std::vector<BrokerlinkApi::FutureSpreadEntrustDataType> list;
  // No key was asked for when sending, so it is taken from the book's own list.
  f.engine->SpreadBook().GetEntrustData(list);
  ASSERT_EQ(list.size(), 1u);
  // Slots by leg: slot 2 holds the body (sent last), slot 3 the third leg.
  SpreadOrderEntry entry;
  ASSERT_TRUE(f.engine->SpreadBook().Find(list[0].strKey, entry));
  EXPECT_EQ(entry.slots[1].orderRef, orders[2].orderRef);
  EXPECT_EQ(entry.slots[2].orderRef, orders[1].orderRef);
  // The order was given with 1; the stored copy carries the doubled volume of the body, which is
  // what the fills are measured against.
  EXPECT_EQ(entry.order.nLeg2Volume, 2);
  EXPECT_EQ(list[0].strDirection, "平空");
  EXPECT_EQ(list[0].strOrder3State, "挂单中");
}

TEST(BrokerlinkSpreadOrders, ChecksComeBeforeAnyLeg) {
  struct Case {
    std::string what;
    std::function<void(Ready&, CombinationOrder&)> change;
    BrokerlinkApi::TradeErrorType result;
    size_t sent;
  };
  // A price of 0.000001 is refused like 0, so the check works with a small tolerance rather than
  // an exact comparison.
  const std::vector<Case> cases = {
      {"leg 3 price 0 without a code", [](Ready&, CombinationOrder& c) { c.dLeg3Price = 0; },
       BrokerlinkApi::TRADE_ERROR_NONE, 2},
      {"leg 3 price 0 with a code",
       [](Ready&, CombinationOrder& c) {
         // The code makes it a three-leg order, so the zero price now counts. In the row before,
         // the same price without a code is ignored and two legs go out.
         c.strLeg3Code = "m2509";
         c.dLeg3Price = 0;
       },
       BrokerlinkApi::TRADE_ERROR_BAD_PRICE, 0},
      {"leg 1 price 0", [](Ready&, CombinationOrder& c) { c.dLeg1Price = 0.000001; },
       BrokerlinkApi::TRADE_ERROR_BAD_PRICE, 0},
      {"leg 2 price 0", [](Ready&, CombinationOrder& c) { c.dLeg2Price = 0; }, BrokerlinkApi::TRADE_ERROR_BAD_PRICE,
       0},
      {"outside the hours", [](Ready& f, CombinationOrder&) { f.hhmmss = "120000"; },
       BrokerlinkApi::TRADE_ERROR_NOT_TRADING_TIME, 0},
      {"not ready (and a bad price)",
       [](Ready& f, CombinationOrder& c) {
         // With both faults present the answer is "not logged in", which fixes the order:
         // readiness is checked before the prices.
         f.engine->LogOut();
         c.dLeg1Price = 0;
       },
       BrokerlinkApi::TRADE_ERROR_NOT_LOGGED_IN, 0},
      {"a direction outside 1-4", [](Ready&, CombinationOrder& c) { c.nDirection = 5; },
       BrokerlinkApi::TRADE_ERROR_NONE, 0},
  };
  for (const Case& c : cases) {
    // A fresh engine for each row, because a change may log out or move the clock.
    Ready f;
    CombinationOrder order = Combination("m2505", "m2601", "", 3, 1);
    c.change(f, order);
    EXPECT_EQ(f.engine->SendArbitrageOrder(order), c.result) << c.what;
    EXPECT_EQ(f.Orders().size(), c.sent) << c.what;
    // Stored only when the checks pass (also when nothing could be sent).
    EXPECT_EQ(f.engine->SpreadBook().EntryCount(), c.result == BrokerlinkApi::TRADE_ERROR_NONE ? 1u : 0u) << c.what;
  }
}

TEST(BrokerlinkSpreadOrders, ARefusedLegKeepsNoOrderAndTheOthersGo) {
  // Close long: leg 1 sells m2505 (held), leg 2 buys back m2601 (not held: 7).
  Ready f({Lot("m2505", 3, 1)});
  std::string key;
  // The call itself succeeds although one leg is refused. The refusal is found in the entry: no
  // order reference, and a state text.
  ASSERT_EQ(f.engine->SendArbitrageOrder(Combination("m2505", "m2601", "", 4, 1), &key),
            BrokerlinkApi::TRADE_ERROR_NONE);
  const auto orders = f.Orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].strCode, "m2505");
  EXPECT_EQ(orders[0].commandType, 4);
  SpreadOrderEntry entry;
  ASSERT_TRUE(f.engine->SpreadBook().Find(key, entry));
  EXPECT_EQ(entry.slots[0].orderRef, orders[0].orderRef);
  EXPECT_EQ(entry.slots[1].orderRef, 0);
  std::vector<BrokerlinkApi::FutureSpreadEntrustDataType> list;
  f.engine->SpreadBook().GetEntrustData(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].strOrder1State, "挂单中");
  // The text is a fixed prefix followed by the error text of code 7.
  EXPECT_EQ(list[0].strOrder2State, "下单失败:没有足够的可平仓量");
}

TEST(BrokerlinkSpreadOrders, CancelAndCloseClosesTheWholeFilledLegThenCancelsTheWorkingOne) {
  Ready f;
  std::string key;
  ASSERT_EQ(f.engine->SendArbitrageOrder(Combination("m2505", "m2601", "", 3, 5), &key),
            BrokerlinkApi::TRADE_ERROR_NONE);
  const auto sent = f.Orders();
  ASSERT_EQ(sent.size(), 2u);
  const int leg1 = sent[0].orderRef, leg2 = sent[1].orderRef;
  // Leg 1 fills 2 and then 3 lots; leg 2 works.
  f.Answer(MSG_ENTRUST, leg1, "m2505", 3, 0, 0, 3503, "21");
  f.Answer(MSG_TRADER, leg1, "m2505", 3, 2, 2, 3501, "21");
  f.Answer(MSG_TRADER, leg1, "m2505", 3, 5, 3, 3502, "21");
  // This answer brings the report number "22" that the later cancel must name, so it has to arrive
  // before SpreadOrderCancel.
  f.Answer(MSG_ENTRUST, leg2, "m2601", 1, 0, 0, 2998.5, "22");
  // Only the filled leg needs a price. m2601 has no fill, so its missing tick does not matter.
  f.ticks.Put(Tick("m2505", 3510, 3509, 3511));
  // Marks where the commands of the cancel begin; those of the opening lie before it.
  const size_t before = f.gateway->commands.size();

  EXPECT_EQ(f.engine->SpreadOrderCancel(key, BrokerlinkApi::ARBITRAGE_CANCEL_AND_CLOSE), 0);
  std::vector<TradeCommand> after(f.gateway->commands.begin() + static_cast<std::ptrdiff_t>(before),
                                  f.gateway->commands.end());
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].commandType, 4);  // selling the long leg back
  EXPECT_EQ(after[0].strCode, "m2505");
  EXPECT_EQ(after[0].vol, 5);                 // both fills, not the last one only
  EXPECT_DOUBLE_EQ(after[0].price, 3506);     // the bid, 3 ticks down
  EXPECT_EQ(after[1].commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(after[1].strCode, "m2601");
  EXPECT_EQ(after[1].strOrderSysID, "22");
  EXPECT_EQ(f.engine->SpreadBook().EntryCount(), 0u);
  // The close is registered under the combination's name (first list).
  f.Answer(MSG_ENTRUST, after[0].orderRef, "m2505", 4, 0, 0, 3506, "23");
  std::string first, second;
  ASSERT_TRUE(f.engine->MsgLog().GetByKey("SPD m2505&m2601", first, second));
  EXPECT_NE(first.find("委托号:23"), std::string::npos) << first;

  // An unknown key does nothing.
  const size_t count = f.gateway->commands.size();
  // The key was valid a moment ago and is unknown now because the first call removed the entry. A
  // repeated cancel therefore cannot sell the leg twice.
  EXPECT_EQ(f.engine->SpreadOrderCancel(key, BrokerlinkApi::ARBITRAGE_CANCEL_AND_CLOSE), 0);
  EXPECT_EQ(f.gateway->commands.size(), count);
}

TEST(BrokerlinkSpreadOrders, ALegWithoutATickIsNotClosedAndTheCombinationStays) {
  Ready f;
  std::string key;
  ASSERT_EQ(f.engine->SendArbitrageOrder(Combination("m2505", "m2601", "", 1, 2), &key),
            BrokerlinkApi::TRADE_ERROR_NONE);
  const auto sent = f.Orders();
  // Leg 1 is sold short and filled at 3500 - 3 = 3497; leg 2 is bought at 3000 + 1.5 and still
  // works.
  f.Answer(MSG_TRADER, sent[0].orderRef, "m2505", 1, 2, 2, 3497, "31");
  f.Answer(MSG_ENTRUST, sent[1].orderRef, "m2601", 3, 0, 0, 3001.5, "32");
  const size_t before = f.gateway->commands.size();
  f.engine->SpreadOrderCancel(key, BrokerlinkApi::ARBITRAGE_CANCEL_AND_CLOSE);
  // Exactly one command more: the cancel of leg 2. The filled leg sends nothing while its price is
  // unknown.
  ASSERT_EQ(f.gateway->commands.size(), before + 1);
  EXPECT_EQ(f.gateway->commands.back().commandType, COMMAND_CANCEL_ORDER);  // no order at price 0
  std::vector<BrokerlinkApi::FutureSpreadEntrustDataType> list;
  f.engine->SpreadBook().GetEntrustData(list);
  // The entry has to stay, since it is what a later cancel uses to find the open leg.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].strOrder1State, "平仓失败:无行情");

  // With a tick the next cancel closes the short leg at the ask, 3 ticks up
  // (the working leg's cancel may go again: it has not answered yet).
  f.ticks.Put(Tick("m2505", 3490, 3489, 3491));
  // The next command after this position must be the close; cancels may only follow it.
  const size_t second = f.gateway->commands.size();
  f.engine->SpreadOrderCancel(key, BrokerlinkApi::ARBITRAGE_CANCEL_AND_CLOSE);
  ASSERT_GT(f.gateway->commands.size(), second);
  const TradeCommand& close = f.gateway->commands[second];
  EXPECT_EQ(close.commandType, 2);
  EXPECT_EQ(close.strCode, "m2505");
  EXPECT_EQ(close.vol, 2);
  // Buying back starts from the ask: 3491 + 3 ticks of 1 = 3494.
  EXPECT_DOUBLE_EQ(close.price, 3494);
  for (size_t i = second + 1; i < f.gateway->commands.size(); ++i)
    EXPECT_EQ(f.gateway->commands[i].commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(f.engine->SpreadBook().EntryCount(), 0u);
}

TEST(BrokerlinkSpreadOrders, CancelOnlyClosesNothing) {
  Ready f;
  std::string key;
  f.engine->SendArbitrageOrder(Combination("m2505", "m2601", "", 3, 2), &key);
  const auto sent = f.Orders();
  f.Answer(MSG_TRADER, sent[0].orderRef, "m2505", 3, 2, 2, 3503, "41");
  f.Answer(MSG_ENTRUST, sent[1].orderRef, "m2601", 1, 0, 0, 2998.5, "42");
  // A tick is present on purpose, so the missing close is due to the mode and not to a missing
  // price.
  f.ticks.Put(Tick("m2505", 3510, 3509, 3511));
  const size_t before = f.gateway->commands.size();
  f.engine->SpreadOrderCancel(key, BrokerlinkApi::ARBITRAGE_CANCEL_ONLY);
  ASSERT_EQ(f.gateway->commands.size(), before + 1);
  EXPECT_EQ(f.gateway->commands.back().commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(f.gateway->commands.back().strOrderSysID, "42");
  // The entry goes although leg 1 was filled and stays open.
  EXPECT_EQ(f.engine->SpreadBook().EntryCount(), 0u);
}

// ---- The book alone --------------------------------------------------------------

struct Book {
  // Two separate clocks: the milliseconds decide whether a rebuild is due, and the text below
  // gives the keys and times. A test can move one without the other.
  std::int64_t ms = 5000;
  std::string now = "2025-03-04 10:00:00";
  // The latest message of each order reference, standing in for the engine's own store.
  std::map<int, TradeRspMsg> last;
  LastTickStore ticks;
  // The clock functions hold a pointer to this struct, so a Book must stay where it was created.
  SpreadOrderBook book{SpreadOrderBook::Clock{[this] { return ms; }, [this] { return now; }}};

  void Rebuild() {
    book.Rebuild(
        [this](int ref, TradeRspMsg& out) {
          const auto it = last.find(ref);
          // A reference without a message leaves the output as it came in, which the book reads as
          // an order still working.
          if (it != last.end()) out = it->second;
        },
        &ticks);
  }
  void Next() {
    // Moves on by exactly the interval, the smallest step after which a rebuild runs again.
    // Calling Rebuild with the time unchanged does nothing after the first run.
    ms += SpreadOrderBook::kRebuildMs;
    Rebuild();
  }
  void Fill(int ref, const std::string& code, int direction, int traded, double price, int type = MSG_TRADER) {
    TradeRspMsg m;
    m.rspMsgType = type;
    m.orderRef = ref;
    m.strCode = code;
    m.direction = direction;
    m.tradedVolume = traded;
    m.realTradeVolume = type == MSG_TRADER ? traded : 0;
    m.tradePrice = price;
    // Replaces the earlier message of the order, so `traded` must be the total so far and not the
    // newest lots.
    last[ref] = m;
  }
  std::vector<BrokerlinkApi::FutureSpreadEntrustDataType> Entrust() const {
    std::vector<BrokerlinkApi::FutureSpreadEntrustDataType> list;
    book.GetEntrustData(list);
    return list;
  }
  std::vector<BrokerlinkApi::FutureSpreadPositionDataType> Positions() const {
    std::vector<BrokerlinkApi::FutureSpreadPositionDataType> list;
    book.GetPositionData(list);
    return list;
  }
};

CombinationOrder Legs(int direction, int volume, bool three) {
  CombinationOrder c = Combination("rb2505", "rb2510", three ? "rb2601" : "", direction, volume);
  c.strSpreadCode = three ? "BF rb" : "SPD rb2505&rb2510";
  // The book is used here without the engine, so the doubled body is set by hand.
  if (three) c.nLeg2Volume = 2 * volume;
  // The ordered spread. It differs from the spreads of the fills, so a position that showed the
  // wrong one would be noticed.
  c.dSpreadPrice = 48.5;
  c.strRemark = "r";
  return c;
}

TEST(BrokerlinkSpreadBook, FilledLegsBecomeAPositionAtTheSpreadOfTheirFills) {
  Book b;
  b.book.Store(Legs(3, 1, false), 11, 12, 0);
  // The fills give 3500 - 3450 = 50, which the position must show instead of the ordered 48.50.
  b.Fill(11, "rb2505", 3, 1, 3500.0);
  b.Fill(12, "rb2510", 1, 1, 3450.0);
  // Bid and ask are 0, so the profit can come from the last price alone.
  b.ticks.Put(Tick("rb2505", 3510, 0, 0));
  b.ticks.Put(Tick("rb2510", 3440, 0, 0));
  // The time moves between storing and filling: the key keeps 10:00:00 from the store, while the
  // position's time is 10:00:02.
  b.now = "2025-03-04 10:00:02";
  b.Next();
  EXPECT_TRUE(b.Entrust().empty());
  const auto positions = b.Positions();
  ASSERT_EQ(positions.size(), 1u);
  const auto& p = positions[0];
  EXPECT_EQ(p.strSpreadPrice, "50.00");
  EXPECT_EQ(p.strSpreadCode, "SPD rb2505&rb2510");
  EXPECT_EQ(p.strDirection, "开多");
  EXPECT_EQ(p.strVolume, "1");
  EXPECT_EQ(p.strUsableVolume, "1");
  EXPECT_EQ(p.strLegs, "rb2505:1手,rb2510:1手");
  EXPECT_EQ(p.strTime, "2025-03-04 10:00:02");
  // Fourteen digits of the time stored, then a six-digit running number.
  EXPECT_EQ(p.strKey, "20250304100000000001");
  // Long leg +10, short leg (3440 below its 3450) +10.
  EXPECT_EQ(p.strProfit, "20.00");
  EXPECT_EQ(p.strRemark, "r");

  // A leg without a tick is left out, and the position says so.
  b.ticks.Clear();
  b.ticks.Put(Tick("rb2505", 3490, 0, 0));
  b.Next();
  // Leg 1 alone: 3490 - 3500 = -10 on one lot. The profit is in price points and is not multiplied
  // by a contract size.
  EXPECT_EQ(b.Positions()[0].strProfit, "-10.00");
  EXPECT_EQ(b.Positions()[0].strRemark, "r 无行情");
}

TEST(BrokerlinkSpreadBook, ThreeLegsPriceTheBodyTwiceAndWeightItsProfit) {
  Book b;
  b.book.Store(Legs(3, 1, true), 21, 22, 23);
  b.Fill(21, "rb2505", 3, 1, 100.0);
  // Both calculations depend on the two lots here: with the body counted once, the spread would be
  // 130 and the profit 2.
  b.Fill(22, "rb2510", 1, 2, 120.0);
  b.Fill(23, "rb2601", 3, 1, 150.0);
  b.ticks.Put(Tick("rb2505", 101, 0, 0));
  b.ticks.Put(Tick("rb2510", 119, 0, 0));
  b.ticks.Put(Tick("rb2601", 150, 0, 0));
  // The first rebuild of a book needs no waiting time, so the clock is not moved.
  b.Rebuild();
  const auto positions = b.Positions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].strSpreadPrice, "10.00");  // 100 + 150 - 2 x 120
  EXPECT_EQ(positions[0].strLegs, "rb2505:1手,rb2510:2手,rb2601:1手");
  // +1 on leg 1, the short body +1 a lot on 2 lots, 0 on leg 3.
  EXPECT_EQ(positions[0].strProfit, "3.00");
}

TEST(BrokerlinkSpreadBook, StateTextsAndTheSmallestFill) {
  Book b;
  b.book.Store(Legs(1, 3, false), 31, 32, 0);
  // An order message, not a trade, can carry a traded volume too, and the state text takes it from
  // there.
  b.Fill(31, "rb2505", 1, 2, 3500, MSG_ENTRUST);  // working, 2 of 3 traded
  b.Fill(32, "rb2510", 3, 3, 3450);
  b.Rebuild();
  auto list = b.Entrust();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].strOrder1State, "部分成交2手");
  EXPECT_EQ(list[0].strOrder2State, "已成交");
  EXPECT_EQ(list[0].strOrder3State, "无");
  // The smaller of the two legs' fills, 2 and 3: only that many lots are complete on both sides.
  EXPECT_EQ(list[0].strTradedVolume, "2");
  EXPECT_EQ(list[0].strDirection, "开空");
  EXPECT_EQ(list[0].strPrice, "48.50");
  EXPECT_EQ(list[0].strVolume, "3");
  EXPECT_EQ(list[0].strTime, "10:00:00");
  EXPECT_EQ(list[0].strRemark, "r");

  // A first fill of 2 of 3 lots does not fill the leg; the third lot does.
  b.Fill(31, "rb2505", 1, 2, 3500);
  b.Next();
  // A trade message alone does not finish a leg; its total has to reach the leg's volume, here 3.
  EXPECT_EQ(b.Entrust().size(), 1u);
  EXPECT_EQ(b.Entrust()[0].strOrder1State, "部分成交2手");
  b.Fill(31, "rb2505", 1, 3, 3501);
  b.Next();
  EXPECT_TRUE(b.Entrust().empty());
  ASSERT_EQ(b.Positions().size(), 1u);
  // The price comes from the leg's latest message: 3501 - 3450 = 51.
  EXPECT_EQ(b.Positions()[0].strSpreadPrice, "51.00");

  // No message yet: working.
  b.book.Store(Legs(3, 1, true), 41, 42, 43);
  // The first combination has become a position, so index 0 is the new one. Its state is there at
  // once, without a rebuild.
  EXPECT_EQ(b.Entrust()[0].strOrder3State, "挂单中");
}

TEST(BrokerlinkSpreadBook, KeysOrdersAndTheRebuildClock) {
  Book b;
  // Two in one second: two entries, in the order stored.
  const std::string k1 = b.book.Store(Legs(3, 1, false), 51, 52, 0);
  const std::string k2 = b.book.Store(Legs(3, 1, false), 53, 54, 0);
  EXPECT_NE(k1, k2);
  EXPECT_EQ(k1.substr(0, 14), "20250304100000");
  // The running number after the time makes the text order of the keys the order of storing, also
  // within one second.
  EXPECT_LT(k1, k2);
  ASSERT_EQ(b.Entrust().size(), 2u);
  EXPECT_EQ(b.Entrust()[0].strKey, k1);

  // The first rebuild runs; the next within 2000 ms does nothing.
  b.Rebuild();
  // The fills arrive after the first rebuild, so they stay unseen until the next one that is due.
  b.Fill(51, "rb2505", 3, 1, 3500);
  b.Fill(52, "rb2510", 1, 1, 3450);
  b.ms += SpreadOrderBook::kRebuildMs - 1;
  b.Rebuild();
  EXPECT_EQ(b.Entrust().size(), 2u);
  // The limit is inclusive: nothing happens at 1999 ms, and the rebuild runs at 2000.
  b.ms += 1;
  b.Rebuild();
  EXPECT_EQ(b.Entrust().size(), 1u);

  // Another book on the same clock rebuilds on its own schedule.
  Book other;
  // This is the very time at which the first book has just rebuilt. If the two shared their last
  // run, the rebuild below would be skipped.
  other.ms = b.ms;
  other.book.Store(Legs(3, 1, false), 61, 62, 0);
  other.Fill(61, "rb2505", 3, 1, 3500);
  other.Fill(62, "rb2510", 1, 1, 3450);
  other.Rebuild();
  EXPECT_EQ(other.Positions().size(), 1u);
}

TEST(BrokerlinkSpreadBook, AFilledClosingCombinationRemovesItsPosition) {
  Book b;
  const std::string open1 = b.book.Store(Legs(3, 1, false), 71, 72, 0);
  const std::string open2 = b.book.Store(Legs(3, 1, false), 73, 74, 0);
  // Both combinations get the same contracts, fills and volume, so only the key can tell their
  // positions apart.
  for (int ref : {71, 73}) b.Fill(ref, "rb2505", 3, 1, 3500);
  for (int ref : {72, 74}) b.Fill(ref, "rb2510", 1, 1, 3450);
  b.Rebuild();
  ASSERT_EQ(b.Positions().size(), 2u);

  // Named by the key: that position goes.
  CombinationOrder close = Legs(4, 1, false);
  // Names the later of the two equal positions; a match by legs that took the first one found
  // would leave the wrong one.
  close.strKey = open2;
  b.book.Store(close, 75, 76, 0);
  b.Fill(75, "rb2505", 4, 1, 3520);
  b.Fill(76, "rb2510", 2, 1, 3460);
  b.Next();
  ASSERT_EQ(b.Positions().size(), 1u);
  EXPECT_EQ(b.Positions()[0].strKey, open1);
  // The filled close leaves the order list as well and does not become a position of its own.
  EXPECT_TRUE(b.Entrust().empty());

  // Without a key: a position of the same legs, side and volume.
  b.book.Store(Legs(2, 1, false), 77, 78, 0);  // a close short: none held
  b.Fill(77, "rb2505", 2, 1, 3520);
  b.Fill(78, "rb2510", 4, 1, 3460);
  b.Next();
  // Legs and volume agree with the long position that is left, but the side does not, so the
  // filled close short removes nothing.
  EXPECT_EQ(b.Positions().size(), 1u);
  // The same order with direction 4 does match, and it takes away the last position without naming
  // a key.
  b.book.Store(Legs(4, 1, false), 79, 80, 0);
  b.Fill(79, "rb2505", 4, 1, 3520);
  b.Fill(80, "rb2510", 2, 1, 3460);
  b.Next();
  EXPECT_TRUE(b.Positions().empty());
}

}  // namespace
}  // namespace brokerlink
