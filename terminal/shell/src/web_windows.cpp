// The disclaimer, browser and sign-up windows (see web_windows.h).
#include "shell/web_windows.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "foundation/install.h"
#include "shell/login_flow.h"
#include "shell/startup.h"

namespace {

// "http://<host>:<port>" of the business web server (server kind 1).
std::string BusinessAddress() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, 1);
  return "http://" + host + ":" + std::to_string(port > 0 ? port : 80);
}

// Centres `window` on its owner, or on the screen without one.
void CentreOn(QWidget& window) {
  const QWidget* owner = window.parentWidget();
  QRect area;
  if (owner)
    area = owner->frameGeometry();
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace

std::string Disclaimer_PageUrl() {
  if (!UI_CustomBrandInfo().bShowQuarrixPic) {
    std::string site = File_GetConfigValue("ProductWebSite");
    if (site.empty()) site = BusinessAddress();
    if (site.back() != '/') site += '/';
    return site + "InfoMessage/XVwinda.html";
  }
  return BusinessAddress() + "/InfoMessage/Disclaimer.html";
}

std::string Register_PageUrl() {
  return BusinessAddress() + (UI_CustomBrandInfo().bShowQuarrixPic ? "/Login/RegB.aspx" : "/Login/RegXV.aspx");
}

CDlgDisclaimer::CDlgDisclaimer(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("免责声明"));
  // 395 × 277 dialog units of the 9-point dialog font.
  resize(593, 450);
  const int bottom = height() - 40;
  m_agree = new QCheckBox(QStringLiteral("同意"), this);
  m_agree->move(12, bottom + 10);
  m_agree->adjustSize();  // a click anywhere on the box hits it
  m_ok = new QPushButton(QStringLiteral("确定"), this);
  m_ok->setGeometry(width() - 196, bottom + 8, 84, 26);
  m_ok->setEnabled(false);
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_cancel->setGeometry(width() - 100, bottom + 8, 84, 26);
  m_web.Create(this, 0, 0, width(), bottom, Disclaimer_PageUrl(), nullptr);
  setObjectName("CDlgDisclaimer");  // names a drive file finds them by
  m_agree->setObjectName("agree");
  m_ok->setObjectName("ok");
  m_cancel->setObjectName("cancel");
  connect(m_agree, &QCheckBox::stateChanged, this, [this](int state) {
    if (state == Qt::Checked) m_ok->setEnabled(true);
    else if (state == Qt::Unchecked) m_ok->setEnabled(false);
  });
  connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
}

int CDisclaimer::Show(QWidget* parent) {
  CDlgDisclaimer dialog(parent);
  return dialog.exec();
}

int CDisclaimer::GetStatus() { return Disclaimer_GetStatus(); }

void CDisclaimer::SetStatus(int status) { Disclaimer_SetStatus(status); }

void CDisclaimer::GetPageUrl(std::string& out) {
  out = File_GetConfigValue("DisclaimerPageUrl");
  if (out.empty()) out = "DisclaimerPage.htm";
}

bool Disclaimer_RunAtLogin(CDisclaimer& disclaimer, QWidget* parent) {
  const int status = disclaimer.GetStatus();
  if (status == 1) return true;
  if (status != 0) return false;
  if (disclaimer.Show(parent) != 1) return false;
  disclaimer.SetStatus(1);
  return true;
}

CDlgBrowser::CDlgBrowser(QWidget* parent) : QDialog(parent) {}

void CDlgBrowser::SetUrl(const std::string& url) {
  m_strUrl = url;
  if (m_bCreated) m_web.Load(url);
}

void CDlgBrowser::showEvent(QShowEvent* event) {
  if (!m_bCreated) {
    m_bCreated = true;
    resize(1200, 920);
    CentreOn(*this);
    // The view fits the window, so the page's end can be scrolled to.
    m_web.Create(this, 0, 0, width(), height(), m_strUrl, nullptr);
    setWindowTitle(QString::fromStdString(m_strTitle));
  }
  QDialog::showEvent(event);
}

CDlgRegister::CDlgRegister(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("注册"));
  resize(1200, 800);
  CentreOn(*this);
  m_web.Create(this, 0, 0, width(), height(), "", nullptr);
  m_web.Load(Register_PageUrl());
}
