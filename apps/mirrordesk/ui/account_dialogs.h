// The followed-account dialog CAddUserDlg (dialog 3001 "添加用户"; "修改数据"
// in modify mode), its company dialog CAddDlg (3051 "添加"), the main
// account's login dialog CTradeAccountLoginDlg (3081 "实盘登录-<account>")
// and the follow settings dialog CDtarySetDlg (3101 "跟单设置").
// The checks and starting rules are mirrordesk/logic/account_dialogs.h; the
// engine is reached through the services. Controls carry their dialog ids
// as object names ("3023"). Window thread only.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marketdata/contracts.h"
#include "mirrordesk/logic/account_dialogs.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

using CompanyGroups = std::map<std::string, std::vector<std::string>>;

class CAddDlg : public QDialog {
 public:
  explicit CAddDlg(const CompanyGroups& groups, QWidget* parent = nullptr);
  const std::string& Company() const { return m_company; }
  QTreeWidget* Tree() const { return m_tree; }
  // 3052, a double click, Enter: the selected item, or "请选择期货公司".
  void OnChoose();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTreeWidget* m_tree = nullptr;
  std::string m_company;
};

class CAddUserDlg : public QDialog {
 public:
  struct Services {
    std::function<CompanyGroups()> companyGroups;
    // One download of the account list ("/Domain/DomainlistB.ashx?appKey=<key>"); false when it failed.
    std::function<bool(std::string& answer)> downloadAccountList;
    // Qry_AddUser with the row stored; false: already registered.
    std::function<bool(const UserRow& row)> addUser;
    // The registered account's rules (modify mode).
    std::function<bool(const std::string& id, UserRow& row)> accountRow;
    // The account's rules replaced and its row written.
    std::function<void(const UserRow& row)> modifyUser;
    // The contract picker: 1 with a code and a name picked.
    std::function<int(QWidget* parent, std::string& code, std::string& name)> pickContract;
    std::string settingsFile;  // DtarySetCfg.json, relative to the installation
    std::string programUserId;
  };

  // `modifyId` empty: add mode.
  CAddUserDlg(Services services, const std::string& modifyId = "", QWidget* parent = nullptr);
  int exec() override;
  // False when the account list could not be had (the dialog then ends at once with cancel).
  bool ListLoaded() const { return m_listLoaded; }
  const UserRow& Result() const { return m_result; }

  // The commands (buttons, Enter).
  void OnAdd();
  void OnPickContract();
  void OnDeleteContract();
  void OnPickCompany();
  // What the controls hold.
  AddUserInput Input() const;
  static QSize DialogSize();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(const AddUserInput& rules);
  void Box(const std::string& text);

  Services m_services;
  std::string m_modifyId;
  bool m_addMode = true;
  bool m_listLoaded = false;
  UserRow m_result;
  std::vector<std::string> m_accountNames;
  std::vector<std::string> m_chosen;
  QLineEdit* m_company = nullptr;
  QLineEdit* m_account = nullptr;
  QLineEdit* m_password = nullptr;
  QComboBox* m_direction = nullptr;
  QComboBox* m_operate = nullptr;
  QComboBox* m_price = nullptr;
  QLineEdit* m_jump = nullptr;
  QLineEdit* m_hands = nullptr;
  QLineEdit* m_times = nullptr;
  QRadioButton* m_fixed = nullptr;
  QRadioButton* m_multiple = nullptr;
  QListWidget* m_codes = nullptr;
  QPushButton* m_addButton = nullptr;
  QPushButton* m_companyButton = nullptr;
};

class CDtarySetDlg : public QDialog {
 public:
  struct Services {
    std::string settingsFile;  // DtarySetCfg.json, relative to the installation
    // Qry_ModifySetting: Setting row 0.
    std::function<void(int nCancel, int nRepeatNum, int emRepeat)> modifySetting;
  };
  explicit CDtarySetDlg(Services services, QWidget* parent = nullptr);
  // 3102 "设置": stored and closed, or "撤单时间最少3秒" and open.
  void OnSet();
  static QSize DialogSize();

 private:
  Services m_services;
  QLineEdit* m_cancel = nullptr;
  QComboBox* m_repeat = nullptr;
  QLineEdit* m_repeatNum = nullptr;
};

class CTradeAccountLoginDlg : public QDialog {
 public:
  struct Services {
    std::string programUserId;
    // Qry_GetUserBindAccount.
    std::function<bool(std::string& ctpId, std::string& group)> userBind;
    std::function<ServerGroupMap()> serverList;
    // Qry_StartMainTrade (front, broker, CTP id, password).
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> startMainTrade;
    std::function<bool(const std::string& ctpId)> isLoginByRealId;
    std::function<void()> setMainLoggedIn;
    // The log-out after a failed login, in this order.
    std::function<void()> closeTrade;
    std::function<void()> releaseRealSubscriptions;
    std::function<void(int env)> setEnv;
  };
  static constexpr int kTimerId = 6001;
  static constexpr int kTicks = 10;

  explicit CTradeAccountLoginDlg(Services services, QWidget* parent = nullptr);
  ~CTradeAccountLoginDlg() override;

  // 3082 and Enter.
  void OnBnClickedLogin();
  // One tick of timer 6001 (the timer calls it; tests too).
  void OnTimer(int id);
  bool TimerRunning() const { return m_timer.isActive(); }
  int Ticks() const { return m_ticks; }
  const std::string& ShownAccount() const { return m_shown; }
  static QSize DialogSize();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillServerList(const std::string& group);
  void OnLoginFailed();

  Services m_services;
  ServerGroupMap m_servers;
  std::vector<ServerAddress> m_listed;
  std::string m_group, m_ctpId, m_shown;
  int m_ticks = 0;
  QTimer m_timer;
  QComboBox* m_combo = nullptr;
  QLineEdit* m_password = nullptr;
  QProgressBar* m_progress = nullptr;
};
