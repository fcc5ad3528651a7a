// The combination window's decisions, without a widget: the size the user
// asks for, the run through CombinationSearch (its workers; the window polls
// the progress on its own thread), the ranked list and its four sort keys,
// and the one combination on view: its 35 statistics texts, merged curve,
// member rows ("策略列表") and merged profit-and-loss records ("盈亏统计").
// Combinations are numbered as the search numbers them; with exactly two
// strategies the only one, 组合1, is registered like any other, so it can be
// shown again after a sort. Window thread only (the search's workers excepted).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scorecard/combinationsearch.h"
#include "scorecard/evaluationresults.h"

inline constexpr const char* kGroupCountLabel = "一共有%d条策略评测纪录，请在里面选择";
inline constexpr const char* kGroupRangeLabel = "(2~%d)条纪录进行优化";
inline constexpr const char* kGroupSizeRefused = "请选择(2~%d)条纪录进行优化";
inline constexpr const char* kGroupSaveLater = "功能待实现";
inline constexpr const char* kGroupBusy = "正在优化，请稍后查询优化结果";
inline constexpr const char* kGroupStrategyTab = "策略列表";
inline constexpr const char* kGroupProfitTab = "盈亏统计";
inline constexpr int kGroupTimerId = 1200;

// The list's 13 column titles.
const std::vector<std::string>& CombinationWindow_ListHeaders();
// The sort button ids 1..4: 按净值, 按年化, 按回撤, 按评分.
const std::vector<std::string>& CombinationWindow_SortTexts();

// The six pane rectangles: statistics grid, curve, horizontal edge,
// combination tab, vertical edge, detail tab (left, top, right, bottom).
struct GroupRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const GroupRect&) const = default;
};
std::vector<GroupRect> CombinationWindow_Layout(GroupRect client, int lowerHeight);
// The lower panes' height for a client bottom: B - 200 when it does not fit,
// else at least 120.
int CombinationWindow_ClampLower(int lowerHeight, int clientBottom);

class CombinationWindow {
 public:
  // The evaluation's strategy rows (the list's ten texts each), their
  // results (one entry a row, an empty one without trades) and the run.
  CombinationWindow(std::vector<std::vector<std::string>> policyRows, std::vector<StrategyResult> results,
                    EvaluationSettings settings);
  ~CombinationWindow();

  int RecordCount() const { return static_cast<int>(m_rows.size()); }
  bool TwoRecords() const { return RecordCount() == 2; }
  std::string CountLabel() const;
  std::string RangeLabel() const;

  enum class Start { Nothing, Refused, Started };
  // 开始优化 with the size box's text; Refused: RefusalText() to show.
  Start OnStart(const std::string& sizeText);
  std::string RefusalText() const;
  bool Running() const { return m_search.Running(); }
  int Done() const { return m_search.Done(); }
  int Total() const { return m_search.Total(); }
  // Timer 1200: true when the run finished now (the list is ranked).
  bool OnTimer();
  // The window closes: the run dropped, the workers ended and joined.
  void Close();

  const std::vector<CombinationRow>& ListRows() const { return m_list; }
  // A sort button (1..4): the list re-sorted, ranks renewed, nothing on view.
  void Sort(int buttonId);
  // A double-click on list grid row `row` (0 the header): true when a
  // combination is shown now.
  bool OnListDoubleClick(int row);

  // The combination on view (number 0: none).
  int ShownNumber() const { return m_shownNumber; }
  const std::vector<std::string>& ShownTexts() const { return m_shownTexts; }
  const std::vector<MoneyCurvePoint>& ShownCurve() const { return m_shownCurve; }
  // The detail grid's rows for a tab label (row 0 the headers); none for another label.
  std::vector<std::vector<std::string>> DetailRows(const std::string& label) const;
  int GroupSize() const { return m_nGroupSize; }

 private:
  void ShowGroupResult(int number);
  void ClearGroupDisplay();

  std::vector<std::vector<std::string>> m_rows;
  std::unique_ptr<GroupEvaluator> m_evaluator;
  CombinationSearch m_search;
  std::vector<int> m_combos;  // the registered combinations, k members each
  int m_comboTotal = 0;
  int m_nGroupSize = 0;
  int m_nLastGroupSize = 0;
  std::vector<CombinationRow> m_list;
  int m_shownNumber = 0;
  std::vector<int> m_shownMembers;
  std::vector<std::string> m_shownTexts;
  std::vector<MoneyCurvePoint> m_shownCurve;
};
