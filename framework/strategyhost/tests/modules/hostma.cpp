// Test module of history recalculation: parameter N (3); "MA" the average of
// the last N closes (of fewer while there are fewer bars), "Bid" the bid of
// the latest tick the formula sees, "Runs" this module's static run count.
// Built once more with HasFutureData (a formula that reads ahead).
#include <algorithm>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

namespace {
int g_runs = 0;
}  // namespace

class hostma : public FormulaTemplate {
 public:
  Numeric N;
  void IntoValueInit() { N = 3; }
  void SetFormlaVarString() { SET_VAR_STRING("N", 3); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }
  void OutputVar() {
    time_Value_type_map["MA"].clear();
    time_Value_type_map["Bid"].clear();
    time_Value_type_map["Runs"].clear();
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override { FirstInitVar(); }

  hostma() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
#ifdef HOST_IMPORTS
    // Two averages of its own contract (the second's parameters do not fit),
    // its own contract's five-minute bars, and another contract's minute bars.
    m_strImportIndicator = "demo_C_indicator|60|ma1|2|@demo_C_indicator|60|ma9|5,10|@K线|300|k5||@K线|60|hc||hc2505@";
#endif
  }
  void SetFormulaName() override {
    m_fomulaName = "hostma";
    m_fomulaChName = "均线";
  }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() == 0) return 0;
    ++g_runs;
    const FormulaBars& bars = Data(0).KBarData;
    const size_t n = std::min(static_cast<size_t>(N), bars.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += bars[bars.size() - 1 - i].close;
    PlotNumeric(Data(0).BarTime(0), "MA", n > 0 ? sum / static_cast<double>(n) : 0, 0, -1, 0);
    PlotNumeric(Data(0).BarTime(0), "Bid", Data(0).m_tv.buyPrice, 0, -1, 0);
    PlotNumeric(Data(0).BarTime(0), "Runs", g_runs, 0, -1, 0);
    return 1;
  }
};

FORMULA_MODULE_EXPORTS(hostma)

#ifdef HOST_FUTURE_DATA
FORMULA_MODULE_EXPORT bool HasFutureData() { return true; }
#endif
