// The strategy's description: conditions, counters, time filters and stop
// rules, and the texts their entries are written in.
#include <algorithm>
#include <cstdlib>

#include "foundation/install.h"
#include "foundation/text.h"
#include "generator_text.h"
#include "stratforge/generator/auto_creat_indicator.h"

namespace AUTO_CREAT_INDICATOR {

namespace {

// The result is the slot in m_conditions; -1 marks an unknown kind, which callers must test before
// indexing.
int KindIndex(const std::string& kind) {
  for (int i = 0; i < 4; ++i)
    if (kind == kConditionKinds[i]) return i;
  return -1;
}

}  // namespace

// Operators are tried in the order of kOperators and the first one found anywhere in the text
// wins, so one that contains another has to stand before it. If ">" is the match, "A>3" becomes
// "A#>#3". Without an operator the result is empty.
std::string MakeChangeOption(const std::string& condition) {
  for (const char* op : kOperators) {
    if (condition.find(op) == std::string::npos) continue;
    const std::vector<std::string> pieces = Split(condition, op);
    std::string out = pieces[0] + "#" + op;
    // An empty right side adds no field, so "A>" gives "A#>" with no trailing "#".
    if (pieces.size() >= 2 && !pieces[1].empty()) out += "#" + pieces[1];
    return out;
  }
  return {};
}

std::string MakeTimeFilterText(const std::string& name, const std::string& start, const std::string& end) {
  return "[" + name + "]" + start + "至" + end;
}

// Reverses MakeTimeFilterText: "[早盘]09:00至10:15" loses its "[", splits at "]" into "早盘" and
// "09:00至10:15", then at "至" into the two times. The outputs are set only after both checks, so a
// refused entry leaves them untouched.
bool ParseTimeFilterText(const std::string& entry, std::string& name, std::string& start, std::string& end) {
  const std::vector<std::string> pieces = Split(Str_ReplaceAll(entry, "[", ""), "]");
  if (pieces.size() != 2) return false;
  const std::vector<std::string> times = Split(pieces[1], "至");
  // Without "至" there is no period: refused, never a period of empty times.
  if (times.size() < 2) return false;
  name = pieces[0];
  start = times[0];
  end = times[1];
  return true;
}

std::string MakeProfitLossText(const std::string& kind, int value, const std::string& unit, const std::string& basis) {
  return kind + " " + std::to_string(value) + " " + unit + " (" + basis + ")";
}

// Reverses MakeProfitLossText by splitting at spaces: "止损 20 点 (开仓价)" gives "止损", 20, "点" and
// "开仓价". Kind and unit must therefore be free of spaces. A value that is not a number is read as
// 0.
bool ParseProfitLossText(const std::string& entry, std::string& kind, int& value, std::string& unit,
                         std::string& basis) {
  const std::vector<std::string> words = Split(entry, " ");
  if (words.size() < 4) return false;
  kind = words[0];
  value = std::atoi(words[1].c_str());
  unit = words[2];
  // The basis is set for exactly four words; with more, the caller's value stays.
  if (words.size() == 4) basis = Str_ReplaceAll(Str_ReplaceAll(words[3], "(", ""), ")", "");
  return true;
}

// "MA(5,10)" gives the name "MA" and the values "5,10". A call without a bracket is all name, with
// empty values.
void SplitIndicatorCall(const std::string& call, std::string& name, std::string& values) {
  const std::vector<std::string> pieces = Split(call, "(");
  name = pieces[0];
  values = pieces.size() > 1 ? Str_ReplaceAll(pieces[1], ")", "") : std::string();
}

// An empty result means the operand is acceptable: either a number or an exact match in the list.
std::string RightOperandProblem(const std::string& operand, const std::vector<std::string>& operands) {
  if (IsNumberText(operand) || std::find(operands.begin(), operands.end(), operand) != operands.end()) return {};
  return "右操作数“" + operand + "”无效：只能是数值或指标的操作数";
}

// Returns 1 when added, 0 for an unknown kind and 6 for a key already present.
int AutoCreatIndicator::AddCondition(const std::string& kind, const std::string& call, const std::string& condition,
                                     ConditionEntry& entry) {
  const int index = KindIndex(kind);
  if (index < 0) return 0;
  if (condition.empty()) {
    entry = {call, call, std::string(kOptionFormulaCategory) + "|" + call};
  } else {
    // The counter makes the third text distinct: the first condition after a reset, "A>3", gives
    // "A#>#3#1" when ">" is the matched operator.
    entry = {call + ":" + condition, call, MakeChangeOption(condition) + "#" + NextConditionIndex()};
  }
  ConditionMap& map = m_conditions[index];
  // A duplicate is refused, not replaced, and the compiled state stays. The entry is already
  // filled in by now, and a number taken from the counter is not given back, so numbers can have
  // gaps.
  if (map.count(entry.strKey) != 0) return 6;
  map.emplace(entry.strKey, entry);
  m_compiled = false;
  return 1;
}

int AutoCreatIndicator::DelCondition(const std::string& kind, const std::string& key) {
  const int index = KindIndex(kind);
  if (index < 0 || key.empty()) return 0;
  if (m_conditions[index].erase(key) == 0) return 0;
  m_compiled = false;
  return 1;
}

// Returns 0 whether or not the kind was known, so the result tells the caller nothing.
int AutoCreatIndicator::ClearCondition(const std::string& kind) {
  if (const int index = KindIndex(kind); index >= 0) {
    m_conditions[index].clear();
    m_compiled = false;
  }
  return 0;
}

void AutoCreatIndicator::GetConditionList(const std::string& kind, std::vector<std::string>& keys) {
  keys.clear();
  if (const int index = KindIndex(kind); index >= 0)
    for (const auto& [key, entry] : m_conditions[index]) keys.push_back(key);
}

// Points into the object itself, null for an unknown kind. Changes made through it do not reset
// m_compiled, as AddCondition and DelCondition do.
ConditionMap* AutoCreatIndicator::GetConditionMap(const std::string& kind) {
  const int index = KindIndex(kind);
  return index < 0 ? nullptr : &m_conditions[index];
}

// Counts up before use, so the first number after ResetPolicyData is "1".
std::string AutoCreatIndicator::NextConditionIndex() { return std::to_string(++m_conditionIndex); }
std::string AutoCreatIndicator::NextVarIndex() { return std::to_string(++m_varIndex); }

// Removes the first equal entry only, and returns true even when none matched.
bool AutoCreatIndicator::DelTimeFilter(const std::string& entry) {
  if (const auto it = std::find(m_timeFilters.begin(), m_timeFilters.end(), entry); it != m_timeFilters.end())
    m_timeFilters.erase(it);
  return true;
}

bool AutoCreatIndicator::DelProfitLoss(const std::string& entry) {
  if (const auto it = std::find(m_profitLosses.begin(), m_profitLosses.end(), entry); it != m_profitLosses.end())
    m_profitLosses.erase(it);
  return true;
}

// Replaces in place, so the rule keeps its position in the saved text.
bool AutoCreatIndicator::ModifyProfitLoss(const std::string& oldEntry, const std::string& newEntry) {
  if (const auto it = std::find(m_profitLosses.begin(), m_profitLosses.end(), oldEntry); it != m_profitLosses.end())
    *it = newEntry;
  return true;
}

// The counters restart together with the emptied condition maps, so new numbers cannot meet old
// entries there. With the current name cleared, SaveModalOption refuses to save until one is set.
void AutoCreatIndicator::ResetPolicyData() {
  m_varIndex = 0;
  m_conditionIndex = 0;
  m_scriptFolder = File_GetInstallDir() + "system/formula/";
  for (ConditionMap& map : m_conditions) map.clear();
  m_indicatorNameMap.clear();
  m_optionExpressions.clear();
  m_currentName.clear();
  m_textPath.clear();
  m_jsonPath.clear();
  m_modulePath.clear();
  m_compiled = false;
}

}  // namespace AUTO_CREAT_INDICATOR
