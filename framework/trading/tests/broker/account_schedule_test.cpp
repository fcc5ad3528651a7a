// When the message thread asks for the account: the schedule driven pass by
// pass on a test clock (10 ms apart, as the thread runs), and the road from a
// gateway's fill or cancel through the call-back to the query queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "trading/account_schedule.h"
#include "trading/callback.h"
#include "trading/trade_init.h"
#include "trading_fixture.h"

namespace {

using Reason = TradeAccountSchedule::Reason;
using Asked = std::vector<std::pair<std::int64_t, Reason>>;

// The world the passes see; events noted at a time run before that pass.
struct Scenario {
  std::int64_t until = 20000;
  bool loggedIn = true;
  bool inHours = false;
  std::int64_t openFrom = -1, openUntil = -1;  // a position held in [from, until)
  std::vector<std::int64_t> changes;           // fills and cancels
};

Asked Drive(const Scenario& run, int* openChecks = nullptr) {
  TradeAccountSchedule schedule;
  Asked asked;
  std::int64_t now = 0;
  const auto hours = [&] { return run.inHours; };
  const auto open = [&] {
    if (openChecks) ++*openChecks;
    return now >= run.openFrom && now < run.openUntil;
  };
  for (now = 0; now <= run.until; now += 10) {
    for (const std::int64_t t : run.changes)
      if (t == now) schedule.NoteChange();
    const Reason r = schedule.Pass(now, run.loggedIn, hours, open);
    if (r != Reason::kNone) asked.emplace_back(now, r);
  }
  return asked;
}

}  // namespace

TEST(AccountSchedule, FillsAndCancelsAskAtOnceButAtMostOnceASecond) {
  Scenario run;
  run.until = 6000;
  // Outside trading hours, nothing held: only the changes ask.
  run.changes = {1000, 1300, 2500, 2600, 2700, 5000};
  const Asked expected = {
      {1000, Reason::kChange},  // the first fill: at once
      {2000, Reason::kChange},  // the cancel 300 ms later waits for the second
      {3000, Reason::kChange},  // three fills within one second share one question
      {5000, Reason::kChange},
  };
  EXPECT_EQ(Drive(run), expected);
}

TEST(AccountSchedule, WhileAnythingIsOpenItAsksEveryFiveSeconds) {
  Scenario run;
  run.openFrom = 1000;
  run.openUntil = 14000;
  run.changes = {1000};  // the opening fill
  int checks = 0;
  const Asked expected = {
      {1000, Reason::kChange},
      {6000, Reason::kOpen},
      {11000, Reason::kOpen},
      // 16000: nothing is open any more.
  };
  EXPECT_EQ(Drive(run, &checks), expected);
  // Looked at only when 5 s had passed since the last question or the last
  // look that found nothing (6000, 11000, 16000), not on every pass.
  EXPECT_EQ(checks, 3);
}

TEST(AccountSchedule, InTradingHoursTheTwoSecondTimerStaysAndChangesFitBetween) {
  Scenario run;
  run.until = 7000;
  run.inHours = true;
  run.changes = {2500};
  // The timer ticks on the first pass more than 2000 ms after its last
  // tick (2010, 4020, 6030); the change waits one second after 2010.
  const Asked expected = {
      {2010, Reason::kSession},
      {3010, Reason::kChange},
      {4020, Reason::kSession},
      {6030, Reason::kSession},
  };
  EXPECT_EQ(Drive(run), expected);
}

TEST(AccountSchedule, NothingIsAskedBeforeTheLoginIsComplete) {
  Scenario run;
  run.loggedIn = false;
  run.inHours = true;
  run.openFrom = 0;
  run.openUntil = 20000;
  run.changes = {1000, 9000};
  EXPECT_TRUE(Drive(run).empty());
}

TEST(AccountSchedule, AResetStartsTheClocksAgainAndDropsANotedChange) {
  TradeAccountSchedule schedule;
  const auto no = [] { return false; };
  EXPECT_EQ(schedule.Pass(0, true, no, no), Reason::kNone);
  schedule.NoteChange();
  schedule.Reset();
  EXPECT_EQ(schedule.Pass(100000, true, no, no), Reason::kNone) << "the change was dropped";
  // The clocks start at the first pass after the reset: 5 s from 100000.
  const auto yes = [] { return true; };
  EXPECT_EQ(schedule.Pass(104990, true, no, yes), Reason::kNone);
  EXPECT_EQ(schedule.Pass(105000, true, no, yes), Reason::kOpen);
}

namespace {

// The process-wide manager in the broker account, logged in, its schedule
// fresh and driven through Trade_MsgThreadPass.
class AccountQuestions : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Trade_GetMsgQueue().Clear();
    Manager().AccountSchedule().Reset();
    Manager().SetRealLoginDone(true);
  }
  void TearDown() override {
    Manager().SetRealLoginDone(false);
    Manager().AccountSchedule().Reset();
    Trade_GetMsgQueue().Clear();
    OrderTest::TearDown();
  }
  static std::vector<int> Waiting() {
    std::vector<int> out;
    for (const TradeCommand& c : Manager().GetQryCommands()) out.push_back(c.commandType);
    return out;
  }
  static long AccountQueriesWaiting() {
    const std::vector<int> waiting = Waiting();
    return std::count(waiting.begin(), waiting.end(), COMMAND_QRY_ACCOUNT);
  }
  static TradeRspMsg Cancel() {
    TradeRspMsg m;
    m.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
    m.strCode = "rb2505";
    m.direction = 3;
    m.strReportNo = "X1";
    return m;
  }
};

}  // namespace

TEST_F(AccountQuestions, AFillOrACancelPutsTheAccountQueryAheadOfTheOthers) {
  const std::pair<const char*, TradeRspMsg> messages[] = {{"a fill", Fill("rb2505", "SHFE", 3, 2, 3500)},
                                                          {"a cancel", Cancel()}};
  std::int64_t at = 0;
  for (const auto& [what, message] : messages) {
    SCOPED_TRACE(what);
    Manager().ClearTradeData();
    Trade_MsgThreadPass(at);  // the clocks start; nothing to ask
    Manager().PushQryCommand(COMMAND_QRY_POSITION, "");
    Trade_CallBack(message);
    Trade_GetMsgQueue().Clear();  // the fill's booking is not what this test looks at
    at += 10;
    Trade_MsgThreadPass(at);
    ASSERT_FALSE(Waiting().empty());
    EXPECT_EQ(Waiting().front(), COMMAND_QRY_ACCOUNT);
    EXPECT_EQ(AccountQueriesWaiting(), 1);
    // A second change a second later finds the first question still waiting: no second one.
    Trade_CallBack(Cancel());
    at += 1000;
    Trade_MsgThreadPass(at);
    EXPECT_EQ(AccountQueriesWaiting(), 1);
    at += 10000;
  }
}

TEST_F(AccountQuestions, TheSimulatedAccountAsksNothing) {
  tradeEnv = ENV_REAL_SIM;
  Manager().ClearTradeData();
  Trade_MsgThreadPass(0);
  Trade_CallBack(Cancel());
  Trade_MsgThreadPass(10);
  Trade_MsgThreadPass(20000);
  EXPECT_TRUE(Waiting().empty());
}
