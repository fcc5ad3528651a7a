/*
 * Holds what a group-combination window shows and does, without drawing anything. OnStart hands a
 * group size to m_search, OnTimer polls it and takes over its rows and combinations, and a double
 * click combines the members of one row into the shown texts and curve, from which DetailRows
 * builds its tables. Sorting reorders m_list alone, so a row's place and its combination number
 * are different things. With exactly two records no search runs: the constructor fills in the
 * single result.
 */
#include "scorecard/logic/combination_window.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/text.h"
#include "foundation/timeutil.h"

const std::vector<std::string>& CombinationWindow_ListHeaders() {
  static const std::vector<std::string> headers = {"序号", "组合名称", "初始资金", "最终净值", "净值",
                                                   "年收益率", "总收益率", "胜率", "盈亏比", "最大回撤",
                                                   "综合评分", "手续费", "回撤时间"};
  return headers;
}

// The order is tied to Sort: button ids 1 to 4 pick their keys in this sequence, so a text moved
// here needs its key moved there.
const std::vector<std::string>& CombinationWindow_SortTexts() {
  static const std::vector<std::string> texts = {"按净值", "按年化", "按回撤", "按评分"};
  return texts;
}

std::vector<GroupRect> CombinationWindow_Layout(GroupRect c, int h) {
  // The x where the two lower panes meet. For a client of 0, 0, 1200, 800 and h = 200: 0 + 1007 /
  // 2 + 255 = 758, so the lower left pane spans 255 to 758, the border 758 to 763 and the lower
  // right pane 763 to 1190, from y 600 to 790.
  const int m = c.left + (c.right - 193) / 2 + 255;
  return {{c.left + 10, c.top + 42, c.left + 245, c.bottom - 10},
          {c.left + 255, c.top + 42, c.right - 10, c.bottom - h - 5},
          {c.left + 255, c.bottom - h - 5, c.right - 10, c.bottom - h},
          {c.left + 255, c.bottom - h, m, c.bottom - 10},
          {m, c.bottom - h, m + 5, c.bottom - 10},
          {m + 5, c.bottom - h, c.right - 10, c.bottom - 10}};
}

int CombinationWindow_ClampLower(int lowerHeight, int clientBottom) {
  // The 200 px kept above the lower pane win over the minimum of 120: with a bottom of 700, a
  // height of 550 becomes 500, while 80 becomes 120.
  if (lowerHeight + 200 > clientBottom) return clientBottom - 200;
  return std::max(lowerHeight, 120);
}

namespace {

// The size box's number: an optional sign and digits, else 0.
int SizeOf(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // A lone sign has no digits. At most nine digits pass, which keeps atoi within an int.
  if (i == text.size() || text.size() - i > 9) return 0;
  for (std::size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return 0;
  return std::atoi(text.c_str());
}

}  // namespace

// m_search is built from *m_evaluator, so the class must declare m_evaluator ahead of m_search:
// members are initialised in declaration order, not in the order written here.
CombinationWindow::CombinationWindow(std::vector<std::vector<std::string>> policyRows,
                                     std::vector<StrategyResult> results, EvaluationSettings settings)
    : m_rows(std::move(policyRows)),
      m_evaluator(std::make_unique<GroupEvaluator>(std::move(results), std::move(settings))),
      m_search(*m_evaluator) {
  if (TwoRecords()) {
    // The only combination, registered as combination 1.
    m_nGroupSize = m_nLastGroupSize = 2;
    // The combinations and their total come before ShowGroupResult, which cuts the members out of
    // them; the list row comes last because it is made from m_shownTexts.
    m_combos = Group_EnumCombinations(2, 2);
    m_comboTotal = 1;
    ShowGroupResult(1);
    m_list.push_back(Group_ListRow(m_shownTexts, 1));
  }
}

CombinationWindow::~CombinationWindow() { Close(); }

std::string CombinationWindow::CountLabel() const {
  return Str_Format(kGroupCountLabel, RecordCount());
}

std::string CombinationWindow::RangeLabel() const {
  return TwoRecords() ? std::string("(2)条纪录进行优化") : Str_Format(kGroupRangeLabel, RecordCount());
}

std::string CombinationWindow::RefusalText() const { return Str_Format(kGroupSizeRefused, RecordCount()); }

CombinationWindow::Start CombinationWindow::OnStart(const std::string& sizeText) {
  const int n = RecordCount();
  if (n == 2 || Running()) return Start::Nothing;
  const int k = SizeOf(sizeText);
  m_nGroupSize = k;
  // A repeated request for the size last finished does nothing. Zero, which SizeOf gives for
  // unreadable text, goes on to the refusal even if the last size is 0 too.
  if (k == m_nLastGroupSize && k != 0) return Start::Nothing;
  if (k < 2 || k > n) return Start::Refused;
  // The old results go only after the size was accepted, so a size out of range leaves the list as
  // it was.
  m_list.clear();
  m_combos.clear();
  m_comboTotal = 0;
  ClearGroupDisplay();
  if (!m_search.Start(n, k)) return Start::Refused;
  return Start::Started;
}

bool CombinationWindow::OnTimer() {
  // Polled from a timer: false until the search has finished and its results were taken over here,
  // true on the tick that does so.
  if (!Running() || m_search.Done() < m_search.Total()) return false;
  if (!m_search.Wait()) return false;
  m_list = m_search.Rows();
  m_combos = m_search.Combos();
  m_comboTotal = m_search.Total();
  // Recorded only with the results in place, since OnStart compares against it to skip a size
  // already worked out.
  m_nLastGroupSize = m_nGroupSize;
  return true;
}

void CombinationWindow::Close() { m_search.Cancel(); }

void CombinationWindow::Sort(int buttonId) {
  static const CombinationSort keys[] = {CombinationSort::NetValue, CombinationSort::AnnualReturn,
                                         CombinationSort::Drawdown, CombinationSort::Score};
  if (buttonId < 1 || buttonId > 4) return;
  Group_SortRows(m_list, keys[buttonId - 1]);
  ClearGroupDisplay();
}

bool CombinationWindow::OnListDoubleClick(int row) {
  if (row < 1 || row > static_cast<int>(m_list.size()) || row - 1 >= m_comboTotal) return false;
  ClearGroupDisplay();
  // After a sort, row 1 may hold combination 7, so the number is read from the row itself and not
  // taken from its position.
  const int number = Group_RowNumber(m_list[static_cast<std::size_t>(row - 1)]);
  if (number < 1 || number > m_comboTotal) return false;
  ShowGroupResult(number);
  return true;
}

void CombinationWindow::ShowGroupResult(int number) {
  // m_combos is one flat list of member numbers, so the group size is its length over the total.
  // For 4 records in pairs it holds 12 numbers for 6 combinations: k = 2, and number 3 starts at
  // index 4. m_nGroupSize can't serve here, as a refused OnStart has already overwritten it.
  const int k = m_comboTotal > 0 ? static_cast<int>(m_combos.size()) / m_comboTotal : 0;
  if (k <= 0 || number < 1 || number > m_comboTotal) return;
  const auto first = m_combos.begin() + static_cast<std::ptrdiff_t>(number - 1) * k;
  m_shownMembers.assign(first, first + k);
  const GroupResult group = m_evaluator->Combine(m_shownMembers, number);
  m_shownNumber = number;
  m_shownTexts = group.texts;
  m_shownCurve = group.curve;
}

void CombinationWindow::ClearGroupDisplay() {
  m_shownNumber = 0;
  m_shownMembers.clear();
  m_shownTexts.clear();
  m_shownCurve.clear();
}

// Builds the table of the tab named by `label` from the shown members, header row first; an
// unknown label gives no rows at all. Member numbers count from 1.
std::vector<std::vector<std::string>> CombinationWindow::DetailRows(const std::string& label) const {
  std::vector<std::vector<std::string>> rows;
  if (label == kGroupStrategyTab) {
    rows.push_back({"序号", "合约", "名称", "策略名", "仓位", "周期", "状况", "评测数据", "评测方式", "启动时间"});
    for (const int member : m_shownMembers)
      if (member >= 1 && member <= RecordCount()) rows.push_back(m_rows[static_cast<std::size_t>(member - 1)]);
  } else if (label == kGroupProfitTab) {
    rows.push_back({"序号", "策略名", "单笔盈亏", "总盈亏", "成交时间"});
    struct Close {
      std::int64_t time;
      double value;
      int member;
    };
    std::vector<Close> closes;
    for (const int member : m_shownMembers) {
      // The later lookup in m_rows relies on this check, besides the one on the evaluator's count.
      if (member < 1 || member > m_evaluator->Count() || member > RecordCount()) continue;
      for (const MoneyCurvePoint& p : m_evaluator->Result(member).closePL) closes.push_back({p.time, p.value, member});
    }
    // Merges the members' closes into one time line. The sort is stable, so closes at the same
    // time stay in member order. Profits of 100 and then -30 give running totals of 100.00 and
    // 70.00.
    std::stable_sort(closes.begin(), closes.end(), [](const Close& a, const Close& b) { return a.time < b.time; });
    double total = 0;
    for (std::size_t i = 0; i < closes.size(); ++i) {
      total += closes[i].value;
      const auto& row = m_rows[static_cast<std::size_t>(closes[i].member - 1)];
      rows.push_back({Str_Format("%zu", i + 1), row.size() > 3 ? row[3] : std::string(),
                      Str_Format("%.2f", closes[i].value), Str_Format("%.2f", total),
                      Time_TimeToString(static_cast<TimeValue>(closes[i].time), 0)});
    }
  }
  return rows;
}
