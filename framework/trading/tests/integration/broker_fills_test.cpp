// Fills of the broker account through the trading core, end to end against
// simfront: each trade is applied once whatever the front repeats or replays,
// a fill made while the connection was down arrives after the relogin, and so
// does one made while the core relogged in with a new gateway (the account's
// private-topic flow carries over; another account or a new trading day does
// not take it up). Every check is on what the core keeps: the position book,
// the strategy's model position, its record file and the uploads, with the
// fill and order-state messages the gateway handed the core counted on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "broker_road.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "gateways/factory.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/compose.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace fs = std::filesystem;

namespace {

const char* const kContracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n";
const int kPolicyId = 72;

// What the gateway handed the core, counted on the way.
struct Seen {
  std::mutex lock;
  std::map<int, int> fills;     // MSG_TRADER by order reference
  std::map<int, int> entrusts;  // MSG_ENTRUST (working, traded states) by order reference
  int logins = 0;               // MSG_LOGIN_SUCCESS
  int positionAnswers = 0;      // MSG_QRY_CODE_POSITION_INFO
  // Run once by the next Stop of a gateway, before the gateway stops (the
  // core's close has stopped its message thread by then).
  std::function<void()> beforeStop;
  int Fills(int orderRef) {
    std::lock_guard guard(lock);
    return fills[orderRef];
  }
  int Entrusts(int orderRef) {
    std::lock_guard guard(lock);
    return entrusts[orderRef];
  }
  int Logins() {
    std::lock_guard guard(lock);
    return logins;
  }
  int PositionAnswers() {
    std::lock_guard guard(lock);
    return positionAnswers;
  }
};

// The build's gateway with its messages counted before the core gets them.
class CountingGateway : public TradeBaseClass {
 public:
  CountingGateway(std::unique_ptr<TradeBaseClass> inner, Seen& seen) : m_inner(std::move(inner)), m_seen(seen) {}
  void Init(const TradeLoginInfo& login) override { m_inner->Init(login); }
  bool StartFromConfig() override { return m_inner->StartFromConfig(); }
  void Stop() override {
    if (auto hook = std::exchange(m_seen.beforeStop, nullptr)) hook();
    m_inner->Stop();
  }
  void ClearData() override { m_inner->ClearData(); }
  int SendCommand(const TradeCommand& command) override { return m_inner->SendCommand(command); }
  void SetCallBack(TradeMsgCallBack callBack) override {
    m_inner->SetCallBack([this, callBack = std::move(callBack)](const TradeRspMsg* m) {
      if (m) {
        std::lock_guard guard(m_seen.lock);
        if (m->rspMsgType == MSG_TRADER) ++m_seen.fills[m->orderRef];
        if (m->rspMsgType == MSG_ENTRUST) ++m_seen.entrusts[m->orderRef];
        if (m->rspMsgType == MSG_LOGIN_SUCCESS) ++m_seen.logins;
        if (m->rspMsgType == MSG_QRY_CODE_POSITION_INFO) ++m_seen.positionAnswers;
      }
      callBack(m);
    });
  }
  bool IsLogin() const override { return m_inner->IsLogin(); }
  void Relogin() override { m_inner->Relogin(); }
  std::string GetAccountId() const override { return m_inner->GetAccountId(); }
  void LoadAuthCode(const std::string& brokerName) override { m_inner->LoadAuthCode(brokerName); }

 private:
  std::unique_ptr<TradeBaseClass> m_inner;
  Seen& m_seen;
};

// Accounts u1 and u2 without earlier positions: every lot they hold comes from the test's fills.
suitetest::SimFront::Options Front(std::vector<std::string> scenarios, std::vector<std::string> args = {}) {
  suitetest::SimFront::Options o;
  o.scenarios = std::move(scenarios);
  o.extraArgs = std::move(args);
  o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000},)"
                             R"({"broker":"9999","user":"u2","password":"x2","preBalance":1000000}]})";
  return o;
}

// The front fills its working order `sysId` (all its lots, at its limit).
void FrontFill(const suitetest::SimFront& front, int sysId) {
  EXPECT_NE(front.Control(R"({"cmd":"fill","orderSysID":")" + std::to_string(sysId) + R"("})").find("\"ok\":true"),
            std::string::npos)
      << sysId;
}

// An order of other software of `user` at the front (OrderRef kOtherRef, its
// own session), filled at once; the front numbers its OrderSysID `sysId`.
constexpr int kOtherRef = 900;
void OtherSoftwareBuysAndIsFilled(const suitetest::SimFront& front, const std::string& user, int sysId) {
  const std::string reply = front.Control(
      R"({"cmd":"order","broker":"9999","user":")" + user +
      R"(","f":{"InstrumentID":"rb2505","Direction":"0","CombOffsetFlag":"0","CombHedgeFlag":"1",)"
      R"("OrderPriceType":"2","LimitPrice":3500,"VolumeTotalOriginal":1,"OrderRef":")" +
      std::to_string(kOtherRef) + R"("}})");
  ASSERT_NE(reply.find(R"("OrderSysID":")" + std::to_string(sysId) + "\""), std::string::npos) << reply;
  FrontFill(front, sysId);
}

class BrokerFills : public ::testing::Test {
 protected:
  void SetUp() override {
    brokerroad::FreshCore("q1001");
    install.write("config/sysset.json", server.userDataSettings());
    install.write("config/InstrumentConfigSim.json", kContracts);
    RegisterStrategy();
    Trade_GetTradeRecord().InitRecord();
    // Made fresh with the counting wrapper at the login.
    Trade_GetPolicyTrade().DelTradeObj();
    Trade_GetPolicyTrade().SetGatewayFactory([this](int type) -> std::unique_ptr<TradeBaseClass> {
      std::unique_ptr<TradeBaseClass> gateway = Gateway_Create(type);
      if (!gateway) return gateway;
      return std::make_unique<CountingGateway>(std::move(gateway), seen);
    });
  }
  void TearDown() override { brokerroad::CloseCore(); }

  void RegisterStrategy() { brokerroad::RegisterStrategy(kPolicyId, "q1001"); }

  void LogIn(const suitetest::SimFront& front, const std::string& user = "u1", const std::string& password = "x") {
    Trade_StartRealTrade(brokerroad::FrontLogin(front, user, password));
    ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();
  }
  // Trade_ReLogin, then the login complete again.
  void ReLogIn() {
    const int logins = seen.Logins();
    Trade_ReLogin();
    ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Logins() > logins && Trade_IsRealLogin(); },
                                     std::chrono::seconds(30)))
        << Log();
  }
  // A position answer asked for now has come: everything the front sent
  // before it (a login's replay among it) has reached the core.
  void PositionAnswered() {
    const int answers = seen.PositionAnswers();
    Trade_PushQryCommand(COMMAND_QRY_POSITION);
    ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.PositionAnswers() > answers; }, std::chrono::seconds(30)))
        << Log();
  }
  // The strategy buys one rb2505 at 3500; its order reference.
  int Buy() {
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = 3500;
    tv.policyId = kPolicyId;
    tv.strMemo = "策略开仓";
    const std::int32_t ref = trade.GetNextOrderRef();
    EXPECT_EQ(trade.TradeVarToCommand(tv), kOrderAccepted);
    return ref;
  }

  std::string Log() const { return install.read("system/error/formula.txt"); }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = Log();
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
  }
  std::size_t RecordLines() const { return brokerroad::RecordLines(install, "q1001", kPolicyId); }
  static int ModelLong() {
    int longLots = 0, shortLots = 0, total = 0;
    Modal_GetModalPosition(kPolicyId, longLots, shortLots, total);
    return longLots;
  }
  static int BookLong() { return brokerroad::BookLongRb2505(); }
  int Uploads() const { return server.countRequests("/post_add_user_datak"); }
  // The core has applied every fill the gateway handed it: the message
  // thread's queue is empty, the record written, the upload answered.
  bool Settled(std::size_t records) const {
    return brokerroad::FillsSettled() && RecordLines() >= records;
  }
  // The checks every case ends with: the order's one lot applied once
  // everywhere (the model held `modelBefore` long lots before it).
  void ExpectAppliedOnce(int ref, int modelBefore) {
    ASSERT_TRUE(suitetest::WaitUntil([&] { return Settled(1) && Uploads() >= 1 && BookLong() == 1; },
                                     std::chrono::seconds(30)))
        << Log();
    EXPECT_EQ(seen.Fills(ref), 1);
    EXPECT_EQ(RecordLines(), 1u);
    EXPECT_EQ(ModelLong(), modelBefore + 1);
    EXPECT_EQ(BookLong(), 1);
    EXPECT_EQ(Uploads(), 1);
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  Seen seen;
};

// One way a front may send a trade more than once.
struct Mode {
  const char* name;
  std::vector<std::string> scenarios;
  bool reconnect;          // the front drops the connection after the fill
  std::size_t gatewayLog;  // repeats the gateway dropped (the library drops the others)
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

class TradeOnce : public BrokerFills, public ::testing::WithParamInterface<Mode> {};

TEST_P(TradeOnce, EndsWithOneLotAndOneRecord) {
  const Mode& m = GetParam();
  suitetest::SimFront front(Front(m.scenarios));
  LogIn(front);
  const int modelBefore = ModelLong();
  const int ref = Buy();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(ref) >= 1; }, std::chrono::seconds(30))) << Log();
  // The front answers in order: a position answer asked for after the fill
  // comes after every notice the front sent with it.
  const int answers = seen.PositionAnswers();
  Trade_PushQryCommand(COMMAND_QRY_POSITION);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.PositionAnswers() > answers; }, std::chrono::seconds(30)));
  if (m.reconnect) {
    front.Control(R"({"cmd":"disconnect"})");
    // The replay comes with the login, before its confirmation.
    ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Logins() >= 2; }, std::chrono::seconds(30))) << Log();
  }
  ExpectAppliedOnce(ref, modelBefore);
  EXPECT_EQ(LogCount("成交重复"), m.gatewayLog);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TradeOnce,
    ::testing::Values(Mode{"plain", {}, false, 0},
                      Mode{"dup_same_number", {"repeatTrades=same"}, false, 0},
                      Mode{"dup_new_number", {"repeatTrades=renumbered"}, false, 1},
                      Mode{"replay_at_relogin", {"replayOnLogin=true"}, true, 0}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

class FillDuringDisconnect : public BrokerFills {};

TEST_F(FillDuringDisconnect, ArrivesAfterTheReloginOnceAndOnlyOnce) {
  suitetest::SimFront front(Front({"autoMatch=false"}));
  LogIn(front);
  const int modelBefore = ModelLong();
  const int ref = Buy();
  // The order works at the front (its OrderSysID: 1).
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 1; },
                                   std::chrono::seconds(30)));

  // The connection drops, and every new one is dropped at once while the
  // exchange fills the order: no session of the account is logged in then.
  front.Control(R"({"cmd":"scenario","set":{"disconnectAfter":"connect","disconnectTimes":1000}})");
  front.Control(R"({"cmd":"disconnect"})");
  ASSERT_TRUE(suitetest::WaitUntil([] { return !Trade_GetPolicyTrade().GetTradeObj()->IsLogin(); }));
  EXPECT_NE(front.Control(R"({"cmd":"fill","orderSysID":"1"})").find("\"ok\":true"), std::string::npos);
  EXPECT_EQ(seen.Fills(ref), 0);
  front.Control(R"({"cmd":"scenario","set":{"disconnectAfter":""}})");

  // The relogin brings the fill: once, with its model position, record and upload.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Logins() >= 2; }, std::chrono::seconds(30))) << Log();
  {
    SCOPED_TRACE("after the first relogin");
    ExpectAppliedOnce(ref, modelBefore);
  }

  // Another reconnection brings nothing again.
  front.Control(R"({"cmd":"disconnect"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Logins() >= 3; }, std::chrono::seconds(30))) << Log();
  const int answers = seen.PositionAnswers();
  Trade_PushQryCommand(COMMAND_QRY_POSITION);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.PositionAnswers() > answers; }, std::chrono::seconds(30)));
  SCOPED_TRACE("after the second relogin");
  ExpectAppliedOnce(ref, modelBefore);
}

// How the core comes to a new gateway of the same login while a fill is made.
struct Road {
  const char* name;
  enum { kReLoginGap, kReLoginWhileStopping, kStopAndStart } how;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class FillDuringRelogin : public BrokerFills, public ::testing::WithParamInterface<Road> {};

TEST_P(FillDuringRelogin, ReachesTheCoreOnceAfterTheNewLogin) {
  const Road& road = GetParam();
  suitetest::SimFront front(Front({"autoMatch=false"}));
  LogIn(front);
  const int modelBefore = ModelLong();
  const int ref = Buy();
  // The order works at the front (its OrderSysID: 1).
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("ReqOrderInsert").size() == 1; },
                                   std::chrono::seconds(30)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Entrusts(ref) >= 1; }, std::chrono::seconds(30)));

  switch (road.how) {
    case Road::kReLoginGap:
      // The new gateway's connections are dropped at once while the exchange
      // fills the order: no gateway of the account is logged in then.
      front.Control(R"({"cmd":"scenario","set":{"disconnectAfter":"connect","disconnectTimes":1000}})");
      Trade_ReLogin();
      FrontFill(front, 1);
      EXPECT_EQ(seen.Fills(ref), 0);
      front.Control(R"({"cmd":"scenario","set":{"disconnectAfter":""}})");
      ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Logins() >= 2 && Trade_IsRealLogin(); },
                                       std::chrono::seconds(30)))
          << Log();
      break;
    case Road::kReLoginWhileStopping:
      // The old gateway delivers the fill after the core's message thread
      // has stopped, just before the gateway stops.
      seen.beforeStop = [&] {
        FrontFill(front, 1);
        EXPECT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(ref) == 1; }, std::chrono::seconds(30)));
      };
      ReLogIn();
      break;
    case Road::kStopAndStart:
      Trade_CloseTrade();
      FrontFill(front, 1);
      LogIn(front);
      break;
  }
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(ref) >= 1; }, std::chrono::seconds(30))) << Log();
  PositionAnswered();
  if (road.how == Road::kStopAndStart) {
    // A close forgets the references' strategies: the fill is the book's once
    // (booked as other software's, without a strategy).
    ASSERT_TRUE(suitetest::WaitUntil([&] { return Trade_GetMsgQueue().Size() == 0 && BookLong() == 1; },
                                     std::chrono::seconds(30)));
    EXPECT_EQ(seen.Fills(ref), 1);
  } else {
    SCOPED_TRACE("after the relogin");
    ExpectAppliedOnce(ref, modelBefore);
  }

  // Another new gateway of the account brings nothing of the order again:
  // neither the trade nor its states.
  const int states = seen.Entrusts(ref);
  if (road.how == Road::kStopAndStart) {
    Trade_CloseTrade();
    LogIn(front);
  } else {
    ReLogIn();
  }
  PositionAnswered();
  EXPECT_EQ(seen.Fills(ref), 1);
  EXPECT_EQ(seen.Entrusts(ref), states);
  if (road.how != Road::kStopAndStart) {
    SCOPED_TRACE("after the second relogin");
    ExpectAppliedOnce(ref, modelBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FillDuringRelogin,
                         ::testing::Values(Road{"relogin_gap", Road::kReLoginGap},
                                           Road{"relogin_while_stopping", Road::kReLoginWhileStopping},
                                           Road{"stop_and_start", Road::kStopAndStart}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A front that sends the day's trades again after the relogin.
struct Replay {
  const char* name;
  const char* scenario;
  std::size_t gatewayLog;  // repeats the gateway dropped (the library drops the others)
};

void PrintTo(const Replay& replay, std::ostream* out) { *out << replay.name; }

class ReplayAfterRelogin : public BrokerFills, public ::testing::WithParamInterface<Replay> {};

TEST_P(ReplayAfterRelogin, DoublesNothing) {
  const Replay& r = GetParam();
  suitetest::SimFront front(Front({r.scenario}));
  LogIn(front);
  const int modelBefore = ModelLong();
  const int ref = Buy();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(ref) >= 1; }, std::chrono::seconds(30))) << Log();
  PositionAnswered();
  const int states = seen.Entrusts(ref);
  ASSERT_GE(states, 1);

  ReLogIn();
  PositionAnswered();
  ExpectAppliedOnce(ref, modelBefore);
  EXPECT_EQ(seen.Entrusts(ref), states);
  EXPECT_EQ(LogCount("成交重复"), r.gatewayLog);
}

INSTANTIATE_TEST_SUITE_P(
    Fronts, ReplayAfterRelogin,
    // The same numbers again (below where the account's flow stands), or the
    // trades under new numbers (only the account's delivered trades know them).
    ::testing::Values(Replay{"same_numbers", "replayOnLogin=true", 0},
                      Replay{"new_numbers", "republishOnLogin=true", 1}),
    [](const ::testing::TestParamInfo<Replay>& info) { return std::string(info.param.name); });

class FreshFlow : public BrokerFills {};

TEST_F(FreshFlow, AnotherAccountHasItsOwnAndTheFirstKeepsHis) {
  suitetest::SimFront front(Front({"autoMatch=false"}));
  // u1: three orders filled, a fourth working (OrderSysIDs 1-4): u1's private
  // topic runs far ahead of u2's.
  LogIn(front);
  std::vector<int> refs;
  for (int i = 0; i < 4; ++i) {
    refs.push_back(Buy());
    ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Entrusts(refs.back()) >= 1; }, std::chrono::seconds(30)));
    if (i < 3) {
      FrontFill(front, i + 1);
      ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(refs.back()) == 1; }, std::chrono::seconds(30)));
    }
  }
  // Other software of u2 trades before u2 ever logs in here (OrderSysID 5).
  OtherSoftwareBuysAndIsFilled(front, "u2", 5);

  // u2 on the same front and day: its first start takes nothing from before
  // it, and none of its own messages is held back by u1's flow.
  LogIn(front, "u2", "x2");
  const int u2Ref = Buy();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Entrusts(u2Ref) >= 1; }, std::chrono::seconds(30))) << Log();
  FrontFill(front, 6);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(u2Ref) >= 1; }, std::chrono::seconds(30))) << Log();
  // Meanwhile the exchange fills u1's working order.
  FrontFill(front, 4);
  PositionAnswered();
  EXPECT_EQ(seen.Fills(kOtherRef), 0);
  EXPECT_EQ(seen.Fills(u2Ref), 1);
  EXPECT_EQ(seen.Fills(refs[3]), 0);

  // Back to u1: its own flow resumes, so the fill made while u2 was logged in
  // arrives, once, and nothing from before comes again.
  LogIn(front);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(refs[3]) >= 1; }, std::chrono::seconds(30))) << Log();
  PositionAnswered();
  for (const int ref : refs) EXPECT_EQ(seen.Fills(ref), 1) << ref;
  EXPECT_EQ(seen.Fills(u2Ref), 1);
  EXPECT_EQ(seen.Fills(kOtherRef), 0);
  EXPECT_EQ(BookLong(), 4);
}

TEST_F(FreshFlow, ANewTradingDayNumbersAndCountsItsTradesAfresh) {
  // u1 trades twice on 20250516 (TradeIDs 1 and 2, private messages 1-8).
  std::vector<int> refs;
  {
    suitetest::SimFront friday(Front({"autoMatch=false"}, {"--trading-day", "20250516"}));
    LogIn(friday);
    for (int i = 0; i < 2; ++i) {
      refs.push_back(Buy());
      ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Entrusts(refs.back()) >= 1; }, std::chrono::seconds(30)));
      FrontFill(friday, i + 1);
      ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(refs.back()) == 1; }, std::chrono::seconds(30)));
    }
    Trade_CloseTrade();
  }

  // The next trading day's front numbers its messages and trades from 1
  // again; other software of u1 trades there before the login (TradeID 1).
  suitetest::SimFront monday(Front({"autoMatch=false"}, {"--trading-day", "20250519"}));
  OtherSoftwareBuysAndIsFilled(monday, "u1", 1);
  LogIn(monday);
  // The account's gateways saw nothing of the new day yet: the day comes from
  // its first message, none of the old day's numbers or trades holds it back.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(kOtherRef) >= 1; }, std::chrono::seconds(30))) << Log();
  const int ref = Buy();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Entrusts(ref) >= 1; }, std::chrono::seconds(30))) << Log();
  FrontFill(monday, 2);  // TradeID 2, as the old day's second trade
  ASSERT_TRUE(suitetest::WaitUntil([&] { return seen.Fills(ref) >= 1; }, std::chrono::seconds(30))) << Log();
  PositionAnswered();
  EXPECT_EQ(seen.Fills(kOtherRef), 1);
  EXPECT_EQ(seen.Fills(ref), 1);
  for (const int old : refs) EXPECT_EQ(seen.Fills(old), 1) << old;
  EXPECT_EQ(LogCount("成交重复"), 0u);
}

}  // namespace
