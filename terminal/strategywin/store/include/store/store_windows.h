// The strategy store "量化策略平台" (CDlgPolicyManager) and the model store
// (CDlgModelManager): modal windows over pages of the business web server.
// The strategy store's view does not follow a strategy download link
// ("CLFile.aspx"): the terminal downloads and imports the package itself
// (Web_OnStoreNavigation with Store_PackageServices) and records the link.
// ConcreteManagerFactory makes these windows by type number.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "shell/store_navigation.h"
#include "ui/browser.h"

class QTextBrowser;

// The strategy store's address: "http://<host>:<port>/CL/CLlist.aspx?appKey=
// <user>|<second credential>&type=Quarrix|<random>" on the business web
// server (server kind 1). The address carries the credential: never log it.
std::string Store_PolicyAddress(const std::string& userId, const std::string& credential);
// The model store's address: "http://<host>:<port>/hy/UserHYFee.aspx?appkey=<user>|<random>".
std::string Store_ModelAddress(const std::string& userId);

// The download and import of a store link for the logged-in user:
// Policy_DownloadPackage, then Policy_ImportPackage in mode 1, their messages
// in message boxes over `parent` (caption "提示"). Window thread.
StoreImportServices Store_PackageServices(QWidget* parent, const std::string& userId);
// What gives a strategy store window its download and import: the window
// (the messages' parent) and the user (Store_PackageServices in the program).
using StorePackageSource = std::function<StoreImportServices(QWidget* window, const std::string& userId)>;

// Where a person clicks the link showing `text` on a store page: a point of
// `viewport` (the page view's viewport, object name "storePage"), nullopt
// while the page shows no such link. Window thread.
std::optional<QPoint> Store_LinkPoint(QWidget* viewport, const std::string& text);

// The two stores' shared frame: the pages by id, each with its windows, and
// the browser view of page 2.
class StoreWindowBase : public QDialog {
 public:
  // Shows every window of page `page` and hides those of every other page.
  void ShowPage(int page);
  int CurrentPage() const { return m_currentPage; }
  // The page view (page 2); null when the browser could not be prepared.
  QTextBrowser* View() const { return m_browser.View(); }
  // The address the view was opened with (carries the credential: never log it).
  const std::string& Address() const { return m_address; }

 protected:
  explicit StoreWindowBase(QWidget* parent);
  // Page 3's rectangle := `pageRect`; creates the view in `viewRect` with the
  // address as page 2's window and shows page 2.
  void OpenPage(const QRect& pageRect, const QRect& viewRect, const std::string& address,
                WebNavigationCallback onNavigate);

  std::map<int, QRect> m_pageRects;
  int m_currentPage = 2;
  std::vector<QWidget*> m_pageWindows;  // collected for the page being built
  std::vector<std::pair<int, std::vector<QWidget*>>> m_pages;
  WebViewWindow m_browser;
  std::string m_address;
};

class CDlgPolicyManager : public StoreWindowBase {
 public:
  // The logged-in user's store; `packages` gives the download and import of
  // a link over this window (none: a strategy link is neither fetched nor
  // opened).
  explicit CDlgPolicyManager(QWidget* parent = nullptr, const StorePackageSource& packages = {});
  // The hidden buttons' commands: 1039 page 0, 1009 page 2, 1010 page 3; 1040 nothing.
  void OnCommand(int id);
  // Asked for each navigation of the view; true lets it proceed.
  bool OnNavigation(const std::string& url);

 private:
  StoreImportServices m_services;
};

class CDlgModelManager : public StoreWindowBase {
 public:
  explicit CDlgModelManager(QWidget* parent = nullptr);
  // The hidden buttons' commands: 1062 page 0, 1063 page 2, 1010 page 3.
  void OnCommand(int id);
};

// Makes the windows that the pages open by kind: 0 the strategy store, 1 the
// model store, 2 the trade query (its query text from `arg`; a titled window
// stands in until the trade windows bring theirs). The caller owns what it
// gets and runs it modally; any other kind gives nothing.
class ManagerFactory {
 public:
  virtual ~ManagerFactory() = default;
  virtual std::unique_ptr<QWidget> CreateManager(int kind, const char* arg) = 0;
};
class ConcreteManagerFactory : public ManagerFactory {
 public:
  // `packages`: the strategy store's download and import.
  explicit ConcreteManagerFactory(StorePackageSource packages = {}) : m_packages(std::move(packages)) {}
  std::unique_ptr<QWidget> CreateManager(int kind, const char* arg) override;

 private:
  StorePackageSource m_packages;
};
