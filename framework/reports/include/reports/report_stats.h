// The report statistics of a back-test: one pass over a strategy's trade list
// and the figures, clamps and texts derived from it. The editor's preview
// summary, the strategy report record (terminal and evaluation program) and
// the optimiser's run statistics are views of this one computation
// (preview_summary.h, policy_report.h, run_statistics.h); they differ only in
// the rules they pass in (`FigureRules`, `ReportTextForm`).
//
// The pass: every trade of kind 1 or 3 (opening) gets its opening commission
// and joins the first-in first-out queue of its kind; every trade of kind 2 or
// 4 (closing) gets its closing commission and is matched at once against the
// queue of the kind it closes (4 closes 3, 2 closes 1), oldest first: an open
// entry used up is removed and its whole commission joins the close, an entry
// larger than what is left to close is reduced and keeps its commission for a
// later close, lots beyond the open lots earn nothing. The points of a close of
// kind 2 change sign. Money = points x the money per price point of the
// close's contract. Any other kind only counts towards turnover and trade days.
// So a close pairs only with openings before it in the list, and in every view
// 交易手数 counts the lots of the opening trades.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/public.h"
#include "platform/timezone.h"
#include "reports/contract_facts.h"

// Sums, counts and extremes of one pass (all 0 at the start).
struct EvaluationStats {
  double grossProfit = 0;  // money of all closes, before commissions
  double openFee = 0;      // commissions of the opening trades
  double closeFee = 0;     // commissions of the closing trades
  double totalFee = 0;
  int tradeDays = 0;  // distinct local dates among all trades
  int openCount = 0;  // opening trades
  int openLots = 0;   // lots of the opening trades (交易手数)
  double turnover = 0;  // price x lots over all trades, no multiplier
  int closeCount = 0;
  int winCount = 0;  // closes with money above 0
  int lossCount = 0;  // closes with money below 0
  double winSum = 0;
  double lossSum = 0;  // negative or 0
  double maxWin = 0;
  double maxLoss = 0;  // most negative close, 0 when none lost
  double runningNet = 0;  // money less every commission charged with the closes so far
  // Extremes after every close (set by the first close): of the running net
  // result and of the cumulative money before commissions.
  double maxEquity = 0;
  double minEquity = 0;
  double maxGross = 0;
  double minGross = 0;
  // Largest single opening or closing trade and its margin; the same over
  // trades of every kind.
  int maxLots = 0;
  double maxLotsMargin = 0;
  int maxLotsAnyKind = 0;
  double maxLotsAnyKindMargin = 0;
  // Largest sum of consecutive winning closes and the running net result
  // before that streak began.
  double streakMax = 0;
  double streakBase = 0;
};

// One closing trade.
struct CloseFigure {
  std::size_t trade = 0;  // index in the trade list
  double time = 0;        // its tradeTime
  double points = 0;      // signed: a gain is positive for both sides
  double money = 0;       // points x money per price point
  double closeFee = 0;
  double openFees = 0;  // commissions of the open entries this close used up
  double net = 0;       // money - closeFee - openFees
  double cumPoints = 0;
  double cumGross = 0;
  double runningNet = 0;
};

// The cumulative points and money shown beside a trade: a close's own, or the
// last close's before it (0 before the first close).
struct TradeRowFigure {
  double cumPoints = 0;
  double cumGross = 0;
};

struct ReportFigures {
  EvaluationStats stats;
  std::vector<double> fees;  // commission of each trade (0 for other kinds)
  std::vector<CloseFigure> closes;
  std::vector<TradeRowFigure> rows;  // one per trade
};

// The pass. The trade list is not changed (`ApplyFees` writes the commissions).
ReportFigures CalReportFigures(const std::vector<TradeType>& trades, const ContractFacts& facts);
// The same pass a trade at a time, as a run's trades come: after each Add
// the figures are CalReportFigures' over the trades added so far, so what a
// trade brought (its commission, its close) never changes with the trades
// after it. One thread at a time; `facts` is read until the pass ends.
class ReportFigurePass {
 public:
  explicit ReportFigurePass(const ContractFacts& facts);
  ~ReportFigurePass();
  ReportFigurePass(const ReportFigurePass&) = delete;
  ReportFigurePass& operator=(const ReportFigurePass&) = delete;
  void Reserve(std::size_t trades);
  void Add(const TradeType& trade);
  const ReportFigures& Figures() const { return m_figures; }
  ReportFigures Take() { return std::move(m_figures); }

 private:
  struct State;
  const ContractFacts& m_facts;
  std::unique_ptr<State> m_state;
  ReportFigures m_figures;
};
// Write each trade's commission into its `fee` (the list the figures came from).
void ApplyFees(std::vector<TradeType>& trades, const ReportFigures& figures);
// One trade's commission as the pass counts it: an open's or a close's
// from `facts`, 0 for other kinds. Any thread; no errors.
double ReportTradeFee(const TradeType& trade, const ContractFacts& facts);

// The largest drawdown of a series (the first value is the first peak).
struct DrawdownFigure {
  double money = 0;   // largest peak - trough, 0 when the series never fell
  double ratio = 0;   // money / (capital x multiplier + that peak), floored at 0.01
  double trueRatio = 0;  // the same quotient as it is, not floored
  double peak = 0;    // the peak of the largest drawdown
  std::int64_t start = 0;  // time of that peak, 0 without a drawdown
  std::int64_t end = 0;    // time of its trough
};
// Peak and trough walk: a value above the peak closes an open drawdown (it
// becomes the largest when strictly deeper) and becomes the peak; a value
// below opens a drawdown or deepens its trough; an equal value changes
// nothing; a drawdown still open at the end is judged the same way. The
// divisor is 1000000 when capital x multiplier + peak is 0.
DrawdownFigure CalMaxDrawdown(const std::vector<double>& values, const std::vector<double>& times, double capital,
                              double multiplier = 1, double tolerance = 1e-8);

// The length of a range in years (days / 365 in single precision): whole
// days between start and end (Monday to Friday is 4), at least one.
float RangeYears(std::int64_t start, std::int64_t end);

// v below 0.01 (by more than the tolerance) becomes 0.01.
double FloorRatio(double v, double tolerance);
// The magnitude of v is at least 0.01, keeping its sign; 0 becomes +0.01.
double FloorRatioSigned(double v, double tolerance);
// "x.xx : 1": (winning sum / wins) / (|losing sum| / losses), each sum at least
// 0.01, a count of 0 dividing by 1, the quotient floored at 0.01.
std::string FormatProfitLossRatio(int winCount, int lossCount, double winSum, double lossSum,
                                  double tolerance = 1e-8);
// "%d秒", "%d分钟", "%d小时", "%d日" for the units 1, 60, 3600, 86400 seconds;
// empty for any other unit.
std::string CycleText(int count, int unitSeconds);

// How a view reads the pass.
struct FigureRules {
  double capital = 0;  // initial capital
  double tolerance = 1e-8;
  // Extremes, curve and drawdown on the cumulative money before commissions
  // (the optimiser) instead of the running net result.
  bool beforeFees = false;
  // The largest trade over trades of every kind (the editor's preview).
  bool largestOfAnyKind = false;
  std::int64_t start = 0;  // the evaluated range (seconds since 1970)
  std::int64_t end = 0;
};

struct DerivedFigures {
  double net = 0;  // grossProfit - totalFee
  double finalEquity = 0;
  double winRate = 0;
  double perDay = 0;
  double perTrade = 0;
  double annualReturn = 0;
  double totalReturn = 0;
  double netRatio = 0;     // final equity / capital (净值)
  double highRatio = 0;    // highest running result / capital
  double streakRatio = 0;  // largest winning streak / (capital + the result before it)
  double score = 0;        // netRatio / drawdown ratio (综合评分)
  int maxLots = 0;
  double maxLotsRatio = 0;  // margin of the largest trade / capital
  double highest = 0;       // extremes of the running series the view reads
  double lowest = 0;
  DrawdownFigure drawdown;
  std::string profitLossRatio;
};
DerivedFigures DeriveFigures(const ReportFigures& figures, const FigureRules& rules);

// The running series a view reads, one value per close, and the close times.
std::vector<double> RunningSeries(const ReportFigures& figures, bool beforeFees);
std::vector<double> CloseTimes(const ReportFigures& figures);

// The texts of the 35 report rows, in the order 策略名称, 测试合约, 测试周期,
// 开始日期, 结束日期, 初始资金, 最终净值, 商品盈亏, 手续费, 交易天数, 交易次数,
// 交易手数, 总成交额, 盈利笔数, 亏损笔数, 胜率, 盈利金额, 亏损金额, 盈亏比, 净值,
// 均天盈亏, 均笔盈亏, 年收益率, 总收益率, 综合评分, 最大单笔盈利, 最大单笔亏损,
// 最大连续回撤, 最大回撤时起, 最大回撤时止, 最大回撤资金, 最大持仓手数,
// 最大持仓比例, 期间最大权益, 期间最小权益.
struct ReportTextForm {
  std::string strategyName;
  std::string contractCode;
  std::string cycleText;
  bool capitalAsMoney = false;  // capital "%.2f RMB" (else "%.0f")
  int dateTextType = 1;         // time-text type of the range's start and end
  bool zeroTimeAsZero = false;  // drawdown times of 0 read "0"
};
constexpr int kReportRowCount = 35;
std::vector<std::string> ReportTexts(const ReportFigures& figures, const DerivedFigures& derived,
                                     const FigureRules& rules, const ReportTextForm& form);
// The value forms of the rows: money "%.2f RMB", a ratio as "%.2f %" of
// x 100, a count as a whole number followed by its unit.
std::string ReportMoneyText(double v);
// `v` with `decimals` decimals, never "-0.00": a value that rounds to zero
// prints without a sign. Any thread; no errors (a NaN prints "nan").
std::string ReportFixed(double v, int decimals);
// The same text written at `out` (room for kReportFixedRoom bytes, no
// terminating zero), its length returned; no allocation. Any thread.
constexpr std::size_t kReportFixedRoom = 352;
std::size_t ReportFixedTo(char* out, double v, int decimals);

// Times as "YYYY-MM-DD hh:mm:ss" in local time (Time_TimeToString type 0)
// for long lists: the zone's offset is looked up once a day, not per time.
// One object per thread; no errors.
using ReportTimeText = plat::LocalTimeText;
// A profit over a loss as "1.89 : 1": the magnitudes' quotient, positive
// whatever signs the two sums carry; "0.00" when the loss is 0 (a quotient
// over 0 is 0). Any thread; no errors.
std::string ReportRatioText(double profit, double loss);
std::string ReportPercentText(double v);
std::string ReportCountText(double v, const char* unit);
// The label of report row i (0-34) without a leading blank.
std::string ReportRowLabel(int i);

// Whole seconds of a trade time, truncated (0 for a time that is no number
// or beyond 64 bits). Inline: the chart asks it several times a bar.
inline std::int64_t WholeSeconds(double t) {
  if (!std::isfinite(t) || std::fabs(t) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(t);
}
