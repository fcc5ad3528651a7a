// Rise after a fall: four falling closes, then a close above the previous high
// on a larger volume.
// Marker "连续下跌后上涨".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Compares closes, highs and volumes of the newest six bars of the first bound series on each
// Calculate and, when the whole pattern holds, sends one marker at the newest bar's time. Offsets
// count back from the newest bar, so B1 to B4 go from oldest to newest and B5 judges the newest
// bar. The flags are set afresh on each pass, so no earlier result carries over.
class template_xd_Nday_and_sz_20230103160440 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Integer B1, B2, B3, B4, B5, cond;
  void InitVar() override {
    B1 = 0;
    B2 = 0;
    B3 = 0;
    B4 = 0;
    B5 = 0;
    cond = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  template_xd_Nday_and_sz_20230103160440() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_xd_Nday_and_sz_20230103160440";
    m_fomulaChName = "template_xd_Nday_and_sz";
  }
  Numeric Calculate() override;
};

Numeric template_xd_Nday_and_sz_20230103160440::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  B1 = Double_Compare(d.Close(5), d.Close(4), COMPARE_GREATER) ? 1 : 0;
  B2 = Double_Compare(d.Close(4), d.Close(3), COMPARE_GREATER) ? 1 : 0;
  B3 = Double_Compare(d.Close(3), d.Close(2), COMPARE_GREATER) ? 1 : 0;
  B4 = Double_Compare(d.Close(2), d.Close(1), COMPARE_GREATER) ? 1 : 0;
  // Closes of 10, 9, 8, 7 and 6 at offsets 5 to 1 set the first four flags. With a high of 7 at
  // offset 1, a newest close of 7.5 passes, while a close of 7 does not.
  B5 = Double_Compare(d.Close(0), d.High(1), COMPARE_GREATER) && Double_Compare(d.Vol(0), d.Vol(1), COMPARE_GREATER) ? 1 : 0;
  cond = B1 == 1 && B2 == 1 && B3 == 1 && B4 == 1 && B5 == 1 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "连续下跌后上涨", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_xd_Nday_and_sz_20230103160440)
