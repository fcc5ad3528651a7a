// The condition lists panel and its two dialogs without a widget: the rows
// and right-click menus of a popup-menu list, the time-settings and
// stop-rule records with their checks and typing filter, and the panel's
// flows that turn dialog results into list entries and back.
#pragma once

#include <cstdint>
#include <functional>
#include <array>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "stratforge/generator/auto_creat_indicator.h"

// --- the popup-menu list ---
inline constexpr int kMenuTimeStop = 134;   // 修改, 删除, 删除所有
inline constexpr int kMenuCondition = 136;  // 删除, 删除所有
inline constexpr int kCmdDelete = 32773;
inline constexpr int kCmdDeleteAll = 32774;
inline constexpr int kCmdModify = 32778;

struct ListMenuItem {
  int command;
  const char* text;
};
// The items of a menu resource (134 or 136; none for any other).
std::vector<ListMenuItem> Generator_ListMenuItems(int menu);

// One list's rows and menu decisions.
class ConditionListRows {
 public:
  using Source = std::function<std::vector<std::string>(const std::string& listName)>;
  ConditionListRows(std::string listName, int menu) : m_listName(std::move(listName)), m_menu(menu) {}
  void SetItemSource(Source source) { m_source = std::move(source); }
  // The rows again from the source (nothing without one); empty texts left out.
  void Reload();
  void AddItem(const std::string& text);
  const std::vector<std::string>& Texts() const { return m_texts; }
  // Column 0 of row i: "i + 1".
  static std::string Number(int row) { return std::to_string(row + 1); }
  const std::string& ListName() const { return m_listName; }
  int Menu() const { return m_menu; }
  void SetLocked(bool locked) { m_locked = locked; }
  bool Locked() const { return m_locked; }
  // A right-click on `row` (-1 below the rows): whether a menu opens; the row's text is remembered.
  bool RightClick(int row);
  // The command a menu choice sends to the window: false when it sends none.
  // 删除 -> 2026 "text|list"; 删除所有 -> 2025 list; 修改 -> 2031 list (both only with rows).
  bool MenuCommand(int command, std::intptr_t& code, std::string& text) const;

 private:
  std::string m_listName;
  int m_menu;
  bool m_locked = false;
  int m_clickedRow = -1;
  std::string m_clickedText;
  Source m_source;
  std::vector<std::string> m_texts;
};

// --- the trading-time dialog ---
struct PolicyTimeSetting {
  TimeValue noTradeBegin1 = 0, noTradeEnd1 = 0, noTradeBegin2 = 0, noTradeEnd2 = 0, noTradeBegin3 = 0,
            noTradeEnd3 = 0, clearBegin1 = 0, clearEnd1 = 0, clearBegin2 = 0, clearEnd2 = 0;
  // The ten values in field order (pickers 8601 ... 8610).
  TimeValue& At(int i);
  TimeValue At(int i) const { return const_cast<PolicyTimeSetting*>(this)->At(i); }
  // A stored text the time parser did not take, by field ("" for none): shown
  // as it is and refused until replaced.
  std::array<std::string, 10> unparsed;
};
inline constexpr const char* kNoTradeFault = "不交易时段设置有误！";
inline constexpr const char* kClearFault = "清仓时间设置有误！";
// The dialog's check of its result: "" accepted, else the first fault's message.
std::string Generator_TimeSettingProblem(const PolicyTimeSetting& s);
// A picker's time of day (seconds 0 ... 86399) as a value of the day starting at `midnight`; midnight itself is 0.
TimeValue Generator_PickerValue(TimeValue midnight, int secondsOfDay);

// --- the stop-rule dialog ---
struct ProfitLossSetting {
  std::string strUnit, strBasis;
  int nFixedProfit = 0, nFixedLoss = 0, nTrailingDrawdown = 0, nStepSize = 0, nStepStartTicks = 0;
};
inline constexpr const char* kNoStopRule = "您还未设置止盈止损！";
inline constexpr const char* kTickUnit = "跳";
inline constexpr const char* kPerHandBasis = "按一手计算";
// The rule radios 8665 ... 8668 as 0 ... 3.
enum StopRule : int { kFixedProfit = 0, kFixedLoss = 1, kTrailing = 2, kStepped = 3 };
// The rule a preset selects: the first non-zero of fixed profit, fixed loss, trailing, else stepped.
StopRule Generator_PresetRule(const ProfitLossSetting& preset);
// 确定: unit and basis set, only the selected rule's edits read into `result`
// (8653/8655/8657 or 8659 + 8669); "" accepted, else the message. The step and
// its start take whole numbers of at least 1.
std::string Generator_ReadStopRule(StopRule rule, const std::string& value, const std::string& step,
                                   const std::string& start, ProfitLossSetting& result);
// The typing filter of 8653, 8655 and 8657: the edit's text after `typed`
// (a character, or '\b' for backspace) in `text`; false when refused.
bool Generator_StopEditKey(std::string& text, char typed);

// --- the lists panel's flows ---
// Entries of a time result: the three no-trade periods, then the two clear
// periods, each only when its end is not 0; a begin of 0 written as 00:00:00.
std::vector<std::string> Generator_TimeEntries(const PolicyTimeSetting& s, TimeValue midnight);
// The modify preset from the time list's rows (no-trade slots 1, 2, then 3; clear slots 1, 2).
PolicyTimeSetting Generator_TimePresetFromRows(const std::vector<std::string>& rows, TimeValue midnight);
// The entry of a stop result ("" none).
std::string Generator_StopEntry(const ProfitLossSetting& s);
// The modify preset of a stop entry (empty for none or an unknown text).
ProfitLossSetting Generator_StopPreset(const std::string& entry);

// The dialogs and the window as the panel's flows meet them.
class ConditionListsHost {
 public:
  virtual ~ConditionListsHost() = default;
  // false: cancelled.
  virtual bool RunTimeDialog(const PolicyTimeSetting& preset, bool modify, PolicyTimeSetting& result) = 0;
  virtual bool RunStopDialog(const ProfitLossSetting& preset, bool modify, ProfitLossSetting& result) = 0;
  // The time list's "删除所有" through the window.
  virtual void ClearTimeList() = 0;
  virtual void RefreshList(int code) = 0;
  // The stop list's selected rows' texts.
  virtual std::vector<std::string> SelectedStopEntries() = 0;
  virtual std::vector<std::string> TimeRows() = 0;
};

class ConditionListsFlows {
 public:
  ConditionListsFlows(AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator, ConditionListsHost& host,
                      std::function<TimeValue()> midnight)
      : m_generator(generator), m_host(host), m_midnight(std::move(midnight)) {}
  void OnAddTimeSetting();
  void EditTimeSettings();
  void OnAddProfitLoss();
  void EditProfitLossEntry();

 private:
  AUTO_CREAT_INDICATOR::AutoCreatIndicator& m_generator;
  ConditionListsHost& m_host;
  std::function<TimeValue()> m_midnight;
};
