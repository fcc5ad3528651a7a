// Platform consolidation: the closes of the last N bars stay within N1 %.
// Marker "平台整理".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks a bar when the highest and lowest close of the window lie close together. hhv1, llv1 and
// llv2 take in the current close before the test, so this bar belongs to its own range. The width
// of the range relative to its low is then compared with N1 percent, and a bar count check holds
// back early bars. Nothing is plotted, which is why OutputVar has no series to clear.
class template_pingtaizhengli_20221229142319 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N, N1;
  void IntoValueInit() {
    N = 30;
    N1 = 11;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 30);
    SET_VAR_STRING("N1", 11);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(N1, 1);
  }

 public:
  Integer cond;
  Numeric HH, LL, LL2;
  void InitVar() override {
    cond = 0;
    HH = 0;
    LL = 0;
    LL2 = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  HHV hhv1;
  LLV llv1;
  LLV llv2;
  void USE_MAP {
    SET_PTR(hhv1);
    SET_PTR(llv1);
    SET_PTR(llv2);
  }
  void ClearFormulaData() override {
    hhv1.ClearFormulaData();
    llv1.ClearFormulaData();
    llv2.ClearFormulaData();
  }

 public:
  template_pingtaizhengli_20221229142319() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_pingtaizhengli_20221229142319() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_pingtaizhengli_20221229142319";
    m_fomulaChName = "template_pingtaizhengli";
  }
  Numeric Calculate() override;
};

Numeric template_pingtaizhengli_20221229142319::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  HH = hhv1.Calculate(d.Close(0), N);
  LL = llv1.Calculate(d.Close(0), N);
  // llv2 gets the same input and length as llv1; LL is the subtrahend of the range and LL2 its
  // divisor.
  LL2 = llv2.Calculate(d.Close(0), N);
  // The conditional operator binds more loosely than &&, so both tests must hold for 1. With N1 =
  // 11, HH = 11 and LL = 10 give 0.1, within the limit of 0.11, while HH = 11.2 gives 0.12 and
  // fails. CurrentBar must also be above N.
  cond = Double_Compare(d.CurrentBar(), N, COMPARE_GREATER) && Double_Compare((HH - LL) / LL2, N1 / 100, COMPARE_LESS_EQUAL) ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "平台整理", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_pingtaizhengli_20221229142319)
