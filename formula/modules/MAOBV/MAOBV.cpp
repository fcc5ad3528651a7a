// On-balance volume and its M-bar average: the volume is added on a rising
// close, taken away on a falling one and the total kept on an unchanged one.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Keeps a signed running volume in a series and plots it with its average. Each bar builds on the
// total stored one bar back, so bars must be calculated in order from the first. ClearFormulaData
// empties both series and the average together, which restarts the total.
class MAOBV : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["OBV"].clear();
    time_Value_type_map["MAOBV"].clear();
  }

 public:
  Numeric M;
  void IntoValueInit() { M = 30; }
  void SetFormlaVarString() { SET_VAR_STRING("M", 30); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(M, 0);
  }

 public:
  NumericSeries OBV;
  NumericSeries MAOBVValue;
  void InitVar() override {
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(OBV, 0.0);
      INSERT_DATA_AUTO(MAOBVValue, 0.0);
    }
  }
  void FirstInitVar() {}

 public:
  MA ma1;
  void USE_MAP { SET_PTR(ma1); }
  void ClearFormulaData() override {
    OBV.clear();
    MAOBVValue.clear();
    ma1.ClearFormulaData();
  }

 public:
  MAOBV() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~MAOBV() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "MAOBV";
    m_fomulaChName = "MAOBV MAOBV指标";
  }
  Numeric Calculate() override;
};

Numeric MAOBV::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // The first bar has no earlier close to compare with, so the total starts at 0 and that bar's
  // volume is not counted.
  if (Double_Compare(d.CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(OBV, 0) = 0;
  } else {
    const Numeric c1 = d.Close(1);
    const Numeric c0 = d.Close(0);
    // For closes 10, 11, 11, 10.5 with volumes 5, 3, 4, 2 the totals run 0, 3, 3, 1.
    const Numeric prev = NsRight(OBV, 1);
    if (Double_Compare(c0, c1, COMPARE_GREATER)) {
      NsLeft(OBV, 0) = prev + d.Vol(0);
    } else if (Double_Compare(c0, c1, COMPARE_LESS)) {
      NsLeft(OBV, 0) = prev - d.Vol(0);
    } else {
      NsLeft(OBV, 0) = prev;
    }
  }
  // The average must follow the branches above, as it reads the total they have just stored for
  // this bar.
  NsLeft(MAOBVValue, 0) = ma1.Calculate(NsRight(OBV, 0), M);
  PlotNumeric(t, "OBV", NsRight(OBV, 0), 0, -1, 0);
  PlotNumeric(t, "MAOBV", NsRight(MAOBVValue, 0), 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(MAOBV)
