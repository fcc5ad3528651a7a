// Bullish alignment of the 5-, 10-, 20- and 30-bar averages held on the last
// three bars, on a rising bar.
// Marker "多头排列".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_junxianduotoupailie1_20221229111047 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Integer cond;
  Numeric MA5, ma1_, MA10, ma2_, MA20, ma3_, MA30, ma4_, E, every1_;
  void InitVar() override {
    cond = 0;
    MA5 = 0;
    ma1_ = 0;
    MA10 = 0;
    ma2_ = 0;
    MA20 = 0;
    ma3_ = 0;
    MA30 = 0;
    ma4_ = 0;
    E = 0;
    every1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  MA ma2;
  MA ma3;
  MA ma4;
  EVERY every1;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
    SET_PTR(every1);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
    ma3.ClearFormulaData();
    ma4.ClearFormulaData();
    every1.ClearFormulaData();
  }

 public:
  template_junxianduotoupailie1_20221229111047() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_junxianduotoupailie1_20221229111047() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_junxianduotoupailie1_20221229111047";
    m_fomulaChName = "template_junxianduotoupailie1";
  }
  Numeric Calculate() override;
};

Numeric template_junxianduotoupailie1_20221229111047::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), 5);
  MA5 = ma1_;
  ma2_ = ma2.Calculate(d.Close(0), 10);
  MA10 = ma2_;
  ma3_ = ma3.Calculate(d.Close(0), 20);
  MA20 = ma3_;
  ma4_ = ma4.Calculate(d.Close(0), 30);
  MA30 = ma4_;
  const Bool A = Double_Compare(MA5, MA10, COMPARE_GREATER) && Double_Compare(MA10, MA20, COMPARE_GREATER) && Double_Compare(MA20, MA30, COMPARE_GREATER) ? 1 : 0;
  every1_ = every1.Calculate(A, 3);
  E = every1_;
  cond = E != 0.0 && Double_Compare(d.Close(0), d.Open(0), COMPARE_GREATER) ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "多头排列", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_junxianduotoupailie1_20221229111047)
