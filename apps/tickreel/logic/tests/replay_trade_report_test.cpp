// The trade report from fills the test writes, its figures worked by hand:
// pairing (partial closes, the same second, both signs, contracts apart), the
// figures shown as they are, the years of the date range, and incremental pairing against a plain pairing of its own.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

#include "foundation/text.h"
#include "tickreel/logic/replay_lists.h"
#include "tickreel/logic/replay_trade_report.h"

namespace {

TradeFillRecord Fill(int kind, int lots, const std::string& price, const std::string& time, const std::string& fee,
                     const std::string& code = "rb2410") {
  TradeFillRecord r;
  r.strCode = code;
  r.nDirection = kind;
  r.nTradedVol = lots;
  r.price = price;
  r.strTime = time;
  r.dCommision = fee;
  return r;
}

// rb: 10 a point, ag: 15 a point; margin = price x lots (10 a point x 10 %).
ReplayReportContracts Contracts() {
  ReplayReportContracts c;
  c.margin = [](const std::string&, double price, int lots) { return price * lots; };
  c.valueByUnit = [](const std::string& code, double value) { return value * (code == "ag2412" ? 15 : 10); };
  return c;
}

std::vector<std::string> Report(const std::vector<TradeFillRecord>& newestFirst, double capital = 10000,
                                const std::string& first = "2025-03-03", const std::string& last = "2025-04-02") {
  ReplayTradeReport report(Contracts());
  report.Reset(capital);
  report.Update(newestFirst);
  return report.Texts(first, last);
}

// Buy 3 at 3500 (fee 3); sell 1 at 3510 (+100, fee 1); sell 1 to open at
// 3520 (fee 2), in the same second; the next day buy it back at 3550 (-300,
// fee 2, the open's 2 with it); sell the last 2 at 3502.5 (+50, fee 2, the
// first open's 3 with it).
const std::vector<TradeFillRecord> kWorked = {
    Fill(4, 2, "3502.5", "2025-03-04 09:35:00", "2"), Fill(2, 1, "3550", "2025-03-04 09:30:00", "2"),
    Fill(1, 1, "3520", "2025-03-03 09:31:00", "2"),   Fill(4, 1, "3510", "2025-03-03 09:31:00", "1"),
    Fill(3, 3, "3500", "2025-03-03 09:30:00", "3")};

TEST(ReplayTradeReport, TheTwentySixTextsOfAWorkedReplay) {
  // Gross -150, fees 10, net -160 on 10000; 30 days are 30/365 years.
  const std::vector<std::string> expected = {
      "2025-03-03",     "2025-04-02",   "10000.00 RMB", "9840.00 RMB", "-150.00 RMB", "10.00 RMB",
      "2 天",           "2 次",         "4 手",         "28085.00 RMB", "2 笔",        "1 笔",
      "66.67 %",        "150.00 RMB",   "-300.00 RMB",  "0.50 : 1",    "-80.00 /天",  "-40.00 /笔",
      "-19.47 %",       "-1.60 %",
      "2.97 %",    // the gross result fell from 100 to -200: 300 / (10000 + 100)
      "1.00 %",    // the best run, 100 from 0: 100 / (0 + 10000)
      "3 手",      "105.00 %",  // the 3 lots at 3500: margin 10500 / 10000
      "100.00 RMB", "-200.00 RMB"};
  EXPECT_EQ(Report(kWorked), expected);
  const std::vector<std::string>& labels = ReplayTradeReportLabels();
  ASSERT_EQ(labels.size(), 26u);
  EXPECT_EQ(labels[0], " 开始日期");
  EXPECT_EQ(labels[20], " 最大连续回测");
  EXPECT_EQ(labels[25], " 期间最小权益");
}

TEST(ReplayTradeReport, PairingKeepsItsStateAndCountsAnOpensFeeWhenUsedUp) {
  ReplayTradeReport report(Contracts());
  report.Reset(10000);
  // The open of 3 and the first close of 1: only the close's fee so far.
  report.Update({kWorked.begin() + 3, kWorked.end()});
  EXPECT_EQ(report.Taken(), 2u);
  std::vector<std::string> texts = report.Texts("2025-03-03", "2025-04-02");
  EXPECT_EQ(texts[4], "100.00 RMB");
  EXPECT_EQ(texts[5], "1.00 RMB");
  // The rest: the second close takes the 2 lots left and the open's fee.
  report.Update(kWorked);
  EXPECT_EQ(report.Taken(), 5u);
  texts = report.Texts("2025-03-03", "2025-04-02");
  EXPECT_EQ(texts[4], "-150.00 RMB");
  EXPECT_EQ(texts[5], "10.00 RMB");
  EXPECT_EQ(texts, Report(kWorked));
  // The same list again changes nothing; a new replay's shorter list is
  // paired anew.
  report.Update(kWorked);
  EXPECT_EQ(report.Texts("2025-03-03", "2025-04-02"), texts);
  report.Update(std::vector<TradeFillRecord>{Fill(3, 1, "3500", "2025-03-05 09:30:00", "1")});
  EXPECT_EQ(report.Taken(), 1u);
  EXPECT_EQ(report.Texts("2025-03-03", "2025-04-02")[7], "1 次");
  EXPECT_EQ(report.Texts("2025-03-03", "2025-04-02")[4], "0.00 RMB");
}

TEST(ReplayTradeReport, EdgeCases) {
  // No fill: every value empty; the fund rows put the account's texts in
  // 最终净值, 商品盈亏 and 手续费.
  const std::vector<std::string> none = Report({});
  EXPECT_EQ(none, std::vector<std::string>(26));
  AccountShowInfo account;
  account.strDynamicEquity = "1000012.00RMB";
  account.strTotalProfit = "12.00RMB";
  account.strCommission = "3.00RMB";
  const ReplayFundRows rows = Replay_FundRows(kReplayTabReport, account, none);
  ASSERT_EQ(rows.size(), 26u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string want = i == 3 ? "1000012.00RMB" : i == 4 ? "12.00RMB" : i == 5 ? "3.00RMB" : "";
    EXPECT_EQ(rows[i].second, want) << i;
  }

  // Opens only: nothing won or lost, the ratios 0.00 %, 1 : 1, the open's fee
  // waiting for its close.
  const std::vector<std::string> opens = Report({Fill(1, 2, "3500", "2025-03-03 09:30:00", "2")}, 1000000);
  EXPECT_EQ(opens[5], "0.00 RMB");
  EXPECT_EQ(opens[10], "0 笔");
  EXPECT_EQ(opens[11], "0 笔");
  EXPECT_EQ(opens[12], "0.00 %");
  EXPECT_EQ(opens[15], "1 : 1");
  EXPECT_EQ(opens[19], "0.00 %");
  EXPECT_EQ(opens[20], "0.00 %");
  EXPECT_EQ(opens[21], "0.00 %");
  EXPECT_EQ(opens[23], "0.70 %");  // 7000 / 1000000
  EXPECT_EQ(opens[24], "0.00 RMB");
  EXPECT_EQ(opens[25], "0.00 RMB");

  // A close in the same second as its open pairs with it: +200 (a buy to
  // close below the sell), both fees.
  const std::vector<std::string> same = Report(
      {Fill(2, 1, "3480", "2025-03-03 09:30:00", "2"), Fill(1, 1, "3500", "2025-03-03 09:30:00", "5")});
  EXPECT_EQ(same[4], "200.00 RMB");
  EXPECT_EQ(same[5], "7.00 RMB");
  EXPECT_EQ(same[10], "1 笔");

  // Signs, contracts and the money per point: the other contract's open is
  // passed over; lots closed beyond the opens earn nothing.
  const struct {
    int openKind;
    const char* openPrice;
    int closeKind;
    const char* closePrice;
    const char* code;
    int closeLots;
    const char* gross;
  } signs[] = {
      {1, "3500", 2, "3510", "rb2410", 1, "-100.00 RMB"},  // buy to close above the sell
      {3, "3500", 4, "3510", "rb2410", 1, "100.00 RMB"},   // sell to close above the buy
      {3, "5000", 4, "5010", "ag2412", 1, "150.00 RMB"},   // 15 a point
      {3, "3500", 4, "3510", "rb2410", 3, "100.00 RMB"},   // 2 lots with no open
      {1, "3500", 4, "3510", "rb2410", 1, "0.00 RMB"},     // a sell to close takes no sell to open
  };
  for (const auto& s : signs) {
    const std::vector<std::string> r = Report({
        Fill(s.closeKind, s.closeLots, s.closePrice, "2025-03-03 09:32:00", "0", s.code),
        Fill(s.openKind == 1 ? 1 : 3, 1, "9000", "2025-03-03 09:31:00", "0", s.code == std::string("rb2410") ? "ag2412" : "rb2410"),
        Fill(s.openKind, 1, s.openPrice, "2025-03-03 09:30:00", "0", s.code),
    });
    EXPECT_EQ(r[4], s.gross) << s.closeKind << " " << s.code << " " << s.closeLots;
  }

  // Profit equal to the loss: 1 : 1.
  const std::vector<std::string> even = Report({
      Fill(4, 1, "3490", "2025-03-03 09:33:00", "0"), Fill(3, 1, "3500", "2025-03-03 09:32:00", "0"),
      Fill(4, 1, "3510", "2025-03-03 09:31:00", "0"), Fill(3, 1, "3500", "2025-03-03 09:30:00", "0")});
  EXPECT_EQ(even[15], "1 : 1");
  EXPECT_EQ(even[12], "50.00 %");
}

TEST(ReplayTradeReport, ReturnsAsTheyAreOverTheYearsOfTheRange) {
  // Net 0 and -0.5 % of the capital.
  const std::vector<std::string> flat =
      Report({Fill(4, 1, "3500", "2025-03-03 09:31:00", "0"), Fill(3, 1, "3500", "2025-03-03 09:30:00", "0")});
  EXPECT_EQ(flat[18], "0.00 %");
  EXPECT_EQ(flat[19], "0.00 %");
  const std::vector<std::string> lost =
      Report({Fill(4, 1, "3495", "2025-03-03 09:31:00", "0"), Fill(3, 1, "3500", "2025-03-03 09:30:00", "0")});
  EXPECT_EQ(lost[4], "-50.00 RMB");
  EXPECT_EQ(lost[19], "-0.50 %");

  // Net 10000 on 1000000 (1 %) over ranges of 274, 703 and 60 days (the last
  // across a new year); a range of no whole day counts one day.
  const std::vector<TradeFillRecord> earned = {Fill(4, 1, "4500", "2019-03-05 09:31:00", "0"),
                                               Fill(3, 1, "3500", "2019-03-05 09:30:00", "0")};
  const struct {
    const char* first;
    const char* last;
    const char* annual;
  } spans[] = {{"2019-03-01", "2019-11-30", "1.33 %"},  // 365 / 274
               {"2019-03-01", "2021-02-01", "0.52 %"},  // 365 / 703
               {"2019-12-02", "2020-01-31", "6.08 %"},  // 365 / 60
               {"2019-03-01", "2019-03-01", "365.00 %"}};
  for (const auto& s : spans) {
    const std::vector<std::string> r = Report(earned, 1000000, s.first, s.last);
    EXPECT_EQ(r[19], "1.00 %");
    EXPECT_EQ(r[18], s.annual) << s.first << " " << s.last;
    EXPECT_EQ(r[0], s.first);
    EXPECT_EQ(r[1], s.last);
  }
}

// A plain pairing written here: for each close, walk every open from the
// start (the report keeps queues per kind and contract).
struct PlainFigures {
  double gross = 0, fees = 0, turnover = 0, profit = 0, loss = 0;
  int wins = 0, losses = 0, lots = 0;
};
PlainFigures PlainPairing(const std::vector<TradeFillRecord>& newestFirst) {
  struct Open {
    TradeFillRecord fill;
    int left;
  };
  std::vector<Open> opens;
  PlainFigures f;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    const double price = std::atof(it->price.c_str());
    f.turnover += it->nTradedVol * price;
    if (it->nDirection == 1 || it->nDirection == 3) {
      opens.push_back({*it, it->nTradedVol});
      f.lots += it->nTradedVol;
      continue;
    }
    if (it->nDirection != 2 && it->nDirection != 4) continue;
    const int want = it->nDirection == 4 ? 3 : 1;
    int v = it->nTradedVol;
    double points = 0;
    for (auto o = opens.begin(); o != opens.end() && v > 0;) {
      if (o->fill.nDirection != want || o->fill.strCode != it->strCode) {
        ++o;
        continue;
      }
      const int n = std::min(v, o->left);
      points += (price - std::atof(o->fill.price.c_str())) * n;
      v -= n;
      o->left -= n;
      if (o->left == 0) {
        f.fees += std::atof(o->fill.dCommision.c_str());
        o = opens.erase(o);
      } else {
        ++o;
      }
    }
    double money = points * (it->strCode == "ag2412" ? 15 : 10);
    if (it->nDirection == 2) money = -money;
    f.gross += money;
    f.fees += std::atof(it->dCommision.c_str());
    if (money > 0) ++f.wins, f.profit += money;
    if (money < 0) ++f.losses, f.loss += money;
  }
  return f;
}

TEST(ReplayTradeReport, IncrementalPairingOverTenThousandRandomFillsAgreesWithAPlainOne) {
  std::mt19937 random(167);
  std::vector<TradeFillRecord> oldestFirst;
  for (int i = 0; i < 10000; ++i) {
    const int kind = 1 + static_cast<int>(random() % 5);  // 5: neither opening nor closing
    const std::string code = random() % 3 == 0 ? "ag2412" : "rb2410";
    const int price = 3400 + static_cast<int>(random() % 200);
    const int second = i * 7;
    char time[32];
    std::snprintf(time, sizeof time, "2025-03-%02d %02d:%02d:%02d", 3 + second / 86400 % 20, second / 3600 % 24,
                  second / 60 % 60, second % 60);
    oldestFirst.push_back(Fill(kind, 1 + static_cast<int>(random() % 4), std::to_string(price), time,
                               Str_Format("%.1f", (random() % 50) / 10.0), code));
  }
  std::vector<TradeFillRecord> newestFirst(oldestFirst.rbegin(), oldestFirst.rend());

  // Taken in steps of 1 to 500 fills, as the timer finds them.
  ReplayTradeReport steps(Contracts());
  steps.Reset(1000000);
  std::size_t have = 0;
  while (have < oldestFirst.size()) {
    have = std::min(oldestFirst.size(), have + 1 + random() % 500);
    steps.Update(std::vector<TradeFillRecord>(newestFirst.end() - static_cast<std::ptrdiff_t>(have), newestFirst.end()));
  }
  const std::vector<std::string> whole = Report(newestFirst, 1000000);
  EXPECT_EQ(steps.Texts("2025-03-03", "2025-04-02"), whole);

  const PlainFigures plain = PlainPairing(newestFirst);
  EXPECT_EQ(whole[4], Str_Format("%.2f RMB", plain.gross));
  EXPECT_EQ(whole[5], Str_Format("%.2f RMB", plain.fees));
  EXPECT_EQ(whole[3], Str_Format("%.2f RMB", 1000000 + plain.gross - plain.fees));
  EXPECT_EQ(whole[8], std::to_string(plain.lots) + " 手");
  EXPECT_EQ(whole[9], Str_Format("%.2f RMB", plain.turnover));
  EXPECT_EQ(whole[10], std::to_string(plain.wins) + " 笔");
  EXPECT_EQ(whole[11], std::to_string(plain.losses) + " 笔");
  EXPECT_EQ(whole[13], Str_Format("%.2f RMB", plain.profit));
  EXPECT_EQ(whole[14], Str_Format("%.2f RMB", plain.loss));
  EXPECT_EQ(whole[12], Str_Format("%.2f %%", 100.0 * plain.wins / (plain.wins + plain.losses)));
}

}  // namespace
