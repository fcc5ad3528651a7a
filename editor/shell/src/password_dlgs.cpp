// The viewing-password dialogs (see password_dlgs.h).
#include "editor/shell/password_dlgs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/canvas.h"
#include "editor/shell/password_rule.h"
#include "foundation/text.h"
#include "ui/prompt.h"

namespace {

QFont DialogFont() {
  QFont font(QString::fromStdString(gdi::MapFontFace("宋体")));
  font.setPointSize(9);
  return font;
}

QLineEdit* HiddenEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(256);  // a bound on what one field holds; the rule refuses beyond 30
  return edit;
}

// "确定" and "取消", named `prefix` + "OkButton" and "CancelButton" for drives.
QDialogButtonBox* OkCancel(QDialog* dialog, const QString& prefix) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
  ok->setObjectName(prefix + "OkButton");
  ok->setDefault(true);
  buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName(prefix + "CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void Refuse(QWidget* dialog, const std::string& text) {
  Prompt_MessageBox(dialog, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}

// The field's text in the program's UTF-8.
std::string Typed(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

PasswordDlg::PasswordDlg(QWidget* parent) : QDialog(parent), m_edit(HiddenEdit(this, "passwordEdit")) {
  setObjectName("PasswordDlg");
  setWindowTitle("密码");
  setFont(DialogFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->addWidget(new QLabel("请输入密码：（3-30位）", this));
  layout->addWidget(m_edit);
  layout->addStretch();
  layout->addWidget(OkCancel(this, "password"));
  resize(282, 148);  // 188 x 91 dialog units
}

PasswordDlg::~PasswordDlg() { m_edit->clear(); }

void PasswordDlg::SetCaptionSuffix(const std::string& suffix) {
  if (!suffix.empty()) setWindowTitle(QString::fromStdString("密码----" + suffix));
}

std::string PasswordDlg::GetPassword() const { return Typed(m_edit); }

void PasswordDlg::accept() {
  std::string typed = Typed(m_edit);
  const std::string refused = PasswordRule::CheckPassword(typed);
  Str_SecureClear(typed);
  if (!refused.empty()) {
    Refuse(this, refused);
    return;
  }
  QDialog::accept();
}

ChangePasswordDlg::ChangePasswordDlg(QWidget* parent)
    : QDialog(parent), m_old(HiddenEdit(this, "oldPasswordEdit")), m_new(HiddenEdit(this, "newPasswordEdit")) {
  setObjectName("ChangePasswordDlg");
  setWindowTitle("修改密码");
  setFont(DialogFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(10);
  fields->addWidget(new QLabel("旧密码：", this), 0, 0);
  fields->addWidget(m_old, 0, 1);
  fields->addWidget(new QLabel("新密码：", this), 1, 0);
  fields->addWidget(m_new, 1, 1);
  layout->addLayout(fields);
  auto* note = new QLabel("注：如需清除密码，新密码栏留空即可", this);
  note->setObjectName("clearNote");
  layout->addWidget(note);
  layout->addStretch();
  layout->addWidget(OkCancel(this, "changePassword"));
  resize(344, 205);  // 229 x 126 dialog units
}

ChangePasswordDlg::~ChangePasswordDlg() {
  m_old->clear();
  m_new->clear();
}

void ChangePasswordDlg::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

std::string ChangePasswordDlg::GetOldPassword() const { return Typed(m_old); }

std::string ChangePasswordDlg::GetNewPassword() const { return Typed(m_new); }

void ChangePasswordDlg::accept() {
  std::string typed = Typed(m_new);
  const std::string refused = PasswordRule::CheckNewPassword(typed);
  Str_SecureClear(typed);
  if (!refused.empty()) {
    Refuse(this, refused);
    m_new->clear();
    m_new->setFocus(Qt::OtherFocusReason);
    return;
  }
  QDialog::accept();
}
