/*
 * Turns what the user picks in the indicator tree and the operand boxes into entries of the
 * current strategy, and tells the view which list to show anew. Picking an indicator loads its
 * parameters and then its operand lists; adding a condition stores the edited parameters, rebuilds
 * the indicator call from them and only then writes the entry. Option formulas take a route of
 * their own, chosen by m_formulaMode. List names and refresh codes are translated here for
 * deleting and clearing.
 */
#include "stratforge/logic/condition_flows.h"

#include <cmath>
#include <limits>

using AUTO_CREAT_INDICATOR::ConditionEntry;
using AUTO_CREAT_INDICATOR::kConditionKinds;
using AUTO_CREAT_INDICATOR::kOptionFormulaCategory;
using AUTO_CREAT_INDICATOR::OptionParam;

namespace {

bool ValidKind(int kind) { return kind >= 0 && kind < 4; }

// A parameter value of the module as a whole number (truncated, kept in range).
int Truncated(double value) {
  // Converting NaN or an out-of-range double to int is undefined in C++, so these cases leave
  // before the cast. The rest loses its fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

int ListKindFromName(const std::string& name) {
  static const char* const kNames[6] = {"时间", "止盈止损", "开多条件", "开空条件", "平多条件", "平空条件"};
  for (int i = 0; i < 6; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

// Folds a refresh code back to a list index from 0 to 5. Removing from 开多条件 sends 2 + 6 = 8 and
// clearing it sends 2 + 14 = 16; both come back as 2. Code 12 and codes outside 0 to 19 give -1.
int Generator_ListOfRefreshCode(int code) {
  if (code == 13) return 1;
  if (code >= 0 && code <= 5) return code;
  if (code >= 6 && code <= 11) return code - 6;
  if (code >= 14 && code <= 19) return code - 14;
  return -1;
}

namespace {
// 0 time, 1 stop, 2 ... 5 the kinds as ListKindFromName orders them; -1 other.
int ListOfName(const std::string& listName) {
  if (listName == kTimeListName) return 0;
  if (listName == kStopListName) return 1;
  const int kind = ListKindFromName(listName);
  return kind >= 2 ? kind : -1;
}
}  // namespace

int Generator_RemoveRefreshCode(const std::string& listName) {
  const int list = ListOfName(listName);
  return list < 0 ? -1 : list + 6;
}

int Generator_ClearRefreshCode(const std::string& listName) {
  const int list = ListOfName(listName);
  return list < 0 ? -1 : list + 14;
}

std::string Generator_ConditionText(const GeneratorPickedCondition& picked, const std::vector<std::string>& operands,
                                    std::string& message) {
  message.clear();
  if (picked.left == picked.right) {
    message = kSameOperands;
    return {};
  }
  // With the right operand switched off the condition is just left + op, and the operand list is
  // not consulted.
  if (!picked.rightEnabled) return picked.left + picked.op;
  message = AUTO_CREAT_INDICATOR::RightOperandProblem(picked.right, operands);
  if (!message.empty()) return {};
  return picked.left + picked.op + picked.right;
}

// Returns -1 only when there is no current strategy and the user declines to create one or the
// creation answers -1; the chosen indicator is then unchanged. Text without a bar gives 0 and does
// nothing.
int GeneratorConditionFlows::SelectIndicator(const std::string& categoryAndName) {
  const auto bar = categoryAndName.find('|');
  if (bar == std::string::npos) return 0;
  const std::string category = categoryAndName.substr(0, bar);
  const std::string name = categoryAndName.substr(bar + 1);
  if (!m_generator.HasCurrentPolicy()) {
    if (!m_view.AskOkCancel(kNoStrategyQuestion)) return -1;
    if (m_view.NewStrategy() == -1) return -1;
  }
  if (category == kOptionFormulaCategory) {
    SelectOptionFormula(name);
    return 0;
  }
  LeaveFormulaMode();
  for (const IndicatorEntry& entry : m_catalogue) {
    // Under the common category the entries are searched in turn until one holds the name;
    // otherwise only an entry named like the category is.
    if (category != kCommonCategory && entry.name != category) continue;
    std::vector<IndicatorParamValue> params;
    bool found = false;
    for (const IndicatorFileInfo& info : entry.list) {
      if (info.displayName != name) continue;
      for (const auto& [pname, value] : m_view.ReadFormulaParams(info.modulePath))
        params.push_back({pname, Truncated(value)});
      found = true;
      break;
    }
    m_indicatorName = name;
    m_params = params;
    m_view.ShowParams(name, m_params);
    if (found) break;
  }
  // Has to run before the two view calls, because it fills the five lists they hand over.
  MakeIndicatorCall();
  m_view.FillOperandLists(m_lines, m_operands, m_operators);
  m_view.BuildQuickSelection(m_quick1, m_quick2);
  return 0;
}

// The members are cleared first so that nothing of the previous formula stays. Setting
// m_formulaMode is what sends a later AddCondition to AddFormulaCondition.
void GeneratorConditionFlows::SelectOptionFormula(const std::string& name) {
  m_optionParams.clear();
  m_optionExplanation.clear();
  m_optionDetail.clear();
  m_optionName = name;
  m_generator.GetOptionFormulaParam(name, m_optionParams, m_optionExplanation, m_optionDetail);
  m_view.ClearParams();
  m_formulaMode = true;
  m_view.EnterFormulaMode();
}

void GeneratorConditionFlows::LeaveFormulaMode() {
  m_view.LeaveFormulaMode();
  m_formulaMode = false;
}

// With no indicator chosen the lists keep their content; otherwise all five are emptied and filled
// again from m_params as it stands. On an empty call the user is told, and the adding methods then
// write no entry.
std::string GeneratorConditionFlows::MakeIndicatorCall() {
  if (m_indicatorName.empty()) return {};
  std::vector<int> values;
  for (const IndicatorParamValue& p : m_params) values.push_back(p.value);
  for (auto* list : {&m_lines, &m_operands, &m_operators, &m_quick1, &m_quick2}) list->clear();
  const std::string call = m_generator.GetIndicatorOperateData(m_indicatorName, values, m_lines, m_operands,
                                                               m_operators, m_quick1, m_quick2);
  if (call.empty()) m_view.Tell(kNoOperandData);
  return call;
}

// Takes the edited values from the view into m_params, which MakeIndicatorCall reads, so both
// adding methods call this first.
void GeneratorConditionFlows::StoreIndicatorSettings() {
  m_params = m_view.GetParams();
  std::vector<std::string> texts;
  for (const IndicatorParamValue& p : m_params) texts.push_back(std::to_string(p.value));
  m_generator.SetIndicatorSetting(m_indicatorName, texts);
}

void GeneratorConditionFlows::AddCondition(int kind, const GeneratorPickedCondition& picked) {
  if (!ValidKind(kind)) return;
  if (m_formulaMode) {
    AddFormulaCondition(kind);
    return;
  }
  if (m_indicatorName.empty()) return;
  StoreIndicatorSettings();
  // Rebuilding the call also refreshes m_operands, against which the right operand is checked
  // next.
  const std::string call = MakeIndicatorCall();
  std::string message;
  const std::string text = Generator_ConditionText(picked, m_operands, message);
  if (!message.empty()) m_view.Tell(message);
  std::vector<std::string> texts;
  if (!text.empty()) texts.push_back(text);
  if (!call.empty())
    for (const std::string& t : texts) {
      ConditionEntry entry;
      m_generator.AddCondition(kConditionKinds[kind], call, t, entry);
    }
  AfterAdding(kind);
}

void GeneratorConditionFlows::AddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]) {
  if (!ValidKind(kind) || m_indicatorName.empty()) return;
  StoreIndicatorSettings();
  const std::string call = MakeIndicatorCall();
  // 开多条件 (0) and 平空条件 (3) take group 1, 平多条件 (1) and 开空条件 (2) group 2.
  const std::vector<std::string>& texts = (kind == 0 || kind == 3) ? quick[0] : quick[1];
  if (!call.empty())
    for (const std::string& t : texts) {
      if (t.empty()) continue;  // an empty text would make an option formula entry
      ConditionEntry entry;
      m_generator.AddCondition(kConditionKinds[kind], call, t, entry);
    }
  AfterAdding(kind);
}

void GeneratorConditionFlows::AfterAdding(int kind) {
  m_view.RefreshList(ListKindFromName(kConditionKinds[kind]));
  m_generator.SeCommonIndicator(m_indicatorName);
  std::vector<std::string> common;
  m_generator.GetCommonIndicator(common);
  m_view.RefreshCommonIndicators(common);
}

void GeneratorConditionFlows::AddFormulaCondition(int kind) {
  std::string call;
  AUTO_CREAT_INDICATOR::MakeOptionCallText(m_optionName, m_optionParams, call);
  ConditionEntry entry;
  // The empty condition text is what makes this an option formula entry; the call carries the name
  // and parameters.
  if (!m_optionName.empty()) m_generator.AddCondition(kConditionKinds[kind], call, {}, entry);
  m_view.RefreshList(ListKindFromName(kConditionKinds[kind]));
}

void GeneratorConditionFlows::ClearConditionList(const std::string& listName) {
  const int code = Generator_ClearRefreshCode(listName);
  if (code < 0) return;
  if (listName == kTimeListName)
    m_generator.ClearTimeFilter();
  else if (listName == kStopListName)
    m_generator.ProfitLosses().clear();
  else
    m_generator.ClearCondition(listName);
  m_view.RefreshList(code);
}

// Expects the text ConditionListRows::MenuCommand builds. In "A|B|开多条件" the last bar divides,
// giving the item "A|B" and the list 开多条件. An unknown list name changes nothing and refreshes
// nothing.
void GeneratorConditionFlows::DeleteConditionItem(const std::string& itemAndList) {
  // List names hold no "|": an entry text holding one stays whole.
  const auto bar = itemAndList.rfind('|');
  if (bar == std::string::npos) return;
  const std::string item = itemAndList.substr(0, bar);
  const std::string listName = itemAndList.substr(bar + 1);
  const int code = Generator_RemoveRefreshCode(listName);
  if (code < 0) return;
  if (listName == kTimeListName)
    m_generator.DelTimeFilter(item);
  else if (listName == kStopListName)
    m_generator.DelProfitLoss(item);
  else
    m_generator.DelCondition(listName, item);
  m_view.RefreshList(code);
}

void GeneratorConditionFlows::EditList(const std::string& listName) {
  if (listName == kTimeListName)
    m_view.EditTimeSettings();
  else if (listName == kStopListName)
    m_view.EditProfitLossEntry();
}

// Replaces the first parameter of the same name; an unknown name changes no value. The content is
// asked for again from the whole list either way, and the explanation is returned.
std::string GeneratorConditionFlows::SetOptionParam(const OptionParam& param, const std::string& formula) {
  for (OptionParam& p : m_optionParams)
    if (p.szName == param.szName) {
      p = param;
      break;
    }
  m_generator.GetOptionFormulaContent(formula, m_optionParams, m_optionExplanation);
  return m_optionExplanation;
}
