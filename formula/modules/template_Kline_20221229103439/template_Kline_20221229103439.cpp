// K-line: every bar redrawn as a green candle.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Draws each bar from its own prices alone and keeps nothing between bars. That is why
// ClearFormulaData is empty and, unlike the templates with a function object, no destructor calls
// it.
class template_Kline_20221229103439 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  void InitVar() override {}
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  template_Kline_20221229103439() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_Kline_20221229103439";
    m_fomulaChName = "template_Kline";
  }
  Numeric Calculate() override;
};

Numeric template_Kline_20221229103439::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // The prices go in the order high, low, open, close; all have the same type, so a swap would
  // compile unnoticed. The colour does not depend on direction: open 10 with close 9 is as green
  // as open 9 with close 10.
  DrawKLine(static_cast<int>(m_PolicyId), 0, Green(), true, t, d.High(0), d.Low(0), d.Open(0), d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_Kline_20221229103439)
