// The viewing-password dialogs of a strategy. PasswordDlg ("密码") asks for
// the password when a protected strategy opens and for a first password;
// "确定" takes 3 to 30 characters ("密码长度必须为3-30位！" otherwise).
// ChangePasswordDlg ("修改密码") takes the old and the new password; an empty
// new one clears the password, one longer than 30 characters is refused
// ("密码最长长度为30位") and its field emptied. Both fields hide what is
// typed; the document compares and stores the texts, and the dialogs empty
// their fields when they go. Messages are captioned "温馨提示". Window thread.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

class PasswordDlg : public QDialog {
 public:
  explicit PasswordDlg(QWidget* parent = nullptr);
  ~PasswordDlg() override;
  // The caption becomes "密码----" + suffix (a non-empty suffix).
  void SetCaptionSuffix(const std::string& suffix);
  std::string GetPassword() const;
  QLineEdit* PasswordEdit() const { return m_edit; }
  void accept() override;

 private:
  QLineEdit* m_edit;
};

class ChangePasswordDlg : public QDialog {
 public:
  explicit ChangePasswordDlg(QWidget* parent = nullptr);
  ~ChangePasswordDlg() override;
  void SetCaption(const std::string& caption);
  std::string GetOldPassword() const;
  std::string GetNewPassword() const;
  QLineEdit* OldEdit() const { return m_old; }
  QLineEdit* NewEdit() const { return m_new; }
  void accept() override;

 private:
  QLineEdit* m_old;
  QLineEdit* m_new;
};
