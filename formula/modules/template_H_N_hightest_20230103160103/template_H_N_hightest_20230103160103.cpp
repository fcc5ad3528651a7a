// The close is the highest close of the whole history
// (a running extreme, no rescan of the history).
// Marker "收盘价创历史新高".
#include "common.h"
#include "formula/module.h"
#include "running_functions.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Compares each close with the running maximum that highest1 keeps. That object is the only state
// carried between bars.
class template_H_N_hightest_20230103160103 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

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
  // true selects the maximum; false would turn the same class into a running minimum.
  RunExtreme highest1{true};
  void USE_MAP {
    SET_PTR(highest1);
  }
  // Without this reset, a higher close from an earlier run would keep suppressing marks in the
  // next one.
  void ClearFormulaData() override {
    highest1.ClearFormulaData();
  }

 public:
  template_H_N_hightest_20230103160103() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_H_N_hightest_20230103160103() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_H_N_hightest_20230103160103";
    m_fomulaChName = "template_H_N_hightest";
  }
  Numeric Calculate() override;
};

Numeric template_H_N_hightest_20230103160103::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // Must run on every bar, because a skipped close would never enter the running maximum. Closes
  // 10, 12, 11, 12 give 10, 12, 12, 12, so bars 1, 2 and 4 are marked: the first bar has no rival,
  // and a tie counts as a high.
  extreme = highest1.Calculate(d.Close(0));
  cond = Double_Compare(extreme, d.Close(0), COMPARE_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "收盘价创历史新高", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_H_N_hightest_20230103160103)
