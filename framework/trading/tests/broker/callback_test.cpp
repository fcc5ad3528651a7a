// The trading call-back: gateway messages fed in one at a time, as the
// gateway's thread would, against the process-wide trading manager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/messagelog.h"
#include "strategyhost/policyids.h"
#include "foundation/timeutil.h"
#include "trading/callback.h"
#include "trading/trade_record.h"
#include "trading_fixture.h"

namespace {

// The manager, the message queue, the login messages and the message log outlive a single test, so
// each test starts by emptying or marking them. Calls to Trade_CallBack run on the test's own
// thread, so their effects can be checked right after they return.
class TradeCallback : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Trade_GetMsgQueue().Clear();
    LoginMessage drained;
    // Takes out login messages left by earlier tests; otherwise the login failure test could pop
    // an old one first.
    while (Trade_PopLoginMessage(drained)) {
    }
    // A marker as the newest message: while LastMessage still returns "-", nothing has been
    // reported to the user since.
    MessagePublicClass_Instance().AddText("-");
  }
  void TearDown() override {
    Trade_GetMsgQueue().Clear();
    OrderTest::TearDown();
  }
  static TradeRspMsg Msg(int type, const std::string& text = {}) {
    TradeRspMsg m;
    m.rspMsgType = type;
    m.strMsg = text;
    return m;
  }
  // The queries waiting in the process-wide manager.
  static std::vector<std::pair<int, std::string>> Waiting() {
    // Type and contract code in queue order. An empty code stands for a query that names no
    // contract.
    std::vector<std::pair<int, std::string>> out;
    for (const TradeCommand& c : Manager().GetQryCommands()) out.emplace_back(c.commandType, c.strCode);
    return out;
  }
  static std::string LastMessage() { return MessagePublicClass_Instance().LastMessage(); }
  // Direction 3 picks the long line; the login test reads the short one with 1.
  static PositionData LongLine(const std::string& code) {
    PositionData line;
    Manager().GetPosition(code, 3, line);
    return line;
  }
};

TEST_F(TradeCallback, EveryMessageButTheAccountAnswerIsLogged) {
  const std::string line = "===CTP发送回调消息";
  TradeAccountInfo account;
  account.Balance = 1234.5;
  TradeRspMsg a = Msg(MSG_QRY_ACCOUNT);
  // The call-back reads the account through this pointer, so the local must live until it returns.
  a.pData = &account;
  Trade_CallBack(a);
  // The account answer leaves no line in the log, but its balance is still stored, as the next
  // check shows.
  EXPECT_EQ(Count(Log(), line), 0);
  EXPECT_EQ(Manager().GetAccount().Balance, 1234.5);
  Trade_CallBack(Msg(MSG_SUBMIT_SUCCESS, "ok"));
  EXPECT_EQ(Count(Log(), line), 1);
  EXPECT_NE(Log().find("消息=MSG_SUBMIT_SUCCESS"), std::string::npos);
}

// The notice is cleaned first, and only what remains decides. "CTP:正确" loses the prefix, the colon
// and the word for "correct", so nothing is left to report; "CTP:资金不足" keeps its reason and is
// shown behind the heading.
TEST_F(TradeCallback, ExchangeNoticesWithoutTextLeaveNoMessage) {
  struct Case {
    int type;
    const char* text;
    const char* message;  // "" none
  } cases[] = {
      {MSG_ORDER_FAILE, "CTP:正确", ""},
      {MSG_IMPORT_MSG, "::CTPCTP正确:", ""},
      {MSG_ORDER_FAILE, "CTP:资金不足", "[交易所重要消息]:资金不足"},
      {MSG_IMPORT_MSG, "交易所:暂停交易", "[交易所重要消息]:交易所暂停交易"},
  };
  for (const Case& c : cases) {
    // The marker is set again for each case, otherwise the message of the case before would hide a
    // missing one or pass for a new one.
    MessagePublicClass_Instance().AddText("-");
    Trade_CallBack(Msg(c.type, c.text));
    if (*c.message)
      EXPECT_NE(LastMessage().find(c.message), std::string::npos) << c.text;
    else
      EXPECT_EQ(LastMessage(), "-") << c.text;
  }
}

TEST_F(TradeCallback, FillsAreBookedAndQueuedCombinationsOnlyQueued) {
  Trade_CallBack(Fill("rb2505", "SHFE", 3, 2, 3500));
  EXPECT_EQ(LongLine("rb2505").vol, 2);
  // A fill asks for positions first and then for orders, both without a contract code.
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{COMMAND_QRY_POSITION, ""}, {COMMAND_QRY_ORDER, ""}}));
  EXPECT_TRUE(bRefreshTradeList);

  Trade_CallBack(Fill("SPD rb2505&rb2510", "SHFE", 3, 1, 12));
  std::vector<PositionData> lines;
  Manager().GetAllPositions(lines);
  // The combination's name holds both legs joined by '&', so a position line with that sign would
  // mean the pair had been booked as if it were one contract.
  for (const PositionData& l : lines) EXPECT_EQ(l.strCode.find('&'), std::string::npos);
  // Both fills wait for the message thread, without their attached data.
  const auto queued = Trade_GetMsgQueue().Snapshot();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[1].strCode, "SPD rb2505&rb2510");
}

// The working list loses a filled order with the fill's own refresh; a part
// fill leaves it working. The message thread books the fill later.
TEST_F(TradeCallback, AWholeFillTakesTheOrderOffTheWorkingListAtOnce) {
  // An acknowledgement is built from a fill by changing the type and setting the traded lots to 0
  // and the rest to the full 3.
  TradeRspMsg ack = Fill("rb2505", "SHFE", 3, 3, 3490);
  ack.rspMsgType = MSG_ENTRUST;
  ack.strReportNo = "R7";
  ack.tradedVolume = ack.realTradeVolume = 0;
  ack.surplusVolume = 3;
  Trade_CallBack(ack);
  ASSERT_TRUE(Manager().GetEntrustClass().HasEntrust("R7"));
  // The lots left decide: after 1 of 3 lots 2 remain and R7 stays, after 2 more none remain and it
  // goes. The report number ties the three messages to one order.
  TradeRspMsg part = Fill("rb2505", "SHFE", 3, 1, 3490);
  part.strReportNo = "R7";
  part.surplusVolume = 2;
  Trade_CallBack(part);
  EXPECT_TRUE(Manager().GetEntrustClass().HasEntrust("R7"));
  TradeRspMsg rest = Fill("rb2505", "SHFE", 3, 2, 3490);
  rest.strReportNo = "R7";
  rest.surplusVolume = 0;
  Trade_CallBack(rest);
  EXPECT_FALSE(Manager().GetEntrustClass().HasEntrust("R7"));
  // Three messages came in but two wait: the acknowledgement is handled without being queued for
  // the message thread.
  EXPECT_EQ(Trade_GetMsgQueue().Snapshot().size(), 2u);
}

TEST_F(TradeCallback, LoginFailureReachesTheLoginWindowAndTheUser) {
  Trade_CallBack(Msg(MSG_LOGIN_FAIL, "CTP:密码错误"));
  LoginMessage m;
  ASSERT_TRUE(Trade_PopLoginMessage(m));
  EXPECT_EQ(m.type, 2);
  // The login window gets the text with its "CTP:" prefix, unlike the exchange notices, which are
  // cleaned.
  EXPECT_EQ(m.text, "CTP:密码错误");
  EXPECT_NE(LastMessage().find("CTP:密码错误"), std::string::npos);
}

// Of 3 long lots held, the close order for 2 freezes 2 and leaves 1 usable; the cancel gives them
// back, so 3 are usable again. Direction 4 is the close of a long position.
TEST_F(TradeCallback, CancelOfACloseOrderReleasesItsLots) {
  Hold({Record("rb2505", true, 3, 0)});
  TradeRspMsg ack = Fill("rb2505", "SHFE", 4, 2, 3600);
  ack.rspMsgType = MSG_ENTRUST;
  ack.strReportNo = "R1";
  ack.tradedVolume = ack.realTradeVolume = 0;
  ack.surplusVolume = 2;
  Trade_CallBack(ack);
  EXPECT_EQ(LongLine("rb2505").canUseVol, 1);
  EXPECT_TRUE(Manager().GetEntrustClass().HasEntrust("R1"));
  // A copy of the acknowledgement, so the report number R1 and the 2 unfilled lots match the order
  // on the working list.
  TradeRspMsg cancel = ack;
  cancel.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
  Trade_CallBack(cancel);
  EXPECT_EQ(LongLine("rb2505").canUseVol, 3);
  EXPECT_FALSE(Manager().GetEntrustClass().HasEntrust("R1"));
  EXPECT_NE(LastMessage().find("rb2505合约撤单成功,委托单号=R1"), std::string::npos);
}

// The steps build on each other: the settings are saved, the order is acknowledged with its time,
// the clock passes the limit, the automatic cancel takes the order, and only then does the
// confirmation arrive and lead to the new order.
TEST_F(TradeCallback, CancelConfirmationAsksTheReSendStep) {
  Quote("rb2505", 3500, 3499, 3501);
  std::int64_t wall = 1717380000;
  // The manager keeps a function that refers to the local wall, so it must be taken out again
  // before the test ends.
  Manager().SetWallClock([&wall] { return wall; });
  PolicyControlConfig settings;
  settings.nCancelTime = 10;
  settings.bAfterCancelReSend = true;
  settings.nReSendNum = 1;
  Manager().SavePolicyControlSetting(settings);
  TradeRspMsg ack = Fill("rb2505", "SHFE", 3, 2, 3500);
  ack.rspMsgType = MSG_ENTRUST;
  ack.strReportNo = "K1";
  ack.orderRef = Manager().NewOrderRef();
  Manager().SetOrderPolicyId(ack.orderRef, 7);  // a strategy's order: the automatic cancel takes it
  ack.tradedVolume = ack.realTradeVolume = 0;
  ack.surplusVolume = 2;
  ack.tradeTime = wall;
  Trade_CallBack(ack);
  // The order was stamped with the old time, so it is now 11 seconds old against a limit of 10.
  wall += 11;
  Manager().AutoCancelEntrust();
  TradeRspMsg cancel = ack;
  cancel.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
  Trade_CallBack(cancel);
  // Settings and clock are put back before the first ASSERT, which leaves the test when it fails.
  // Later tests would otherwise inherit the re-send settings and a clock that reads a dead local
  // variable.
  Manager().SavePolicyControlSetting(PolicyControlConfig{});
  Manager().SetWallClock(nullptr);
  ASSERT_EQ(Orders().size(), 1u);  // the re-sent buy
  EXPECT_EQ(Orders()[0].vol, 2);
  EXPECT_EQ(Manager().GetOrderMemo(Orders()[0].orderRef), "撤单重发追单(量化版)");
}

TEST_F(TradeCallback, DisconnectEndsTheLoginAndTellsTheUser) {
  // The login has to be marked complete first, or the check that the disconnect ends it would
  // prove nothing.
  Manager().SetRealLoginDone(true);
  Trade_CallBack(Msg(MSG_FRONT_DISCONNECTED, "网络断开"));
  EXPECT_FALSE(Manager().IsRealLoginDone());
  EXPECT_NE(LastMessage().find("已和交易服务器断开,请重新连接"), std::string::npos);
}

TEST_F(TradeCallback, LoginAsksForOrdersPositionsAccountAndTradesAndTheAnswersMarkProgress) {
  TradeRspMsg ok = Msg(MSG_LOGIN_SUCCESS);
  // Well above the manager's own next number, so the later equality shows that the number from the
  // login was taken over.
  ok.orderRef = Manager().GetNextOrderRef() + 1000;
  // A leftover progress value from an earlier login; the new login has to set it back to 0.
  Manager().SetLoginFlag(5);
  Trade_CallBack(ok);
  EXPECT_EQ(Manager().GetLoginFlag(), 0);
  EXPECT_EQ(Manager().GetNextOrderRef(), ok.orderRef);
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{COMMAND_QRY_ORDER, ""},
                                                                  {COMMAND_QRY_POSITION, ""},
                                                                  {COMMAND_QRY_ACCOUNT, ""},
                                                                  {COMMAND_QRY_TRADE, ""}}));

  std::vector<CThostFtdcInvestorPositionField> positions{Record("m2509", false, 1, 0)};
  TradeRspMsg p = Msg(MSG_QRY_CODE_POSITION_INFO);
  p.pData = &positions;
  Trade_CallBack(p);
  // Progress moves with the answers: 0 after the login, 1 after the positions, 5 after the orders.
  EXPECT_EQ(Manager().GetLoginFlag(), 1);
  PositionData shortLine;
  Manager().GetPosition("m2509", 1, shortLine);
  EXPECT_EQ(shortLine.vol, 1);
  // An answer without its list still marks progress.
  Trade_CallBack(Msg(MSG_QRY_ENTRUST));
  EXPECT_EQ(Manager().GetLoginFlag(), 5);
}

// The answer of the trade query lists today's trades in the fill list, each
// once: the same answer again, or the trade's own notice booked later by the
// message thread, adds nothing. A trade of other software has its memo.
TEST_F(TradeCallback, TodaysTradesJoinTheFillListOnce) {
  TradeRecordClass& records = Trade_GetTradeRecord();
  records.ClearFills();
  // Each trade is an open long of rb2505. The full time is made from the text: time + 3 skips the
  // hour, and atoi stops at the next colon, so "09:05:00" gives minute 5. The hour is fixed at 9,
  // so times passed in must start with 09.
  auto trade = [](const char* number, const char* time, double price, int lots) {
    TradeRspMsg t;
    t.strCode = "rb2505";
    t.direction = 3;
    t.tradePrice = price;
    t.orderVolume = t.tradedVolume = t.realTradeVolume = lots;
    t.strTradeNo = number;
    t.strTradeTime = time;  // the query gives the time of day only
    t.tradeTime = Time_MakeLocal(2025, 3, 3, 9, std::atoi(time + 3), 0);
    return t;
  };
  std::vector<TradeRspMsg> today{trade("    11", "09:01:00", 3500, 2), trade("    12", "09:05:00", 3510, 1)};
  TradeRspMsg answer = Msg(MSG_QRY_TODAY_TRADES, "今日成交查询");
  answer.pData = &today;
  // Cleared first, so that finding it true afterwards proves this answer set it.
  bRefreshTradeList = false;
  Trade_CallBack(answer);
  EXPECT_TRUE(bRefreshTradeList);
  std::vector<TradeFillRecord> fills = records.GetFills();
  ASSERT_EQ(fills.size(), 2u);
  // The newest trade comes first although the answer listed it last. The date is not in the
  // query's text, so it has to come from tradeTime.
  EXPECT_EQ(fills[0].strTime, "2025-03-03 09:05:00");
  EXPECT_EQ(fills[0].price, "3510.00");
  EXPECT_EQ(fills[1].strTime, "2025-03-03 09:01:00");
  EXPECT_EQ(fills[1].realTradedVol, "2");
  EXPECT_EQ(fills[1].strCodeCh, "螺纹钢2505");
  EXPECT_EQ(fills[1].strOp, "外部软件操作(量化版)");

  Trade_CallBack(answer);
  TradeRspMsg notice = today[0];
  notice.rspMsgType = MSG_TRADER;
  // The notice carries date and time where the query had only the time of day, and it must still
  // be recognised as trade 11.
  notice.strTradeTime = Time_TimeToString(notice.tradeTime, 0);
  // Booked directly, in place of the message thread. The size stays 2 after both the repeated
  // answer and this notice.
  Manager().HandleTradeData(notice, 0);
  EXPECT_EQ(records.GetFills().size(), 2u);
  // The flag and the fill list are shared by the whole process and are left empty for the next
  // test.
  bRefreshTradeList = false;
  records.ClearFills();
}

TEST_F(TradeCallback, EmptyContractTableAsksForInstrumentsFirst) {
  g_pInstrumentClass->Clear();
  // The file starts empty as well as the table, so the codes found in it later can only come from
  // the answer.
  install.write("config/InstrumentConfigSim.json", "");
  Trade_CallBack(Msg(MSG_LOGIN_SUCCESS));
  EXPECT_TRUE(Waiting().empty());
  // The instrument query is sent at once and does not wait in the query queue. The usual four
  // queries are held back until the contracts are known.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.commandType, COMMAND_QRY_ALL_INSTRUMENT);

  // All fields but the code are the same, so a contract can be dropped only because of its code.
  auto instrument = [](const char* code) {
    BrokerInstrumentInfo i;
    i.InstrumentID = code;
    i.ExchangeID = "SHFE";
    i.InstrumentName = code;
    i.ProductID = "rb";
    i.VolumeMultiple = 10;
    i.PriceTick = 1;
    return i;
  };
  // Two of the five are kept, rb2505 and the code of nine characters. The efp contract, the pair
  // with '&' and the code of ten characters are left out.
  std::vector<BrokerInstrumentInfo> list{instrument("rb2505"), instrument("rb2505efp"), instrument("rb2505&rb2510"),
                                         instrument("123456789"), instrument("1234567890")};
  TradeRspMsg answer = Msg(MSG_CTP_USER_LOGIN_SUCCESS);
  answer.pData = &list;
  Trade_CallBack(answer);
  const std::string file = install.read("config/InstrumentConfigSim.json");
  // The comma ends the code, so neither "rb2505efp" nor "1234567890" could satisfy these two
  // searches by their first characters.
  EXPECT_NE(file.find("rb2505,"), std::string::npos);
  EXPECT_NE(file.find("123456789,"), std::string::npos);  // nine characters
  EXPECT_EQ(file.find("efp"), std::string::npos);
  EXPECT_EQ(file.find("&"), std::string::npos);
  EXPECT_EQ(file.find("1234567890"), std::string::npos);
  EXPECT_TRUE(g_pInstrumentClass->HasInstruments());
  // The same four queries in the same order as after a login that finds its contracts, now started
  // by the instrument answer.
  EXPECT_EQ(Waiting(), (std::vector<std::pair<int, std::string>>{{COMMAND_QRY_ORDER, ""},
                                                                  {COMMAND_QRY_POSITION, ""},
                                                                  {COMMAND_QRY_ACCOUNT, ""},
                                                                  {COMMAND_QRY_TRADE, ""}}));
}

// Repeated marks and colons at any place are removed, so a text made only of them becomes empty.
// Other words stay: the last case loses just its colon.
TEST_F(TradeCallback, NoticeTextsAreCleaned) {
  EXPECT_EQ(Trade_CleanExchangeNotice("CTP:正确"), "");
  EXPECT_EQ(Trade_CleanExchangeNotice("CTPCTP::正确正确"), "");
  EXPECT_EQ(Trade_CleanExchangeNotice("报单:被拒绝"), "报单被拒绝");
}

}  // namespace
