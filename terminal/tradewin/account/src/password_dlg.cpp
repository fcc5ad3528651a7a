/*
 * Provides the window for changing a password and the two settings pages that open it. The window
 * collects the old, new and repeated password, gives them to PasswordChange and shows the Outcome
 * it returns. A system password is settled within that call, while the broker's answer to a trade
 * or fund password comes later, so a timer polls for it as long as the window lives.
 * Account_RegisterPasswordPages enters both pages in the settings centre by name.
 */
#include "account/password_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "canvas/qt_canvas.h"
#include "foundation/programs.h"
#include "settings/ui/dlg_setting_main.h"
#include "ui/prompt.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
QFont PageFont() { return gdi::ToQFont(gdi::Font::Point(90, "宋体")); }
}  // namespace

// Account "1001" gives "1001 (国内期货)", or "1001 (国外期货)" in the foreign build. An empty account
// leaves only the suffix.
std::string Password_AccountEntry(const std::string& account, bool foreignBuild) {
  return account + (foreignBuild ? " (国外期货)" : " (国内期货)");
}

// One window serves all three kinds of password: the type sets the title here and the way of the
// request inside m_change.
CModifyPasswordDlg::CModifyPasswordDlg(int type, PasswordServices services, const std::string& softName, QWidget* parent)
    : QDialog(parent), m_change(type, std::move(services)) {
  setObjectName("CModifyPasswordDlg");
  setWindowTitle(Q(Password_Title(type, softName)));
  setFont(PageFont());
  setFixedSize(320, 200);
  const char* labels[3] = {"原密码：", "新密码：", "新密码确认："};
  // The fields are numbered 8601 to 8603 in the order old, new, repeated. ModifyPassword relies on
  // this order.
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QString::fromUtf8(labels[i]), this);
    l->setGeometry(20, 20 + i * 40, 90, 26);
    m_fields[i] = new QLineEdit(this);
    m_fields[i]->setObjectName(QString("edit%1").arg(8601 + i));
    m_fields[i]->setEchoMode(QLineEdit::Password);
    m_fields[i]->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_fields[i]->setGeometry(110, 20 + i * 40, 180, 26);
    m_fields[i]->installEventFilter(this);
  }
  auto* modify = new QPushButton(QString::fromUtf8("修改"), this);
  modify->setObjectName("button8604");
  modify->setGeometry(110, 150, 80, 28);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  cancel->setObjectName("button8605");
  cancel->setGeometry(210, 150, 80, 28);
  cancel->installEventFilter(this);
  // Both buttons are filtered too, so that Enter and Escape act the same wherever the focus is.
  modify->installEventFilter(this);
  connect(modify, &QPushButton::clicked, this, [this] { ModifyPassword(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  // Polling starts with the window and not with a request, so a broker reply is picked up whenever
  // it arrives.
  m_timer.start();
}

// The message comes before closing, so the user reads it while the window is still there. An
// outcome with no message and no close, such as a poll without a reply, does nothing.
void CModifyPasswordDlg::Show(const PasswordChange::Outcome& outcome) {
  if (outcome.message) Prompt_MessageBox(this, *outcome.message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
  if (outcome.close) accept();
}

void CModifyPasswordDlg::ModifyPassword() {
  // The texts go on as UTF-8, which the length check counts by character and not by byte.
  Show(m_change.Modify(m_fields[0]->text().toStdString(), m_fields[1]->text().toStdString(),
                       m_fields[2]->text().toStdString()));
}

void CModifyPasswordDlg::OnTimer() { Show(m_change.Poll()); }

// Handles keys before the focused control. True means consumed, so Enter on a button does not also
// press it.
bool CModifyPasswordDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ModifyPassword();  // from any control, the cancel button too
      return true;
    }
    // Swallowed because a Qt dialog would close on Escape.
    if (key->key() == Qt::Key_Escape) return true;
    // Space is dropped only in the fields; on a button it still works as a click.
    if (key->key() == Qt::Key_Space && qobject_cast<QLineEdit*>(watched) != nullptr) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Covers keys that arrive at the dialog itself and not at a filtered control, with the same
// meaning for Enter and Escape.
void CModifyPasswordDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return event->accept();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ModifyPassword();
    return event->accept();
  }
  QDialog::keyPressEvent(event);
}

// ---- the pages -------------------------------------------------------------------------

namespace {
// The combo box holds a single entry and only displays the account. The page owns the label and
// the box.
QComboBox* AccountRow(QWidget* page, const std::string& entry) {
  auto* l = new QLabel(QString::fromUtf8("账号"), page);
  l->setGeometry(40, 30, 60, 26);
  auto* combo = new QComboBox(page);
  combo->addItem(Q(entry));
  combo->setCurrentIndex(0);
  combo->setGeometry(110, 30, 260, 26);
  return combo;
}
// Places a label and its button at the same height and returns the button, so that the page
// connects its own action.
QPushButton* PageButton(QWidget* page, const char* label, const char* id, int y) {
  auto* l = new QLabel(QString::fromUtf8(label), page);
  l->setGeometry(40, y, 100, 26);
  auto* b = new QPushButton(QString::fromUtf8("密码修改"), page);
  b->setObjectName(id);
  b->setGeometry(150, y, 100, 28);
  return b;
}
}  // namespace

CQRXModifyPwDlg::CQRXModifyPwDlg(PasswordServices services, std::string softName, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_softName(std::move(softName)) {
  setFont(PageFont());
  resize(712, 380);
  // The run can be replaced. By default it is modal and returns the dialog's result code, which
  // decides whether success is reported.
  run = [](CModifyPasswordDlg& dlg) { return dlg.exec(); };
  // The user id is read once while the page is built; without the service the entry has no account
  // in it.
  m_account = AccountRow(this, Password_AccountEntry(m_services.userId ? m_services.userId() : "", Sys_IsSpProgram()));
  m_account->setObjectName("combo8552");
  auto* b = PageButton(this, "密码", "button8551", 76);
  connect(b, &QPushButton::clicked, this, [this] { OnBnClickedModifyPw(); });
}

// A successful system change closes the window without a message of its own, so the page reports
// it. The window gets a copy of the services, and the page keeps its own for the next click.
void CQRXModifyPwDlg::OnBnClickedModifyPw() {
  CModifyPasswordDlg dlg(kSystemPassword, m_services, m_softName, this);
  if (run && run(dlg) == QDialog::Accepted) Prompt_MessageBox(this, "系统密码修改成功", "温馨提示", MB_OK);
}

CDlgSettingCapitalPWDModify::CDlgSettingCapitalPWDModify(PasswordServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
  setFont(PageFont());
  resize(712, 380);
  run = [](CModifyPasswordDlg& dlg) { return dlg.exec(); };
  // Shows the broker login account, where the system password page shows the user id.
  m_account = AccountRow(this, Password_AccountEntry(m_services.loginAccount ? m_services.loginAccount() : "",
                                                     Sys_IsSpProgram()));
  m_account->setObjectName("combo8653");
  auto* trade = PageButton(this, "交易密码修改", "button8651", 76);
  auto* fund = PageButton(this, "资金密码修改", "button8652", 116);
  connect(trade, &QPushButton::clicked, this, [this] { OnBnClickedTradePwd(); });
  connect(fund, &QPushButton::clicked, this, [this] { OnBnClickedFundPwd(); });
}

// The result code is not used, because the broker's reply has already been shown by the window's
// poll. The software name can stay empty, as it appears only in the system password's title.
void CDlgSettingCapitalPWDModify::OnBnClickedTradePwd() {
  CModifyPasswordDlg dlg(kTradePassword, m_services, {}, this);
  if (run) run(dlg);
}

// Differs from the trade password only in the type, which selects the title and the broker
// request.
void CDlgSettingCapitalPWDModify::OnBnClickedFundPwd() {
  CModifyPasswordDlg dlg(kFundPassword, m_services, {}, this);
  if (run) run(dlg);
}

// Accepting these keys stops Qt from passing them on to the parent widget.
void CDlgSettingCapitalPWDModify::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
    return event->accept();
  QWidget::keyPressEvent(event);
}

// The factories hold copies of the services and the name, so they work after this call has
// returned. Registering again replaces the earlier entries.
void Account_RegisterPasswordPages(SettingsCentreServices& centre, PasswordServices services, std::string softName) {
  centre.pages["CQRXModifyPwDlg"] = [services, softName](QWidget& host) {
    // The returned pointer owns the page, which is also a child of host. The page must be
    // destroyed before host, since a Qt parent deletes the children it still has.
    return std::make_unique<CQRXModifyPwDlg>(services, softName, &host);
  };
  centre.pages["CDlgSettingCapitalPWDModify"] = [services](QWidget& host) {
    return std::make_unique<CDlgSettingCapitalPWDModify>(services, &host);
  };
}
