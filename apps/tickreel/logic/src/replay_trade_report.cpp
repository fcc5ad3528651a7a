/*
 * Builds the trade report from a list of fills by pairing closes with the oldest open lots of the
 * same side and contract. Update receives the whole list, newest first, and passes the fills not
 * yet seen to Take in time order; if the list no longer continues the former one, it resets and
 * pairs anew. Take keeps the running sums, extremes and one figure per close in m_figures. Derived
 * and Texts read that state without changing it.
 */
#include "tickreel/logic/replay_trade_report.h"

#include <cmath>
#include <cstdlib>

#include "foundation/timeutil.h"

namespace {

constexpr double kTolerance = 1e-8;

// Odd kinds open and even kinds close: 2 closes what 1 opened, and 4 closes what 3 opened.
bool IsOpen(int kind) { return kind == 1 || kind == 3; }
bool IsClose(int kind) { return kind == 2 || kind == 4; }

// Two fills that agree in these six fields count as the same one. Price and commission are not
// compared, so a change in them alone does not cause a new pairing.
std::tuple<std::string, std::string, std::string, std::string, int, int> Identity(const TradeFillRecord& f) {
  return {f.strCode, f.strTime, f.strTradeNo, f.strReportNo, f.nDirection, f.nTradedVol};
}

std::string Count(int n, const char* unit) { return ReportCountText(n, unit); }

}  // namespace

// The order must match the values returned by Texts, row by row.
const std::vector<std::string>& ReplayTradeReportLabels() {
  static const std::vector<std::string> labels = {
      " 开始日期", " 结束日期", " 初始资金", " 最终净值", " 商品盈亏", " 手续费", " 交易天数",
      " 交易次数", " 交易手数", " 总成交额", " 盈利笔数", " 亏损笔数", " 胜率", " 盈利金额",
      " 亏损金额", " 盈亏比", " 均天盈亏", " 均笔盈亏", " 年收益率", " 总收益率", " 最大连续回测",
      " 最大连续盈利", " 最大持仓手数", " 最大持仓比例", " 期间最大权益", " 期间最小权益"};
  return labels;
}

ReplayTradeReport::ReplayTradeReport(ReplayReportContracts contracts) : m_contracts(std::move(contracts)) {}

// Clears the pairing and the figures but keeps the contract functions; the next Update then takes
// the full list.
void ReplayTradeReport::Reset(double capital) {
  m_capital = capital;
  m_taken = 0;
  m_front = {};
  m_open.clear();
  m_days.clear();
  m_run = 0;
  m_runBase = 0;
  m_figures = ReportFigures{};
}

void ReplayTradeReport::Update(std::span<const TradeFillRecord> newestFirst) {
  const std::size_t n = newestFirst.size();
  // Same length and same newest fill means nothing new, so repeated calls cost little.
  if (n == m_taken && (n == 0 || Identity(newestFirst.front()) == m_front)) return;
  // The fill taken last must sit right behind the new ones; else pair anew.
  if (n < m_taken || (m_taken > 0 && Identity(newestFirst[n - m_taken]) != m_front)) Reset(m_capital);
  // Goes from the oldest new fill to the newest, since pairing depends on time order. With 5 fills
  // and 3 taken, it takes index 1 and then 0.
  for (std::size_t i = n - m_taken; i-- > 0;) Take(newestFirst[i]);
  m_taken = n;
  if (n > 0) m_front = Identity(newestFirst.front());
}

void ReplayTradeReport::Take(const TradeFillRecord& fill) {
  EvaluationStats& s = m_figures.stats;
  const int kind = fill.nDirection;
  const double price = std::atof(fill.price.c_str());
  const double commission = std::atof(fill.dCommision.c_str());
  const int lots = fill.nTradedVol;
  s.turnover += lots * price;
  // The day is the text before the first blank, or the whole text if there is none; the set counts
  // a repeated day once.
  const std::string day = fill.strTime.substr(0, fill.strTime.find(' '));
  if (!day.empty()) m_days.insert(day);
  s.tradeDays = static_cast<int>(m_days.size());

  if (IsOpen(kind)) {
    // Long and short lots of one contract wait in separate queues because the kind is part of the
    // key.
    m_open[{kind, fill.strCode}].push_back({price, lots, commission});
    ++s.openCount;
    s.openLots += lots;
    if (lots > s.maxLots) {
      s.maxLots = lots;
      s.maxLotsMargin = m_contracts.margin ? m_contracts.margin(fill.strCode, price, lots) : 0.0;
    }
    return;
  }
  // Other kinds have counted towards turnover and trading days by now, but touch no position.
  if (!IsClose(kind)) return;

  double points = 0;
  double openFees = 0;
  int v = lots;
  auto queue = m_open.find({kind == 4 ? 3 : 1, fill.strCode});
  if (queue != m_open.end()) {
    std::deque<OpenLots>& q = queue->second;
    // Lots left over once the queue is empty earn no points and no opening fee.
    while (v > 0 && !q.empty()) {
      OpenLots& o = q.front();
      // An opening fee is charged in full when its lots are used up. With 3 lots at 100 (fee 6)
      // and 2 at 110 (fee 4), closing 4 at 120 gives 60 + 10 points and fee 6; the fee of 4 waits
      // for the last lot.
      if (v >= o.lots) {
        openFees += o.commission;
        points += (price - o.price) * o.lots;
        v -= o.lots;
        q.pop_front();
      } else {
        points += (price - o.price) * v;
        o.lots -= v;
        v = 0;
      }
    }
  }
  double result = m_contracts.valueByUnit ? m_contracts.valueByUnit(fill.strCode, points) : points;
  // The points above are close minus open, so a short needs its sign turned: opened at 100 and
  // closed at 90, -10 becomes 10.
  if (kind == 2) {
    result = -result;
    points = -points;
  }
  s.grossProfit += result;
  s.closeFee += commission;
  s.openFee += openFees;
  s.totalFee = s.openFee + s.closeFee;
  s.runningNet = s.grossProfit - s.totalFee;
  // The first close seeds the extremes, so they start from a real result and not from 0. This must
  // precede the increment of closeCount.
  if (s.closeCount == 0) {
    s.maxGross = s.minGross = s.grossProfit;
    s.maxEquity = s.minEquity = s.runningNet;
  }
  ++s.closeCount;
  s.maxEquity = std::max(s.maxEquity, s.runningNet);
  s.minEquity = std::min(s.minEquity, s.runningNet);
  if (result > 0) {
    ++s.winCount;
    s.winSum += result;
    s.maxWin = std::max(s.maxWin, result);
    s.maxGross = std::max(s.maxGross, s.grossProfit);
    // Remembers the gross result before a winning run: from 100, wins of 30 and 20 give a base of
    // 100 and a run of 50. A close at exactly zero neither extends nor ends the run.
    if (m_run == 0) m_runBase = s.grossProfit - result;
    m_run += result;
    if (m_run > s.streakMax) {
      s.streakMax = m_run;
      s.streakBase = m_runBase;
    }
  } else if (result < 0) {
    ++s.lossCount;
    s.lossSum += result;
    s.maxLoss = std::min(s.maxLoss, result);
    s.minGross = std::min(s.minGross, s.grossProfit);
    m_run = 0;
  }
  CloseFigure c;
  c.time = static_cast<double>(Time_StringToTime(fill.strTime, 0));
  c.points = points;
  c.money = result;
  c.closeFee = commission;
  c.openFees = openFees;
  c.net = result - commission - openFees;
  c.cumGross = s.grossProfit;
  c.runningNet = s.runningNet;
  m_figures.closes.push_back(c);
}

DerivedFigures ReplayTradeReport::Derived(const std::string& firstDay, const std::string& lastDay) const {
  FigureRules rules;
  rules.capital = m_capital;
  rules.tolerance = kTolerance;
  rules.beforeFees = true;  // the extremes and the drawdown on the gross result
  rules.start = Time_StringToTime(firstDay, 1);
  rules.end = Time_StringToTime(lastDay, 1);
  return DeriveFigures(m_figures, rules);
}

std::vector<std::string> ReplayTradeReport::Texts(const std::string& firstDay, const std::string& lastDay) const {
  // Before the first fill the rows are there but blank.
  if (m_taken == 0) return std::vector<std::string>(kReplayReportRows);
  const EvaluationStats& s = m_figures.stats;
  const DerivedFigures d = Derived(firstDay, lastDay);
  std::string ratio;
  // Equal sums, including no wins and no losses at all, are settled here and so never reach the
  // division.
  if (s.winSum == -s.lossSum) {
    ratio = "1 : 1";
  } else {
    const double p = FloorRatio(s.winSum, kTolerance);
    const double l = FloorRatio(-s.lossSum, kTolerance);
    ratio = ReportFixed(FloorRatio(p / l, kTolerance), 2) + " : 1";
  }
  const double perLot = s.openLots > 0 ? d.net / s.openLots : 0.0;
  // A ratio that comes out infinite or NaN is shown as zero percent.
  auto percent = [](double fraction) { return std::isfinite(fraction) ? ReportPercentText(fraction) : ReportPercentText(0); };
  return {firstDay,
          lastDay,
          ReportMoneyText(m_capital),
          ReportMoneyText(d.finalEquity),
          ReportMoneyText(s.grossProfit),
          ReportMoneyText(s.totalFee),
          Count(s.tradeDays, " 天"),
          Count(s.openCount, " 次"),
          Count(s.openLots, " 手"),
          ReportMoneyText(s.turnover),
          Count(s.winCount, " 笔"),
          Count(s.lossCount, " 笔"),
          percent(d.winRate),
          ReportMoneyText(s.winSum),
          ReportMoneyText(s.lossSum),
          ratio,
          ReportFixed(d.perDay, 2) + " /天",
          ReportFixed(perLot, 2) + " /笔",
          percent(d.annualReturn),
          percent(d.totalReturn),
          percent(d.drawdown.trueRatio),
          percent(d.streakRatio),
          Count(s.maxLots, " 手"),
          percent(d.maxLotsRatio),
          ReportMoneyText(d.highest),
          ReportMoneyText(d.lowest)};
}
