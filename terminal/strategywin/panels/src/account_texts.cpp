/*
 * Turns an account summary into coloured text cells for the strip and the curve window's grid, and
 * keeps the curve's points and shown state. The cell builders and size calculations keep no state:
 * what they return depends on their arguments and fixed label tables, matched by position. The
 * curve side holds state between calls: points are fetched, then offered to the cached curve,
 * which reports whether anything changed.
 */
#include "panels/account_texts.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/timeutil.h"
#include "panels/run_panel_model.h"
#include "realtime/curve_rows.h"
#include "trading/trade_env.h"
#include "trading/trade_window.h"

namespace {

constexpr gdi::COLORREF kBlack = gdi::RGB(0, 0, 0);

}  // namespace

// ---- AccountStripTexts --------------------------------------------------------------------

const std::vector<std::string>& AccountStripTexts::StartTexts() {
  // Each text must end in a one-byte "-": Cells cuts the last byte to get its label.
  static const std::vector<std::string> texts = {"可用资金：-", "动态权益：-", "静态权益：-", "总盈亏：-",
                                                 "平仓盈亏：-", "持仓盈亏：-", "基本保证金：-", "手续费：-"};
  return texts;
}

std::vector<AccountCell> AccountStripTexts::Cells(const AccountShowInfo& info) {
  // Same order as StartTexts, whose size bounds the loop below; a text added there needs a field
  // here, or the loop reads past this array.
  const std::string* const fields[] = {&info.strAvailable,   &info.strDynamicEquity,  &info.strStaticEquity,
                                       &info.strTotalProfit, &info.strCloseProfit,    &info.strPositionProfit,
                                       &info.strMargin,      &info.strCommission};
  std::vector<AccountCell> cells;
  for (std::size_t i = 0; i < StartTexts().size(); ++i) {
    std::string label = StartTexts()[i];
    label.pop_back();  // the "-"
    AccountCell cell{label + Trade_StripCurrency(*fields[i]), kBlack};
    // Only the three profit figures are coloured, by the field's first character before stripping:
    // a leading minus is red, all else blue, zero included.
    if (i >= 3 && i <= 5) cell.color = fields[i]->rfind('-', 0) == 0 ? gdi::RGB(255, 0, 0) : gdi::RGB(0, 0, 255);
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::string AccountStripTexts::ClockText(std::int64_t time) { return Time_TimeToString(time, 0); }

std::vector<int> AccountStripTexts::ColumnWidths(const std::vector<int>& textWidths, int gridWidth) {
  const int columns = static_cast<int>(textWidths.size());
  int texts = 0;
  for (const int w : textWidths) texts += w;
  int room = kFigureRoom;
  // Too narrow a grid shares out what the texts leave: eight texts of 640 in 800 get (800 - 640) /
  // 8 = 20 each, if that is not under the least room. Texts wider than the grid make the quotient
  // negative; the lower bound then holds and the columns overrun the grid. The count check also
  // prevents dividing by zero.
  if (columns > 0 && texts + columns * kFigureRoom > gridWidth)
    room = std::max(kLeastFigureRoom, (gridWidth - texts) / columns);
  std::vector<int> widths;
  widths.reserve(textWidths.size());
  for (const int w : textWidths) widths.push_back(w + room);
  return widths;
}

AccountStripTexts::Places AccountStripTexts::Layout(int left, int top, int right, int bottom, double scale) {
  // The right end keeps 150 scaled pixels, fractions dropped: 0, 0, 1000, 30 at scale 1.0 gives
  // {0, 850, 850, 140, 1, 28}.
  const int a = static_cast<int>(scale * 150);
  return {left, right - a - left, right - a, a - 10, top + 1, bottom - top - 2};
}

// ---- MoneyCurveModel ----------------------------------------------------------------------

const std::vector<std::string>& MoneyCurveModel::Labels() {
  static const std::vector<std::string> labels = {"可用资金", "动态权益", "静态权益", "总盈亏",  "平仓盈亏",
                                                  "持仓盈亏", "基本保证金", "维持保证金", "追收保证金",
                                                  "上日结余", "手续费",   "所属公司", "实盘登陆"};
  return labels;
}

const std::vector<std::string>& MoneyCurveModel::Choices() {
  static const std::vector<std::string> choices = {"按笔盈亏曲线", "按日盈亏曲线", "不显示盈亏曲线"};
  return choices;
}

std::vector<AccountCell> MoneyCurveModel::Values(const AccountShowInfo& info, bool realLogin) {
  // The trading core fills no maintenance margin and no margin call: the
  // summary's "0" stands.
  const std::string zero = "0";
  const std::string login = realLogin ? "已登入" : "未登入";
  const std::string* const fields[kRows] = {
      &info.strAvailable,      &info.strDynamicEquity, &info.strStaticEquity, &info.strTotalProfit,
      &info.strCloseProfit,    &info.strPositionProfit, &info.strMargin,     &zero,
      &zero,                   &info.strPreBalance,     &info.strCommission, &info.strAccountName,
      &login};
  std::vector<AccountCell> out;
  for (int row = 0; row < kRows; ++row) {
    // Rows 0 to 10 are amounts; the account name and login state after them must stay unstripped.
    AccountCell cell{row <= 10 ? Trade_StripCurrency(*fields[row]) : *fields[row], kBlack};
    if (row >= 3 && row <= 5) {
      // Judged by number, unlike the strip, so a zero or non-numeric text stays black.
      const double value = std::atof(cell.text.c_str());
      cell.color = value > 0 ? 0xFF0000 : value < 0 ? 0x0000FF : kBlack;
    } else if (row == 12) {
      if (cell.text.rfind("已登入", 0) == 0) cell.color = 0xFF0000;
      if (cell.text.find("未登入") != std::string::npos) cell.color = 0x0000FF;
    }
    out.push_back(std::move(cell));
  }
  return out;
}

std::vector<MoneyPoint> MoneyCurveModel::Points(int choice, TradeMoneyClass& money, const std::string& userKey) {
  std::vector<MoneyPoint> points;
  // Any choice other than these two yields no points, which empties a curve drawn before.
  if (choice == kPerTrade) return RankDetailRefresh::Instance().PointsInBackground(money, userKey);
  if (choice == kPerDay) money.GetMoneyCurve(points);
  return points;
}

bool MoneyCurveModel::TakeCurve(std::vector<MoneyPoint> points) {
  if (MoneyPoints_Same(points, m_curve)) return false;
  m_curve = std::move(points);
  return true;
}

// Reading and clearing in one step means a request raised in between is not lost, and each is
// taken once.
bool MoneyCurveModel::TakeReloadFlag() { return bRefreshMoneyCurve.exchange(false); }

int MoneyCurveModel::ToggleCurve(int currentWidth) {
  m_shown = !m_shown;
  if (!m_shown) {
    // The width is saved only on hiding: hide at 900 and the next call returns 900, whatever width
    // it is passed.
    m_width = currentWidth;
    return kHiddenWidth;
  }
  return m_width;
}
