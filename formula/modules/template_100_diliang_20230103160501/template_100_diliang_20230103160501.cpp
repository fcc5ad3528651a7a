// The volume is the smallest of the last 100 bars (ties count).
// Marker "百日地量".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks bars of very low volume. Nothing is plotted as a line, so OutputVar has no series to
// clear; the only state carried between bars lies in lowest1.
class template_100_diliang_20230103160501 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Integer cond;
  Numeric extreme;
  void InitVar() override {
    cond = 0;
    extreme = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Lowest lowest1;
  void USE_MAP {
    SET_PTR(lowest1);
  }
  // Also called by the destructor; a new run over the bars must not start with the window of the
  // previous one.
  void ClearFormulaData() override {
    lowest1.ClearFormulaData();
  }

 public:
  template_100_diliang_20230103160501() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_100_diliang_20230103160501() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_100_diliang_20230103160501";
    m_fomulaChName = "template_100_diliang";
  }
  Numeric Calculate() override;
};

Numeric template_100_diliang_20230103160501::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The current bar belongs to the window, so extreme equals its volume exactly when no other bar
  // in the window is lower. With a window low of 400, a volume of 400 is marked, even as a tie,
  // and 450 is not.
  extreme = lowest1.Calculate(d.Vol(0), 100);
  cond = Double_Compare(d.Vol(0), extreme, COMPARE_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "百日地量", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_100_diliang_20230103160501)
