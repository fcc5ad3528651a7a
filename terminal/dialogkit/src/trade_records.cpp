// The trade record window's data and rules: see trade_records.h.
#include "dialogkit/trade_records.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

constexpr std::array<const char*, kEvaSummaryRows> kCaptions = {
    " 策略名称", " 测试合约", " 测试周期", " 开始日期", " 结束日期", " 初始资金", " 最终净值",
    " 商品盈亏", " 手续费", " 交易天数", " 交易次数", " 交易手数", " 总成交额", " 盈利笔数",
    " 亏损笔数", " 胜率", " 盈利金额", " 亏损金额", " 盈亏比", " 净值", " 均天盈亏",
    " 均笔盈亏", " 年收益率", " 总收益率", " 综合评分", " 最大单笔盈利", " 最大单笔亏损", " 最大连续回测",
    " 最大回撤时起", " 最大回撤时止", " 最大连续盈利", " 最大持仓手数", " 最大持仓比例", " 期间最大权益", " 期间最小权益"};

constexpr const char* kTitles[kEvaTradeColumns] = {"序号", "合约", "买卖", "开平", "价格",
                                                   "手数", "手续费", "盈亏点数", "盈亏金额", "成交时间"};

std::string DateOf(double seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Str_Format("%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// A drawdown time the report engine wrote for a run without a drawdown is
// time 0: shown as a date of 1970 it would look like a value.
std::string DrawdownTimeText(const std::string& stored) {
  return stored == Time_TimeToString(0, 0) ? std::string("--") : stored;
}

}  // namespace

const std::array<const char*, kEvaSummaryRows>& EvaTrade_SummaryCaptions() { return kCaptions; }

std::pair<std::string, std::string> EvaTrade_Period(const std::string& strTimeZone, const std::string& today) {
  std::vector<std::string> pieces;
  Str_Split(" ", strTimeZone, pieces);
  if (pieces.size() == 3) return {pieces[0], pieces[2]};
  return {today, today};
}

std::string EvaTrade_Today() { return DateOf(static_cast<double>(std::time(nullptr))); }

EvaSummary EvaTrade_SummaryValues(const HisDataRecord& r, const std::string& today) {
  const auto [start, end] = EvaTrade_Period(r.strTimeZone, today);
  return {r.strFormulaName,     r.strCode,          r.strCycle,         start,
          end,                  r.strInitMoney,     r.strFinalMoney,    r.strGoodsPL,
          r.strPoundage,        r.strTradeDayNum,   r.strTradeTimeNum,  r.strTradeHandNum,
          r.strTotalTurnover,   r.strProfitPenNum,  r.strLossPenNum,    r.strWinRate,
          r.strProfitMoney,     r.strLossMoney,     r.strPLRate,        r.strSharpeRatio,
          r.strDayPL,           r.strPenPL,         r.strYearYR,        r.strTotalYR,
          r.strReserved1,       r.strMaxSingleProfit, r.strMaxSingleLoss, r.strMaxSerBackprobe,
          DrawdownTimeText(r.strMaxSpTS), DrawdownTimeText(r.strMaxSpTE), r.strMaxSerProfit,  r.strMaxPosHandNum,
          r.strMaxPosRatio,     r.strMaxCapital,    r.strMinCapital};
}

std::vector<EvaCurvePoint> EvaTrade_DailyCurve(const std::vector<EvaCurvePoint>& perTrade) {
  // Newest first: keep the newest point, then every point of another day.
  std::vector<EvaCurvePoint> kept;
  std::string lastDate;
  for (auto it = perTrade.rbegin(); it != perTrade.rend(); ++it) {
    const std::string date = DateOf(it->time);
    if (kept.empty() || date != lastDate) {
      kept.push_back(*it);
      lastDate = date;
    }
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::string EvaTrade_CellText(const std::vector<EvaTradeRow>& rows, int row, int column) {
  if (column < 0 || column >= kEvaTradeColumns || row < 0) return {};
  if (row == 0) return kTitles[column];
  if (static_cast<std::size_t>(row) > rows.size()) return {};
  const EvaTradeRow& t = rows[static_cast<std::size_t>(row) - 1];
  switch (column) {
    case 0: return std::to_string(row);
    case 1: return t.code;
    case 2: return t.strBuySell;
    case 3: return t.strKaiping;
    case 4: return t.price;
    case 5: return t.vol;
    case 6: return t.strFee;
    case 7: return t.profitLoss;
    case 8: return t.profitLossMoney;
    default: return t.strTradeTime;
  }
}

gdi::COLORREF EvaTrade_CellColor(const std::vector<EvaTradeRow>& rows, int row, int column) {
  constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0), kBlue = gdi::RGB(0, 0, 255), kBlack = gdi::RGB(0, 0, 0);
  if (row <= 0 || static_cast<std::size_t>(row) > rows.size()) return kBlack;
  const std::string text = EvaTrade_CellText(rows, row, column);
  if (column == 2) return text == "买" ? kRed : kBlue;
  if (column == 7 || column == 8) return std::atof(text.c_str()) < 1e-8 ? kRed : kBlue;
  return kBlack;
}

std::vector<int> EvaTrade_ColumnWidths(int listWidth, const std::vector<int>& titleWidth) {
  const int c = (listWidth - 50) / 10;
  std::vector<int> widths(kEvaTradeColumns, c);
  widths[0] = 50;
  widths[kEvaTradeColumns - 1] = listWidth - 50 - 8 * c;
  for (std::size_t i = 0; i < widths.size() && i < titleWidth.size(); ++i)
    if (widths[i] < titleWidth[i]) widths[i] = titleWidth[i] + 10;
  return widths;
}

void EvaTradeRecordView::SetData(std::vector<EvaTradeRow> trades, std::vector<EvaCurvePoint> perTrade,
                                 std::vector<EvaCurvePoint> daily, EvaSummary summary) {
  m_trades = std::move(trades);
  m_perTrade = std::move(perTrade);
  m_daily = std::move(daily);
  m_summary = std::move(summary);
  m_hasSummary = true;
}

void EvaTradeRecordView::Clear() {
  m_trades.clear();
  m_perTrade.clear();
  m_daily.clear();
  m_summary = {};
  m_hasSummary = false;
}
