// The strategy windows of the note list: see strategy_setup_windows.h.
#include "setup/strategy_setup_windows.h"

#include "setup/auto_trade_dlg.h"
#include "setup/policy_public_set_dlg.h"
#include "setup/position_param_dlgs.h"

StrategySetupWindows::StrategySetupWindows(std::function<QWidget*()> owner,
                                           std::shared_ptr<AutoTradeHostPort> autoTradeHost)
    : m_owner(std::move(owner)), m_autoTradeHost(std::move(autoTradeHost)) {}

void StrategySetupWindows::PolicyPublicSet() {
  CPolicyPublicSetDlg dialog(m_owner ? m_owner() : nullptr);
  dialog.exec();
}

void StrategySetupWindows::ChangePositionData(int modelIndex, const StrategyPositionData& positions) {
  CChangePositionDataDlg dialog(modelIndex, positions, m_owner ? m_owner() : nullptr);
  dialog.exec();
}

std::optional<std::vector<std::string>> StrategySetupWindows::ModifyPolicyParam(
    const std::vector<std::pair<std::string, std::string>>& params, const std::string& policyName) {
  CModifyPolicyParam dialog(true, m_owner ? m_owner() : nullptr);
  dialog.SetParamData(params, policyName, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

std::optional<AutoTradeResult> StrategySetupWindows::RunAutoTrade() {
  CAutoTradeDlg dialog(m_owner ? m_owner() : nullptr, m_autoTradeHost);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return AutoTradeResult{dialog.GetRunParam().param, dialog.GetRunParam().modelIndex};
}
