// CDlgImportInfo: the page "多周期指标" of the strategy information window:
// the indicators of other periods or contracts the strategy in front
// imports, one row each under "名称", "周期", "引用名", "输入参数", and the
// fields to edit the selected one (period count and unit, reference name,
// parameters; one contract for all of them).
//
// - UpdateImportInfo: the rows again from the registry's list of the active
//   strategy, the first selected.
// - A click on a row: its reference name, period, parameter text and usage.
// - 保存设置参数: the seconds rule, then the reference name and the contract
//   checked; the row updated; the list rebuilt.
// - 删除选中指标 and the row menu's 删除: the row deleted, the list rebuilt
//   ("还未选中！" without a selection).
// - 添加指标: the frame's strategy picker in its import mode, which calls
//   AddIndicatorRow for each pick and then RebuildImportList.
// - RebuildImportList: the rows into the active strategy's list (with the
//   contract box), the catalogue description refreshed, the strategy saved
//   (the save writes its import block).
// The rules are ImportTabModel's and import_code.h's. Window thread.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "controls/grid_ctrl.h"
#include "library/import_tab_model.h"

class ImportIndicatorRegistry;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The tab's grid (the grid kit's grid, a class of its own).
class CImportInfoGridCtrl : public CGridCtrl {
 public:
  using CGridCtrl::CGridCtrl;
};

class CDlgImportInfo : public QWidget {
 public:
  // What the page asks of the frame.
  struct Services {
    std::function<void()> save;                               // 57603, the strategy in front
    std::function<void()> addIndicator;                       // 32844, the picker in import mode
    std::function<std::optional<std::string>()> pickContract;  // a contract code, nothing when cancelled
    std::function<void()> refreshDescription;                 // the catalogue's "多周期指标" mark
  };

  // `imports` may be null (no registry: the list stays empty).
  explicit CDlgImportInfo(ImportIndicatorRegistry* imports, QWidget* parent = nullptr);
  void SetServices(Services services) { m_services = std::move(services); }

  void UpdateImportInfo();
  bool AddIndicatorRow(const std::string& name, const std::string& params);
  void RebuildImportList();
  void OnSaveSettings();
  void OnDeleteSelected();
  void OnAddIndicator();
  void OnAddContract();
  void OnGridClick(int row);

  CImportInfoGridCtrl* Grid() const { return m_grid; }
  QLineEdit* PeriodEdit() const { return m_period; }
  QComboBox* UnitList() const { return m_unit; }
  QLineEdit* ContractEdit() const { return m_contract; }
  QLineEdit* RefNameEdit() const { return m_refName; }
  QPlainTextEdit* ParamEdit() const { return m_params; }
  QPlainTextEdit* UsageEdit() const { return m_usage; }
  QMenu* RowMenu() const { return m_menu; }
  const ImportTabModel& Model() const { return m_model; }

 private:
  void FillGrid();
  int SelectedRow() const;
  void DeleteRow(int row);
  void OnUnitChange();
  void OnPeriodChange();
  void Step(int direction);
  void Message(const std::string& text);

  ImportIndicatorRegistry* m_imports;
  Services m_services;
  ImportTabModel m_model;
  CImportInfoGridCtrl* m_grid = nullptr;
  QLineEdit* m_period = nullptr;
  QToolButton* m_up = nullptr;
  QToolButton* m_down = nullptr;
  QComboBox* m_unit = nullptr;
  QLineEdit* m_contract = nullptr;
  QLineEdit* m_refName = nullptr;
  QPlainTextEdit* m_params = nullptr;
  QPlainTextEdit* m_usage = nullptr;
  // Empties itself when the menu goes (closed, or with the window).
  QPointer<QMenu> m_menu;
  ImportSpin m_spin;
  bool m_settingUnit = false;
};
