/*
 * Carries time and stop settings between list rows, dialogs and the generator, and handles the
 * right-click menu of the condition lists. A right click remembers a row, and the menu command
 * chosen next turns it into a code and a text. The generator holds time and stop entries as text:
 * editing parses that text into a dialog preset, and a confirmed result is formatted back.
 * Formatting and parsing here must therefore stay inverse to each other.
 */
#include "stratforge/logic/condition_lists.h"

#include <cctype>
#include <climits>

#include "stratforge/logic/condition_flows.h"
#include "stratforge/logic/condition_picking.h"

using AUTO_CREAT_INDICATOR::MakeProfitLossText;
using AUTO_CREAT_INDICATOR::MakeTimeFilterText;
using AUTO_CREAT_INDICATOR::ParseProfitLossText;
using AUTO_CREAT_INDICATOR::ParseTimeFilterText;

std::vector<ListMenuItem> Generator_ListMenuItems(int menu) {
  if (menu == kMenuTimeStop) return {{kCmdModify, "修改"}, {kCmdDelete, "删除"}, {kCmdDeleteAll, "删除所有"}};
  if (menu == kMenuCondition) return {{kCmdDelete, "删除"}, {kCmdDeleteAll, "删除所有"}};
  return {};
}

void ConditionListRows::Reload() {
  if (!m_source) return;
  const std::vector<std::string> texts = m_source(m_listName);
  m_texts.clear();
  for (const std::string& t : texts) AddItem(t);
}

void ConditionListRows::AddItem(const std::string& text) {
  if (!text.empty()) m_texts.push_back(text);
}

// Stores the row and its text for MenuCommand, which deletes by this stored text. On a locked list
// or a row outside it the earlier click stays in place. True means there is a menu to show.
bool ConditionListRows::RightClick(int row) {
  if (m_locked || row < 0 || row >= static_cast<int>(m_texts.size())) return false;
  m_clickedRow = row;
  m_clickedText = m_texts[row];
  return !Generator_ListMenuItems(m_menu).empty();
}

// Deleting needs a clicked row and sends, for example, "X|开多条件". The other two act on the list as
// a whole, so they need at least one row and send just its name. On false, code and text are
// unchanged.
bool ConditionListRows::MenuCommand(int command, std::intptr_t& code, std::string& text) const {
  switch (command) {
    case kCmdDelete:
      if (m_clickedRow < 0) return false;
      code = kGenRemoveEntry;
      text = m_clickedText + "|" + m_listName;
      return true;
    case kCmdDeleteAll:
    case kCmdModify:
      if (m_texts.empty()) return false;
      code = command == kCmdDeleteAll ? kGenClearList : kGenEditList;
      text = m_listName;
      return true;
    default: return false;
  }
}

// Period k has its begin at 2k and its end at 2k + 1; k is 0 to 2 for no trading and 3 to 4 for
// clearing. An index outside 0 to 9 is clamped.
TimeValue& PolicyTimeSetting::At(int i) {
  TimeValue* fields[10] = {&noTradeBegin1, &noTradeEnd1, &noTradeBegin2, &noTradeEnd2, &noTradeBegin3,
                           &noTradeEnd3,   &clearBegin1, &clearEnd1,     &clearBegin2, &clearEnd2};
  return *fields[i < 0 ? 0 : (i > 9 ? 9 : i)];
}

namespace {
// 0 means not set. Two zeros pass as an unused period, and an end without a begin passes too. A
// begin without an end fails because 0 is less than it, and equal non-zero times fail as a period
// of no length.
bool PeriodWrong(TimeValue begin, TimeValue end) { return end < begin || (end == begin && end != 0); }
}  // namespace

std::string Generator_TimeSettingProblem(const PolicyTimeSetting& s) {
  for (int k = 0; k < 3; ++k)
    if (PeriodWrong(s.At(2 * k), s.At(2 * k + 1))) return kNoTradeFault;
  for (int k = 3; k < 5; ++k)
    if (PeriodWrong(s.At(2 * k), s.At(2 * k + 1))) return kClearFault;
  return {};
}

// Midnight itself maps to 0, the unset value: with midnight at 86400, 34200 seconds give 120600,
// while 0 seconds give 0.
TimeValue Generator_PickerValue(TimeValue midnight, int secondsOfDay) {
  const TimeValue v = midnight + secondsOfDay;
  return v == midnight ? 0 : v;
}

// Tests the amounts in the same order as Generator_StopEntry; with none of the first three set the
// answer is the stepped rule.
StopRule Generator_PresetRule(const ProfitLossSetting& p) {
  if (p.nFixedProfit != 0) return kFixedProfit;
  if (p.nFixedLoss != 0) return kFixedLoss;
  if (p.nTrailingDrawdown != 0) return kTrailing;
  return kStepped;
}

namespace {
// A whole number of at least 1 (digits only), else 0.
int PositiveWhole(const std::string& text) {
  if (text.empty()) return 0;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  const int v = Generator_LeadingInt(text);
  return v >= 1 ? v : 0;
}
}  // namespace

// Writes only the chosen rule's amount, so r should come in with the others at 0: the final test
// looks at all four. For the stepped rule a bad step or start leaves nStepSize at 0, which ends in
// kNoStopRule.
std::string Generator_ReadStopRule(StopRule rule, const std::string& value, const std::string& step,
                                   const std::string& start, ProfitLossSetting& r) {
  r.strUnit = kTickUnit;
  r.strBasis = kPerHandBasis;
  switch (rule) {
    case kFixedProfit: r.nFixedProfit = Generator_LeadingInt(value); break;
    case kFixedLoss: r.nFixedLoss = Generator_LeadingInt(value); break;
    case kTrailing: r.nTrailingDrawdown = Generator_LeadingInt(value); break;
    case kStepped: {
      // The step and its start: whole numbers of at least 1, else no rule.
      const int s = PositiveWhole(step), t = PositiveWhole(start);
      r.nStepSize = (s >= 1 && t >= 1) ? s : 0;
      r.nStepStartTicks = t;
      break;
    }
  }
  if (r.nFixedProfit == 0 && r.nFixedLoss == 0 && r.nTrailingDrawdown == 0 && r.nStepSize == 0) return kNoStopRule;
  return {};
}

// False means the key is refused. A point needs something before it and may occur once. A lone 0
// gives way to the next digit: 0 then 5 gives "5", while "0." then 5 gives "0.5".
bool Generator_StopEditKey(std::string& text, char typed) {
  if (typed == '\b') {
    if (!text.empty()) text.pop_back();
    return true;
  }
  if (typed == '.') {
    if (text.empty() || text.find('.') != std::string::npos) return false;
    text += '.';
    return true;
  }
  if (std::isdigit(static_cast<unsigned char>(typed))) {
    if (text == "0")
      text = std::string(1, typed);
    else
      text += typed;
    return true;
  }
  return false;
}

std::vector<std::string> Generator_TimeEntries(const PolicyTimeSetting& s, TimeValue midnight) {
  std::vector<std::string> out;
  for (int k = 0; k < 5; ++k) {
    const TimeValue begin = s.At(2 * k), end = s.At(2 * k + 1);
    // An end of 0 marks an unused period. A begin of 0 with an end set is written as midnight, and
    // RowTime turns it back into 0 on reading.
    if (end == 0) continue;
    out.push_back(MakeTimeFilterText(k < 3 ? "不交易时段" : "清仓时间",
                                     Time_TimeToString(begin == 0 ? midnight : begin, 2), Time_TimeToString(end, 2)));
  }
  return out;
}

namespace {
// A row's time of today: 0 for a text the parser does not take, and for midnight.
TimeValue RowTime(const std::string& text, TimeValue midnight) {
  const TimeValue t = Time_StringToTime(text, 2);
  if (t == 0) return 0;
  return Generator_PickerValue(midnight, static_cast<int>(Time_GetSecondsOfDay(t)));
}
}  // namespace

PolicyTimeSetting Generator_TimePresetFromRows(const std::vector<std::string>& rows, TimeValue midnight) {
  PolicyTimeSetting p;
  for (const std::string& row : rows) {
    std::string name, start, end;
    const bool noTrade = row.find("不交易时段") != std::string::npos;
    if (!noTrade && row.find("清仓时间") == std::string::npos) continue;
    if (!ParseTimeFilterText(row, name, start, end)) continue;
    const TimeValue b = RowTime(start, midnight), e = RowTime(end, midnight);
    // A text that is no time stays visible (never a whole-day period of 00:00:00).
    const auto bad = [](const std::string& text, TimeValue value) {
      return value == 0 && text != "00:00:00" ? text : std::string();
    };
    // The end tells whether a slot is taken. Two 不交易时段 rows and one 清仓时间 row go to slots 0, 1 and
    // 3, that is, fields 0 to 3, 6 and 7.
    int slot;
    if (noTrade)
      slot = p.noTradeEnd1 == 0 ? 0 : (p.noTradeEnd2 == 0 ? 1 : 2);
    else
      slot = p.clearEnd1 == 0 ? 3 : 4;
    p.At(2 * slot) = b;
    p.At(2 * slot + 1) = e;
    p.unparsed[static_cast<std::size_t>(2 * slot)] = bad(start, b);
    p.unparsed[static_cast<std::size_t>(2 * slot + 1)] = bad(end, e);
  }
  return p;
}

std::string Generator_StopEntry(const ProfitLossSetting& s) {
  if (s.nFixedProfit != 0) return MakeProfitLossText("固定止盈", s.nFixedProfit, s.strUnit, s.strBasis);
  if (s.nFixedLoss != 0) return MakeProfitLossText("固定止损", s.nFixedLoss, s.strUnit, s.strBasis);
  if (s.nTrailingDrawdown != 0) return MakeProfitLossText("移动平仓", s.nTrailingDrawdown, s.strUnit, s.strBasis);
  // The stepped rule puts its start in the value place and its step in the basis place: start 10
  // and step 3 give value 10 and basis "3". Generator_StopPreset reads them back from the same
  // places.
  if (s.nStepSize != 0) return MakeProfitLossText("梯级平仓", s.nStepStartTicks, s.strUnit, std::to_string(s.nStepSize));
  return {};
}

// An entry without one of the four rule words, or one the parser refuses, gives an empty preset.
ProfitLossSetting Generator_StopPreset(const std::string& entry) {
  ProfitLossSetting p;
  std::string kind, unit, basis;
  int value = 0;
  for (const char* k : {"固定止盈", "固定止损", "移动平仓", "梯级平仓"}) {
    if (entry.find(k) == std::string::npos) continue;
    if (!ParseProfitLossText(entry, kind, value, unit, basis)) return p;
    p.strUnit = unit;
    p.strBasis = basis;
    const std::string found(k);
    if (found == "固定止盈") p.nFixedProfit = value;
    if (found == "固定止损") p.nFixedLoss = value;
    if (found == "移动平仓") p.nTrailingDrawdown = value;
    if (found == "梯级平仓") {
      p.nStepStartTicks = value;
      p.nStepSize = Generator_LeadingInt(basis);
    }
    return p;
  }
  return p;
}

// The time settings are edited as one set, so once there are rows, adding becomes editing.
void ConditionListsFlows::OnAddTimeSetting() {
  if (!m_host.TimeRows().empty()) {
    EditTimeSettings();
    return;
  }
  PolicyTimeSetting result;
  if (!m_host.RunTimeDialog({}, false, result)) return;
  m_generator.TimeFilters() = Generator_TimeEntries(result, m_midnight());
  m_host.RefreshList(0);
}

void ConditionListsFlows::EditTimeSettings() {
  const TimeValue midnight = m_midnight();
  const PolicyTimeSetting preset = Generator_TimePresetFromRows(m_host.TimeRows(), midnight);
  PolicyTimeSetting result;
  if (!m_host.RunTimeDialog(preset, true, result)) return;
  // The day may change while the dialog is open, so midnight is asked for again before the entries
  // are written.
  const std::vector<std::string> entries = Generator_TimeEntries(result, m_midnight());
  m_host.ClearTimeList();
  m_generator.TimeFilters() = entries;
  m_host.RefreshList(0);
}

void ConditionListsFlows::OnAddProfitLoss() {
  ProfitLossSetting result;
  if (!m_host.RunStopDialog({}, false, result)) return;
  const std::string entry = Generator_StopEntry(result);
  if (!entry.empty()) m_generator.ProfitLosses().push_back(entry);
  m_host.RefreshList(1);
}

void ConditionListsFlows::EditProfitLossEntry() {
  const std::vector<std::string> selected = m_host.SelectedStopEntries();
  const ProfitLossSetting preset = selected.empty() ? ProfitLossSetting{} : Generator_StopPreset(selected.front());
  ProfitLossSetting result;
  if (!m_host.RunStopDialog(preset, true, result)) return;
  const std::string entry = Generator_StopEntry(result);
  // The selection is read again after the dialog: exactly one entry must be selected at that
  // point, and that one is replaced.
  const std::vector<std::string> now = m_host.SelectedStopEntries();
  if (now.size() != 1 || entry.empty()) return;
  // Generator_ListOfRefreshCode maps 13 to list 1, the stop list.
  if (m_generator.ModifyProfitLoss(now.front(), entry)) m_host.RefreshList(13);
}
