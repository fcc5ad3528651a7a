// Risk settings of the business web server: the risk codes of an account,
// the server's reply, the settings window's save and order entry's flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "testing/suite_test.h"
#include "trading/risk_control.h"
#include "trading/trade_env.h"

namespace {

// A control whose server answers `reply` and counts the requests.
struct ServedControl {
  FutureControlClass control;
  std::string reply = "null";
  // What the fetch function returns; false plays a server that does not answer. The address is
  // recorded either way, so `urls` counts attempts and not just successes.
  bool answers = true;
  std::vector<std::string> urls;
  // The fetch function captures `this`, so a ServedControl has to stay where it was built and must
  // not be copied or moved.
  ServedControl() {
    control.SetFetch([this](const std::string& url, std::string& out) {
      urls.push_back(url);
      out = reply;
      return answers;
    });
  }
};

// The profit is given through CloseProfit alone, so that Risk_TodayProfit yields exactly the
// number in the test table.
TradeAccountInfo Account(double balance, double available, double todayProfit) {
  TradeAccountInfo a;
  a.Balance = balance;
  a.Available = available;
  a.CloseProfit = todayProfit;  // no floating profit, no commission
  return a;
}

}  // namespace

// Limits count as reached when they are met exactly: equity 95000 at a close line of 95000 gives
// 3, a loss of 5000 at a limit of 5000 gives 6, and 4999 gives 0. With several lines above the
// equity the most severe one decides: 95000 under a reduce line of 96000 and a warning line of
// 100000 gives 2. The time is passed in, so the result does not depend on the real clock.
TEST(RiskControl, RiskCodesOfAccountSnapshots) {
  struct Case {
    const char* settings;
    double balance, available, profit;
    const char* now;
    int code;
  };
  const Case cases[] = {
      // The stop flag comes before anything, even risk control being off.
      {R"({"风控用户":0,"是否停止风控":true})", 100000, 50000, 0, "10:00:00", 5},
      {R"({"风控用户":1,"是否停止风控":true,"强平线":90000})", 80000, 50000, 0, "10:00:00", 5},
      {R"({"风控用户":0,"强平线":90000})", 80000, 50000, 0, "10:00:00", 0},
      {R"({"风控用户":1,"强平线":90000})", 0, 0, 0, "10:00:00", 0},  // no equity yet
      // Forced-close window [9:00:00, 9:05:00), server texts not zero-padded.
      {R"({"风控用户":1,"强平时间1":"9:00:00-9:05:00"})", 100000, 50000, 0, "09:00:00", 4},
      {R"({"风控用户":1,"强平时间1":"9:00:00-9:05:00"})", 100000, 50000, 0, "09:04:59", 4},
      {R"({"风控用户":1,"强平时间1":"9:00:00-9:05:00"})", 100000, 50000, 0, "09:05:00", 0},
      {R"({"风控用户":1,"强平时间1":"9:00:00-9:05:00"})", 100000, 50000, 0, "08:59:59", 0},
      {R"({"风控用户":1,"强平时间3":"14:50:00-15:00:00"})", 100000, 50000, 0, "14:55:00", 4},
      // Equity lines: the lowest line reached wins.
      {R"({"风控用户":1,"强平线":90000,"警告线":100000})", 95000, 50000, 0, "10:00:00", 1},
      {R"({"风控用户":1,"强平线":95000,"警告线":100000})", 95000, 50000, 0, "10:00:00", 3},
      {R"({"风控用户":1,"强平线":90000,"减仓线":96000,"警告线":100000})", 95000, 50000, 0, "10:00:00", 2},
      {R"({"风控用户":1,"警告线":100000})", 100000.01, 50000, 0, "10:00:00", 0},
      // Available money at the minimum.
      {R"({"风控用户":1,"可用资金剩余值":20000})", 100000, 20000, 0, "10:00:00", 8},
      {R"({"风控用户":1,"可用资金剩余值":20000})", 100000, 20000.01, 0, "10:00:00", 0},
      // Today's loss: 7 with the close flag, 6 without; a profit never.
      {R"({"风控用户":1,"当日亏损值":5000,"当日亏损是否清仓":true})", 100000, 50000, -6000, "10:00:00", 7},
      {R"({"风控用户":1,"当日亏损值":5000})", 100000, 50000, -6000, "10:00:00", 6},
      {R"({"风控用户":1,"当日亏损值":5000})", 100000, 50000, -5000, "10:00:00", 6},
      {R"({"风控用户":1,"当日亏损值":5000})", 100000, 50000, -4999, "10:00:00", 0},
      {R"({"风控用户":1,"当日亏损值":5000,"当日亏损是否清仓":true})", 100000, 50000, 6000, "10:00:00", 0},
      // Profit and equity targets.
      {R"({"风控用户":1,"当日总盈利":3000})", 100000, 50000, 3000, "10:00:00", 12},
      {R"({"风控用户":1,"当日总盈利":3000,"当日总盈利是否清仓":true})", 100000, 50000, 3500, "10:00:00", 13},
      {R"({"风控用户":1,"当日总盈利":3000})", 100000, 50000, 2999, "10:00:00", 0},
      {R"({"风控用户":1,"当日总盈利":3000})", 100000, 50000, -4000, "10:00:00", 0},
      {R"({"风控用户":1,"当日动态权益":120000})", 120000, 50000, 0, "10:00:00", 10},
      {R"({"风控用户":1,"当日动态权益":120000,"当日动态权益是否清仓":true})", 130000, 50000, 0, "10:00:00", 11},
      {R"({"风控用户":1,"当日动态权益":120000})", 119999, 50000, 0, "10:00:00", 0},
  };
  for (const Case& c : cases) {
    // A new control for each row is necessary, because a setting missing from a reply keeps its
    // earlier value and would leak into the next row.
    ServedControl served;
    // Should the control ask the server, it gets the same settings as those applied directly
    // below.
    served.reply = c.settings;
    EXPECT_TRUE(served.control.ApplyServerReply(c.settings));
    EXPECT_EQ(served.control.RiskCheckAt(Account(c.balance, c.available, c.profit), c.now), c.code)
        << c.settings << " E=" << c.balance << " V=" << c.available << " P=" << c.profit << " at " << c.now;
  }
}

// Worked through: -4000 - 1500 - 600 = -6100. The commission is subtracted, so it deepens a loss.
TEST(RiskControl, TodayProfitIsClosedAndFloatingProfitLessCommission) {
  TradeAccountInfo a;
  a.CloseProfit = -4000;
  a.PositionProfit = -1500;
  a.Commission = 600;
  EXPECT_DOUBLE_EQ(Risk_TodayProfit(a), -6100);
}

TEST(RiskControl, ServerReplySetsStateWindowsAndKeepsMissingKeys) {
  suitetest::TempInstallDir install;
  Trade_SetCanTrade(true);
  ServedControl served;
  served.control.SetUser("u1");
  // Sets the lines that the later replies leave out, so that the test can see them kept.
  served.control.ApplyServerReply(R"({"风控用户":1,"强平线":90000,"警告线":100000})");

  struct Case {
    const char* state;
    bool canTrade;
  };
  // Only the normal state and an empty one allow trading; other texts forbid it. The order
  // matters: the last case leaves trading forbidden, which the ignored replies further down must
  // not change.
  for (const Case& c : {Case{"正常运行", true}, Case{"", true}, Case{"暂停交易", false}, Case{"停止", false}}) {
    // The window arrives as one text and is split at the dash into the Start and End values
    // checked below.
    served.reply = std::string(R"({"风控状态":")") + c.state + R"(","强平时间2":"21:00:00-21:30:00"})";
    EXPECT_TRUE(served.control.RefreshFromServer());
    EXPECT_EQ(served.control.CanTrade(), c.canTrade) << c.state;
  }
  Json::Value s;
  ASSERT_TRUE(Json_ParseString(served.control.SettingJson(), s));
  EXPECT_EQ(s["强平时间2Start"].asString(), "21:00:00");
  EXPECT_EQ(s["强平时间2End"].asString(), "21:30:00");
  EXPECT_EQ(s["强平线"].asDouble(), 90000);  // not in the later replies: kept
  EXPECT_EQ(s["Quarrix用户名"].asString(), "u1");
  // Compares only from the path onwards, so the test does not depend on the server's host name.
  EXPECT_EQ(served.urls.back().substr(served.urls.back().find("/User/")), "/User/ControlLine.ashx?AppKey=u1");

  // A reply holding "null" is ignored, and so is one that is no JSON object.
  for (const char* ignored : {"null", R"({"风控状态":null})", "<html>busy</html>", "[1,2]"}) {
    served.reply = ignored;
    // True even though the reply is ignored: the return value does not tell whether any setting
    // changed.
    EXPECT_TRUE(served.control.RefreshFromServer());
    EXPECT_FALSE(served.control.CanTrade()) << ignored;
  }
}

TEST(RiskControl, ServerIsAskedWhateverTheLocalFileSays) {
  suitetest::TempInstallDir install;
  // Written before SetUser, which loads the user's file. It says the opposite of the server's
  // reply on both points, so the outcome shows which of the two counts.
  install.write("config/u2Info.json", R"({"风控用户":0,"canTrade":true})");
  ServedControl served;
  served.control.SetUser("u2");
  served.reply = R"({"风控用户":1,"风控状态":"禁止开仓"})";
  EXPECT_TRUE(served.control.RefreshFromServer());
  EXPECT_EQ(served.urls.size(), 1u);
  EXPECT_FALSE(served.control.CanTrade());
  // The user is now under risk control, but no line or limit is set, so the check still gives 0.
  // Forbidden trading is not a risk code of its own.
  EXPECT_EQ(served.control.RiskCheckAt(Account(100000, 50000, 0), "10:00:00"), 0);

  // No answer: four attempts, the settings stay.
  served.answers = false;
  // Cleared so that the count below holds only the failed attempts. The refresh still returns true
  // after the fourth one.
  served.urls.clear();
  EXPECT_TRUE(served.control.RefreshFromServer());
  EXPECT_EQ(served.urls.size(), 4u);
  EXPECT_FALSE(served.control.CanTrade());
}

TEST(RiskControl, SavedWindowsAndTheFile) {
  suitetest::TempInstallDir install;
  FutureControlClass control;
  RiskControlSetting edited;
  edited.strUser = "u3";
  edited.nRiskUser = 1;
  edited.dCloseLine = 80000;
  // Equal start and end times make an empty window, which is saved as "无".
  edited.strWindowStart[0] = "00:00:00";
  edited.strWindowEnd[0] = "00:00:00";
  edited.strWindowStart[1] = "14:50:00";
  edited.strWindowEnd[1] = "15:00:00";
  edited.strWindowStart[2] = "09:00:00";  // no end: no window
  // The combined text is built anew from start and end on saving, so this old value must not reach
  // the file.
  edited.strWindow[2] = "stale";
  ASSERT_TRUE(control.SaveRiskSetting(edited));

  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(install / "config/u3Info.json", file));
  EXPECT_EQ(file["强平时间1"].asString(), "无");
  EXPECT_EQ(file["强平时间2"].asString(), "14:50:00至15:00:00");
  EXPECT_EQ(file["强平时间3"].asString(), "无");
  EXPECT_EQ(file["强平线"].asDouble(), 80000);

  // Another instance of the same user loads it; the saved text is not split again.
  FutureControlClass other;
  other.SetUser("u3");
  // 79000 is under the saved close line of 80000 and gives 3. The next check uses 90000, above the
  // line, so its 4 can come only from the window, whose start time is included.
  EXPECT_EQ(other.RiskCheckAt(Account(79000, 50000, 0), "10:00:00"), 3);
  EXPECT_EQ(other.RiskCheckAt(Account(90000, 50000, 0), "14:50:00"), 4);
  Json::Value s;
  ASSERT_TRUE(Json_ParseString(other.SettingJson(), s));
  EXPECT_EQ(s["强平时间2Start"].asString(), "14:50:00");
}

// The control returned by Trade_GetFutureControl passes its state on to order entry's flag, in
// both directions. The flag starts as true so that the first change can be seen.
TEST(RiskControl, OrderEntryFlagFollowsTheTradingCoreSettings) {
  suitetest::TempInstallDir install;
  Trade_SetCanTrade(true);
  FutureControlClass& control = Trade_GetFutureControl();
  // Captures nothing, so the shared control may go on holding the function after this test ends.
  control.SetFetch([](const std::string&, std::string& out) {
    out = R"({"风控用户":1,"风控状态":"禁止开仓"})";
    return true;
  });
  control.SetUser("u4");
  control.RefreshFromServer();
  EXPECT_FALSE(Trade_GetCanTrade());
  control.ApplyServerReply(R"({"风控状态":"正常运行"})");
  EXPECT_TRUE(Trade_GetCanTrade());

  // A separate control (the risk monitor's) leaves the flag alone.
  ServedControl other;
  other.control.ApplyServerReply(R"({"风控状态":"禁止开仓"})");
  EXPECT_TRUE(Trade_GetCanTrade());
}

// Only texts with three parts are padded; empty text, "无" and "1:2" come back unchanged. Without
// padding, "9:00:00" would sort after "10:00:00" when compared as text.
TEST(RiskControl, ClockTextsArePadded) {
  const std::pair<const char*, const char*> cases[] = {
      {"9:00:00", "09:00:00"}, {"9:5:3", "09:05:03"}, {"21:30:00", "21:30:00"}, {"", ""}, {"无", "无"}, {"1:2", "1:2"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Risk_PadClock(in), out) << in;
}

// The user name becomes part of the file name config/<name>Info.json, so a name with a path
// separator or ".." is refused before anything is written.
TEST(RiskControl, ANewUserStartsWithTheDefaultsAndANameThatIsNoFileNameWritesNothing) {
  suitetest::TempInstallDir install;
  FutureControlClass control;
  control.SetUser("u8");
  RiskControlSetting s;
  control.CopySetting(s);
  EXPECT_EQ(s.strUser, "u8");
  EXPECT_EQ(s.nRiskUser, 1);
  EXPECT_EQ(s.strState, "正常交易");
  EXPECT_TRUE(s.canTrade);
  EXPECT_TRUE(s.bStopOpenAfterClose);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.strWindow[i], "无") << i;
  EXPECT_EQ(s.dWarnLine + s.dWarnPercent + s.dCloseLine + s.dLossLimit + s.dProfitTarget + s.dEquityTarget +
                s.dMinAvailable + s.nTradeCountLimit,
            0);
  for (const char* bad : {"../u8", "a/b", ".."}) {
    RiskControlSetting edited;
    edited.strUser = bad;
    EXPECT_FALSE(control.SaveRiskSetting(edited)) << bad;
  }
  // These are the places the refused names would have led to: "../u8" out of config/ into the
  // installation folder, "a/b" into a new folder config/a, and ".." to a file named "..Info.json".
  EXPECT_FALSE(install.exists("u8Info.json"));
  EXPECT_FALSE(install.exists("config/a"));
  EXPECT_FALSE(install.exists("config/..Info.json"));
}
