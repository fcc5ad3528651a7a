// CStratforgeDlg: the strategy generator's main window. Five panels side by
// side (the layout: stratforge/logic/generator_window_logic.h): the strategy
// and indicator trees, the indicator's parameters, the condition picking
// panel with the command buttons, the condition lists and the strategy's
// information. The panels hold no strategy data and never call each other:
// each action reaches the window as a command (WND_GENERATOR_COMMAND,
// Generator_DispatchCommand) and the window changes the generator object and
// refreshes the panels. Until a strategy is created or opened the strategy
// controls are disabled or hidden (EnableStrategyPanels opens them).
// Enter and Escape never close the window; closing with unsaved changes asks.
// Window thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "condition_lists_panel.h"
#include "condition_panels.h"
#include "foundation/indicators.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/condition_flows.h"
#include "stratforge/logic/generator_window_logic.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// Control ids of the panels (each panel numbers its own).
enum GeneratorControl : int {
  // picking panel
  IDC_GEN_NEW = 1000,
  IDC_GEN_PREVIEW = 1001,
  IDC_GEN_BACKTEST = 1002,
  IDC_GEN_SAVE = 1003,
  IDC_GEN_SAVE_COMPILE = 1004,
  IDC_GEN_RECORDS = 1005,
  IDC_GEN_ADD_OPEN_LONG = 1007,
  IDC_GEN_ADD_CLOSE_LONG = 1008,
  IDC_GEN_ADD_OPEN_SHORT = 1009,
  IDC_GEN_ADD_CLOSE_SHORT = 1010,
  IDC_GEN_LEFT_OPERAND = 1014,
  IDC_GEN_RIGHT_OPERAND = 1015,
  IDC_GEN_OPERATOR = 1016,
  IDC_GEN_COMBINATION = 1021,
  // lists panel
  IDC_GEN_ADD_TIME = 1000,
  IDC_GEN_ADD_STOP = 1001,
  IDC_GEN_LIST_FIRST = 1032,  // 1032 ... 1037: 开多, 平多, 开空, 平空, 时间设置, 止盈止损
  // information panel
  IDC_GEN_HANDS = 1100,
  IDC_GEN_SLIPPAGE = 1101,
  IDC_GEN_PRICE_TYPE = 1102,
  IDC_GEN_OPEN_JUDGE = 1103,
  IDC_GEN_BAR_CONTROL = 1104,
  IDC_GEN_TIP_TYPE = 1105,
  IDC_GEN_DEBUG = 1106,
  IDC_GEN_CONTENT = 1107,
  IDC_GEN_PASSWORD = 1108,
  IDC_GEN_PASSWORD_SET = 1109,
};

// The system indicators by category (the ten used last first) and the user's strategies.
class CDlgPolicyList : public CGeneratorPanel {
 public:
  CDlgPolicyList(QWidget* parent, Send send);
  void FillSystemTree(const std::vector<IndicatorEntry>& catalogue, const std::vector<std::string>& common);
  // One more category (the option formulas under "条件公式").
  void AddCategory(const std::string& category, const std::vector<std::string>& names);
  // `select`: the entry to select ("" none).
  void FillStrategyTree(const std::vector<std::string>& strategies, const std::string& select);
  // The "常用指标" branch's entries replaced (made first when missing).
  void RefreshCommonIndicators(const std::vector<std::string>& names);
  QTreeWidget* SystemTree() const { return m_system; }
  QTreeWidget* StrategyTree() const { return m_strategies; }

 private:
  QTreeWidget* m_system;
  QTreeWidget* m_strategies;
};

// The strategy's options, description and password.
class CDlgPolicyInfo : public CGeneratorPanel {
 public:
  CDlgPolicyInfo(QWidget* parent, Send send, std::function<void()> changed);
  void Fill(const AUTO_CREAT_INDICATOR::ModalOptionData& option);
  void Read(AUTO_CREAT_INDICATOR::ModalOptionData& option) const;
  // Every control but the password edit.
  void EnableControls(bool enable);

 private:
  bool m_filling = false;
};

class CStratforgeDlg : public QDialog, private GeneratorCommandHandler, private GeneratorConditionView {
 public:
  struct Services {
    // The indicator catalogue of the user (File_GetAllIndicators).
    std::function<std::vector<IndicatorEntry>()> catalogue;
    // The account summary of the user (ReadAccuntInfoInit).
    std::function<void()> readAccount;
    // The branding's window icon ("res/custom/custom.ico"), null for the program's.
    std::function<QIcon()> icon;
    // The parameters of an indicator module (Pm_ReadFormulaParams): name and value.
    std::function<std::vector<std::pair<std::string, double>>(const std::string& modulePath)> readParams;
    // One line to the program's log.
    std::function<void(const std::string& line)> log;
  };

  CStratforgeDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CStratforgeDlg() override;

  // A panel's command (WND_GENERATOR_COMMAND): 0, or -1 refused or cancelled.
  int OnGeneratorCommand(std::intptr_t code, const std::string& text);
  int OnGeneratorCommand(const GeneratorCommand& command);
  GeneratorConditionFlows& ConditionFlows() { return *m_flows; }
  // Opens the strategies once created or opened.
  void EnableStrategyPanels();
  void SetTitleStrategyName(const std::string& name);
  // The close request of another program: unsaved changes are saved, then the window closes.
  void CloseRequested();
  void RaiseWindow();

  const GeneratorLayout& Layout() const { return m_layout; }
  AUTO_CREAT_INDICATOR::AutoCreatIndicator& Generator() { return *m_generator; }
  CDlgPolicyList* ListPanel() const { return m_listPanel; }
  CDlgFuncParam* ParameterPanel() const { return m_paramPanel; }
  CDlgSetPolicyCondition* PickingPanel() const { return m_pickPanel; }
  CDlgPreviewCondition* ListsPanel() const { return m_listsPanel; }
  CDlgPolicyInfo* InfoPanel() const { return m_infoPanel; }
  bool Modified() const { return m_modified; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InitWindow();
  void LayoutPanels();
  // Saves the options and conditions of the open strategy; false when refused.
  bool SaveStrategy();
  std::string PlainStrategyName(const std::string& entry) const;

  // GeneratorCommandHandler: the flows of the later panels answer here.
  int OnNewStrategy() override;
  int OnPreview() override;
  void OnBacktest() override {}
  void OnSave() override;
  void OnSaveCompile() override { OnSave(); }
  void OnEvaluationRecords() override {}
  void OnAddCondition(int kind, const GeneratorPickedCondition& picked) override;
  void OnAddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]) override;
  void OnClearList(const std::string& listName) override;
  void OnRemoveEntry(const std::string& itemAndList) override;
  int OnDeleteStrategy(const std::string& entry) override;
  void OnOpenStrategy(const std::string& entry) override;
  void OnPassword() override {}
  int OnChooseIndicator(const std::string& categoryAndName) override;
  void OnEditList(const std::string& listName) override;

  // GeneratorConditionView: the panels and prompts of the condition flows.
  bool AskOkCancel(const std::string& text) override;
  void Tell(const std::string& text) override;
  int NewStrategy() override;
  std::vector<std::pair<std::string, double>> ReadFormulaParams(const std::string& modulePath) override;
  void ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params) override;
  std::vector<IndicatorParamValue> GetParams() override;
  void ClearParams() override;
  void FillOperandLists(const std::vector<std::string>& left, const std::vector<std::string>& right,
                        const std::vector<std::string>& operators) override;
  void BuildQuickSelection(const std::vector<std::string>& group1, const std::vector<std::string>& group2) override;
  void EnterFormulaMode() override;
  void LeaveFormulaMode() override;
  void RefreshList(int code) override;
  void RefreshCommonIndicators(const std::vector<std::string>& names) override;
  void EditTimeSettings() override;
  void EditProfitLossEntry() override;

  std::string m_userId;
  Services m_services;
  std::unique_ptr<AUTO_CREAT_INDICATOR::AutoCreatIndicator> m_generator;
  GeneratorLayout m_layout;
  std::string m_titleStrategyName;
  std::unique_ptr<GeneratorConditionFlows> m_flows;
  bool m_reloadPreview = false;
  bool m_modified = false;
  bool m_closing = false;
  std::vector<IndicatorEntry> m_catalogue;
  CDlgPolicyList* m_listPanel = nullptr;
  CDlgFuncParam* m_paramPanel = nullptr;
  CDlgSetPolicyCondition* m_pickPanel = nullptr;
  CDlgPreviewCondition* m_listsPanel = nullptr;
  CDlgPolicyInfo* m_infoPanel = nullptr;
};
