// CModifyPasswordDlg "密码修改" over PasswordChange, and the settings centre's
// pages that open it: CQRXModifyPwDlg (the system password) and
// CDlgSettingCapitalPWDModify (the trade and fund passwords). Window thread.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "account/password_rules.h"

class QComboBox;
class QLineEdit;
struct SettingsCentreServices;

class CModifyPasswordDlg : public QDialog {
 public:
  CModifyPasswordDlg(int type, PasswordServices services, const std::string& softName = {}, QWidget* parent = nullptr);
  // 8604 修改 (and Enter from any control).
  void ModifyPassword();
  // Timer 1510.
  void OnTimer();
  QLineEdit* Field(int index) const { return m_fields[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(const PasswordChange::Outcome& outcome);
  PasswordChange m_change;
  QLineEdit* m_fields[3] = {};
  QTimer m_timer;
};

// What the pages open (tests answer it): by default the dialog, modally.
using PasswordDialogRunner = std::function<int(CModifyPasswordDlg&)>;

class CQRXModifyPwDlg : public QWidget {
 public:
  CQRXModifyPwDlg(PasswordServices services, std::string softName, QWidget* parent = nullptr);
  void OnBnClickedModifyPw();
  QComboBox* Account() const { return m_account; }
  PasswordDialogRunner run;

 private:
  PasswordServices m_services;
  std::string m_softName;
  QComboBox* m_account = nullptr;
};

class CDlgSettingCapitalPWDModify : public QWidget {
 public:
  CDlgSettingCapitalPWDModify(PasswordServices services, QWidget* parent = nullptr);
  void OnBnClickedTradePwd();
  void OnBnClickedFundPwd();
  QComboBox* Account() const { return m_account; }
  PasswordDialogRunner run;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PasswordServices m_services;
  QComboBox* m_account = nullptr;
};

// "<account> (国内期货)", or "(国外期货)" for the foreign-futures build.
std::string Password_AccountEntry(const std::string& account, bool foreignBuild);
// Registers "CQRXModifyPwDlg" and "CDlgSettingCapitalPWDModify" in the centre's page table.
void Account_RegisterPasswordPages(SettingsCentreServices& centre, PasswordServices services, std::string softName);
