// The plain rules of the generator's strategy preview (the window
// CDlgPreViewKline in apps/stratforge/ui shows and forwards): the profit
// curve of a strategy's trade signals, the period buttons, the test settings
// kept in the strategy's property file, the default test contract, the
// parameter rows, the links from strategy parameters to the shown indicators
// with the same values, where a module is found and how its lines look.
// No Qt, no strategy host: what the window hands in, what it should do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "foundation/indicators.h"

// ---- the profit curve ----

// One point of the curve: the money made by all closes so far, at a close's time.
struct ProfitPoint {
  double value = 0;
  std::int64_t time = 0;
};

// The money a price change of 1 makes for one lot of a contract (unit worth
// over the minimum price change); nothing when the contract has no minimum
// price change (or is unknown).
using OnePriceMoney = std::function<std::optional<double>(const std::string& code)>;

// The curve of `trades` (in the host's order) appended to `points`:
// openings (SHORT_BUY, LONG_BUY) wait in one first-in-first-out queue per
// direction; a close (SHORT_SELL, LONG_SELL) takes lots from the oldest
// openings of its own direction listed before it (a close larger than what is
// open counts what it matched); its money is the price difference times the
// lots times the close's contract's money per price unit, negated for a short
// close; each point adds to the one before. A close whose contract has no
// money per price unit consumes its openings but adds no point; its code goes
// into `unpriced` (once).
void CalcProfitCurve(const std::vector<TradeType>& trades, const OnePriceMoney& money, std::vector<ProfitPoint>& points,
                     std::vector<std::string>* unpriced = nullptr);

// The contract service's money per price unit (nothing without a minimum price change).
std::optional<double> Preview_ContractOnePriceMoney(const std::string& code);

// ---- period buttons ----

struct PreviewPeriodButton {
  int id;     // command id (bitmap id + 10000)
  int count;  // period count
  int unit;   // period unit in seconds
};
// The nine buttons from left to right: 1, 3, 5, 10, 15, 30 minutes, 1, 2, 3 hours.
const std::array<PreviewPeriodButton, 9>& Preview_PeriodButtons();
// The period of a button id; nothing for any other id.
std::optional<std::pair<int, int>> Preview_PeriodOfButton(int id);
struct PreviewRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Button i (0..8): x = 480 + 40·i, y = 7, 30 × 30.
PreviewRect Preview_PeriodButtonRect(int i);

// ---- the controls along the top ----

// The controls of the top row from left to right.
enum PreviewTopControl : std::size_t {
  kPreviewTopTimeSet,    // "时间设置"
  kPreviewTopCodeLabel,  // "测试品种"
  kPreviewTopCode,
  kPreviewTopPick,       // "..."
  kPreviewTopEndLabel,   // "结束日期"
  kPreviewTopEnd,
  kPreviewTopPeriodFirst,                          // the nine period buttons
  kPreviewTopSave = kPreviewTopPeriodFirst + 9,    // "保存配置"
  kPreviewTopDelete,                               // "删除配置"
  kPreviewTopStatus,                               // the status line, to the right edge
  kPreviewTopCount,
};
struct PreviewTopLayout {
  std::array<PreviewRect, kPreviewTopCount> rects{};
  int shift = 0;  // how far the panes below the row move down
};
// The row at a window width: one row from x 10 to 1006 with the status line
// after it (at least 160 wide) where the window is wide enough (1200: the
// status 1010 to width - 10); a narrower window wraps whole groups (the
// contract and date, the period buttons, the two file buttons, the status)
// onto further rows 40 px apart, each starting at x 10, so every control
// stays inside the window down to kPreviewMinWidth.
PreviewTopLayout Preview_TopLayout(int windowWidth);
inline constexpr int kPreviewMinWidth = 420;
inline constexpr int kPreviewRowStep = 40;

// ---- the panes below the top row ----

// The parameter box and the profit curve down the left column, the chart to
// the right, in a client area of `width` x `height` whose top row took
// `shift` px more (PreviewTopLayout::shift). Where the window is tall enough
// for the curve to keep kPreviewTallCurve from y 690 + shift: the box 640
// high at (5, 45 + shift), the curve from 690 + shift to the bottom less 10.
// Lower, the box and the curve share the column (from 45 + shift to the
// bottom less 10, 5 px between them) as 640 to 200, the curve never below
// kPreviewMinCurve (the box gives way, scrolling its rows, down to
// kPreviewMinParamBox); the chart always runs from 50 + shift to the bottom
// less 10. A window lower than Preview_MinHeight is laid out as that.
struct PreviewPanes {
  PreviewRect params, curve, chart;
};
PreviewPanes Preview_PaneLayout(int width, int height, int shift);
inline constexpr int kPreviewParamBoxHeight = 640;
inline constexpr int kPreviewTallCurve = 200;
inline constexpr int kPreviewMinParamBox = 190;  // the heads and five rows
inline constexpr int kPreviewMinCurve = 180;  // its ten value labels apart
// The least height that holds both at their minimums.
inline constexpr int Preview_MinHeight(int shift) {
  return 45 + shift + kPreviewMinParamBox + 5 + kPreviewMinCurve + 10;
}

// ---- test settings in the strategy's property file ----

// What "保存配置" writes.
struct PreviewSaveState {
  std::int64_t pickerTime = 0;  // the end-date picker's time
  std::string testCode, testName;
  int cycleCount = 1;
  int cycleUnit = 60;
  std::vector<double> params;  // the strategy's parameter values
};
// The values written with "%.0f", joined by "/" ("12/26/9").
std::string Preview_ParamText(const std::vector<double>& values);
// Loads `file` (relative to the installation; created with the defaults when
// missing), sets "ttEndTime", "strCode", "strCodeName", "nCycle",
// "emCycleType" (only for a unit of 1, 60, 3600 or 86400: otherwise the
// file's value stays) and "strParam"; the other keys keep their values. The
// file is written through a temporary file renamed into place; false when it
// could not be written (the old file stays whole).
bool Preview_SaveConfig(const std::string& file, const PreviewSaveState& state);

// What the window applies from the file.
struct PreviewAppliedConfig {
  std::string code;         // "strCode" ("" none: the default contract)
  bool hasPeriod = false;   // only with a code
  int cycleCount = 1;
  int cycleUnit = 1;        // "emCycleType" when 60, 3600 or 86400, else 1
  bool endNow = false;      // "ttEndTime" is 0: the end becomes now
  std::int64_t endTime = 0;  // else the saved end, which ends the history
};
// Reads `file` without making it; a missing or broken file reads as the defaults.
PreviewAppliedConfig Preview_ReadConfig(const std::string& file);
// The unit a saved "emCycleType" restores.
int Preview_SavedUnit(int emCycleType);
// Deletes `file` (relative to the installation): true when it was there and is gone.
bool Preview_DeleteConfig(const std::string& file);

// ---- default contract, parameter rows ----

// "ScriptDefCode": "name/code"; without "/" the whole text is both.
std::pair<std::string, std::string> Preview_DefaultContract(const std::string& scriptDefCode);

inline constexpr int kPreviewParamRows = 20;
inline constexpr int kPreviewParamMin = 0;
inline constexpr int kPreviewParamMax = 1000;
struct PreviewParamRow {
  std::string name;
  std::string value;  // "%.0f"
};
// The rows of the first min(nArryParSize, 20) parameters.
std::vector<PreviewParamRow> Preview_ParamRows(const IndicatorInfo& strategy);
// A typed value: the signed integer it begins with (0 without one); nothing
// when it lies outside 0..1000.
std::optional<int> Preview_ParamValue(const std::string& text);

// ---- links from strategy parameters to shown indicators ----

// A parameter's prefix: its name up to the first "_" (the whole name without one).
std::string Preview_ParamPrefix(const std::string& name);

struct PreviewParamLink {
  std::string valueText;  // the indicator map's value of the linked instance ("MA|5,10")
  int first = 0;          // the strategy parameter where the prefix's run starts
};
using PreviewParamLinks = std::map<std::string, PreviewParamLink>;

// The links: the strategy's parameters grouped by prefix (each group's text
// the values "%d," joined, the trailing "," dropped; a prefix that comes back
// after another one starts again at the later index); a group is linked to
// each indicator-map entry (key order, a later one winning) whose parameter
// text (after "|") equals the group text and whose instance `created` says
// exists.
PreviewParamLinks Preview_ParamLinks(const std::vector<Parameter>& strategyParams,
                                     const std::map<std::string, std::string>& indicatorMap,
                                     const std::function<bool(const std::string& valueText)>& created);

// A strategy parameter edited: which instance parameter follows. `linked`
// the parameter count of the linked instance (looked up by the caller).
struct PreviewParamEdit {
  std::optional<std::string> linkedValueText;  // the instance to change
  int linkedIndex = -1;                         // its parameter to set
};
PreviewParamEdit Preview_EditTarget(const std::vector<Parameter>& strategyParams, int row, const PreviewParamLinks& links,
                                    const std::function<int(const std::string& valueText)>& linkedParamCount);

// The name and parameter text of an indicator map value ("MACD 平滑异同移动平均线|12,26,9").
std::pair<std::string, std::string> Preview_SplitMapValue(const std::string& value);
// The parameter text's integers ("12,26,9" -> 12, 26, 9; a part without a number is 0).
std::vector<int> Preview_MapParams(const std::string& text);

// ---- modules and their look ----

struct PreviewModule {
  std::string path;  // relative to the installation
  bool isMain = false;
  std::string displayName;  // the catalogue entry's (a strategy's name as its user typed it); "" for none
};
inline constexpr const char* kPreviewRuvUzPath = "system/formula/standard/RuvUz.so";
// "RuvUz": the shipped module, off the main chart; "K线": the plain K-line
// on the main chart; else the first catalogue entry (categories in order) of
// that name or display name; nothing when none.
std::optional<PreviewModule> Preview_FindModule(const std::string& name, const std::vector<IndicatorEntry>& catalogue);
// The sub-window of a new instance: 0 on the main chart, else one more than
// the sub-windows made so far (which grows).
unsigned Preview_ShowRect(bool isMain, int& subWindowCount);
// The five line colours; "MACD 平滑异同移动平均线": line 2 a thin column of
// the up/down colours (-1), line 3 grey; "Vol": line 0 a coarse column.
// The name is the one the preview made the instance by (chName).
void Preview_ApplyLineStyles(IndicatorInfo& info);

// How every instance is bound: price type, capital, period in seconds.
inline constexpr int kPreviewPriceType = NOW_PRICE;
inline constexpr std::int64_t kPreviewCapital = 100000000;
inline int Preview_PeriodSeconds(int count, int unit) { return count * unit; }
// Bars the preview computes over.
inline constexpr int kPreviewBars = 1000;

// One line of the parameters' log ("system/error/script.txt").
std::string Preview_ParamLogLine(const std::string& buildDate, const std::string& buildTime, const std::string& name,
                                 double value);
inline constexpr const char* kPreviewScriptLog = "system/error/script.txt";

// The window's texts.
inline constexpr const char* kPreviewHint = "温馨提示";
inline constexpr const char* kPreviewRangeText = "请输入0到1000间的整数值！";
inline constexpr const char* kPreviewFutureText = "日期不能大于今天！";
inline constexpr const char* kPreviewSavedText = "保存配置成功";
inline constexpr const char* kPreviewDeletedText = "已删除";
