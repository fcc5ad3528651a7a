// A streak of bars closing below their open on each of the last N bars.
// Marker "连续N日收阴".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_lianxu_N_yin_20230103155914 : public FormulaTemplate {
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
  template_lianxu_N_yin_20230103155914() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_lianxu_N_yin_20230103155914() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_lianxu_N_yin_20230103155914";
    m_fomulaChName = "template_lianxu_N_yin";
  }
  Numeric Calculate() override;
};

Numeric template_lianxu_N_yin_20230103155914::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  S = Double_Compare(d.Close(0), d.Open(0), COMPARE_LESS);
  every1_ = every1.Calculate(S, N);
  E = every1_;
  cond = Double_Compare(E, 1, COMPARE_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "连续N日收阴", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_lianxu_N_yin_20230103155914)
