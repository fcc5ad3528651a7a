// The strategy windows of the note list: see strategy_setup_windows.h.
#include "setup/strategy_setup_windows.h"

#include "setup/policy_public_set_dlg.h"

StrategySetupWindows::StrategySetupWindows(std::function<QWidget*()> owner) : m_owner(std::move(owner)) {}

void StrategySetupWindows::PolicyPublicSet() {
  CPolicyPublicSetDlg dialog(m_owner ? m_owner() : nullptr);
  dialog.exec();
}
