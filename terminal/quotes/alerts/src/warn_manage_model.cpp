/*
 * Holds a snapshot of the engine's published alerts as grid rows and deletes alerts by row. Fill
 * rebuilds the snapshot, and it runs after deletions and on kWarnChanged.
 */
#include "alerts/warn_manage_model.h"

#include "alerts/warn_setting_form.h"

const char* WarnManageModel::HeaderText(int column) {
  static constexpr const char* kHeaders[kColumns] = {"序号", "合约名", "保存时间"};
  return column >= 0 && column < kColumns ? kHeaders[column] : "";
}

void WarnManageModel::Fill() {
  WarnCodeMap map;
  m_engine.CopyWarnCodes(map);
  m_rows.clear();
  for (const auto& [code, setting] : map) m_rows.push_back(setting);
}

std::string WarnManageModel::CellText(int row, int column) const {
  // row counts from 0 and is not checked here, so the caller keeps it below RowCount.
  const WarnCodeSetting& setting = m_rows[row];
  switch (column) {
    case 0: return std::to_string(row + 1);
    case 1: return setting.strCode;
    case 2: return setting.strSetTime;
    default: return {};
  }
}

std::string WarnManageModel::Target(int gridRow, std::string& code) const {
  code.clear();
  if (gridRow < 0) return kNoSelectionText;
  // Grid row 0 is not an alert, so grid row 1 is m_rows[0]. Row 0 and rows past the end give
  // neither a code nor a message, and Delete then does nothing.
  if (gridRow >= 1 && gridRow <= RowCount()) code = m_rows[gridRow - 1].strCode;
  return {};
}

std::string WarnManageModel::Delete(int gridRow) {
  std::string code;
  std::string message = Target(gridRow, code);
  if (!code.empty()) {
    m_engine.DelWarnCode(code);
    Fill();
  }
  return message;
}

void WarnManageModel::DeleteAll() {
  if (m_rows.empty()) return;
  // Fill has to wait until the loop ends, because it clears the m_rows being walked.
  for (const auto& setting : m_rows) m_engine.DelWarnCode(setting.strCode);
  Fill();
}

void WarnManageModel::Notify(int code) {
  if (code == kWarnChanged) Fill();
}
