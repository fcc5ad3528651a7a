// The report statistics: the pass over a trade list, the drawdown walk, the
// derived figures with their clamps, and the texts of the 35 report rows.
#include "reports/report_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

// A direction that is neither opening nor closing matches neither test. Such a trade pays no fee
// and touches no queue, yet still counts in turnover, trade days and rows.
bool IsOpening(int kind) { return kind == SHORT_BUY || kind == LONG_BUY; }
bool IsClosing(int kind) { return kind == SHORT_SELL || kind == LONG_SELL; }

// Distinct local calendar dates. Trades come mostly in time order, so the day
// of the previous trade answers most of them without a time-zone conversion
// (and days found before, by any report, need none).
class DaySet {
 public:
  void Add(std::int64_t t) {
    const std::int64_t day = m_cache.Get(t);
    // m_last starts at 0, which could also be a real day value, so the emptiness check makes sure
    // the first trade is inserted.
    if (day == m_last && !m_days.empty()) return;
    m_last = day;
    m_days.insert(day);
  }
  int Count() const { return static_cast<int>(m_days.size()); }

 private:
  DayStartCache m_cache;
  std::int64_t m_last = 0;
  std::unordered_set<std::int64_t> m_days;
};

// One opening trade waiting to be closed. lots shrinks as closes consume it, while fee stays whole
// until the last lot is taken.
struct OpenEntry {
  double price;
  int lots;
  double fee;
};

}  // namespace

namespace {

// The text of ReportFixedTo for `d` of 0 to 8 decimals when it follows from
// v x 10^d rounded to a whole number: the product is within a thousandth of
// its true value below 2^40, so only a value within that of a half (a tie, or
// close to one) needs the exact decimal expansion. 0 when it does (or for
// NaN and infinities), else the length written.
std::size_t FixedByScaling(char* out, double v, int d) {
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static constexpr std::uint64_t kUnit[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (d < 0 || d > 8) return 0;
  const double scaled = std::fabs(v) * kScale[d];
  if (!(scaled < 1099511627776.0)) return 0;  // 2^40; also NaN
  const double whole = std::floor(scaled);
  const double part = scaled - whole;
  // With 2 decimals, 2.345 scales to about 234.5 and is left to the exact conversion, since the
  // product's rounding error could tip it either way. 1.236 scales to 123.6 and safely becomes
  // 124.
  if (std::fabs(part - 0.5) < 1.0 / 1024) return 0;
  const std::uint64_t n = static_cast<std::uint64_t>(whole) + (part > 0.5 ? 1 : 0);
  char* at = out;
  if (v < 0 && n != 0) *at++ = '-';  // a value that rounds to zero has no sign
  const std::uint64_t unit = kUnit[d];
  at = std::to_chars(at, at + 24, n / unit).ptr;
  if (d > 0) {
    *at++ = '.';
    std::uint64_t fraction = n % unit;
    // Digits are filled from the right so that leading zeros of the fraction survive: 3.05 with 2
    // decimals gives n = 305, whole part 3 and fraction 5, written as "05".
    for (int k = d - 1; k >= 0; --k) {
      at[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    at += d;
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

// out needs room for kReportFixedRoom characters. Use the returned length to find the end, because
// the usual paths write no terminating null. Requests for 9 to 17 decimals always take the exact
// conversion.
std::size_t ReportFixedTo(char* out, double v, int decimals) {
  const int d = std::clamp(decimals, 0, 17);
  if (const std::size_t n = FixedByScaling(out, v, d)) return n;
  const auto [end, ec] = std::to_chars(out, out + kReportFixedRoom, v, std::chars_format::fixed, d);
  if (ec != std::errc()) {
    // Reached when the number does not fit. snprintf cuts the text short and reports the length it
    // wanted, so the result is capped at the characters actually stored.
    const int n = std::snprintf(out, kReportFixedRoom, "%.*f", d, v);
    return n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), kReportFixedRoom - 1);
  }
  std::size_t n = static_cast<std::size_t>(end - out);
  // "-0.00": a value that rounds to zero prints without a sign.
  if (n > 1 && out[0] == '-' && std::all_of(out + 1, out + n, [](char c) { return c == '0' || c == '.'; })) {
    // Source and target overlap by all but one character, which memmove allows and memcpy does
    // not.
    std::memmove(out, out + 1, n - 1);
    --n;
  }
  return n;
}

std::string ReportFixed(double v, int decimals) {
  char text[kReportFixedRoom];
  return std::string(text, ReportFixedTo(text, v, decimals));
}

// Signs are dropped, so 300 against -150 reads "2.00 : 1". A zero loss gives a plain "0.00"
// without the " : 1" ending.
std::string ReportRatioText(double profit, double loss) {
  return loss == 0 ? std::string("0.00") : ReportFixed(std::fabs(profit) / std::fabs(loss), 2) + " : 1";
}
std::string ReportMoneyText(double v) { return ReportFixed(v, 2) + " RMB"; }
std::string ReportPercentText(double v) { return ReportFixed(v * 100, 2) + " %"; }
// The unit is appended as given, so callers put the separating space into it.
std::string ReportCountText(double v, const char* unit) { return Str_Format("%.0f", v) + unit; }

// The pass's state between trades: the open queues, the money per point of
// each contract met, the trade days and the winning streak.
struct ReportFigurePass::State {
  std::deque<OpenEntry> shortQueue;
  std::deque<OpenEntry> longQueue;
  std::unordered_map<std::string, double> pointMoney;
  DaySet days;
  double cumPoints = 0;
  double cumGross = 0;
  double streak = 0;
  double streakBase = 0;
};

ReportFigurePass::ReportFigurePass(const ContractFacts& facts) : m_facts(facts), m_state(std::make_unique<State>()) {}
// Defaulted here rather than where State is only declared, because unique_ptr needs the complete
// type to delete it.
ReportFigurePass::~ReportFigurePass() = default;

// Trades must be added in the order they happened: closes consume the oldest entries first, and a
// close that comes before its opening finds nothing to match. The totals are refreshed on every
// call, so the figures are current after each trade.
void ReportFigurePass::Add(const TradeType& t) {
  ReportFigures& out = m_figures;
  EvaluationStats& s = out.stats;
  State& st = *m_state;
  const ContractFacts& facts = m_facts;
  const std::size_t i = out.fees.size();
  // Every trade gets a slot, whatever its kind, which keeps fees indexed like the trade list.
  // ApplyFees relies on that.
  out.fees.push_back(0.0);
  const int kind = t.direction;
  if (IsOpening(kind)) {
    const double fee = ReportTradeFee(t, facts);
    out.fees[i] = fee;
    s.openFee += fee;
    (kind == LONG_BUY ? st.longQueue : st.shortQueue).push_back({t.price, t.vol, fee});
    ++s.openCount;
    s.openLots += t.vol;
  } else if (IsClosing(kind)) {
    const double fee = ReportTradeFee(t, facts);
    out.fees[i] = fee;
    s.closeFee += fee;
    std::deque<OpenEntry>& queue = kind == LONG_SELL ? st.longQueue : st.shortQueue;
    double points = 0;
    double openFees = 0;
    int remaining = t.vol;
    // First in, first out. With 2 lots opened at 100 and 3 at 110, closing 4 at 120 takes 2 x 20
    // and then 2 x 10, so 60 points, and leaves 1 lot at 110. Lots beyond what the queue holds add
    // no points.
    while (remaining > 0 && !queue.empty()) {
      OpenEntry& e = queue.front();
      const double d = t.price - e.price;
      // A partly closed entry keeps its place at the front and its opening fee is not charged yet.
      // The close that takes its last lot bears the whole fee.
      if (e.lots > remaining) {
        e.lots -= remaining;
        points += d * remaining;
        remaining = 0;
      } else {
        points += d * e.lots;
        openFees += e.fee;
        remaining -= e.lots;
        queue.pop_front();
      }
    }
    // The loop measures closing price minus opening price, which is a long position's gain. A
    // short one gains when the price falls, hence the change of sign.
    if (kind == SHORT_SELL) points = -points;
    // The contract's terms are asked for once per code, and that value serves all its later closes
    // in this pass.
    auto known = st.pointMoney.find(t.strCode);
    if (known == st.pointMoney.end())
      known = st.pointMoney.emplace(t.strCode, facts.Terms(t.strCode).onePriceMoney).first;
    const double money = points * known->second;
    CloseFigure c;
    c.trade = i;
    c.time = t.tradeTime;
    c.points = points;
    c.money = money;
    c.closeFee = fee;
    c.openFees = openFees;
    c.net = money - (fee + openFees);
    st.cumPoints += points;
    st.cumGross += money;
    s.runningNet += c.net;
    c.cumPoints = st.cumPoints;
    c.cumGross = st.cumGross;
    c.runningNet = s.runningNet;
    // The first close seeds the extremes, so they are values really reached: if the first result
    // is -50, the maximum starts at -50 and not at 0.
    if (s.closeCount == 0) {
      s.maxEquity = s.minEquity = s.runningNet;
      s.maxGross = s.minGross = st.cumGross;
    }
    ++s.closeCount;
    // The extremes follow every close, a close that neither won nor lost
    // included: its commissions still move the running result.
    s.maxEquity = std::max(s.maxEquity, s.runningNet);
    s.minEquity = std::min(s.minEquity, s.runningNet);
    s.maxGross = std::max(s.maxGross, st.cumGross);
    s.minGross = std::min(s.minGross, st.cumGross);
    // Wins and losses are judged on money before fees. A close of exactly zero counts as neither
    // and does not end a winning streak.
    if (money > 0) {
      ++s.winCount;
      s.winSum += money;
      s.maxWin = std::max(s.maxWin, money);
      // The base is the running result with this win's gross money taken out again but its fees
      // kept in. From 200, a win of 100 with fees of 5 leads to 295, so the base is 195.
      if (st.streak == 0) st.streakBase = s.runningNet - money;
      st.streak += money;
      if (st.streak > s.streakMax) {
        // The longest run and its base are stored together, since DeriveFigures divides one by a
        // sum containing the other.
        s.streakMax = st.streak;
        s.streakBase = st.streakBase;
      }
    } else if (money < 0) {
      ++s.lossCount;
      s.lossSum += money;
      s.maxLoss = std::min(s.maxLoss, money);
      st.streak = 0;
    }
    out.closes.push_back(c);
  }
  if (IsOpening(kind) || IsClosing(kind)) {
    // The strict comparison keeps the first of several equally large trades, so the margin is the
    // one at that trade's price.
    if (t.vol > s.maxLots) {
      s.maxLots = t.vol;
      s.maxLotsMargin = facts.Margin(t.strCode, t.price, t.vol);
    }
  }
  if (t.vol > s.maxLotsAnyKind) {
    s.maxLotsAnyKind = t.vol;
    s.maxLotsAnyKindMargin = facts.Margin(t.strCode, t.price, t.vol);
  }
  s.turnover += t.vol * t.price;
  st.days.Add(WholeSeconds(t.tradeTime));
  // One row per trade, not per close: a trade that closes nothing repeats the sums reached so far.
  out.rows.push_back({st.cumPoints, st.cumGross});
  s.totalFee = s.openFee + s.closeFee;
  s.tradeDays = st.days.Count();
  s.grossProfit = st.cumGross;
}

void ReportFigurePass::Reserve(std::size_t trades) {
  m_figures.fees.reserve(trades);
  m_figures.rows.reserve(trades);
  m_figures.closes.reserve(trades / 2 + 1);  // a close every other trade, mostly
}

ReportFigures CalReportFigures(const std::vector<TradeType>& trades, const ContractFacts& facts) {
  ReportFigurePass pass(facts);
  pass.Reserve(trades.size());
  for (const TradeType& t : trades) pass.Add(t);
  return pass.Take();
}

double ReportTradeFee(const TradeType& trade, const ContractFacts& facts) {
  if (IsOpening(trade.direction)) return facts.OpenCommission(trade.strCode, trade.price, trade.vol);
  if (IsClosing(trade.direction)) return facts.CloseCommission(trade.strCode, trade.price, trade.vol);
  return 0;
}

// Fees are matched by position alone, so figures must come from this same list in the same order.
// If the lengths differ, the surplus trades keep the fee they had.
void ApplyFees(std::vector<TradeType>& trades, const ReportFigures& figures) {
  for (std::size_t i = 0; i < trades.size() && i < figures.fees.size(); ++i) trades[i].fee = figures.fees[i];
}

// Raises anything clearly below 0.01, negatives included, to 0.01, so the result can serve as a
// divisor. With a tiny tolerance, 0.004 becomes 0.01 and 0.25 stays.
double FloorRatio(double v, double tolerance) { return v - 0.01 < -tolerance ? 0.01 : v; }

// Keeps a loss negative instead of lifting it to 0.01: with a tiny tolerance, -0.005 becomes
// -0.01, -0.3 stays as it is, and positive values follow FloorRatio.
double FloorRatioSigned(double v, double tolerance) {
  if (v > -tolerance) return FloorRatio(v, tolerance);
  return v + 0.01 > tolerance ? -0.01 : v;
}

// Walks the values once, holding the current peak and the lowest point since. For 100, 80, 120,
// 90, 95 the falls are 20 and 30, so the result is 30, from the time of 120 to the time of 90. Of
// equal falls the earliest is kept.
DrawdownFigure CalMaxDrawdown(const std::vector<double>& values, const std::vector<double>& times, double capital,
                              double multiplier, double tolerance) {
  DrawdownFigure dd;
  const std::size_t n = std::min(values.size(), times.size());
  if (n > 0) {
    double peak = values[0];
    double peakTime = times[0];
    double trough = 0;
    double troughTime = 0;
    bool falling = false;
    auto judge = [&] {
      if (falling && peak - trough > dd.money) {
        dd.money = peak - trough;
        dd.peak = peak;
        dd.start = WholeSeconds(peakTime);
        dd.end = WholeSeconds(troughTime);
      }
    };
    for (std::size_t i = 1; i < n; ++i) {
      const double u = values[i];
      if (u > peak) {
        // The finished fall must be judged before the peak is replaced, because judge reads the
        // old peak and its time.
        judge();
        peak = u;
        peakTime = times[i];
        falling = false;
      } else if (u < peak) {
        if (!falling || u < trough) {
          trough = u;
          troughTime = times[i];
        }
        falling = true;
      }
    }
    // The last fall may never have been followed by a new peak, so it is judged here.
    judge();
  }
  // The fall is measured against the equity at its peak: with capital 1000, multiplier 1, peak 120
  // and a fall of 30, the ratio is 30 / 1120, about 0.027.
  double divisor = capital * multiplier + dd.peak;
  if (divisor == 0) divisor = 1000000;
  dd.trueRatio = dd.money / divisor;
  dd.ratio = FloorRatio(dd.trueRatio, tolerance);
  return dd;
}

float RangeYears(std::int64_t start, std::int64_t end) {
  // Whole days only, and at least one: 36 hours count as 1 day, as does an empty or reversed
  // range, so the yearly return is not divided by zero years.
  std::int64_t days = (end - start) / 86400;
  if (days < 1) days = 1;
  return static_cast<float>(static_cast<double>(days) / 365.0);
}

// Compares the average win with the average loss: 300 over 3 wins against -100 over 2 losses gives
// 100 / 50, "2.00 : 1". With no losses the divisor becomes 0.01, so the ratio turns very large;
// with no closes at all both sides are 0.01 and it reads "1.00 : 1".
std::string FormatProfitLossRatio(int winCount, int lossCount, double winSum, double lossSum, double tolerance) {
  const double win = FloorRatio(winSum, tolerance);
  const double loss = FloorRatio(std::fabs(lossSum), tolerance);
  const double ratio = (win / (winCount > 0 ? winCount : 1)) / (loss / (lossCount > 0 ? lossCount : 1));
  return ReportFixed(FloorRatio(ratio, tolerance), 2) + " : 1";
}

std::string CycleText(int count, int unitSeconds) {
  switch (unitSeconds) {
    case 1: return Str_Format("%d秒", count);
    case 60: return Str_Format("%d分钟", count);
    case 3600: return Str_Format("%d小时", count);
    case 86400: return Str_Format("%d日", count);
    // Any other unit length gives an empty text.
    default: return {};
  }
}

// Has one value per close, in the same order as CloseTimes, because CalMaxDrawdown pairs the two
// by index.
std::vector<double> RunningSeries(const ReportFigures& figures, bool beforeFees) {
  std::vector<double> values;
  values.reserve(figures.closes.size());
  for (const CloseFigure& c : figures.closes) values.push_back(beforeFees ? c.cumGross : c.runningNet);
  return values;
}

std::vector<double> CloseTimes(const ReportFigures& figures) {
  std::vector<double> times;
  times.reserve(figures.closes.size());
  for (const CloseFigure& c : figures.closes) times.push_back(c.time);
  return times;
}

DerivedFigures DeriveFigures(const ReportFigures& figures, const FigureRules& rules) {
  const EvaluationStats& s = figures.stats;
  const double capital = rules.capital;
  const double tol = rules.tolerance;
  DerivedFigures d;
  // totalFee includes opening fees of positions still open, while runningNet charges them only on
  // closing. The two results can therefore differ when the list ends with open lots.
  d.net = s.grossProfit - s.totalFee;
  d.finalEquity = capital + s.grossProfit - s.totalFee;
  // Closes that neither won nor lost are left out: 3 wins, 1 loss and 2 even closes give a win
  // rate of 0.75.
  const int decided = s.winCount + s.lossCount;
  // Percentages show what they are (a return of 0.3 % reads 0.30 %, no win
  // reads 0.00 %); only the score's divisor is kept from zero.
  d.winRate = decided > 0 ? static_cast<double>(s.winCount) / decided : 0;
  d.perDay = s.tradeDays > 0 ? d.net / s.tradeDays : 0;
  // openLots above zero implies at least one opening trade, so openCount is not zero here.
  d.perTrade = s.openLots > 0 ? d.net / s.openCount : 0;
  // The year fraction and the divisor are single-precision numbers.
  const float years = RangeYears(rules.start, rules.end);
  const float divisor = static_cast<float>(capital) * years;
  d.annualReturn = d.net / divisor;
  d.totalReturn = d.net / capital;
  d.netRatio = FloorRatioSigned(d.finalEquity / capital, tol);
  // Both extremes are running results counted from zero, without the capital. ReportTexts adds the
  // capital when it prints them as equity.
  d.highest = rules.beforeFees ? s.maxGross : s.maxEquity;
  d.lowest = rules.beforeFees ? s.minGross : s.minEquity;
  d.highRatio = d.highest / capital;
  // The streak is measured against the equity it started from: 300 won from a base of 200 on a
  // capital of 1000 gives 0.25.
  d.streakRatio = s.streakMax > 0 ? s.streakMax / (capital + s.streakBase) : 0;
  d.maxLots = rules.largestOfAnyKind ? s.maxLotsAnyKind : s.maxLots;
  d.maxLotsRatio = (rules.largestOfAnyKind ? s.maxLotsAnyKindMargin : s.maxLotsMargin) / capital;
  d.drawdown = CalMaxDrawdown(RunningSeries(figures, rules.beforeFees), CloseTimes(figures), capital, 1, tol);
  // Uses the floored drawdown ratio, so a tiny fall cannot blow up the score, whereas the report
  // row prints trueRatio.
  d.score = d.netRatio / d.drawdown.ratio;
  d.profitLossRatio = FormatProfitLossRatio(s.winCount, s.lossCount, s.winSum, s.lossSum, tol);
  return d;
}

// The texts are positional: element i belongs to ReportRowLabel(i). A row added, moved or removed
// here needs the same change in kLabels, and kReportRowCount must match.
std::vector<std::string> ReportTexts(const ReportFigures& figures, const DerivedFigures& d, const FigureRules& rules,
                                     const ReportTextForm& form) {
  const EvaluationStats& s = figures.stats;
  const double capital = rules.capital;
  auto timeText = [&](std::int64_t t) { return t == 0 && form.zeroTimeAsZero ? std::string("0") : Time_TimeToString(t, 0); };
  return {
      form.strategyName,
      form.contractCode,
      form.cycleText,
      Time_TimeToString(rules.start, form.dateTextType),
      Time_TimeToString(rules.end, form.dateTextType),
      form.capitalAsMoney ? ReportMoneyText(capital) : Str_Format("%.0f", capital),
      ReportMoneyText(d.finalEquity),
      ReportMoneyText(s.grossProfit),
      ReportMoneyText(s.totalFee),
      ReportCountText(s.tradeDays, " 天"),
      ReportCountText(s.openCount, " 次"),
      ReportCountText(s.openLots, " 手"),
      ReportMoneyText(s.turnover),
      ReportCountText(s.winCount, " 笔"),
      ReportCountText(s.lossCount, " 笔"),
      ReportPercentText(d.winRate),
      ReportMoneyText(s.winSum),
      ReportMoneyText(s.lossSum),
      d.profitLossRatio,
      ReportFixed(d.netRatio, 2),
      ReportFixed(d.perDay, 2) + " /天",
      ReportFixed(d.perTrade, 2) + " /笔",
      ReportPercentText(d.annualReturn),
      ReportPercentText(d.totalReturn),
      ReportFixed(d.score, 2),
      ReportMoneyText(s.maxWin),
      ReportMoneyText(s.maxLoss),
      ReportPercentText(d.drawdown.trueRatio),
      timeText(d.drawdown.start),
      timeText(d.drawdown.end),
      ReportMoneyText(d.drawdown.money),
      ReportCountText(d.maxLots, " 手"),
      ReportPercentText(d.maxLotsRatio),
      ReportMoneyText(capital + d.highest),
      ReportMoneyText(capital + d.lowest),
  };
}

std::string ReportRowLabel(int i) {
  static const char* const kLabels[kReportRowCount] = {
      "策略名称", "测试合约", "测试周期", "开始日期", "结束日期", "初始资金", "最终净值",
      "商品盈亏", "手续费", "交易天数", "交易次数", "交易手数", "总成交额", "盈利笔数",
      "亏损笔数", "胜率", "盈利金额", "亏损金额", "盈亏比", "净值", "均天盈亏",
      "均笔盈亏", "年收益率", "总收益率", "综合评分", "最大单笔盈利", "最大单笔亏损",
      "最大连续回撤", "最大回撤时起", "最大回撤时止", "最大回撤资金", "最大持仓手数",
      "最大持仓比例", "期间最大权益", "期间最小权益"};
  // An index outside the table gives an empty label instead of reading past the array.
  return i >= 0 && i < kReportRowCount ? kLabels[i] : std::string();
}
