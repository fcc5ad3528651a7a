// CPolicyPublicSetDlg: "重发撤单设置", the order-control settings a
// strategy's orders follow: after how many seconds an unfilled order is
// cancelled, and whether and how often a cancelled order is sent again (an
// order placed by hand is never cancelled automatically; the red note under
// the three settings says so). The values come from and go to
// ResendCancelSettings; the dialog only shows them.
//
// Controls (object names for drive files): "edit9252" the cancel seconds,
// "combo9267" " 重发"/" 不重发", "edit9264" the re-send count (both numbers
// 0..10000), "policyControlNote" the note, "button9266" 使用默认设置, "ok"
// 保存 (Enter too), "cancel" 取消.
// Escape does not close it. Window thread only.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "setup/resend_cancel_settings.h"

class CPolicyPublicSetDlg : public QDialog {
 public:
  explicit CPolicyPublicSetDlg(QWidget* parent = nullptr, ResendCancelSettings settings = ResendCancelSettings());

  // 保存: the shown values stored, then the dialog closes with OK.
  void OnSave();
  // 使用默认设置: the defaults stored and shown, "恢复默认成功!"; the dialog stays.
  void OnUseDefaults();
  // The values the dialog shows.
  ResendCancelForm Shown() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(const ResendCancelForm& form);

  ResendCancelSettings m_settings;
  QSpinBox* m_cancelTime = nullptr;
  QComboBox* m_resend = nullptr;
  QSpinBox* m_resendCount = nullptr;
};
