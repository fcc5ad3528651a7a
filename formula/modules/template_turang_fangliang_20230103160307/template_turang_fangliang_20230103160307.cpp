// Sudden volume: more than M times the largest volume of the N bars before.
// Marker "突然放量".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Compares the volume of the current bar with a multiple of the largest volume in the window
// before it and marks the bar if it is greater. highest1 supplies the earlier maximum, and M
// scales it. The marker is placed at the high of the bar.
class template_turang_fangliang_20230103160307 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N, M;
  void IntoValueInit() {
    N = 10;
    M = 3;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 10);
    SET_VAR_STRING("M", 3);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
  }

 public:
  Integer cond;
  Numeric HV;
  void InitVar() override {
    cond = 0;
    HV = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Highest highest1;
  void USE_MAP {
    SET_PTR(highest1);
  }
  void ClearFormulaData() override {
    highest1.ClearFormulaData();
  }

 public:
  template_turang_fangliang_20230103160307() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_turang_fangliang_20230103160307() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_turang_fangliang_20230103160307";
    m_fomulaChName = "template_turang_fangliang";
  }
  Numeric Calculate() override;
};

Numeric template_turang_fangliang_20230103160307::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The window ends one bar back. With the current volume inside it, HV would be at least that
  // volume, and for M of 1 or more the strict test below could not succeed.
  HV = highest1.Calculate(d.Vol(1), N);
  // With M = 3 and HV = 1000, a volume of 3001 is marked and 3000 is not.
  cond = Double_Compare(d.Vol(0), M * HV, COMPARE_GREATER);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "突然放量", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_turang_fangliang_20230103160307)
