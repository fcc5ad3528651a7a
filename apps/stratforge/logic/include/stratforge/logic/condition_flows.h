// The main window's condition flows without a widget: choosing an indicator
// or an option formula, adding conditions from the picking panel, removing
// and emptying entries of the six lists, and serving the option formula
// sub-dialog. They keep the generator's data, the picking panel and the
// lists in step; every panel and prompt is reached through
// GeneratorConditionView, so a unit test drives the flows with a fake.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/indicators.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/generator_window_logic.h"

// One parameter of the current indicator as the parameter panel shows it.
struct IndicatorParamValue {
  std::string name;
  int value = 0;
  bool operator==(const IndicatorParamValue&) const = default;
};

// The list names of the lists panel.
inline constexpr const char* kTimeListName = "时间设置";
inline constexpr const char* kStopListName = "止盈止损设置";
inline constexpr const char* kCommonCategory = "常用指标";

// "时间" 0, "止盈止损" 1, 开多条件 2, 开空条件 3, 平多条件 4, 平空条件 5, else -1.
int ListKindFromName(const std::string& name);
// The list a refresh code reloads: 0 time, 1 stop, 2 开多, 3 开空, 4 平多, 5 平空
// (0/6/14, 1/7/13/15, 2/8/16, 3/9/17, 4/10/18, 5/11/19), -1 for any other code.
int Generator_ListOfRefreshCode(int code);
// The refresh code after removing one entry (6 ... 11) or emptying (14 ... 19)
// the named list; -1 for an unknown name.
int Generator_RemoveRefreshCode(const std::string& listName);
int Generator_ClearRefreshCode(const std::string& listName);

// An operand condition's text: left + operator + right (left + operator when
// the right box is disabled). Equal left and right give "" and the message
// "条件1和条件2不能重复。"; a right operand that is neither a number nor one of
// `operands` gives "" and the generator's message.
std::string Generator_ConditionText(const GeneratorPickedCondition& picked, const std::vector<std::string>& operands,
                                    std::string& message);

inline constexpr const char* kNoStrategyQuestion = "当前没有打开策略，是否要新建？";
inline constexpr const char* kNoOperandData = "此指标无操作数据。";
inline constexpr const char* kSameOperands = "条件1和条件2不能重复。";

// What the flows need of the window: its prompts, its own commands and the panels.
class GeneratorConditionView {
 public:
  virtual ~GeneratorConditionView() = default;
  // An OK/Cancel question (caption "提示"): true for OK.
  virtual bool AskOkCancel(const std::string& text) = 0;
  virtual void Tell(const std::string& text) = 0;
  // Command 1000 to the window itself: -1 cancelled or refused.
  virtual int NewStrategy() = 0;
  // The parameters of the indicator module at `modulePath` (name, value).
  virtual std::vector<std::pair<std::string, double>> ReadFormulaParams(const std::string& modulePath) = 0;
  // The parameter panel: show (an empty list empties it), read back, clear with its caption.
  virtual void ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params) = 0;
  virtual std::vector<IndicatorParamValue> GetParams() = 0;
  virtual void ClearParams() = 0;
  // The picking panel.
  virtual void FillOperandLists(const std::vector<std::string>& left, const std::vector<std::string>& right,
                                const std::vector<std::string>& operators) = 0;
  virtual void BuildQuickSelection(const std::vector<std::string>& group1, const std::vector<std::string>& group2) = 0;
  // Boxes hidden, formula layout, quick selection cleared, the sub-dialog shown for the formula.
  virtual void EnterFormulaMode() = 0;
  // The sub-dialog gone, boxes shown, operand layout.
  virtual void LeaveFormulaMode() = 0;
  // The lists panel and the trees.
  virtual void RefreshList(int code) = 0;
  virtual void RefreshCommonIndicators(const std::vector<std::string>& names) = 0;
  virtual void EditTimeSettings() = 0;
  virtual void EditProfitLossEntry() = 0;
};

class GeneratorConditionFlows {
 public:
  GeneratorConditionFlows(AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator, GeneratorConditionView& view)
      : m_generator(generator), m_view(view) {}

  void SetCatalogue(std::vector<IndicatorEntry> catalogue) { m_catalogue = std::move(catalogue); }

  // 2030 "category|name" (split at the first "|"; no "|" ignored): 0, or -1
  // when no strategy is open and none was made.
  int SelectIndicator(const std::string& categoryAndName);
  // 1007-1010 (kind 0..3 of kConditionKinds): the operand condition, or the
  // option formula while in formula mode.
  void AddCondition(int kind, const GeneratorPickedCondition& picked);
  // 1025-1028: the ticked captions of group 1 for 开多/平空, of group 2 for 开空/平多.
  void AddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]);
  // 2025, 2026 ("item|list", split at the last "|"), 2031.
  void ClearConditionList(const std::string& listName);
  void DeleteConditionItem(const std::string& itemAndList);
  void EditList(const std::string& listName);
  // A strategy made or opened: back to operand mode.
  void LeaveFormulaMode();

  // The option formula sub-dialog's calls.
  std::string SetOptionParam(const AUTO_CREAT_INDICATOR::OptionParam& param, const std::string& formula);
  const std::string& GetOptionDetail() const { return m_optionDetail; }
  const std::string& OptionName() const { return m_optionName; }
  const std::vector<AUTO_CREAT_INDICATOR::OptionParam>& OptionParams() const { return m_optionParams; }
  const std::string& OptionExplanation() const { return m_optionExplanation; }

  bool FormulaMode() const { return m_formulaMode; }
  const std::string& IndicatorName() const { return m_indicatorName; }
  const std::vector<IndicatorParamValue>& IndicatorParams() const { return m_params; }

 private:
  void SelectOptionFormula(const std::string& name);
  std::string MakeIndicatorCall();
  void StoreIndicatorSettings();
  void AddConditions(int mode, int kind, const std::vector<std::string>& texts);
  void AddFormulaCondition(int kind);
  void AfterAdding(int kind);

  AUTO_CREAT_INDICATOR::AutoCreatIndicator& m_generator;
  GeneratorConditionView& m_view;
  std::vector<IndicatorEntry> m_catalogue;
  std::string m_indicatorName;
  std::vector<IndicatorParamValue> m_params;
  std::vector<std::string> m_lines, m_operands, m_operators, m_quick1, m_quick2;
  bool m_formulaMode = false;
  std::string m_optionName;
  std::vector<AUTO_CREAT_INDICATOR::OptionParam> m_optionParams;
  std::string m_optionExplanation, m_optionDetail;
};
