// The position and parameter edits of a running strategy, without widgets.
//
// PositionEdit: what "修改模型持仓数据" shows of a model's eight position
// values and what its OK hands the strategy host: a price whose lots are 0
// goes as 0 whatever its box holds, a price text that is no number as 0.
//
// ParamPanel: the state of "修改策略参数": embedded in the automatic-trading
// set-up (shown again for each strategy: the editor is rebuilt only when the
// strategy changes, every accepted value reaches the owner at once) or on its
// own (保存 closes it with OK).
// Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "notelist/strategy_windows.h"

class PositionEdit {
 public:
  // The boxes in the order actual long, actual short, theory long, theory short.
  struct Texts {
    std::array<std::string, 4> lots;
    std::array<std::string, 4> prices;
  };
  // The shown texts: lots as whole numbers, prices with two decimals.
  static Texts Show(const StrategyPositionData& data);
  // What OK applies: the lots as signed whole numbers (no number: 0), the
  // prices as numbers, 0 where the lots are 0 or the text is no number.
  static StrategyPositionData Read(const Texts& texts);
  // OK: the log line "手动修改策略的持仓参数", then `modify` (the strategy
  // host's Modal_ModifyModalVar by default) with the model index and `data`.
  using Modify = std::function<void(int modelIndex, const StrategyPositionData& data)>;
  static void Apply(int modelIndex, const StrategyPositionData& data, const Modify& modify = {});
};

class ParamPanel {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;

  // Standalone: 保存 closes the dialog. Embedded: the owner hears of values.
  explicit ParamPanel(bool standalone) : m_standalone(standalone) {}

  // Shows a strategy: true when the editor is to be built anew (another
  // strategy or none yet), false when the current one with its edited
  // values stays.
  bool SetParamData(const Params& params, const std::string& policyName, bool readOnly);
  // The editor accepted a value: the values taken; true when the owner is to
  // be told (embedded use).
  bool TakeValues(std::vector<std::string> values);
  // 保存: the values taken; the owner told when embedded; true when the
  // dialog closes (standalone).
  bool Save(std::vector<std::string> values);

  bool SaveEnabled() const { return !m_readOnly; }
  bool Standalone() const { return m_standalone; }
  const std::string& PolicyName() const { return m_policyName; }
  const Params& ParamList() const { return m_params; }
  const std::vector<std::string>& Values() const { return m_values; }
  // The group box's caption: the strategy name and "说明".
  std::string Caption() const { return m_policyName + "说明"; }

 private:
  bool m_standalone;
  bool m_readOnly = false;
  bool m_hasEditor = false;
  std::string m_policyName;
  Params m_params;
  std::vector<std::string> m_values;
};
