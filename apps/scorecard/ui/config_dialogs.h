// The saved configurations' two dialogs: CInputConfigNameDlg (8350 "保存配置":
// the name, checked and stored) and CLoadModelConfigDlg (8361 "加载配置": the
// list of saved configurations, loaded by a double-click or 确定, deleted one
// by one or all at once after one question). The decisions are
// scorecard/logic's evaluation_commands.h; the database is a service.
// Modal, window thread.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "scorecard/logic/evaluation_commands.h"
#include "ui/template_controls.h"

class CMFCTabCtrlEx;
class CNoteListEx;
class QLineEdit;

class CInputConfigNameDlg : public QDialog {
 public:
  // `store`: the name -> the configuration's id, -1 for any refusal.
  CInputConfigNameDlg(QWidget* parent, std::function<int(const std::string&)> store);
  QWidget* Control(int id) const { return m_controls.Control(id); }
  void OnOK();

 private:
  std::function<int(const std::string&)> m_store;
  TemplateControls m_controls{this};
  QLineEdit* m_edit = nullptr;
};

class CLoadModelConfigDlg : public QDialog {
 public:
  struct Services {
    std::function<std::vector<ConfigEntry>()> names;
    // Trade_DelEvaluationConfig: one configuration, or every one with `all`.
    std::function<bool(int optionId, bool all)> remove;
    // The evaluation window loads the chosen configuration (15001 / 16).
    std::function<void(int optionId)> load;
  };
  CLoadModelConfigDlg(QWidget* parent, Services services);

  QWidget* Control(int id) const { return m_controls.Control(id); }
  CNoteListEx* List() const { return m_list; }
  const std::vector<ConfigEntry>& Entries() const { return m_entries; }
  void RefreshList();
  void OnOK();
  void OnDelete();
  void OnDeleteAll();
  // A double-click on list row `row` (1 = first configuration, 0 the header).
  void OnDoubleClick(int row);

 private:
  int FocusRow() const;
  void Apply(const ConfigDecision& decision);

  Services m_services;
  TemplateControls m_controls{this};
  CMFCTabCtrlEx* m_tab = nullptr;
  CNoteListEx* m_list = nullptr;
  std::vector<ConfigEntry> m_entries;
};
