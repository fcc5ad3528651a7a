// The close is the lowest close of the whole history
// (a running extreme, no rescan of the history). N is listed and read by nothing.
// Marker "收盘价创历史新低".
#include "common.h"
#include "formula/module.h"
#include "running_functions.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// The mirror of the highest-close template: lowest1 keeps the running minimum of the closes, and a
// bar is marked when its own close equals it.
class template_H_N_lowest_20230103160129 : public FormulaTemplate {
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
  Integer unused, cond;
  Numeric extreme;
  void InitVar() override {
    unused = 0;
    cond = 0;
    extreme = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  // false selects the minimum, so an earlier close wins only when it is lower by more than the
  // tolerance.
  RunExtreme lowest1{false};
  void USE_MAP {
    SET_PTR(lowest1);
  }
  // Sets the running minimum back to "no value yet"; otherwise a low from an earlier run would
  // hide new ones.
  void ClearFormulaData() override {
    lowest1.ClearFormulaData();
  }

 public:
  template_H_N_lowest_20230103160129() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_H_N_lowest_20230103160129() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_H_N_lowest_20230103160129";
    m_fomulaChName = "template_H_N_lowest";
  }
  Numeric Calculate() override;
};

Numeric template_H_N_lowest_20230103160129::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // Takes the close of every bar, since the minimum is never rebuilt from the series. Closes 10,
  // 8, 9, 8 give 10, 8, 8, 8.
  extreme = lowest1.Calculate(d.Close(0));
  // With those closes bars 1, 2 and 4 are marked; bar 3 is not, as 8 differs from 9.
  cond = Double_Compare(extreme, d.Close(0), COMPARE_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "收盘价创历史新低", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_H_N_lowest_20230103160129)
