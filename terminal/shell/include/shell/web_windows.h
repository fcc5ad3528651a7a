// The terminal's small web windows: the disclaimer a user accepts once before
// the first login (CDisclaimer over CDlgDisclaimer), the browser window of the
// navigation bar (CDlgBrowser) and the sign-up window of the login
// (CDlgRegister). Each shows its page in the foundation's WebViewWindow.
// Window thread only.
#pragma once

#include <QDialog>
#include <string>

#include "ui/browser.h"

class QCheckBox;
class QPushButton;

// The disclaimer page: with the brand picture hidden the product site's
// "InfoMessage/XVwinda.html" (the setting "ProductWebSite"), else
// "http://<host>:<port>/InfoMessage/Disclaimer.html" of the business web server.
std::string Disclaimer_PageUrl();
// The sign-up page "http://<host>:<port>/Login/RegXV.aspx" with the brand
// picture hidden, else ".../Login/RegB.aspx".
std::string Register_PageUrl();

// "免责声明": the page over the client area less 40 pixels, OK ("确定")
// enabled only while "同意" is checked; OK ends with 1, Cancel ("取消") with 2.
// Object names: "CDlgDisclaimer", "agree", "ok", "cancel".
class CDlgDisclaimer : public QDialog {
 public:
  explicit CDlgDisclaimer(QWidget* parent = nullptr);
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }
  QCheckBox* AgreeBox() const { return m_agree; }
  QTextBrowser* Page() const { return m_web.View(); }

 private:
  WebViewWindow m_web;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QCheckBox* m_agree = nullptr;
};

// The acceptance kept in config/sysset.json ("DisclaimerStatus").
class CDisclaimer {
 public:
  virtual ~CDisclaimer() = default;
  // Runs CDlgDisclaimer modally; 1 when the user pressed OK.
  virtual int Show(QWidget* parent);
  virtual int GetStatus();
  virtual void SetStatus(int status);
  // "DisclaimerPageUrl" (default "DisclaimerPage.htm").
  virtual void GetPageUrl(std::string& out);
};

// The login's disclaimer step: status 1 → true; status 0 → Show, and on 1 the
// status becomes 1 and true; anything else → false (the login does not start).
bool Disclaimer_RunAtLogin(CDisclaimer& disclaimer, QWidget* parent);

// A modal window of 1200 × 920 centred on its owner, titled m_strTitle,
// showing m_strUrl.
class CDlgBrowser : public QDialog {
 public:
  explicit CDlgBrowser(QWidget* parent = nullptr);
  // Stores the address; loads it at once when the window is already shown.
  void SetUrl(const std::string& url);
  std::string m_strUrl;
  std::string m_strTitle;
  QTextBrowser* Page() const { return m_web.View(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  WebViewWindow m_web;
  bool m_bCreated = false;
};

// "注册": 1200 × 800, centred, the sign-up page over the whole client area.
class CDlgRegister : public QDialog {
 public:
  explicit CDlgRegister(QWidget* parent = nullptr);
  QTextBrowser* Page() const { return m_web.View(); }

 private:
  WebViewWindow m_web;
};
