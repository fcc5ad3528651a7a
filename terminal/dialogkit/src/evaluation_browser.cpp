// The evaluation record browser's logic: see evaluation_browser.h.
#include "dialogkit/evaluation_browser.h"

#include <algorithm>
#include <set>

#include "foundation/log.h"
#include "picker/recent_contracts.h"
#include "platform/fileio.h"
#include "ui/prompt.h"

namespace {

// Reads a user's evaluation records from the database and answers a grid with cell texts. m_full
// holds the last query's result and m_shown the part on display; reversing and deleting change
// both, while a mode choice rebuilds m_shown from m_full. Grid row 0 is the title row, so row r
// stands for m_shown[r - 1]. OpenRecord loads one record's trades and curves into m_details and
// notes its row, and a new query, order or mode drops them.
constexpr std::array<const char*, kEvaRecordColumns> kTitles = {
    "序号", "策略名", "合约", "K线周期", "初始资金", "仓位", "商品盈亏", "手续费", "最终净值",
    "净值", "年收益率", "总收益率", "最大回撤", "胜率", "盈亏比", "综合评分", "测试数据", "评测方式"};
constexpr const char* kAllStrategies = "全部策略";
constexpr const char* kAllCodes = "全部合约";
constexpr const char* kAllCycles = "全部周期";

std::vector<std::string> Distinct(const std::vector<HisDataRecord>& records, const char* all,
                                  std::string HisDataRecord::*member) {
  std::set<std::string, GbkNameLess> values;  // the byte order of the texts in GBK
  for (const HisDataRecord& r : records) values.insert(r.*member);
  // The "all" text goes first, so front() is the unfiltered choice and exists even when there are
  // no records.
  std::vector<std::string> out{all};
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

// The lowest-placed data row of a selection (grid rows, 1 the first record).
int LowestRow(const std::vector<int>& rows, int rowCount) {
  // Lowest means furthest down the grid, thus the greatest number: {2, 5, 3} gives 5. The title
  // row and rows past the end are ignored, and -1 means none is left.
  int lowest = -1;
  for (int row : rows)
    if (row >= 1 && row < rowCount) lowest = std::max(lowest, row);
  return lowest;
}

}  // namespace

const std::array<const char*, kEvaRecordColumns>& EvaBrowser_Titles() { return kTitles; }

std::vector<int> EvaBrowser_ColumnWidths(int listWidth) {
  // For a width of 1000, c is 950 / 19 = 50, so the second column gets 100 and the last 1000 - 900
  // - 50 = 50. The columns together come to 250 pixels more than the list.
  const int c = (listWidth - 50) / 19;
  return {50, 2 * c, c, c, c + 50, c, c + 50, c + 50, c + 50, c, c, c, c, c, c, c, 2 * c + 50, listWidth - 18 * c - 50};
}

EvaluationBrowser::EvaluationBrowser(const std::string& userId) : m_today(EvaTrade_Today()) {
  // The user name becomes part of a path, so it must be a plain name. After a refusal or a failed
  // open the object still exists, and IsOpen tells the difference.
  if (!plat::IsPlainName(userId)) {
    Log_Default("EvaluationBrowser", "用户名不能用作路径，不打开评测数据库");
    return;
  }
  if (!m_db.OpenEvaluationDb(userId)) Log_Default("EvaluationBrowser", "评测数据库打不开: %s", userId.c_str());
}

EvaluationBrowser::~EvaluationBrowser() { m_db.Close(); }

bool EvaluationBrowser::IsOpen() const { return m_db.IsEvaluationDbOpen(); }

void EvaluationBrowser::Start() {
  std::vector<HisDataRecord> all;
  m_db.ReadHisDataList(all, kAllStrategies, kAllCodes, kAllCycles, "");
  m_strategies = Distinct(all, kAllStrategies, &HisDataRecord::strFormulaName);
  m_codes = Distinct(all, kAllCodes, &HisDataRecord::strCode);
  m_cycles = Distinct(all, kAllCycles, &HisDataRecord::strCycle);
  Query(m_strategies.front(), m_codes.front(), m_cycles.front());
}

// Returns a reference into the box, which must therefore not be empty; a text the box does not
// hold selects its first entry.
const std::string& EvaluationBrowser::OrAll(const std::vector<std::string>& box, const std::string& text) {
  const auto it = std::find(box.begin(), box.end(), text);
  return it == box.end() || text.empty() ? box.front() : *it;
}

void EvaluationBrowser::Query(const std::string& strategy, const std::string& code, const std::string& cycle) {
  DropDetails();
  // OrAll needs filled boxes. Start calls Query itself, but the boxes are filled by then, so the
  // nesting ends after one level; the caller's own filters are applied afterwards.
  if (m_strategies.empty()) Start();  // the filters are filled first
  std::vector<HisDataRecord> found;
  m_db.ReadHisDataList(found, OrAll(m_strategies, strategy), OrAll(m_codes, code), OrAll(m_cycles, cycle), "");
  m_full = std::move(found);
  m_shown = m_full;
}

void EvaluationBrowser::ReverseOrder() {
  DropDetails();
  if (m_full.empty()) return;
  std::reverse(m_full.begin(), m_full.end());
  // Both lists turn together, so a later ShowMode rebuilds the rows in the order the user sees.
  std::reverse(m_shown.begin(), m_shown.end());
}

void EvaluationBrowser::ShowMode(const std::string& mode) {
  DropDetails();
  if (m_full.empty()) return;
  m_shown.clear();
  for (const HisDataRecord& r : m_full)
    if (r.strDynOrStatic == mode) m_shown.push_back(r);
}

// Deletes one record, the lowest selected. With no usable selection, a sole shown record is taken
// as meant; with several, the user is asked to choose.
EvaluationBrowser::DeleteResult EvaluationBrowser::DeleteSelected(const std::vector<int>& selectedRows) {
  int row = LowestRow(selectedRows, RowCount());
  if (row < 0) {
    if (m_shown.empty()) return DeleteResult::Nothing;
    if (m_shown.size() != 1) {
      Prompt_MessageBox(nullptr, "请选择列表！", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
      return DeleteResult::NoSelection;
    }
    row = 1;
  }
  const int id = m_shown[static_cast<std::size_t>(row) - 1].id;
  // The database goes first, so a failed delete leaves both lists as they were.
  if (!m_db.DelEvaluationRecord(id)) {
    Prompt_MessageBox(nullptr, "评测记录删除失败，记录保留", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return DeleteResult::Failed;
  }
  m_shown.erase(m_shown.begin() + (row - 1));
  // The record may sit at another position in m_full, so it is found there by its id.
  std::erase_if(m_full, [id](const HisDataRecord& r) { return r.id == id; });
  if (row == m_openedRow) DropDetails();
  else if (m_openedRow > row) --m_openedRow;
  return DeleteResult::Deleted;
}

bool EvaluationBrowser::OpenRecord(const std::vector<int>& selectedRows) {
  const int row = LowestRow(selectedRows, RowCount());
  // This test precedes DropDetails, so an unusable selection keeps the record that is already
  // open.
  if (row < 0) return false;
  DropDetails();
  const HisDataRecord& record = m_shown[static_cast<std::size_t>(row) - 1];
  std::vector<HisTradeRow> stored;
  m_db.ReadHisTradeList(record.id, stored);
  std::vector<EvaTradeRow> trades;
  trades.reserve(stored.size());
  for (const HisTradeRow& t : stored)
    trades.push_back({record.strFormulaName, record.strCode, t.strBuySell, t.strKaiping, t.price, t.vol,
                      t.strTradeTime, t.strFee, t.profitLoss, t.profitLossMoney});
  std::vector<HisCurvePoint> points;
  m_db.ReadHisProfitAndLossCurve(record.id, points);
  std::vector<EvaCurvePoint> curve;
  curve.reserve(points.size());
  for (const HisCurvePoint& p : points) curve.push_back({p.profitLoss, p.tradeTime});
  // The daily curve is taken from the full curve before that is moved into the details.
  std::vector<EvaCurvePoint> daily = EvaTrade_DailyCurve(curve);
  m_details.SetData(std::move(trades), std::move(curve), std::move(daily), EvaTrade_SummaryValues(record, m_today));
  m_openedRow = row;
  return true;
}

void EvaluationBrowser::DropDetails() {
  m_details.Clear();
  m_openedRow = -1;
}

std::string EvaluationBrowser::CellText(int row, int column) const {
  if (column < 0 || column >= kEvaRecordColumns || row < 0) return {};
  if (row == 0) return kTitles[static_cast<std::size_t>(column)];
  if (static_cast<std::size_t>(row) > m_shown.size()) return {};
  const HisDataRecord& r = m_shown[static_cast<std::size_t>(row) - 1];
  // Column c reads entry c - 1, as column 0 is the running number; the order must follow kTitles.
  static const std::string HisDataRecord::*const kShown[kEvaRecordColumns - 1] = {
      &HisDataRecord::strFormulaName, &HisDataRecord::strCode,       &HisDataRecord::strCycle,
      &HisDataRecord::strInitMoney,   &HisDataRecord::strMaxPosHandNum, &HisDataRecord::strGoodsPL,
      &HisDataRecord::strPoundage,    &HisDataRecord::strFinalMoney, &HisDataRecord::strSharpeRatio,
      &HisDataRecord::strYearYR,      &HisDataRecord::strTotalYR,    &HisDataRecord::strMaxSerBackprobe,
      &HisDataRecord::strWinRate,     &HisDataRecord::strPLRate,     &HisDataRecord::strReserved1,
      &HisDataRecord::strTimeZone,    &HisDataRecord::strDynOrStatic};
  if (column == 0) return std::to_string(row);
  return r.*kShown[column - 1];
}
