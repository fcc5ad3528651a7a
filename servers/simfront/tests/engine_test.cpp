// simfront's engine on a test clock, without sockets: the trading day it
// announces, how long the login lock lasts and the control port's account.
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "engine.h"

namespace {

using std::chrono::seconds;
using Clock = std::chrono::system_clock;

// What the engine sends, in order.
class Wire final : public simfront::Transport {
 public:
  void Send(int conn, const Json::Value& message) override { sent.push_back({conn, message}); }
  void Close(int, int) override {}
  void Log(Json::Value entry) override { log.push_back(std::move(entry)); }

  struct Sent {
    int conn;
    Json::Value message;
  };
  std::vector<Sent> sent;
  std::vector<Json::Value> log;
};

// A local time of the process's zone.
Clock::time_point Local(int y, int m, int d, int hour) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&tm));
}

simfront::Data OneAccount() {
  simfront::Data data;
  simfront::AccountConfig a;
  a.broker = "9999";
  a.user = "u1";
  a.password = "x";
  data.accounts.push_back(a);
  return data;
}

// An engine whose clock the test moves.
struct Front {
  explicit Front(simfront::Data data, Clock::time_point start) : now(start), engine(std::move(data), wire, [this] {
    return now;
  }) {}

  // The opening line of a new connection; the front's answer.
  Json::Value Connect() {
    const int conn = ++lastConn;
    engine.Connected(conn, "127.0.0.1:1");
    Json::Value hello;
    hello["hello"] = Json::Value(Json::objectValue);
    EXPECT_TRUE(engine.Message(conn, hello));
    return wire.sent.back().message["hello"];
  }
  // A login on a connection of its own: the answer's ErrorID.
  int Login(const std::string& password) {
    Connect();
    Json::Value request;
    request["req"] = "ReqUserLogin";
    request["id"] = 1;
    request["f"]["BrokerID"] = "9999";
    request["f"]["UserID"] = "u1";
    request["f"]["Password"] = password;
    EXPECT_TRUE(engine.Message(lastConn, request));
    const Json::Value& answer = wire.sent.back().message;
    EXPECT_EQ(answer["cb"].asString(), "OnRspUserLogin");
    return answer["rsp"]["ErrorID"].asInt();
  }

  Clock::time_point now;
  Wire wire;
  simfront::Engine engine;
  int lastConn = 0;
};

TEST(SimFrontEngine, TheTradingDayOfAWeekendOrHolidayIsTheNextTradingDay) {
  struct Case {
    Clock::time_point clock;
    std::set<std::string> holidays;
    std::string tradingDay;
  } cases[] = {
      {Local(2025, 5, 16, 12), {}, "20250516"},            // Friday
      {Local(2025, 5, 17, 12), {}, "20250519"},            // Saturday
      {Local(2025, 5, 18, 23), {}, "20250519"},            // Sunday night
      {Local(2025, 5, 17, 12), {"20250519"}, "20250520"},  // the Monday a holiday
  };
  for (const auto& c : cases) {
    simfront::Data data = OneAccount();
    data.holidays = c.holidays;
    Front front(std::move(data), c.clock);
    EXPECT_EQ(front.engine.TradingDay(), c.tradingDay);
    EXPECT_EQ(front.Connect()["tradingDay"].asString(), c.tradingDay);
    EXPECT_EQ(front.Login("x"), 0);
    EXPECT_EQ(front.wire.sent.back().message["f"]["TradingDay"].asString(), c.tradingDay);
  }
  // A day the scenario names stands, weekend or not.
  simfront::Data data = OneAccount();
  data.scenario.tradingDay = "20250517";
  Front front(std::move(data), Local(2025, 5, 17, 12));
  EXPECT_EQ(front.engine.TradingDay(), "20250517");
}

TEST(SimFrontEngine, FiveFailedLoginsLockTheAccountForItsSeconds) {
  for (const int lock : {60, 5}) {
    SCOPED_TRACE(lock);
    simfront::Data data = OneAccount();
    if (lock != 60) data.loginLockSeconds = lock;  // 60 is the default
    const Clock::time_point start = Local(2025, 5, 16, 9);
    Front front(std::move(data), start);
    // Five failures a second apart: the fifth, at start + 4 s, sets the lock.
    for (int i = 0; i < 5; ++i) {
      front.now = start + seconds(i);
      EXPECT_EQ(front.Login("wrong"), 3);
    }
    const Clock::time_point locked = start + seconds(4);
    front.now = locked;
    EXPECT_EQ(front.Login("x"), 75);
    front.now = locked + seconds(lock - 1);
    EXPECT_EQ(front.Login("x"), 75);
    EXPECT_EQ(front.Login("wrong"), 75);  // refused before the password counts
    front.now = locked + seconds(lock);
    EXPECT_EQ(front.Login("x"), 0);
    // The log names the lock once.
    int lines = 0;
    for (const auto& e : front.wire.log)
      if (e["event"] == "locked") {
        ++lines;
        EXPECT_EQ(e["user"].asString(), "u1");
        EXPECT_EQ(e["seconds"].asInt(), lock);
      }
    EXPECT_EQ(lines, 1);
  }
}

TEST(SimFrontEngine, AfterTheLockTheCountStartsAfresh) {
  const Clock::time_point start = Local(2025, 5, 16, 9);
  Front front(OneAccount(), start);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(front.Login("wrong"), 3);
  front.now = start + seconds(60);
  // Four more failures are allowed before the fifth locks again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(front.Login("wrong"), 3) << i;
  EXPECT_EQ(front.Login("wrong"), 3);
  EXPECT_EQ(front.Login("x"), 75);
  // A clock set back does not stretch the lock beyond its seconds from then.
  front.now = start;
  EXPECT_EQ(front.Login("x"), 75);
  front.now = start + seconds(60);
  EXPECT_EQ(front.Login("x"), 0);
}

TEST(SimFrontEngine, TheControlAccountIsWhatTheAccountQueryAnswers) {
  simfront::Data data = OneAccount();
  data.accounts[0].preBalance = 500000;
  Front front(std::move(data), Local(2025, 5, 16, 9));
  ASSERT_EQ(front.Login("x"), 0);
  Json::Value query;
  query["req"] = "ReqQryTradingAccount";
  query["id"] = 2;
  query["f"] = Json::Value(Json::objectValue);
  ASSERT_TRUE(front.engine.Message(front.lastConn, query));
  const Json::Value& answer = front.wire.sent.back().message;
  ASSERT_EQ(answer["cb"].asString(), "OnRspQryTradingAccount");

  Json::Value command;
  command["cmd"] = "account";
  command["broker"] = "9999";
  command["user"] = "u1";
  const Json::Value reply = front.engine.Control(command);
  ASSERT_TRUE(reply["ok"].asBool()) << reply.toStyledString();
  EXPECT_EQ(reply["account"], answer["f"]);
  EXPECT_DOUBLE_EQ(reply["account"]["Available"].asDouble(), 500000);

  command["user"] = "u9";
  const Json::Value unknown = front.engine.Control(command);
  EXPECT_FALSE(unknown["ok"].asBool());
  EXPECT_EQ(unknown["error"].asString(), "unknown account");
}

}  // namespace
