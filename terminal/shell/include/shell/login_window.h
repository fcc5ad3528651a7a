// CQRXLoaderDlg: the terminal's login window, a frameless picture window the
// start runs before the main window. The checks, files and threads are the
// plain LoginFlow's (login_flow.h); this window reads the inputs, shows the
// refusals, runs the disclaimer and closes itself (a queued accept) once the
// loader thread is done. Window thread only, except the flow's threads, which
// reach the window through queued calls. Object names: the window
// "CQRXLoaderDlg", its controls "account", "password", "login", "register",
// "eye", "saveAccount", "exit", "version".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "shell/login_flow.h"

class CDisclaimer;
class CHyperLink;
class CPublicColorButton;
class CPublicRectButton;

class CQRXLoaderDlg : public QDialog {
 public:
  // The window's own services beside the flow's.
  struct Services {
    LoginFlowServices flow;
    // The disclaimer step (Disclaimer_RunAtLogin over a CDisclaimer when empty).
    std::function<bool(QWidget* parent)> disclaimer;
    // The sign-up window (a modal CDlgRegister when empty).
    std::function<void(QWidget* parent)> showRegister;
    // The screen's pixels per inch (the primary screen's when empty).
    std::function<int()> screenDpi;
  };

  explicit CQRXLoaderDlg(Services services, QWidget* parent = nullptr);
  ~CQRXLoaderDlg() override;

  // Runs the window modally; true when the loader finished (m_bLoginSucceeded).
  // A missing start picture (or a missing logo while the brand picture is on)
  // says "启动资源丢失！" and gives false without showing the window. Returns
  // only once the pre-loader ended, the events running meanwhile.
  bool DoModal();

  // The login sequence (登录, Enter).
  void OnLogin();
  void OnShowPassword();
  void OnSaveAccount();
  void OnRegister();

  // For tests and the drive player: the controls a user works.
  QComboBox* AccountBox() const { return m_cbAccount; }
  QComboBox* ServerBox() const { return m_cbServer; }
  QLineEdit* PasswordEdit() const { return m_editPassword; }
  CPublicRectButton* LoginButton() const { return m_btnLogin; }
  CPublicRectButton* RegisterButton() const { return m_btnRegister; }
  CPublicColorButton* EyeButton() const { return m_btnShowPassword; }
  QCheckBox* SaveAccountBox() const { return m_chkSaveAccount; }
  QLabel* VersionLabel() const { return m_lblVersion; }
  QLabel* UpdatingLabel() const { return m_lblUpdating; }
  CHyperLink* ExitLink() const { return m_linkExit; }
  CHyperLink* WebsiteLink() const { return m_linkWebsite; }
  QLabel* HotlineLabel() const { return m_lblHotline; }
  int LoginStep() const { return m_nLoginStep; }
  bool Loading() const { return m_bLoading; }
  bool LoginSucceeded() const { return m_bLoginSucceeded; }
  LoginFlow& Flow() { return *m_flow; }

  // The start picture and logo paths of config/startview/.
  const std::string& StartPicPath() const { return m_strStartPicPath; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void done(int result) override;

 private:
  void OnInitDialog();
  void InitServerCtrl();
  void LayOut();
  void OnUpdatingTimer();

  Services m_services;
  std::unique_ptr<LoginFlow> m_flow;
  bool m_bPasswordShown = false;
  bool m_bLoading = false;
  bool m_bLoginSucceeded = false;
  int m_nLoginStep = 0;
  float m_fScale = 1.0f;
  std::string m_strVersion;
  std::string m_strStartPicPath;
  std::string m_strLogoPath;
  QImage m_startPicture;
  QImage m_logo;
  bool m_bResourcesMissing = false;
  QPoint m_dragFrom;
  int m_nUpdatingDots = 0;
  QTimer m_updatingTimer;

  QComboBox* m_cbServer = nullptr;
  QComboBox* m_cbAccount = nullptr;
  QLineEdit* m_editPassword = nullptr;
  CPublicColorButton* m_btnShowPassword = nullptr;
  CPublicRectButton* m_btnLogin = nullptr;
  CPublicRectButton* m_btnRegister = nullptr;
  CPublicRectButton* m_btnForgetPassword = nullptr;
  QCheckBox* m_chkSaveAccount = nullptr;
  QLabel* m_lblAccount = nullptr;
  QLabel* m_lblPassword = nullptr;
  QLabel* m_lblVersion = nullptr;
  QLabel* m_lblHotline = nullptr;
  QLabel* m_lblUpdating = nullptr;
  CHyperLink* m_linkWebsite = nullptr;
  CHyperLink* m_linkExit = nullptr;
};

// The screen factor of the login and the terminal's other windows: pixels
// per inch ÷ 96, fixed on first use. Window thread.
float UI_GetScreenScale(int dpi);
