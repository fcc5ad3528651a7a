// The three report views against figures computed here: a worked fixture of
// twelve trades on two contracts with every figure written beside it, and 500
// seeded random trade lists whose figures come from a computation of this
// file (pairing lot by lot, drawdown by brute force, dates as a plain set of
// date texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <random>
#include <set>

#include "figures_fixture.h"
#include "foundation/timeutil.h"
#include "reports/policy_report.h"
#include "reports/preview_summary.h"
#include "reports/run_statistics.h"

using namespace figtest;

namespace {

std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string F(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The reports print a value that rounds to zero without a sign.
  std::string text = buffer;
  const std::size_t digitsEnd = text.find_first_not_of("-0123456789.");
  const std::string number = text.substr(0, digitsEnd);
  if (number.size() > 1 && number[0] == '-' && number.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

std::string TimeText(std::int64_t t) { return Time_TimeToString(t, 0); }

// ---------------------------------------------------------------------------
// The worked fixture. Contract A: 10 per point, 2 per lot to open, 3 to close,
// margin 10 %. Contract T: 5 per point, turnover / 4096 to open and turnover /
// 2048 to close (turnover = price x lots x 5). Capital 10000, range 3 to 6
// March (3 days).
//
//  #  time        trade                 fee                      pairing                       money
//  0  3rd 09:00   A open long 2 @3000   2x2 = 4
//  1  3rd 09:30   T open short 4 @4096  81920/4096 = 20
//  2  3rd 10:00   A close long 1 @3010  3                        1 of #0 (+10), #0 keeps fee   +100
//  3  3rd 14:00   A close long 1 @3000  3                        last of #0 (0), takes fee 4   0
//  4  4th 09:00   T close short 1 @4000 20000/2048 = 9.765625    1 of #1: -96, negated 96      +480
//  5  4th 10:00   A open short 3 @3100  6
//  6  4th 10:30   T close short 3 @4106 61590/2048 = 30.0732421875  rest of #1: 30, negated; takes 20  -150
//  7  5th 09:00   A close short 5 @3090 15                       #5: -30 negated 30, takes 6; 2 lots left over  +300
//  8  5th 10:00   T open long 2 @4000   40000/4096 = 9.765625
//  9  5th 11:00   T close long 1 @3990  19950/2048 = 9.7412109375   1 of #8: -10                  -50
// 10  5th 13:00   A open long 1 @3050   2                        (never closed)
// 11  5th 14:30   T close long 1 @4010  20050/2048 = 9.7900390625   last of #8: +10, takes 9.765625  +50
//
// Net per close: 97, -7, 470.234375, -200.0732421875, 279, -59.7412109375, 30.4443359375
// running net:   97, 90, 560.234375, 360.1611328125, 639.1611328125, 579.419921875, 609.8642578125
// gross so far: 100, 100, 580, 430, 730, 680, 730; points so far: 10, 10, 106, 76, 106, 96, 106
// Fees: open 4+20+6+9.765625+2 = 41.765625, close 80.3701171875, total 122.1357421875
// Net result N = 730 - 122.1357421875 = 607.8642578125 (the running net ends 2
// higher: the fee of #10, never closed).
std::vector<TradeType> Worked() {
  return {Trade("A", kOpenLong, 3000, 2, At(3, 9, 0)),    Trade("T", kOpenShort, 4096, 4, At(3, 9, 30)),
          Trade("A", kCloseLong, 3010, 1, At(3, 10, 0)),  Trade("A", kCloseLong, 3000, 1, At(3, 14, 0)),
          Trade("T", kCloseShort, 4000, 1, At(4, 9, 0)),  Trade("A", kOpenShort, 3100, 3, At(4, 10, 0)),
          Trade("T", kCloseShort, 4106, 3, At(4, 10, 30)), Trade("A", kCloseShort, 3090, 5, At(5, 9, 0)),
          Trade("T", kOpenLong, 4000, 2, At(5, 10, 0)),   Trade("T", kCloseLong, 3990, 1, At(5, 11, 0)),
          Trade("A", kOpenLong, 3050, 1, At(5, 13, 0)),   Trade("T", kCloseLong, 4010, 1, At(5, 14, 30))};
}
constexpr int kCapital = 10000;

// The texts every view shares. Drawdown of the running net: 560.234375 (#4)
// down to 360.1611328125 (#6) = 200.0732421875 (the fall 97 -> 90 and the
// one still open at the end, 59.74, are smaller); / (10000 + 560.234375) =
// 1.89 %. Largest trade: #7, 5 lots, margin 3090 x 5 x 10 x 0.1 = 15450,
// / 10000 = 154.50 %.
std::vector<std::string> WorkedTexts() {
  return {
      "策略", "A", "5分钟", "2025-03-03", "2025-03-06", "10000",
      "10607.86 RMB",  // 10000 + 730 - 122.1357421875
      "730.00 RMB", "122.14 RMB",
      "3 天", "5 次",
      "12 手",          // 2 + 4 + 3 + 2 + 1 opening lots
      "88512.00 RMB",   // sum of price x lots of all twelve
      "4 笔", "2 笔",
      "66.67 %",        // 4 / 6
      "930.00 RMB", "-200.00 RMB",
      "2.33 : 1",       // (930 / 4) / (200 / 2)
      "1.06",           // 10607.8642578125 / 10000
      "202.62 /天",     // N / 3
      "121.57 /笔",     // N / 5
      "739.57 %",       // N / (10000 x float(3 / 365))
      "6.08 %",         // N / 10000
      "55.99",          // 1.0607864 / 0.0189460
      "480.00 RMB", "-150.00 RMB",
      "1.89 %", TimeText(At(4, 9, 0)), TimeText(At(4, 10, 30)), "200.07 RMB",
      "5 手", "154.50 %",
      "10639.16 RMB",   // 10000 + 639.1611328125
      "10090.00 RMB",   // 10000 + 90: set by the close with money 0 (#3)
  };
}

TEST(StatsCrossCheck, WorkedFixtureInThePreview) {
  std::vector<TradeType> trades = Worked();
  const EvaluationRunInfo run{kCapital, At(3, 0, 0), At(6, 0, 0), "策略", "A", 5, 60};
  const EvaluationResult r = CalEvaluationResult(trades, run, Contracts());
  EXPECT_EQ(r.summary, WorkedTexts());

  const std::vector<double> fees = {4, 20, 3, 3, 9.765625, 6, 30.0732421875, 15, 9.765625, 9.7412109375, 2,
                                    9.7900390625};
  for (std::size_t i = 0; i < trades.size(); ++i) EXPECT_EQ(trades[i].fee, fees[i]) << "trade " << i;
  EXPECT_EQ(r.rowPoints, (std::vector<double>{0, 0, 10, 10, 106, 106, 76, 106, 106, 96, 96, 106}));
  EXPECT_EQ(r.rowMoney, (std::vector<double>{0, 0, 100, 100, 580, 580, 430, 730, 730, 680, 680, 730}));
  const std::vector<double> net = {97, 90, 560.234375, 360.1611328125, 639.1611328125, 579.419921875, 609.8642578125};
  const std::vector<std::int64_t> times = {At(3, 10, 0), At(3, 14, 0), At(4, 9, 0), At(4, 10, 30),
                                           At(5, 9, 0),  At(5, 11, 0), At(5, 14, 30)};
  ASSERT_EQ(r.moneyCurve.size(), net.size());
  for (std::size_t i = 0; i < net.size(); ++i) {
    EXPECT_EQ(r.moneyCurve[i].value, net[i]);
    EXPECT_EQ(r.moneyCurve[i].time, times[i]);
  }
}

TEST(StatsCrossCheck, WorkedFixtureInTheReportRecord) {
  std::vector<TradeType> trades = Worked();
  PolicyReportInput in;
  in.capital = kCapital;
  in.start = At(3, 0, 0);
  in.end = At(6, 0, 0);
  in.strategyName = "策略";
  in.cycleValue = 5;
  in.cycleUnit = 60;
  PolicyReportResult r;
  ASSERT_TRUE(CalPolicyReport(trades, in, Contracts(), r));
  std::vector<std::string> expected = WorkedTexts();
  expected[3] = "2025-03-03 00:00:00";  // the terminal's form of the stretch
  expected[4] = "2025-03-06 00:00:00";
  EXPECT_EQ(r.values, expected);
  EXPECT_EQ(r.record.strCode, "A");  // the first trade's contract
  EXPECT_EQ(r.record.strTradeHandNum, "12 手");
  EXPECT_EQ(r.record.strReserved1, "55.99");
  EXPECT_EQ(r.record.strMaxBackprobeMoney, "200.07 RMB");
  EXPECT_EQ(r.record.strMaxProfit, "6.39 %");     // 639.1611328125 / 10000
  EXPECT_EQ(r.record.strMaxSerProfit, "5.80 %");  // wins 100, (0), 480 from -3: 580 / (10000 - 3)
  EXPECT_EQ(r.record.strTimeZone, "");
  EXPECT_EQ(r.record.Texts().size(), 38u);
  EXPECT_EQ(r.closeResults.size(), 7u);
  EXPECT_EQ(r.closeResults[5].value, -59.7412109375);

  // The evaluation program's forms.
  in.evaluationProgram = true;
  in.cycleText = "5 分钟";
  in.periodText = "2025-03-03 至 2025-03-06";
  in.dataMode = "K线";
  trades = Worked();
  ASSERT_TRUE(CalPolicyReport(trades, in, Contracts(), r));
  EXPECT_EQ(r.values[2], "5 分钟");
  EXPECT_EQ(r.values[3], "2025-03-03");
  EXPECT_EQ(r.values[5], "10000.00 RMB");
  EXPECT_EQ(r.record.strTimeZone, "2025-03-03 至 2025-03-06");
  EXPECT_EQ(r.record.strDynOrStatic, "K线");

  // The trade list: latest first, price decimals of A (0).
  const std::vector<PolicyTradeRow> rows = BuildPolicyTradeRows(trades, r);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], (PolicyTradeRow{"1", "T", "卖", "平", "4010", "1", "9.79", "106", "730",
                                     "2025-03-05 14:30:00"}));
  EXPECT_EQ(rows[11], (PolicyTradeRow{"12", "A", "买", "开", "3000", "2", "4.00", "0", "0",
                                      "2025-03-03 09:00:00"}));
  EXPECT_EQ(rows[6][2] + rows[6][3], "卖开");  // #5, open short
}

TEST(StatsCrossCheck, WorkedFixtureInTheOptimiser) {
  const std::vector<TradeType> trades = Worked();
  const RunContext context{kCapital, At(3, 0, 0), At(6, 0, 0), "策略", "A", "5 分钟"};
  const RunStatisticsResult r = CalRunStatistics(trades, "5,20", context, Contracts(), 7);
  // Before fees: gross 100, 100, 580, 430, 730, 680, 730; the drawdown 580 (#4)
  // -> 430 (#6) = 150, / (10000 + 580) = 1.42 %; score 1.0607864 / 0.0141777.
  std::vector<std::string> expected = WorkedTexts();
  expected[2] = "5 分钟";
  expected[5] = "10000.00 RMB";
  expected[24] = "74.82";
  expected[27] = "1.42 %";
  expected[30] = "150.00 RMB";
  expected[33] = "10730.00 RMB";
  expected[34] = "10100.00 RMB";
  EXPECT_EQ(r.report, expected);
  EXPECT_EQ(r.row, (std::vector<std::string>{"7", "5,20", "74.82", "10607.86 RMB", "1.06", "739.57 %", "6.08 %",
                                             "66.67 %", "2.33 : 1", "1.42 %", "122.14 RMB",
                                             TimeText(At(4, 9, 0)) + "-" + TimeText(At(4, 10, 30))}));
  EXPECT_EQ(r.runningPoints, (std::vector<double>{0, 0, 10, 10, 106, 106, 76, 106, 106, 96, 96, 106}));
  ASSERT_EQ(r.curve.size(), 7u);
  EXPECT_EQ(r.curve[3].value, 430);
  for (std::size_t i = 0; i < trades.size(); ++i) EXPECT_EQ(trades[i].fee, 77) << "the list stays unchanged";
}

// ---------------------------------------------------------------------------
// The reference computation.

struct RefClose {
  double time = 0;
  double points = 0;
  double money = 0;
  double net = 0;
  double cumPoints = 0;
  double cumGross = 0;
  double runningNet = 0;
};

struct Reference {
  std::vector<double> fees;
  std::vector<RefClose> closes;
  std::vector<double> rowPoints;
  std::vector<double> rowGross;
  double openFee = 0;
  double closeFee = 0;
  double turnover = 0;
  int openCount = 0;
  int openLots = 0;
  int days = 0;
  int maxLots = 0;  // opening and closing trades
  double maxLotsMargin = 0;
  int maxLotsAny = 0;  // every kind
  double maxLotsAnyMargin = 0;
};

// Every opening trade becomes single lots in a line of its side; a close
// takes lots from the head of its side's line, each lot gaining the price
// difference; an opening trade's fee goes with the close that takes its last
// lot.
Reference Compute(const std::vector<TradeType>& trades, const ContractFacts& facts) {
  Reference r;
  r.fees.assign(trades.size(), 0);
  struct Lot {
    std::size_t open;
    double price;
  };
  std::vector<Lot> lines[2];  // 0 short, 1 long
  std::size_t head[2] = {0, 0};
  std::vector<int> lotsLeft(trades.size(), 0);
  std::set<std::string> dates;
  double cumPoints = 0, cumGross = 0, runningNet = 0;
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const TradeType& t = trades[i];
    const int kind = t.direction;
    const bool opening = kind == kOpenShort || kind == kOpenLong;
    const bool closing = kind == kCloseShort || kind == kCloseLong;
    if (opening) {
      r.fees[i] = facts.OpenCommission(t.strCode, t.price, t.vol);
      r.openFee += r.fees[i];
      ++r.openCount;
      r.openLots += t.vol;
      for (int v = 0; v < t.vol; ++v) lines[kind == kOpenLong].push_back({i, t.price});
      lotsLeft[i] = t.vol;
    }
    if (closing) {
      r.fees[i] = facts.CloseCommission(t.strCode, t.price, t.vol);
      r.closeFee += r.fees[i];
      const int side = kind == kCloseLong;
      double points = 0;
      double usedFees = 0;
      for (int v = 0; v < t.vol && head[side] < lines[side].size(); ++v) {
        const Lot lot = lines[side][head[side]++];
        points += t.price - lot.price;
        if (--lotsLeft[lot.open] == 0) usedFees += r.fees[lot.open];
      }
      if (kind == kCloseShort) points = -points;
      RefClose c;
      c.time = t.tradeTime;
      c.points = points;
      c.money = points * facts.Terms(t.strCode).onePriceMoney;
      c.net = c.money - r.fees[i] - usedFees;
      c.cumPoints = cumPoints += points;
      c.cumGross = cumGross += c.money;
      c.runningNet = runningNet += c.net;
      r.closes.push_back(c);
    }
    if ((opening || closing) && t.vol > r.maxLots) {
      r.maxLots = t.vol;
      r.maxLotsMargin = facts.Margin(t.strCode, t.price, t.vol);
    }
    if (t.vol > r.maxLotsAny) {
      r.maxLotsAny = t.vol;
      r.maxLotsAnyMargin = facts.Margin(t.strCode, t.price, t.vol);
    }
    r.turnover += t.vol * t.price;
    dates.insert(Time_TimeToString(static_cast<std::int64_t>(t.tradeTime), 1));
    r.rowPoints.push_back(cumPoints);
    r.rowGross.push_back(cumGross);
  }
  r.days = static_cast<int>(dates.size());
  return r;
}

struct RefDrawdown {
  double money = 0;
  double ratio = 0;      // raised to 0.01 (the score divides by it)
  double trueRatio = 0;  // as it is
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The deepest fall below the highest value so far (the first value being the
// first peak): the first close reaching it ends it, and it starts at the first
// close that reached that highest value.
RefDrawdown BruteDrawdown(const std::vector<double>& v, const std::vector<double>& t, double capital, double tol) {
  RefDrawdown d;
  double peakValue = 0;
  int deepest = -1;
  double high = v.empty() ? 0 : v[0];
  for (std::size_t j = 0; j < v.size(); ++j) {
    high = std::max(high, v[j]);
    if (high - v[j] > d.money) {
      d.money = high - v[j];
      deepest = static_cast<int>(j);
      peakValue = high;
    }
  }
  if (deepest >= 0) {
    d.end = static_cast<std::int64_t>(t[deepest]);
    for (int i = 0; i <= deepest; ++i) {
      if (v[i] == peakValue) {
        d.start = static_cast<std::int64_t>(t[i]);
        break;
      }
    }
  }
  const double divisor = capital + peakValue == 0 ? 1000000 : capital + peakValue;
  d.ratio = d.trueRatio = d.money / divisor;
  if (d.ratio - 0.01 < -tol) d.ratio = 0.01;
  return d;
}

struct RefForm {
  double capital = 0;
  double tol = 1e-8;
  bool gross = false;     // running figures before fees
  bool anyKind = false;   // the largest trade over every kind
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string name, code, cycle;
  bool capitalMoney = false;
  int dateType = 1;
  bool zeroAsZero = false;
};

double Floor(double v, double tol) { return v - 0.01 < -tol ? 0.01 : v; }
double SignedFloor(double v, double tol) {
  if (v > -tol) return Floor(v, tol);
  return v + 0.01 > tol ? -0.01 : v;
}

struct RefTexts {
  std::vector<std::string> texts;  // the 35 rows
  double score = 0;
  std::string highRatio, streakRatio;  // the report record's own
};

RefTexts Texts(const Reference& r, const RefForm& f) {
  const double C = f.capital;
  // Every view shows a percentage as it is (none raised to 1 %).
  const auto Pct = [](double v) { return v; };
  const auto SignedPct = [](double v) { return v; };
  int wins = 0, losses = 0;
  double winSum = 0, lossSum = 0, maxWin = 0, maxLoss = 0;
  std::vector<double> series, times;
  for (const RefClose& c : r.closes) {
    if (c.money > 0) ++wins, winSum += c.money, maxWin = std::max(maxWin, c.money);
    if (c.money < 0) ++losses, lossSum += c.money, maxLoss = std::min(maxLoss, c.money);
    series.push_back(f.gross ? c.cumGross : c.runningNet);
    times.push_back(c.time);
  }
  const double highest = series.empty() ? 0 : *std::max_element(series.begin(), series.end());
  const double lowest = series.empty() ? 0 : *std::min_element(series.begin(), series.end());
  // Winning streaks: runs of closes without a loss; a streak's base is the
  // running net result before its first win.
  double streak = 0, streakBase = 0, bestStreak = 0, bestBase = 0;
  for (const RefClose& c : r.closes) {
    if (c.money < 0) streak = 0;
    if (c.money <= 0) continue;
    if (streak == 0) streakBase = c.runningNet - c.money;
    streak += c.money;
    if (streak > bestStreak) bestStreak = streak, bestBase = streakBase;
  }
  const double gross = r.closes.empty() ? 0 : r.closes.back().cumGross;
  const double fees = r.openFee + r.closeFee;
  const double N = gross - fees;
  const double final = C + gross - fees;
  const double winRate = Pct(wins + losses > 0 ? double(wins) / (wins + losses) : 0);
  std::int64_t days = (f.end - f.start) / 86400;
  if (days == 0) days = 1;
  const float years = static_cast<float>(days / 365.0);
  const double annual = SignedPct(N / (static_cast<float>(C) * years));
  const double netValue = SignedFloor(final / C, f.tol);
  const RefDrawdown dd = BruteDrawdown(series, times, C, f.tol);
  const double winAvg = Floor(winSum, f.tol) / std::max(wins, 1);
  const double lossAvg = Floor(std::fabs(lossSum), f.tol) / std::max(losses, 1);
  const int maxLots = f.anyKind ? r.maxLotsAny : r.maxLots;
  const double margin = f.anyKind ? r.maxLotsAnyMargin : r.maxLotsMargin;
  auto time = [&](std::int64_t t) { return t == 0 && f.zeroAsZero ? std::string("0") : TimeText(t); };
  RefTexts out;
  out.score = netValue / dd.ratio;
  out.texts = {f.name,
               f.code,
               f.cycle,
               Time_TimeToString(f.start, f.dateType),
               Time_TimeToString(f.end, f.dateType),
               f.capitalMoney ? F("%.2f RMB", C) : F("%.0f", C),
               F("%.2f RMB", final),
               F("%.2f RMB", gross),
               F("%.2f RMB", fees),
               F("%d 天", r.days),
               F("%d 次", r.openCount),
               F("%d 手", r.openLots),
               F("%.2f RMB", r.turnover),
               F("%d 笔", wins),
               F("%d 笔", losses),
               F("%.2f %%", winRate * 100),
               F("%.2f RMB", winSum),
               F("%.2f RMB", lossSum),
               F("%.2f : 1", Floor(winAvg / lossAvg, f.tol)),
               F("%.2f", netValue),
               F("%.2f /天", r.days > 0 ? N / r.days : 0),
               F("%.2f /笔", r.openLots > 0 ? N / r.openCount : 0),
               F("%.2f %%", annual * 100),
               F("%.2f %%", SignedPct(N / C) * 100),
               F("%.2f", out.score),
               F("%.2f RMB", maxWin),
               F("%.2f RMB", maxLoss),
               F("%.2f %%", dd.trueRatio * 100),
               time(dd.start),
               time(dd.end),
               F("%.2f RMB", dd.money),
               F("%d 手", maxLots),
               F("%.2f %%", Pct(margin / C) * 100),
               F("%.2f RMB", C + highest),
               F("%.2f RMB", C + lowest)};
  out.highRatio = F("%.2f %%", SignedPct(highest / C) * 100);
  out.streakRatio = F("%.2f %%", Pct(bestStreak > 0 ? bestStreak / (C + bestBase) : 0) * 100);
  return out;
}

// A random trade list: up to 40 trades on A, T and an unknown contract, of
// every kind (now and then a signal that is no trade), half-point prices,
// 1 to 6 lots, gaps of 0 seconds to two days.
std::vector<TradeType> RandomTrades(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<TradeType> trades;
  std::int64_t t = At(3, 9, 0) + pick(0, 3 * 86400);
  const int n = pick(1, 40);
  for (int i = 0; i < n; ++i) {
    const int c = pick(0, 19);
    const std::string code = c < 9 ? "A" : c < 18 ? "T" : "U";
    int kind = pick(1, 4);
    if (pick(0, 39) == 0) kind = pick(0, 1) ? SIGNAL_WARNING : SIGNAL_NO;
    trades.push_back(Trade(code, kind, 2000 + 0.5 * pick(0, 4000), pick(1, 6), t));
    t += pick(0, 3) == 0 ? 0 : pick(1, 2 * 86400);
  }
  return trades;
}

void ExpectSeries(const std::vector<MoneyCurvePoint>& curve, const Reference& ref, bool gross) {
  ASSERT_EQ(curve.size(), ref.closes.size());
  for (std::size_t i = 0; i < curve.size(); ++i) {
    EXPECT_TRUE(Near(curve[i].value, gross ? ref.closes[i].cumGross : ref.closes[i].runningNet)) << "close " << i;
    EXPECT_EQ(curve[i].time, static_cast<std::int64_t>(ref.closes[i].time));
  }
}

void ExpectRows(const std::vector<double>& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Near(got[i], expected[i])) << "trade " << i;
}

}  // namespace

TEST(StatsCrossCheck, RandomTradeListsMatchAComputationOfTheirOwn) {
  const ContractFactsTable facts = Contracts();
  for (unsigned seed = 1; seed <= 500 && !::testing::Test::HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<TradeType> trades = RandomTrades(rng);
    const int capitals[] = {10000, 100000, 1000000};
    const int capital = capitals[std::uniform_int_distribution<int>(0, 2)(rng)];
    const std::int64_t start = Time_GetDayStart(static_cast<std::int64_t>(trades.front().tradeTime)) -
                               86400 * std::uniform_int_distribution<int>(0, 5)(rng);
    const std::int64_t end = start + std::uniform_int_distribution<int>(0, 400 * 86400)(rng);
    const Reference ref = Compute(trades, facts);

    // The preview.
    {
      std::vector<TradeType> kept = trades;
      const EvaluationRunInfo run{capital, start, end, "策略", "rb", 1, 3600};
      const EvaluationResult r = CalEvaluationResult(kept, run, facts);
      RefForm f;
      f.capital = capital;
      f.anyKind = true;
      f.start = start;
      f.end = end;
      f.name = "策略";
      f.code = "rb";
      f.cycle = "1小时";
      f.zeroAsZero = true;
      EXPECT_EQ(r.summary, Texts(ref, f).texts);
      for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(Near(kept[i].fee, ref.fees[i])) << "trade " << i;
      ExpectSeries(r.moneyCurve, ref, false);
      ExpectRows(r.rowPoints, ref.rowPoints);
      ExpectRows(r.rowMoney, ref.rowGross);
    }
    // The strategy report record.
    {
      std::vector<TradeType> kept = trades;
      PolicyReportInput in;
      in.capital = capital;
      in.start = start;
      in.end = end;
      in.strategyName = "策略";
      in.cycleValue = 1;
      in.cycleUnit = 86400;
      PolicyReportResult r;
      ASSERT_TRUE(CalPolicyReport(kept, in, facts, r));
      RefForm f;
      f.capital = capital;
      f.start = start;
      f.end = end;
      f.name = "策略";
      f.code = trades.front().strCode;
      f.cycle = "1日";
      f.dateType = 0;
      const RefTexts expected = Texts(ref, f);
      EXPECT_EQ(r.values, expected.texts);
      EXPECT_EQ(r.record.strMaxProfit, expected.highRatio);
      EXPECT_EQ(r.record.strMaxSerProfit, expected.streakRatio);
      EXPECT_EQ(r.record.strReserved1, expected.texts[24]);
      ExpectSeries(r.curve, ref, false);
      ASSERT_EQ(r.closeResults.size(), ref.closes.size());
      for (std::size_t i = 0; i < ref.closes.size(); ++i) EXPECT_TRUE(Near(r.closeResults[i].value, ref.closes[i].net));
      ASSERT_EQ(r.pairs.size(), trades.size());
      for (std::size_t i = 0; i < trades.size(); ++i) {
        EXPECT_TRUE(Near(r.pairs[i].first, ref.rowPoints[i]));
        EXPECT_TRUE(Near(r.pairs[i].second, ref.rowGross[i]));
      }
    }
    // The optimiser.
    {
      const RunContext context{capital, start, end, "策略", "rb", "1 小时"};
      const RunStatisticsResult r = CalRunStatistics(trades, "3", context, facts, 2);
      RefForm f;
      f.capital = capital;
      f.tol = 1e-5;
      f.gross = true;
      f.start = start;
      f.end = end;
      f.name = "策略";
      f.code = "rb";
      f.cycle = "1 小时";
      f.capitalMoney = true;
      const RefTexts expected = Texts(ref, f);
      EXPECT_EQ(r.report, expected.texts);
      const std::vector<std::string>& e = expected.texts;
      EXPECT_EQ(r.row, (std::vector<std::string>{"2", "3", e[24], e[6], e[19], e[22], e[23], e[15], e[18], e[27],
                                                 e[8], e[28] + "-" + e[29]}));
      EXPECT_TRUE(Near(r.stats.compositeScore, expected.score));
      ExpectSeries(r.curve, ref, true);
      ExpectRows(r.runningPoints, ref.rowPoints);
    }
  }
}
