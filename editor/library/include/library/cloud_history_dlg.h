// CDlgCloudPolicyHistory: the stored versions of one cloud strategy. On the
// left the versions' update times (header "更新时间"), on the right the
// read-only code pane with the strategy's newest text; a double click on a
// version loads that version's text into the pane. The caption is the title
// followed by " 历史版本"; the title field is disabled and read-only. The
// opener sets `m_id` and runs the dialog modally; every request is one
// blocking call of the cloud client (at most its time-out). Window thread.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/shell/grid_table.h"

class CCbGridCtrl;
class CloudPolicyClient;
class QLineEdit;
class QsciScintilla;

class CDlgCloudPolicyHistory : public QDialog {
 public:
  struct Version {
    std::string update_time;
    long long id = 0;
  };

  CDlgCloudPolicyHistory(const CloudPolicyClient& client, QWidget* parent = nullptr);
  ~CDlgCloudPolicyHistory() override;

  std::uint64_t m_id = 0;  // the strategy's cloud id, set before the dialog runs

  // Builds the list and the pane (also called by exec() when not yet done).
  void OnInitDialog();
  // The grid's after-double-click call-back: the version of the pressed row.
  void CDlgCloudPolicyHistory_OnVersionDoubleClick();

  const std::vector<Version>& Versions() const { return m_versions; }
  const GridTable& Table() const { return m_table; }
  CCbGridCtrl* Grid() const { return m_grid; }
  QsciScintilla* CodePane() const { return m_code; }
  QLineEdit* TitleField() const { return m_title; }
  int exec() override;

 private:
  void ShowCode(const std::string& content);

  const CloudPolicyClient& m_client;
  bool m_initialised = false;
  GridTable m_table;
  std::vector<Version> m_versions;
  CCbGridCtrl* m_grid = nullptr;
  QLineEdit* m_title = nullptr;
  QsciScintilla* m_code = nullptr;
};
