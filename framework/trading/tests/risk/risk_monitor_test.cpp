// The risk monitor on the broker account, the trading-hours test and the
// network check.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "foundation/netcheck.h"
#include "foundation/timeutil.h"
#include "trading/risk_monitor.h"
#include "trading/trade_init.h"
#include "trading_fixture.h"

namespace {

class RiskMonitorTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Hold({Record("rb2505", true, 3, 0), Record("m2509", false, 0, 2)});
    Quote("rb2505", 3500, 3498, 3502);
    Quote("m2509", 3000, 2998, 3002);
    monitor.SetSteadyClock([this] { return steadyMs; });
    monitor.SetCloseOrdersWork([this] { return closeOrdersWork; });
    monitor.Control().ApplyServerReply(R"({"风控用户":1,"强平线":90000,"警告线":100000})");
  }
  void TearDown() override {
    monitor.Stop();
    OrderTest::TearDown();
  }
  static TradeAccountInfo Balance(double balance) {
    TradeAccountInfo a;
    a.Balance = balance;
    a.Available = balance / 2;
    return a;
  }
  // Sorted contract codes and command types of the orders sent.
  std::vector<std::pair<std::string, int>> Closes() const {
    std::vector<std::pair<std::string, int>> out;
    for (const TradeCommand& c : Orders()) out.emplace_back(c.strCode, c.commandType);
    std::sort(out.begin(), out.end());
    return out;
  }

  RiskControlMonitor monitor;
  std::int64_t steadyMs = 1000;
  bool closeOrdersWork = false;
};

}  // namespace

TEST_F(RiskMonitorTest, BalanceBelowForcedCloseLineClosesEveryHeldLine) {
  std::mutex lock;
  std::vector<std::pair<int, std::string>> actions;
  monitor.Start("", [&](int code, const std::string& reason) {
    {
      std::lock_guard guard(lock);
      actions.emplace_back(code, reason);
    }
    Trade_RiskControlCallBack(code, reason);
  });
  monitor.SetAccount(Balance(85000));
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return !actions.empty();
  }));
  monitor.Stop();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].first, 3);
  EXPECT_EQ(actions[0].second, "低于强平线立即清仓");
  EXPECT_EQ(monitor.GetLastRiskText(), "风控信息:低于强平线立即清仓");
  // Short m bought back (command 2), long rb sold (command 4), at the best prices.
  const std::vector<std::pair<std::string, int>> expected{{"m2509", 2}, {"rb2505", 4}};
  EXPECT_EQ(Closes(), expected);
  for (const TradeCommand& c : Orders()) EXPECT_DOUBLE_EQ(c.price, c.strCode == "m2509" ? 3002 : 3498);
}

TEST_F(RiskMonitorTest, NewestAnswerOnlyAndReasonTexts) {
  std::vector<std::pair<int, std::string>> actions;
  monitor.Start("", [&](int code, const std::string& reason) { actions.emplace_back(code, reason); });
  monitor.Stop();  // the test runs the steps itself
  EXPECT_FALSE(monitor.CheckStep());
  monitor.SetAccount(Balance(85000));
  monitor.SetAccount(Balance(95000));  // replaces the first: a warning only
  EXPECT_TRUE(monitor.CheckStep());
  EXPECT_FALSE(monitor.CheckStep());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], std::make_pair(1, std::string("低于警告线")));
  EXPECT_EQ(monitor.GetLastRiskText(), "风控信息:低于警告线");

  monitor.SetAccount(Balance(150000));  // nothing reached: the text is cleared, no action
  EXPECT_TRUE(monitor.CheckStep());
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(monitor.GetLastRiskText(), "");

  const std::pair<int, const char*> reasons[] = {
      {1, "低于警告线"}, {2, ""},         {3, "低于强平线立即清仓"}, {4, "到达清仓时间立即清仓"},
      {5, ""},           {6, "已到达亏损金额"}, {7, "触发强平"},   {8, "已低于可用资金金额"},
      {10, "触发预警"},  {11, "触发强平"},   {12, "触发预警"},     {13, "触发强平"}};
  for (const auto& [code, text] : reasons) {
    EXPECT_STREQ(RiskControlMonitor::ReasonText(code), text) << code;
    const bool closes = code == 3 || code == 4 || code == 7 || code == 11 || code == 13;
    EXPECT_EQ(RiskControlMonitor::ClosesAll(code), closes) << code;
  }
}

TEST_F(RiskMonitorTest, OneForcedCloseWhileItsOrdersWork) {
  monitor.Start("", nullptr);  // the trading core's action
  monitor.Stop();
  monitor.SetAccount(Balance(85000));
  ASSERT_TRUE(monitor.CheckStep());
  ASSERT_EQ(Orders().size(), 2u);

  // Not yet acknowledged, then acknowledged and working: no second close.
  steadyMs += 500;
  monitor.SetAccount(Balance(84000));
  monitor.CheckStep();
  steadyMs += RiskControlMonitor::kCloseAckGraceMs;
  closeOrdersWork = true;
  monitor.SetAccount(Balance(84000));
  monitor.CheckStep();
  EXPECT_EQ(Orders().size(), 2u);
  EXPECT_EQ(monitor.GetLastRiskText(), "风控信息:低于强平线立即清仓");

  // The orders are gone (cancelled) and the line is still below: close again.
  closeOrdersWork = false;
  monitor.SetAccount(Balance(84000));
  monitor.CheckStep();
  EXPECT_EQ(Orders().size(), 4u);
  for (const TradeCommand& c : Orders()) EXPECT_GT(c.price, 0) << c.strCode;
}

TEST_F(RiskMonitorTest, WorkingCloseOrdersOfTheBroker) {
  EXPECT_FALSE(Trade_HasWorkingCloseOrders());
  EntrustData open;
  open.strCode = "rb2505";
  open.direction = 1;
  open.surplusVolume = 1;
  open.strReportNo = "1";
  EntrustData close = open;
  close.direction = 2;
  close.strReportNo = "2";
  close.surplusVolume = 0;
  Manager().GetEntrustClass().LoadEntrusts({open, close});
  EXPECT_FALSE(Trade_HasWorkingCloseOrders());
  close.surplusVolume = 2;
  close.direction = 4;
  Manager().GetEntrustClass().LoadEntrusts({close});
  EXPECT_TRUE(Trade_HasWorkingCloseOrders());
}

TEST(TradingHours, SessionsAndWeekend) {
  // 2025-03-03 was a Monday.
  struct Case {
    int day, h, m, s;
    bool open;
  };
  const Case cases[] = {
      {8, 2, 30, 0, true},   {8, 2, 31, 0, false}, {9, 10, 0, 0, false},  // Saturday, Sunday
      {3, 13, 0, 0, false},  {3, 13, 0, 1, true},  {3, 8, 59, 0, true},   {3, 8, 58, 59, false},
      {3, 15, 16, 0, false}, {3, 15, 15, 59, true}, {3, 11, 31, 0, false}, {3, 11, 30, 59, true},
      {3, 20, 59, 0, true},  {3, 20, 58, 59, false}, {3, 23, 59, 59, false}, {4, 0, 0, 0, false},
      {4, 0, 0, 1, true},    {4, 2, 31, 0, false}, {4, 2, 30, 59, true},  {3, 12, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Trade_IsInTradingHours(Time_MakeLocal(2025, 3, c.day, c.h, c.m, c.s)), c.open)
        << c.day << " " << c.h << ":" << c.m << ":" << c.s;
}

TEST(NetworkCheck, TwoEchoesThenOneLogLine) {
  suitetest::TempInstallDir install;
  File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  File_SetMqttAndHisServer("127.0.0.1", "1883", "10.1.2.3", "9010");
  std::atomic<int> echoes{0};
  std::string echoed;
  bool answers = false;
  Sys_SetEchoHooks(
      [&](const std::string& host, int& rtt, int& ttl) {
        ++echoes;
        echoed = host;
        rtt = 5;
        ttl = 64;
        return answers;
      },
      [](int) {});
  EXPECT_FALSE(SysNetSpace::Sys_CheckNetIsError());
  EXPECT_EQ(echoes, 2);
  EXPECT_EQ(echoed.substr(0, 8), "10.1.2.3");
  EXPECT_FALSE(SysNetSpace::Sys_IsNetworkOk());
  EXPECT_TRUE(SysNetSpace::Sys_HadNetworkFailure());
  const std::string log = install.read("system/error/formula.txt");
  int lines = 0;
  for (auto p = log.find("网络链接失败"); p != std::string::npos; p = log.find("网络链接失败", p + 1)) ++lines;
  EXPECT_EQ(lines, 1);

  answers = true;
  echoes = 0;
  EXPECT_TRUE(SysNetSpace::Sys_CheckNetIsError());
  EXPECT_EQ(echoes, 1);
  EXPECT_TRUE(SysNetSpace::Sys_IsNetworkOk());
  Sys_SetEchoHooks(nullptr, nullptr);
  File_SetLogFilePath("");
}

namespace {

// The command thread's reads of the server's risk-control line, on a clock of
// the test's own: the trading core's settings bound to user u7, whose server
// line the test scripts by the time of the read.
class ControlLineTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Trade_CloseTrade();  // no login's reads left running: the clock starts afresh
    tradeEnv = ENV_REAL;
    Control().SetUser("u7");
    Control().SetFetch([this](const std::string& url, std::string& reply) {
      reads.push_back(clockMs);
      EXPECT_NE(url.find("User/ControlLine.ashx?AppKey=u7"), std::string::npos);
      if (!answer) return false;
      reply = answer(clockMs);
      return true;
    });
    Trade_GetRiskMonitor().Start("u7", [](int, const std::string&) {});
    Trade_GetRiskMonitor().Stop();  // its settings only
    Manager().SetRealLoginDone(true);
  }
  void TearDown() override {
    Manager().SetRealLoginDone(false);
    Control().SetFetch([](const std::string&, std::string&) { return false; });
    OrderTest::TearDown();
  }
  static FutureControlClass& Control() { return Trade_GetFutureControl(); }
  // Passes every 50 ms from the last one up to `untilMs`.
  void RunUntil(std::int64_t untilMs) {
    for (; clockMs <= untilMs; clockMs += 50) Trade_CommandThreadPass(clockMs);
  }
  static int OpenOne() {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = 3500;
    const int result = TradeOrder(tv);
    if (result != kOrderAccepted) {
      EXPECT_EQ(tv.strMemo, "风控限制,不允许开仓,请联系管理员!");
    }
    return result;
  }

  std::int64_t clockMs = 0;
  std::vector<std::int64_t> reads;
  std::function<std::string(std::int64_t)> answer;
};

constexpr const char* kNormalLine = R"({"风控用户":1,"风控状态":"正常运行","强平线":90000})";
constexpr const char* kStoppedLine = R"({"风控用户":1,"风控状态":"禁止开仓","强平线":90000})";

}  // namespace

TEST_F(ControlLineTest, OpeningSwitchedOffMidSessionIsRefusedFromTheNextRead) {
  // The server switches opening off at t = 3 s.
  answer = [](std::int64_t t) { return t >= 3000 ? kStoppedLine : kNormalLine; };
  RunUntil(2990);
  EXPECT_EQ(reads, (std::vector<std::int64_t>{2050}));
  EXPECT_EQ(OpenOne(), kOrderAccepted);
  RunUntil(5000);
  EXPECT_EQ(reads, (std::vector<std::int64_t>{2050, 4100})) << "every 2000 ms";
  sent.clear();
  EXPECT_EQ(OpenOne(), 12);
  EXPECT_TRUE(Orders().empty());
  // The risk monitor of the same user checks against the same line.
  TradeAccountInfo account;
  account.Balance = 85000;
  account.Available = 40000;
  EXPECT_EQ(Trade_GetRiskMonitor().Control().RiskCheckAt(account, "10:00:00"), RISK_FORCE_CLOSE);
}

TEST_F(ControlLineTest, AFailedReadKeepsTheLastGoodLineAndNoneIsReadWithoutALogin) {
  answer = [](std::int64_t) { return kStoppedLine; };
  RunUntil(2050);
  ASSERT_EQ(OpenOne(), 12);
  // The server stops answering, then answers "null": the line stays.
  answer = nullptr;
  RunUntil(4100);
  EXPECT_EQ(reads.size(), 1u + 4u) << "one read of four attempts";
  EXPECT_EQ(OpenOne(), 12);
  answer = [](std::int64_t) { return std::string("null"); };
  RunUntil(6150);
  EXPECT_EQ(OpenOne(), 12);
  // Opening allowed again by the next good line; after the login ends nothing is read.
  answer = [](std::int64_t) { return kNormalLine; };
  RunUntil(8200);
  EXPECT_EQ(OpenOne(), kOrderAccepted);
  const size_t before = reads.size();
  Manager().SetRealLoginDone(false);
  RunUntil(20000);
  EXPECT_EQ(reads.size(), before);
}
