// The real-account login without widgets: the server file, the chooser's
// lists, and the attempt's checks, ticks and failure routine against a
// recording trading core.
#include <gtest/gtest.h>

#include "account/login_rules.h"
#include "testing/suite_test.h"

namespace {

// Stands in for the trading core and the prompts. The lambdas capture `this`, so a Recorder must
// outlive the LoginAttempt built from it; fields changed between calls take effect at the next
// call. `calls` keeps the order of the effects, which the tests compare whole.
struct Recorder {
  std::vector<std::string> calls;
  std::size_t models = 0;
  bool loggedIn = false, startResult = true;
  std::vector<std::optional<std::string>> messages;
  // What each prompt returns: 1 goes on, 2 is Cancel.
  int answer = 1;
  std::vector<TradeLoginInfo> starts;

  LoginServices Services() {
    LoginServices s;
    s.runningModels = [this] { return models; };
    s.closeRunPanels = [this] { calls.push_back("15001/36"); };
    s.releaseModels = [this] {
      calls.push_back("release");
      // Zeroing the count lets a later attempt pass without the question about running models.
      models = 0;
    };
    s.isRealLogin = [this] { return loggedIn; };
    s.startRealTrade = [this](const TradeLoginInfo& l) {
      calls.push_back("start");
      starts.push_back(l);
      return startResult;
    };
    // Hands out the oldest message and removes it, so each is reported once; nullopt means nothing
    // has arrived.
    s.popLoginMessage = [this]() -> std::optional<std::string> {
      if (messages.empty()) return std::nullopt;
      auto m = messages.front();
      messages.erase(messages.begin());
      return m;
    };
    s.closeTrade = [this] { calls.push_back("close+REAL_SIM"); };
    s.loggedIn = [this] { calls.push_back("15005/2 15001/26"); };
    // The prefix separates a question ("ask") from a plain message ("say"); the second text is not
    // recorded.
    s.prompt = [this](const std::string& text, const std::string&, bool question) {
      calls.push_back((question ? "ask " : "say ") + text);
      return answer;
    };
    return s;
  }
};

const TradeServerAddress kServer{"示例期货", "电信", "交易一", "tcp://127.0.0.1:41205", "9999"};

TEST(RealLoginWindow, TheServerFileIsReplacedWholeAndHoldsNoPassword) {
  suitetest::TempInstallDir install;
  TradeServerAddressFile file(install.path() + "/", "u1");
  // Before the first Save there is no file, and Load answers with no value.
  EXPECT_FALSE(file.Load().has_value());
  ASSERT_TRUE(file.Save(Login_FrontName(kServer), kServer));
  const auto loaded = file.Load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->first, "电信 （交易一）");
  EXPECT_EQ(loaded->second.strIp, "tcp://127.0.0.1:41205");
  EXPECT_EQ(loaded->second.brokerID, "9999");
  // Overwrites the saved file with text that is not JSON: Load must give no value, not half an
  // address.
  install.write("user/u1/TradeServerAddress.json", "{broken");
  EXPECT_FALSE(file.Load().has_value());
  // An id that would climb out of the user folder gets an empty path.
  EXPECT_TRUE(TradeServerAddressFile(install.path() + "/", "../u1").Path().empty());
  EXPECT_EQ(Login_FundsAccount("M100", "", false), "M100");
  // A filled second argument wins over the first while the flag is false; with true the first is
  // returned although the second is filled.
  EXPECT_EQ(Login_FundsAccount("u1", "8800123", false), "8800123");
  EXPECT_EQ(Login_FundsAccount("u1", "8800123", true), "u1");
}

TEST(RealLoginWindow, ChecksComeFirstThenTheModelsThenAnEarlierLogin) {
  Recorder r;
  LoginAttempt a(r.Services());
  r.models = 2;
  // Two models are running, yet only the empty password is reported: the input checks come before
  // the question that could stop the models.
  EXPECT_EQ(a.Login("", "电信 （交易一）", kServer, "8800123", "示例期货"), LoginAttempt::Result::Idle);
  EXPECT_EQ(a.Login("secret", "", kServer, "8800123", "示例期货"), LoginAttempt::Result::Idle);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"say 密码不能为空！", "say 请选择服务器！"}));  // nothing released
  r.calls.clear();
  r.answer = 2;  // Cancel
  // Cancel leaves the count at 2, which is why the next attempt asks the same question again.
  EXPECT_EQ(a.Login("secret", "x", kServer, "8800123", "示例期货"), LoginAttempt::Result::Idle);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"ask 实盘模拟有策略正在运行,确定要停止运行登录实盘吗?"}));
  r.calls.clear();
  r.answer = 1;
  // Waiting means only that the start was accepted; the outcome comes from later Tick calls. The
  // panels are closed and the models released before the start.
  EXPECT_EQ(a.Login("secret", "x", kServer, "8800123", "示例期货"), LoginAttempt::Result::Waiting);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"ask 实盘模拟有策略正在运行,确定要停止运行登录实盘吗?", "15001/36",
                                               "release", "start"}));
  ASSERT_EQ(r.starts.size(), 1u);
  EXPECT_EQ(r.starts[0].strFrontAddress, "tcp://127.0.0.1:41205");
  EXPECT_EQ(r.starts[0].strBrokerId, "9999");
  EXPECT_EQ(r.starts[0].strUserId, "8800123");
  EXPECT_EQ(r.starts[0].strPassword, "secret");
  EXPECT_EQ(r.starts[0].strBrokerName, "示例期货");

  // Already logged in: Cancel closes, nothing starts.
  Recorder again;
  again.loggedIn = true;
  again.answer = 2;
  LoginAttempt b(again.Services());
  // Cancelled differs from the Idle that follows a Cancel at the models question, so the caller
  // can tell the two apart.
  EXPECT_EQ(b.Login("secret", "x", kServer, "8800123", "示例期货"), LoginAttempt::Result::Cancelled);
  EXPECT_EQ(again.calls, (std::vector<std::string>{"ask 此账号已登陆，是否要重新登陆！"}));
  // A refused start.
  Recorder refused;
  refused.startResult = false;
  LoginAttempt c(refused.Services());
  // A start that returns false ends the attempt at once with Idle, without waiting for a tick.
  EXPECT_EQ(c.Login("secret", "x", kServer, "8800123", "示例期货"), LoginAttempt::Result::Idle);
  EXPECT_EQ(refused.calls.back(), "say 登陆密码错误!");
}

TEST(RealLoginWindow, FifteenTicksTheFailureTextAndSuccessOnTheLastTick) {
  {
    Recorder r;
    LoginAttempt a(r.Services());
    ASSERT_EQ(a.Login("pw", "x", kServer, "a", "c"), LoginAttempt::Result::Waiting);
    // Fourteen ticks must all wait; the fifteenth decides.
    for (int i = 1; i < 15; ++i) ASSERT_EQ(a.Tick(), LoginAttempt::Result::Waiting) << i;
    r.loggedIn = true;  // on the fifteenth tick
    // The login state is looked at before the time limit, so a login seen on the last tick still
    // counts as success.
    EXPECT_EQ(a.Tick(), LoginAttempt::Result::LoggedIn);
    EXPECT_EQ(r.calls.back(), "15005/2 15001/26");
  }
  {
    Recorder r;
    LoginAttempt a(r.Services());
    a.Login("pw", "x", kServer, "a", "c");
    for (int i = 1; i < 15; ++i) a.Tick();
    // Drops the "start" entry, so that the log holds only what the failing tick does.
    r.calls.clear();
    EXPECT_EQ(a.Tick(), LoginAttempt::Result::Idle);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"close+REAL_SIM", "say 登录失败！"}));
    EXPECT_EQ(a.Ticks(), 0);
  }
  {
    Recorder r;
    LoginAttempt a(r.Services());
    a.Login("pw", "x", kServer, "a", "c");
    a.Tick();
    // A message from the core ends the attempt on the second tick, long before the fifteenth. Its
    // text is shown first, then the trade is closed and the general failure text follows.
    r.messages.push_back(std::string("CTP:密码错误"));
    r.calls.clear();
    EXPECT_EQ(a.Tick(), LoginAttempt::Result::Idle);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"say CTP:密码错误", "close+REAL_SIM", "say 登录失败！"}));
    EXPECT_EQ(a.Ticks(), 0);
    // A new attempt has fifteen seconds again.
    ASSERT_EQ(a.Login("pw", "x", kServer, "a", "c"), LoginAttempt::Result::Waiting);
    // Were a count of 2 carried over from the failed attempt, the thirteenth tick here would
    // already be the fifteenth and this loop would fail.
    for (int i = 1; i < 15; ++i) ASSERT_EQ(a.Tick(), LoginAttempt::Result::Waiting) << i;
  }
}

TEST(ServerChooser, GroupsInTextOrderFirstServerPreselectedTheLaterLineOfAName) {
  ServerChooserModel m;
  // A line reads name|broker|address. The groups are given out of order, one line has only two
  // fields and one name occurs twice.
  m.Load("示例期货", {{"联通", {"联通一|9999|tcp://10.0.0.2:41205"}},
                     {"电信", {"电信一|9999|tcp://10.0.0.1:41205", "坏行|9999", "电信一|8888|tcp://10.0.0.3:41205",
                               "电信二|9999|tcp://10.0.0.4:41205"}}});
  // Byte order of the names: 电 (E7 94 B5) before 联 (E8 81 94); the first group and server at once.
  EXPECT_EQ(m.Groups(), (std::vector<std::string>{"电信", "联通"}));
  EXPECT_EQ(m.SelectedGroup(), 0);
  EXPECT_EQ(m.Servers(), (std::vector<std::string>{"电信一", "电信一", "电信二"}));  // the short line skipped
  // Works without any Select call, because Load has already preselected a group and a server.
  auto chosen = m.Choose();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->strServerName, "电信一");
  EXPECT_EQ(chosen->strIp, "tcp://10.0.0.3:41205");  // the later line of the name
  EXPECT_EQ(chosen->brokerID, "8888");
  EXPECT_EQ(chosen->strSeat, "电信");
  EXPECT_EQ(chosen->strCompany, "示例期货");
  m.SelectServer(0);
  EXPECT_EQ(m.Choose()->strIp, "tcp://10.0.0.3:41205");
  m.SelectServer(2);
  EXPECT_EQ(m.Choose()->strServerName, "电信二");
  // Another group preselects its first server.
  m.SelectGroup(1);
  // Index 1 counts in the sorted list, hence 联通. The server index 2 chosen before does not carry
  // over to this group, which has one server.
  EXPECT_EQ(m.Choose()->strServerName, "联通一");

  ServerChooserModel empty;
  empty.Load("示例期货", {});
  EXPECT_FALSE(empty.Choose().has_value());
  ServerChooserModel noCompany;
  noCompany.Load("", {{"电信", {"电信一|9999|tcp://10.0.0.1:41205"}}});
  // A valid server line is not enough: without a company name there is no choice.
  EXPECT_FALSE(noCompany.Choose().has_value());
}

}  // namespace
