// The strategy windows the note list opens, as far as they are built: the
// re-send and cancel settings (重发撤单设置). The automatic-trading set-up,
// the position and parameter editors and the run panels open nothing yet.
// Window thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "notelist/strategy_windows.h"

class StrategySetupWindows : public NoStrategyWindows {
 public:
  // `owner` gives the window the dialogs open over (may give null).
  explicit StrategySetupWindows(std::function<QWidget*()> owner);
  // CPolicyPublicSetDlg, modal.
  void PolicyPublicSet() override;

 private:
  std::function<QWidget*()> m_owner;
};
