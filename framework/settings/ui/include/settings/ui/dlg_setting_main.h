// CDlgSettingMain: the settings centre "设置", a modal window with the item
// tree on the left and the page host on the right. It shows what
// SettingsCentre decides and forwards mouse clicks on items, OK and Cancel;
// the pages come from the factories the program registers by class name
// ("CLikeSetDlg" is the centre's own). Links go to the opener on the window
// thread. Window thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "settings/ui/settings_tree.h"

class QTreeWidget;
class QTreeWidgetItem;

struct SettingsCentreServices {
  // Makes a page as a child of the page host; null when it cannot.
  using PageFactory = std::function<std::unique_ptr<QWidget>(QWidget& host)>;
  // Pages of other windows, by class name (the program fills it).
  std::map<std::string, PageFactory> pages;
  // Whether the broker account is logged in (none: not logged in).
  std::function<bool()> isRealLogin;
  // Whether "帮助" is offered (the brand's register-button flag).
  bool showRegisterButton = true;
  // Whether the custom branding is active: its icon "res/custom/custom.ico"
  // is then the window's icon (else the program's icon stays).
  bool customBrandActive = false;
  // Opens a web address (the result is above 32 when it started); by default
  // the desktop's URL handler (QDesktopServices), which does not wait.
  std::function<int(const std::string& address)> openUrl;
  // The business web server's host; by default the server table's kind 1.
  std::function<std::string()> businessHost;
  // The statement site; by default the setting "strStatementSiteUrl" of
  // config/sysset.json, else the margin monitoring centre's investor site.
  std::string statementAddress;
};

// The services with their defaults filled where none was given.
SettingsCentreServices SettingsCentre_WithDefaults(SettingsCentreServices services);

class CDlgSettingMain : public QDialog {
 public:
  explicit CDlgSettingMain(SettingsCentreServices services = {}, QWidget* parent = nullptr);
  ~CDlgSettingMain() override;

  // A mouse click on the item of that text (as the tree's click does).
  void ClickItem(const std::string& text);
  // OK (command 1): acts on the selected item; the window stays open while
  // no item is selected.
  void OnOK();

  QTreeWidget* Tree() const { return m_tree; }
  QWidget* PageHost() const { return m_pageHost; }
  SettingPageList& Pages() { return m_pages; }
  // The tree item of that text, or null.
  QTreeWidgetItem* Item(const std::string& text) const;

 protected:
  void done(int result) override;

 private:
  void FillTree(bool showRegisterButton);

  SettingPageList m_pages;
  std::unique_ptr<SettingsCentre> m_centre;
  QTreeWidget* m_tree = nullptr;
  QWidget* m_pageHost = nullptr;
};
