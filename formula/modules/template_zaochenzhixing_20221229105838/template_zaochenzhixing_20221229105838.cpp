// Morning star: a bar falling more than 5 %, a small body opening below it, then
// a bar rising more than 1 % to above the first bar's close.
// Marker "早晨之星".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Checks the newest three bars of the first bound series on each Calculate and sends a marker at
// the newest bar's close when all five conditions hold. Offset 2 is the falling bar, 1 the small
// one and 0 the rising one. The result is worked out anew on each pass, so it can change while the
// newest bar is still moving.
class template_zaochenzhixing_20221229105838 : public FormulaTemplate {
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
  template_zaochenzhixing_20221229105838() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_zaochenzhixing_20221229105838";
    m_fomulaChName = "template_zaochenzhixing";
  }
  Numeric Calculate() override;
};

Numeric template_zaochenzhixing_20221229105838::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The small body must stay under 3 % of its own close, in either direction. Bars of 100 to 94,
  // 93 to 92 and 93 to 95 pass: 0.94, 93 below 94, 1/92 or about 0.011, 95/93 or about 1.02, and
  // 95 above 94.
  cond = Double_Compare(d.Close(2) / d.Open(2), 0.95, COMPARE_LESS) && Double_Compare(d.Open(1), d.Close(2), COMPARE_LESS) && Double_Compare(Abs(d.Open(1) - d.Close(1)) / d.Close(1), 0.03, COMPARE_LESS) &&
                 Double_Compare(d.Close(0) / d.Open(0), 1.01, COMPARE_GREATER) && Double_Compare(d.Close(0), d.Close(2), COMPARE_GREATER)
             ? 1
             : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "早晨之星", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_zaochenzhixing_20221229105838)
