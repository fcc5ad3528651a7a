// Colour-changing average: the 5-bar average of the close, red while the close
// is at or above it and green otherwise, with its line style sent on every run.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_biansejunxian_20221229145954 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["均线"].clear();
  }

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Numeric MA5, ma1_;
  void InitVar() override {
    MA5 = 0;
    ma1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  void USE_MAP {
    SET_PTR(ma1);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
  }

 public:
  template_biansejunxian_20221229145954() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_biansejunxian_20221229145954() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_biansejunxian_20221229145954";
    m_fomulaChName = "template_biansejunxian";
  }
  Numeric Calculate() override;
};

Numeric template_biansejunxian_20221229145954::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), 5);
  MA5 = ma1_;
  SetLineStyle(static_cast<int>(m_PolicyId), 3, 0, 1, "均线");
  PlotNumeric(t, "均线", MA5, 0, Double_Compare(d.Close(0), MA5, COMPARE_GREATER_EQUAL) ? Red() : Green(), 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_biansejunxian_20221229145954)
