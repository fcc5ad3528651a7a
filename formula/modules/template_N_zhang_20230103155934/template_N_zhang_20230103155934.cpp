// A streak of closes above the previous close on each of the last N bars.
// Marker "连续N日上涨".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_N_zhang_20230103155934 : public FormulaTemplate {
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
  Integer S, cond;
  Numeric E, every1_;
  void InitVar() override {
    S = 0;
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
  template_N_zhang_20230103155934() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_N_zhang_20230103155934() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_N_zhang_20230103155934";
    m_fomulaChName = "template_N_zhang";
  }
  Numeric Calculate() override;
};

Numeric template_N_zhang_20230103155934::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  S = Double_Compare(d.Close(0), d.Close(1), COMPARE_GREATER);
  every1_ = every1.Calculate(S, N);
  E = every1_;
  cond = Double_Compare(E, 1, COMPARE_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "连续N日上涨", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_N_zhang_20230103155934)
