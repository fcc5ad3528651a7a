// CDlgRecentOpenedList: a list of strategy names in a grid with a check box
// per row (columns: check, 序号, name; widths 40, 40, 280), filling the whole
// window; a child page of the open dialog (上次打开, 云端策略). Its owner sets
// the rows provider and the two call-backs before Create. The rows and the
// marks are `RecentRows`; the grid only shows them. Window thread.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "editor/shell/grid_helpers.h"
#include "editor/shell/recent_rows.h"

class CDlgRecentOpenedList : public QWidget {
 public:
  explicit CDlgRecentOpenedList(QWidget* parent = nullptr);

  void SetRowsProvider(std::function<GridTable()> provider) { m_fnGetRows = std::move(provider); }
  void SetOnRowsDeleted(std::function<void(const std::vector<std::string>&)> f) { m_fnOnRowsDeleted = std::move(f); }
  void SetOnDblClk(std::function<void()> f) { m_fnOnDblClk = std::move(f); }

  // Takes the rows from the provider and fills the grid; false (nothing shown)
  // when the rows lack the header row.
  bool Create(QWidget* parent);

  void CheckAll(bool checked);
  std::vector<std::string> GetCheckedNames() const { return m_rows.GetCheckedNames(); }
  // Drops the marked rows, then calls the deleted call-back with their names
  // (also with none). 0.
  int RemoveCheckedRows();
  void CheckRowsByName(const std::string& name);
  // The name of the row of the grid's selection (its last cell); "" for the
  // header row, the check column or no selection.
  std::string GetSelectedName() const;

  const RecentRows& Rows() const { return m_rows; }
  CCbGridCtrl& Grid() { return *m_grid; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fill();
  void ShowMarks();

  CCbGridCtrl* m_grid;
  RecentRows m_rows;
  std::function<GridTable()> m_fnGetRows;
  std::function<void(const std::vector<std::string>&)> m_fnOnRowsDeleted;
  std::function<void()> m_fnOnDblClk;
};
