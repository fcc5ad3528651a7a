// What the strategy run panel (CModelRunDlg) does with its model: the model
// it shows (index, run parameters, strategy name), the display mode, the five
// buttons of its tab row, the parameter list its 策略参数 hands to the
// automatic-trading set-up, and the keys it keeps from closing it. Plain: the
// window forwards its button clicks and keys here and shows what comes back;
// the outside services are injected.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "settings/strategysettings.h"

// One entry of the list 策略参数 hands to the set-up: the parameter (name and
// value) and its value written with two decimals.
using RunPanelParam = std::pair<Parameter, std::string>;

class RunPanelActions {
 public:
  static constexpr int kChart = 1;  // display modes
  static constexpr int kCurve = 2;

  struct Services {
    // The automatic-trading set-up in its modify mode, modal, over the
    // model's record, index and parameter list: the dialog's record after OK,
    // nothing for Cancel (or while no set-up is there).
    std::function<std::optional<AutoTradeParam>(const AutoTradeParam& param, int modelIndex,
                                                 const std::vector<RunPanelParam>& params)>
        modifySetUp;
    // The strategy's id in the strategy-id table (0 or less: unknown).
    std::function<int(const std::string& policyName)> policyId;
    // Opens the strategy's log (Trade_OpenFormulaLog).
    std::function<void(const std::string& policyName)> openLog;
    // Asks the main window for the strategy's run information (15001/30).
    std::function<void(int policyId, const std::string& policyName)> showRunInfo;
    // The strategy-id table and the trading core; no set-up, no main window.
    static Services Host();
  };

  explicit RunPanelActions(Services services = Services::Host());

  // The model the panel shows (the opener's SetModel). Window thread.
  void SetModel(int modelIndex, const AutoTradeParam& param, const std::string& policyName);
  int ModelIndex() const { return m_modelIndex; }
  const std::string& PolicyName() const { return m_policyName; }
  // A copy of the panel's run parameters: changing it leaves the panel's own.
  AutoTradeParam GetRunParam() const { return m_param; }
  int DisplayMode() const { return m_mode; }

  // A click on button `id` of the tab row (15001/7): 1 K线图 the chart
  // (mode 1), 2 盈亏曲线 the curve (mode 2), 3 策略参数 the set-up in modify
  // mode over the model's parameters (`indicator`, may be null: an empty
  // list), whose record after OK becomes the panel's, 4 策略日志 the log,
  // 5 策略运行信息 the run information of the strategy's id. The display mode
  // after the click; other ids change nothing. Window thread; the set-up
  // runs modally inside.
  int OnButton(int id, const IndicatorInfo* indicator);

  // The 50 entries of an indicator's parameter table, used or not, each with
  // its value in two decimals; empty for no indicator.
  static std::vector<RunPanelParam> ParamList(const IndicatorInfo* indicator);
  // Whether a key press stays in the panel (Esc and Enter: the panel is not
  // closed by them); every other key goes on to the chart. `qtKey` is a
  // Qt::Key value.
  static bool SwallowsKey(int qtKey);

 private:
  Services m_services;
  int m_modelIndex = -1;
  AutoTradeParam m_param;
  std::string m_policyName;
  int m_mode = kChart;
};
