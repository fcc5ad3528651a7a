// OpenDlg: the editor's modal dialog "打开" with four pages on one tab
// control: the user's strategies by category (自编的策略), the system
// indicators (系统指标), the user's strategies in the cloud (云端策略) and
// the strategies that were open (上次打开). Open mode starts on 上次打开 and
// closes with OK on a tree item (Result() names it); the list pages open
// what they open themselves and close with Cancel. Pick mode (the import of
// indicators of other periods) starts on 系统指标 and hands each picked
// indicator to the import list, staying open.
//
// What the dialog shows and decides lives in OpenDialogModel; the cloud
// requests, the openers, the history dialog and the import list come as
// OpenDlgServices from the program's composition. Every request runs on the
// window thread, bounded by its time-out. Window thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "editor/shell/cloud_policy_cache.h"
#include "editor/shell/open_dialog_model.h"

class CDlgRecentOpenedList;
class FormulaStore;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

struct OpenDlgServices {
  // The cloud strategy service (0 success, else failure; the reply UTF-8 JSON).
  std::function<int(std::string& reply)> listCloud;                // the current user's list
  std::function<int(long long id, std::string& reply)> readCloud;  // the newest version of a strategy
  std::function<int(long long id)> deleteCloud;
  // The version history of a cloud strategy, run modally.
  std::function<void(QWidget* parent, long long id)> showHistory;
  // Openers: a strategy by name (the open path with PendingOpenPolicyName),
  // a downloaded cloud strategy (title and code), a new strategy named by the
  // user with a downloaded code (false when none was made).
  std::function<void(const std::string& name)> openStrategy;
  std::function<void(const std::string& title, const std::string& code)> openCloudPolicy;
  std::function<bool(const std::string& code)> createNewScript2;
  // Whether a strategy window of that name is open.
  std::function<bool(const std::string& name)> isOpen;
  // Pick mode: the import list's size (-1 when the strategy-information
  // window does not exist) and the hand-over of a picked indicator.
  std::function<int()> importCount;
  std::function<void(const std::string& name)> addImport;
};

class OpenDlg : public QDialog {
 public:
  OpenDlg(FormulaStore& store, std::string userId, CloudPolicyListCache& cloud, OpenDlgServices services,
          OpenDlgMode mode = OpenDlgMode::Open, QWidget* parent = nullptr);
  ~OpenDlg() override;

  // The first name chosen with OK on a tree page, "" when none.
  std::string Result() const { return m_result.empty() ? std::string() : m_result.front(); }
  const std::vector<std::string>& ResultList() const { return m_result; }
  OpenDlgMode Mode() const { return m_mode; }

  // The commands (buttons 1, 1013-1016) and the page switch.
  void OnOpen();
  void OnDelete();
  void OnCheckAll(bool checked);
  void OnHistory();
  void ShowPage(int page);
  int CurrentPage() const;

  QTreeWidget* UserTree() const { return m_userTree; }
  QTreeWidget* SystemTree() const { return m_systemTree; }
  CDlgRecentOpenedList* RecentList() const { return m_recent; }
  CDlgRecentOpenedList* CloudList() const { return m_cloud; }  // null before page 2 was shown

 private:
  void FillTrees();
  void PlaceChildren(const OpenDlgPageControls& show);
  void CreateCloudList();
  GridTable BuildCloudRows();
  GridTable BuildRecentRows();
  void OnCloudDoubleClick();
  void OnRecentDoubleClick();
  // One cloud name: asked about a local strategy of that name, downloaded as
  // a new one (F4) or downloaded and opened (F3).
  void OpenCloudName(const std::string& name);
  // The newest code of a cloud strategy; false (told) when the download failed.
  bool Download(const std::string& title, std::string& code);
  void DeleteCloudRows();
  void DeleteTreeItem();
  void RemoveFromOpenedFiles(const std::vector<std::string>& names);
  // The selected item's text and its parent's ("" for a root or no selection).
  bool Selected(QTreeWidget* tree, QTreeWidgetItem*& item, std::string& text, std::string& parentText) const;
  int Ask(const std::string& text, const std::string& caption, unsigned type);

  FormulaStore& m_store;
  const std::string m_userId;
  CloudPolicyListCache& m_cache;
  OpenDlgServices m_services;
  const OpenDlgMode m_mode;
  std::vector<std::string> m_result;
  QWidget* m_tabControl = nullptr;
  QTabBar* m_tabs = nullptr;
  QTreeWidget* m_userTree = nullptr;
  QTreeWidget* m_systemTree = nullptr;
  CDlgRecentOpenedList* m_recent = nullptr;
  CDlgRecentOpenedList* m_cloud = nullptr;
  QPushButton* m_openButton = nullptr;
  QPushButton* m_deleteButton = nullptr;
  QPushButton* m_checkAllButton = nullptr;
  QPushButton* m_uncheckAllButton = nullptr;
  QPushButton* m_historyButton = nullptr;
};
