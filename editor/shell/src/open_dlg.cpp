// The open dialog (see open_dlg.h).
#include "editor/shell/open_dlg.h"

#include <json/json.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

#include "documents/formula_store.h"
#include "editor/shell/elapsed_time_log.h"
#include "editor/shell/opened_files.h"
#include "editor/shell/recent_list.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/policytypes.h"
#include "ui/prompt.h"

namespace {

// Dialog units of the template in pixels (the dialog font's 4 x 8 cell).
QRect Du(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Quoted(const char* before, const std::string& name, const char* after) {
  return std::string(before) + "\"" + name + "\"" + after;
}

void Fill(QTreeWidget* tree, const OpenTree& nodes) {
  tree->clear();
  for (const OpenTreeNode& node : nodes) {
    auto* root = new QTreeWidgetItem(tree, QStringList{Q(node.text)});
    for (const std::string& child : node.children) new QTreeWidgetItem(root, QStringList{Q(child)});
    root->setExpanded(true);
  }
  tree->scrollToTop();
}

}  // namespace

OpenDlg::OpenDlg(FormulaStore& store, std::string userId, CloudPolicyListCache& cloud, OpenDlgServices services,
                 OpenDlgMode mode, QWidget* parent)
    : QDialog(parent), m_store(store), m_userId(std::move(userId)), m_cache(cloud),
      m_services(std::move(services)), m_mode(mode) {
  setObjectName("OpenDlg");
  setWindowTitle("打开");
  setFixedSize(Du(0, 0, 329, 270).size());

  m_tabControl = new QWidget(this);
  m_tabControl->setObjectName("tabControl");
  m_tabControl->setGeometry(Du(7, 7, 259, 256));
  m_tabs = new QTabBar(m_tabControl);
  m_tabs->setObjectName("pages");
  m_tabs->setExpanding(false);
  m_tabs->setDrawBase(true);
  for (const char* title : kOpenDlgPageTitles) m_tabs->addTab(title);
  m_tabs->setGeometry(0, 0, m_tabControl->width(), 24);

  const auto button = [this](const char* name, const char* text, const QRect& at) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
  };
  m_openButton = button("button_1", "打开", Du(272, 17, 50, 14));
  m_openButton->setDefault(true);
  QPushButton* cancel = button("button_2", "取消", Du(272, 35, 50, 14));
  m_deleteButton = button("button_1013", "删除", Du(272, 74, 50, 14));
  m_checkAllButton = button("button_1014", "全选", Du(272, 94, 50, 14));
  m_uncheckAllButton = button("button_1015", "取消全选", Du(272, 113, 50, 14));
  m_historyButton = button("button_1016", "历史版本", Du(272, 133, 50, 14));
  connect(m_openButton, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_checkAllButton, &QPushButton::clicked, this, [this] { OnCheckAll(true); });
  connect(m_uncheckAllButton, &QPushButton::clicked, this, [this] { OnCheckAll(false); });
  connect(m_historyButton, &QPushButton::clicked, this, [this] { OnHistory(); });

  // A. The lists' providers and call-backs, the pages, the trees, the recent list.
  m_recent = new CDlgRecentOpenedList(m_tabControl);
  m_recent->setObjectName("recentList");
  m_recent->SetRowsProvider([this] { return BuildRecentRows(); });
  m_recent->SetOnRowsDeleted([this](const std::vector<std::string>& names) { RemoveFromOpenedFiles(names); });
  m_recent->SetOnDblClk([this] { OnRecentDoubleClick(); });
  for (QTreeWidget** tree : {&m_userTree, &m_systemTree}) {
    *tree = new QTreeWidget(m_tabControl);
    (*tree)->setHeaderHidden(true);
    (*tree)->setRootIsDecorated(true);
    // A double click on an item is "打开"; on a root it only folds.
    connect(*tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
      if (item && item->parent()) OnOpen();
    });
  }
  m_userTree->setObjectName("userTree");
  m_systemTree->setObjectName("systemTree");
  m_recent->resize(m_tabControl->width() - 10, m_tabControl->height() - 30);
  m_recent->Create(m_tabControl);
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int page) { ShowPage(page); });

  FillTrees();
  // Pick mode starts on the system indicators, without "删除"; open mode on 上次打开.
  const int first = m_mode == OpenDlgMode::PickIndicator ? kPageSystem : kPageRecent;
  const QSignalBlocker quiet(m_tabs);
  m_tabs->setCurrentIndex(first);
  ShowPage(first);
}

OpenDlg::~OpenDlg() = default;

int OpenDlg::CurrentPage() const { return m_tabs->currentIndex(); }

void OpenDlg::FillTrees() {
  // T. The user's rows (catalogue, then the descriptor list read again), the categories.
  std::vector<ScriptFuncInfo> rows;
  if (m_store.UserFormulaDb().IsOpen()) m_store.UserFormulaDb().GetAllIndicator(rows, false);
  FuncInfoCatalog& descriptors = m_store.NewFormulaCatalog();
  if (!descriptors.FilePath().empty()) descriptors.ParseJson();
  descriptors.GetFuncInfoList(rows, 0);
  PolicyTypeMap categories;
  File_ReadPolicyTypeList(categories, m_userId);
  Fill(m_userTree, OpenDialogModel::BuildUserTree(rows, categories));
  std::vector<ScriptFuncInfo> system;
  if (m_store.SystemFormulaDb().IsOpen()) m_store.SystemFormulaDb().GetAllIndicator(system, false);
  Fill(m_systemTree, OpenDialogModel::BuildSystemTree(system));
}

void OpenDlg::ShowPage(int page) {
  if (page == kPageCloud && !m_cloud) CreateCloudList();
  if (m_tabs->currentIndex() != page) {
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(page);
  }
  PlaceChildren(OpenDialogModel::PageControls(page));
}

void OpenDlg::PlaceChildren(const OpenDlgPageControls& show) {
  const QRect area(5, 25, m_tabControl->width() - 10, m_tabControl->height() - 30);
  const auto place = [&](QWidget* w, bool shown) {
    if (!w) return;
    w->setGeometry(area);
    w->setVisible(shown);
  };
  place(m_userTree, show.userTree);
  place(m_systemTree, show.systemTree);
  place(m_cloud, show.cloudList);
  place(m_recent, show.recentList);
  m_deleteButton->setVisible(show.deleteButton);
  m_checkAllButton->setVisible(show.checkAllButton);
  m_uncheckAllButton->setVisible(show.uncheckAllButton);
  m_historyButton->setVisible(show.historyButton);
}

void OpenDlg::CreateCloudList() {
  CElapsedTimeLog timing("lazy create cloudpolicy wnd");
  m_cloud = new CDlgRecentOpenedList(m_tabControl);
  m_cloud->setObjectName("cloudList");
  m_cloud->SetRowsProvider([this] { return BuildCloudRows(); });
  m_cloud->SetOnRowsDeleted([this](const std::vector<std::string>& names) { RemoveFromOpenedFiles(names); });
  m_cloud->SetOnDblClk([this] { OnCloudDoubleClick(); });
  m_cloud->resize(m_tabControl->width() - 10, m_tabControl->height() - 30);
  m_cloud->hide();
  m_cloud->Create(m_tabControl);
}

GridTable OpenDlg::BuildCloudRows() {
  // C. The cache emptied and filled from the service's list.
  m_cache.Clear();
  std::string reply;
  // The wait cursor while the request runs (at most its time-out).
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int rc = m_services.listCloud ? m_services.listCloud(reply) : -1;
  QApplication::restoreOverrideCursor();
  if (rc != 0) {
    Log_Default("OpenDlg::BuildCloudRows", "云端策略列表失败 %d\n", rc);
    Ask("获取用户云端策略列表失败！", "", MB_OK | MB_ICONEXCLAMATION);
    return OpenDialogModel::CloudRows(m_cache);
  }
  std::vector<std::string> refused;
  OpenDialogModel::FillCloudCache(reply, m_cache, &refused);
  for (const std::string& title : refused) {
    Log_Default("OpenDlg::BuildCloudRows", "云端策略名称不合法: %s\n", title.c_str());
    Ask("云端策略名称不合法：" + Prompt_QuoteOutsideText(title), "", MB_OK | MB_ICONEXCLAMATION);
  }
  return OpenDialogModel::CloudRows(m_cache);
}

GridTable OpenDlg::BuildRecentRows() {
  std::vector<std::string> names;
  COpenedFileJson(m_userId).GetOpenedFiles(names);
  return OpenDialogModel::RecentRowsOf(names);
}

void OpenDlg::RemoveFromOpenedFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) COpenedFileJson(m_userId).RemoveOpenedFile(name);
}

int OpenDlg::Ask(const std::string& text, const std::string& caption, unsigned type) {
  return Prompt_MessageBox(this, text, caption, type);
}

bool OpenDlg::Selected(QTreeWidget* tree, QTreeWidgetItem*& item, std::string& text, std::string& parentText) const {
  item = tree->currentItem();
  if (item && !item->isSelected()) item = nullptr;
  text = item ? item->text(0).toStdString() : std::string();
  parentText = item && item->parent() ? item->parent()->text(0).toStdString() : std::string();
  return item != nullptr;
}

void OpenDlg::OnOpen() {
  const int page = CurrentPage();
  if (page == kPageCloud) {
    const std::vector<std::string> names = m_cloud ? m_cloud->GetCheckedNames() : std::vector<std::string>{};
    if (names.empty()) {
      Ask("没有勾选策略", "", MB_OK | MB_ICONINFORMATION);
      return;
    }
    for (const std::string& name : names) OpenCloudName(name);
    reject();
    return;
  }
  if (page == kPageRecent) {
    for (const std::string& name : m_recent->GetCheckedNames())
      if (m_services.openStrategy) m_services.openStrategy(name);
    reject();
    return;
  }
  QTreeWidgetItem* item = nullptr;
  std::string text, parentText;
  Selected(page == kPageUser ? m_userTree : m_systemTree, item, text, parentText);
  const int imports = m_services.importCount ? m_services.importCount() : -1;
  const std::string name = OpenDialogModel::NameOfItem(text);
  switch (OpenDialogModel::Choose(m_mode, parentText, text, imports)) {
    case TreeChoice::Nothing: return;
    case TreeChoice::CloseOk:
      m_result.push_back(name);
      accept();
      return;
    case TreeChoice::RefuseUncompiled: Ask("没有编译，不能选择！", "", MB_OK | MB_ICONEXCLAMATION); return;
    case TreeChoice::RefuseFull: Ask("导入数不允许超过20个。", "", MB_OK | MB_ICONEXCLAMATION); return;
    case TreeChoice::Pick:
      m_result.push_back(name);
      Log_Default("OpenDlg::OnOpen", "导入指标 %s\n", name.c_str());
      if (m_services.addImport) m_services.addImport(name);
      return;
  }
}

void OpenDlg::OpenCloudName(const std::string& name) {
  ScriptFuncInfo known;
  if (m_store.Script_FindFuncInfo(name, known)) {
    if (Ask(Quoted("本地已存在策略", name, "，下载后打开需要重新命名"), "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    // F4: a new strategy the user names, with the downloaded code.
    std::string code;
    if (!Download(name, code)) return;
    if (m_services.createNewScript2) m_services.createNewScript2(code);
    return;
  }
  // F3: downloaded and opened under its own name.
  std::string code;
  if (!Download(name, code)) return;
  if (m_services.openCloudPolicy) m_services.openCloudPolicy(name, code);
}

bool OpenDlg::Download(const std::string& title, std::string& code) {
  const CloudPolicyEntry* entry = m_cache.FindByTitle(title);
  std::string reply;
  const int rc = entry && m_services.readCloud ? m_services.readCloud(CloudPolicyListCache::IdOf(entry->id), reply) : -1;
  // A reply without the code is no download either: an empty strategy would open.
  Json::Value parsed;
  const bool hasCode = rc == 0 && Json_ParseString(reply, parsed) && parsed.isObject() && parsed["content"].isString();
  if (!hasCode) {
    Log_Default("OpenDlg::Download", "下载失败 %s %d\n", title.c_str(), rc);
    Ask("下载策略代码失败！", "", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  code = parsed["content"].asString();
  if (!code.empty()) {
    CloudPolicyEntry downloaded = *entry;
    downloaded.code = code;
    m_cache.StoreDownloaded(downloaded);
  }
  return true;
}

void OpenDlg::OnCloudDoubleClick() {
  const std::string name = m_cloud->GetSelectedName();
  if (name.empty()) return;
  reject();
  OpenCloudName(name);
}

void OpenDlg::OnRecentDoubleClick() {
  const std::string name = m_recent->GetSelectedName();
  if (name.empty()) return;
  reject();
  if (m_services.openStrategy) m_services.openStrategy(name);
}

void OpenDlg::OnDelete() {
  switch (CurrentPage()) {
    case kPageRecent: m_recent->RemoveCheckedRows(); return;
    case kPageCloud: DeleteCloudRows(); return;
    default: DeleteTreeItem(); return;
  }
}

void OpenDlg::DeleteCloudRows() {
  if (!m_cloud) return;
  const std::vector<std::string> names = m_cloud->GetCheckedNames();
  if (names.empty()) {
    Ask("没有勾选策略", "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (Ask("确定删除选中的云端策略？", "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // An entry and its row go only once the service removed the strategy.
  std::vector<std::string> removed, kept;
  for (const std::string& name : names) {
    const CloudPolicyEntry* entry = m_cache.FindByTitle(name);
    const int rc = entry && m_services.deleteCloud ? m_services.deleteCloud(CloudPolicyListCache::IdOf(entry->id)) : -1;
    Log_Default("OpenDlg::DeleteCloudRows", "删除云端策略 %s %d\n", name.c_str(), rc);
    if (rc == 0) {
      m_cache.RemoveByTitle(name);
      removed.push_back(name);
    } else {
      kept.push_back(name);
    }
  }
  m_cloud->CheckAll(false);
  for (const std::string& name : removed) m_cloud->CheckRowsByName(name);
  if (!removed.empty()) m_cloud->RemoveCheckedRows();
  for (const std::string& name : kept) m_cloud->CheckRowsByName(name);
  if (!kept.empty()) Ask("云端策略删除失败！", "提示", MB_OK | MB_ICONEXCLAMATION);
}

void OpenDlg::DeleteTreeItem() {
  QTreeWidget* tree = CurrentPage() == kPageUser ? m_userTree : m_systemTree;
  QTreeWidgetItem* item = nullptr;
  std::string text, parentText;
  Selected(tree, item, text, parentText);
  const std::string name = OpenDialogModel::NameOfItem(text);
  if (!name.empty() && m_services.isOpen && m_services.isOpen(name)) {
    Ask(Quoted("策略", name, "已经打开，请关闭后再删除！"), "", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (parentText.empty() || name.empty()) {
    Ask("请先选择", "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (Ask("确定删除？", "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  if (m_store.CurrentScriptInfo().name == name) m_store.Script_ClearCurrentScriptInfo();
  if (!m_store.Script_DeleteFormula(name)) return;
  Log_Default("OpenDlg::OnDelete", "删除策略 %s\n", name.c_str());
  File_RemovePolicyTypeMember(parentText, name, m_userId);
  delete item;
  // The deleted strategy leaves the recent list (and the opened-file list).
  m_recent->CheckAll(false);
  m_recent->CheckRowsByName(name);
  m_recent->RemoveCheckedRows();
}

void OpenDlg::OnCheckAll(bool checked) {
  if (CurrentPage() == kPageCloud && m_cloud) m_cloud->CheckAll(checked);
  if (CurrentPage() == kPageRecent) m_recent->CheckAll(checked);
}

void OpenDlg::OnHistory() {
  if (CurrentPage() != kPageCloud || !m_cloud) return;
  const std::vector<std::string> names = m_cloud->GetCheckedNames();
  if (names.size() >= 2) {
    Ask("不支持同时打开多个策略的历史版本", "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (names.empty()) {
    Ask("请选中一个策略", "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const CloudPolicyEntry* entry = m_cache.FindByTitle(names.front());
  if (!entry || entry->id.empty()) {
    Ask("此策略没有历史版本", "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_services.showHistory) m_services.showHistory(this, CloudPolicyListCache::IdOf(entry->id));
}
