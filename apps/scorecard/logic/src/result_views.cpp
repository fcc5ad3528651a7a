/*
 * Evaluates each strategy into m_vecResults, adds a combined result when there are two or more,
 * and serves the report texts, trade cells and curve of whichever is on view. m_shownRow tells
 * which: -1 for nothing, 0 for the combination, 1 and up for a strategy. m_shown points into
 * m_vecResults, so ClearResults drops the view before it changes that vector, and CalAllResults
 * starts with it. After a calculation a view has to be picked with ShowPolicyResult or
 * ShowCombined before the read methods return anything of it.
 */
#include "scorecard/logic/result_views.h"

#include "foundation/text.h"
#include "reports/report_stats.h"

namespace {

// Red is the high byte in these values.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;

// CurvePoints returns a reference, so the empty case needs a vector that outlives the call.
const std::vector<MoneyCurvePoint>& NoCurve() {
  static const std::vector<MoneyCurvePoint> none;
  return none;
}

}  // namespace

EvaluationStrategy ResultViews_StrategyOf(const AutoTradeParam& param, std::vector<TradeType> trades) {
  return {param.strPolicyModel, param.strCode, param.nCycle, param.emCycleType, std::move(trades)};
}

void ResultViews::CalAllResults(const std::vector<EvaluationStrategy>& strategies, const EvaluationSettings& settings,
                                const ContractFacts& facts) {
  ClearResults(-1);
  m_settings = settings;
  if (strategies.empty()) return;
  m_vecResults.reserve(strategies.size());
  for (const EvaluationStrategy& s : strategies) m_vecResults.push_back(CalStrategyResult(s, settings, facts));
  // With a single strategy m_group stays as ClearResults reset it.
  if (strategies.size() > 1) CalGroupResult();
}

void ResultViews::ClearResults(int index) {
  // Must come first: erasing moves the later elements, which would leave m_shown on the wrong
  // result or past the end.
  ClearShown();
  if (index < 0) {
    m_vecResults.clear();
    m_group = GroupResult{};
    return;
  }
  if (static_cast<std::size_t>(index) < m_vecResults.size())
    m_vecResults.erase(m_vecResults.begin() + index);
}

void ResultViews::CalGroupResult() {
  m_group = Group_Evaluate(m_vecResults, m_settings);
}

void ResultViews::ClearShown() {
  m_shown = nullptr;
  m_shownRow = -1;
  // The texts keep kReportRowCount entries in every state; ChangedGridRows indexes them without a
  // check.
  m_vecShownTexts.assign(kReportRowCount, std::string());
}

bool ResultViews::ShowPolicyResult(int row) {
  ClearShown();
  if (row < 1 || static_cast<std::size_t>(row) > m_vecResults.size()) return false;
  const StrategyResult& r = m_vecResults[static_cast<std::size_t>(row - 1)];
  m_shownRow = row;
  // m_shownRow is already set here, so a strategy without a result counts as chosen while its
  // texts, trades and curve stay empty.
  if (!r.hasResult) return false;
  m_shown = &r;
  m_vecShownTexts = r.gridTexts;
  m_vecShownTexts.resize(kReportRowCount);
  return true;
}

// An empty return means shown. Both refusals come before ClearShown, so they leave the present
// view as it was.
std::string ResultViews::ShowCombined(int rows, bool evaluated) {
  if (rows < 2) return kResultTooFewStrategies;
  if (!evaluated) return kResultNotEvaluated;
  ClearShown();
  m_shownRow = 0;
  if (m_group.hasResult) m_vecShownTexts = m_group.texts;
  m_vecShownTexts.resize(kReportRowCount);
  return {};
}

std::string ResultViews::GridLabel(int row) { return " " + ReportRowLabel(row); }

std::vector<int> ResultViews::ChangedGridRows(const std::vector<std::string>& showing) const {
  std::vector<int> rows;
  for (int r = 0; r < kReportRowCount; ++r) {
    const std::string& now = m_vecShownTexts[static_cast<std::size_t>(r)];
    // Rows past the end of `showing` count as changed, so an empty list gives every row.
    if (static_cast<std::size_t>(r) >= showing.size() || showing[static_cast<std::size_t>(r)] != now)
      rows.push_back(r);
  }
  return rows;
}

std::size_t ResultViews::TradeRowCount() const { return m_shown != nullptr ? m_shown->trades.size() : 0; }

TradeCellView ResultViews::TradeCell(std::size_t index, int column) const {
  TradeCellView cell;
  if (m_shown == nullptr || index >= m_shown->trades.size() || column < 0 || column > 9) return cell;
  const TradeType& t = m_shown->trades[index];
  // Null when the trade has no profit of its own; the cells of columns 7 and 8 then keep their
  // default colour.
  const StrategyResult::TradeProfit* profit =
      index < m_shown->profits.size() && m_shown->profits[index].hasProfit ? &m_shown->profits[index] : nullptr;
  // One row is made for the cell asked; the list asks only for rows it shows.
  const EvaluationTradeRow row = EvaluationTradeRowOf(index, t, profit, m_shown->priceDecimals, m_times);
  cell.text = row[static_cast<std::size_t>(column)];
  switch (column) {
    case 0:
      cell.background = kResultHeaderBackground;
      break;
    case 2:
      cell.colour = cell.text == "买" ? kRed : cell.text == "卖" ? kBlue : kBlack;
      break;
    case 7:
    case 8:
      if (profit != nullptr) {
        const double v = column == 7 ? profit->points : profit->money;
        // As shown: a value that rounds to zero is black.
        const bool zero = cell.text.find_first_not_of("-0.") == std::string::npos;
        // The sign comes from the unrounded value, the zero test from the text: "-0.00" holds only
        // the characters "-0." and is black, while "-0.50" is red.
        cell.colour = zero ? kBlack : v > 0 ? kBlue : kRed;
      }
      break;
    default:
      break;
  }
  return cell;
}

std::int64_t ResultViews::TradeTime(std::size_t index) const {
  if (m_shown == nullptr || index >= m_shown->trades.size()) return 0;
  return WholeSeconds(m_shown->trades[index].tradeTime);
}

const std::vector<MoneyCurvePoint>& ResultViews::CurvePoints() const {
  // The combination is told by its row, since m_shown is null for it as well as for an empty view.
  if (m_shownRow == 0) return m_group.hasResult ? m_group.curve : NoCurve();
  return m_shown != nullptr ? m_shown->netCurve : NoCurve();
}

std::optional<std::string> ResultViews::CurveTip(double value, double time, std::int64_t nowSecond) {
  return m_tip.Tip(value, time, nowSecond);
}
