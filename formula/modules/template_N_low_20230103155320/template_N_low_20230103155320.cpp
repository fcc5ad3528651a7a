// The current bar makes the low of the last N bars (at least N bars exist).
// Marker "突破N日低点".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks a bar whose low is the lowest of the last N bars, with N set by the user. lowest1 holds
// the window between bars.
class template_N_low_20230103155320 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N;
  void IntoValueInit() {
    // SetFormlaVarString lists the same default of 3; keep the two equal.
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
  Numeric Lv;
  void InitVar() override {
    cond = 0;
    Lv = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Lowest lowest1;
  void USE_MAP {
    SET_PTR(lowest1);
  }
  void ClearFormulaData() override {
    lowest1.ClearFormulaData();
  }

 public:
  template_N_low_20230103155320() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_N_low_20230103155320() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_N_low_20230103155320";
    m_fomulaChName = "template_N_low";
  }
  Numeric Calculate() override;
};

Numeric template_N_low_20230103155320::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // Stands outside the condition below, so lowest1 also sees the bars that are too early to be
  // marked.
  Lv = lowest1.Calculate(d.Low(0), N);
  // Both tests must hold. With N = 3 and lows 5, 4, 3, 3, 4, bars 1 and 2 fail the count, bars 3
  // and 4 are marked, the latter as a tie, and bar 5 is above the window's low of 3.
  cond = Double_Compare(Lv, d.Low(0), COMPARE_EQUAL) && Double_Compare(d.BarCount(), N, COMPARE_GREATER_EQUAL) ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "突破N日低点", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_N_low_20230103155320)
