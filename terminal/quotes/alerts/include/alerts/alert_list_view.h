// What the triggered-alert list window shows and does, without widgets: the
// display table of the active tab (header, then the records newest first),
// the selection that follows its record as new ones arrive on top, the tab
// the window shows for a notification, and the buttons 删除, 清列表,
// 关闭雷达/开启雷达 and the double click. CAlertListDlg shows it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "alerts/alert_lists.h"
#include "settings/alert_engine.h"

// The double click's notification code (message 15001, payload: the pair
// {contract name, code}).
inline constexpr int kAlertShowContract = 12;

class AlertListView {
 public:
  enum Tab { kPriceTab = 0, kRadarTab = 1 };
  static constexpr int kColumns = 3;
  // The text colours of a row, RGB.
  static constexpr unsigned kRisingColor = 0xFF0000;
  static constexpr unsigned kFallingColor = 0x008100;
  static constexpr const char* kNoSelectionText = "请选择删除项！";

  // `lists` and `engine` outlive the view.
  AlertListView(AlertLists& lists, AlertEngine& engine) : m_lists(lists), m_engine(engine) {}

  // The tab labels and the header texts.
  static const char* TabLabel(int tab);
  static const char* HeaderText(int column);

  // Rebuilds the table of the active tab from its list; a selected record
  // stays selected (the row at the same distance from the end). Window thread.
  void Refresh();
  // A notification of the list of `kind`: shows tab 0 for kind 1, tab 1 for
  // any other kind, unless the user chose a tab since the last close; then
  // refreshes.
  void ShowAlerts(int kind);
  // The user chose a tab: it stays until the window is closed.
  void UserSelectsTab(int tab);
  // The window was closed: notifications choose the tab again.
  void Closed() { m_bTabPinned = false; }

  int ActiveTab() const { return m_nTab; }
  int ActiveKind() const { return m_nTab == kPriceTab ? kAlertListPrice : kAlertListRadar; }
  bool TabPinned() const { return m_bTabPinned; }

  // Data rows (the header not counted) and a cell of data row `row` (0 the
  // newest): column 0 name, 1 time, 2 message.
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const WarnAlertRecord& Row(int row) const { return m_rows[row]; }
  std::string CellText(int row, int column) const;
  unsigned RowColor(int row) const { return m_rows[row].nRising == 1 ? kRisingColor : kFallingColor; }

  // The selected data row, -1 when none.
  int Selected() const { return m_nSelected; }
  void Select(int row) { m_nSelected = row >= 0 && row < RowCount() ? row : -1; }

  // 删除: the selected record goes from its list; without a selection the
  // text to show the user (kNoSelectionText), else empty.
  std::string DeleteSelected();
  // 清列表: the active tab's list is emptied.
  void ClearActive();
  // 关闭雷达 / 开启雷达: switches the engine's radar and returns the
  // button's new text.
  std::string ToggleRadar();
  std::string RadarButtonText() const { return m_bRadarClosed ? "开启雷达" : "关闭雷达"; }
  // A double click on data row `row`: the pair {name, code} to show, or
  // nothing (false) outside the data rows.
  bool DoubleClicked(int row, std::pair<std::string, std::string>& pair) const;

 private:
  AlertLists& m_lists;
  AlertEngine& m_engine;
  std::vector<WarnAlertRecord> m_rows;  // newest first
  int m_nTab = kPriceTab;
  int m_nSelected = -1;
  bool m_bTabPinned = false;
  bool m_bRadarClosed = false;
};
