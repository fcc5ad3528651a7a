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
  // The simulated account's profit curve (profit, time) in order.
  std::function<std::vector<MoneyPoint>()> moneyCurve;
  // The trading core's curve-changed flag, cleared by the reading.
  std::function<bool()> takeCurveChanged;
  // The trade report's: the fills (newest first), a position's margin, a
  // price difference in money.
  std::function<std::vector<TradeFillRecord>()> fills;
  std::function<double(const std::string& code, double price, int lots)> margin;
  std::function<double(const std::string& code, double value)> valueByUnit;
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
// red below -1e-8. A cell outside the table is empty.
ReplayCellLook Replay_LowerCell(const ReplayTable& table, int row, int column, bool positionsShown);
// Column widths: the widest text (a character outside ASCII counts two) x
// `charWidth` + 30, per column of row 0.
std::vector<int> Replay_ColumnWidths(const ReplayTable& table, int charWidth);

// The curve's points as drawn: the first one at the replay's start time
// (`startTime` 0: before any replay, the points as they are).
std::vector<MoneyPoint> Replay_CurvePoints(std::vector<MoneyPoint> points, double startTime);
// The same points (count, every time and profit) as the ones drawn last.
bool Replay_SameCurve(const std::vector<MoneyPoint>& a, const std::vector<MoneyPoint>& b);
// The curve's hover tip: "数值 : <value, no decimals>\n时间 : YYYY-MM-DD hh:mm:ss".
std::string Replay_CurveTip(double value, double time);
