// The strategy windows the note list opens, seen through one small factory:
// the automatic-trading set-up (8200), the position editor, the parameter
// editor, the re-send and cancel settings (9250) and a strategy's run panel
// (8300). The terminal installs the strategy windows' own factory; until a
// window exists its command does nothing, and tests record the requests.
//
// Every call runs on the window thread; the modal ones return when their
// dialog closed. A run panel is owned by whoever holds it: destroying the
// handle closes the panel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/strategysettings.h"

// A model's hands and average prices: actual long, actual short, theory
// long, theory short.
struct StrategyPositionData {
  int actualLong = 0, actualShort = 0, theoryLong = 0, theoryShort = 0;
  double actualLongAvg = 0, actualShortAvg = 0, theoryLongAvg = 0, theoryShortAvg = 0;
  bool operator==(const StrategyPositionData&) const = default;
};

// An open run panel; destroying it closes the panel.
class StrategyRunPanel {
 public:
  virtual ~StrategyRunPanel() = default;
  // Shows the panel again without activating it (its shown flag is set).
  virtual void ShowAgain() = 0;
};

// What the automatic-trading set-up gives on OK: the model's record and what
// the strategy host answered when the set-up created the model (the model
// index, or -1 no such indicator, -2 another engine version, -3 the same
// strategy runs already).
struct AutoTradeResult {
  AutoTradeParam param;
  int modelIndex = -1;
};

class StrategyWindowFactory {
 public:
  virtual ~StrategyWindowFactory() = default;
  // The automatic-trading set-up, modal; nothing for Cancel or while the
  // set-up is not there.
  virtual std::optional<AutoTradeResult> RunAutoTrade() = 0;
  // The position editor of a model, modal.
  virtual void ChangePositionData(int modelIndex, const StrategyPositionData& positions) = 0;
  // The parameter editor in list mode, modal: the edited values in parameter
  // order after its save, nothing for Cancel.
  virtual std::optional<std::vector<std::string>> ModifyPolicyParam(
      const std::vector<std::pair<std::string, std::string>>& params, const std::string& policyName) = 0;
  // The re-send and cancel settings, modal.
  virtual void PolicyPublicSet() = 0;
  // A new run panel for a model, titled `caption`; null while the panel is
  // not there.
  virtual std::unique_ptr<StrategyRunPanel> CreateRunPanel(int modelIndex, const AutoTradeParam& param,
                                                           const std::string& policyName,
                                                           const std::string& caption) = 0;
};

// The factory of a terminal without strategy windows: every window is
// missing (no record, no panel, nothing opens).
class NoStrategyWindows : public StrategyWindowFactory {
 public:
  std::optional<AutoTradeResult> RunAutoTrade() override { return std::nullopt; }
  void ChangePositionData(int, const StrategyPositionData&) override {}
  std::optional<std::vector<std::string>> ModifyPolicyParam(const std::vector<std::pair<std::string, std::string>>&,
                                                            const std::string&) override {
    return std::nullopt;
  }
  void PolicyPublicSet() override {}
  std::unique_ptr<StrategyRunPanel> CreateRunPanel(int, const AutoTradeParam&, const std::string&,
                                                   const std::string&) override {
    return nullptr;
  }
};
