// The position and parameter dialogs of a running strategy; they show
// PositionEdit's and ParamPanel's values and forward.
//
// CChangePositionDataDlg "修改模型持仓数据": the eight boxes "edit8681".."edit8688"
// (object names), OK "ok" applies them to the model.
// CModifyPolicyParam "修改策略参数": the strategy's description in group box
// "group9451", the parameter editor (terminal/workspace) where group 9452
// lies, "保存" "button9450". Window thread only.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "setup/position_param_edit.h"

class CEditorParamDlg;

class CChangePositionDataDlg : public QDialog {
 public:
  // `modify`: where OK sends the values (default the strategy host).
  CChangePositionDataDlg(int modelIndex, const StrategyPositionData& data, QWidget* parent = nullptr,
                         PositionEdit::Modify modify = {});
  void OnBnClickedOk();
  // The box of an index in the order actual long lots, actual long price,
  // actual short lots, actual short price, theory long lots, ... .
  QLineEdit* Box(int i) const { return m_boxes.at(static_cast<std::size_t>(i)); }

 private:
  int m_nModelIndex;
  PositionEdit::Modify m_modify;
  std::array<QLineEdit*, 8> m_boxes{};
};

class CModifyPolicyParam : public QDialog {
 public:
  // Standalone: a modal dialog whose 保存 closes it with OK. Embedded:
  // `ownerSaved` hears of every accepted value and of 保存.
  CModifyPolicyParam(bool standalone, QWidget* parent = nullptr, std::function<void()> ownerSaved = {});
  // Shows a strategy's parameters (the editor rebuilt only for another strategy).
  void SetParamData(const ParamPanel::Params& params, const std::string& policyName, bool readOnly);
  void OnSave();
  const std::vector<std::string>& Values() const { return m_panel.Values(); }
  CEditorParamDlg* Editor() const { return m_editor; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TakeValues();
  void Place();

  ParamPanel m_panel;
  std::function<void()> m_ownerSaved;
  QGroupBox* m_group = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPushButton* m_save = nullptr;
  CEditorParamDlg* m_editor = nullptr;
};
