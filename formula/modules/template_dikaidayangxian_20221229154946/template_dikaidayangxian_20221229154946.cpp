// Low open, big rising bar: opened at least M % below the previous close and
// closed at least N % above its open.
// Marker "低开大阳线".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_dikaidayangxian_20221229154946 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric M, N;
  void IntoValueInit() {
    M = 4;
    N = 7;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("M", 4);
    SET_VAR_STRING("N", 7);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(M, 0);
    ADD_VAR_VALUE(N, 1);
  }

 public:
  Integer G, R, cond;
  Numeric C1, ref1_;
  void InitVar() override {
    G = 0;
    R = 0;
    cond = 0;
    C1 = 0;
    ref1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  REF ref1;
  void USE_MAP {
    SET_PTR(ref1);
  }
  void ClearFormulaData() override {
    ref1.ClearFormulaData();
  }

 public:
  template_dikaidayangxian_20221229154946() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_dikaidayangxian_20221229154946() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_dikaidayangxian_20221229154946";
    m_fomulaChName = "template_dikaidayangxian";
  }
  Numeric Calculate() override;
};

Numeric template_dikaidayangxian_20221229154946::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ref1_ = ref1.Calculate(d.Close(0), 1);
  C1 = ref1_;
  G = Double_Compare(d.Open(0) / C1, 1 - M / 100, COMPARE_LESS_EQUAL) ? 1 : 0;
  R = Double_Compare(d.Close(0) / d.Open(0), 1 + N / 100, COMPARE_GREATER_EQUAL) ? 1 : 0;
  cond = Double_Compare(d.Open(0), d.Close(0), COMPARE_LESS) && G == 1 && R == 1 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "低开大阳线", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_dikaidayangxian_20221229154946)
