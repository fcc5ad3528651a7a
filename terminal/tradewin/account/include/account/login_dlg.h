// CRealLoginDlg "登录交易账户": the real-account login over LoginAttempt, with
// the trade server chooser CSelFCDlg "选择交易地址". Both show and forward;
// window thread only. The password is never written to a file or a log.
#pragma once

#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "account/login_rules.h"
#include "controls/public_dlg.h"

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

struct RealLoginServices {
  LoginServices login;
  std::string installDir;   // with its trailing '/'
  std::string userId;
  std::string fundsAccount;  // Login_FundsAccount of the binding
  std::string company;       // the bound futures company
  // The company's server groups ("name|broker id|front" lines).
  std::function<std::map<std::string, std::vector<std::string>>(const std::string& company)> companyServers;
};
// Over the running terminal: the binding of CFuturesInstrumentInfo, the
// broker list's trade servers, the trading core, and the main window's words
// (15001/36 and 15001/26 sent, 15005/2 posted, to the window named "main").
RealLoginServices RealLogin_DefaultServices();

class CSelFCDlg : public CPublicDlg {
 public:
  CSelFCDlg(std::string company, std::map<std::string, std::vector<std::string>> groups, QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // The first tick: the company, its groups and the first server.
  void Fill();
  void OnOk();
  const TradeServerAddress& Result() const { return m_result; }
  QListWidget* Groups() const { return m_groups; }
  QListWidget* Servers() const { return m_servers; }

 private:
  void ShowServers();

  std::string m_company;
  std::map<std::string, std::vector<std::string>> m_groupMap;
  ServerChooserModel m_model;
  TradeServerAddress m_result;
  QTreeWidget* m_tree = nullptr;
  QListWidget* m_groups = nullptr;
  QListWidget* m_servers = nullptr;
  bool m_filled = false;
};

class CRealLoginDlg : public CPublicDlg {
 public:
  explicit CRealLoginDlg(RealLoginServices services = RealLogin_DefaultServices(), QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // 9020 地址选择, 9019 登   录 (and Enter), 9017 the eye.
  void OnBnClickedSelectAddress();
  void OnBnClickedLogin();
  void OnBnClickedShowPassword();
  // Timer 6001: one second of the attempt.
  void OnLoginTick();

  QLineEdit* AddressEdit() const { return m_address; }
  QLineEdit* AccountEdit() const { return m_account; }
  QLineEdit* PasswordEdit() const { return m_password; }
  QProgressBar* Progress() const { return m_progress; }
  bool PasswordMasked() const { return m_bMask; }
  bool Waiting() const { return m_timer.isActive(); }
  // Runs the chooser (tests answer it); by default modally.
  std::function<void(CSelFCDlg&)> runChooser;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The front name in its field from its first character (a name wider than
  // the field is cut at its end, not its start), whole in the field's tip.
  void ShowFrontName();

  RealLoginServices m_services;
  LoginAttempt m_attempt;
  TradeServerAddress m_server;
  std::string m_frontName;
  QLineEdit* m_address = nullptr;
  QLineEdit* m_account = nullptr;
  QLineEdit* m_password = nullptr;
  QPushButton* m_eye = nullptr;
  QProgressBar* m_progress = nullptr;
  QTimer m_timer;
  bool m_bMask = true;
};
