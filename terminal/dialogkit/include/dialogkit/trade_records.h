// The evaluation trade record window's data and rules without a window: the
// trade rows and their cells, the record's 35 summary values, its tested
// period, the daily curve, and which content the three tabs "成交明细",
// "按笔曲线", "按日曲线" show.
//
// Plain classes and functions; the window's thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "trading/trade_db.h"

// One row of the trade list: strategy, contract, 买卖, 开平, price, volume,
// trade time, fee, point profit, money profit (as stored).
struct EvaTradeRow {
  std::string strategy, code, strBuySell, strKaiping, price, vol, strTradeTime, strFee, profitLoss, profitLossMoney;
};

// A point of a curve: value and time in seconds since 1970.
struct EvaCurvePoint {
  double value = 0;
  double time = 0;
  bool operator==(const EvaCurvePoint&) const = default;
};

inline constexpr int kEvaSummaryRows = 35;
using EvaSummary = std::array<std::string, kEvaSummaryRows>;

// The captions of the summary list (" 策略名称" ... " 期间最小权益").
const std::array<const char*, kEvaSummaryRows>& EvaTrade_SummaryCaptions();
// Start and end of the tested period: the first and third piece of
// `strTimeZone` split at every blank when it has exactly three pieces, else
// `today` ("%04d-%02d-%02d") for both.
std::pair<std::string, std::string> EvaTrade_Period(const std::string& strTimeZone, const std::string& today);
// Today's date in the local time zone, "%04d-%02d-%02d".
std::string EvaTrade_Today();
// The record's 35 summary values in caption order; a drawdown time that is
// the text of time 0 (a run that never fell) reads "--".
EvaSummary EvaTrade_SummaryValues(const HisDataRecord& record, const std::string& today);
// The daily curve: the last point of each day (local date) that has points,
// ascending in time.
std::vector<EvaCurvePoint> EvaTrade_DailyCurve(const std::vector<EvaCurvePoint>& perTrade);
// The trade list's titles and cells: row 0 the titles, data row r trade r − 1
// (column 0 the number r).
inline constexpr int kEvaTradeColumns = 10;
std::string EvaTrade_CellText(const std::vector<EvaTradeRow>& rows, int row, int column);
// The text colour of a data cell: 买卖 red for "买", blue otherwise; 盈亏点数
// and 盈亏金额 red when the number is below 1e-8, blue otherwise; black else.
gdi::COLORREF EvaTrade_CellColor(const std::vector<EvaTradeRow>& rows, int row, int column);
// Column widths of the trade list: 50, c for the next eight (c = (width −
// 50) / 10), the rest for the last; a column narrower than its title's width
// (`titleWidth`) becomes that width + 10.
std::vector<int> EvaTrade_ColumnWidths(int listWidth, const std::vector<int>& titleWidth);

// What the window holds and shows: the data handed over by the browser and
// the active tab (0 成交明细, 1 按笔曲线, 2 按日曲线).
class EvaTradeRecordView {
 public:
  void SetData(std::vector<EvaTradeRow> trades, std::vector<EvaCurvePoint> perTrade,
               std::vector<EvaCurvePoint> daily, EvaSummary summary);
  // Drops every handed-over record (the browser's deleted record).
  void Clear();
  void SelectTab(int tab) { m_tab = tab; }
  int Tab() const { return m_tab; }
  // The list shown: trade rows on tab 0, else the summary.
  bool ShowsTrades() const { return m_tab == 0; }
  const std::vector<EvaTradeRow>& Trades() const { return m_trades; }
  int TradeRowCount() const { return static_cast<int>(m_trades.size()) + 1; }
  // The curve of the active curve tab (per trade on tab 1, daily otherwise).
  const std::vector<EvaCurvePoint>& CurvePoints() const { return m_tab == 1 ? m_perTrade : m_daily; }
  // 35 values; 35 empty texts when none were handed over.
  EvaSummary SummaryTexts() const { return m_hasSummary ? m_summary : EvaSummary{}; }

 private:
  std::vector<EvaTradeRow> m_trades;
  std::vector<EvaCurvePoint> m_perTrade;
  std::vector<EvaCurvePoint> m_daily;
  EvaSummary m_summary{};
  bool m_hasSummary = false;
  int m_tab = 0;
};
