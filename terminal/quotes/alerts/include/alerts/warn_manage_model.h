// What the alert management window ("预警管理") shows and does, without
// widgets: one row per saved price alert in the engine's published map
// (ascending code), 修改, 删除, 全部删除 and the double click, all by grid
// row (0 the header, -1 no focused cell). CWarnManageDlg shows it. Window
// thread only.
#pragma once

#include <string>
#include <vector>

#include "settings/alert_engine.h"

class WarnManageModel {
 public:
  static constexpr int kColumns = 3;
  static constexpr const char* kCaption = "温馨提示";
  static constexpr const char* kNoSelectionText = "您还没选择列表项！";

  // `engine` outlives the model; the rows are filled at once.
  explicit WarnManageModel(AlertEngine& engine = AlertEngine_Instance()) : m_engine(engine) { Fill(); }

  // "序号", "合约名", "保存时间".
  static const char* HeaderText(int column);
  // Rebuilds the rows from a copy of the engine's alerts.
  void Fill();
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // Cell `column` of data row `row` (0 the first alert).
  std::string CellText(int row, int column) const;

  // 修改 or 删除 at grid row `gridRow`: the code of its alert into `code` (empty
  // for the header row); the text to tell the user without a focused cell,
  // else empty.
  std::string Target(int gridRow, std::string& code) const;
  // 删除: removes the alert of the focused row and fills again; the text to
  // tell the user as Target.
  std::string Delete(int gridRow);
  // 全部删除: removes the alert of every row, without asking, and fills again.
  void DeleteAll();
  // A notification (message 15001) from the alert dialog: kWarnChanged fills
  // again; others are ignored.
  void Notify(int code);

 private:
  AlertEngine& m_engine;
  std::vector<WarnCodeSetting> m_rows;
};
