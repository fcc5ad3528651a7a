// What the replay and the evaluation programs' builds of the set-up dialogs
// check beyond the terminal's: the trading windows (dates, the time of day,
// three filter periods), the cancel time, the price deviation and the
// slippage; where the evaluation program remembers its settings; and the
// dialog library its pickers are reached through. Plain functions, any
// thread (the library check loads and releases the library).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "setup/auto_trade_setup.h"

// The extra rows as typed: dates as the start of their day (seconds since
// 1970), times as seconds since midnight.
struct SetupWindowsForm {
  bool isSetData = false;
  std::int64_t tradeDate1 = 0, tradeDate2 = 0;
  bool isSetTradeTime = false;
  int tradeTime1 = 0, tradeTime2 = 0;
  std::array<bool, 3> isSetFilter{};
  std::array<std::pair<int, int>, 3> filters{};
  bool isCloseEveryDay = false;
  int sellTime = 0;        // "清仓时间" "每日" "大于或等于"
  bool isCloseEndDay = false;
  int endCloseTime = 0;    // "清仓时间" "结束日" "大于或等于" (with the date rows only)
  int cancelSeconds = 3;   // "委托成功后 N 秒不成交即撤单" (replay set-up only)
  bool resend = true;      // "撤单成功后" " 重发" (else " 不重发"; replay set-up only)
  int resendCount = 0;     // "重发次数限制" N "次"
  int deviation = 3;       // "开仓价偏离现价 N % 不开仓" (replay builds)
  std::string slippage;    // ticks as typed
};

// The rows a build's dialog offers beyond the terminal's: the trade window,
// the three filter periods and the daily close always; the others as below.
// `playbackRunSetUp` names the replay's playback run set-up ("智能全自动—设置"),
// else the automatic-trading set-up.
struct SetupRowSet {
  bool any = false;            // false: the terminal's build, no rows at all
  bool dates = false;          // "交易日期" and the close on the last date
  bool orderHandling = false;  // the cancel time and the re-send rows
  bool deviation = false;      // "开仓价偏离现价"
};
// Replay: every row in its automatic-trading set-up, the deviation only in
// its playback run set-up; evaluation: the dates; the terminal: none.
SetupRowSet SetupBuild_RowSet(SetupBuild build, bool playbackRunSetUp = false);

// The rows laid into the record a build's set-up fills: the date rows as
// they stand, the times of day as full times of the day `today` (the start
// of a day), the daily close, the close on the last date (that date, or
// `today` without one, at its time); the replay's cancel, re-send and
// deviation where its dialog has them. A row the dialog lacks leaves the
// record's own value; the terminal's build lays nothing.
void SetupBuild_Fill(SetupBuild build, const SetupWindowsForm& form, std::int64_t today, AutoTradeParam& record,
                     bool playbackRunSetUp = false);

// What the rows show of a record as a dialog opens (the remembered settings,
// or a running model's in modify mode): each row ticked as the record has it
// with its time of day (a record holds full times, or seconds of the day
// once started), the dates as the start of their day (0 for none), the
// cancel time at least 3, " 重发" for emRepeat 3 only, the deviation 3 when
// it is 0 or less.
SetupWindowsForm SetupBuild_Rows(const AutoTradeParam& record);

// The first refusal of a build's extra rows, "" when they pass: the
// slippage a whole number not below 0 ("追价必须为正整数"), a ticked date row
// whose start is after its end ("交易日期输入有误！"), a ticked trade window
// ("交易时段有误！") or filter period ("过滤时段有误！") whose start is not
// before its end; in the replay's automatic-trading set-up a cancel time
// below 3 ("撤单时间最少3秒"); in both replay set-ups a deviation outside
// 0..100 ("发单价偏离现价比为0到100间整数值"). The terminal's build checks none.
std::string SetupBuild_Check(SetupBuild build, const SetupWindowsForm& form, bool playbackRunSetUp = false);

// The remembered settings of a build below the installation folder: the
// evaluation program's "user/<id>/ScorecardATGC.json", the others' the
// user's "AutoTradeGlobalConfig.json"; "" while no user is known.
std::string SetupBuild_ConfigFile(SetupBuild build, const std::string& userId);

// The dialog library at `path` with its export `symbol`: "" when both are
// there, "dialogkit.so 加载失败！" when the library does not load,
// "获取 dialogkit.so 导出函数失败！" when the export is missing.
std::string SetupBuild_CheckDialogKit(const std::string& path, const char* symbol);
