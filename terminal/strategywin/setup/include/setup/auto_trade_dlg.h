// CAutoTradeDlg "智能全自动—启动设置": the automatic-trading set-up over
// AutoTradeSetup. The user picks a strategy (the strategy picker) and a
// contract (the contract picker in its trading mode), sets the cycle, the
// lots, the slippage, the limits and the preload, edits the parameters in
// the panel beside the dialog's right edge and presses "启 动".
//
// Object names for drive files: "edit8203" strategy, "button8224" 选择策略,
// "button8231" 修改策略参数, "edit8222" cycle, "combo8226" unit, "edit8201"
// contract, "button8202" 选择合约, "radio8209" 策略自定义, "radio8208" 固定手数,
// "edit8206" lots, "edit8210" slippage, "edit1256" / "edit1258" the limits,
// "combo1140" preload, "button8220" 启 动, "button8221" 取 消; the panel
// "CModifyPolicyParam". Window thread only.
//
// The replay and evaluation programs' builds (the build value) add the rows
// "交易设置" (SetupWindowRows, shown as the remembered settings or the
// modified model have them): the dates, the trade window, three filter
// periods, both closes; the replay's cancel, re-send and deviation. They
// show no parameter panel beside the dialog (修改策略参数 opens the
// parameter dialog on its own) and only fill the record. The replay build
// has no preload; the evaluation build ("智能全自动—设置", "设 置") no risk
// rows, and reaches its pickers through dialogkit.so.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>
#include <string>
#include <vector>

#include "setup/auto_trade_setup.h"
#include "setup/position_param_edit.h"
#include "setup/setup_builds.h"

class CModifyPolicyParam;
class SetupWindowRows;

class CAutoTradeDlg : public QDialog {
 public:
  // `host`: the strategy host the start goes to (AutoTradeSetup's rule without one).
  explicit CAutoTradeDlg(QWidget* parent = nullptr, std::shared_ptr<AutoTradeHostPort> host = nullptr,
                         SetupBuild build = SetupBuild::Terminal);
  ~CAutoTradeDlg() override;

  // Modify mode, set before the dialog opens: the running model at
  // `modelIndex` shown from its record, with its parameter list for the
  // panel when given; the strategy, contract and cycle locked, 修改策略参数
  // off in the terminal's build. The start button reads "修改"; the
  // terminal's build hides it, the replay and evaluation builds show it.
  void SetModify(int modelIndex, const AutoTradeParam& model, ParamPanel::Params params = {});
  // A strategy chosen (as the picker's OK does): its preset, then the panel.
  void ChooseStrategy(const std::string& name);
  // A contract chosen (as the contract picker's OK does).
  void ChooseContract(const std::string& code, const std::string& name);
  // 修改策略参数: the panel beside the dialog for the chosen strategy.
  void ShowParamPanel();
  // The panel's 保存: the parameter text taken from its values.
  void OnParamPanelSaved();
  // 启 动.
  void OnBnClickedAtMbnStart();
  // After OK: the record started and its model index.
  const AutoTradeStart& GetRunParam() const { return m_result; }
  const std::string& ParamText() const { return m_paramText; }
  CModifyPolicyParam* Panel() const { return m_panel; }
  AutoTradeForm Form() const;
  // The replay and evaluation builds' rows as they stand.
  SetupWindowsForm WindowsForm() const;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show(const AutoTradeForm& form);
  void PlacePanel();
  // The room the set-up's windows keep inside (SetupPlacement), screen coordinates.
  SetupPlacement::Rect Room() const;
  static SetupPlacement::Rect RectOf(const QRect& r);
  static constexpr int kPanelWidth = 500;
  void Tell(const std::string& text, bool appBox);
  // The pickers of the evaluation build, through dialogkit.so.
  void PickStrategyThroughKit();
  void PickContractThroughKit();
  // 修改策略参数 of the replay and evaluation builds: the parameter dialog on its own.
  void EditParamsAlone();

  SetupBuild m_build;
  AutoTradeSetup m_setup;
  AutoTradeStart m_result;
  // The panel's parameter text, its names, and the strategy they belong to:
  // another strategy's panel starts without a text.
  std::string m_paramText;
  std::vector<std::string> m_paramNames;
  std::string m_paramStrategy;
  AutoTradeForm m_locks;
  QLineEdit* m_strategy = nullptr;
  QPushButton* m_pickStrategy = nullptr;
  QPushButton* m_params = nullptr;
  QSpinBox* m_cycle = nullptr;
  QComboBox* m_unit = nullptr;
  QLineEdit* m_code = nullptr;
  std::string m_codeName;
  QPushButton* m_pickContract = nullptr;
  QRadioButton* m_custom = nullptr;
  QRadioButton* m_fixed = nullptr;
  QSpinBox* m_lots = nullptr;
  QLineEdit* m_slippage = nullptr;
  QSpinBox* m_maxPosition = nullptr;
  QSpinBox* m_samePosition = nullptr;
  QComboBox* m_preload = nullptr;
  QPointer<CModifyPolicyParam> m_panel;
  QPushButton* m_start = nullptr;
  ParamPanel::Params m_modifyParams;  // the caller's list in modify mode
  // The replay and evaluation builds' rows (null in the terminal's).
  SetupWindowRows* m_windows = nullptr;
};
