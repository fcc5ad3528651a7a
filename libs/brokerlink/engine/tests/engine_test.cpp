// The engine's login, call-back table, query pacing, re-login windows and
// order records, over a recording gateway and hand-driven clocks.
#include <sys/stat.h>

#include "engine_fixture.h"

namespace brokerlink {
namespace {

using test::EngineFixture;

// The command types in sending order, to be compared with plain numbers.
std::vector<int> Sent(const test::RecordingGateway& g) {
  std::vector<int> out;
  for (const TradeCommand& c : g.commands) out.push_back(c.commandType);
  return out;
}

// Each answer of the gateway moves the login one stage on, and the last of them, the orders, makes
// the engine ready.
TEST(BrokerlinkEngine, LoginStagesInOrderAndReadyAfterTheOrders) {
  EngineFixture f;
  EXPECT_TRUE(f.engine->LoginCtp(EngineFixture::Login()));
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGGING_IN);
  EXPECT_EQ(f.gateway->inits, 1);
  EXPECT_EQ(f.gateway->lastFront, "tcp://127.0.0.1:41205");
  EXPECT_EQ(f.engine->CtpStatusText(), "ctp初始化");
  f.AnswerLogin();
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_READY);
  // One line per stage; the final success line follows the order answer, not the login answer.
  EXPECT_EQ(f.StatusLines(), (std::vector<std::string>{"开始登陆", "登陆上服务器,获取数据中...", "获取账户信息成功!",
                                                       "获取账户持仓信息成功!", "获取账户委托信息成功!",
                                                       "登陆服务器成功!"}));
  EXPECT_EQ(f.engine->CtpStatusText(), "登陆CTP服务器成功!");
  // The user folder is made in the configuration folder; the password
  // shows in no status line.
  struct stat st {};
  EXPECT_EQ(::stat((f.folder.path() + "/u01").c_str(), &st), 0);
  EXPECT_EQ(f.engine->MsgLog().GetAll().find("secret-pw"), std::string::npos);
}

// Ready needs an order answer that comes after the positions. The first one here is too early, the
// positions alone are not enough, and the same order answer sent again completes the login.
TEST(BrokerlinkEngine, OrdersBeforePositionsKeepTheLoginGoing) {
  EngineFixture f;
  f.engine->LoginCtp(EngineFixture::Login());
  f.Message(MSG_LOGIN_SUCCESS);
  std::vector<EntrustData> none;
  TradeRspMsg o;
  o.rspMsgType = MSG_QRY_ENTRUST;
  o.pData = &none;
  f.gateway->Send(o);
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGGING_IN);
  std::vector<PositionDetailRecord> positions;
  TradeRspMsg p;
  p.rspMsgType = MSG_QRY_POSITION;
  p.pData = &positions;
  f.gateway->Send(p);
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGGING_IN);
  f.gateway->Send(o);
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_READY);
}

// A login answer does two things: it restarts the order references from the time of day and queues
// the queries. The order of the queries depends on whether the instruments are known.
TEST(BrokerlinkEngine, ReferencesAndQueriesOfEachLoginAnswer) {
  EngineFixture f;
  f.hhmmss = "093512";
  f.engine->LoginCtp(EngineFixture::Login());
  f.Message(MSG_LOGIN_SUCCESS);
  // The time is read as a number, so \"093512\" loses its leading zero: 93512 + 201807050 =
  // 201900562.
  EXPECT_EQ(f.engine->NextOrderRef(), 93512 + 201807050);
  // No instruments known yet: the instruments come first.
  EXPECT_EQ(f.engine->QueuedQueries(), (std::vector<int>{6, 24, 8, 9}));
  f.engine->LogOut();
  EXPECT_TRUE(f.engine->QueuedQueries().empty());

  EngineFixture g;
  g.LoginReady();
  std::vector<BrokerInstrumentInfo> list(1);
  list[0].InstrumentID = "rb2505";
  list[0].ExchangeID = "SHFE";
  TradeRspMsg i;
  i.rspMsgType = MSG_CTP_USER_LOGIN_SUCCESS;  // the instrument list
  i.pData = &list;
  g.gateway->Send(i);
  // A re-login's answer: references from the new time, the queries again
  // in the order for a known instrument map, the status unchanged.
  g.hhmmss = "203001";
  // The queries of the first login are still queued, as no QueryStep has run. Their number is
  // noted so that the ones added by the second answer can be cut out.
  const std::vector<int> before = g.engine->QueuedQueries();
  g.Message(MSG_LOGIN_SUCCESS);
  EXPECT_EQ(g.engine->NextOrderRef(), 203001 + 201807050);
  const std::vector<int> after = g.engine->QueuedQueries();
  // Must hold before the next line: with a shorter queue the iterator would start past the end.
  ASSERT_GE(after.size(), before.size());
  const std::vector<int> added(after.begin() + static_cast<long>(before.size()), after.end());
  // With the instruments known, 24 moves from second place to the end.
  EXPECT_EQ(added, (std::vector<int>{6, 8, 9, 24}));
  // A second login answer must not throw a ready engine back to logging in.
  EXPECT_EQ(g.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_READY);
}

// The first query goes out at once, the next when 1200 ms have passed: nothing at 1199, one at
// 1200. A query held back stays in the queue for a later step.
TEST(BrokerlinkEngine, QueriesGoOutOnePer1200Ms) {
  EngineFixture f;
  f.engine->LoginCtp(EngineFixture::Login());
  f.Message(MSG_LOGIN_SUCCESS);
  // NextOrderRef shows the reference without using it up: the first query below carries this same
  // number and the second the one after it.
  const int firstRef = f.engine->NextOrderRef();
  f.engine->QueryStep();
  ASSERT_EQ(Sent(*f.gateway), (std::vector<int>{6}));
  EXPECT_EQ(f.gateway->commands[0].orderRef, firstRef);
  f.ms += 1199;
  f.engine->QueryStep();
  EXPECT_EQ(Sent(*f.gateway).size(), 1u);
  f.ms += 1;
  f.engine->QueryStep();
  EXPECT_EQ(Sent(*f.gateway), (std::vector<int>{6, 24}));
  EXPECT_EQ(f.gateway->commands[1].orderRef, firstRef + 1);
}

// ReloginStep does two timed jobs: it logs in again around 08:30 and 20:30, and it asks for the
// account during trading hours. The clocks are moved by hand to both sides of each limit.
TEST(BrokerlinkEngine, ReloginWindowsAndThePeriodicAccountQuery) {
  // Two times of day, 5 seconds apart, and the number of new Init calls expected from the two
  // steps together.
  struct Case {
    std::string first, second;
    int relogins;
  };
  // The window includes both ends, :00 and :05. 20:30:00 and 20:30:05 both hit it and give 2;
  // 20:29:58 misses and 20:30:03 hits, giving 1; 20:30:06 is already too late, giving 0.
  const std::vector<Case> cases = {
      {"203000", "203005", 2}, {"202958", "203003", 1}, {"083000", "083005", 2},
      {"203006", "203011", 0}, {"082959", "083004", 1},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.LoginReady();
    // The login itself has called Init once, so the cases count from here.
    const int inits = f.gateway->inits;
    f.engine->ReloginStep();  // starts the clock
    f.hhmmss = c.first;
    // Exactly 5000 ms is enough for this check, while the account query further down needs more
    // than 5000.
    f.ms += 5000;
    f.engine->ReloginStep();
    f.hhmmss = c.second;
    f.ms += 5000;
    f.engine->ReloginStep();
    EXPECT_EQ(f.gateway->inits - inits, c.relogins) << c.first << " " << c.second;
  }

  EngineFixture f;
  f.LoginReady();
  f.hhmmss = "100000";
  // Counts the account queries (6) waiting in the queue. QueryStep is not called here, so nothing
  // leaves the queue and the count can only grow.
  const auto accountQueries = [&] {
    int n = 0;
    for (int q : f.engine->QueuedQueries()) n += q == 6;
    return n;
  };
  const int base = accountQueries();
  f.engine->ReloginStep();
  // The first step after the login queues a query at once, without waiting for an interval.
  EXPECT_EQ(accountQueries(), base + 1);
  f.ms += 5000;
  f.engine->ReloginStep();
  EXPECT_EQ(accountQueries(), base + 1);  // not more than 5000 ms
  f.hhmmss = "120000";                     // outside the hours
  // 5001 ms since the last query, so it is the hour alone that stops this one.
  f.ms += 1;
  f.engine->ReloginStep();
  EXPECT_EQ(accountQueries(), base + 1);
  f.hhmmss = "130000";
  f.ms += 4000;
  f.engine->ReloginStep();
  EXPECT_EQ(accountQueries(), base + 1);  // the interval restarted at 12:00
  // 4000 + 1001 = 5001 ms since the step at 12:00, just over the limit. Had that step not
  // restarted the interval, the query would have come one step earlier.
  f.ms += 1001;
  f.engine->ReloginStep();
  EXPECT_EQ(accountQueries(), base + 2);
}

// Each way to fail ends in RESPONSE_LOGIN_FAILED, but by different paths: an answer from the
// gateway, silence, or values refused before Init is called.
TEST(BrokerlinkEngine, FailedLoginsSayWhy) {
  EngineFixture f;
  f.engine->LoginCtp(EngineFixture::Login());
  TradeRspMsg m;
  m.rspMsgType = MSG_LOGIN_FAIL;
  m.strMsg = "CTP : 不合法的登录.密码错误或者账户错误.";
  f.gateway->Send(m);
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGIN_FAILED);
  EXPECT_EQ(f.StatusLines().back(), "登陆失败,原因:CTP : 不合法的登录.密码错误或者账户错误.");

  // A front nobody answers on: failed after the time-out, not before.
  EngineFixture t;
  t.engine->LoginCtp(EngineFixture::Login());
  // The limit is strict: 15000 ms after the login it is still going, at 15001 it has failed.
  t.ms += 15000;
  t.engine->ReloginStep();
  EXPECT_EQ(t.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGGING_IN);
  t.ms += 1;
  t.engine->ReloginStep();
  EXPECT_EQ(t.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGIN_FAILED);
  EXPECT_NE(t.StatusLines().back().find("连接交易服务器超时"), std::string::npos);

  // Values the gateway cannot start with fail at once, without a gateway call.
  for (const std::string front : {"tcp://127.0.0.1", "127.0.0.1:41205", "tcp://127.0.0.1:0", "tcp://:41205"}) {
    // A fresh engine for each address, so that no state is carried over. The four lack a port, the
    // scheme, a usable port number and a host.
    EngineFixture b;
    auto login = EngineFixture::Login();
    login.strFront = front;
    b.engine->LoginCtp(login);
    EXPECT_EQ(b.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGIN_FAILED) << front;
    // The gateway object exists by now, but Init has not been called on it.
    EXPECT_EQ(b.gateway->inits, 0) << front;
    EXPECT_NE(b.StatusLines().back().find("前置地址格式不对"), std::string::npos) << front;
  }
  EngineFixture e;
  auto login = EngineFixture::Login();
  login.strPassword.clear();
  e.engine->LoginCtp(login);
  EXPECT_EQ(e.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGIN_FAILED);
  EngineFixture k;
  login = EngineFixture::Login();
  // The fixture makes no gateway for type 7, so the engine has to report the failure without one.
  login.nLoginType = 7;
  k.engine->LoginCtp(login);
  EXPECT_EQ(k.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGIN_FAILED);
  EXPECT_EQ(k.gateway, nullptr);
}

// The same messages feed two stores: texts kept under a registered key, and order records that
// need no registration.
TEST(BrokerlinkEngine, OrderMessagesFailureTextsAndRecordsNewestFirst) {
  EngineFixture f;
  f.LoginReady();
  // Ties reference 11 to the key \"rb2505\". References 12 to 14 are not registered, so their
  // messages leave no text under it although they carry the same code.
  f.engine->MsgLog().RegisterOrder(11, "rb2505", 0);
  // Builds one message for 2 lots. A trade counts as completely filled, other types as untouched,
  // so traded and surplus always add up to 2. The blanks in the trade number check that it is
  // trimmed.
  const auto order = [&](int type, int ref, const std::string& reportNo, std::int64_t time) {
    TradeRspMsg m;
    m.rspMsgType = type;
    m.orderRef = ref;
    m.strCode = "rb2505";
    m.direction = 3;
    m.strReportNo = reportNo;
    m.tradePrice = 3500;
    m.orderVolume = 2;
    m.tradedVolume = type == MSG_TRADER ? 2 : 0;
    m.surplusVolume = 2 - m.tradedVolume;
    m.realTradeVolume = m.tradedVolume;
    m.strTradeNo = "  77 ";
    m.tradeTime = time;
    m.strMsg = "全部成交";
    f.gateway->Send(m);
  };
  // 2025-03-04 10:00:00 +08:00 and later
  const std::int64_t t0 = 1741053600;
  order(MSG_ENTRUST, 11, "   101", t0);
  order(MSG_TRADER, 11, "   101", t0 + 1);
  order(MSG_ENTRUST, 12, "102", t0 + 5);
  order(MSG_ENTRUST, 13, "103", t0 + 5);
  // Sent last but with the earliest time, to show that the records are sorted by time and not by
  // arrival.
  order(MSG_ENTRUST, 14, "104", t0 - 60);
  // Filled beforehand, so that the empty second text below proves GetByKey writes both.
  std::string first = "untouched";
  std::string second = "untouched";
  ASSERT_TRUE(f.engine->MsgLog().GetByKey("rb2505", first, second));
  // Newest first. Both stamps are the fixture's now, which stands still, and not the times in the
  // messages, which differ by a second.
  EXPECT_EQ(first,
            "[2025-03-04 10:00:00]成交(rb2505,开多,3500.00,2,委托号:101,成交号:77)\r\n"
            "[2025-03-04 10:00:00]委托成功(rb2505,委托号:101)\r\n");
  EXPECT_EQ(second, "");
  // Unregistered references store nothing.
  EXPECT_FALSE(f.engine->MsgLog().GetByKey("cu2505", first, second));

  std::vector<BrokerlinkApi::FutureOrderRecordype> records;
  ASSERT_TRUE(f.engine->GetOrderRecordData(records));
  std::vector<std::string> numbers;
  for (const auto& r : records) numbers.push_back(r.strReportNo);
  // 102 and 103 have the same time, t0 + 5, and the later arrival goes first. 101 is older and
  // 104, at t0 - 60, the oldest.
  EXPECT_EQ(numbers, (std::vector<std::string>{"103", "102", "101", "104"}));
  // The trade updated the record its order had made instead of adding one: four numbers from five
  // messages.
  EXPECT_EQ(records[2].strTradedVolume, "2");
  EXPECT_EQ(records[2].strTradeTime, "2025-03-04 10:00:00");

  TradeRspMsg fail;
  fail.rspMsgType = MSG_ORDER_FAILE;
  fail.strMsg = "CTP:平仓量超过持仓量正确";
  f.gateway->Send(fail);
  // The leading \"CTP:\" and the trailing \"正确\" are cut from the failure text.
  EXPECT_EQ(f.StatusLines().back(), "平仓量超过持仓量");
}

// Follows one order from its message to the table, then to the cancel command and out of the table
// again.
TEST(BrokerlinkEngine, WorkingOrdersFromMessagesAndTheCancelCommand) {
  EngineFixture f;
  f.LoginReady();
  // Has to reach the engine before the order: the name shown in the table comes from here, and the
  // order message carries none.
  std::vector<BrokerInstrumentInfo> list(1);
  list[0].InstrumentID = "rb2505";
  list[0].ExchangeID = "SHFE";
  list[0].InstrumentName = "螺纹钢2505";
  TradeRspMsg i;
  i.rspMsgType = MSG_CTP_USER_LOGIN_SUCCESS;  // the instrument list
  i.pData = &list;
  f.gateway->Send(i);
  TradeRspMsg m;
  m.rspMsgType = MSG_ENTRUST;
  m.strCode = "rb2505";
  m.direction = 1;
  m.strReportNo = " 201";
  m.tradePrice = 3600;
  m.orderVolume = m.surplusVolume = 3;
  m.strTradeTime = "2025-03-04 10:01:00";
  m.strMsg = "未成交";
  m.orderRef = 5;
  f.gateway->Send(m);
  // The message alone does not fill the table; this step does, in place of the worker thread.
  f.engine->TradeDataStep();
  std::vector<BrokerlinkApi::FutureOrderype> rows(1);  // appended, never cleared
  ASSERT_TRUE(f.engine->GetOrderData(rows));
  // The blank row put in above plus the order, so the order is rows[1].
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].strReportNo, "201");
  EXPECT_EQ(rows[1].strName, "螺纹钢2505");
  EXPECT_EQ(rows[1].strDirection, "开空");
  EXPECT_EQ(rows[1].strPrice, "3600.00");
  EXPECT_EQ(rows[1].strSurplusVolume, "3");
  f.engine->OrderCancel("rb2505", "201");
  // A reference into the gateway's vector, good until another command is recorded.
  const TradeCommand& cancel = f.gateway->commands.back();
  EXPECT_EQ(cancel.commandType, COMMAND_CANCEL_ORDER);
  EXPECT_EQ(cancel.strOrderSysID, "201");
  // Neither the call nor the order message names an exchange; it was looked up from the instrument
  // list.
  EXPECT_EQ(cancel.strExchangeId, "SHFE");
  // The same message with another type: its report number, trimmed to 201, finds the order to
  // remove.
  m.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
  f.gateway->Send(m);
  f.engine->TradeDataStep();
  rows.clear();
  f.engine->GetOrderData(rows);
  EXPECT_TRUE(rows.empty());
  // The instrument file of the user was written.
  struct stat st {};
  EXPECT_EQ(::stat((f.folder.path() + "/InstrumentConfig_u01.json").c_str(), &st), 0);
}

// Reading the refresh flag clears it, so two reads in a row give true and then false.
TEST(BrokerlinkEngine, NeedRefreshFlagAndLogOut) {
  EngineFixture f;
  f.LoginReady();
  EXPECT_TRUE(f.engine->GetNeedRefresh());
  EXPECT_FALSE(f.engine->GetNeedRefresh());
  // These answers must not raise the flag. They are sent without data, so the engine also has to
  // cope with an empty pData.
  for (int quiet : {MSG_QRY_ACCOUNT, MSG_QRY_COMMISION, MSG_QRY_MARGIN}) {
    f.Message(quiet);
    EXPECT_FALSE(f.engine->GetNeedRefresh()) << quiet;
  }
  f.Message(MSG_FRONT_DISCONNECTED);
  EXPECT_TRUE(f.engine->GetNeedRefresh());
  EXPECT_EQ(f.engine->CtpStatusText(), "CTP账户主动断开链接!");
  f.engine->PushQryCommand(COMMAND_QRY_ACCOUNT);
  f.engine->LogOut();
  // After a logout the status is the same as during a login; there is no separate value for it
  // here.
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_LOGGING_IN);
  EXPECT_TRUE(f.engine->QueuedQueries().empty());
  // Read through the fixture's pointer, so the engine must still hold the gateway after LogOut.
  EXPECT_EQ(f.gateway->stops, 1);
  BrokerlinkApi::FutureAccountType account;
  // Without an account the call returns false and leaves the status text empty.
  EXPECT_FALSE(f.engine->GetAccount(account));
  EXPECT_EQ(account.strStatus, "");
}

}  // namespace
}  // namespace brokerlink
