// The terminal's web pages (disclaimer, browser, notices) shown in a Qt text
// browser, and the contract picker of the dialog library bound at run time.
//
// No web engine library is loaded: Web_InitBrowserLibrary prepares the Qt
// view once. Pages at http(s) addresses are fetched by the HTTP client on a
// thread of the view, so the window thread never waits for a server; local
// files load directly. A click on a link asks the navigation callback first.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QTextBrowser>

#include "platform/library.h"
#include "ui/contract_pick.h"

class QWidget;

// 1 once the browser is ready (later calls return 1 at once), 0 when it
// cannot be used yet (no application object); a failed call is tried again
// by the next.
int Web_InitBrowserLibrary();
// Whether windows may offer web pages (set by Web_InitBrowserLibrary).
bool Web_IsBrowserAvailable();

// Asked before the view follows a link (the absolute address); false keeps
// the page.
using WebNavigationCallback = std::function<bool(const std::string& url)>;

class WebViewWindow {
 public:
  WebViewWindow() = default;
  ~WebViewWindow();
  WebViewWindow(const WebViewWindow&) = delete;
  WebViewWindow& operator=(const WebViewWindow&) = delete;

  // A child view of `parent` at (x, y) with that size, loading `url`; null
  // when the browser cannot be prepared. Arrow keys, Tab and typed characters
  // stay in the view even inside a dialog.
  QTextBrowser* Create(QWidget* parent, int x, int y, int width, int height, const std::string& url,
                       WebNavigationCallback onNavigate);
  void Load(const std::string& url);
  void Destroy();
  QTextBrowser* View() const;

 private:
  class PageView;
  QPointer<QTextBrowser> m_view;  // a child of its parent, which may delete it first
};

// Loads "dialogkit.so" from the program's folder (by its full path, never
// through the library search path; RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)
// for one call of its picker over these tables, then releases it. Returns
// ShowDlg's result (1: a contract was chosen and written into the record);
// 0 after telling the user that the library or its export is missing
// ("温馨提示"). `settingsPath` names the picker's 已选合约 file ("" none).
// Window thread.
int DialogKit_ShowDlg(QWidget* parent, ContractNameCode& record,
                      const std::map<std::string, ContractRecord>& contracts,
                      const std::vector<ExchangeProducts>& aliasList,
                      const std::map<std::string, StrListMap>& products, const std::string& settingsPath = "");
// Opens the program folder's "dialogkit.so" the way every host does (full
// path, resident) and finds `name` in it; null after telling the user which
// of the two failed ("dialogkit.so 加载失败", "获取 dialogkit.so 导出函数失败",
// caption "温馨提示"). The library is released when `library` closes.
// Window thread.
void* DialogKit_FindExport(QWidget* parent, plat::SharedLibrary& library, const char* name);
// The same library's evaluation-record browser "ShowEvaluationDlg" for the
// user, loaded and freed the same way; false after telling the user that the
// library or the export is missing. Window thread.
bool DialogKit_ShowEvaluationDlg(QWidget* parent, const std::string& userId);
