// The highest high and the lowest low of the last N bars, the current one included.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Tracks a price range that includes the bar being calculated. Calculate hands the current high
// and low to two helpers, which return the extremes over N bars, and plots both. The helpers carry
// the window from bar to bar, and ClearFormulaData resets them.
class HighLow : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["阶段最高价"].clear();
    time_Value_type_map["阶段最低价"].clear();
  }

 public:
  Numeric N;
  void IntoValueInit() { N = 18; }
  void SetFormlaVarString() { SET_VAR_STRING("N", 18); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }

 public:
  Numeric HH, LL;
  void InitVar() override { HH = LL = 0; }
  void FirstInitVar() {}

 public:
  Highest highest1;
  Lowest lowest1;
  void USE_MAP {
    SET_PTR(highest1);
    SET_PTR(lowest1);
  }
  void ClearFormulaData() override {
    highest1.ClearFormulaData();
    lowest1.ClearFormulaData();
  }

 public:
  HighLow() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~HighLow() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "HighLow";
    m_fomulaChName = "HighLow  多根K线最高最低指标";
  }
  Numeric Calculate() override;
};

Numeric HighLow::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // The current high goes in before the result is read, so with N at 18 the window is this bar and
  // the 17 before it. A new high therefore lifts the line on its own bar.
  HH = highest1.Calculate(d.High(0), N);
  PlotNumeric(t, "阶段最高价", HH, 0, -1, 0);
  LL = lowest1.Calculate(d.Low(0), N);
  PlotNumeric(t, "阶段最低价", LL, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(HighLow)
