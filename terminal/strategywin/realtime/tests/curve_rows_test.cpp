// The account grid's texts and colours, the data list's rows and the
// per-trade refresh rule (once per 120 s, real account only).
#include <gtest/gtest.h>

#include <ctime>

#include "realtime/curve_rows.h"
#include "trading/trade_env.h"

namespace {

// Feeds texts, points and a fake clock into the curve module and compares what it returns, with no
// window involved. The grid and data list builders are pure: input goes in and finished rows come
// out, so those tests share nothing. The refresh tests do share state, namely the process-wide
// RankDetailRefresh instance and the global tradeEnv, and so run in a fixture that resets both.
// There a request passes through the fetch hook, whose answer replaces the local points in the
// TradeMoneyClass.
TEST(RealTimeCurve, TheTotalProfitColoursTotalAndPositionProfit) {
  struct Case { std::string total, position; std::uint32_t color; };
  // Total and position differ in sign in the first two cases, so a row coloured from its own
  // figure would fail: with total 12.5 and position -40, both rows must carry 0x0000FF.
  const Case cases[] = {
      {"12.5", "-40", 0x0000FF}, {"-3", "8", 0x00FF00}, {"0", "25", 0xB4B4B4},
  };
  for (const Case& c : cases) {
    AccountShowInfo info;
    info.strTotalProfit = c.total;
    info.strPositionProfit = c.position;
    info.strAvailable = "100";
    const auto rows = AccountGridTexts::Build(info);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[3].label, "总盈亏");
    EXPECT_EQ(rows[5].label, "持仓盈亏");
    EXPECT_EQ(rows[3].color, c.color) << c.total;
    EXPECT_EQ(rows[5].color, c.color) << c.total;
    // The remaining nine rows keep the neutral colour whatever the sign of the total.
    for (int i : {0, 1, 2, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(rows[i].color, 0xB4B4B4u) << i;
  }
}

TEST(RealTimeCurve, AccountValuesAreFormattedFromTheDouble) {
  AccountShowInfo info;
  info.strAvailable = "1234567.89";
  info.strDynamicEquity = "1000000";
  // A negative half cent: the double nearest to -0.005 lies slightly beyond it, so two decimals
  // give -0.01 and not -0.00.
  info.strStaticEquity = "-0.005";
  info.strTotalProfit = "12.5";
  // Text that is no number passes through unchanged, while an empty field, such as the commission
  // below, shows as "--".
  info.strCloseProfit = "abc";
  info.strPositionProfit = "3.14159";
  info.strMargin = "2500.126";
  info.strPreBalance = "999999.99";
  info.strCommission = "";
  const auto rows = AccountGridTexts::Build(info);
  // The order matters as well as the texts, since rows are compared by index. The two margin rows
  // showing "--" have no field set above.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"可用资金", "1234567.89"}, {"动态权益", "1000000.00"}, {"静态权益", "-0.01"},   {"总盈亏", "12.50"},
      {"平仓盈亏", "abc"},        {"持仓盈亏", "3.14"},       {"基本保证金", "2500.13"}, {"维持保证金", "--"},
      {"追收保证金", "--"},       {"上日结余", "999999.99"},  {"手续费", "--"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].first) << i;
    EXPECT_EQ(rows[i].value, expected[i].second) << i;
  }
}

// The trading core's money texts end in the market's currency code: the grid
// shows the figures without it, and the total profit still colours its rows.
TEST(RealTimeCurve, AccountValuesLoseTheirCurrencyCode) {
  struct Case { std::string available, total; std::string shownAvailable, shownTotal; std::uint32_t color; };
  const Case cases[] = {
      {"1000000.00RMB", "12.50RMB", "1000000.00", "12.50", 0x0000FF},
      {"250.00HKD", "-3.00HKD", "250.00", "-3.00", 0x00FF00},
      {"7.5USD", "0.00USD", "7.50", "0.00", 0xB4B4B4},
      {"RMB", "12.50EUR", "RMB", "12.50EUR", 0xB4B4B4},  // no amount, an unknown code: kept as they are
  };
  for (const Case& c : cases) {
    AccountShowInfo info;
    // In the last case the colour is checked too: "12.50EUR" starts with a positive figure, but as
    // its code is not recognised it counts as no amount and leaves the rows neutral.
    info.strAvailable = c.available;
    info.strTotalProfit = info.strPositionProfit = c.total;
    const auto rows = AccountGridTexts::Build(info);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].value, c.shownAvailable) << c.available;
    EXPECT_EQ(rows[3].value, c.shownTotal) << c.total;
    EXPECT_EQ(rows[5].value, c.shownTotal) << c.total;
    EXPECT_EQ(rows[3].color, c.color) << c.total;
    EXPECT_EQ(rows[5].color, c.color) << c.total;
  }
}

// Formats in the process's own time zone, so the row comparisons that use it hold wherever the
// tests run.
std::string LocalText(double time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

TEST(CurveDataList, OneRowPerPointWithValueAndSavedTime) {
  EXPECT_TRUE(CurveDataRows::Build({}).empty());
  EXPECT_EQ(CurveDataRows::Headers(), (std::vector<std::string>{"序号", "浮盈金额", "保存时间"}));
  EXPECT_EQ(CurveDataRows::Widths(), (std::vector<int>{60, 90, 180}));
  const std::vector<MoneyPoint> points = {{0, 1717344000}, {1234567.89, 1717390061}, {-250.5, 1717400000}};
  const auto rows = CurveDataRows::Build(points);
  ASSERT_EQ(rows.size(), 3u);
  // Row numbers start at 1, not at the vector's index 0.
  EXPECT_EQ(rows[0], (CurveDataRow{"1", "0.00", LocalText(1717344000)}));
  EXPECT_EQ(rows[1], (CurveDataRow{"2", "1234567.89", LocalText(1717390061)}));
  EXPECT_EQ(rows[2], (CurveDataRow{"3", "-250.50", LocalText(1717400000)}));
  // A fixed text guards against the helper and the builder sharing a mistake. 1717390061 is
  // 04:47:41 UTC, so this line holds only when the process runs at UTC+8.
  EXPECT_EQ(rows[1].time, "2024-06-03 12:47:41");  // TZ=Asia/Shanghai
}

// Gives each refresh test one local curve of two points and a server answer of one point with
// amount 500, so the size of a result tells which source it came from. The paths vector records
// each request, and nowMs is the only clock the refresh sees.
class RankRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    money.SetFetch([this](const std::string& path, std::string& answer) {
      paths.push_back(path);
      answer = R"({"data":[{"time":"2024-06-03","amount":500}]})";
    });
    money.SetMoneyCurve({{0, 1717300000}, {10, 1717310000}});
    // The instance outlives each test, so a time stamp left by an earlier one could suppress the
    // first request here.
    RankDetailRefresh::Instance().Reset();
    RankDetailRefresh::Instance().SetClock([this] { return nowMs; });
  }
  void TearDown() override {
    RankDetailRefresh::Instance().Reset();
    // The clock lambda captures this fixture, so it must be removed before the fixture is
    // destroyed.
    RankDetailRefresh::Instance().SetClock({});
    tradeEnv = ENV_HIS_SIM;
  }
  TradeMoneyClass money;
  std::vector<std::string> paths;
  std::int64_t nowMs = 5000000;
};

TEST_F(RankRefresh, OutsideTheRealAccountTheServerIsNeverAskedAndTheLocalPointsShow) {
  for (int env : {ENV_HIS_SIM, ENV_REAL_SIM}) {
    tradeEnv = env;
    const auto points = RankDetailRefresh::Instance().PointsNow(money, "acct1");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].money, 10);
    // Moves past the 120 s limit, so the absence of a request in the second round comes from the
    // environment and not from the time stamp.
    nowMs += 200000;
  }
  EXPECT_TRUE(paths.empty());
}

TEST_F(RankRefresh, TheRealAccountAsksAtMostOncePer120Seconds) {
  tradeEnv = ENV_REAL;
  auto& refresh = RankDetailRefresh::Instance();
  const auto first = refresh.PointsNow(money, "acct1");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].money, 500);
  struct Step { std::int64_t advanceMs; std::size_t requests; };
  // Request counts include the first call above. Elapsed time of 60000 and then exactly 120000 ms
  // still gives 1; one more millisecond gives 2 and restarts the interval, so the next 120000 ms
  // add nothing and the millisecond after them brings the third.
  for (const Step& s : {Step{60000, 1}, Step{60000, 1}, Step{1, 2}, Step{120000, 2}, Step{1, 3}}) {
    nowMs += s.advanceMs;
    refresh.PointsNow(money, "acct1");
    EXPECT_EQ(paths.size(), s.requests) << s.advanceMs;
  }
}

TEST_F(RankRefresh, TheBackgroundRefreshSharesTheTimeStampAndLeavesTheCaller) {
  tradeEnv = ENV_REAL;
  auto& refresh = RankDetailRefresh::Instance();
  const auto before = refresh.PointsInBackground(money, "acct1");
  // The fetch hook appends to paths during the background refresh, so it has to finish before
  // paths or the points are read.
  refresh.Wait();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(money.Points().size(), 1u);  // the server's curve arrived
  nowMs += 1000;
  refresh.PointsNow(money, "acct1");  // the data list within 120 s: no second request
  EXPECT_EQ(paths.size(), 1u);
  (void)before;
}

// In the key a space becomes "+", "&" becomes "%26" and "=" becomes "%3D", so the key cannot add a
// parameter of its own. A trailing slash on the base is not doubled, and an empty base or key
// yields an empty address.
TEST(RealTimeCurve, TheFundCurveAddressEncodesItsKey) {
  EXPECT_EQ(RealTime_FundCurveAddress("http://web.example:8080/", "u 1&x=2"),
            "http://web.example:8080/highcharts/Fundcurve.html?appkey=u+1%26x%3D2");
  EXPECT_EQ(RealTime_FundCurveAddress("http://web.example", ""), "");
  EXPECT_EQ(RealTime_FundCurveAddress("", "u1"), "");
}

}  // namespace
