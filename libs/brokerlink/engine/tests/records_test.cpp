// The fixed texts, defaults and number forms of the output records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/records_text.h"
#include "brokerlink/engine/trade_msg_log.h"
#include "brokerlink/engine/trading_hours.h"
#include "foundation/timeutil.h"
#include "marketdata/tradingtime.h"
#include "tradeapi/records.h"

namespace brokerlink {
namespace {

// Codes 0 to 9 are each listed, and -1 stands for the codes outside the table: it must give the
// same text as 9, so an unknown code still yields a readable message.
TEST(BrokerlinkRecords, ErrorTextsOfEveryCodeAndOfUnknownOnes) {
  const std::vector<std::pair<int, std::string>> table = {
      {0, "没错误"},
      {1, "没有登陆到交易服务器"},
      {2, "非交易日,不允许交易"},
      {3, "非交易时间,不允许交易"},
      {4, "没有套利交易合约,请确认"},
      {5, "下单量错误,请确认!"},
      {6, "撤单报单号为空"},
      {7, "没有足够的可平仓量"},
      {8, "不正确的价格,价格等于或小于0"},
      {9, "错误ID不存在,请确认输入错误ID!"},
      {-1, "错误ID不存在,请确认输入错误ID!"},
  };
  // The code is streamed into the failure message because the last two rows expect the same text
  // and could not be told apart by it.
  for (const auto& [code, text] : table) EXPECT_EQ(TradeErrorText(code), text) << code;
}

// The records are declared without an initialiser, so the values read here come from the defaults
// in the types themselves.
TEST(BrokerlinkRecords, DefaultsAndDirectionTexts) {
  const BrokerlinkApi::TradeLoginType login;
  EXPECT_EQ(login.nReserved2, 8);
  EXPECT_EQ(login.nLoginType, 0);
  EXPECT_EQ(login.nReserved1, 0);
  const BrokerlinkApi::FutureSpreadEntrustDataType entrust;
  EXPECT_EQ(entrust.strOrder1State, "无");
  EXPECT_EQ(entrust.strOrder2State, "无");
  EXPECT_EQ(entrust.strOrder3State, "无");
  EXPECT_EQ(entrust.strTime, "");
  const BrokerlinkApi::TickData tick;
  EXPECT_EQ(tick.instrumentId[0], '\0');
  EXPECT_EQ(tick.lastPrice, 0.0);
  // Index 4 is read rather than 0, so a default that reached just the first element of the array
  // would fail.
  EXPECT_EQ(tick.askVolume[4], 0.0);
  // The index is the direction number used by orders too: 1 opens short, 2 closes short, 3 opens
  // long, 4 closes long.
  const std::vector<std::string> texts = {"无操作", "开空", "平空", "开多", "平多"};
  for (int d = 0; d < 5; ++d) EXPECT_EQ(DirectionText(d), texts[d]);
  // Just above and just below the range 0 to 4 the answer is an empty text.
  EXPECT_EQ(DirectionText(5), "");
  EXPECT_EQ(DirectionText(-1), "");
  EXPECT_EQ(PriceText(3500), "3500.00");
  EXPECT_EQ(PriceText(-100), "-100.00");
  EXPECT_EQ(IntText(-7), "-7");
}

// Static equity is 100000 + 5000 - 2000 = 103000. Dynamic equity adds both profits and takes off
// the commission: 103000 + 300 - 100 - 20 = 103180. Total profit is 300 - 100 = 200, before
// commission.
TEST(BrokerlinkRecords, AccountSumsOfTheWorkedExample) {
  TradeAccountInfo a;
  a.AccountID = "u01";
  a.PreBalance = 100000;
  a.Deposit = 5000;
  a.Withdraw = 2000;
  a.CloseProfit = 300;
  a.PositionProfit = -100;
  a.Commission = 20;
  a.Available = 99000.5;
  a.CurrMargin = 1234.567;
  const auto r = AccountRecord(a, "某期货");
  EXPECT_EQ(r.strAccountId, "u01");
  EXPECT_EQ(r.strReserved, "");
  EXPECT_EQ(r.strPreBalance, "100000.00");
  EXPECT_EQ(r.strStaticEquity, "103000.00");
  EXPECT_EQ(r.strDynamicEquity, "103180.00");
  EXPECT_EQ(r.strTotalProfit, "200.00");
  EXPECT_EQ(r.strCloseProfit, "300.00");
  EXPECT_EQ(r.strPositionProfit, "-100.00");
  EXPECT_EQ(r.strCommission, "20.00");
  EXPECT_EQ(r.strDeposit, "5000.00");
  EXPECT_EQ(r.strWithdraw, "2000.00");
  EXPECT_EQ(r.strAvailable, "99000.50");
  // The third decimal is rounded, not cut: 1234.567 cut to two places would read 1234.56.
  EXPECT_EQ(r.strCurrMargin, "1234.57");
  EXPECT_EQ(r.strCompanyName, "某期货");
  EXPECT_EQ(r.strStatus, "在线");
}

// What stands before a blank is dropped, the rest is cut at each "&", and the pieces are appended
// to the caller's list. The answer depends on the length of the whole list: two or three entries
// give true, so the same name that succeeds on an empty list gives false when "x" and "y" are
// already there (four entries). Without a blank the prefix stays part of the first leg.
TEST(BrokerlinkRecords, SpreadNamesSplitIntoTheirLegs) {
  struct Case {
    std::string name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"SPD a1901&a1905", {}, {"a1901", "a1905"}, true},
      {"SP c1905&c1909&c2001", {}, {"c1905", "c1909", "c2001"}, true},
      {"a1901", {}, {"a1901"}, false},
      {"", {}, {""}, false},
      {"a1901&", {}, {"a1901", ""}, true},
      {"SPD a1901&a1905", {"x", "y"}, {"x", "y", "a1901", "a1905"}, false},
      {"SPDa1901&a1905", {}, {"SPDa1901", "a1905"}, true},
      {"IPS m2509&y2509", {}, {"m2509", "y2509"}, true},
      {"SPC a2509&m2509", {}, {"a2509", "m2509"}, true},
  };
  for (const Case& c : cases) {
    // The split appends to its argument, so each row works on its own copy.
    std::vector<std::string> list = c.before;
    EXPECT_EQ(SplitSpreadName(c.name, list), c.answer) << c.name;
    EXPECT_EQ(list, c.after) << c.name;
  }
}

// The "CTP" prefix goes, as does each colon, which is why "原因:a:b" closes up to "原因ab". The text
// "正确" reports no failure and becomes empty.
TEST(BrokerlinkRecords, FailureTextsAndTrims) {
  EXPECT_EQ(CleanFailureText("CTP:平仓量超过持仓量"), "平仓量超过持仓量");
  EXPECT_EQ(CleanFailureText("CTP:正确"), "");
  EXPECT_EQ(CleanFailureText("原因:a:b"), "原因ab");
  EXPECT_EQ(TrimBlanks("   12345 "), "12345");
  EXPECT_EQ(TrimBlanks("   "), "");
}

// Both ends of a period belong to it: 113000 is in, 113001 is out. Times are compared as text, so
// the short "0930" sorts before "093000" and is out, and so is the empty text.
TEST(BrokerlinkHours, BuiltInTableEdgesAndTextOrder) {
  const std::vector<std::pair<std::string, bool>> table = {
      {"093000", true},  {"113000", true},  {"092959", false}, {"113001", false}, {"130000", true},
      {"151500", true},  {"125959", false}, {"151501", false}, {"210000", false}, {"0930", false},
      {"100000", true},  {"", false},
  };
  for (const auto& [t, in] : table) EXPECT_EQ(Trade_IsTradingTime(t), in) << t;
  // A night that crosses midnight needs two periods, because in text order "210000" comes after
  // "023000" and one period from the first to the second would hold nothing.
  const TradingHours night({{"210000", "235959"}, {"000000", "023000"}});
  EXPECT_TRUE(night.Contains("210000"));
  EXPECT_TRUE(night.Contains("010000"));
  EXPECT_FALSE(night.Contains("100000"));
}

TEST(BrokerlinkHours, ContractSessionsOfTheTradingTimeRules) {
  // rb: the night 21:00-23:00 (Monday's on Friday evening), then 09:00-10:15,
  // 10:30-11:30, 13:30-15:00.
  const auto rules = TradingTimeRule_Parse(R"({"domestic":{"SHFE":{"rb_20120101_20300101":{"rule":[2,
      0, 0, 4, -3, 2100, -3, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500,
      1, 4, 4, -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})");
  // The rules are dereferenced below, so a failed parse has to end the test here.
  ASSERT_TRUE(rules);
  struct Case {
    int day, hour, minute, second;  // March 2025: the 3rd a Monday, the 8th a Saturday
    bool in;
  };
  // Session ends count to the second: 23:00:00 is in and 23:00:01 is out. 10:20 falls into the
  // pause between 10:15 and 10:30.
  const std::vector<Case> cases = {
      {4, 21, 0, 0, true},    // Tuesday night (Wednesday's trading day)
      {4, 23, 0, 0, true},    {4, 23, 0, 1, false}, {4, 20, 59, 59, false},
      {7, 21, 0, 0, true},    // Friday night (Monday's)
      {8, 10, 0, 0, false},   // Saturday
      {9, 21, 0, 0, false},   // Sunday night
      {3, 9, 0, 0, true},     {3, 8, 59, 59, false}, {3, 10, 20, 0, false}, {3, 15, 0, 0, true},
      {3, 15, 0, 1, false},
  };
  for (const Case& c : cases) {
    const std::time_t at = Time_MakeLocal(2025, 3, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(Trade_InContractSession(*rules, "SHFE", "rb2505", at), c.in)
        << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
  // Monday 10:00 is inside the rb session, so the refusal comes from zz having no rule, not from
  // the time.
  EXPECT_FALSE(Trade_InContractSession(*rules, "SHFE", "zz2505", Time_MakeLocal(2025, 3, 3, 10, 0, 0)));
  // The periods know no weekday: Saturday 10:00 lies in them.
  TradingHours hours;
  EXPECT_TRUE(hours.AllowsOrder("SHFE", "rb2505", "100000", Time_MakeLocal(2025, 3, 8, 10, 0, 0)));
  // Without a service the built-in periods decide, and they hold no night hours.
  EXPECT_FALSE(hours.AllowsOrder("SHFE", "rb2505", "210000", Time_MakeLocal(2025, 3, 4, 21, 0, 0)));
  hours.UseService([&](const std::string& exchange, const std::string& code, std::time_t now) {
    return Trade_InContractSession(*rules, exchange, code, now);
  });
  // The same two calls as before the service was set now give the opposite answers: the service
  // decides from the full time, weekday included.
  EXPECT_FALSE(hours.AllowsOrder("SHFE", "rb2505", "100000", Time_MakeLocal(2025, 3, 8, 10, 0, 0)));
  EXPECT_TRUE(hours.AllowsOrder("SHFE", "rb2505", "210000", Time_MakeLocal(2025, 3, 4, 21, 0, 0)));
}

TEST(BrokerlinkMessageLog, NewestFirstKeysAndTheCap) {
  int second = 0;
  // The clock advances one second per reading, so the stamps also show how often it was read. The
  // second argument is the cap, here three lines.
  TradeMsgLog log([&] { return "2025-03-04 10:00:0" + std::to_string(second++); }, 3);
  log.AddStatus("A");
  log.AddStatus("B");
  log.AddStatus("C");
  EXPECT_EQ(log.GetAll(), "[2025-03-04 10:00:02]C\r\n[2025-03-04 10:00:01]B\r\n[2025-03-04 10:00:00]A\r\n");
  log.AddStatus("D");  // the cap keeps the newest lines
  EXPECT_EQ(log.GetAll(), "[2025-03-04 10:00:03]D\r\n[2025-03-04 10:00:02]C\r\n[2025-03-04 10:00:01]B\r\n");
  // This message is dropped, not kept for a later registration. It does not read the clock either:
  // "kept" below is stamped :04, directly after D's :03.
  log.AddOrderMessage(7, "lost");  // unregistered
  log.RegisterOrder(7, "rb2505", 0);
  // The last argument picks the list that GetByKey fills: 0 the first, 1 the second.
  log.RegisterOrder(7, "SPD a&b", 1);  // a later registration wins
  log.AddOrderMessage(7, "kept");
  std::string first = "f";
  std::string other = "s";
  // A failed lookup must leave both outputs as they were, hence their recognisable starting
  // values.
  EXPECT_FALSE(log.GetByKey("rb2505", first, other));
  EXPECT_EQ(first, "f");
  EXPECT_EQ(other, "s");
  ASSERT_TRUE(log.GetByKey("SPD a&b", first, other));
  // A successful lookup overwrites both outputs, so the list without messages comes back empty
  // instead of keeping "f".
  EXPECT_EQ(first, "");
  EXPECT_EQ(other, "[2025-03-04 10:00:04]kept\r\n");
  log.Reset();
  EXPECT_EQ(log.GetAll(), "");
  EXPECT_FALSE(log.GetByKey("SPD a&b", first, other));
}

// The default cap: 10,001 lines leave the 10,000 newest, of the status and of a key alike.
TEST(BrokerlinkMessageLog, TenThousandAndOneLinesKeepTheTenThousandNewest) {
  TradeMsgLog log([] { return std::string("t"); });
  log.RegisterOrder(1, "rb2505", 0);
  for (int i = 1; i <= 10001; ++i) {
    log.AddStatus(std::to_string(i));
    // Both logs are filled in the same loop to show that the cap is counted for each separately.
    // One shared cap would leave about 5,000 lines of each.
    log.AddOrderMessage(1, std::to_string(i));
  }
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    // Each step moves past both characters of the line break. Text without a closing break is not
    // counted as a line.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> status = lines(log.GetAll());
  // front() and back() need a non-empty list, so a wrong size stops the test first.
  ASSERT_EQ(status.size(), 10000u);
  EXPECT_EQ(status.front(), "[t]10001");
  EXPECT_EQ(status.back(), "[t]2") << "the oldest line went";
  std::string first, second;
  ASSERT_TRUE(log.GetByKey("rb2505", first, second));
  const std::vector<std::string> keyed = lines(first);
  ASSERT_EQ(keyed.size(), 10000u);
  EXPECT_EQ(keyed.front(), "[t]10001");
  EXPECT_EQ(keyed.back(), "[t]2");
}

}  // namespace
}  // namespace brokerlink
