// FollowEngine: a followed fill turned into the main account's order by the
// followed account's rules, over gateway and clock fakes: the contract
// filter, hands, the open/close filter, the side, the price, the references,
// what is never followed, closes split by the main account's lots, the
// records with their outcome, the periodic check and the log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/contracts.h"
#include "marketdata/sessionclock.h"
#include "local_time.h"
#include "mirrordesk/logic/follow_engine.h"
#include "testing/suite_test.h"

namespace {

struct Sent {
  std::mutex lock;
  std::map<std::string, std::vector<TradeCommand>> byUser;
  int answer = 0;  // 0: the order's reference
  std::function<void(const TradeCommand&)> onSend;  // on the sending thread, as a refusal at once comes
  std::vector<TradeCommand> Of(const std::string& user) {
    std::lock_guard hold(lock);
    return byUser[user];
  }
};

class FakeGateway : public TradeBaseClass {
 public:
  explicit FakeGateway(Sent& sent) : m_sent(sent) {}
  void Init(const TradeLoginInfo& login) override { m_user = login.strUserId; }
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand& c) override {
    {
      std::lock_guard hold(m_sent.lock);
      m_sent.byUser[m_user].push_back(c);
    }
    if (m_sent.onSend) m_sent.onSend(c);
    return m_sent.answer != 0 ? m_sent.answer : c.commandType <= 4 ? c.orderRef : 1;
  }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return true; }
  void Relogin() override {}

 private:
  Sent& m_sent;
  std::string m_user;
};

struct Engine {
  Sent sent;
  std::vector<std::string> log;
  std::vector<TradeDataRecord> revStored, sendStored, stateChanged;
  std::function<void()> storeHook;  // before each record's write (on the writing thread)
  FollowQuote quote{3499, 3500, 3745, 3255};
  bool hasQuote = true;
  bool trading = true;
  std::unique_ptr<CAccountRegistry> registry;
  std::unique_ptr<CFollowEngine> engine;

  Engine() {
    CAccountRegistry::Services r;
    r.makeGateway = [this] { return std::make_unique<FakeGateway>(sent); };
    r.tradeServer = [](const std::string&, std::string& front, std::string& broker) {
      front = "tcp://fake";
      broker = "9999";
      return true;
    };
    registry = std::make_unique<CAccountRegistry>(std::move(r), "q1");
    CFollowEngine::Services s;
    s.registry = registry.get();
    s.addRev = [this](const TradeDataRecord& t) {
      if (storeHook) storeHook();
      revStored.push_back(t);
      return 1;
    };
    s.addSend = [this](const TradeDataRecord& t) {
      if (storeHook) storeHook();
      sendStored.push_back(t);
      return 1;
    };
    s.sendStateChanged = [this](const TradeDataRecord& t) { stateChanged.push_back(t); };
    s.quote = [this](const std::string&, FollowQuote& q) {
      q = quote;
      return hasQuote;
    };
    s.priceTick = [](const std::string& code) { return code.starts_with("ag") ? 1.0 : 2.0; };
    s.exchange = [](const std::string& code) { return code.starts_with("rb") ? "SHFE" : "DCE"; };
    s.tradingTime = [this] { return trading; };
    s.log = [this](const char* f, const std::string& line) { log.push_back(std::string(f) + ":" + line); };
    s.nowSeconds = [] { return static_cast<std::int64_t>(1767000000); };
    s.checkPaceMs = 0;
    engine = std::make_unique<CFollowEngine>(std::move(s));
    registry->Qry_StartMainTrade("tcp://fake", "9999", "m1", "pm");
  }
  void Login(const std::string& user) {
    TradeRspMsg m;
    m.rspMsgType = MSG_LOGIN_SUCCESS;
    m.strUserId = user;
    registry->Trade_CallBack1(m);
  }
  // Two followed accounts: "fixed" (2 lots a fill) and "times" (3 times the fill's lots).
  void FollowFixedAndTimes() {
    Follow("fixed", [](UserRow& r) {
      r.emType = 5;
      r.nHandnum = 2;
    });
    Follow("times", [](UserRow& r) {
      r.emType = 15;
      r.nTimesHandnum = 3;
    });
  }
  // A followed futures account, running, logged in.
  void Follow(const std::string& id, const std::function<void(UserRow&)>& rules = {}) {
    UserRow row;
    row.strFutCom = "中信期货";
    row.strId = id;
    row.strPwd = "p";
    row.emDirection = 18;
    row.emType = 15;  // multiple hands, 1 by default
    if (rules) rules(row);
    ASSERT_TRUE(registry->Qry_AddUser(row, false));
    registry->Qry_SetPause(id, false);
    Login(id);
  }
  static TradeRspMsg Fill(const std::string& user, const std::string& code, int direction, int lots,
                          double price = 3500, int cumulative = 0) {
    TradeRspMsg m;
    m.rspMsgType = MSG_TRADER;
    m.strUserId = user;
    m.strCode = code;
    m.direction = direction;
    m.realTradeVolume = lots;
    m.tradedVolume = cumulative ? cumulative : lots;
    m.tradePrice = price;
    m.strTradeNo = "T" + std::to_string(lots);
    m.strTradeTime = "10:00:01";
    return m;
  }
  std::vector<TradeCommand> Commands(const std::string& key, const TradeRspMsg& m) {
    std::vector<TradeCommand> out;
    engine->MsgToCommand(key, m, out);
    return out;
  }
  std::vector<TradeCommand> MainOrders() {
    std::vector<TradeCommand> out;
    for (const TradeCommand& c : sent.Of("m1"))
      if (c.commandType >= 1 && c.commandType <= 4) out.push_back(c);
    return out;
  }
};

TEST(FollowEngine, ContractFilterTakesWholeCodes) {
  Engine e;
  e.Follow("f1", [](UserRow& r) { r.strCodeList = "rb2010  螺纹钢|ag2012  白银"; });
  e.Follow("f2", [](UserRow& r) { r.strCodeList = "ma2010"; });
  EXPECT_EQ(e.Commands("f1", Engine::Fill("f1", "rb2010", 3, 1)).size(), 1u);
  EXPECT_EQ(e.Commands("f1", Engine::Fill("f1", "ag2012", 3, 1)).size(), 1u);
  EXPECT_TRUE(e.Commands("f1", Engine::Fill("f1", "b2010", 3, 1)).empty());
  EXPECT_TRUE(e.Commands("f1", Engine::Fill("f1", "a2010", 3, 1)).empty());
  EXPECT_TRUE(e.Commands("f2", Engine::Fill("f2", "a2010", 3, 1)).empty());
  EXPECT_EQ(e.Commands("f2", Engine::Fill("f2", "ma2010", 3, 1)).size(), 1u);
}

TEST(FollowEngine, HandsFiltersAndSides) {
  Engine e;
  e.FollowFixedAndTimes();
  EXPECT_EQ(e.Commands("fixed", Engine::Fill("fixed", "m2509", 3, 5))[0].vol, 2);
  EXPECT_EQ(e.Commands("times", Engine::Fill("times", "m2509", 3, 5))[0].vol, 15);
  // The fill's own lots, not the order's running total (2 + 3 is 3 here, not 5).
  EXPECT_EQ(e.Commands("times", Engine::Fill("times", "m2509", 3, 3, 3500, 5))[0].vol, 9);

  struct Case {
    int emDirection, emOperate, direction;
    int command;  // 0: not followed
  } cases[] = {
      {16, 10, 3, 3}, {16, 10, 1, 1}, {16, 10, 4, 0}, {16, 10, 2, 0},  // opens only
      {17, 10, 3, 0}, {17, 10, 1, 0}, {17, 10, 4, 4}, {17, 10, 2, 2},  // closes only
      {18, 10, 2, 2}, {18, 11, 3, 1}, {18, 11, 4, 2}, {18, 11, 1, 3}, {18, 11, 2, 4},  // both; reverse
      {18, 10, 7, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "c" + std::to_string(n++);
    e.Follow(id, [&](UserRow& r) {
      r.emDirection = c.emDirection;
      r.emOperate = c.emOperate;
    });
    const auto commands = e.Commands(id, Engine::Fill(id, "m2509", c.direction, 1));
    if (c.command == 0) {
      EXPECT_TRUE(commands.empty()) << id;
      continue;
    }
    ASSERT_EQ(commands.size(), 1u) << id;
    EXPECT_EQ(commands[0].commandType, c.command) << id;
    EXPECT_EQ(commands[0].bCloseToday, 0) << "a plain close off SHFE and INE: " << id;
  }
}

TEST(FollowEngine, Prices) {
  Engine e;
  e.Follow("counter", [](UserRow& r) {
    r.emDtaryPrice = 12;
    r.nJump = 2;
  });
  e.Follow("limit", [](UserRow& r) { r.emDtaryPrice = 14; });
  e.Follow("now", [](UserRow& r) {
    r.emDtaryPrice = 13;
    r.nJump = 1;
  });
  // Counter price: ask + 2 ticks for a buy, bid - 2 ticks for a sell (tick 2 for m).
  EXPECT_EQ(e.Commands("counter", Engine::Fill("counter", "m2509", 3, 1))[0].price, 3504);
  EXPECT_EQ(e.Commands("counter", Engine::Fill("counter", "m2509", 1, 1))[0].price, 3495);
  // Limit price: the upper limit to buy, the lower to sell; none: the counter price.
  EXPECT_EQ(e.Commands("limit", Engine::Fill("limit", "m2509", 2, 1))[0].price, 3745);
  EXPECT_EQ(e.Commands("limit", Engine::Fill("limit", "m2509", 4, 1))[0].price, 3255);
  e.quote.upper = 0;
  EXPECT_EQ(e.Commands("limit", Engine::Fill("limit", "m2509", 3, 1))[0].price, 3500);
  // The current price prices like the counter price.
  EXPECT_EQ(e.Commands("now", Engine::Fill("now", "ag2406", 3, 1))[0].price, 3501);
  // No quote at all: the fill's price plus or minus the ticks.
  e.hasQuote = false;
  EXPECT_EQ(e.Commands("counter", Engine::Fill("counter", "m2509", 3, 1, 2900))[0].price, 2904);
  EXPECT_EQ(e.Commands("counter", Engine::Fill("counter", "m2509", 1, 1, 2900))[0].price, 2896);
}

TEST(FollowEngine, OrdersNumberedFromTheStartAndRecordedWithTheirOutcome) {
  Engine e;
  e.Login("m1");
  e.Follow("f1");
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 2));
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 3));
  EXPECT_EQ(e.engine->Queued(), 2u);
  e.engine->FollowQueued();
  const auto orders = e.MainOrders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].orderRef, 920334);
  EXPECT_EQ(orders[1].orderRef, 920335);
  EXPECT_EQ(orders[0].vol + orders[1].vol, 5);
  ASSERT_EQ(e.sendStored.size(), 2u);
  ASSERT_EQ(e.revStored.size(), 2u);
  EXPECT_EQ(e.sendStored[0].strUserId, "f1");
  EXPECT_EQ(e.sendStored[0].strTradeNo, "T2");
  EXPECT_EQ(e.sendStored[0].direction, 3);
  EXPECT_EQ(e.sendStored[0].tradePrice, 3500);
  EXPECT_EQ(e.sendStored[0].strState, "已报");
  EXPECT_EQ(e.revStored[1].tradedVolume, 3);
  EXPECT_EQ(e.revStored[1].tradeTime, "10:00:01");
  // The broker refuses the first: its record says so.
  TradeRspMsg refused;
  refused.rspMsgType = MSG_SUBMIT_FAIL;
  refused.strUserId = "m1";
  refused.orderRef = 920334;
  refused.strMsg = "CTP:资金不足";
  e.engine->OnMainOrderMessage(refused);
  std::vector<TradeDataRecord> sent;
  e.engine->Qry_GetSendTradeData(sent);
  EXPECT_EQ(sent[0].strState, "已拒绝:CTP:资金不足");
  EXPECT_EQ(sent[1].strState, "已报");
  ASSERT_EQ(e.stateChanged.size(), 1u);
  // A refusal that comes back before the row is made is in the row.
  e.sent.onSend = [&](const TradeCommand& c) {
    TradeRspMsg early = refused;
    early.orderRef = c.orderRef;
    e.engine->OnMainOrderMessage(early);
  };
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  e.engine->FollowQueued();
  EXPECT_EQ(e.sendStored.back().strState, "已拒绝:CTP:资金不足");
  e.sent.onSend = nullptr;
  // A gateway that places nothing: recorded as not sent.
  e.sent.answer = kGatewayOrderFailed;
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  e.engine->FollowQueued();
  EXPECT_EQ(e.sendStored.back().strState, "未发送");
  // A new engine starts at 920334 again.
  Engine again;
  EXPECT_EQ(again.engine->NextOrderRef(), 920334);
}

TEST(FollowEngine, TradesThatAreNeverFollowed) {
  Engine e;
  e.Follow("f1");
  // The main account logged out: dropped, and not followed once it logs in.
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  EXPECT_EQ(e.engine->Queued(), 0u);
  e.Login("m1");
  e.engine->FollowQueued();
  EXPECT_TRUE(e.MainOrders().empty());
  // The main account's own fill; a paused account's.
  e.engine->OnTrade("q1", Engine::Fill("m1", "m2509", 3, 1));
  e.registry->Qry_SetPause("f1", true);
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  EXPECT_EQ(e.engine->Queued(), 0u);
  e.registry->Qry_SetPause("f1", false);
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  EXPECT_EQ(e.engine->Queued(), 1u);
}

TEST(FollowEngine, ClosesOnShfeSplitByTheMainAccountsLots) {
  Engine e;
  e.Login("m1");
  e.Follow("f1");
  std::vector<PositionDetailRecord> lots(2);
  lots[0] = {"rb2505", 3, 3500, 3480, 2, "t1", "", 0};  // earlier
  lots[1] = {"rb2505", 3, 3510, 3510, 1, "t2", "", 1};  // today's
  TradeRspMsg positions;
  positions.rspMsgType = MSG_QRY_POSITION;
  positions.strUserId = "m1";
  positions.pData = &lots;
  e.registry->Trade_CallBack1(positions);
  auto commands = e.Commands("f1", Engine::Fill("f1", "rb2505", 4, 2));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].vol, 2);
  EXPECT_EQ(commands[0].bCloseToday, 0) << "earlier lots: a plain close";
  commands = e.Commands("f1", Engine::Fill("f1", "rb2505", 4, 3));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].vol, 2);
  EXPECT_EQ(commands[0].bCloseToday, 0);
  EXPECT_EQ(commands[1].vol, 1);
  EXPECT_EQ(commands[1].bCloseToday, 1);
  // A short close finds no short lots: a plain close.
  commands = e.Commands("f1", Engine::Fill("f1", "rb2505", 2, 1));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].bCloseToday, 0);
}

std::int64_t Local(int y, int mo, int d, int h, int mi) { return LocalSeconds(y, mo, d, h, mi); }

TEST(FollowEngine, PeriodicCheckOnlyInTradingHours) {
  struct Case {
    std::int64_t at;
    bool asked;
  } cases[] = {
      {Local(2026, 12, 26, 10, 0), false},  // a Saturday
      {Local(2026, 12, 28, 12, 0), false},  // a Monday at noon
      {Local(2026, 12, 28, 10, 0), true},   // a Monday at 10:00
  };
  for (const Case& c : cases) {
    Engine e;
    Md_SetClock([at = c.at] { return static_cast<std::time_t>(at); });
    e.engine = nullptr;
    CFollowEngine::Services s;
    s.registry = e.registry.get();
    s.tradingTime = [] { return Time_IsTradeTime(); };
    s.checkPaceMs = 0;
    CFollowEngine engine(std::move(s));
    e.Login("m1");
    e.Follow("f1");
    e.Follow("f2");
    const auto before = e.sent.Of("f1").size();
    engine.Qry_CheckAccounts();
    for (const char* id : {"f1", "f2"}) {
      std::size_t queries = 0;
      const auto all = e.sent.Of(id);
      for (std::size_t i = before; i < all.size(); ++i) queries += all[i].commandType == COMMAND_QRY_ACCOUNT;
      EXPECT_EQ(queries, c.asked ? 1u : 0u) << id << " at " << c.at;
    }
    EXPECT_EQ(e.sent.Of("m1").size(), 1u) << "the main account is not asked (once, at its login)";
    Md_SetClock({});
  }
}

TEST(FollowEngine, TheRegistryCallsNoGatewayUnderItsLock) {
  // A gateway that answers on the caller's thread (a request refused at once)
  // re-enters the registry: with its lock held that would never return.
  Engine e;
  e.sent.onSend = [&](const TradeCommand&) {
    TradeRspMsg answer;
    answer.rspMsgType = MSG_UNKNOW_MSG;
    answer.strUserId = "m1";
    answer.strMsg = "refused at once";
    e.registry->Trade_CallBack1(answer);
  };
  auto login = std::async(std::launch::async, [&] { e.Login("m1"); });
  ASSERT_EQ(login.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  UserLoginInfo main;
  ASSERT_TRUE(e.registry->Entry("q1", main));
  EXPECT_TRUE(main.bError);
  EXPECT_EQ(main.strLastMsg, "refused at once");
  auto command = std::async(std::launch::async, [&] { return e.registry->Qry_SendCommand(COMMAND_QRY_ORDER, "q1"); });
  ASSERT_EQ(command.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(FollowEngine, DirectionTextsOfTheRecords) {
  const std::pair<int, const char*> texts[] = {{1, "开空"}, {2, "平空"}, {3, "开多"}, {4, "平多"}, {0, "无信号"},
                                               {5, "无信号"}, {7, "无信号"}};
  for (const auto& [direction, text] : texts) EXPECT_EQ(Mirrordesk_DirectionText(direction), text) << direction;
}

TEST(FollowEngine, TheThreeLogLines) {
  Engine e;
  e.FollowFixedAndTimes();
  e.Commands("fixed", Engine::Fill("fixed", "m2509", 3, 5));
  e.Commands("times", Engine::Fill("times", "m2509", 3, 4));
  const std::vector<std::string> expected = {
      "MsgToCommand:正常开平仓 tradeVar.strCode=m2509 tradeVar.vol=5",
      "MsgToCommand:固定手数 g_userLoginInfo[strQrx].tDtarySet.nHandnum=2",
      "MsgToCommand:正常开平仓 tradeVar.strCode=m2509 tradeVar.vol=4",
      "MsgToCommand:倍数 g_userLoginInfo[strQrx].tDtarySet.nTimesHandnum=3   rspMsg.tradedVolume=4 command.vol =12"};
  EXPECT_EQ(e.log, expected);
}

// The records go to a writer of their own: a write that waits on the disk
// holds up no later fill's order; Qry_Exit writes what is left before it ends.
TEST(FollowEngine, RecordWritesHoldUpNoOrder) {
  Engine e;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  e.storeHook = [released] { released.wait(); };
  e.Login("m1");
  e.Follow("f1");
  e.engine->Qry_Init({}, {});
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 1));
  e.engine->OnTrade("f1", Engine::Fill("f1", "m2509", 3, 2));
  EXPECT_TRUE(suitetest::WaitUntil([&] { return e.MainOrders().size() == 2; }, std::chrono::seconds(20)))
      << "the second fill's order waited for the first fill's records";
  release.set_value();
  e.engine->Qry_Exit();
  ASSERT_EQ(e.sendStored.size(), 2u);
  ASSERT_EQ(e.revStored.size(), 2u);
  EXPECT_EQ(e.sendStored[0].tradedVolume, 1);
  EXPECT_EQ(e.sendStored[1].tradedVolume, 2);
}

}  // namespace
