// Four-week rule: the current high is the highest high of the last N bars.
// Marker "四周法则".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks a bar whose high is not exceeded inside the window of N bars that ends with it. hhv1
// receives the current high first and returns the window maximum, which Calculate then compares
// with that same high. The marker sits at the close, although the test uses highs.
class template_sizhoufaze_20221229163457 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N;
  void IntoValueInit() {
    N = 20;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 20);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }

 public:
  Integer cond;
  Numeric HH;
  void InitVar() override {
    cond = 0;
    HH = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  HHV hhv1;
  void USE_MAP {
    SET_PTR(hhv1);
  }
  void ClearFormulaData() override {
    hhv1.ClearFormulaData();
  }

 public:
  template_sizhoufaze_20221229163457() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_sizhoufaze_20221229163457() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_sizhoufaze_20221229163457";
    m_fomulaChName = "template_sizhoufaze";
  }
  Numeric Calculate() override;
};

Numeric template_sizhoufaze_20221229163457::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The window includes the current bar, so HH cannot lie below its high, and the test below comes
  // down to equality.
  HH = hhv1.Calculate(d.High(0), N);
  // A tie counts: after highs of 10 and 12, another 12 is marked again, while 11.9 is not.
  cond = Double_Compare(d.High(0), HH, COMPARE_GREATER_EQUAL);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "四周法则", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_sizhoufaze_20221229163457)
