/*
 * Turns one strategy run into the texts, colours and column widths of the report window.
 * RunOfInstance collects a run from the strategy host, and Refill replaces the whole content with
 * it: period label, summary values, score tip, curve and trade rows. The previous values stay in
 * the model until the end of Refill, which compares against them so that the window rewrites just
 * the summary cells that differ. The static helpers keep no state beyond the caption and title
 * lists, which are built once on first use.
 */
#include "panels/report_window_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "reports/report_stats.h"
#include "strategyhost/host.h"

namespace {

// Rows of the period and the annual return in the 35 values.
constexpr int kStartRow = 3;
constexpr int kEndRow = 4;
constexpr int kAnnualRow = 22;
// Rows of the times of the largest drawdown's peak and trough.
constexpr int kDrawdownStartRow = 28;
constexpr int kDrawdownEndRow = 29;

// What the composite score divides by: the drawdown ratio kept from zero
// (a report without a drawdown would otherwise divide by 0).
constexpr const char* kScoreRule =
    "综合评分 = 净值 ÷ 最大连续回撤的比例\n"
    "（最大回撤资金 ÷ 回撤开始时的权益；不足 1.00 % 时按 1.00 % 计）";

// Keeps empty pieces and returns at least one: "a||b" gives "a", "", "b", and an empty text gives
// one empty piece.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(sep, from);
    out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

}  // namespace

std::string ReportWindowModel::ScoreRule() { return kScoreRule; }

const std::vector<std::string>& ReportWindowModel::Captions() {
  static const std::vector<std::string> captions = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kRows; ++i) out.push_back(" " + ReportRowLabel(i));
    return out;
  }();
  return captions;
}

const std::vector<std::string>& ReportWindowModel::Titles() {
  static const std::vector<std::string> titles = {"序号", "合约", "买卖", "开平", "价格",
                                                  "手数", "手续费", "盈亏点数", "盈亏金额", "成交时间"};
  return titles;
}

void ReportWindowModel::Refill(const Run& run, const ContractFacts& facts) {
  // Everything from the last run goes first, so a run without trades or a failed calculation shows
  // empty lists and not the old ones.
  m_rows.clear();
  m_curve.clear();
  m_label = "数据时间：";
  const std::vector<std::string> pieces = Split(run.dataText, '|');
  // The data text counts as a period just when it has three pieces, bar count|start|end.
  // "500|2025-03-03 09:00:00|2025-03-07 15:00:00" puts the two times in the label, followed by the
  // count 500.
  const bool period = pieces.size() == 3;
  if (period) {
    m_start = Time_ParseDateTime(pieces[1]);
    m_end = Time_ParseDateTime(pieces[2]);
    m_label += pieces[1] + "至" + pieces[2] + "    K线数：" + pieces[0];
  } else {
    // Without bars there is no period of this strategy: no dates of another.
    m_start = m_end = 0;
  }

  // The values stay blank unless the calculation below succeeds, so a failure also blanks the
  // summary.
  std::vector<std::string> values(kRows);
  m_scoreTip = ScoreRule();
  std::vector<TradeType> trades = run.trades;
  PolicyReportResult result;
  PolicyReportInput input;
  input.capital = kCapital;
  input.start = m_start;
  input.end = m_end;
  input.strategyName = run.strategyName;
  input.cycleValue = run.cycleValue;
  input.cycleUnit = run.cycleUnit;
  if (!trades.empty() && CalPolicyReport(trades, input, facts, result)) {
    values = result.values;
    // Forces the length to kRows, because the comparison below indexes each row.
    values.resize(kRows);
    if (!period) values[kStartRow] = values[kEndRow] = values[kAnnualRow] = "";
    // A net result that never fell has no drawdown: its times are not known
    // (time 0 would read as a date of 1970).
    const DrawdownFigure& drawdown = result.derived.drawdown;
    if (drawdown.start == 0) values[kDrawdownStartRow] = "--";
    if (drawdown.end == 0) values[kDrawdownEndRow] = "--";
    m_scoreTip += "\n本报告除以 " + ReportPercentText(drawdown.ratio);
    m_curve = result.curve;
    m_rows = BuildPolicyTradeRows(trades, result);
  }
  // Must run before the move below: it needs the old and the new values side by side, and relies
  // on m_values already holding kRows entries.
  m_changed.clear();
  for (int i = 0; i < kRows; ++i)
    if (values[i] != m_values[i]) m_changed.push_back(i);
  m_values = std::move(values);
}

// With clientBottom 640, a height of 500 is cut to 440 to leave 200 pixels above, and a height of
// 100 is raised to 120.
int ReportWindowModel::ClampLowerPane(int height, int clientBottom) {
  if (clientBottom < height + 200) return clientBottom - 200;
  if (height < 120) return 120;
  return height;
}

gdi::COLORREF ReportWindowModel::TextColor(int column, const std::string& text) {
  constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0), kBlue = gdi::RGB(0, 0, 255);
  if (text == "买") return kRed;
  if (text == "卖") return kBlue;
  // Columns 7 and 8 are the profit in points and in money: a gain is red, a loss blue, and zero
  // falls through to black.
  if ((column == 7 || column == 8) && !text.empty()) {
    const double value = std::atof(text.c_str());
    if (value > 0) return kRed;
    if (value < 0) return kBlue;
  }
  return gdi::RGB(0, 0, 0);
}

gdi::COLORREF ReportWindowModel::Background(int row, int column) {
  if (row == 0) return gdi::RGB(233, 236, 217);
  return column == 0 ? gdi::RGB(236, 233, 217) : gdi::RGB(255, 255, 255);
}

// Counts display columns of UTF-8 text by skipping continuation bytes: "价格" is six bytes but gives
// 4.
int ReportWindowModel::NarrowLength(const std::string& text) {
  int length = 0;
  for (unsigned char c : text)
    if (c < 0x80) length += 1;       // ASCII: one byte
    else if ((c & 0xC0) != 0x80) length += 2;  // a wide character: two bytes in the narrow form
  return length;
}

std::vector<int> ReportWindowModel::ColumnWidths(int tabWidth, int charWidth) {
  const int w = tabWidth / 24;
  // At tabWidth 960 w is 40, so the columns start at 50, 80 and 120. With charWidth 6 the title
  // "序号" needs 4 * 6 + 30 = 54, which widens the first column from 50 to 54.
  std::vector<int> widths = {50, 2 * w, 2 * w, 2 * w, 2 * w, 2 * w, 2 * w, 2 * w, 3 * w, 3 * w};
  for (std::size_t i = 0; i < widths.size(); ++i)
    widths[i] = std::max(widths[i], charWidth * NarrowLength(Titles()[i]) + 30);
  return widths;
}

ReportWindowModel::Run ReportWindowModel::RunOfInstance(std::int64_t ownerKey, int index) {
  ReportWindowModel::Run run;
  const IndicatorInfo* info = Pm_GetIndicatorInfo(ownerKey, index);
  if (info == nullptr) return run;
  run.dataText = Pm_GetPolicyDataText(ownerKey, index, run.trades);
  // strnlen stops at the array's end, so a name that fills the array without a terminating zero is
  // still read within bounds. An empty chName falls back to name.
  const std::string shown(info->chName, strnlen(info->chName, sizeof info->chName));
  run.strategyName = shown.empty() ? std::string(info->name, strnlen(info->name, sizeof info->name)) : shown;
  run.cycleValue = static_cast<int>(info->valCycle);
  run.cycleUnit = static_cast<int>(info->unitCycle);
  return run;
}
