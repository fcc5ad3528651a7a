// Commission and margin rates, the commission of a fill, and the query queue
// paced by an injected clock.
#include "trading_fixture.h"

#include <ctime>
#include <map>
#include <optional>

#include "trading/trade_record.h"

namespace {

using QueryQueue = TradingTest;

std::vector<int> Types(const std::vector<SentCommand>& sent) {
  std::vector<int> types;
  for (const auto& s : sent) types.push_back(s.command.commandType);
  return types;
}

InstrumentRateInfo Commission(const std::string& code, double openByMoney, double openByVolume,
                              double closeByMoney, double closeByVolume, double todayByMoney,
                              double todayByVolume) {
  InstrumentRateInfo r;
  r.strCode = code;
  r.OpenRatioByMoney = openByMoney;
  r.OpenRatioByVolume = openByVolume;
  r.CloseRatioByMoney = closeByMoney;
  r.CloseRatioByVolume = closeByVolume;
  r.CloseTodayRatioByMoney = todayByMoney;
  r.CloseTodayRatioByVolume = todayByVolume;
  return r;
}

}  // namespace

TEST_F(QueryQueue, QueriesLeaveOneAtATime1200MsApart) {
  trade.PushQryCommand(COMMAND_QRY_ACCOUNT, "ignored");
  trade.PushQryCommand(COMMAND_QRY_POSITION, "");
  trade.PushQryCommand(COMMAND_QRY_COMMISION, "rb2505");
  // The message thread's passes, every 10 ms from the worker's first call.
  for (now = 0; now <= 5000; now += 10) trade.HandleQryCommand();
  ASSERT_EQ(Types(sent), (std::vector<int>{6, 7, 11}));
  EXPECT_EQ(sent[0].atMs, 1200);  // the worker's clock starts at its first call
  EXPECT_EQ(sent[1].atMs - sent[0].atMs, 1200);
  EXPECT_EQ(sent[2].atMs - sent[0].atMs, 2400);
  EXPECT_EQ(sent[0].command.strCode, "");  // the code only travels with the rate queries
  EXPECT_EQ(sent[2].command.strCode, "rb2505");
  // Every query but the account query leaves a log line with its number.
  const std::string log = Log();
  EXPECT_EQ(Count(log, "command.commandType=6"), 0);
  EXPECT_EQ(Count(log, "<CPolicyTradeClass::HandleQryCommand>:command.commandType=7"), 1);
  EXPECT_EQ(Count(log, "command.commandType=11"), 1);
}

TEST_F(QueryQueue, FillIsBookedInThePassWhileAQueryWaitsForItsSlot) {
  trade.HandleQryCommand();  // the worker starts at 0
  trade.PushQryCommand(COMMAND_QRY_ORDER, "");
  trade.PushQryCommand(COMMAND_QRY_POSITION, "");
  now = 1200;
  trade.HandleQryCommand();
  ASSERT_EQ(sent.size(), 1u);

  // 500 ms later a fill arrives while the position query waits for 2,400 ms.
  // One pass of the message thread: the fill, then the query step, which must
  // not wait for the slot (the clock stands still).
  now = 1700;
  TwoLevelQueue<TradeRspMsg> fills;
  fills.Push(Fill("rb2505", "SHFE", 3, 2, 3500, false));
  TradeRspMsg fill;
  ASSERT_TRUE(fills.Pop(fill));
  trade.UpdatePositionFromFill(fill);
  trade.HandleQryCommand();
  PositionData line;
  trade.GetPosition("rb2505", 3, line);
  EXPECT_EQ(line.vol, 2);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{7, ""}}));
  now = 2400;
  trade.HandleQryCommand();
  EXPECT_EQ(Types(sent), (std::vector<int>{9, 7}));
}

TEST_F(QueryQueue, QueryOfAKindStillBeingAnsweredWaitsAtTheHead) {
  trade.HandleQryCommand();
  trade.PushQryCommand(COMMAND_QRY_POSITION, "");
  trade.PushQryCommand(COMMAND_QRY_ORDER, "");
  now = 1200;
  trade.GetTradeObj();
  gatewayObj->busy = true;
  trade.HandleQryCommand();
  now = 1210;
  trade.HandleQryCommand();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{7, ""}, {9, ""}}));
  // Nothing left, so the slot is still free on the next pass.
  gatewayObj->busy = false;
  now = 1220;
  trade.HandleQryCommand();
  EXPECT_EQ(Types(sent), std::vector<int>{7});
  EXPECT_EQ(sent[0].atMs, 1220);
}

TEST_F(QueryQueue, EnsureRatesAsksForWhatIsMissingOnce) {
  // The same missing rates asked for before five orders: one query each.
  for (int order = 0; order < 5; ++order) trade.EnsureRates("rb2505");
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{11, "rb2505"}, {12, "rb2505"}}));

  // A margin answer: only the commission is still asked for.
  CPolicyTradeClass other;
  InstrumentRateInfo margin;
  margin.strCode = "rb2505";
  margin.LongMarginRatioByMoney = 0.07;
  other.PushMargin(margin);
  other.EnsureRates("rb2505");
  other.EnsureRates("rb2505");
  std::vector<std::pair<int, std::string>> waiting;
  for (const TradeCommand& c : other.GetQryCommands()) waiting.emplace_back(c.commandType, c.strCode);
  EXPECT_EQ(waiting, (std::vector<std::pair<int, std::string>>{{11, "rb2505"}}));
  EXPECT_TRUE(other.HasMarginRate("rb2505"));
  EXPECT_FALSE(other.HasMarginRate("rb2510"));

  // Once the query has left, a still missing rate is asked for again.
  trade.HandleQryCommand();
  now = 1200;
  trade.HandleQryCommand();
  trade.EnsureRates("rb2505");
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{12, "rb2505"}, {11, "rb2505"}}));
}

// A contract found with both of its rates asks nothing at the next order; a
// new book in the very same place knows none of them and asks again.
TEST_F(QueryQueue, AContractWithBothRatesAsksNothingYetANewBookAsksAgain) {
  InstrumentRateInfo margin;
  margin.strCode = "rb2505";
  std::optional<CPolicyTradeClass> book;
  book.emplace();
  book->PushMargin(margin);
  book->PushCommision(Commission("rb2505", 0.0001, 0, 0.0001, 0, 0.0002, 0));
  book->EnsureRates("rb2505");
  book->EnsureRates("rb2505");
  EXPECT_TRUE(book->GetQryCommands().empty());
  const void* const place = &*book;
  book.emplace();
  ASSERT_EQ(static_cast<const void*>(&*book), place);
  book->EnsureRates("rb2505");
  std::vector<std::pair<int, std::string>> waiting;
  for (const TradeCommand& c : book->GetQryCommands()) waiting.emplace_back(c.commandType, c.strCode);
  EXPECT_EQ(waiting, (std::vector<std::pair<int, std::string>>{{11, "rb2505"}, {12, "rb2505"}}));
}

// A contract that has one of its rates is asked for the other at each order
// once the earlier query has left.
TEST_F(QueryQueue, AContractWithOneRateIsAskedForTheOtherAgainOnceTheQueryLeft) {
  InstrumentRateInfo margin;
  margin.strCode = "rb2505";
  trade.PushMargin(margin);
  trade.EnsureRates("rb2505");
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{11, "rb2505"}}));
  trade.HandleQryCommand();
  now = 1200;
  trade.HandleQryCommand();
  ASSERT_TRUE(Waiting().empty());
  trade.EnsureRates("rb2505");
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{11, "rb2505"}}));
}

TEST_F(QueryQueue, ProductRatesAreCopiedToTheContractOnFirstLookup) {
  EXPECT_EQ(trade.GetCommisionRate("rb2505").strCode, "");
  EXPECT_FALSE(trade.HasCommisionRate("rb2505"));
  trade.PushCommision(Commission("rb", 0.0001, 0, 0.0001, 0, 0.0002, 0));
  const InstrumentRateInfo first = trade.GetCommisionRate("rb2505");
  EXPECT_EQ(first.strCode, "rb2505");
  EXPECT_EQ(first.CloseTodayRatioByMoney, 0.0002);
  // The product's rates change; the contract keeps the entry it got.
  trade.PushCommision(Commission("rb", 0.0003, 0, 0.0003, 0, 0.0003, 0));
  EXPECT_EQ(trade.GetCommisionRate("rb2505").CloseTodayRatioByMoney, 0.0002);
  EXPECT_EQ(trade.GetCommisionRate("rb2510").CloseTodayRatioByMoney, 0.0003);
  // Known by product, the commission is not asked for; margins have no product fallback.
  trade.EnsureRates("rb2601");
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{12, "rb2601"}}));
  EXPECT_EQ(Count(Log(), "<CPolicyTradeClass::PushCommision>:rb  手续费查询成功"), 2);
}

TEST_F(QueryQueue, CommissionOfAFillFromTheBrokersRates) {
  trade.PushCommision(Commission("rb2505", 0.0001, 2, 0.0002, 1.5, 0.0001, 0));
  trade.PushCommision(Commission("sc2506", 0, 20, 0, 15, 0, 5));
  const struct {
    const char* code;
    int direction, lots;
    double price;
    bool closeToday;
    const char* commission;
  } cases[] = {
      // turnover 2 x 3500 x 10 = 70,000
      {"rb2505", 4, 2, 3500, true, "7.00"},   // 70,000 x 0.0001
      {"rb2505", 3, 2, 3500, false, "11.00"},  // 2 x 2 + 70,000 x 0.0001
      {"rb2505", 1, 2, 3500, true, "11.00"},   // an opening fill, whatever its today flag
      {"rb2505", 2, 2, 3500, false, "17.00"},  // 2 x 1.5 + 70,000 x 0.0002
      {"sc2506", 4, 3, 520.5, false, "45.00"},
      {"sc2506", 2, 3, 520.5, true, "15.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trade.CalCommision(Fill(c.code, "SHFE", c.direction, c.lots, c.price, c.closeToday)), c.commission)
        << c.code << " " << c.direction;

  // No broker rate: 0 outside history playback.
  for (int env : {ENV_REAL, ENV_REAL_SIM, ENV_NONE}) {
    tradeEnv = env;
    EXPECT_EQ(trade.CalCommision(Fill("m2509", "SHFE", 3, 2, 2900, false)), "0.00") << env;
  }
  EXPECT_EQ(Count(Log(), "合约strCode=m2509 CTP手续费不存在,使用本地手续费计算"), 3);
}

// A fill listed before its contract's commission rate has come shows 0; the
// rate's answer (here the product's) gives it the broker's fee in the fill
// list. A fill of a contract the answer does not cover keeps its 0, and a
// later answer changes no fee already given.
TEST_F(QueryQueue, AFillListedBeforeItsRateTakesItsFeeWhenTheRateComes) {
  tradeEnv = ENV_REAL;
  TradeRecordClass& records = Trade_GetTradeRecord();
  records.ClearFills();
  const auto numbered = [](TradeRspMsg f, const char* tradeNo, std::time_t at) {
    f.strTradeNo = tradeNo;
    f.tradeTime = at;
    return f;
  };
  trade.ListBrokerTrades({numbered(Fill("rb2505", "SHFE", 3, 2, 3500), "1", 1741000000),
                          numbered(Fill("rb2505", "SHFE", 4, 1, 3510, true), "2", 1741000060),
                          numbered(Fill("m2509", "DCE", 3, 1, 2900), "3", 1741000120)});
  const auto fees = [&records] {
    std::map<std::string, std::string> byTradeNo;
    for (const TradeFillRecord& f : records.GetFills()) byTradeNo[f.strTradeNo] = f.dCommision;
    return byTradeNo;
  };
  using Fees = std::map<std::string, std::string>;
  EXPECT_EQ(fees(), (Fees{{"1", "0.00"}, {"2", "0.00"}, {"3", "0.00"}}));
  const auto before = records.FillsVersion();

  trade.PushCommision(Commission("rb", 0.0001, 2, 0.0002, 1.5, 0.0003, 0.5));
  EXPECT_EQ(fees(), (Fees{{"1", "11.00"},     // 2 x 2 + 2 x 3500 x 10 x 0.0001
                          {"2", "11.03"},     // closing today: 0.5 + 3510 x 10 x 0.0003
                          {"3", "0.00"}}));  // m2509: no rate yet
  EXPECT_NE(records.FillsVersion(), before) << "the fill list is drawn again";

  trade.PushCommision(Commission("rb2505", 0.001, 0, 0.001, 0, 0.001, 0));
  trade.PushCommision(Commission("m2509", 0, 1.5, 0, 1.5, 0, 0));
  EXPECT_EQ(fees(), (Fees{{"1", "11.00"}, {"2", "11.03"}, {"3", "1.50"}}));
  records.ClearFills();
}
