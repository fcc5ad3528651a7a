// Gap open: with N > 0 an open above the previous high and more than N % above
// the previous close; otherwise an open below the previous low and more than
// |N| % below the previous close. The sign of N picks the direction.
// Marker "跳空高开或低开".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Detects an opening gap against the previous bar, upward or downward depending on the sign of N.
// Calculate takes one of two branches, each with its own three REF helpers that fetch values from
// one bar back. An open has to pass both a price level and a percentage limit before cond becomes
// 1. The marker text is the same for both directions.
class template_tiaokonggaodikai_20221229174458 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N;
  void IntoValueInit() {
    N = 3;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 3);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }

 public:
  Integer cond;
  Numeric H1, C1, C1b, L1, C1d, C1db;
  void InitVar() override {
    cond = 0;
    H1 = 0;
    C1 = 0;
    C1b = 0;
    L1 = 0;
    C1d = 0;
    C1db = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  REF ref1;
  REF ref2;
  REF ref3;
  REF ref4;
  REF ref5;
  REF ref6;
  void USE_MAP {
    SET_PTR(ref1);
    SET_PTR(ref2);
    SET_PTR(ref3);
    SET_PTR(ref4);
    SET_PTR(ref5);
    SET_PTR(ref6);
  }
  void ClearFormulaData() override {
    ref1.ClearFormulaData();
    ref2.ClearFormulaData();
    ref3.ClearFormulaData();
    ref4.ClearFormulaData();
    ref5.ClearFormulaData();
    ref6.ClearFormulaData();
  }

 public:
  template_tiaokonggaodikai_20221229174458() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_tiaokonggaodikai_20221229174458() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_tiaokonggaodikai_20221229174458";
    m_fomulaChName = "template_tiaokonggaodikai";
  }
  Numeric Calculate() override;
};

Numeric template_tiaokonggaodikai_20221229174458::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // Zero goes to the else branch, where an open below the previous low then needs just a negative
  // change.
  if (Double_Compare(N, 0, COMPARE_GREATER)) {
    // ref1 to ref3 are fed in this branch and ref4 to ref6 in the other, so the helpers of the
    // branch not taken see none of the current bar.
    H1 = ref1.Calculate(d.High(0), 1);
    C1 = ref2.Calculate(d.Close(0), 1);
    C1b = ref3.Calculate(d.Close(0), 1);
    // With N = 3, a previous high of 10.2 and close of 10, an open of 10.4 is 4 % up and passes;
    // 10.25 clears the high but is 2.5 % up and fails.
    cond = Double_Compare(d.Open(0), H1, COMPARE_GREATER) && Double_Compare((d.Open(0) - C1) / C1b * 100, N, COMPARE_GREATER) ? 1 : 0;
  } else {
    L1 = ref4.Calculate(d.Low(0), 1);
    C1d = ref5.Calculate(d.Close(0), 1);
    C1db = ref6.Calculate(d.Close(0), 1);
    // N stays signed here, so both sides of the comparison are negative: with N = -3, a previous
    // low of 9.8 and close of 10, an open of 9.6 gives -4, which is below -3.
    cond = Double_Compare(d.Open(0), L1, COMPARE_LESS) && Double_Compare((d.Open(0) - C1d) / C1db * 100, N, COMPARE_LESS) ? 1 : 0;
  }
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "跳空高开或低开", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_tiaokonggaodikai_20221229174458)
