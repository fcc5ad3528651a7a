/*
 * Keeps the alert list window's state without widgets: a newest-first copy of the active list, the
 * selected row and the active tab. Changes go to the shared lists first, then a notice is posted
 * and the copy is reloaded by Refresh.
 */
#include "alerts/alert_list_view.h"

const char* AlertListView::TabLabel(int tab) { return tab == kPriceTab ? "价格预警" : "市场雷达"; }

const char* AlertListView::HeaderText(int column) {
  static const char* const kHeader[kColumns] = {"合约名", "报警时间", "报警原因"};
  return column >= 0 && column < kColumns ? kHeader[column] : "";
}

void AlertListView::Refresh() {
  // Counting from the end keeps the selection on its record while new alerts come in on top: row 1
  // of 5 is 4 from the end, and with 6 rows that is row 2. It must be taken before m_rows is
  // replaced.
  const int fromEnd = m_nSelected >= 0 ? RowCount() - m_nSelected : -1;
  std::vector<WarnAlertRecord> list = m_lists.Copy(ActiveKind());
  m_rows.assign(list.rbegin(), list.rend());
  m_nSelected = -1;
  if (fromEnd > 0 && fromEnd <= RowCount()) m_nSelected = RowCount() - fromEnd;
}

void AlertListView::ShowAlerts(int kind) {
  if (!m_bTabPinned) {
    const int tab = kind == kAlertListPrice ? kPriceTab : kRadarTab;
    if (tab != m_nTab) m_nSelected = -1;
    m_nTab = tab;
  }
  Refresh();
}

void AlertListView::UserSelectsTab(int tab) {
  // From here on ShowAlerts reloads the list but no longer switches the tab.
  m_bTabPinned = true;
  if (tab != m_nTab) m_nSelected = -1;
  m_nTab = tab == kRadarTab ? kRadarTab : kPriceTab;
  Refresh();
}

std::string AlertListView::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  const WarnAlertRecord& r = m_rows[row];
  switch (column) {
    case 0: return r.strName;
    case 1: return r.strTime;
    case 2: return r.strMessage;
    default: return {};
  }
}

std::string AlertListView::DeleteSelected() {
  if (m_nSelected < 0) return kNoSelectionText;
  const WarnAlertRecord record = m_rows[m_nSelected];
  // Removed by content, not by row number, since the shared list may have grown since it was
  // copied.
  m_lists.Remove(record, 1, ActiveKind());
  Warn_PostListNotice(ActiveKind());
  Refresh();
  return {};
}

void AlertListView::ClearActive() {
  m_lists.Remove({}, 2, ActiveKind());
  Warn_PostListNotice(ActiveKind());
  Refresh();
}

std::string AlertListView::ToggleRadar() {
  m_bRadarClosed = !m_bRadarClosed;
  m_engine.SetRadarEnabled(!m_bRadarClosed);
  return RadarButtonText();
}

bool AlertListView::DoubleClicked(int row, std::pair<std::string, std::string>& pair) const {
  if (row < 0 || row >= RowCount()) return false;
  pair = {m_rows[row].strName, m_rows[row].strCode};
  return true;
}
