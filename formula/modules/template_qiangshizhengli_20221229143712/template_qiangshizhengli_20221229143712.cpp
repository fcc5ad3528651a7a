// Strong consolidation: a bar M back rose more than N % and the M bars since
// have bodies under 1.5 % of their open.
// Marker "强势整理".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Looks for a strong rising bar followed by M quiet ones, the current bar being the last of them.
// Calculate rates the body of the current bar, lets every1 check that rating over M bars, then
// reads the strong bar directly at offset M. The marker needs both parts, C2 and C3, to be 1.
class template_qiangshizhengli_20221229143712 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric M, N;
  void IntoValueInit() {
    M = 2;
    N = 5;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("M", 2);
    SET_VAR_STRING("N", 5);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(M, 0);
    ADD_VAR_VALUE(N, 1);
  }

 public:
  Integer S, C2, C3, cond;
  Numeric E, every1_;
  void InitVar() override {
    S = 0;
    C2 = 0;
    C3 = 0;
    cond = 0;
    E = 0;
    every1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  EVERY every1;
  void USE_MAP {
    SET_PTR(every1);
  }
  void ClearFormulaData() override {
    every1.ClearFormulaData();
  }

 public:
  template_qiangshizhengli_20221229143712() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_qiangshizhengli_20221229143712() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_qiangshizhengli_20221229143712";
    m_fomulaChName = "template_qiangshizhengli";
  }
  Numeric Calculate() override;
};

Numeric template_qiangshizhengli_20221229143712::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  const Numeric X = Abs(d.Close(0) - d.Open(0)) / d.Open(0);
  // An open of 10 and a close of 10.14 give X = 0.014 and S = 1; a close of 10.2 gives 0.02 and S
  // = 0. Direction plays no part, because X is absolute.
  S = Double_Compare(X, 0.015, COMPARE_LESS) ? 1 : 0;
  every1_ = every1.Calculate(S, M);
  E = every1_;
  C2 = Double_Compare(E, 1, COMPARE_EQUAL) ? 1 : 0;
  const int m = TruncToInteger(M);
  // With M = 2 the quiet bars are offsets 0 and 1, the strong bar is offset 2 and its reference
  // close is offset 3.
  const int m1 = TruncToInteger(M + 1);
  // The strong bar must close above its own open and also gain more than N percent on the close
  // before it. With N = 5, closes of 10 and then 10.6 give 1.06, above the limit of 1.05.
  C3 = Double_Compare(d.Open(m), d.Close(m), COMPARE_LESS) && Double_Compare(d.Close(m) / d.Close(m1), N / 100 + 1, COMPARE_GREATER) ? 1 : 0;
  cond = C2 == 1 && C3 == 1 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "强势整理", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_qiangshizhengli_20221229143712)
