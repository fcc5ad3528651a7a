// The evaluation program's per-strategy results and their combination.
#include "scorecard/evaluationresults.h"

#include <algorithm>

#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

// Turns one strategy's trades into its report figures, texts and curve, and merges several such
// results into one group result. CalStrategyResult fills the StrategyResult that everything else
// reads; both group entry points feed the same Combine, differing in how they treat strategies
// without trades and an undecided win rate. Texts are found by position, in the strategy's grid as
// in the group's, so their order is a contract with the readers. The trade rows at the end rely on
// profits running parallel to trades.
std::string UnitWord(int unitSeconds) {
  switch (unitSeconds) {
    case 1: return "秒";
    case 60: return "分钟";
    case 3600: return "小时";
    case 86400: return "日";
    default: return {};
  }
}

// Single-precision year fraction of the range: whole days between its
// first and last dates, at least one.
float EvaluationYears(const EvaluationSettings& s) { return RangeYears(s.start, s.end); }

// The distinct days (their starts) of the trades, ascending.
std::vector<std::int64_t> TradeDayStarts(const std::vector<TradeType>& trades) {
  std::vector<std::int64_t> days;
  DayStartCache cache;
  for (const TradeType& t : trades) {
    const std::int64_t day = cache.Get(WholeSeconds(t.tradeTime));
    // A run of trades on one day adds a single entry, so trades in time order give a short,
    // already distinct list; the sort and unique below handle any other order.
    if (days.empty() || days.back() != day) days.push_back(day);
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

}  // namespace

// 5 with 60 gives "5 分钟"; a unit other than the four known ones leaves the count and a trailing
// space.
std::string EvaluationCycleText(int count, int unitSeconds) {
  return Str_Format("%d %s", count, UnitWord(unitSeconds).c_str());
}

std::string EvaluationPeriodText(const EvaluationSettings& settings) {
  return Time_TimeToString(settings.start, 1) + " 至 " + Time_TimeToString(settings.end, 1);
}

StrategyResult CalStrategyResult(const EvaluationStrategy& strategy, const EvaluationSettings& settings,
                                 const ContractFacts& facts) {
  StrategyResult out;
  // Without trades the result stays empty with hasResult false. If the report fails further down,
  // hasResult is false as well but the trades are already in place.
  if (strategy.trades.empty()) return out;
  out.trades = strategy.trades;
  PolicyReportInput input;
  input.capital = settings.capital;
  input.start = settings.start;
  input.end = settings.end;
  input.strategyName = strategy.name;
  input.cycleValue = strategy.cycleCount;
  input.cycleUnit = strategy.cycleUnit;
  input.evaluationProgram = true;
  input.cycleText = EvaluationCycleText(strategy.cycleCount, strategy.cycleUnit);
  input.periodText = EvaluationPeriodText(settings);
  input.dataMode = settings.kLine ? "K线" : "Tick";
  input.runStartTime = settings.runStartTime;
  PolicyReportResult report;
  if (!CalPolicyReport(out.trades, input, facts, report)) return out;
  out.hasResult = true;
  // The list shows the strategy's own contract, whatever the first trade says.
  report.record.strCode = strategy.code;
  report.values[1] = strategy.code;
  out.record = std::move(report.record);
  out.gridTexts = std::move(report.values);
  out.netCurve = std::move(report.curve);
  out.closePL = std::move(report.closeResults);
  out.figures = std::move(report.figures);
  out.derived = std::move(report.derived);
  out.tradeDays = out.figures.stats.tradeDays;
  out.dayStarts = TradeDayStarts(out.trades);
  out.priceDecimals = report.priceDecimals;
  // One entry per trade at the same index, so a row can look up its own profit. Closes carry the
  // index of their trade and fill only that entry; openings keep an entry without a profit.
  out.profits.assign(out.trades.size(), {});
  for (const CloseFigure& c : out.figures.closes) {
    if (c.trade < out.profits.size()) out.profits[c.trade] = {true, c.points, c.money};
  }
  return out;
}

// A fraction, not a percentage: 3 wins and 1 loss give 0.75. With nothing decided it is 0 instead
// of a division by zero.
double CombinedWinRate(int wins, int losses) {
  const int decided = wins + losses;
  return decided > 0 ? static_cast<double>(wins) / decided : 0.0;
}

GroupResult Group_Evaluate(const std::vector<StrategyResult>& results, const EvaluationSettings& settings) {
  std::vector<const StrategyResult*> pointers;
  // Borrowed pointers spare a copy of every result; they are needed only until the call returns.
  pointers.reserve(results.size());
  for (const StrategyResult& r : results) pointers.push_back(&r);
  return Group_Evaluate(pointers, settings);
}

namespace {

// How the two views of a combination show the win rate when no close was
// won or lost: the combined result of a run ("组合结果") 0.00 %, the
// combination list 1.00 %. Otherwise both show the true rate.
enum class WinRateRule { ZeroWhenUndecided, FloorWhenUndecided };

double WinRateOf(int wins, int losses, WinRateRule rule) {
  // The floor applies only when nothing was decided: 0 wins and 5 losses still give a true 0 under
  // either rule.
  if (wins + losses > 0 || rule == WinRateRule::ZeroWhenUndecided) return CombinedWinRate(wins, losses);
  return 0.01;
}

// The combined figures of the given strategies. With `countIdle` a given
// strategy without trades is a member too: it adds its capital to the final
// equity and nothing else; otherwise only those that traded count, and at
// least two must have.
GroupResult Combine(std::span<const StrategyResult* const> results, const EvaluationSettings& settings,
                    bool countIdle, WinRateRule winRate, const std::string& name) {
  GroupResult g;
  std::vector<const StrategyResult*> used;
  std::vector<std::int64_t> allDays;
  int idle = 0;
  for (const StrategyResult* r : results) {
    if (r == nullptr || !r->hasResult) {
      // A zero is added for a skipped entry too, so tradeDayCounts stays in step with the input. A
      // null entry is never counted as idle.
      g.tradeDayCounts.push_back(0);
      if (r != nullptr && countIdle) ++idle;
      continue;
    }
    used.push_back(r);
    // Results made elsewhere may come without their days.
    const std::vector<std::int64_t> own = r->dayStarts.empty() ? TradeDayStarts(r->trades) : r->dayStarts;
    g.tradeDayCounts.push_back(static_cast<int>(own.size()));
    allDays.insert(allDays.end(), own.begin(), own.end());
  }
  std::sort(allDays.begin(), allDays.end());
  // Days shared by several strategies count once: days {1, 2} and {2, 3} give 3 trade days, though
  // each strategy's own count is 2. The tail that unique leaves behind is not erased, since only
  // the number is used.
  g.tradeDays = static_cast<int>(std::unique(allDays.begin(), allDays.end()) - allDays.begin());
  // With idle members counted, one member of either kind is enough; otherwise two must have
  // traded. The early return still carries the day counts but no texts.
  if (countIdle ? used.size() + static_cast<std::size_t>(idle) == 0 : used.size() < 2) return g;
  g.hasResult = true;
  // Idle members raise k and so the total capital, which dilutes the ratios: two that traded and
  // one idle at 100000 each give a total of 300000.
  const int k = static_cast<int>(used.size()) + idle;
  g.strategies = k;

  // Close profits of all strategies in time order; one point per second.
  std::vector<MoneyCurvePoint> closes;
  for (const StrategyResult* r : used) closes.insert(closes.end(), r->closePL.begin(), r->closePL.end());
  std::stable_sort(closes.begin(), closes.end(),
                   [](const MoneyCurvePoint& a, const MoneyCurvePoint& b) { return a.time < b.time; });
  double running = 0;
  std::vector<double> values;
  std::vector<double> times;
  for (std::size_t i = 0; i < closes.size();) {
    const std::int64_t t = closes[i].time;
    // All closes of one second are added before a point is made, so their order within it cannot
    // create a false dip in the drawdown. Closes of +5 and -2 at second 10 and +4 at second 12
    // give the points 3 and 7.
    for (; i < closes.size() && closes[i].time == t; ++i) running += closes[i].value;
    g.curve.push_back({running, t});
    values.push_back(running);
    times.push_back(static_cast<double>(t));
  }

  // An idle member ends with the capital it began with, so the final equity starts from those
  // amounts.
  double finalSum = static_cast<double>(idle) * settings.capital, gross = 0, fees = 0, turnover = 0, winSum = 0, lossSum = 0, highest = 0, lowest = 0;
  int trades = 0, lots = 0, wins = 0, losses = 0, maxLots = 0;
  double maxWin = 0, maxLoss = 0, maxLotsRatio = 0;
  for (const StrategyResult* r : used) {
    const EvaluationStats& s = r->figures.stats;
    const DerivedFigures& d = r->derived;
    finalSum += d.finalEquity;
    gross += s.grossProfit;
    fees += s.totalFee;
    trades += s.openCount;
    lots += s.openLots;
    turnover += s.turnover;
    wins += s.winCount;
    losses += s.lossCount;
    winSum += s.winSum;
    lossSum += s.lossSum;
    // These add up each strategy's own extremes, whenever they were reached; they are not the
    // extremes of the merged curve.
    highest += d.highest;
    lowest += d.lowest;
    // Both start at 0, so a group without a winning close shows 0 here. The lot figures below are
    // likewise the largest of a single strategy, not of positions held together.
    maxWin = std::max(maxWin, s.maxWin);
    maxLoss = std::min(maxLoss, s.maxLoss);
    maxLots = std::max(maxLots, d.maxLots);
    maxLotsRatio = std::max(maxLotsRatio, d.maxLotsRatio);
  }
  const double capital = settings.capital;
  const double total = capital * k;
  const double net = gross - fees;
  const double tol = 1e-8;
  // Must come before the texts, which use its ratio for the score and its dates, money and true
  // ratio for display.
  g.drawdown = CalMaxDrawdown(values, times, capital, k, tol);
  const double netRatio = FloorRatioSigned(finalSum / total, tol);
  // Readers pick these by index: the search takes its score from texts[24], and Group_ListRow
  // counts from 1. An entry inserted in the middle would shift every later one, so the two blanks
  // must keep their places. The period comes from the first strategy that traded, or from the
  // settings if none did; the per-day and per-lot figures divide by at least 1.
  g.texts = {
      name,
      "",
      "",
      used.empty() ? Time_TimeToString(settings.start, 1) : used.front()->gridTexts[3],
      used.empty() ? Time_TimeToString(settings.end, 1) : used.front()->gridTexts[4],
      ReportMoneyText(total),
      ReportMoneyText(finalSum),
      ReportMoneyText(gross),
      ReportMoneyText(fees),
      ReportCountText(g.tradeDays, " 天"),
      ReportCountText(trades, " 次"),
      ReportCountText(lots, " 手"),
      ReportMoneyText(turnover),
      ReportCountText(wins, " 笔"),
      ReportCountText(losses, " 笔"),
      ReportPercentText(WinRateOf(wins, losses, winRate)),
      ReportMoneyText(winSum),
      ReportMoneyText(lossSum),
      FormatProfitLossRatio(wins, losses, winSum, lossSum, tol),
      Str_Format("%.2f", netRatio),
      Str_Format("%.2f /天", net / (g.tradeDays > 0 ? g.tradeDays : 1)),
      Str_Format("%.2f /笔", net / (lots > 0 ? lots : 1)),
      ReportPercentText(net / static_cast<float>(static_cast<float>(total) * EvaluationYears(settings))),
      ReportPercentText(net / total),
      Str_Format("%.2f", netRatio / g.drawdown.ratio),
      ReportMoneyText(maxWin),
      ReportMoneyText(maxLoss),
      ReportPercentText(g.drawdown.trueRatio),
      Time_TimeToString(g.drawdown.start, 0),
      Time_TimeToString(g.drawdown.end, 0),
      ReportMoneyText(g.drawdown.money),
      ReportCountText(maxLots, " 手"),
      ReportPercentText(maxLotsRatio),
      ReportMoneyText(total + highest),
      ReportMoneyText(total + lowest),
  };
  return g;
}

}  // namespace

// Null entries and strategies without a result are left out, and fewer than two with one give
// hasResult false.
GroupResult Group_Evaluate(std::span<const StrategyResult* const> results, const EvaluationSettings& settings) {
  return Combine(results, settings, false, WinRateRule::ZeroWhenUndecided, "组合结果");
}

// Used for the combination search, where a chosen strategy that never traded still ties up its
// capital and so belongs in the figures.
GroupResult Group_EvaluateMembers(std::span<const StrategyResult* const> members, const EvaluationSettings& settings,
                                  const std::string& name) {
  return Combine(members, settings, true, WinRateRule::FloorWhenUndecided, name);
}

// The ten headings match the cells of EvaluationTradeRowOf one for one; change both together.
const std::array<const char*, 10>& EvaluationTradeHeaders() {
  static const std::array<const char*, 10> kHeaders = {"序号", "合约", "买卖", "开平", "价格",
                                                       "手数", "手续费", "盈亏点数", "盈亏金额", "成交时间"};
  return kHeaders;
}

std::vector<EvaluationTradeRow> EvaluationTradeRows(const StrategyResult& result) {
  return EvaluationTradeRows(result, 0, result.trades.size());
}

// Covers from up to but not including to, cut off at the last trade; a start at or past the end
// gives no rows. Numbering follows the whole list, so a page starting at 100 shows 101 first.
std::vector<EvaluationTradeRow> EvaluationTradeRows(const StrategyResult& result, std::size_t from, std::size_t to) {
  std::vector<EvaluationTradeRow> rows;
  to = std::min(to, result.trades.size());
  rows.reserve(to > from ? to - from : 0);
  ReportTimeText times;
  for (std::size_t i = from; i < to; ++i) {
    const bool closes = i < result.profits.size() && result.profits[i].hasProfit;
    rows.push_back(
        EvaluationTradeRowOf(i, result.trades[i], closes ? &result.profits[i] : nullptr, result.priceDecimals, times));
  }
  return rows;
}

EvaluationTradeRow EvaluationTradeRowOf(std::size_t index, const TradeType& t,
                                        const StrategyResult::TradeProfit* profit, int decimals,
                                        ReportTimeText& times) {
  const int kind = t.direction;
  EvaluationTradeRow row;
  row[0] = std::to_string(index + 1);
  row[1] = t.strCode;
  // Buying opens a long or closes a short, so LONG_BUY and SHORT_SELL share 买, while SHORT_BUY,
  // which opens a short, shows 卖 and 开. Any other direction leaves both cells blank.
  row[2] = kind == LONG_BUY || kind == SHORT_SELL ? "买" : kind == SHORT_BUY || kind == LONG_SELL ? "卖" : "";
  row[3] = kind == LONG_BUY || kind == SHORT_BUY ? "开" : kind == LONG_SELL || kind == SHORT_SELL ? "平" : "";
  row[4] = ReportFixed(t.price, decimals);
  row[5] = std::to_string(t.vol);
  row[6] = ReportFixed(t.fee, 2);
  // Without a profit both cells stay empty, which tells an opening from a close that made exactly
  // 0.
  if (profit != nullptr) {
    row[7] = ReportFixed(profit->points, decimals);
    row[8] = ReportFixed(profit->money, decimals);
  }
  row[9] = times.Format(WholeSeconds(t.tradeTime));
  return row;
}
