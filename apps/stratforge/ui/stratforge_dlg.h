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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "condition_lists_panel.h"
#include "condition_panels.h"
#include "strategy_panels.h"
#include "foundation/indicators.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/condition_flows.h"
#include "stratforge/logic/generator_window_logic.h"
#include "stratforge/logic/strategy_commands.h"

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
};

class CStratforgeDlg : public QDialog,
                       private GeneratorCommandHandler,
                       private GeneratorConditionView,
                       private GeneratorStrategyView {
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
    // The strategy commands' programs and windows (stratforge/logic/strategy_commands.h):
    // the running evaluation program of the user asked to come forward (true
    // when it took the notice), the program of the installation folder
    // started with an argument vector, the evaluation record browser.
    std::function<bool(const std::string& instanceName, const std::string& userId)> raiseProgram;
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> startProgram;
    std::function<bool(QWidget* parent, const std::string& userId)> showEvaluationRecords;
    // The preview window of a built strategy: reloaded, or only shown again.
    std::function<void(QWidget* parent, const std::string& name, bool reload,
                       const std::map<std::string, std::string>& indicators)>
        showPreview;
    // One line to system/error/script.txt.
    std::function<void(const std::string& line)> scriptLog;
  };

  CStratforgeDlg(const std::string& userId, Services services, QWidget* parent = nullptr);
  ~CStratforgeDlg() override;

  // A panel's command (WND_GENERATOR_COMMAND): 0, or -1 refused or cancelled.
  int OnGeneratorCommand(std::intptr_t code, const std::string& text);
  int OnGeneratorCommand(const GeneratorCommand& command);
  GeneratorConditionFlows& ConditionFlows() { return *m_flows; }
  GeneratorStrategyCommands& StrategyCommands() { return *m_commands; }
  // Opens the strategies once created or opened.
  void EnableStrategyPanels();
  void SetTitleStrategyName(const std::string& name) override;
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
  // Saves the options and conditions of the open strategy (told when refused).
  bool SaveStrategy();

  // GeneratorCommandHandler: the flows of the later panels answer here.
  int OnNewStrategy() override;
  int OnPreview() override;
  void OnBacktest() override;
  void OnSave() override;
  void OnSaveCompile() override;
  void OnEvaluationRecords() override;
  void OnAddCondition(int kind, const GeneratorPickedCondition& picked) override;
  void OnAddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]) override;
  void OnClearList(const std::string& listName) override;
  void OnRemoveEntry(const std::string& itemAndList) override;
  int OnDeleteStrategy(const std::string& entry) override;
  void OnOpenStrategy(const std::string& entry) override;
  void OnPassword() override;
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

  // GeneratorStrategyView: the panels, dialogs and programs of the strategy commands.
  void Tell(const std::string& text, const std::string& caption) override;
  bool AskOkCancel(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  AUTO_CREAT_INDICATOR::ModalOptionData ReadOptions() override;
  void ShowOptions(const AUTO_CREAT_INDICATOR::ModalOptionData& record) override;
  std::string PasswordText() override;
  void SetPasswordText(const std::string& text) override;
  std::string TitleStrategyName() override { return m_titleStrategyName; }
  void OpenStrategyPanels() override { EnableStrategyPanels(); }
  bool RunNewStrategyDialog(std::string& name, std::string& category) override;
  bool RunPasswordDialog(const std::string& current, std::string& password) override;
  void FillStrategyTree(const std::vector<std::string>& entries, const std::string& select) override;
  void MarkCompiled(const std::string& name) override;
  int DeleteSelectedCategory() override;
  void ShowPreview(const std::string& name, bool reload, const std::map<std::string, std::string>& indicators) override;
  void ScriptLog(const std::string& line) override;
  bool RaiseProgram(const std::string& instanceName, const std::string& userId) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool ShowEvaluationRecords(const std::string& userId) override;
  void Saved() override { m_modified = false; }

  std::string m_userId;
  Services m_services;
  std::unique_ptr<AUTO_CREAT_INDICATOR::AutoCreatIndicator> m_generator;
  GeneratorLayout m_layout;
  std::string m_titleStrategyName;
  std::unique_ptr<GeneratorConditionFlows> m_flows;
  std::unique_ptr<GeneratorStrategyCommands> m_commands;
  bool m_modified = false;
  bool m_closing = false;
  std::vector<IndicatorEntry> m_catalogue;
  CDlgPolicyList* m_listPanel = nullptr;
  CDlgFuncParam* m_paramPanel = nullptr;
  CDlgSetPolicyCondition* m_pickPanel = nullptr;
  CDlgPreviewCondition* m_listsPanel = nullptr;
  CDlgPolicyInfo* m_infoPanel = nullptr;
};
