// What the replay window's panes show, without widgets: the fund panel's rows,
// the upper list's tables ("策略运行", "委托单", "条件单"), the lower list's
// ("持仓", "成交记录") and the looks of its cells, the profit curve's points
// and its hover tip. The data come from `ReplayPaneSources` (the trading core
// and the strategy host in the program; tests give their own).
//
// Tables are rows of UTF-8 texts, the header row first. Window thread; the
// sources hand out copies taken under their own locks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "notelist/note_rows.h"
#include "tickreel/logic/replay_trade_report.h"
#include "trading/money_curve.h"
#include "trading/trade_window.h"

using ReplayTable = std::vector<std::vector<std::string>>;
using ReplayFundRows = std::vector<std::pair<std::string, std::string>>;

// Tab labels of the three tabbed panes.
inline constexpr const char* kReplayTabFund = "资金信息";
inline constexpr const char* kReplayTabReport = "交易报告";
inline constexpr const char* kReplayTabPolicy = "策略运行";
inline constexpr const char* kReplayTabEntrust = "委托单";
inline constexpr const char* kReplayTabCondition = "条件单";
inline constexpr const char* kReplayTabPosition = "持仓";
inline constexpr const char* kReplayTabTrade = "成交记录";

// Colours of the panes (COLORREF, 0x00BBGGRR).
inline constexpr std::uint32_t kReplayHeaderColour = 0xD9E9EC;  // RGB(236, 233, 217)
inline constexpr std::uint32_t kReplayRed = 0x0000FF;
inline constexpr std::uint32_t kReplayBlue = 0xFF0000;

struct ReplayPaneSources {
  // Working orders, condition orders, strategy models, positions, fills.
  NoteListSources lists;
  std::function<AccountShowInfo()> account;
  // The simulated account's profit curve (profit, time) in order, and the
  // count of the trading core's reported changes of it (the pane keeps the
  // count it saw; the changed flag itself is the real-time profit window's).
  std::function<std::vector<MoneyPoint>()> moneyCurve;
  std::function<std::uint64_t()> curveChanges;
  // The trade report's: the fills (newest first, a whole copy taken under
  // the core's lock), a number that moves with every change of them, and
  // the contracts' margin and money per point.
  std::function<std::vector<TradeFillRecord>()> fills;
  std::function<std::uint64_t()> fillsVersion;
  ReplayReportContracts contracts;
  // The trading core and the strategy host.
  static ReplayPaneSources TradingCore();
};

// The fund panel's rows for a tab: "资金信息" nine account rows, "交易报告"
// 26 rows (the report's values, rows 3 to 5 the account's), anything else none.
// `report` holds the report's 26 values (fewer: the rest empty).
ReplayFundRows Replay_FundRows(const std::string& title, const AccountShowInfo& account,
                               const std::vector<std::string>& report);
// The colour of a fund value (总盈亏, 平仓盈亏, 持仓盈亏): the number before its
// first "R" above 0 blue, below 0 red, else black.
std::uint32_t Replay_FundValueColour(const std::string& value);

// The upper list's table of a tab and what the row actions read beside it.
struct ReplayUpperTable {
  ReplayTable rows;
  // "委托单": per order number its eleven texts and the order reference.
  std::map<std::string, std::vector<std::string>> orderRows;
  // "条件单": the condition order of each row, in row order.
  std::vector<int> conditionIds;
};
ReplayUpperTable Replay_UpperTable(const std::string& title, const NoteListSources& sources);
// The lower list's table of "持仓" or "成交记录"; false for any other title
// (`table` stays as it is).
bool Replay_LowerTable(const std::string& title, const NoteListSources& sources, ReplayTable& table);

// How the upper list follows a new table: rebuilt (forced, or another row
// count than the list shows: `shownRows` counts its header, 0 before the
// first build) or the texts of `changed` (row, column) replaced in place, for
// the rows and columns both the list and the table have.
struct ReplayUpperUpdate {
  bool rebuild = false;
  std::vector<std::pair<int, int>> changed;
};
ReplayUpperUpdate Replay_PlanUpperUpdate(const ReplayTable& shown, int shownRows, int shownColumns,
                                         const ReplayTable& next, bool force);

// A cell of the lists: text and colours.
struct ReplayCellLook {
  std::string text;
  std::uint32_t textColour = 0;
  std::uint32_t background = 0xFFFFFF;
};
// A cell of the upper list (row 0 the header): header and column 0 on the
// header colour, "买" red, "卖" blue, the rest black on white.
ReplayCellLook Replay_UpperCell(const ReplayTable& table, int row, int column);
// A cell of the lower list: as the upper's, column 0 of a data row its row
// number; while "持仓" shows, 浮动盈亏 (9) and 持仓盈亏 (12) blue above 1e-8 and
// red below -1e-8. A cell outside the table is empty; one inside the header's
// width that its row does not hold is empty too, with a line in the default
// log ("CTickreelDlg::CbRightNL": "nRow=%d, nCol=%d, vData.size=%d,
// vData.at(0).size()=%d").
ReplayCellLook Replay_LowerCell(const ReplayTable& table, int row, int column, bool positionsShown);
// Column widths, per column of row 0: the widest text of the column as
// `textWidth` measures it (the list font's metrics, in pixels) + 30.
std::vector<int> Replay_ColumnWidths(const ReplayTable& table, const std::function<int(const std::string&)>& textWidth);

// The curve's points as drawn: the first one at the replay's start time
// (`startTime` 0: before any replay, the points as they are).
std::vector<MoneyPoint> Replay_CurvePoints(std::vector<MoneyPoint> points, double startTime);
// The same points (count, every time and profit) as the ones drawn last.
bool Replay_SameCurve(const std::vector<MoneyPoint>& a, const std::vector<MoneyPoint>& b);
// The CSV text of the curve: "时间,盈亏\n", then "%lf,%lf\n" of each point's
// time and profit (UTF-8; the file is GBK).
std::string Replay_CurveCsv(const std::vector<MoneyPoint>& points);
// Writes the CSV of `points` to `path` in GBK, whole or not at all (a file
// beside it renamed into place; on failure nothing is left of it). False with
// `error` naming the file and the cause.
bool Replay_ExportCurve(const std::string& path, const std::vector<MoneyPoint>& points, std::string& error);
// The export's save dialog: default name, extension and filter.
inline constexpr const char* kReplayCurveFileName = "盈亏数据";
inline constexpr const char* kReplayCurveFilter = "csv文档 (*.csv)";

// The title of the strategy run window of a "策略运行" row (1-based): 策略名,
// 合约, 周期 and 启动时间 joined by two blanks; empty for a row not in the table.
std::string Replay_RunWindowTitle(const ReplayTable& policyTable, int row);

