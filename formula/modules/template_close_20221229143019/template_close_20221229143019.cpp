// Close line: the close of every bar as a line.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_close_20221229143019 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["收盘线"].clear();
  }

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
  template_close_20221229143019() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "template_close_20221229143019";
    m_fomulaChName = "template_close";
  }
  Numeric Calculate() override;
};

Numeric template_close_20221229143019::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  PlotNumeric(t, "收盘线", d.Close(0), 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_close_20221229143019)
