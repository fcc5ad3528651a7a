// CPolicyPublicSetDlg: see policy_public_set_dlg.h.
#include "setup/policy_public_set_dlg.h"

#include <QKeyEvent>

#include "foundation/log.h"
#include "ui/prompt.h"

namespace {

QLabel* Text(const char* text, QWidget* parent, const QRect& place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(place);
  return label;
}

// The range is set here so that Show() can put in values up to kMaxValue; a spin box would
// otherwise stop at 99.
QSpinBox* Number(const char* name, QWidget* parent, const QRect& place) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, ResendCancelSettings::kMaxValue);
  box->setGeometry(place);
  return box;
}

}  // namespace

CPolicyPublicSetDlg::CPolicyPublicSetDlg(QWidget* parent, ResendCancelSettings settings)
    : QDialog(parent), m_settings(std::move(settings)) {
  setObjectName("CPolicyPublicSetDlg");
  setWindowTitle(QStringLiteral("重发撤单设置"));
  setFixedSize(420, 230);
  Text("委托成功后", this, QRect(24, 24, 80, 24));
  m_cancelTime = Number("edit9252", this, QRect(110, 24, 90, 24));
  Text("秒不成交即撤单", this, QRect(208, 24, 160, 24));
  Text("撤单成功后", this, QRect(24, 62, 80, 24));
  m_resend = new QComboBox(this);
  m_resend->setObjectName("combo9267");
  // The order of the two entries counts: Show() and Shown() take index 0 as resend and 1 as no
  // resend.
  m_resend->addItem(QString::fromUtf8(ResendCancelSettings::kResend));
  m_resend->addItem(QString::fromUtf8(ResendCancelSettings::kNoResend));
  m_resend->setGeometry(110, 62, 90, 24);
  Text("重发次数", this, QRect(24, 100, 80, 24));
  m_resendCount = Number("edit9264", this, QRect(110, 100, 90, 24));
  Text("次", this, QRect(208, 100, 40, 24));
  QLabel* note = Text("注意：以上设置只对策略委托单生效，手动下单不会自动撤单和重发。设置值如果设置为0，该设置项将不会执行。",
                      this, QRect(24, 134, 372, 44));
  note->setObjectName("policyControlNote");
  note->setWordWrap(true);
  note->setStyleSheet("color: rgb(255, 0, 0);");

  auto* defaults = new QPushButton(QStringLiteral("使用默认设置"), this);
  defaults->setObjectName("button9266");
  defaults->setGeometry(24, 188, 110, 28);
  auto* save = new QPushButton(QStringLiteral("保存"), this);
  save->setObjectName("ok");
  save->setGeometry(206, 188, 90, 28);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("cancel");
  cancel->setGeometry(306, 188, 90, 28);
  // Enter is meant to save, through keyPressEvent(); an auto-default button such as the defaults
  // one could take the key first.
  for (QPushButton* b : {defaults, save, cancel}) b->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] { OnUseDefaults(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });

  // Comes last because Show() writes to the three boxes made above.
  Show(m_settings.Open());
}

// The inverse of Shown(). The spin boxes hold values to their range, so a number above kMaxValue
// appears as kMaxValue.
void CPolicyPublicSetDlg::Show(const ResendCancelForm& form) {
  m_cancelTime->setValue(form.nCancelTime);
  m_resend->setCurrentIndex(form.bAfterCancelReSend ? 0 : 1);
  m_resendCount->setValue(form.nReSendNum);
}

// The braces fill the form by position: cancel time, resend flag, resend count. Reordering the
// struct's fields would need the same change here.
ResendCancelForm CPolicyPublicSetDlg::Shown() const {
  return {m_cancelTime->value(), m_resend->currentIndex() == 0, m_resendCount->value()};
}

// Saves what the boxes show and closes the dialog either way; a failed save goes to the log.
void CPolicyPublicSetDlg::OnSave() {
  if (!m_settings.Save(Shown())) Log_Default("CPolicyPublicSetDlg::OnSave", "重发撤单设置保存失败");
  accept();
}

// UseDefaults() returns the values to show and reports through saved whether they were stored. The
// dialog stays open, so the user can go on editing from the defaults.
void CPolicyPublicSetDlg::OnUseDefaults() {
  bool saved = false;
  Show(m_settings.UseDefaults(&saved));
  if (!saved) Log_Default("CPolicyPublicSetDlg::OnUseDefaults", "重发撤单设置保存失败");
  Prompt_MessageBox(this, "恢复默认成功!", "", MB_OK);
}

// Swallows Escape, which QDialog would take as a reject, and makes both the main and the keypad
// Enter save. Other keys keep the dialog's usual handling.
void CPolicyPublicSetDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return event->accept();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return OnSave();
  }
  QDialog::keyPressEvent(event);
}
