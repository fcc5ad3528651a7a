/*
 * Builds the settings centre's window: an item tree on the left, a host area for the pages on the
 * right, and OK and Cancel below. Clicks and OK go to SettingsCentre, which decides what happens;
 * after a click the window copies the centre's caption into its title. Pages are made on demand by
 * factories registered in m_pages, each wrapped in an object that owns its widget. The factories
 * have to be registered before the centre starts, and the pages are destroyed while the host
 * widget they are children of still exists.
 */
#include "settings/ui/dlg_setting_main.h"

#include <QDesktopServices>
#include <QUrl>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/public_dlg.h"
#include "foundation/install.h"
#include "settings/ui/like_set_dlg.h"
#include "ui/prompt.h"

namespace {

// A page widget as the page list sees it; the order-sound page saves.
class WidgetSettingPage : public SettingPage {
 public:
  explicit WidgetSettingPage(std::unique_ptr<QWidget> widget) : m_widget(std::move(widget)) {}
  void SetVisible(bool visible) override { m_widget->setVisible(visible); }
  bool IsVisible() const override { return m_widget->isVisible(); }
  void Save() override {
    // The cast is null for a page of another class, so saving such a page does nothing.
    if (auto* sound = dynamic_cast<CLikeSetDlg*>(m_widget.get())) sound->Save();
  }

 private:
  std::unique_ptr<QWidget> m_widget;
};

constexpr const char* kStatementSite = "https://investorservice.cfmmc.com";

}  // namespace

// Fills only what the caller left empty, so a supplied opener, host lookup or address wins. The
// default host lookup reads the server value whenever it is called, while the statement address is
// settled here once: the configured setting first, the constant when that is empty.
SettingsCentreServices SettingsCentre_WithDefaults(SettingsCentreServices services) {
  if (!services.openUrl) {
    // Handed to the desktop as a URL: never looked up as a file to run.
    services.openUrl = [](const std::string& address) {
      return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode)) ? 42 : 31;
    };
  }
  if (!services.businessHost) {
    services.businessHost = [] {
      std::string host;
      int port = 0;
      File_GetSeverValue(host, port, 1);
      return host;
    };
  }
  if (services.statementAddress.empty()) {
    services.statementAddress = File_GetConfigValue("strStatementSiteUrl");
    if (services.statementAddress.empty()) services.statementAddress = kStatementSite;
  }
  return services;
}

CDlgSettingMain::CDlgSettingMain(SettingsCentreServices services, QWidget* parent) : QDialog(parent) {
  services = SettingsCentre_WithDefaults(std::move(services));
  setObjectName("CDlgSettingMain");
  setWindowTitle(QString::fromUtf8("设置"));
  setFixedSize(956, 436);
  const QIcon icon = UI_LoadCustomIcon(services.customBrandActive);
  if (!icon.isNull()) setWindowIcon(icon);

  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("settingsTree");
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_tree->setGeometry(10, 11, 214, 408);  // wide enough for the longest item
  m_pageHost = new QWidget(this);
  m_pageHost->setGeometry(236, 11, 712, 380);
  auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
  ok->setObjectName("IDOK");
  ok->setGeometry(758, 396, 75, 23);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  cancel->setObjectName("IDCANCEL");
  cancel->setGeometry(854, 396, 75, 23);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  // Pages are made as children of the page host, filling it.
  QWidget* host = m_pageHost;
  // Both captures are copies because the factory may run on a click long after this constructor,
  // when `services` is gone. An empty function or a null widget gives a null page, which the list
  // treats as not made.
  auto wrap = [host](const SettingsCentreServices::PageFactory& make) -> SettingPageList::Factory {
    return [host, make]() -> std::unique_ptr<SettingPage> {
      std::unique_ptr<QWidget> widget = make ? make(*host) : nullptr;
      if (!widget) return nullptr;
      widget->setParent(host);
      widget->setGeometry(0, 0, host->width(), host->height());
      return std::make_unique<WidgetSettingPage>(std::move(widget));
    };
  };
  for (const auto& [name, make] : services.pages) m_pages.Register(name, wrap(make));
  // Registered after the caller's pages: a later registration replaces an earlier one, so this
  // class name leads to the CLikeSetDlg that WidgetSettingPage::Save looks for.
  m_pages.Register("CLikeSetDlg", wrap([](QWidget& parent) { return std::make_unique<CLikeSetDlg>(&parent); }));

  SettingsCentre::Hooks hooks;
  hooks.isRealLogin = services.isRealLogin;
  hooks.message = [this](const std::string& text, const std::string& caption) {
    Prompt_MessageBox(this, text, caption, MB_OK | MB_ICONEXCLAMATION);
  };
  hooks.openUrl = services.openUrl;
  hooks.businessHost = services.businessHost;
  hooks.statementAddress = services.statementAddress;
  m_centre = std::make_unique<SettingsCentre>(std::move(hooks), m_pages);

  FillTree(services.showRegisterButton);
  // Only a mouse click switches pages; keyboard selection does not.
  connect(m_tree, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { ClickItem(item->text(0).toStdString()); });
  m_centre->Start();
  setWindowTitle(QString::fromStdString(m_centre->Caption()));
}

// Destroys the pages also when the dialog goes away without passing through done(). Each widget
// has an owning pointer and a Qt parent; deleting it first takes it off the parent's child list,
// so the host does not delete it again.
CDlgSettingMain::~CDlgSettingMain() { m_centre->Close(); }

void CDlgSettingMain::FillTree(bool showRegisterButton) {
  m_tree->clear();
  for (const std::vector<std::string>& list : SettingsTree::ItemLists(showRegisterButton)) {
    auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(list.front())});
    for (size_t i = 1; i < list.size(); ++i) {
      new QTreeWidgetItem(root, QStringList{QString::fromStdString(list[i])});
    }
  }
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) m_tree->topLevelItem(i)->setExpanded(true);
  m_tree->clearSelection();
  // Starts with nothing selected, so OnOK passes no item until the user picks one.
  m_tree->setCurrentItem(nullptr);
}

QTreeWidgetItem* CDlgSettingMain::Item(const std::string& text) const {
  const auto found = m_tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

void CDlgSettingMain::ClickItem(const std::string& text) {
  m_centre->Click(text);
  setWindowTitle(QString::fromStdString(m_centre->Caption()));
}

// Goes by the tree's selection, not by the last click. The keyboard can move the selection without
// switching the page, so the two may differ.
void CDlgSettingMain::OnOK() {
  const auto selected = m_tree->selectedItems();
  std::optional<std::string> item;
  if (!selected.isEmpty()) item = selected.front()->text(0).toStdString();
  if (m_centre->Ok(item)) accept();
}

// accept() and reject() both end here. OnOK has already let the centre save by then, which matters
// because Close destroys the pages and their controls.
void CDlgSettingMain::done(int result) {
  m_centre->Close();
  QDialog::done(result);
}
