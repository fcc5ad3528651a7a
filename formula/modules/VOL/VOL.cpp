// VOL: the bar's traded volume as a column line and two simple averages
// of it, drawn in a sub-window. The line "Vol" keeps every value whatever
// its size; it sorts first among the lines, so the host lists it as line 0.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class VOL : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["Vol"].clear();
    time_Value_type_map["VolMA1"].clear();
    time_Value_type_map["VolMA2"].clear();
  }

 public:
  Numeric N1, N2;
  void IntoValueInit() {
    N1 = 5;
    N2 = 10;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N1", 5);
    SET_VAR_STRING("N2", 10);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N1, 0);
    ADD_VAR_VALUE(N2, 1);
  }

 public:
  Numeric Vol1, VolMA1, VolMA2;
  void InitVar() override { Vol1 = VolMA1 = VolMA2 = 0; }
  void FirstInitVar() {}

 public:
  MA ma1;
  MA ma2;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
  }

 public:
  VOL() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~VOL() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "VOL";
    m_fomulaChName = "Vol 成交量";
  }
  Numeric Calculate() override;
};

Numeric VOL::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  Vol1 = Data(0).Vol(0);
  VolMA1 = ma1.Calculate(Vol1, N1);
  VolMA2 = ma2.Calculate(Vol1, N2);
  PlotNumeric(t, "Vol", Vol1, 0, -1, 0);
  PlotNumeric(t, "VolMA1", VolMA1, 0, -1, 0);
  PlotNumeric(t, "VolMA2", VolMA2, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(VOL)
