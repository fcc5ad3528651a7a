// Rising bars (close above open) on each of the last M bars.
// Marker "四连阳".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks a bar when it closes the required run of rising bars. Calculate reduces the current bar to
// a true or false value S, and every1 judges the last M of them, so the class itself holds no
// counter. The marker is drawn at the current close.
class template_silianyang_20221229161915 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric M;
  void IntoValueInit() {
    M = 4;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("M", 4);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(M, 0);
  }

 public:
  Integer cond;
  Numeric E, every1_;
  void InitVar() override {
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
  template_silianyang_20221229161915() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_silianyang_20221229161915() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_silianyang_20221229161915";
    m_fomulaChName = "template_silianyang";
  }
  Numeric Calculate() override;
};

Numeric template_silianyang_20221229161915::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The comparison is strict: a bar whose close equals its open is not rising and breaks the run.
  const Bool S = Double_Compare(d.Close(0), d.Open(0), COMPARE_GREATER);
  // every1 must be fed on falling bars too, otherwise the gap in the run would go unseen. With M =
  // 4, the values 1, 1, 0, 1 fail and 1, 1, 1, 1 pass.
  every1_ = every1.Calculate(S, M);
  E = every1_;
  cond = TruncToInteger(E) != 0 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "四连阳", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_silianyang_20221229161915)
