// The money curve window's account grid, curve choice, width and server
// refresh.
#include <gtest/gtest.h>

#include <mutex>

#include "panels/account_texts.h"
#include "realtime/curve_rows.h"
#include "trading/trade_env.h"
#include "testing/suite_test.h"

namespace {

// Checks the logic behind the money curve window through MoneyCurveModel, with no window opened.
// The value tests pass a made-up account straight to Values; the curve tests call Points on the
// fixture's TradeMoneyClass, whose server fetch is replaced by a lambda that records each path.
// Throttling runs through the process-wide RankDetailRefresh on a clock the tests move by hand, so
// each test must leave that singleton and tradeEnv as it found them.
AccountShowInfo WithTotal(const std::string& total) {
  AccountShowInfo info;
  info.strAvailable = "1000.00RMB";
  info.strTotalProfit = total;
  info.strCloseProfit = total;
  info.strPositionProfit = "0.00RMB";
  info.strPreBalance = "900.00RMB";
  info.strAccountName = "模拟公司";
  return info;
}

class MoneyCurveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    money.SetFetch([this](const std::string& path, std::string& answer) {
      // The fetch can run on the refresh's worker while the test reads the list, so both sides
      // take the lock.
      std::lock_guard lock(pathsLock);
      paths.push_back(path);
      answer = R"({"data":[{"time":"2024-06-03","amount":500}]})";
    });
    money.SetMoneyCurve({{0, 1717300000}, {10, 1717310000}});
    RankDetailRefresh::Instance().Reset();
    // The lambda reads nowMs at each call, so adding to the member moves time without sleeping.
    RankDetailRefresh::Instance().SetClock([this] { return nowMs; });
  }
  void TearDown() override {
    // Wait comes first because a request still running would use this fixture's members; the clock
    // goes too, since its lambda captures this.
    RankDetailRefresh::Instance().Wait();
    RankDetailRefresh::Instance().Reset();
    RankDetailRefresh::Instance().SetClock({});
    tradeEnv = ENV_HIS_SIM;
  }
  std::size_t Requests() {
    std::lock_guard lock(pathsLock);
    return paths.size();
  }
  TradeMoneyClass money;
  std::mutex pathsLock;
  std::vector<std::string> paths;
  std::int64_t nowMs = 5000000;
};

}  // namespace

TEST_F(MoneyCurveWindow, TotalProfitColoursInColorrefOrder) {
  struct Case {
    const char* total;
    gdi::COLORREF color;
  };
  // A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red for a loss
  // and 0xFF0000 is blue for a gain.
  const Case cases[] = {{"0.00RMB", 0}, {"-5.00RMB", 0x0000FF}, {"5.00RMB", 0xFF0000}};
  for (const Case& c : cases) {
    const auto values = MoneyCurveModel::Values(WithTotal(c.total), false);
    ASSERT_EQ(values.size(), 13u);
    EXPECT_EQ(values[3].color, c.color) << c.total;
    EXPECT_EQ(values[4].color, c.color) << c.total;
    EXPECT_EQ(values[5].color, 0u);
  }
}

TEST_F(MoneyCurveWindow, ValuesLoseTheCurrencyAndTheLoginRowTellsTheState) {
  const auto out = MoneyCurveModel::Values(WithTotal("-5.00RMB"), false);
  EXPECT_EQ(out[0].text, "1000.00");
  EXPECT_EQ(out[3].text, "-5.00");
  EXPECT_EQ(out[7].text, "0") << "no maintenance margin from the core";
  EXPECT_EQ(out[9].text, "900.00");
  EXPECT_EQ(out[11].text, "模拟公司");
  EXPECT_EQ(out[12].text, "未登入");
  EXPECT_EQ(out[12].color, 0x0000FFu);
  const auto in = MoneyCurveModel::Values(WithTotal("0.00RMB"), true);
  EXPECT_EQ(in[12].text, "已登入");
  EXPECT_EQ(in[12].color, 0xFF0000u);
  EXPECT_EQ(MoneyCurveModel::Labels()[12], "实盘登陆");
}

TEST_F(MoneyCurveWindow, NoCurveClearsItAndSwitchingBackDrawsItAgain) {
  MoneyCurveModel model;
  EXPECT_TRUE(model.TakeCurve(MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1")));
  EXPECT_EQ(model.Curve().size(), 2u);
  EXPECT_TRUE(model.TakeCurve(MoneyCurveModel::Points(MoneyCurveModel::kNone, money, "acct1")));
  EXPECT_TRUE(model.Curve().empty());
  // Empty replaced by empty is no change, so TakeCurve returns false.
  EXPECT_FALSE(model.TakeCurve(MoneyCurveModel::Points(MoneyCurveModel::kNone, money, "acct1")));
  EXPECT_TRUE(model.TakeCurve(MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1")));
  EXPECT_EQ(model.Curve().size(), 2u);
  EXPECT_EQ(model.Curve()[1].money, 10);
}

TEST_F(MoneyCurveWindow, HidingNarrowsTo246AndShowingRestoresTheEarlierWidth) {
  MoneyCurveModel model;
  EXPECT_EQ(model.ToggleCurve(800), 246);
  EXPECT_FALSE(model.CurveShown());
  // Resized while hidden (the user made it 300 wide): showing brings 800.
  EXPECT_EQ(model.ToggleCurve(300), 800);
  EXPECT_TRUE(model.CurveShown());
  // The width is remembered anew at each hide: 640 comes back next, not the earlier 800.
  EXPECT_EQ(model.ToggleCurve(640), 246);
  EXPECT_EQ(model.ToggleCurve(246), 640);
}

TEST_F(MoneyCurveWindow, TwoPerTradeSwitchesWithin120SecondsAskTheServerOnceAndOnlyInTheRealAccount) {
  tradeEnv = ENV_REAL_SIM;
  // The returned points are ignored; the call matters for the request it may start.
  MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1");
  RankDetailRefresh::Instance().Wait();
  EXPECT_EQ(Requests(), 0u);

  tradeEnv = ENV_REAL;
  MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1");
  RankDetailRefresh::Instance().Wait();
  nowMs += 119000;
  MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1");
  RankDetailRefresh::Instance().Wait();
  EXPECT_EQ(Requests(), 1u);
  EXPECT_NE(paths[0].find("LT/RankDetail.ashx?AppKey=acct1"), std::string::npos) << paths[0];
  // Now 120001 ms after the first request. The refused call at 119000 ms did not restart the
  // interval, or only 1001 ms would have passed.
  nowMs += 1001;
  MoneyCurveModel::Points(MoneyCurveModel::kPerTrade, money, "acct1");
  RankDetailRefresh::Instance().Wait();
  EXPECT_EQ(Requests(), 2u);
}

TEST_F(MoneyCurveWindow, TheReloadFlagIsClearedAtItsTimer) {
  bRefreshMoneyCurve = true;
  EXPECT_TRUE(MoneyCurveModel::TakeReloadFlag());
  EXPECT_FALSE(bRefreshMoneyCurve.load());
  EXPECT_FALSE(MoneyCurveModel::TakeReloadFlag());
}

TEST_F(MoneyCurveWindow, ThePerDayCurveHasOnePointADayAtLocalMidnight) {
  // Both points of the fixture fall on 2024-06-02 (exchange time).
  const auto points = MoneyCurveModel::Points(MoneyCurveModel::kPerDay, money, "acct1");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].money, 10);
  // Midnight of 2024-06-02 at UTC+8; the fixture's points lie 42400 s and 52400 s after it, and
  // the day's point carries 10, as the later one does.
  EXPECT_EQ(points[0].time, 1717257600);
  EXPECT_EQ(MoneyCurveModel::Choices()[2], "不显示盈亏曲线");
}
