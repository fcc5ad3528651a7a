// Five exponential moving averages of the close.
// The output names stay fixed whatever the lengths are.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Runs the current close through five independent averages and plots each result under its own
// fixed name. The lengths N1 to N5 come from the defaults or from the values handed to
// SetFormlaVar. Each average lives in its own EMA object, and ClearFormulaData resets all five.
class Expma : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["EMA1"].clear();
    time_Value_type_map["EMA2"].clear();
    time_Value_type_map["EMA3"].clear();
    time_Value_type_map["EMA4"].clear();
    time_Value_type_map["EMA5"].clear();
  }

 public:
  Numeric N1, N2, N3, N4, N5;
  // These defaults are repeated in SetFormlaVarString, so a changed length has to be changed in
  // both places.
  void IntoValueInit() {
    N1 = 5;
    N2 = 10;
    N3 = 20;
    N4 = 30;
    N5 = 60;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N1", 5);
    SET_VAR_STRING("N2", 10);
    SET_VAR_STRING("N3", 20);
    SET_VAR_STRING("N4", 30);
    SET_VAR_STRING("N5", 60);
  }
  // The second argument is the parameter's position and follows the order in SetFormlaVarString:
  // N3, declared third, takes position 2. Reordering one list alone would give a line another
  // line's length.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N1, 0);
    ADD_VAR_VALUE(N2, 1);
    ADD_VAR_VALUE(N3, 2);
    ADD_VAR_VALUE(N4, 3);
    ADD_VAR_VALUE(N5, 4);
  }

 public:
  Numeric ema1_, ema2_, ema3_, ema4_, ema5_;
  void InitVar() override { ema1_ = ema2_ = ema3_ = ema4_ = ema5_ = 0; }
  void FirstInitVar() {}

 public:
  // One object per length, because the five lines run over the same close and must not share a
  // running state.
  EMA ema1;
  EMA ema2;
  EMA ema3;
  EMA ema4;
  EMA ema5;
  void USE_MAP {
    SET_PTR(ema1);
    SET_PTR(ema2);
    SET_PTR(ema3);
    SET_PTR(ema4);
    SET_PTR(ema5);
  }
  void ClearFormulaData() override {
    ema1.ClearFormulaData();
    ema2.ClearFormulaData();
    ema3.ClearFormulaData();
    ema4.ClearFormulaData();
    ema5.ClearFormulaData();
  }

 public:
  Expma() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~Expma() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Expma";
    m_fomulaChName = "Expma 指数移动平均线";
  }
  Numeric Calculate() override;
};

Numeric Expma::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  // The same close goes into all five objects, so the lines differ only by their length.
  ema1_ = ema1.Calculate(c, N1);
  PlotNumeric(t, "EMA1", ema1_, 0, -1, 0);
  ema2_ = ema2.Calculate(c, N2);
  PlotNumeric(t, "EMA2", ema2_, 0, -1, 0);
  ema3_ = ema3.Calculate(c, N3);
  PlotNumeric(t, "EMA3", ema3_, 0, -1, 0);
  ema4_ = ema4.Calculate(c, N4);
  PlotNumeric(t, "EMA4", ema4_, 0, -1, 0);
  ema5_ = ema5.Calculate(c, N5);
  PlotNumeric(t, "EMA5", ema5_, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(Expma)
