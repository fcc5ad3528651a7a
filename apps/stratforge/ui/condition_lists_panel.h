// The condition lists panel of the generator window: six CListCtrlPopupMenu
// lists (time settings, stop rules and the four condition kinds) reloaded
// from the generator, their right-click menus, and the trading-time and
// stop-rule dialogs CPolicyTimeSetDlg and CProfitLossSetDlg. The rules are in
// stratforge/logic/condition_lists.h. Window thread only.
#pragma once

#include <QDialog>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generator_panel.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/condition_lists.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

// One numbered list with its right-click menu; its commands go to the window.
class CListCtrlPopupMenu : public QTableWidget {
 public:
  using Send = std::function<void(std::intptr_t code, const std::string& text)>;
  CListCtrlPopupMenu(QWidget* parent, const std::string& listName, int menu, Send send);
  void SetItemSource(ConditionListRows::Source source) { m_rows.SetItemSource(std::move(source)); }
  void Reload();
  const std::string& GetListName() const { return m_rows.ListName(); }
  const std::vector<std::string>& Texts() const { return m_rows.Texts(); }
  void SetLocked(bool locked) { m_rows.SetLocked(locked); }
  // The texts of the selected rows.
  std::vector<std::string> SelectedTexts() const;
  // A right-click on `row` and the menu command chosen (as the menu does); false: no menu.
  bool ChooseFromMenu(int row, int command);
  int Menu() const { return m_rows.Menu(); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ConditionListRows m_rows;
  Send m_send;
};

// Up to three no-trade periods and two clear-position periods.
class CPolicyTimeSetDlg : public QDialog {
 public:
  explicit CPolicyTimeSetDlg(QWidget* parent = nullptr);
  // Pickers at 00:00:00, or from m_preset in modify mode (call before exec).
  void Init();
  QTimeEdit* Picker(int id) const;
  // 确定: the checks; accepted or the message.
  void OnOK();

  PolicyTimeSetting m_result, m_preset;
  bool m_bModify = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<QTimeEdit*> m_pickers;
  bool m_initialised = false;
};

// One stop rule: fixed profit, fixed loss, trailing or stepped.
class CProfitLossSetDlg : public QDialog {
 public:
  explicit CProfitLossSetDlg(QWidget* parent = nullptr);
  void Init();
  QRadioButton* Radio(int id) const;
  QLineEdit* Edit(int id) const;
  void OnOK();

  ProfitLossSetting m_result, m_preset;
  std::string m_strUnit = kTickUnit;
  bool m_bModify = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectRule(StopRule rule);
  StopRule Selected() const;
  bool m_initialised = false;
};

// The six lists with their buttons.
class CDlgPreviewCondition : public CGeneratorPanel, private ConditionListsHost {
 public:
  using TimeDialog = std::function<bool(const PolicyTimeSetting&, bool, PolicyTimeSetting&)>;
  using StopDialog = std::function<bool(const ProfitLossSetting&, bool, ProfitLossSetting&)>;
  CDlgPreviewCondition(QWidget* parent, Send send, AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator);
  void EnableStrategyControls(bool enable);
  // By index: 开多, 平多, 开空, 平空, 时间设置, 止盈止损设置.
  CListCtrlPopupMenu* List(int index) const;
  void RefreshList(int code) override;
  void RefreshAllLists();
  void EditTimeSettings() { m_flows.EditTimeSettings(); }
  void EditProfitLossEntry() { m_flows.EditProfitLossEntry(); }
  void OnAddTimeSetting() { m_flows.OnAddTimeSetting(); }
  void OnAddProfitLoss() { m_flows.OnAddProfitLoss(); }
  // Tests put fakes in the dialogs' place.
  void SetDialogs(TimeDialog time, StopDialog stop) {
    m_timeDialog = std::move(time);
    m_stopDialog = std::move(stop);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool RunTimeDialog(const PolicyTimeSetting& preset, bool modify, PolicyTimeSetting& result) override;
  bool RunStopDialog(const ProfitLossSetting& preset, bool modify, ProfitLossSetting& result) override;
  void ClearTimeList() override;
  std::vector<std::string> SelectedStopEntries() override;
  std::vector<std::string> TimeRows() override;
  void Mirror(QCheckBox* box, CListCtrlPopupMenu* list, const char* question);
  void LayoutLists();

  AUTO_CREAT_INDICATOR::AutoCreatIndicator& m_generator;
  ConditionListsFlows m_flows;
  TimeDialog m_timeDialog;
  StopDialog m_stopDialog;
  CListCtrlPopupMenu* m_lists[6] = {};
};
