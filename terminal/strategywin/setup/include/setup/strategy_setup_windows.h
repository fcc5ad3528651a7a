// The strategy windows the note list opens, as far as they are built: the
// re-send and cancel settings (重发撤单设置), the position editor (修改持仓参数)
// the parameter editor (修改策略参数) and the automatic-trading set-up
// (智能加载). The run panels open nothing yet.
// Window thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notelist/strategy_windows.h"
#include "setup/auto_trade_setup.h"

class StrategySetupWindows : public NoStrategyWindows {
 public:
  // `owner` gives the window the dialogs open over (may give null);
  // `autoTradeHost` is the strategy host the automatic-trading set-up starts
  // models on (none: it refuses to start).
  explicit StrategySetupWindows(std::function<QWidget*()> owner,
                                std::shared_ptr<AutoTradeHostPort> autoTradeHost = nullptr);
  // CPolicyPublicSetDlg, modal.
  void PolicyPublicSet() override;
  // CAutoTradeDlg, modal: on OK the model it created and started.
  std::optional<AutoTradeResult> RunAutoTrade() override;
  // CChangePositionDataDlg, modal: OK changes the model's positions.
  void ChangePositionData(int modelIndex, const StrategyPositionData& positions) override;
  // CModifyPolicyParam on its own, modal: the values after 保存.
  std::optional<std::vector<std::string>> ModifyPolicyParam(
      const std::vector<std::pair<std::string, std::string>>& params, const std::string& policyName) override;

 private:
  std::function<QWidget*()> m_owner;
  std::shared_ptr<AutoTradeHostPort> m_autoTradeHost;
};
