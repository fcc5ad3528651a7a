// Evening star: a bar rising more than 3 %, a small body opening above it, then
// a bar falling more than 2 % to below the first bar's close.
// Marker "黄昏之星".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_huanghunzhixing_20221229141320 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Integer cond;
  void InitVar() override {
    cond = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  template_huanghunzhixing_20221229141320() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_huanghunzhixing_20221229141320";
    m_fomulaChName = "template_huanghunzhixing";
  }
  Numeric Calculate() override;
};

Numeric template_huanghunzhixing_20221229141320::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  cond = Double_Compare(d.Close(2) / d.Open(2), 1.03, COMPARE_GREATER) && Double_Compare(d.Open(1), d.Close(2), COMPARE_GREATER) && Double_Compare(Abs(d.Open(1) - d.Close(1)) / d.Close(1), 0.02, COMPARE_LESS) &&
                 Double_Compare(d.Close(0) / d.Open(0), 0.98, COMPARE_LESS) && Double_Compare(d.Close(0), d.Close(2), COMPARE_LESS)
             ? 1
             : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "黄昏之星", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_huanghunzhixing_20221229141320)
