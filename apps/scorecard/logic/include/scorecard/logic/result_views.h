// The evaluation window's results as its views show them, without a widget:
// each listed strategy's results (CalStrategyResult over its runner's
// trades), the combined result (Group_Evaluate), and what the result grid,
// the trade list, the profit curve and its tool-tip show of the strategy or
// the combination on view. The figures are the engine's; nothing here
// computes one again. The trade list is read cell by cell from the results
// (no copy of the trades). Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/curvetip.h"
#include "reports/contract_facts.h"
#include "scorecard/evaluationresults.h"
#include "settings/strategysettings.h"

inline constexpr const char* kResultTooFewStrategies = "请先添加两条或以上策略，评测后再查看组合结果";
inline constexpr const char* kResultNotEvaluated = "请先评测，再查看组合结果";
inline constexpr const char* kResultCurveName = "Curve";
inline constexpr std::uint32_t kResultCurveColour = 0xFFFF00;
inline constexpr std::uint32_t kResultHeaderBackground = 0xE9ECD9;  // RGB(233, 236, 217)

// A listed strategy as the results take it: the list's strategy name,
// contract and cycle, and the runner's trades.
EvaluationStrategy ResultViews_StrategyOf(const AutoTradeParam& param, std::vector<TradeType> trades);

// One cell of the trade list: its text, text colour and background (0xRRGGBB).
struct TradeCellView {
  std::string text;
  std::uint32_t colour = 0x000000;
  std::uint32_t background = 0xFFFFFF;
};

class ResultViews {
 public:
  // Every strategy's results (one entry a listed strategy, in list order),
  // then the combination when there are two or more.
  void CalAllResults(const std::vector<EvaluationStrategy>& strategies, const EvaluationSettings& settings,
                     const ContractFacts& facts);
  // -1 every entry (and the combination), else entry `index` (a deleted strategy).
  void ClearResults(int index);
  // The combination again over the entries kept (after a delete).
  void CalGroupResult();

  // Shows the results of list row `row` (1 = first); false when it has none
  // (an empty grid column, no trades, no curve).
  bool ShowPolicyResult(int row);
  // "组合结果" with `rows` strategies listed and `evaluated` (a run since the
  // list changed): the refusal text, or "" when the combination is shown.
  std::string ShowCombined(int rows, bool evaluated);
  // Nothing on view (a run starts: trade list and signals emptied).
  void ClearShown();

  // The 35 grid rows: label (with its leading blank) and value.
  static std::string GridLabel(int row);
  const std::vector<std::string>& ShownTexts() const { return m_vecShownTexts; }
  // The grid rows whose value differs between what it shows and ShownTexts.
  std::vector<int> ChangedGridRows(const std::vector<std::string>& showing) const;

  // The trade list on view: its records (the header is the list's own).
  std::size_t TradeRowCount() const;
  static const std::array<const char*, 10>& TradeHeaders() { return EvaluationTradeHeaders(); }
  // Cell `column` of record `index` (0-based).
  TradeCellView TradeCell(std::size_t index, int column) const;
  // The trade's time (seconds), for the chart to move to; 0 out of range.
  std::int64_t TradeTime(std::size_t index) const;

  // The curve on view: the strategy's net curve, or the combined one.
  const std::vector<MoneyCurvePoint>& CurvePoints() const;
  // The curve's tool-tip for a point, refreshed at most once a second: the
  // text when `nowSecond` differs from the last refresh, else nothing.
  std::optional<std::string> CurveTip(double value, double time, std::int64_t nowSecond);

  const std::vector<StrategyResult>& Results() const { return m_vecResults; }
  const GroupResult& Group() const { return m_group; }
  const EvaluationSettings& Settings() const { return m_settings; }
  // The list row on view (1 = first), 0 for the combination, -1 none.
  int ShownRow() const { return m_shownRow; }

 private:
  std::vector<StrategyResult> m_vecResults;
  GroupResult m_group;
  EvaluationSettings m_settings;
  std::vector<std::string> m_vecShownTexts;
  const StrategyResult* m_shown = nullptr;
  int m_shownRow = -1;
  CurveTipThrottle m_tip;
  mutable ReportTimeText m_times;
};
