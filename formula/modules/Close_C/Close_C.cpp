// Intraday price line coloured by direction: a close at or above the previous
// close is red, a lower one yellow; nothing is drawn while a close is invalid.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class Close_C : public FormulaTemplate {
 public:
  void OutputVar() { time_Value_type_map["Close"].clear(); }

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  void InitVar() override {}
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  Close_C() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "Close_C";
    m_fomulaChName = "Close_C 变色分时线";
  }
  Numeric Calculate() override;
};

Numeric Close_C::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric c1 = d.Close(1);
  const Numeric c0 = d.Close(0);
  if (Double_Compare(c0, c1, COMPARE_GREATER_EQUAL)) {
    PlotNumeric(d.BarTime(0), "Close", c0, 0, Red(), 0);
  } else if (Double_Compare(c0, c1, COMPARE_LESS)) {
    PlotNumeric(d.BarTime(0), "Close", c0, 0, Yellow(), 0);
  }
  return 1.0;
}

FORMULA_MODULE_EXPORTS(Close_C)
